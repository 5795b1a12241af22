// Line patterns: the rhythm of stamps and gaps along an outline, read from a text file.
//
// The file (by default Configs/Default.linepatterns in the editor's data directory) holds one
// pattern a line, parsed with the template "LINEPATTERN/K/A,REST/F":
//     LINEPATTERN="**  " Dash
//     LINEPATTERN "* * *",Dotted
// In the value a blank is a gap (byte 0) and any other character a stamp (byte 1); at most
// LINEPATTERNMAX steps are kept. The rest of the line, without one leading comma and the
// blanks and control characters that follow, is the name (at most LINEPATTERNNAMEMAX
// characters). Lines that do not parse (comments, empty lines, no keyword) are skipped; the
// parser never prompts and never reads past the line's first line feed.
//
// loadlinepatterns fills a pattern list (patternlistclass) with every pattern of the file in
// file order and makes the first one active; a file that cannot be opened leaves the list as it
// was. Not thread-safe: one list, one task.
#pragma once

#include "platform/dos/dos.h"
#include "platform/intuition/intuition.h"

constexpr LONG LINEPATTERNMAX = 256;
constexpr LONG LINEPATTERNNAMEMAX = 30;
constexpr LONG LINEPATTERNLINEMAX = 1023;

// What a pattern list is handed for each pattern (MUIM_List_InsertSingle's entry).
struct patternsource {
  CONST_STRPTR name;
  const UBYTE* bytes;
  LONG last;  // last index: steps - 1
};

// One parsed line: steps 0 when the line gives no pattern.
struct parsedpattern {
  char name[LINEPATTERNNAMEMAX + 1];
  UBYTE bytes[LINEPATTERNMAX];
  LONG steps;
};

// Parses one line (at most LINEPATTERNLINEMAX characters are looked at) with rdargs, a record
// from AllocDosObject(DOS_RDARGS). FALSE when the line is no pattern; its results are freed.
BOOL parselinepattern(CONST_STRPTR line, RDArgs* rdargs, parsedpattern* out);

// The default file's path below datadir into buffer (size bytes); FALSE when it does not fit.
BOOL defaultpatternpath(CONST_STRPTR datadir, STRPTR buffer, ULONG size);

// Reads path into list. helpgadget (or NULL) shows the path as its short help, pathtext (512
// bytes, or NULL) keeps it. Returns the number of patterns read, -1 when the file could not be
// read (the list is unchanged then).
LONG loadlinepatterns(Object* list, Object* helpgadget, STRPTR pathtext, CONST_STRPTR path);
