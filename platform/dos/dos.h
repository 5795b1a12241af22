// dos.library: files, locks, drawers, paths, variables, time, argument parsing and the command
// runner, over the system root (sysroot.h), which maps every volume to a host folder.
//
// Handles: a lock and a file handle are BPTRs that point to the library's own records. Every call
// checks a handle against the live ones first, so a stale, foreign or 0 handle is a clean failure
// (0/FALSE/-1 with IoErr() = ERROR_INVALID_LOCK, or ERROR_OBJECT_WRONG_TYPE for a lock passed as a
// file), never a crash. A NULL or malformed path fails with the sysroot's error code.
//
// IoErr() is per thread (every task is a thread); each failing call sets it, successful calls
// leave it alone unless stated. Locks are shared or exclusive per object: an exclusive lock, a
// file opened with MODE_NEWFILE, excludes every other lock or open of the same object
// (ERROR_OBJECT_IN_USE). NIL: is the null device: it opens in every mode, reads end at once and
// writes succeed and vanish.
//
// File handles buffer FGets/FPuts/FGetC/FPutC; Read/Write/Seek work through the same buffer, so
// mixing them is safe. A write error is reported by the call that meets it: Write/FPuts/Flush
// return failure, and Close returns FALSE when the last flush fails. Faults for tests:
// platform::faultpoint names "Lock", "Open", "Write" (ERROR_DISK_FULL), "AllocDosObject" and
// "SystemTagList" (see platform/exec/faults.h).
#pragma once

#include <string>
#include <vector>

#include "platform/dos/doserrors.h"
#include "platform/exec/types.h"
#include "platform/utility/utility.h"

// ---- locks and drawers ---------------------------------------------------------------------

constexpr LONG SHARED_LOCK = -2;
constexpr LONG ACCESS_READ = -2;
constexpr LONG EXCLUSIVE_LOCK = -1;
constexpr LONG ACCESS_WRITE = -1;

// fib_DirEntryType / fib_EntryType: > 0 a drawer, < 0 a file.
constexpr LONG ST_ROOT = 1;
constexpr LONG ST_USERDIR = 2;
constexpr LONG ST_SOFTLINK = 3;
constexpr LONG ST_FILE = -3;

// Days since 1978-01-01, minutes past midnight and ticks (TICKS_PER_SECOND) past the minute,
// local time.
struct DateStamp {
  LONG ds_Days;
  LONG ds_Minute;
  LONG ds_Tick;
};
constexpr LONG TICKS_PER_SECOND = 50;

// Protection bits (set = the action is denied for the owner).
constexpr LONG FIBF_DELETE = 1 << 0;
constexpr LONG FIBF_EXECUTE = 1 << 1;
constexpr LONG FIBF_WRITE = 1 << 2;
constexpr LONG FIBF_READ = 1 << 3;

struct FileInfoBlock {
  LONG fib_DiskKey;       // Examine/ExNext position; the caller leaves it alone
  LONG fib_DirEntryType;  // ST_ROOT, ST_USERDIR or ST_FILE
  char fib_FileName[108]; // the name as it is on the host (truncated at 107 bytes)
  LONG fib_Protection;    // FIBF_* bits
  LONG fib_EntryType;
  LONG fib_Size;          // bytes, INT32_MAX for files larger than that
  LONG fib_NumBlocks;     // 512-byte blocks
  struct DateStamp fib_Date;
  char fib_Comment[80];   // always empty
};

