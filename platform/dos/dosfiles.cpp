// Locks, drawers and files over the system root.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <unordered_set>

#include "platform/dos/dosinternal.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"

namespace platform::dos {
namespace {

// Backs dos.library's locks and file handles with heap records whose addresses serve as the
// handles. A call resolves its name to a host path, counts its use of that path in the registry,
// then works on the host object; closing or unlocking gives the count back. The registry mutex
// guards the record sets, the counts and the program drawer lock, while each file record has a
// mutex of its own that covers one operation. The registry mutex is taken first, so code holding a
// file's mutex must not ask for the registry. Failures are left in a per-thread error code.
struct objectuse {
  int shared = 0;
  int exclusive = 0;
};

// A handle is live only while its address is in one of the two sets. An entry in objects exists
// only while its counts are above zero, so being present means being in use.
struct registry {
  std::mutex lock;
  std::unordered_set<const void*> locks, files;
  std::map<std::string, objectuse> objects;  // by host path
};

// Never destroyed: waiter threads of asynchronous commands may still close handles at exit.
registry& reg() {
  static registry* r = new registry;
  return *r;
}

void registerreset();

// A file handle found and held for one operation; f is nullptr when fh is not a live handle.
struct fileuse {
  std::unique_lock<std::mutex> held;
  filerecord* f = nullptr;
};

// The file's mutex is taken while the registry is still locked. Otherwise Close could remove and
// delete the record between the lookup and the first use. The mutex is not recursive, so a
// function holding a fileuse must not call another one that looks up the same handle.
fileuse usefile(BPTR fh) {
  std::lock_guard guard(reg().lock);
  filerecord* f = findfile(fh);
  if (!f) return {};
  return {std::unique_lock<std::mutex>(f->use), f};
}

BPTR programdirlock = 0;  // GetProgramDir's, under reg().lock
// The system root under which programdirlock was made; GetProgramDir makes a new lock when the
// root has changed.
std::string programdirroot;

thread_local LONG ioerr = 0;
thread_local BPTR currentlock = 0;
thread_local BPTR inputfh = 0, outputfh = 0;

// Size of one read-ahead, and the amount of pending output at which bufferedwrite hands it to the
// host.
constexpr size_t bufsize = 4096;

// Takes a use of an object for a lock or an open; false when the modes clash.
bool takeobject(const std::string& host, bool exclusive) {
  // This creates a zero entry for a path not yet in use. The caller must hold the registry mutex,
  // so nobody sees the entry before it is counted.
  objectuse& u = reg().objects[host];
  if (u.exclusive || (exclusive && u.shared)) {
    if (!u.shared && !u.exclusive) reg().objects.erase(host);
    return false;
  }
  (exclusive ? u.exclusive : u.shared)++;
  return true;
}

// Needs the registry mutex. A missing entry is accepted: resetall may clear the table while a
// Close that has already removed its record is still finishing.
void dropobject(const std::string& host, bool exclusive) {
  auto it = reg().objects.find(host);
  if (it == reg().objects.end()) return;
  (exclusive ? it->second.exclusive : it->second.shared)--;
  if (it->second.shared <= 0 && it->second.exclusive <= 0) reg().objects.erase(it);
}

bool objectinuse(const std::string& host) {
  auto it = reg().objects.find(host);
  return it != reg().objects.end();
}

// The 0 returned serves as FALSE, as a null handle and as a plain zero, so callers can set the
// error and return in one step.
LONG fail(LONG code) {
  ioerr = code;
  return 0;
}

// A lock record on a resolved, existing object; 0 on a clash (IoErr set).
BPTR makelock(const resolvedpath& r, LONG access) {
  registerreset();
  bool exclusive = access == EXCLUSIVE_LOCK;
  std::lock_guard guard(reg().lock);
  if (!takeobject(r.host, exclusive)) return fail(ERROR_OBJECT_IN_USE);
  auto* l = new lockrecord;
  l->host = r.host;
  l->name = r.name;
  l->access = exclusive ? EXCLUSIVE_LOCK : SHARED_LOCK;
  reg().locks.insert(l);
  return BPTR(l);
}

// Follows symbolic links; a path that cannot be examined counts as no directory.
bool isdirectory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host may accept only part of the data, so this loops until everything is out. After a
// failure some of the bytes may already be in the file.
bool writeall(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      hosterror(errno);
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Hands buffered data back or out, so that the descriptor's position is the handle's.
bool sync(filerecord* f) {
  if (f->nil) return true;
  // The descriptor stands at the end of the read-ahead. With 4096 bytes read and 100 consumed, it
  // has to go back 3996 to reach the caller's position.
  if (f->rpos < f->rlen) ::lseek(f->fd, -off_t(f->rlen - f->rpos), SEEK_CUR);
  f->rpos = f->rlen = 0;
  if (f->wbuf.empty()) return true;
  bool ok = writeall(f->fd, f->wbuf.data(), f->wbuf.size());
  // The buffer is emptied even after a failed write, so the same data is not tried again by the
  // next flush or by Close.
  f->wbuf.clear();
  return ok;
}

// Refills the read-ahead; false at the end or on an error (IoErr set, or 0 at the end).
bool fill(filerecord* f) {
  if (f->nil) return false;
  // Pending output has to reach the file first, or the read would start at the wrong position.
  if (!f->wbuf.empty() && !sync(f)) return false;
  if (f->rbuf.size() < bufsize) f->rbuf.resize(bufsize);
  for (;;) {
    ssize_t n = ::read(f->fd, f->rbuf.data(), bufsize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      hosterror(errno);
      return false;
    }
    f->rpos = 0;
    // At the end of the file this leaves an empty read-ahead, so the next call asks the host again
    // and sees data appended since.
    f->rlen = size_t(n);
    return n > 0;
  }
}

// Success may only mean that the data was buffered; a host error then shows up in a later write,
// Flush or Close.
bool bufferedwrite(filerecord* f, const char* p, size_t n) {
  if (f->nil) return true;
  if (faultpoint("Write")) {
    ioerr = ERROR_DISK_FULL;
    return false;
  }
  if (f->rpos < f->rlen || f->rlen) {
    if (!sync(f)) return false;
  }
  f->wbuf.append(p, n);
  // The whole buffer goes out, not just a full block: 4000 pending bytes plus 200 new ones are
  // written as 4200.
  if (f->wbuf.size() >= bufsize) return sync(f);
  return true;
}

void fillfib(FileInfoBlock* fib, const std::string& name, const struct stat& st, bool root) {
  // The position is carried across the clearing, because ExNext finds its next entry by it.
  LONG key = fib->fib_DiskKey;
  std::memset(fib, 0, sizeof *fib);
  fib->fib_DiskKey = key;
  // One byte less than the field is copied; the terminator comes from the clearing above.
  std::strncpy(fib->fib_FileName, name.c_str(), sizeof fib->fib_FileName - 1);
  bool dir = S_ISDIR(st.st_mode);
  fib->fib_DirEntryType = fib->fib_EntryType = root ? ST_ROOT : dir ? ST_USERDIR : ST_FILE;
  fib->fib_Size = dir ? 0 : LONG(std::min<long long>(st.st_size, INT32_MAX));
  // Rounds up to whole blocks: 512 bytes give 1, 513 give 2.
  fib->fib_NumBlocks = LONG(std::min<long long>((st.st_size + 511) / 512, INT32_MAX));
  LONG prot = 0;
  if (!(st.st_mode & S_IRUSR)) prot |= FIBF_READ;
  // Missing write permission is shown as protection from deletion too.
  if (!(st.st_mode & S_IWUSR)) prot |= FIBF_WRITE | FIBF_DELETE;
  if (!dir && !(st.st_mode & S_IXUSR)) prot |= FIBF_EXECUTE;
  fib->fib_Protection = prot;
  fib->fib_Date = hostdatestamp(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

// "SYS:Data/x" gives "x", "RAM:a" gives "a" and "SYS:" gives "SYS". A name ending in "/" gives an
// empty text, which Rename checks for.
std::string lastname(const std::string& name) {
  size_t p = name.find_last_of("/:");
  if (p == std::string::npos) return name;
  if (name[p] == ':' && p + 1 == name.size()) return name.substr(0, p);  // a volume's top
  return name.substr(p + 1);
}

// The terminator needs room too: "SYS:Data" has 8 characters and takes a len of 9. When it does
// not fit, the buffer becomes an empty string instead of a cut name.
BOOL copyname(const std::string& name, STRPTR buffer, LONG len) {
  if (!buffer || len <= 0) return fail(ERROR_LINE_TOO_LONG);
  if (name.size() + 1 > size_t(len)) {
    buffer[0] = 0;
    return fail(ERROR_LINE_TOO_LONG);
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return TRUE;
}

// One shared null handle, made on first use, for threads with no input or output set. Its system
// flag makes Close and resetall leave it alone. The first call locks the registry, so the caller
// must not hold it.
filerecord* systemnil() {
  static filerecord* nil = [] {
    auto* f = new filerecord;
    f->nil = f->system = true;
    f->host = "/dev/null";
    f->name = "NIL:";
    std::lock_guard guard(reg().lock);
    reg().files.insert(f);
    return f;
  }();
  return nil;
}

// Shutting the platform down closes what is still open and forgets every lock.
void resetall() {
  std::lock_guard guard(reg().lock);
  for (auto it = reg().files.begin(); it != reg().files.end();) {
    auto* f = static_cast<filerecord*>(const_cast<void*>(*it));
    if (f->system) {
      ++it;
      continue;
    }
    { std::lock_guard wait(f->use); }
    // Holding the registry keeps new operations from finding the record, and passing through its
    // mutex above let a running one finish, so it can now be flushed, closed and deleted.
    if (!f->nil) {
      sync(f);
      ::close(f->fd);
    }
    delete f;
    it = reg().files.erase(it);
  }
  for (auto it = reg().locks.begin(); it != reg().locks.end();) {
    delete static_cast<lockrecord*>(const_cast<void*>(*it));
    it = reg().locks.erase(it);
  }
  reg().objects.clear();
  // The record is gone; a kept address could match a later lock that lands in the same place.
  programdirlock = 0;
}

// Called wherever records are made; the once flag keeps the shutdown hook from being registered
// again each time.
void registerreset() {
  static std::once_flag once;
  std::call_once(once, [] { platform::atshutdown(resetall); });
}

}  // namespace

// findlock and findfile must be called with this held, and a lock record may be used only while it
// stays held.
std::mutex& mutex() { return reg().lock; }

// The address is looked up in the set before anything is read through it, so a stale or foreign
// number is not dereferenced.
lockrecord* findlock(BPTR b) {
  auto* p = reinterpret_cast<lockrecord*>(b);
  return b && reg().locks.count(p) ? p : nullptr;
}

filerecord* findfile(BPTR b) {
  auto* p = reinterpret_cast<filerecord*>(b);
  return b && reg().files.count(p) ? p : nullptr;
}

// Sets the calling thread's error code as well as returning it. Some callers change errno's value
// first where the general mapping does not suit their operation.
LONG hosterror(int err) {
  LONG code;
  switch (err) {
    case ENOENT: code = ERROR_OBJECT_NOT_FOUND; break;
    case ENOTDIR: code = ERROR_DIR_NOT_FOUND; break;
    case EEXIST: code = ERROR_OBJECT_EXISTS; break;
    case EISDIR: code = ERROR_OBJECT_WRONG_TYPE; break;
    case ENOTEMPTY: code = ERROR_DIRECTORY_NOT_EMPTY; break;
    case EXDEV: code = ERROR_RENAME_ACROSS_DEVICES; break;
    case EACCES:
    case EPERM: code = ERROR_WRITE_PROTECTED; break;
    case EROFS: code = ERROR_DISK_WRITE_PROTECTED; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: code = ERROR_DISK_FULL; break;
    case ENAMETOOLONG: code = ERROR_INVALID_COMPONENT_NAME; break;
    case ENOMEM: code = ERROR_NO_FREE_STORE; break;
    case EBUSY:
    case ETXTBSY: code = ERROR_OBJECT_IN_USE; break;
    case ELOOP: code = ERROR_TOO_MANY_LEVELS; break;
    case EINVAL:
    case ESPIPE: code = ERROR_SEEK_ERROR; break;
    default: code = ERROR_NOT_IMPLEMENTED; break;
  }
  ioerr = code;
  return code;
}

struct DateStamp hostdatestamp(long long unixseconds, long nanoseconds) {
  time_t t = time_t(unixseconds);
  struct tm tm;
  long long offset = 0;
  // The offset is the one valid at that moment, daylight saving included; if the conversion fails,
  // the time is taken as UTC.
  if (::localtime_r(&t, &tm)) offset = tm.tm_gmtoff;
  long long s = unixseconds + offset - 252460800LL;  // 1978-01-01 in Unix seconds
  // Times before 1978 become the first day, since the fields cannot express them.
  if (s < 0) s = 0;
  struct DateStamp ds;
  ds.ds_Days = LONG(std::min<long long>(s / 86400, INT32_MAX));
  ds.ds_Minute = LONG(s % 86400 / 60);
  // A tick is 20,000,000 nanoseconds, so 30.5 seconds past the minute give 30 * 50 + 25 = 1525.
  ds.ds_Tick = LONG(s % 60 * TICKS_PER_SECOND + nanoseconds / (1000000000 / TICKS_PER_SECOND));
  return ds;
}

// Gives a new descriptor that the caller must close, or -1. It stays usable after the handle
// itself is closed.
int childdescriptor(BPTR fh) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return -1;
  if (f->nil) return ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // A duplicate shares its file position with the original. Syncing first makes the child read
  // from where the caller stopped, and puts text already written ahead of the child's output.
  sync(f);
  // Starting at 3 keeps the duplicate off the standard descriptors 0, 1 and 2.
  return ::fcntl(f->fd, F_DUPFD_CLOEXEC, 3);
}

}  // namespace platform::dos

using namespace platform::dos;
using platform::resolve;
using platform::resolvedpath;

LONG IoErr() { return ioerr; }

LONG SetIoErr(LONG code) {
  LONG old = ioerr;
  ioerr = code;
  return old;
}

namespace {

// The calling process's record, or nullptr in a plain task or thread.
Process* thisprocess() {
  Task* t = FindTask(nullptr);
  // The node type is checked before the cast, as a plain task has no process fields behind it.
  return t && t->tc_Node.ln_Type == NT_PROCESS ? reinterpret_cast<Process*>(t) : nullptr;
}

}  // namespace

// ---- locks ------------------------------------------------------------------------------------

BPTR Lock(CONST_STRPTR name, LONG mode) {
  if (platform::faultpoint("Lock")) return fail(ERROR_NO_FREE_STORE);
  resolvedpath r = resolve(name);
  if (!r.ok) return fail(r.error);
  if (r.nil) return fail(ERROR_ACTION_NOT_KNOWN);
  if (!r.exists) return fail(ERROR_OBJECT_NOT_FOUND);
  return makelock(r, mode);
}

void UnLock(BPTR lock) {
  if (!lock) return;
  std::lock_guard guard(reg().lock);
  lockrecord* l = findlock(lock);
  if (!l) {
    ioerr = ERROR_INVALID_LOCK;
    return;
  }
  // The program drawer's lock belongs to the library and holds no count, so there is nothing to
  // give back.
  if (l->system) return;
  dropobject(l->host, l->access == EXCLUSIVE_LOCK);
  reg().locks.erase(l);
  delete l;
}

BPTR DupLock(BPTR lock) {
  if (!lock) return 0;
  resolvedpath r;
  {
    std::lock_guard guard(reg().lock);
    lockrecord* l = findlock(lock);
    if (!l) return fail(ERROR_INVALID_LOCK);
    if (l->access == EXCLUSIVE_LOCK) return fail(ERROR_OBJECT_IN_USE);
    // Only the two names are copied, as makelock needs no more. The block ends before that call
    // because makelock locks the registry again.
    r.host = l->host;
    r.name = l->name;
  }
  return makelock(r, SHARED_LOCK);
}

BPTR ParentDir(BPTR lock) {
  std::string name;
  {
    std::lock_guard guard(reg().lock);
    lockrecord* l = findlock(lock);
    if (!l) return fail(ERROR_INVALID_LOCK);
    name = l->name;
  }
  // An error code of 0 lets the caller tell a volume's top from a real failure.
  if (!name.empty() && name.back() == ':') return fail(0);  // a volume's top has no parent
  size_t p = name.find_last_of("/:");
  // The colon belongs to the parent but a slash does not: "SYS:a/b" gives "SYS:a", and "SYS:a"
  // gives "SYS:".
  std::string parent = name.substr(0, name[p] == ':' ? p + 1 : p);
  return Lock(parent.c_str(), SHARED_LOCK);
}

BPTR CurrentDir(BPTR lock) {
  std::string name = "SYS:";
  if (lock) {
    std::lock_guard guard(reg().lock);
    lockrecord* l = findlock(lock);
    // Checked before anything changes, so a bad handle leaves the current directory as it was.
    if (!l) return fail(ERROR_INVALID_LOCK);
    name = l->name;
  }
  // A process keeps its lock in pr_CurrentDir (NP_CurrentDir), other threads here.
  Process* p = thisprocess();
  BPTR old = p ? p->pr_CurrentDir : currentlock;
  if (p) p->pr_CurrentDir = lock;
  else currentlock = lock;
  platform::setcurrentdir(name);
  return old;
}

BOOL NameFromLock(BPTR lock, STRPTR buffer, LONG len) {
  std::string name;
  {
    std::lock_guard guard(reg().lock);
    lockrecord* l = findlock(lock);
    if (!l) return fail(ERROR_INVALID_LOCK);
    name = l->name;
  }
  return copyname(name, buffer, len);
}

BOOL NameFromFH(BPTR fh, STRPTR buffer, LONG len) {
  std::string name;
  {
    std::lock_guard guard(reg().lock);
    filerecord* f = findfile(fh);
    if (!f) return fail(ERROR_INVALID_LOCK);
    name = f->name;
  }
  return copyname(name, buffer, len);
}

BOOL Examine(BPTR lock, FileInfoBlock* fib) {
  if (!fib) return fail(ERROR_REQUIRED_ARG_MISSING);
  std::lock_guard guard(reg().lock);
  lockrecord* l = findlock(lock);
  if (!l) return fail(ERROR_INVALID_LOCK);
  struct stat st;
  if (::stat(l->host.c_str(), &st) != 0) {
    hosterror(errno);
    return FALSE;
  }
  // A second Examine on the same lock starts with a fresh listing instead of adding to the old
  // one.
  l->listing.clear();
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = ::opendir(l->host.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) l->listing.push_back(e->d_name);
      ::closedir(d);
    }
    // The host returns entries in no fixed order. Sorting compares bytes, so "B" comes before "a".
    std::sort(l->listing.begin(), l->listing.end());
  }
  // Set before fillfib, which keeps the value; ExNext then starts with the first entry.
  fib->fib_DiskKey = 0;
  fillfib(fib, lastname(l->name), st, l->name.back() == ':');
  return TRUE;
}

BOOL ExNext(BPTR lock, FileInfoBlock* fib) {
  if (!fib) return fail(ERROR_REQUIRED_ARG_MISSING);
  std::lock_guard guard(reg().lock);
  lockrecord* l = findlock(lock);
  if (!l) return fail(ERROR_INVALID_LOCK);
  // The position lives in the caller's block, so a negative one is rejected before the cast to an
  // unsigned index. Without an earlier Examine the listing is empty and the walk ends at once.
  while (fib->fib_DiskKey >= 0 && size_t(fib->fib_DiskKey) < l->listing.size()) {
    const std::string& n = l->listing[size_t(fib->fib_DiskKey)];
    // Moves on before the entry is examined, so one that has vanished is not tried again. If "b"
    // of {"a", "b"} is removed, the second call goes from 1 to 2 and reports the end.
    fib->fib_DiskKey++;
    struct stat st;
    if (::stat((l->host + "/" + n).c_str(), &st) == 0) {  // entries removed since Examine are passed over
      fillfib(fib, n, st, false);
      return TRUE;
    }
  }
  return fail(ERROR_NO_MORE_ENTRIES);
}

BOOL ExamineFH(BPTR fh, FileInfoBlock* fib) {
  if (!fib) return fail(ERROR_REQUIRED_ARG_MISSING);
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return fail(ERROR_INVALID_LOCK);
  if (f->nil) return fail(ERROR_ACTION_NOT_KNOWN);
  // Buffered output has to be in the file for its size to count it.
  sync(f);
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    hosterror(errno);
    return FALSE;
  }
  fib->fib_DiskKey = 0;
  fillfib(fib, lastname(f->name), st, false);
  return TRUE;
}

