// Basic types of the platform layer, shared by every library and by the module.
// Sizes: LONG/ULONG are 32 bits as on the original system; IPTR is pointer-sized and is what
// tag data, method arguments and formatter slots are made of.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = int8_t;
using UBYTE = uint8_t;
using WORD = int16_t;
using UWORD = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using QUAD = int64_t;
using UQUAD = uint64_t;
using IPTR = uintptr_t;
using SIPTR = intptr_t;
using APTR = void*;
using CONST_APTR = const void*;
using STRPTR = char*;
using CONST_STRPTR = const char*;
using BOOL = int32_t;
using BPTR = IPTR;  // a file handle or lock; 0 is none

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Four characters packed big-end first into a 32-bit value: MAKE_ID('F','O','R','M').
constexpr ULONG MAKE_ID(char a, char b, char c, char d) {
  return (ULONG(UBYTE(a)) << 24) | (ULONG(UBYTE(b)) << 16) | (ULONG(UBYTE(c)) << 8) | ULONG(UBYTE(d));
}