// A lock on an object that exists, or 0 (ERROR_OBJECT_NOT_FOUND, ERROR_OBJECT_IN_USE, ...).
// Lock("") is a lock on the current directory.
BPTR Lock(CONST_STRPTR name, LONG mode);
void UnLock(BPTR lock);                 // 0 is harmless
BPTR DupLock(BPTR lock);                // a shared lock on the same object; DupLock(0) = 0
BPTR ParentDir(BPTR lock);              // the drawer holding the object; 0 at a volume's top (IoErr 0)
// Makes `lock` the calling thread's current directory and returns the old one (0 stands for
// SYS:, the start-up directory). The caller owns the returned lock; the given one is kept.
BPTR CurrentDir(BPTR lock);
// The canonical name ("SYS:Data/Screenbar") into buffer; FALSE with ERROR_LINE_TOO_LONG when it
// does not fit in len bytes with its terminator.
BOOL NameFromLock(BPTR lock, STRPTR buffer, LONG len);
BOOL NameFromFH(BPTR fh, STRPTR buffer, LONG len);
// Examine fills fib about the lock's object; ExNext then walks a drawer's entries in name order,
// FALSE with ERROR_NO_MORE_ENTRIES after the last. A drawer's listing is taken at Examine.
BOOL Examine(BPTR lock, FileInfoBlock* fib);
BOOL ExNext(BPTR lock, FileInfoBlock* fib);
BOOL ExamineFH(BPTR fh, FileInfoBlock* fib);
LONG SameLock(BPTR a, BPTR b);          // LOCK_SAME (0) when both name one object, else LOCK_DIFFERENT
constexpr LONG LOCK_SAME = 0;
constexpr LONG LOCK_DIFFERENT = -1;

// A new drawer and an exclusive lock on it. An existing object of that name fails with
// ERROR_OBJECT_EXISTS; a missing parent with ERROR_OBJECT_NOT_FOUND.
BPTR CreateDir(CONST_STRPTR name);
// Deletes a file or an empty drawer (ERROR_DIRECTORY_NOT_EMPTY, ERROR_OBJECT_IN_USE when locked).
BOOL DeleteFile(CONST_STRPTR name);
// Renames within one volume (ERROR_RENAME_ACROSS_DEVICES otherwise); an existing target fails
// with ERROR_OBJECT_EXISTS, unless it is the same object in another case.
BOOL Rename(CONST_STRPTR oldname, CONST_STRPTR newname);
// A lock on the program's drawer (PROGDIR:), owned by the system: do not UnLock it.
BPTR GetProgramDir();

// ---- files ----------------------------------------------------------------------------------

constexpr LONG MODE_OLDFILE = 1005;    // an existing file, read and write, shared
constexpr LONG MODE_NEWFILE = 1006;    // created or emptied, exclusive
constexpr LONG MODE_READWRITE = 1004;  // existing or created, shared

constexpr LONG OFFSET_BEGINNING = -1;
constexpr LONG OFFSET_CURRENT = 0;
constexpr LONG OFFSET_END = 1;

constexpr LONG ENDSTREAMCH = -1;

BPTR Open(CONST_STRPTR name, LONG mode);
BOOL Close(BPTR fh);                         // FALSE when buffered data could not be written
LONG Read(BPTR fh, APTR buffer, LONG length);        // bytes read, 0 at the end, -1 on error
LONG Write(BPTR fh, CONST_APTR buffer, LONG length); // length, or -1 on error
// Moves to position relative to mode (OFFSET_*) and returns the position before, or -1
// (ERROR_SEEK_ERROR) when the target lies outside the file.
LONG Seek(BPTR fh, LONG position, LONG mode);
// Reads a line with its line feed into buffer (at most len - 1 bytes and a terminator); NULL at
// the end of the file, or on an error (IoErr then is not 0). A line longer than the buffer comes
// back in pieces. A carriage return stays in the line.
STRPTR FGets(BPTR fh, STRPTR buffer, ULONG len);
LONG FPuts(BPTR fh, CONST_STRPTR text);     // 0 on success, -1 on error (the system's convention)
LONG FGetC(BPTR fh);                        // a byte or ENDSTREAMCH (-1)
LONG FPutC(BPTR fh, LONG ch);               // ch or ENDSTREAMCH
LONG UnGetC(BPTR fh, LONG ch);              // pushes one byte back; ch = -1 pushes the last byte read
LONG Flush(BPTR fh);                        // TRUE, or FALSE when a write fails
LONG FRead(BPTR fh, APTR block, ULONG blocklen, ULONG number);        // whole blocks read
LONG FWrite(BPTR fh, CONST_APTR block, ULONG blocklen, ULONG number); // whole blocks written
// The standard input and output: a process's pr_CIS/pr_COS, another thread's own; a NIL: handle
// each when none is set. SelectInput/SelectOutput set them
// and return the old one (the caller keeps ownership of both).
BPTR Input();
BPTR Output();
BPTR SelectInput(BPTR fh);
BPTR SelectOutput(BPTR fh);