LONG SameLock(BPTR a, BPTR b) {
  std::lock_guard guard(reg().lock);
  lockrecord* x = findlock(a);
  lockrecord* y = findlock(b);
  if (!x || !y) {
    ioerr = ERROR_INVALID_LOCK;
    return LOCK_DIFFERENT;
  }
  // Objects are compared by host path, so two names that resolve to the same path match.
  return x->host == y->host ? LOCK_SAME : LOCK_DIFFERENT;
}

BPTR CreateDir(CONST_STRPTR name) {
  resolvedpath r = resolve(name);
  if (!r.ok) return fail(r.error);
  if (r.nil) return fail(ERROR_ACTION_NOT_KNOWN);
  if (r.exists || r.name.back() == ':') return fail(ERROR_OBJECT_EXISTS);
  if (::mkdir(r.host.c_str(), 0755) != 0) {
    // A file in the place of a parent drawer is reported like a missing parent.
    hosterror(errno == ENOTDIR ? ENOENT : errno);
    return 0;
  }
  r.exists = true;
  return makelock(r, EXCLUSIVE_LOCK);
}

BOOL DeleteFile(CONST_STRPTR name) {
  resolvedpath r = resolve(name);
  if (!r.ok) return fail(r.error);
  if (r.nil) return fail(ERROR_ACTION_NOT_KNOWN);
  if (!r.exists) return fail(ERROR_OBJECT_NOT_FOUND);
  if (r.name.back() == ':') return fail(ERROR_OBJECT_WRONG_TYPE);
  // Held from the check through the removal, so no lock or open can be granted in between.
  std::lock_guard guard(reg().lock);
  if (objectinuse(r.host)) return fail(ERROR_OBJECT_IN_USE);
  int rc = isdirectory(r.host) ? ::rmdir(r.host.c_str()) : ::unlink(r.host.c_str());
  if (rc != 0) {
    // Hosts may report a filled directory with either of these codes; both become
    // ERROR_DIRECTORY_NOT_EMPTY.
    hosterror(errno == EEXIST ? ENOTEMPTY : errno);
    return FALSE;
  }
  return TRUE;
}

