// Small services used across the module: template replacement, a fast square root,
// trimming line ends, filling memory with a byte, the longest of a list of texts.
#pragma once

#include "frame/textbuffer.h"
#include "platform/exec/types.h"

// Replaces every occurrence of `find` in `src` by `repl` into `dest`, truncated at its
// capacity. Case-sensitive; inserted text is never searched again; `src` may be dest->text.
// NULL dest or src, or an empty/NULL find, leave dest untouched. NULL repl replaces by "".
// Raises "MEM" when the private copy of the source cannot be made.
textbuffer* strreplace(textbuffer* dest, CONST_STRPTR src, CONST_STRPTR find, CONST_STRPTR repl);

// Square root within about 0.2 % (one Newton step on the bit-pattern estimate).
// 0 gives 0; negative and NaN inputs give 0 as well.
float fastsqrt(float x);

// Removes all line feeds and carriage returns from the end of the text and sets the length.
// NULL is accepted and returned.
textbuffer* chomp(textbuffer* buf);

// Stores `count` copies of the low byte of `value` from `addr` on. count <= 0 or a NULL
// address store nothing. Returns 0.
LONG fillbytes(APTR addr, ULONG value, LONG count);

// The longest text of a NULL-ended array (by characters; the first of equal length wins), used
// to size a column of labels. NULL for a NULL array; "" for an empty one. NULL entries end it.
CONST_STRPTR longeststring(const CONST_STRPTR* texts);
