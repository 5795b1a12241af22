/*
 * Keeps one process-wide table of volumes and turns system paths into host paths and back.
 * bootsysroot() builds a new table privately and swaps it in under the lock; setvolume() and
 * removevolume() edit it afterwards. resolve() reads the thread's current directory, takes the
 * lock shared and leaves the work to resolvelocked(), which splits the path, follows assigns to a
 * folder volume and then matches the names on the host one by one. The lock is not recursive, so
 * code that holds it must not call resolve() or another function here that locks.
 */
#include "platform/dos/sysroot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include "platform/dos/doserrors.h"
#include "platform/dos/hostfile.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

struct volume {
  std::string name;    // as written
  std::string target;  // an assign's path, or the host folder
  bool assign = false;
};

// The fields are read under a shared hold of the lock and changed under an exclusive one. While
// booted is true, folder is a canonical absolute path.
struct roottable {
  std::shared_mutex lock;
  bool booted = false;
  std::string folder;
  std::vector<volume> volumes;
};

roottable& table() {
  static roottable t;
  return t;
}

// Goes up at every boot and shutdown, which makes the current directories stored by all threads
// stale at once without touching them. It starts at 1 so that a new thread's generation of 0 never
// matches.
std::atomic<uint64_t> bootgeneration{1};

struct threaddir {
  uint64_t generation = 0;
  std::string name;
};
thread_local threaddir currentdirectory;

// Folds by byte range and not by locale, so bytes of UTF-8 sequences stay as they are.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool sameword(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool validvolumename(const std::string& n) {
  if (n.empty() || n.size() > 30) return false;
  for (char c : n)
    if (c == ':' || c == '/' || c <= ' ') return false;
  return true;
}

// The pointer goes into the vector, so it is good only while the caller holds the lock and leaves
// the table alone.
const volume* findvolume(const roottable& t, const std::string& name) {
  for (const volume& v : t.volumes)
    if (sameword(v.name, name)) return &v;
  return nullptr;
}

// A path split into its volume and its steps; an empty step means "one drawer up".
struct splitpath {
  bool hasvolume = false;
  std::string volume;
  std::vector<std::string> steps;
};

// The system's path syntax. False for a second colon or "." and "..".
bool split(const std::string& path, splitpath& out, LONG& error) {
  std::string rest = path;
  size_t colon = path.find(':');
  if (colon != std::string::npos) {
    out.hasvolume = true;
    out.volume = path.substr(0, colon);
    rest = path.substr(colon + 1);
    if (out.volume.find('/') != std::string::npos || rest.find(':') != std::string::npos) {
      error = ERROR_INVALID_COMPONENT_NAME;
      return false;
    }
  }
  // Each slash met at the start of a step adds an empty step, while the one slash right after a
  // name is skipped as a separator. "a//b" gives "a", "", "b", "/x" gives "", "x", and "a/" gives
  // just "a".
  size_t p = 0;
  while (p < rest.size()) {
    while (p < rest.size() && rest[p] == '/') {
      out.steps.emplace_back();
      ++p;
    }
    size_t e = rest.find('/', p);
    if (e == std::string::npos) e = rest.size();
    if (e > p) {
      std::string name = rest.substr(p, e - p);
      if (name == "." || name == "..") {
        error = ERROR_INVALID_COMPONENT_NAME;
        return false;
      }
      out.steps.push_back(std::move(name));
    }
    p = e;
    if (p < rest.size()) ++p;  // the separator after a name
  }
  return true;
}

// The name of the entry of `folder` that `name` designates: an exact match, else the first
// case-insensitive one in byte order, else "" (none exists).
std::string matchentry(const std::string& folder, const std::string& name) {
  struct stat st;
  std::string exact = folder + "/" + name;
  // The exact name is tried first, which also saves reading the whole folder in the common case.
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return "";
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // The order of readdir is arbitrary, so the smallest name is kept: with "Data" and "DATA" on
    // the host, "data" gives "DATA" each time.
    if (sameword(n, name) && (best.empty() || n < best)) best = n;
  }
  ::closedir(d);
  return best;
}