BOOL Rename(CONST_STRPTR oldname, CONST_STRPTR newname) {
  resolvedpath from = resolve(oldname);
  if (!from.ok) return fail(from.error);
  resolvedpath to = resolve(newname);
  if (!to.ok) return fail(to.error);
  if (from.nil || to.nil) return fail(ERROR_ACTION_NOT_KNOWN);
  if (!from.exists) return fail(ERROR_OBJECT_NOT_FOUND);
  if (from.volume != to.volume) return fail(ERROR_RENAME_ACROSS_DEVICES);
  if (from.name.back() == ':' || to.name.back() == ':') return fail(ERROR_OBJECT_WRONG_TYPE);
  // Has to come before the host's rename, which would silently replace an existing file.
  if (to.exists && to.host != from.host) return fail(ERROR_OBJECT_EXISTS);
  if (to.host == from.host) {
    // The same object: only the case of its name may change.
    std::string want = to.host.substr(0, to.host.rfind('/') + 1) + lastname(newname);
    // A new name ending in "/" has no last part to take the spelling from, so there is nothing to
    // change.
    if (lastname(newname).empty()) return TRUE;
    to.host = want;
  }
  // The added slash makes the match stop at a whole name: "/r/a" may not move to "/r/a/b", but may
  // become "/r/ab".
  if (from.host.size() < to.host.size() && to.host.compare(0, from.host.size() + 1, from.host + "/") == 0)
    return fail(ERROR_OBJECT_IN_USE);  // a drawer into itself
  std::lock_guard guard(reg().lock);
  if (objectinuse(from.host)) return fail(ERROR_OBJECT_IN_USE);
  if (::rename(from.host.c_str(), to.host.c_str()) != 0) {
    hosterror(errno);
    return FALSE;
  }
  return TRUE;
}

