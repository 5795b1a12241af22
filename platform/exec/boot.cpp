// Boot and shutdown of one platform instance.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"
#include "platform/exec/kernel.h"
#include "platform/exec/serial.h"

namespace platform {
namespace {

// Brings one platform instance up and tears it down again, keeping its options, root folder and
// hook lists in a single process-wide record. Booting fills the record, builds the system root,
// sets the clock and absent names, then runs the boot hooks; shutdown undoes this and clears the
// record, while hooks survive for the next boot. The mutex covers just the two hook lists, so
// boots and shutdowns must not overlap.
struct bootstate {
  std::mutex lock;  // the hook lists
  bool booted = false;
  bootoptions options;
  std::string root;
  bool temporary = false;
  std::vector<std::function<void()>> shutdownhooks;
  std::vector<std::function<void()>> boothooks;
};

// Allocated on first use and never freed, so hooks can be registered from static initialisers and
// the record outlives static destructors.
bootstate& bs() {
  static auto* b = new bootstate;
  return *b;
}

std::string maketemproot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrel-root-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  return buf.data();
}

}  // namespace

bool boot(const bootoptions& options) {
  // Must come before the record is overwritten: shutdown still needs the old root and its
  // temporary flag.
  if (bs().booted) shutdown();
  bootstate& b = bs();
  b.options = options;
  b.temporary = options.root.empty();
  b.root = b.temporary ? maketemproot() : options.root;
  if (b.root.empty() || !bootsysroot(b.root)) {
    // Only a folder made here is deleted; a root supplied by the caller stays on disk.
    if (b.temporary && !b.root.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(b.root, ec);
    }
    b.root.clear();
    return false;
  }
  clockreset();
  setclockmode(options.clock);
  // Zero is a valid time, so only negative values leave the clock alone.
  if (options.walltime >= 0) setwalltime(options.walltime);
  for (const std::string& name : options.absent) setabsent(name.c_str());
  if (options.serialtostderr) setserialmirror(true);
  b.booted = true;
  FindTask(nullptr);  // the booting thread is a task from now on
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard<std::mutex> g(b.lock);
    // Hooks run from a copy with the mutex released, so a hook may itself register another without
    // deadlocking; that one first runs at the next boot.
    hooks = b.boothooks;
  }
  for (auto& h : hooks) h();
  return true;
}

void shutdown() {
  bootstate& b = bs();
  if (!b.booted) return;
  // Processes end first because their code may still be calling into the libraries expunged next.
  tasks_shutdown();
  libraries_shutdown();
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard<std::mutex> g(b.lock);
    hooks = b.shutdownhooks;
  }
  // Hooks registered as A, B, C run as C, B, A.
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
  ports_shutdown();
  clearfaults();
  serial_shutdown();
  clockreset();
  setclockmode(clockmode::real);
  shutdownsysroot();
  if (b.temporary) {
    std::error_code ec;
    std::filesystem::remove_all(b.root, ec);
  }
  b.root.clear();
  b.options = bootoptions{};
  b.booted = false;
}

bool booted() { return bs().booted; }
const bootoptions& bootedoptions() { return bs().options; }
std::string rootpath() { return bs().root; }

std::string libspath() {
  if (!bs().options.libsdir.empty()) return bs().options.libsdir;
  return hostpath("LIBS:");
}

void atshutdown(std::function<void()> hook) {
  std::lock_guard<std::mutex> g(bs().lock);
  bs().shutdownhooks.push_back(std::move(hook));
}

void atboot(std::function<void()> hook) {
  std::lock_guard<std::mutex> g(bs().lock);
  bs().boothooks.push_back(std::move(hook));
}

// A library file: the libsdir option first, then LIBS: through the system root (which matches
// names case-insensitively; "multimedia/audio.output" is a path below LIBS:).
std::string findlibraryfile(const std::string& name) {
  // Any ".." is refused, even inside a name such as "a..b", while "multimedia/audio.output"
  // passes.
  if (name.empty() || name.find("..") != std::string::npos || name[0] == '/' || name.find(':') != std::string::npos)
    return "";
  std::error_code ec;
  if (!bs().options.libsdir.empty()) {
    std::string p = bs().options.libsdir + "/" + name;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  resolvedpath r = resolve(("LIBS:" + name).c_str());
  if (r.ok && r.exists && std::filesystem::is_regular_file(r.host, ec)) return r.host;
  return "";
}

}  // namespace platform
