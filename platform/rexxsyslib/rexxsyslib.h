// rexxsyslib.library: command messages to named ports, and a stand-in desktop for tests.
//
// CreateRexxMsg makes a RexxMsg (a Message with the command fields) replying to the given port;
// CreateArgstring copies length bytes into an argument string (the pointer is to its text, which
// is always zero-terminated; LengthArgstring gives the length back). Both fail with NULL on a
// NULL argument, a length above maxargstring or want of memory (fault points "CreateRexxMsg",
// "CreateArgstring"). Delete with DeleteRexxMsg/DeleteArgstring (NULL: no-op).
//
// The fake desktop (platform::fakedesktop) is a desktop port (desktop.h) owning the public port
// "AMBIENT": it records every command text it receives and replies as the desktop parses it
// (rm_Result1 0 for a well-formed command such as loaduri "file://SYS:Grabs?mode=thumbs", 10 for
// one the desktop refuses; it opens nothing), or, when told, with a failure code or not at all
// (the messages it keeps are replied with result 20 when it stops, so no sender's port is left
// with a stale message).
#pragma once

#include <string>
#include <vector>

#include "platform/exec/exec.h"

constexpr ULONG RXCOMM = 0x01000000;
constexpr ULONG RXFUNC = 0x02000000;
constexpr ULONG RXFF_RESULT = 0x00020000;
constexpr ULONG RXCODEMASK = 0xFF000000;
constexpr ULONG maxargstring = 65535;

struct RexxMsg {
  Message rm_Node;
  APTR rm_TaskBlock;
  APTR rm_LibBase;
  LONG rm_Action;
  LONG rm_Result1;
  IPTR rm_Result2;  // an argument string when RXFF_RESULT was asked and Result1 is 0
  STRPTR rm_Args[16];
  MsgPort* rm_PassPort;
  STRPTR rm_CommAddr;  // the host name given to CreateRexxMsg
  STRPTR rm_FileExt;
  LONG rm_Stdin;
  LONG rm_Stdout;
  LONG rm_avail;
};

RexxMsg* CreateRexxMsg(MsgPort* port, CONST_STRPTR extension, CONST_STRPTR host);
void DeleteRexxMsg(RexxMsg* msg);
STRPTR CreateArgstring(CONST_STRPTR string, ULONG length);
void DeleteArgstring(STRPTR argstring);
ULONG LengthArgstring(CONST_STRPTR argstring);

namespace platform {

class fakedesktop {
 public:
  enum class answer { ok, fail, never };
  // Starts the desktop process and its port (name "AMBIENT" unless given); ok() is false when it
  // could not (the port name is taken, no process).
  explicit fakedesktop(const char* portname = "AMBIENT");
  ~fakedesktop();  // stops it: the port goes, kept messages are replied
  fakedesktop(const fakedesktop&) = delete;
  fakedesktop& operator=(const fakedesktop&) = delete;

  bool ok() const;
  void setanswer(answer a, LONG failcode = 10);
  std::vector<std::string> commands() const;  // every command text received, in order
  struct impl;

 private:
  impl* d;
};

}  // namespace platform