// ---- path texts -------------------------------------------------------------------------------

// The file part: the text after the last "/" or ":" ("RAM:a/b" -> "b", "RAM:" -> "", "b" -> "b").
STRPTR FilePart(CONST_STRPTR path);
// Where the drawer part ends, so that storing a 0 there leaves the drawer: at the "/" before the
// file part ("RAM:a/b" -> "/b"), or at the file part itself when what precedes it is a ":", the
// start, or a "/" that means "one drawer up" ("RAM:b" -> "b", "b" -> "b", "a//b" -> "b").
STRPTR PathPart(CONST_STRPTR path);
// Appends name to the path in buffer (size bytes in all), putting a "/" between unless the path
// is empty or ends in ":" or "/". Each leading "/" of the name goes up one drawer ("SYS:a/b" +
// "//c" -> "SYS:c"; one with no drawer left to go up stays as text: "SYS:" + "/x" -> "SYS:/x"),
// a leading ":" means the root of the path's volume ("SYS:a/b" + ":x" -> "SYS:x"), and any other
// name holding a ":" replaces the path. An empty name leaves it. FALSE (buffer unchanged, IoErr
// ERROR_LINE_TOO_LONG) when the result would not fit.
BOOL AddPart(STRPTR buffer, CONST_STRPTR name, ULONG size);

// ---- errors ---------------------------------------------------------------------------------

LONG IoErr();
LONG SetIoErr(LONG code);  // returns the previous code
// "header: text" for code into buffer (bounded by len); FALSE when code is 0. Unknown codes
// read "Error <code>".
BOOL Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG len);

// ---- variables ----------------------------------------------------------------------------------

constexpr ULONG GVF_GLOBAL_ONLY = 0x100;
constexpr ULONG GVF_LOCAL_ONLY = 0x200;
constexpr ULONG GVF_BINARY_VAR = 0x400;
constexpr ULONG GVF_DONT_NULL_TERM = 0x800;
constexpr ULONG GVF_SAVE_VAR = 0x1000;

// Global variables are the files of ENV: (ENVARC: too with GVF_SAVE_VAR); local ones belong to
// the calling thread. Without a flag local variables are searched first.
// GetVar copies the value into buffer (size bytes with its terminator; a text value ends at its
// first line feed unless GVF_BINARY_VAR) and returns the number of bytes stored, or -1 with
// ERROR_OBJECT_NOT_FOUND when the variable is not set. IoErr() then holds the full length.
LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags);
// Sets a variable; size -1 means the length of the text; a NULL buffer deletes it.
BOOL SetVar(CONST_STRPTR name, CONST_STRPTR buffer, LONG size, ULONG flags);
BOOL DeleteVar(CONST_STRPTR name, ULONG flags);

// ---- time -----------------------------------------------------------------------------------

// The current local date and time from the platform's clock; returns ds.
struct DateStamp* DateStamp(struct DateStamp* ds);
// Waits ticks fiftieths of a second on the platform's clock.
void Delay(ULONG ticks);

// ---- numbers ----------------------------------------------------------------------------------

// Skips blanks and tabs, reads an optional sign and decimal digits into *value; returns the number
// of characters used, or -1 (value untouched) when no digit follows. Saturates at the LONG range.
LONG StrToLong(CONST_STRPTR text, LONG* value);

// ---- argument parsing -------------------------------------------------------------------------