std::string defaultfolder() {
  if (const char* r = std::getenv("KESTREL_ROOT"); r && *r) return r;
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
  else base = "/tmp/kestrel-" + std::to_string(::getuid());
  return base + "/kestrel/root";
}

// An absolute target ignores the root; a relative one goes below it, so "SYS" under "/r" becomes
// "/r/SYS". The path is tidied as text only and the disk is not consulted.
std::string hostfolder(const std::string& root, const std::string& target) {
  if (!target.empty() && target[0] == '/') return fs::path(target).lexically_normal().string();
  return (fs::path(root) / target).lexically_normal().string();
}

bool makefolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The final test decides, not the error of the creation, so a folder that was already there
  // counts as success and a plain file of that name as failure.
  return fs::is_directory(folder, ec);
}

const char* const defaultvolumes[] = {"SYS", "RAM", "MOSSYS", "ENV", "ENVARC", "LIBS", "CLIPS", "T", "C"};
const char* const programdrawer = "SYS:Data/Screenbar/Kestrel";

// Resolves with the table locked by the caller.
resolvedpath resolvelocked(const roottable& t, const std::string& path, const std::string& cwd) {
  resolvedpath r;
  if (!t.booted) {
    r.error = ERROR_DEVICE_NOT_MOUNTED;
    return r;
  }
  splitpath sp;
  if (!split(path, sp, r.error)) return r;
  // Without a volume name the path builds on the current directory, which must itself carry a
  // volume. From "SYS:Data", "x" becomes the steps "Data", "x", and "/x" becomes "Data", "", "x",
  // which the walk below reduces to "SYS:x".
  if (!sp.hasvolume || sp.volume.empty()) {
    splitpath base;
    LONG ignored;
    if (!split(cwd, base, ignored) || !base.hasvolume) {
      r.error = ERROR_NO_DEFAULT_DIR;
      return r;
    }
    if (sp.hasvolume) base.steps.clear();  // ":x" starts at the volume's top
    base.steps.insert(base.steps.end(), sp.steps.begin(), sp.steps.end());
    base.steps.swap(sp.steps);
    sp.volume = base.volume;
  }
  // Follow assigns to the volume behind them.
  const volume* v = nullptr;
  for (int depth = 0;; ++depth) {
    // Tested on every round, so an assign may lead to NIL: as well. Steps after the colon are
    // ignored.
    if (sameword(sp.volume, "NIL")) {
      r.ok = r.nil = r.exists = true;
      r.host = "/dev/null";
      r.name = "NIL:";
      r.volume = "NIL";
      return r;
    }
    v = findvolume(t, sp.volume);
    if (!v) {
      r.error = ERROR_DEVICE_NOT_MOUNTED;
      return r;
    }
    if (!v->assign) break;
    // Up to eight assigns are followed in a row. The limit also ends a loop such as A = B:x with B
    // = A:y.
    if (depth >= 8) {
      r.error = ERROR_TOO_MANY_LEVELS;
      return r;
    }
    splitpath target;
    if (!split(v->target, target, r.error) || !target.hasvolume || target.volume.empty()) {
      r.error = ERROR_DEVICE_NOT_MOUNTED;
      return r;
    }
    // The assign's own steps come first: with LIBS = SYS:Libs, "LIBS:foo" becomes "SYS:Libs/foo".
    // Since the steps are joined before they are walked, "LIBS:/foo" goes up out of Libs and names
    // "SYS:foo".
    target.steps.insert(target.steps.end(), sp.steps.begin(), sp.steps.end());
    sp = std::move(target);
  }
  // Walk the steps on the host, matching names while they exist.
  std::string folder = hostfolder(t.folder, v->target);
  std::vector<std::string> names;
  // Grows and shrinks together with names, so that going up can restore the state of the drawer
  // above. In "SYS:new/" followed by "/Data", dropping the absent "new" makes exists true again
  // and "Data" is looked up on the host.
  std::vector<bool> present;  // whether the object after each name exists
  bool exists = true;
  for (const std::string& step : sp.steps) {
    if (step.empty()) {
      if (names.empty()) {
        r.error = ERROR_OBJECT_NOT_FOUND;
        return r;
      }
      names.pop_back();
      present.pop_back();
      exists = present.empty() || present.back();
      continue;
    }
    std::string actual;
    if (exists) {
      std::string here = folder;
      for (const std::string& n : names) here += "/" + n;
      actual = matchentry(here, step);
    }
    // From the first name without a match on, the names are taken as given. The path still
    // resolves with ok true and exists false, which lets a caller create the object.
    if (actual.empty()) {
      names.push_back(step);
      exists = false;
    } else {
      names.push_back(actual);
    }
    present.push_back(exists);
  }
  r.ok = true;
  // The volume's folder is checked too, because with no steps nothing else would notice that it
  // has been removed since the boot.
  r.exists = exists && fs::exists(folder);
  r.volume = v->name;
  r.host = folder;
  r.name = v->name + ":";
  for (size_t i = 0; i < names.size(); ++i) {
    r.host += "/" + names[i];
    if (i) r.name += "/";
    r.name += names[i];
  }
  return r;
}

