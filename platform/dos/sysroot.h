// The system root: where the volumes and assigns of the system live on the host.
//
// Every volume or assign (SYS:, RAM:, MOSSYS:, ENV:, ENVARC:, LIBS:, CLIPS:, T:, C:, PROGDIR:)
// is a folder below one root folder. By default each one is the subfolder of the root named
// like it (SYS: -> <root>/SYS, LIBS: -> <root>/LIBS, ...), created at boot; PROGDIR:, the
// program's own drawer, is an assign to SYS:Data/Screenbar/Kestrel. NIL: is the null device and
// has no folder. A file "volumes.map" in the root overrides or adds entries, one per line:
//
//     # comment
//     LIBS = SYS:Libs          an assign to a path on another volume
//     WORK = /home/me/work     an absolute host folder
//     RAM  = ramdisk           a folder relative to the root
//
// Which root: bootsysroot(folder) takes it; an empty folder means the environment variable
// KESTREL_ROOT, else $XDG_DATA_HOME/kestrel/root (~/.local/share/kestrel/root). Tests boot one
// in a temporary folder.
//
// Paths are the system's: "VOLUME:dir/file"; a name without a colon is relative to the calling
// thread's current directory; ":x" is x at the root of the current directory's volume; every
// "/" that does not separate two names goes one drawer up ("a//b" is b beside a, "/x" is x
// beside the current directory). Going up from a volume's top fails. "." and ".." are not
// names on this system and are refused, so that no path leaves its volume's folder.
//
// Names are case-insensitive and case-preserving: each component is matched against what
// exists on the host (an exact match first, else the first case-insensitive match in byte
// order); a component that does not exist keeps the case given, and so does everything after
// it. Volume names are case-insensitive; ASCII letters fold, other bytes compare exactly.
//
// Thread-safe: the volume table is locked; the current directory is per thread (every task is
// a thread) and a new process takes its starter's through currentdir()/setcurrentdir().
// Failures never throw: hostpath() returns an empty text, resolve() a result with ok false and
// the system's error code (ERROR_OBJECT_NOT_FOUND, ERROR_DEVICE_NOT_MOUNTED, ...; dos.h).
#pragma once

#include <string>
#include <vector>

#include "platform/exec/types.h"

namespace platform {

// Boots the system root in `folder` (created when missing; empty: the default above), reads
// its volumes.map and makes the folders of the volumes that are plain folders. Replaces any
// earlier root and resets every thread's current directory to SYS:. False (and nothing
// booted) when the folder cannot be made or volumes.map has a bad line.
bool bootsysroot(const std::string& folder = "");
void shutdownsysroot();                 // forget the root; paths resolve to nothing
bool sysrootbooted();
std::string sysrootfolder();            // the host folder of the root, "" when not booted
std::string defaultsysrootfolder();     // what bootsysroot("") would take

// The volume table. Names are without the colon and case-insensitive. A target is a host
// folder (absolute, or relative to the root) or, when it holds a colon, a path on another
// volume (an assign). setvolume() makes a missing host folder.
bool setvolume(const std::string& name, const std::string& target);
bool removevolume(const std::string& name);
std::vector<std::string> volumenames(); // as written, in table order

// What a path names.
struct resolvedpath {
  bool ok = false;
  LONG error = 0;          // the system's error code when !ok
  bool nil = false;        // the null device NIL:
  bool exists = false;     // the host object exists
  std::string host;        // the host path ("/dev/null" for NIL:)
  std::string name;        // the canonical name: "SYS:Data/Screenbar" (host case where it exists)
  std::string volume;      // the volume or assign as written in the table, e.g. "SYS"
};

// Resolves a path against the calling thread's current directory. NULL, "" and malformed
// paths give ok false.
resolvedpath resolve(const char* path);

// The host path behind a path of the system, "" when it names nothing.
// hostpath("sys:data/Screenbar") -> "/…/root/SYS/Data/Screenbar" (given that SYS/Data/Screenbar exists).
std::string hostpath(const char* path);

// The reverse: the system's name of a host path below one of the volumes' folders ("" when it
// is below none). The volume whose folder is the longest prefix wins; assigns are not reported.
std::string systempath(const std::string& host);

// True when the word looks like a path on one of the volumes (its text before the first colon
// names a volume or assign). Used by the command runner to translate arguments.
bool isvolumepath(const char* word);

// The calling thread's current directory as a canonical name ("SYS:" until changed).
std::string currentdir();
// Sets it to a name (not resolved here; dos.library's CurrentDir() passes a lock's name).
void setcurrentdir(const std::string& name);

}  // namespace platform
