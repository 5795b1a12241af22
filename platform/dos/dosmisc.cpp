// Path texts, error texts, variables and number parsing.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/dos/dosinternal.h"
#include "platform/dos/sysroot.h"
#include "platform/timer/clock.h"

// ---- path texts -------------------------------------------------------------------------------

STRPTR FilePart(CONST_STRPTR path) {
  if (!path) return nullptr;
  const char* p = std::strrchr(path, '/');
  const char* c = std::strrchr(path, ':');
  // The later of the last "/" and the last ":" ends the drawer part: "RAM:a/b" and "RAM:b" both
  // give "b", and "a/" gives the empty text at its end. The result points into the caller's own
  // text; nothing is allocated.
  if (c && (!p || c > p)) p = c;
  return const_cast<STRPTR>(p ? p + 1 : path);
}

// Returns the place in path where the drawer part ends, without cutting anything: for "RAM:a/b" it
// points at "/b", for "RAM:b" at "b". A caller that wants the drawer alone writes a 0 there.
STRPTR PathPart(CONST_STRPTR path) {
  if (!path) return nullptr;
  const char* f = FilePart(path);
  // Step back over the separator before the file part, unless it is the only mark of a drawer
  // one up ("/x", "a//x", ":/x"): cutting it would change what the drawer part names.
  if (f > path && f[-1] == '/' && f - 1 > path && f[-2] != '/' && f[-2] != ':') --f;
  return const_cast<STRPTR>(f);
}

namespace {

// Takes the last drawer off a path for a leading "/" of a name: "RAM:a/b" -> "RAM:a/", "a" -> "".
// FALSE when there is none to take: the path is empty, ends in ":", or ends in a "/" that itself
// means "one drawer up".
bool upone(std::string& path) {
  size_t end = path.size();
  if (end >= 2 && path[end - 1] == '/' && path[end - 2] != '/' && path[end - 2] != ':') --end;  // a separator
  if (end == 0 || path[end - 1] == ':' || path[end - 1] == '/') return false;
  // The cut keeps the mark it finds, so the result still ends in ":" or "/" and another call can
  // go on from it: "RAM:a/b" to "RAM:a/" to "RAM:", where the next call returns false.
  const size_t cut = path.find_last_of(":/", end - 1);
  path.resize(cut == std::string::npos ? 0 : cut + 1);
  return true;
}

}  // namespace

// Joins name to the path in buffer, where size counts the terminator too. The result is built in a
// string of its own and copied back only once it fits, so on every failure buffer keeps its old
// text.
BOOL AddPart(STRPTR buffer, CONST_STRPTR name, ULONG size) {
  if (!buffer || !name || size == 0) {
    SetIoErr(ERROR_REQUIRED_ARG_MISSING);
    return FALSE;
  }
  // The scan is bounded by size; a buffer with no terminator inside it gives have == size and is
  // refused below.
  size_t have = strnlen(buffer, size);
  if (have >= size) {  // not even the path fits its buffer
    SetIoErr(ERROR_LINE_TOO_LONG);
    return FALSE;
  }
  std::string path(buffer, have);
  const char* rest = name;
  std::string result;
  if (rest[0] == ':') {
    // The root of the path's volume (of the current one when the path names none).
    const size_t colon = path.find(':');
    // "RAM:a/b" with ":c" becomes "RAM:c"; a path without a volume gives just ":c".
    result = (colon == std::string::npos ? std::string() : path.substr(0, colon)) + rest;
  } else if (std::strchr(rest, ':')) {
    result = rest;
  } else {
    while (*rest == '/' && upone(path)) ++rest;
    const size_t n = path.size();
    // The same test as in upone: a final "/" is a mere separator unless another "/" or a ":"
    // stands before it, where it means one drawer up and must stay.
    const bool separator = n >= 2 && path[n - 1] == '/' && path[n - 2] != '/' && path[n - 2] != ':';
    if (!*rest) {
      // An empty name never took a drawer off, so rest == name and the path keeps its final "/".
      if (separator && rest != name) path.pop_back();  // "RAM:a/b" + "/" is "RAM:a"
      result = path;
    } else {
      // No "/" is put after an empty path, a ":" or a "/": an extra one would mean one drawer up.
      // Slashes that upone could not use are still in rest, so "RAM:" with "/x" gives "RAM:/x".
      const bool slash = n > 0 && path[n - 1] != ':' && path[n - 1] != '/';
      result = path + (slash ? "/" : "") + rest;
    }
  }
  if (result.size() + 1 > size) {
    SetIoErr(ERROR_LINE_TOO_LONG);
    return FALSE;
  }
  std::memcpy(buffer, result.c_str(), result.size() + 1);
  return TRUE;
}

