// Capacity-carrying text buffers of the run time.
//
// A buffer holds at most `capacity` characters plus the terminating zero and knows its length
// (both 16-bit). Copying, appending, replacing and formatting into a buffer truncate at the
// capacity: the result is always the first `capacity` characters of the full text, always
// zero-terminated. NULL buffers and NULL texts are accepted and change nothing.
//
//   textbuf<200> msg;                 // inline storage for 200 characters
//   textcopy(&msg, "Could not open ");
//   textappend(&msg, name);
#pragma once

#include "platform/exec/types.h"

struct textbuffer {
  UWORD capacity;  // characters, not counting the terminating zero
  UWORD length;
  char* text;      // capacity + 1 bytes
};

// A buffer with its storage inline. Not copyable: `text` points into the object itself.
template <UWORD N>
struct textbuf : textbuffer {
  char storage[size_t(N) + 1];
  textbuf() : textbuffer{N, 0, storage} { storage[0] = 0; }
  textbuf(const textbuf&) = delete;
  textbuf& operator=(const textbuf&) = delete;
};

// Makes `text` (which the caller provides, capacity + 1 bytes) an empty buffer.
void textinit(textbuffer* buf, char* storage, UWORD capacity);

textbuffer* textclear(textbuffer* buf);
textbuffer* textcopy(textbuffer* buf, CONST_STRPTR src);
textbuffer* textappend(textbuffer* buf, CONST_STRPTR src);
// Appends at most n characters of src (fewer when src ends first).
textbuffer* textappendn(textbuffer* buf, CONST_STRPTR src, size_t n);
textbuffer* textappendchar(textbuffer* buf, char c);
// Recounts the length from the text (after the text was written through `text` directly),
// never beyond the capacity.
textbuffer* textsync(textbuffer* buf);