BPTR GetProgramDir() {
  std::string root = platform::sysrootfolder();
  resolvedpath r = resolve("PROGDIR:");
  registerreset();
  std::lock_guard guard(reg().lock);
  lockrecord* l = findlock(programdirlock);
  // Repeated calls return the same handle as long as neither the drawer nor the system root has
  // changed.
  if (l && l->host == r.host && programdirroot == root) return BPTR(l);
  if (!r.ok || !r.exists) return fail(r.ok ? ERROR_OBJECT_NOT_FOUND : r.error);
  auto* n = new lockrecord;
  n->host = r.host;
  n->name = r.name;
  // Marks the lock as the library's own. It is entered without takeobject, so it does not make the
  // drawer count as in use.
  n->system = true;
  reg().locks.insert(n);
  // The new record was allocated while the old one still existed, so their addresses differ and a
  // handle given out earlier does not turn into the new lock.
  if (l) {
    reg().locks.erase(l);
    delete l;
  }
  programdirlock = BPTR(n);
  programdirroot = root;
  return BPTR(n);
}

// ---- files ------------------------------------------------------------------------------------

BPTR Open(CONST_STRPTR name, LONG mode) {
  if (mode != MODE_OLDFILE && mode != MODE_NEWFILE && mode != MODE_READWRITE) return fail(ERROR_ACTION_NOT_KNOWN);
  if (platform::faultpoint("Open")) return fail(ERROR_NO_FREE_STORE);
  resolvedpath r = resolve(name);
  if (!r.ok) return fail(r.error);
  registerreset();
  auto* f = new filerecord;
  f->host = r.host;
  f->name = r.name;
  if (r.nil) {
    f->nil = true;
    std::lock_guard guard(reg().lock);
    reg().files.insert(f);
    return BPTR(f);
  }
  if (r.name.back() == ':' || (r.exists && isdirectory(r.host))) {
    delete f;
    return fail(ERROR_OBJECT_WRONG_TYPE);
  }
  if (mode == MODE_OLDFILE && !r.exists) {
    delete f;
    return fail(ERROR_OBJECT_NOT_FOUND);
  }
  f->exclusive = mode == MODE_NEWFILE;
  std::lock_guard guard(reg().lock);
  // Must come before the host's open: O_TRUNC would otherwise empty a file that another handle is
  // still using.
  if (!takeobject(r.host, f->exclusive)) {
    delete f;
    return fail(ERROR_OBJECT_IN_USE);
  }
  int flags = O_RDWR | O_CLOEXEC;
  if (mode == MODE_NEWFILE) flags |= O_CREAT | O_TRUNC;
  if (mode == MODE_READWRITE) flags |= O_CREAT;
  // O_NONBLOCK: an open of a FIFO must not wait for a writer. Only a regular file is kept (a
  // FIFO, device or socket would block the task's reads for ever); then blocking I/O again.
  f->fd = ::open(r.host.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0644);
  if (f->fd < 0 && (errno == EACCES || errno == EROFS) && mode == MODE_OLDFILE)
    f->fd = ::open(r.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);  // a read-only file still opens for reading
  // Saved at once, because the calls below may change errno.
  int openerror = errno;
  if (f->fd >= 0) {
    struct stat st{};
    int fl = -1;
    if (::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode) || (fl = ::fcntl(f->fd, F_GETFL)) < 0 ||
        ::fcntl(f->fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
      ::close(f->fd);
      f->fd = -1;
      // Used as a marker for an object that is not a regular file. It is tested before hosterror,
      // which would report it as a seek error.
      openerror = EINVAL;
    }
  }
  if (f->fd < 0) {
    if (openerror == EINVAL || openerror == ENXIO) SetIoErr(ERROR_OBJECT_WRONG_TYPE);  // ENXIO: a socket
    else hosterror(openerror == ENOTDIR ? ENOENT : openerror);
    // Without this the path would stay marked as in use although no handle exists for it.
    dropobject(r.host, f->exclusive);
    delete f;
    return 0;
  }
  reg().files.insert(f);
  return BPTR(f);
}