// ---- error texts ----------------------------------------------------------------------------

namespace {

// Gives nullptr for a code without a text, which Fault turns into a numbered message.
const char* faulttext(LONG code) {
  switch (code) {
    case ERROR_NO_FREE_STORE: return "not enough memory available";
    case ERROR_TASK_TABLE_FULL: return "process table full";
    case ERROR_BAD_TEMPLATE: return "bad template";
    case ERROR_BAD_NUMBER: return "bad number";
    case ERROR_REQUIRED_ARG_MISSING: return "required argument missing";
    case ERROR_KEY_NEEDS_ARG: return "value after keyword missing";
    case ERROR_TOO_MANY_ARGS: return "wrong number of arguments";
    case ERROR_UNMATCHED_QUOTES: return "unmatched quotes";
    case ERROR_LINE_TOO_LONG: return "argument line invalid or too long";
    case ERROR_FILE_NOT_OBJECT: return "file is not executable";
    case ERROR_NO_DEFAULT_DIR: return "no default directory";
    case ERROR_OBJECT_IN_USE: return "object in use";
    case ERROR_OBJECT_EXISTS: return "object already exists";
    case ERROR_DIR_NOT_FOUND: return "directory not found";
    case ERROR_OBJECT_NOT_FOUND: return "object not found";
    case ERROR_BAD_STREAM_NAME: return "invalid window description";
    case ERROR_OBJECT_TOO_LARGE: return "object too large";
    case ERROR_ACTION_NOT_KNOWN: return "packet request type unknown";
    case ERROR_INVALID_COMPONENT_NAME: return "object name invalid";
    case ERROR_INVALID_LOCK: return "invalid object lock";
    case ERROR_OBJECT_WRONG_TYPE: return "object is not of required type";
    case ERROR_DISK_WRITE_PROTECTED: return "disk is write-protected";
    case ERROR_RENAME_ACROSS_DEVICES: return "rename across devices attempted";
    case ERROR_DIRECTORY_NOT_EMPTY: return "directory not empty";
    case ERROR_TOO_MANY_LEVELS: return "too many levels";
    case ERROR_DEVICE_NOT_MOUNTED: return "device (or volume) is not mounted";
    case ERROR_SEEK_ERROR: return "seek failure";
    case ERROR_DISK_FULL: return "disk is full";
    case ERROR_DELETE_PROTECTED: return "file is protected from deletion";
    case ERROR_WRITE_PROTECTED: return "file is write protected";
    case ERROR_READ_PROTECTED: return "file is read protected";
    case ERROR_NO_MORE_ENTRIES: return "no more entries in directory";
    case ERROR_NOT_IMPLEMENTED: return "function not implemented";
    case ERROR_BUFFER_OVERFLOW: return "buffer overflow";
    case ERROR_BREAK: return "***Break";
    case ERROR_NOT_EXECUTABLE: return "file not executable";
    default: return nullptr;
  }
}

}  // namespace

BOOL Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG len) {
  if (!buffer || len <= 0) return FALSE;
  // Emptied before the code is looked at, so code 0 returns FALSE with an empty text rather than
  // the buffer's old contents.
  buffer[0] = 0;
  if (code == 0) return FALSE;
  char unknown[32];
  const char* text = faulttext(code);
  if (!text) {
    std::snprintf(unknown, sizeof unknown, "Error %d", int(code));
    text = unknown;
  }
  // snprintf cuts the message to len bytes with its terminator, and a cut message still counts as
  // TRUE.
  if (header && *header) std::snprintf(buffer, size_t(len), "%s: %s", header, text);
  else std::snprintf(buffer, size_t(len), "%s", text);
  return TRUE;
}

