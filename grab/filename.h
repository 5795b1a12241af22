// The output file's name: the file-name template expanded, cleaned and numbered.
//
// The template's own characters are cleaned first (":" -> "_", "/" -> "\", "?", "#" and the
// escape character removed); then %y %m %d %H %M %S %T %D %g %t %x are replaced in that order
// (each value is searched by the later ones). That is the base name B.
//
// Without the job's sequence flag "%n" is removed and the path is final: an existing file is
// replaced when the save commits (the writer renames its finished temporary file over it).
// With it, "%n" becomes 000 (or B gets no number) and, while the path is taken, the next number
// is tried: 001..999, then 1000.., the width growing only when needed, B.001 style when B has
// no "%n". Probing and taking a name are one step: under the opening's name lock the free name
// is reserved by creating an empty file there, which the writer later replaces; so grabs running
// at the same time never share a name. releasefilename removes a reservation that was not
// filled (the save failed). The search gives up after number 100000: the save then fails
// rather than replace a file.
//
// Failures (FALSE, with a reason text for the report): a name that is empty after expansion,
// a joined path longer than 1023 characters, every number taken, the reservation not creatable.
// Nothing is written to the drawer itself or to a shortened path.
#pragma once

#include "grab/grabjob.h"
#include "grab/grabtime.h"
#include "platform/exec/types.h"

constexpr size_t FILENAMEBUFSIZE = 1024;  // outpath and file name buffers: 1023 characters
constexpr LONG FILENAMELASTNUMBER = 100000;

// The format names %x gives, by the job's format (clamped to 0..6).
CONST_STRPTR formatextension(LONG format);

// The base name B of the template (the clean-up and the variables, "%n" left in place).
void filenamebase(const grabjob* job, CONST_STRPTR filetemplate, const grabtimes* t, STRPTR base, size_t size);

// The number text of the search: n with at least three digits, wider only when needed.
void filenamenumber(LONG n, STRPTR text, size_t size);

struct filenameresult {
  BOOL ok;
  BOOL reserved;          // an empty file was made at outpath for this save
  CONST_STRPTR reason;    // on failure: what went wrong, for the error report
};

// Builds outpath (drawer joined with the name) and filename (the name alone), both
// FILENAMEBUFSIZE bytes.
// lastnumber: where the numbered search ends (FILENAMELASTNUMBER; smaller in tests).
filenameresult makefilename(const grabjob* job, CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabtimes* t,
                            STRPTR outpath, STRPTR filename, LONG lastnumber = FILENAMELASTNUMBER);
// Removes the reserved empty file after a failed save (nothing when none was reserved).
void releasefilename(const filenameresult& r, CONST_STRPTR outpath);
