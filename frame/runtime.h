// The module's run-time services: memory, formatted text, debug lines.
//
// All of them work on the global block of the current context (frame/context.h) and are safe
// for several tasks and processes of one opening at once.
//
// Memory:
//   rtalloc(size)      cleared memory, tracked in the opening's list and freed with the opening
//                      at the latest; raises "MEM" when it fails or when size is 0.
//   rtfree(p)          frees one tracked block at once; NULL is harmless.
//   taskalloc(size)    cleared memory from the opening's pool (allocate by size, free by
//                      address); NULL when it fails or size is 0: callers test the result.
//   taskfree(p)        NULL is harmless.
//   poolalloc(pool, size) / poolfree(p)   blocks with a size header from the given pool, or
//                      from the system when pool is NULL; raises "MEM" on size <= 0 or failure.
//                      poolfree returns a block to wherever it came from.
//
// Formatting (the system formatter: %s %ld %lx %lc %%, field widths, IPTR slots):
//   textformat(buf, fmt, args...)  formats into a text buffer, cut at its capacity.
//   debugline(fmt, args...)         formats into the opening's formatting scratch (under its
//                                    lock) and writes the line to the serial debug output.
#pragma once

#include <initializer_list>

#include "frame/textbuffer.h"
#include "platform/exec/types.h"

APTR rtalloc(size_t size);
void rtfree(APTR p);

APTR taskalloc(size_t size);
void taskfree(APTR p);

APTR poolalloc(APTR pool, LONG size);
void poolfree(APTR p);

textbuffer* textformatv(textbuffer* buf, CONST_STRPTR fmt, const IPTR* args);
void debuglinev(CONST_STRPTR fmt, const IPTR* args);

template <typename... A>
textbuffer* textformat(textbuffer* buf, CONST_STRPTR fmt, A... args) {
  const IPTR slots[] = {IPTR(args)..., 0};
  return textformatv(buf, fmt, slots);
}
template <typename... A>
void debugline(CONST_STRPTR fmt, A... args) {
  const IPTR slots[] = {IPTR(args)..., 0};
  debuglinev(fmt, slots);
}
