// Booting and shutting down one platform instance (the host, and every test through the
// fixture in tests/support/platformtest.h).
//
// boot() makes a fresh instance: the clock in the chosen mode, the system root, the absent
// libraries, the serial mirror. shutdown() asks every running process to stop (Ctrl-C), waits
// for them, expunges the libraries and devices (a module file is unloaded), runs the
// atshutdown() hooks (the platform libraries reset their state there), clears fault points,
// absent names, public ports and the capture, and removes a temporary root. Most calls work
// without boot() too (memory, lists, signals, ports), on the default instance.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/timer/clock.h"

namespace platform {

struct bootoptions {
  std::string root;                 // the system root folder; "" makes a temporary one, removed at shutdown
  std::string libsdir;              // host folder searched for library files; "" is the root's LIBS:
  clockmode clock = clockmode::real;
  int64_t walltime = -1;            // microseconds since 1978-01-01 00:00 local time at boot; -1: the host's
  std::vector<std::string> absent;  // libraries and devices OpenLibrary/OpenDevice must not find
  bool serialtostderr = false;      // mirror the serial debug output
};

// false when the root cannot be made; the instance is then not booted.
bool boot(const bootoptions& options = {});
void shutdown();
bool booted();
const bootoptions& bootedoptions();
std::string rootpath();  // the host folder of the system root ("" when not booted)
std::string libspath();  // the host folder searched for library files

// Called at every shutdown, last registered first, after the processes have ended and the
// libraries have been expunged. Register once (for example from a library's first open);
// a hook stays registered across boots.
void atshutdown(std::function<void()> hook);
// Called at every boot, after the instance is made, in registration order.
void atboot(std::function<void()> hook);

}  // namespace platform
