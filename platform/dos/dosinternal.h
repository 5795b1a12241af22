// dos.library's records behind its handles, shared by its source files. Not a public header.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::dos {

struct lockrecord {
  std::string host;  // the host path
  std::string name;  // the canonical name
  LONG access = SHARED_LOCK;
  bool system = false;               // owned by the library (GetProgramDir): UnLock ignores it
  std::vector<std::string> listing;  // a drawer's entries, taken by Examine
};

struct filerecord {
  std::mutex use;  // held for each operation, so that the registry lock is not held over I/O
  int fd = -1;
  bool nil = false;
  bool system = false;  // the shared default Input()/Output(): Close ignores it
  bool exclusive = false;
  std::string host, name;
  std::vector<char> rbuf;  // read-ahead: rbuf[rpos..rlen)
  size_t rpos = 0, rlen = 0;
  std::string wbuf;        // written, not yet flushed
};

// The live-handle registry. All lookups happen under mutex().
std::mutex& mutex();
lockrecord* findlock(BPTR b);  // nullptr when b is not a live lock
filerecord* findfile(BPTR b);  // nullptr when b is not a live file handle

// Sets IoErr from errno for a failing host call.
LONG hosterror(int err);

// The host descriptor of a handle for a child program: a new descriptor of its own (the caller
// closes it), /dev/null for NIL:, -1 when fh is 0 or not a handle. Flushes what was buffered.
int childdescriptor(BPTR fh);

// Seconds since 1978-01-01, local time, of a host time.
struct DateStamp hostdatestamp(long long unixseconds, long nanoseconds);

}  // namespace platform::dos