BOOL Close(BPTR fh) {
  if (!fh) return TRUE;
  filerecord* f;
  {
    std::lock_guard guard(reg().lock);
    f = findfile(fh);
    if (!f) return fail(ERROR_INVALID_LOCK);
    if (f->system) return TRUE;
    reg().files.erase(f);  // from now on nobody finds it
  }
  { std::lock_guard wait(f->use); }  // an operation that found it before ends first
  bool ok = true;
  if (!f->nil) {
    // Runs without the registry, so a slow write does not hold up other handles.
    ok = sync(f);
    // An error from the final write takes precedence; the close still happens, but its own error
    // is then not recorded.
    if (::close(f->fd) != 0 && ok) {
      hosterror(errno);
      ok = false;
    }
    // The count is dropped only after the last data is out, so a new exclusive open cannot empty
    // the file while the old handle is still writing.
    std::lock_guard guard(reg().lock);
    dropobject(f->host, f->exclusive);
  }
  delete f;
  return ok ? TRUE : FALSE;
}

LONG Read(BPTR fh, APTR buffer, LONG length) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, -1;
  if (length < 0 || (!buffer && length)) return ioerr = ERROR_BAD_NUMBER, -1;
  if (f->nil || length == 0) return 0;
  if (!f->wbuf.empty() && !sync(f)) return -1;
  char* out = static_cast<char*>(buffer);
  // Buffered bytes come first and the rest is read straight into the caller's memory: with 100
  // buffered and 300 wanted, 100 are copied and up to 200 read.
  size_t got = std::min(size_t(length), f->rlen - f->rpos);
  if (got) std::memcpy(out, f->rbuf.data() + f->rpos, got);
  f->rpos += got;
  while (got < size_t(length)) {
    ssize_t n = ::read(f->fd, out + got, size_t(length) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      hosterror(errno);
      // Bytes already delivered are still reported, with the error left in IoErr; -1 is returned
      // only when nothing was read.
      return got ? LONG(got) : -1;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  return LONG(got);
}

LONG Write(BPTR fh, CONST_APTR buffer, LONG length) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, -1;
  if (length < 0 || (!buffer && length)) return ioerr = ERROR_BAD_NUMBER, -1;
  if (f->nil || length == 0) return length;
  if (platform::faultpoint("Write")) return ioerr = ERROR_DISK_FULL, -1;
  // Earlier buffered text goes out first, which keeps the order of mixed calls. This data then
  // goes to the host directly, so its error is reported here.
  if (!sync(f)) return -1;
  if (!writeall(f->fd, static_cast<const char*>(buffer), size_t(length))) return -1;
  return length;
}

