// Reading host files: only regular files (see hostfile.h).
#include "platform/dos/hostfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace platform {

int openregularfile(const std::string& host) {
  if (host.empty()) {
    errno = ENOENT;
    return -1;
  }
  // O_NOCTTY keeps a terminal found under this name from becoming the process's controlling
  // terminal.
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENXIO) errno = EINVAL;  // a socket
    return -1;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Worked out before close, which may change errno.
    int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = e;
    return -1;
  }
  // O_NONBLOCK was needed only for the open; the other status flags are kept.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

regularread readregularfile(const std::string& host, uint64_t limit, std::vector<uint8_t>& out) {
  out.clear();
  int fd = openregularfile(host);
  // Sorts by the errno openregularfile left; other errors, such as a denied permission, are
  // failed.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? regularread::missing : errno == EISDIR || errno == EINVAL
                                                                                    ? regularread::notfile
                                                                                    : regularread::failed;
  struct stat st{};
  regularread r = regularread::ok;
  if (::fstat(fd, &st) != 0) r = regularread::failed;
  else if (uint64_t(st.st_size) > limit) r = regularread::toolarge;
  if (r == regularread::ok) {
    try {
      // The size is fixed here, so a file that grows meanwhile is still read only up to the
      // checked limit.
      out.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
      r = regularread::failed;
    }
  }
  size_t got = 0;
  // read may return fewer bytes than asked, hence the loop. An empty file skips it and is ok with
  // out empty.
  while (r == regularread::ok && got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) r = regularread::failed;  // the file shrank or failed under us
    else got += size_t(n);
  }
  ::close(fd);
  // Drops the bytes read before a failure.
  if (r != regularread::ok) out.clear();
  return r;
}

}  // namespace platform
