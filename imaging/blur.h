// Rectangle blurs and copy between ARGB buffers (native 0xAARRGGBB words).
//
//   boxblur         moving-sum box blur of radius r: every channel becomes the integer average
//                   of the 2r + 1 pixels around it, edge pixels repeating; mode 0 both
//                   directions (horizontal first), 1 horizontal only, 2 vertical only. The cost
//                   per pixel does not depend on the radius.
//   kernelblurargb  separable blur with a blurkernel (weights (r - |k - r|)^2), taps outside the
//                   picture left out and the weights renormalised, horizontal pass first.
//   copyrect        plain row-by-row copy; modulos in bytes.
//
// Clipping, the same for all three: a destination starting left of or above the buffer is cut
// and the source moves by the cut; the width is cut at the destination's right edge (for
// copyrect its modulo / 4); a source starting left of or above its buffer is cut without
// moving the destination. An empty rectangle after clipping does nothing. The bottom edges and
// the source's right edge are the caller's: height rows of width pixels must exist at both.
// Source and destination may be the same rectangle of the same buffer.
//
// Limits and failures: the box radius is held at BOXBLUR_MAXRADIUS; nothing happens for a
// radius of 0 or below, a NULL buffer or kernel, or a row length below 1. Scratch memory is
// allocated per call (sizes in 64 bits); when it cannot be had the destination is left
// unchanged. blurkernelnew gives NULL for a sigma below 1.0 or NaN and when memory runs out.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

enum {
  BOXBLUR_BOTH = 0,
  BOXBLUR_HORIZONTAL = 1,
  BOXBLUR_VERTICAL = 2,
  BOXBLUR_MAXRADIUS = 32767,
  BLURKERNEL_MAXRADIUS = 248,
};

void boxblur(const uint32_t* source, LONG sx, LONG sy, LONG sourcewidth, uint32_t* destination, LONG dx, LONG dy,
             LONG destinationwidth, LONG width, LONG height, LONG radius, LONG mode);

struct blurkernel {
  LONG radius;    // r, 1..248 = trunc(sigma x 3.5)
  LONG taps;      // n = 2r + 2
  LONG* weights;  // n + 1 weights: (r - |k - r|)^2 for k = 0..2r, then 0, 0
  LONG** tables;  // n + 1 pointers: the first n to 256 products weight[k] x value, then NULL
  void* pool;     // one block holding the weights, the pointers and the tables
};

blurkernel* blurkernelnew(float sigma);
void blurkerneldispose(blurkernel* kernel);  // NULL is ignored

void kernelblurargb(const uint32_t* source, LONG sx, LONG sy, LONG sourcewidth, uint32_t* destination, LONG dx,
                    LONG dy, LONG destinationwidth, LONG width, LONG height, const blurkernel* kernel);

void copyrect(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, uint32_t* destination, LONG dx, LONG dy,
              LONG destinationmodulo, LONG width, LONG height);