// ---- variables ----------------------------------------------------------------------------------

namespace {

struct localvar {
  std::string name;
  std::string value;
};
// Each thread has its own set, so no lock is needed, and a local variable set on one thread is not
// found by GetVar on another.
thread_local std::map<std::string, localvar> localvars;  // by folded name

// Folds only A to Z, whatever the locale, so "Path" and "PATH" are one local variable. Global
// names go to Open as they are.
std::string foldname(const char* n) {
  std::string s(n);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool validvarname(CONST_STRPTR name) {
  // A ":" is refused because the name is appended to "ENV:" or "ENVARC:", which already holds the
  // volume mark. A "/" passes.
  if (!name || !*name || std::strchr(name, ':')) {
    SetIoErr(ERROR_INVALID_COMPONENT_NAME);
    return false;
  }
  return true;
}

// Reads a whole global variable; false when it is not set.
bool readglobal(CONST_STRPTR name, std::string& value) {
  std::string path = std::string("ENV:") + name;
  BPTR fh = Open(path.c_str(), MODE_OLDFILE);
  if (!fh) return false;
  value.clear();
  char chunk[512];
  LONG n;
  while ((n = Read(fh, chunk, sizeof chunk)) > 0) value.append(chunk, size_t(n));
  Close(fh);
  // The loop ends on 0 at the end of the file or on a negative count after an error; only the
  // first means the value is whole.
  return n == 0;
}

bool writeglobal(const char* volume, CONST_STRPTR name, const char* data, size_t size) {
  std::string path = std::string(volume) + name;
  BPTR fh = Open(path.c_str(), MODE_NEWFILE);
  if (!fh) return false;
  bool ok = Write(fh, data, LONG(size)) == LONG(size);
  // Close stands first so that it runs even after a short write; its own result counts as well.
  return Close(fh) && ok;
}

}  // namespace

// Looks among the thread's local variables first, then in ENV:, unless a flag rules one out.
// Returns the number of bytes copied without the terminator, or -1.
LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags) {
  if (!validvarname(name)) return -1;
  if (!buffer || size <= 0) {
    SetIoErr(ERROR_BAD_NUMBER);
    return -1;
  }
  std::string value;
  bool found = false;
  if (!(flags & GVF_GLOBAL_ONLY)) {
    auto it = localvars.find(foldname(name));
    if (it != localvars.end()) {
      value = it->second.value;
      found = true;
    }
  }
  if (!found && !(flags & GVF_LOCAL_ONLY)) found = readglobal(name, value);
  if (!found) {
    buffer[0] = 0;
    SetIoErr(ERROR_OBJECT_NOT_FOUND);
    return -1;
  }
  if (!(flags & GVF_BINARY_VAR)) {
    // A text variable ends at its first line feed, so "abc\ndef" reads as "abc"; the cut comes
    // before the length is reported.
    size_t lf = value.find('\n');
    if (lf != std::string::npos) value.resize(lf);
  }
  bool terminate = !(flags & GVF_DONT_NULL_TERM);
  size_t room = size_t(size) - (terminate ? 1 : 0);
  size_t n = std::min(room, value.size());
  std::memcpy(buffer, value.data(), n);
  if (terminate) buffer[n] = 0;
  // On success IoErr carries the full length of the value, so a caller can see a cut: a 10 byte
  // value read with size 5 returns 4 and leaves 10 here.
  SetIoErr(LONG(std::min<size_t>(value.size(), INT32_MAX)));
  return LONG(n);
}