// Adds to the entries already in vols. A missing file is fine, but a single bad line makes the
// whole read fail.
bool readmap(const std::string& root, std::vector<volume>& vols) {
  // Only a regular file: a FIFO in its place must not hang the boot.
  std::vector<uint8_t> bytes;
  regularread r = readregularfile(root + "/volumes.map", uint64_t(1) << 20, bytes);
  if (r == regularread::missing) return true;
  if (r != regularread::ok) return false;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    std::string name = trim(line.substr(0, eq));
    std::string target = trim(line.substr(eq + 1));
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (!validvolumename(name) || target.empty() || sameword(name, "NIL")) return false;
    // A leading slash wins over a colon: "/mnt/a:b" is a host folder, "SYS:Libs" an assign and
    // "ramdisk" a folder below the root.
    volume v{name, target, target[0] != '/' && target.find(':') != std::string::npos};
    // A name already present is replaced in place, so a line can override a default, PROGDIR
    // included, and the last line for a name counts.
    auto it = std::find_if(vols.begin(), vols.end(), [&](const volume& o) { return sameword(o.name, name); });
    if (it != vols.end()) *it = v;
    else vols.push_back(v);
  }
  return true;
}

}  // namespace

std::string defaultsysrootfolder() { return defaultfolder(); }

bool bootsysroot(const std::string& folder) {
  std::string root = folder.empty() ? defaultfolder() : folder;
  if (!makefolder(root)) return false;
  std::error_code ec;
  // canonical() needs an existing path, hence the folder is made first.
  root = fs::canonical(root, ec).string();
  if (ec) return false;
  // Filled and checked outside the table, so a failure up to here leaves an earlier root in use.
  std::vector<volume> vols;
  for (const char* n : defaultvolumes) vols.push_back({n, n, false});
  vols.push_back({"PROGDIR", programdrawer, true});
  if (!readmap(root, vols)) return false;
  for (const volume& v : vols)
    if (!v.assign && !makefolder(hostfolder(root, v.target))) return false;
  {
    // The exclusive hold ends with this block, because resolve() below takes the same lock and
    // would otherwise wait for its own thread.
    roottable& t = table();
    std::unique_lock guard(t.lock);
    t.folder = root;
    t.volumes = std::move(vols);
    t.booted = true;
    ++bootgeneration;
  }
  // The program's drawer is part of a fresh system.
  if (!resolve(programdrawer).ok) return true;
  makefolder(resolve(programdrawer).host);
  return true;
}

void shutdownsysroot() {
  roottable& t = table();
  std::unique_lock guard(t.lock);
  t.booted = false;
  t.folder.clear();
  t.volumes.clear();
  ++bootgeneration;
}

bool sysrootbooted() {
  roottable& t = table();
  std::shared_lock guard(t.lock);
  return t.booted;
}

std::string sysrootfolder() {
  roottable& t = table();
  std::shared_lock guard(t.lock);
  return t.folder;
}

