// RawDoFmt: the system's text formatter.
//
// Conversions: %[-][0][width][.limit][l]type with type
//   s  a text (NULL prints nothing); .limit is the most characters taken from it;
//   d  a signed number;  u  an unsigned number;  x or X  hexadecimal, in capitals, as the
//      system's formatter writes it;
//   c  one character (a 0 character ends the text for a buffer);  %%  a percent sign.
// "-" left-aligns in the field, "0" pads numbers and texts with zeros instead of blanks (after a
// minus sign); width and limit are at most 4096. A limit has no effect on numbers, which are
// never cut. Unknown conversions are copied as they stand and take no argument.
// Arguments are an array of pointer-sized slots (IPTR), one per conversion that takes one, in
// order: a text's pointer, or a number in the slot's low 32 bits (%d reads a LONG, %u and %x an
// ULONG, with or without "l"; the platform has no 16-bit argument form). One exception keeps
// addresses whole on a 64-bit host: %x prints all of a slot whose upper half is neither 0 nor
// the sign extension of its lower half, since no 32-bit number looks like that.
// A title or name from outside must never be the format: pass it through "%s".
#pragma once

#include <string>

#include "platform/exec/types.h"

using PUTCHPROC = void (*)(UBYTE ch, APTR data);

// Hands every character of the result, then a terminating 0, to putch(ch, putchdata); NULL
// putch formats to nowhere. Returns the first argument slot the format did not use. NULL fmt
// gives just the terminator.
APTR RawDoFmt(CONST_STRPTR fmt, APTR args, PUTCHPROC putch, APTR putchdata);

namespace platform {

// Formats into buffer, keeping at most size - 1 characters and a terminator (nothing when size
// is 0; the result is cut, never overrun). The text ends at a 0 character that %c puts out.
// Returns the length stored.
ULONG formatinto(STRPTR buffer, ULONG size, CONST_STRPTR fmt, const IPTR* args);
// The same without a bound.
std::string formattext(CONST_STRPTR fmt, const IPTR* args);

}  // namespace platform
