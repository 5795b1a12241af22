// The desktop's command port: "AMBIENT", the port the bar's "open drawer" command goes to.
//
// desktopport runs a process that owns a public message port and hands the command text of every
// RexxMsg it receives (rm_Args[0]) to a handler; the handler's code is replied in rm_Result1 (no
// result string), or, when it gives none, the message is kept and replied with RC_FATAL when the
// port stops, so that no sender is left waiting on a stale message. The fake desktop of tests
// (rexxsyslib.h) and the live desktop below are two owners of it.
//
// Commands (parsedesktopcommand), one a message, the verb without case:
//   loaduri "file://<drawer>?<query>"   opens a drawer; the URI may also stand without quotes
//                                       when it holds no blank
// <drawer> is a path of the system with a volume or assign ("SYS:Grabs", "RAM:"), taken as it
// stands up to the first "?" (the sender escapes nothing, so there is no percent-decoding and a
// "#" is part of the path); the query is "key=value" pairs joined by "&": mode and view are kept,
// others are ignored. Refused with RC_ERROR: an unknown verb, no argument, an unmatched quote,
// text after the argument, a control character, a scheme other than file://, no drawer, a
// drawer without a volume (relative paths and host paths such as "/home").
//
// The live desktop (startlivedesktop) owns "AMBIENT" for the live view: a well-formed loaduri
// whose drawer exists on the system, is a drawer, and lies (symlinks resolved) inside the system
// root or inside the folder of one of its volumes is handed to the host's opener as its host path,
// and answers RC_OK; a refused command answers RC_ERROR, an opener that could not start
// RC_FATAL, each with a debug line. The opener runs xdg-open with the path as its one argument
// through posix_spawn (never a shell), without waiting for it; setdesktopopener replaces it
// (tests record the paths). Under tests (KESTREL_TESTING set) the built-in opener starts nothing
// and fails. Thread-safe.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/exec/exec.h"

constexpr LONG RC_OK = 0;
constexpr LONG RC_WARN = 5;
constexpr LONG RC_ERROR = 10;
constexpr LONG RC_FATAL = 20;

namespace platform {

class desktopport {
 public:
  // The handler runs on the port's process; nullopt keeps the message unreplied until the stop.
  using handler = std::function<std::optional<LONG>(const char* command)>;
  // Starts the process and its port; ok() is false when it could not (the name is taken, no
  // process). Returns once the port is up or refused, so a command sent next finds it.
  desktopport(const char* portname, handler h);
  ~desktopport();  // stops it: the port goes, kept messages are replied
  desktopport(const desktopport&) = delete;
  desktopport& operator=(const desktopport&) = delete;
  bool ok() const;
  struct impl;

 private:
  impl* d;
};

struct desktopcommand {
  LONG rc = RC_ERROR;   // RC_OK when well formed
  std::string error;    // why it was refused ("" when not)
  std::string verb;     // lower case
  std::string uri;      // the argument as given
  std::string drawer;   // the system path of the drawer
  std::string mode, view;
};
desktopcommand parsedesktopcommand(const char* text);

// The host folder of a drawer the desktop may open (see above): RC_OK and the canonical host path,
// else RC_ERROR and why.
LONG desktopdrawer(const std::string& drawer, std::string& host, std::string& error);

// What the live desktop does with one command: parse, check, open (see above).
LONG livedesktopcommand(const char* text);

// The live desktop's port "AMBIENT": start (FALSE when the name is taken or no process) and stop.
// Starting twice keeps the first; shutdown stops it too.
bool startlivedesktop();
void stoplivedesktop();
bool livedesktoprunning();

// The host's drawer opener: given the host path, true when it started. An empty function puts the
// built-in one back (every boot does too).
using desktopopener = std::function<bool(const std::string& hostpath)>;
void setdesktopopener(desktopopener opener);

}  // namespace platform
