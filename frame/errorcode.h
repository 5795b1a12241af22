// Error codes of the module's run time: three or four characters in a 32-bit value
// ("MEM", "LIB", "CBWR", ...), raised as one C++ exception type to the innermost handler.
// Every entry point (dispatcher, hook, process entry, library vector) catches it; it never
// crosses into platform code or another thread.
#pragma once

#include "platform/exec/types.h"

// "MEM" -> 0x004D454D, "CBWR" -> 0x43425752: the characters right-aligned, as a C
// multi-character constant would hold them.
template <size_t N>
constexpr ULONG errorcode(const char (&s)[N]) {
  static_assert(N >= 2 && N <= 5, "an error code has one to four characters");
  ULONG v = 0;
  for (size_t i = 0; i + 1 < N; i++) v = (v << 8) | UBYTE(s[i]);
  return v;
}

struct raisederror {
  ULONG code;
};

[[noreturn]] inline void raisecode(ULONG code) { throw raisederror{code}; }
