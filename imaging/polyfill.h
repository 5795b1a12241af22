// myareadraw: collects the corner points of a polygon and fills it by the even-odd rule, scan
// line by scan line, into an 8-bit mask (mode 0), an ARGB buffer (mode 1, native 0xAARRGGBB
// words) or a rastport (mode 2, the value drawn as a direct ARGB colour).
//
// Coverage: an edge covers the rows below its upper end down to and including its lower end
// (horizontal edges cover none); on a row the crossing x is 0.5 + the edge's x there, rounded
// down, and the spans between crossing pairs are filled inclusively, clipped to the target.
//
// Limits and failures: the point list holds at most the capacity given to init; points beyond
// it are refused (the ones already added are kept), and a capacity of 0 or below holds none.
// At most 8000 crossings per row are used. init returns FALSE (and leaves the object empty)
// when memory runs out or, for a target it makes itself, the size is outside 1..32767. Every
// operation on an object that init did not set up does nothing. Not thread-safe: one filler
// per task. Filling allocates nothing.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

struct BitMap;
struct RastPort;

enum {
  AREADRAW_MASK = 0,      // target: bytes, rows width bytes apart
  AREADRAW_ARGB = 1,      // target: ARGB words, rows width x 4 bytes apart
  AREADRAW_RASTPORT = 2,  // target: a rastport (given) or a 32-bit bitmap (made)
};

enum { POLYFILL_MAXCROSSINGS = 8000 };

struct myareadraw {
  WORD mode = 0;
  LONG width = 0;
  LONG height = 0;
  LONG* xs = nullptr;
  LONG* ys = nullptr;
  LONG count = 0;
  LONG capacity = 0;
  APTR surface = nullptr;      // the mask or ARGB buffer; in mode 2 the bitmap
  APTR drawsurface = nullptr;  // what spans are drawn into: the buffer, or the rastport in mode 2
  WORD owned = 0;              // 1 when the filler made the target and frees it

  myareadraw() = default;
  ~myareadraw() { end(); }
  myareadraw(const myareadraw&) = delete;
  myareadraw& operator=(const myareadraw&) = delete;

  // Fills the collected polygon with value (a byte in mode 0, an ARGB word otherwise) over the
  // whole target, clipped to 0..width-1 x 0..height-1.
  void draw(ULONG value);
  // The target: the buffer, or the bitmap in mode 2.
  APTR target() const { return surface; }
  // Appends min(n, capacity - count) points; returns how many were taken.
  LONG addpoints(const LONG* xs, const LONG* ys, LONG n);
  // Appends one point; FALSE (and nothing changes) when the list is full.
  BOOL addpoint(LONG x, LONG y);
  // erase non-zero: clears the width x height area of the target first. Forgets all points.
  void clear(BOOL erase);
  // Frees an owned target and the point lists; the object may be set up again with init.
  void end();
  // Sets the filler up (after ending a previous set-up). target NULL: the filler makes and owns
  // a cleared target of (width + 1) x (height + 1) cells (mode 2: a width x height bitmap,
  // depth 32, friend of friendbitmap, with its own rastport). A given target is used and not
  // owned; in mode 2 it is a rastport, whose bitmap becomes the target.
  BOOL init(WORD mode, LONG width, LONG height, LONG maxpoints, APTR target, BitMap* friendbitmap);
};

// The scan-line fill under myareadraw.draw, clipped to clipx0..clipx1 x clipy0..clipy1.
// drawtarget is a buffer whose rows are width cells apart (modes 0 and 1) or a rastport
// (mode 2). A row with an odd number of crossings writes a warning line to the debug output
// and leaves the last crossing unpaired.
void polyfill(WORD mode, LONG clipx0, LONG clipy0, LONG clipx1, LONG clipy1, APTR drawtarget, const LONG* xs,
              const LONG* ys, LONG count, LONG width, LONG height, ULONG value);
