// openurl.library: recording, and the host opener through posix_spawn.
#include "platform/openurl/openurl.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/exec/boot.h"
#include "platform/exec/exec.h"

// Takes URLs from callers, records them, and starts the host's opener for the accepted ones when
// that is switched on. The record and the switch share one lock, and shutdown resets both.
// Starting the opener happens outside the lock, in a child process that a detached thread waits
// for.
extern char** environ;

namespace {

struct urlstate {
  std::mutex lock;
  std::vector<std::string> opened;
  bool host = false;
};

// Never deleted, so the lock stays usable while other static objects are being destroyed.
urlstate& state() {
  static auto* s = new urlstate;
  return *s;
}

[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("openurl.library", 7, 1);
  platform::atshutdown([] {
    std::lock_guard g(state().lock);
    state().opened.clear();
    state().host = false;
  });
  return true;
}();

}  // namespace

namespace platform {

bool urlallowed(const char* url) {
  if (!url) return false;
  size_t n = std::strlen(url);
  if (n > 4096) return false;
  size_t scheme;
  if (strncasecmp(url, "http://", 7) == 0) scheme = 7;
  else if (strncasecmp(url, "https://", 8) == 0) scheme = 8;
  else return false;
  if (n == scheme) return false;
  for (size_t i = 0; i < n; i++) {
    // Unsigned, so that bytes from 0x80 up compare above 0x7F and are refused.
    auto c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

std::vector<std::string> openedurls() {
  std::lock_guard g(state().lock);
  return state().opened;
}

void sethosturlopener(bool on) {
  std::lock_guard g(state().lock);
  state().host = on;
}

}  // namespace platform

BOOL URL_OpenA(CONST_STRPTR url, const TagItem*) {
  if (!url) return FALSE;
  bool host;
  {
    std::lock_guard g(state().lock);
    // Recorded before the check, so refused URLs show up in openedurls too.
    state().opened.emplace_back(url);
    host = state().host;
  }
  if (!platform::urlallowed(url)) return FALSE;
  if (host) platform::spawnhostopener(url);
  return TRUE;
}

namespace platform {

bool spawnhostopener(const std::string& argument) {
  // argv takes writable strings, hence local copies; they need to last only until posix_spawnp
  // returns.
  std::string prog = "xdg-open", arg = argument;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // Reaped off the caller's task, so that no zombie stays behind.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace platform