LONG Seek(BPTR fh, LONG position, LONG mode) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, -1;
  if (f->nil) return 0;
  // Afterwards the descriptor's position is the caller's, and the file size below includes output
  // that was still pending.
  if (!sync(f)) return -1;
  off_t old = ::lseek(f->fd, 0, SEEK_CUR);
  struct stat st;
  if (old < 0 || ::fstat(f->fd, &st) != 0) return hosterror(errno), -1;
  // An unknown mode gives -1 and is refused on the next line.
  long long base = mode == OFFSET_BEGINNING ? 0 : mode == OFFSET_CURRENT ? old : mode == OFFSET_END ? st.st_size : -1;
  if (base < 0) return ioerr = ERROR_SEEK_ERROR, -1;
  long long target = base + position;
  // The end itself is a valid target. In a file of 100 bytes, OFFSET_END with -10 goes to 90,
  // while +1 gives 101 and fails.
  if (target < 0 || target > st.st_size) return ioerr = ERROR_SEEK_ERROR, -1;
  if (::lseek(f->fd, off_t(target), SEEK_SET) < 0) return hosterror(errno), -1;
  return LONG(std::min<long long>(old, INT32_MAX));
}

STRPTR FGets(BPTR fh, STRPTR buffer, ULONG len) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, nullptr;
  if (!buffer || len == 0) return ioerr = ERROR_BAD_NUMBER, nullptr;
  ULONG n = 0;
  // Leaves room for the terminator: with len 5, "abcdefg" and a line feed come back as "abcd" and
  // then "efg" with the line feed.
  while (n + 1 < len) {
    if (f->rpos >= f->rlen) {
      LONG before = ioerr;
      ioerr = 0;  // stays 0 at the end of the file; fill() sets it on an error
      if (!fill(f)) {
        // A last line without a line feed is a success, so the earlier error code is put back.
        // After a real error the code stays set, even though the part already read is returned.
        if (n && ioerr == 0) ioerr = before;
        break;
      }
      ioerr = before;
    }
    char c = f->rbuf[f->rpos++];
    buffer[n++] = c;
    if (c == '\n') break;
  }
  buffer[n] = 0;
  return n ? buffer : nullptr;
}