bool setvolume(const std::string& rawname, const std::string& target) {
  std::string name = rawname;
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (!validvolumename(name) || target.empty() || sameword(name, "NIL")) return false;
  roottable& t = table();
  std::unique_lock guard(t.lock);
  if (!t.booted) return false;
  volume v{name, target, target[0] != '/' && target.find(':') != std::string::npos};
  // The folder is made before the table changes, so a failure leaves the old entry standing. An
  // assign's target is not checked here; it is looked up at each resolve.
  if (!v.assign && !makefolder(hostfolder(t.folder, target))) return false;
  for (volume& o : t.volumes)
    if (sameword(o.name, name)) {
      o = v;
      return true;
    }
  t.volumes.push_back(v);
  return true;
}

bool removevolume(const std::string& rawname) {
  std::string name = rawname;
  if (!name.empty() && name.back() == ':') name.pop_back();
  roottable& t = table();
  std::unique_lock guard(t.lock);
  auto it = std::find_if(t.volumes.begin(), t.volumes.end(), [&](const volume& o) { return sameword(o.name, name); });
  if (it == t.volumes.end()) return false;
  t.volumes.erase(it);
  return true;
}

std::vector<std::string> volumenames() {
  roottable& t = table();
  std::shared_lock guard(t.lock);
  std::vector<std::string> out;
  for (const volume& v : t.volumes) out.push_back(v.name);
  return out;
}

resolvedpath resolve(const char* path) {
  if (!path) {
    resolvedpath r;
    r.error = ERROR_OBJECT_NOT_FOUND;
    return r;
  }
  // Taken before the lock; it needs only thread-local data and the atomic counter.
  std::string cwd = currentdir();
  roottable& t = table();
  std::shared_lock guard(t.lock);
  return resolvelocked(t, path, cwd);
}

// A path to an object that does not exist yet still gives its host path; NIL: gives "/dev/null".
std::string hostpath(const char* path) {
  resolvedpath r = resolve(path);
  return r.ok ? r.host : std::string();
}

// Compares text only, so a host path that reaches a volume through a symbolic link is not
// recognised.
std::string systempath(const std::string& host) {
  if (host.empty() || host[0] != '/') return "";
  std::string h = fs::path(host).lexically_normal().string();
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  roottable& t = table();
  std::shared_lock guard(t.lock);
  if (!t.booted) return "";
  const volume* best = nullptr;
  size_t bestlen = 0;
  for (const volume& v : t.volumes) {
    if (v.assign) continue;
    std::string f = hostfolder(t.folder, v.target);
    // The character after the prefix must be a slash, otherwise "/r/SYSX" would count as inside
    // "/r/SYS". With another volume on "/r/SYS/Work", "/r/SYS/Work/a" goes to that one, as its
    // folder is longer. Between equal folders the later table entry wins.
    if ((h == f || (h.size() > f.size() && h.compare(0, f.size(), f) == 0 && h[f.size()] == '/')) &&
        f.size() >= bestlen) {
      best = &v;
      bestlen = f.size();
    }
  }
  if (!best) return "";
  // The extra 1 skips the slash; the volume's folder itself gives an empty rest and so a bare
  // "SYS:".
  std::string rest = h.size() > bestlen ? h.substr(bestlen + 1) : "";
  return best->name + ":" + rest;
}

bool isvolumepath(const char* word) {
  if (!word) return false;
  const char* colon = std::strchr(word, ':');
  if (!colon || colon == word) return false;
  std::string name(word, colon);
  if (name.find('/') != std::string::npos) return false;
  // NIL has no table entry and is accepted even when no root is booted.
  if (sameword(name, "NIL")) return true;
  roottable& t = table();
  std::shared_lock guard(t.lock);
  return t.booted && findvolume(t, name) != nullptr;
}

std::string currentdir() {
  threaddir& d = currentdirectory;
  // A value set before the latest boot or shutdown, or never set, reads as "SYS:".
  if (d.generation != bootgeneration.load()) return "SYS:";
  return d.name;
}

void setcurrentdir(const std::string& name) {
  currentdirectory.generation = bootgeneration.load();
  currentdirectory.name = name.empty() ? "SYS:" : name;
}

}  // namespace platform
