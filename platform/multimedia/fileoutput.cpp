#include "platform/multimedia/fileoutput.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exec/faults.h"

namespace platform {

namespace {

// The wall time a running process started, from /proc (0 when it cannot be told).
time_t processstart(pid_t pid) {
  std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(st, line)) return 0;
  size_t close = line.rfind(')');  // the command name may hold blanks and parentheses
  if (close == std::string::npos) return 0;
  const char* p = line.c_str() + close + 1;
  for (int field = 3; field < 22 && *p; field++) {  // starttime is field 22
    while (*p == ' ') p++;
    while (*p && *p != ' ') p++;
  }
  unsigned long long ticks = std::strtoull(p, nullptr, 10);
  std::ifstream stat("/proc/stat");
  std::string key;
  long long boot = 0;
  while (stat >> key)
    if (key == "btime" && (stat >> boot)) break;
  long hz = sysconf(_SC_CLK_TCK);
  if (!boot || hz <= 0) return 0;
  return time_t(boot + (long long)(ticks / (unsigned long long)hz));
}

// Removes the temporary files ".<name>.<pid>.<n>.tmp" that writers which are gone left in the
// drawer (a save killed in the middle). A file stays while its process runs, unless that process
// started after the file was last written (its number was used again). This process's own files
// always stay: they belong to writers that are open now.
void removestaletemporaries(const std::string& drawer) {
  DIR* d = opendir(drawer.c_str());
  if (!d) return;
  const pid_t self = getpid();
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    size_t len = std::strlen(n);
    if (n[0] != '.' || len < 9 || std::strcmp(n + len - 4, ".tmp") != 0) continue;
    // From the end: ".tmp", the serial, the pid; a name of at least one character before them.
    std::string s(n, len - 4);
    size_t dot2 = s.rfind('.');
    if (dot2 == std::string::npos || dot2 + 1 == s.size()) continue;
    size_t dot1 = s.rfind('.', dot2 - 1);
    if (dot1 == std::string::npos || dot1 < 2 || dot1 + 1 == dot2) continue;
    std::string pidtext = s.substr(dot1 + 1, dot2 - dot1 - 1), serialtext = s.substr(dot2 + 1);
    if (pidtext.find_first_not_of("0123456789") != std::string::npos ||
        serialtext.find_first_not_of("0123456789") != std::string::npos || pidtext.size() > 9)
      continue;
    pid_t pid = pid_t(std::atol(pidtext.c_str()));
    if (pid <= 0 || pid == self) continue;
    std::string path = drawer + "/" + n;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    bool gone = kill(pid, 0) != 0 && errno == ESRCH;
    if (!gone) {
      time_t started = processstart(pid);
      gone = started && started > st.st_mtime + 2;  // a tick's rounding either way
    }
    if (gone) unlink(path.c_str());
  }
  closedir(d);
}

}  // namespace

std::unique_ptr<fileoutput> fileoutput::create(const std::string& path, int* err) {
  auto fail = [&](int e) {
    if (err) *err = e;
    return std::unique_ptr<fileoutput>();
  };
  if (path.empty() || path.back() == '/') return fail(EISDIR);
  if (faultpoint("FileOutputOpen")) return fail(EACCES);
  size_t slash = path.rfind('/');
  std::string drawer = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    // Renaming over a protected file would bypass its protection: honour it.
    if (access(path.c_str(), W_OK) != 0) return fail(errno);
  }
  removestaletemporaries(drawer);
  std::unique_ptr<fileoutput> f(new fileoutput());
  f->path_ = path;
  // O_EXCL on a fresh name; the kernel applies the umask to the usual 0666.
  static std::atomic<unsigned> serial{0};
  for (int tries = 0; tries < 100 && f->fd_ < 0; tries++) {
    f->temp_ = drawer + "/." + name + "." + std::to_string(getpid()) + "." + std::to_string(serial++) + ".tmp";
    f->fd_ = open(f->temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f->fd_ < 0 && errno != EEXIST) break;
  }
  if (f->fd_ < 0) {
    int e = errno;
    f->temp_.clear();
    return fail(e);
  }
  if (err) *err = 0;
  return f;
}

fileoutput::~fileoutput() {
  if (!done_) discard();
}

void fileoutput::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  done_ = true;
}

bool fileoutput::write(const void* data, size_t n) {
  if (done_ || fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (n) {
    if (faultpoint("FileOutputWrite")) {
      err_ = ENOSPC;
      discard();
      return false;
    }
    ssize_t k = ::write(fd_, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      // A write that takes nothing with no error is a full disk as far as we can tell.
      err_ = k < 0 ? errno : ENOSPC;
      discard();
      return false;
    }
    p += k;
    n -= size_t(k);
  }
  return true;
}

bool fileoutput::commit() {
  if (done_ || fd_ < 0) return false;
  bool ok = true;
  if (faultpoint("FileOutputCommit")) err_ = EIO, ok = false;
  if (ok && fsync(fd_) != 0) err_ = errno, ok = false;
  // close() can report a delayed write error (network and some local filesystems).
  int fd = fd_;
  // Cleared before close, so that discard on a failure below does not close the same descriptor
  // number again.
  fd_ = -1;
  if (close(fd) != 0 && ok) err_ = errno, ok = false;
  if (ok && rename(temp_.c_str(), path_.c_str()) != 0) err_ = errno, ok = false;
  if (!ok) {
    discard();
    return false;
  }
  temp_.clear();
  done_ = true;
  return true;
}

bool writewholefile(const std::string& path, const void* data, size_t n, int* err) {
  auto f = fileoutput::create(path, err);
  if (!f) return false;
  bool ok = f->write(data, n) && f->commit();
  if (err) *err = f->error();
  return ok;
}

}  // namespace platform