LONG FPuts(BPTR fh, CONST_STRPTR text) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, -1;
  if (!text) return 0;
  return bufferedwrite(f, text, std::strlen(text)) ? 0 : -1;
}

LONG FGetC(BPTR fh) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, ENDSTREAMCH;
  if (f->rpos >= f->rlen) {
    // Lets the caller tell the end of the file, where this stays 0, from a failed read.
    ioerr = 0;
    if (!fill(f)) return ENDSTREAMCH;
  }
  // Returned unsigned, so a byte of 255 is not mistaken for ENDSTREAMCH.
  return UBYTE(f->rbuf[f->rpos++]);
}

LONG FPutC(BPTR fh, LONG ch) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, ENDSTREAMCH;
  char c = char(ch);
  // Returns the byte written, not the argument: 0x141 writes and returns 0x41.
  return bufferedwrite(f, &c, 1) ? UBYTE(c) : ENDSTREAMCH;
}

LONG UnGetC(BPTR fh, LONG ch) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  // Going back works only inside the current read-ahead. After a Seek, Flush or write it has been
  // dropped, so nothing can be pushed back and the result is 0.
  if (!f || f->rpos == 0) return 0;
  f->rpos--;
  // Changes only the copy in memory; the file keeps its own byte.
  if (ch != -1) f->rbuf[f->rpos] = char(ch);
  return ch == -1 ? UBYTE(f->rbuf[f->rpos]) : ch;
}