// A text that ReadArgs reads instead of the program's argument line.
struct CSource {
  STRPTR CS_Buffer;
  LONG CS_Length;
  LONG CS_CurChr;
};

constexpr LONG RDAF_NOPROMPT = 1 << 2;

struct RDArgs {
  CSource RDA_Source;   // the text to parse; CS_Buffer NULL: the thread's argument line
  IPTR RDA_DAList;      // private: what the last ReadArgs allocated
  STRPTR RDA_Buffer;
  LONG RDA_BufSiz;
  STRPTR RDA_ExtHelp;
  LONG RDA_Flags;
};

constexpr ULONG DOS_RDARGS = 5;
// DOS_RDARGS gives a cleared RDArgs; other types fail with ERROR_NOT_IMPLEMENTED.
APTR AllocDosObject(ULONG type, const TagItem* tags);
void FreeDosObject(ULONG type, APTR object);  // frees what FreeArgs would too

// A template is a comma-separated list of items, "NAME=ALIAS/A/K,...". Modifiers:
//   /A  required;   /K  only given with its keyword;   /S  a switch (TRUE when its keyword is there);
//   /T  a toggle (the keyword flips the value in the array; KEY=ON|YES|OFF|NO sets it);
//   /N  a decimal number: the array gets a pointer to a LONG;
//   /M  any number of words: the array gets a NULL-ended STRPTR array (one /M per template);
//   /F  the rest of the line, as it stands, without its line feed.
// The line is read up to its first line feed. Words are separated by blanks (space, tab, carriage
// return). A keyword matches case-insensitively and its value follows after blanks or "="; an
// unquoted word is a keyword only when it names an item. A word in double quotes may hold
// blanks, and inside quotes *" is a quote, *N a line feed, *E an escape (0x1B) and ** a star; a
// quoted word is never a keyword. Words without a keyword fill, in order, the items that are not
// /K, /S or /T; a /M item takes every spare word, but gives its last ones back to /A items that
// follow it and were not given ("FROM/M,TO/A"). A word landing on a /F item takes the line from
// that word on, so a word before a keyword swallows the keyword too.
// A lone "?" would ask the user for the arguments on the system; here it fails: there is nobody
// to ask, and a text from a file must never wait for a console.
// ReadArgs fills array (one IPTR per template item; an item not given keeps the value the caller
// put there) and returns the RDArgs (rdargs, or a new one when rdargs is NULL); a source's
// CS_CurChr moves past the line read. Values live in the RDArgs until FreeArgs; the array is
// written only when the parse succeeds. NULL with IoErr() set: ERROR_REQUIRED_ARG_MISSING (also
// for "?"), ERROR_KEY_NEEDS_ARG, ERROR_TOO_MANY_ARGS, ERROR_BAD_NUMBER, ERROR_BAD_TEMPLATE,
// ERROR_UNMATCHED_QUOTES, ERROR_LINE_TOO_LONG.
RDArgs* ReadArgs(CONST_STRPTR tmpl, IPTR* array, RDArgs* rdargs);
void FreeArgs(RDArgs* rdargs);  // frees the values of the last ReadArgs (and a ReadArgs-made RDArgs)

// ---- the command runner -------------------------------------------------------------------------

constexpr Tag SYS_Dummy = TAG_USER + 32;
constexpr Tag SYS_Input = 0x80000021;
constexpr Tag SYS_Output = 0x80000022;
constexpr Tag SYS_Asynch = 0x80000023;
constexpr Tag SYS_UserShell = 0x80000024;
constexpr Tag SYS_CustomShell = 0x80000025;