BOOL SetVar(CONST_STRPTR name, CONST_STRPTR buffer, LONG size, ULONG flags) {
  if (!validvarname(name)) return FALSE;
  if (!buffer) return DeleteVar(name, flags);
  // A negative size means that buffer is a terminated text; otherwise exactly size bytes are
  // stored, zeros included.
  size_t n = size < 0 ? std::strlen(buffer) : size_t(size);
  if (flags & GVF_LOCAL_ONLY) {
    localvars[foldname(name)] = {name, std::string(buffer, n)};
    return TRUE;
  }
  if (!writeglobal("ENV:", name, buffer, n)) return FALSE;
  if ((flags & GVF_SAVE_VAR) && !writeglobal("ENVARC:", name, buffer, n)) return FALSE;
  return TRUE;
}

BOOL DeleteVar(CONST_STRPTR name, ULONG flags) {
  if (!validvarname(name)) return FALSE;
  if (flags & GVF_LOCAL_ONLY) {
    if (localvars.erase(foldname(name))) return TRUE;
    SetIoErr(ERROR_OBJECT_NOT_FOUND);
    return FALSE;
  }
  std::string path = std::string("ENV:") + name;
  BOOL ok = DeleteFile(path.c_str());
  if (flags & GVF_SAVE_VAR) {
    std::string arc = std::string("ENVARC:") + name;
    // DeleteFile stands before "||" so that the ENVARC: copy is deleted even when the ENV: one
    // already was. One success is enough for TRUE.
    ok = DeleteFile(arc.c_str()) || ok;
  }
  return ok;
}

// ---- numbers ----------------------------------------------------------------------------------

namespace {

LONG saturate(long long v) { return LONG(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

}  // namespace

// Returns how many characters were used, blanks and sign included: "  -12x" stores -12 and returns
// 5. Without a digit it returns -1 and leaves *value alone.
LONG StrToLong(CONST_STRPTR text, LONG* value) {
  if (!text) return -1;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return -1;
  long long v = 0;
  // Once v is above 2147483648 further digits are passed over but not added: v cannot overflow,
  // the result saturates for either sign, and the returned count still covers the whole number.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v <= INT32_MAX + 1LL) v = v * 10 + (*p - '0');
  if (value) *value = saturate(negative ? -v : v);
  return LONG(p - text);
}

namespace platform {

// Unlike StrToLong it reports no failure: text without digits gives 0. The sign comes before the
// base mark, so "-$1F" is -31, and a leading "+" is not taken.
LONG parsenumber(CONST_STRPTR text) {
  if (!text) return 0;
  // Read as unsigned, so that bytes from 128 up are not negative and skipped as blanks below.
  const UBYTE* p = reinterpret_cast<const UBYTE*>(text);
  while (*p && *p <= ' ') ++p;
  bool negative = *p == '-';
  if (negative) ++p;
  int base = 10;
  if (*p == '$') base = 16, ++p;
  else if (*p == '%') base = 2, ++p;
  long long v = 0;
  for (;; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    // Ends a binary number at its first digit above 1: "%102" is 2.
    if (d >= base) break;
    if (v <= INT32_MAX + 1LL) v = v * base + d;
  }
  return saturate(negative ? -v : v);
}

}  // namespace platform

// ---- time -----------------------------------------------------------------------------------

struct DateStamp* DateStamp(struct DateStamp* ds) {
  if (!ds) return nullptr;
  int64_t us = platform::walltime();
  if (us < 0) us = 0;
  int64_t seconds = us / 1000000;
  ds->ds_Days = LONG(std::min<int64_t>(seconds / 86400, INT32_MAX));
  ds->ds_Minute = LONG(seconds % 86400 / 60);
  // Whole seconds and the rest of the microseconds both become ticks: at 50 a second, 1.5 seconds
  // into a minute is 50 + 25 = 75.
  ds->ds_Tick = LONG(seconds % 60 * TICKS_PER_SECOND + us % 1000000 / (1000000 / TICKS_PER_SECOND));
  return ds;
}

void Delay(ULONG ticks) {
  // Widened before the multiplication, since a large tick count in microseconds does not fit 32
  // bits.
  if (ticks) platform::waitfor(uint64_t(ticks) * (1000000 / TICKS_PER_SECOND), 0);
}
