/*
 * Writes bytes to a temporary file beside the target and renames it into place, so a reader of the
 * path finds either the old content or the finished new one. The order is create, any number of
 * writes, then one commit; writewholefile does all three. The temporary name, the descriptor and
 * done_ carry the state between calls, and once done_ is set both write and commit refuse.
 */
#include "platform/multimedia/fileoutput.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exec/faults.h"

namespace platform {

std::unique_ptr<fileoutput> fileoutput::create(const std::string& path, int* err) {
  auto fail = [&](int e) {
    if (err) *err = e;
    return std::unique_ptr<fileoutput>();
  };
  if (path.empty() || path.back() == '/') return fail(EISDIR);
  if (faultpoint("FileOutputOpen")) return fail(EACCES);
  size_t slash = path.rfind('/');
  // The drawer is the path up to its last slash: "a" gives ".", "/a" gives "/" and "x/a" gives
  // "x". The temporary file goes there because rename cannot cross filesystems.
  std::string drawer = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    // Renaming over a protected file would bypass its protection: honour it.
    if (access(path.c_str(), W_OK) != 0) return fail(errno);
  }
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
    // Forget the name before f is destroyed, or discard would unlink a file this writer did not
    // make, as after EEXIST.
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