// SystemTagList runs a command line. There is no host shell in between: a command line is split
// into words (platform::splitcommand), the first word names the program and the others become
// its arguments one to one, so no text inside a line can ever start a second command.
//
// The program: a word with a colon is a path on a volume ("SYS:Data/x.script"); a word that
// starts with "/" is a host path; another word with a "/" is relative to the current directory;
// a plain name is looked up in C: (case-insensitively) and then in the host PATH. It must be an
// executable file (ERROR_OBJECT_NOT_FOUND, ERROR_FILE_NOT_OBJECT otherwise). Arguments that are
// paths on a volume are handed over as host paths ("RAM:Grab 1.png" -> "/…/RAM/Grab 1.png"), so
// host programs can open them, except words quoted as text (quotecommandword(..., text)): a
// title "RAM:notes" stays "RAM:notes". The program runs in the host folder of the current
// directory. SYS_Input/SYS_Output give its standard input and output (else the caller's Input()
// and Output(); NIL: is /dev/null); standard error goes with the output. The program gets
// descriptors 0, 1 and 2 and no other, whatever the host process holds open.
// Synchronous: returns the program's exit status (20 when a signal ended it). SYS_Asynch TRUE:
// returns 0 as soon as the program started, and SYS_Input/SYS_Output are closed when it ends (the caller must not use
// them after the call). -1 with IoErr() when nothing could be started (ERROR_OBJECT_NOT_FOUND
// for an unknown command, ERROR_REQUIRED_ARG_MISSING for an empty line); handles given with
// SYS_Asynch are closed then too. SYS_UserShell, SYS_CustomShell and NP_Cli are accepted and
// change nothing: there is only one shell.
LONG SystemTagList(CONST_STRPTR command, const TagItem* tags);

namespace platform {

// The words of a command line, by the runner's rules: blanks (space, tab, line feed, carriage
// return) separate words; a word starting with " runs to the next unescaped " and may hold
// blanks; inside quotes *" is a quote, *N or *n a line feed, *E or *e an escape (0x1B) and **
// a star; outside quotes every character but a blank is itself (so ; ` $ ( | & are plain).
// A quoted word that opens with *T ("*TRAM:notes") is text: the *T gives no character, and the
// runner never takes the word for a path. False (ERROR_UNMATCHED_QUOTES) when a quote is not
// closed. textwords, when given, receives one flag per word: true for the text words.
bool splitcommand(const char* line, std::vector<std::string>& words, std::vector<bool>* textwords);
bool splitcommand(const char* line, std::vector<std::string>& words);

// What a word put into a command line is. text: words from text (window and screen titles,
// names), handed to the program exactly as they are even when they look like a path ("RAM:notes"
// stays "RAM:notes"). path: a path the person wrote or the saved file's path, handed over as a
// host path when it names a place on a volume ("RAM:Grab.png" -> "/…/RAM/Grab.png").
enum class commandword { text, path };

// One word quoted by those rules, so that splitcommand gives it back unchanged, whatever it holds
// (blanks, quotes, stars, line feeds, ; ` $): a title put into a command line stays one argument.
std::string quotecommandword(const std::string& word, commandword kind);

// How the runner starts programs. The default spawns host processes; tests may install a
// recording runner instead (nullptr restores the default). The runner receives the command
// line's words after lookup and path translation (argv[0] is the program's host path), the
// host file descriptors for input and output (-1: inherit), and whether the run is
// asynchronous; it returns the exit status, or -1 when the program could not be started.
// For an asynchronous run it must call done(token) once when the program ends (the handles are
// then closed) and may return before that; when it returns -1 it must not call done. The
// descriptors stay the caller's: a runner does not close them.
struct commandrun {
  std::vector<std::string> argv;
  int input = -1;
  int output = -1;
  bool asynch = false;
};
using commandrunner = LONG (*)(const commandrun& run, void (*done)(void* token), void* token);
void setcommandrunner(commandrunner runner);
// Waits until every asynchronous command started so far has ended (for tests and shutdown).
void waitcommands();

// The number parser of the settings: skips blanks and control characters, takes an optional
// "-", then "$" and hex digits, "%" and binary digits, or decimal digits, up to the first
// character that does not fit; 0 when there is no number. Saturates at the LONG range.
LONG parsenumber(CONST_STRPTR text);

// The argument line ReadArgs reads when an RDArgs has no source (per thread; "" by default).
void setargumentline(const std::string& line);

}  // namespace platform