LONG Flush(BPTR fh) {
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return fail(ERROR_INVALID_LOCK);
  return sync(f) ? TRUE : FALSE;
}

LONG FRead(BPTR fh, APTR block, ULONG blocklen, ULONG number) {
  if (blocklen == 0 || number == 0) return 0;
  // Computed in 64 bits, since 65536 * 65536 would wrap to 0 in 32 and pass the limit below.
  unsigned long long total = (unsigned long long)blocklen * number;
  if (total > INT32_MAX) return ioerr = ERROR_BAD_NUMBER, 0;
  // No handle is held here, because Read locks it itself.
  LONG got = Read(fh, block, LONG(total));
  // Only whole blocks count: 25 bytes with a block length of 10 give 2, though the position has
  // moved past all 25.
  return got < 0 ? 0 : LONG(ULONG(got) / blocklen);
}

LONG FWrite(BPTR fh, CONST_APTR block, ULONG blocklen, ULONG number) {
  if (blocklen == 0 || number == 0) return 0;
  unsigned long long total = (unsigned long long)blocklen * number;
  if (total > INT32_MAX) return ioerr = ERROR_BAD_NUMBER, 0;
  fileuse use = usefile(fh);
  filerecord* f = use.f;
  if (!f) return ioerr = ERROR_INVALID_LOCK, 0;
  // Goes through the write buffer, unlike Write, and reports either every block or none.
  return bufferedwrite(f, static_cast<const char*>(block), size_t(total)) ? LONG(number) : 0;
}

// A process's handles are its pr_CIS/pr_COS (NP_Input/NP_Output); other threads keep theirs here.
BPTR Input() {
  Process* p = thisprocess();
  BPTR fh = p ? p->pr_CIS : inputfh;
  return fh ? fh : BPTR(systemnil());
}

BPTR Output() {
  Process* p = thisprocess();
  BPTR fh = p ? p->pr_COS : outputfh;
  return fh ? fh : BPTR(systemnil());
}

BPTR SelectInput(BPTR fh) {
  // Taken through Input, so the old handle may be the shared null handle; it can be selected again
  // later, and closing it has no effect.
  BPTR old = Input();
  if (Process* p = thisprocess()) p->pr_CIS = fh;
  else inputfh = fh;
  return old;
}

BPTR SelectOutput(BPTR fh) {
  BPTR old = Output();
  if (Process* p = thisprocess()) p->pr_COS = fh;
  else outputfh = fh;
  return old;
}
