// texturefill: fills a rectangle of an ARGB buffer with a picture repeated endlessly in both
// directions, turned by `angle` degrees and scaled by `scale` texture pixels per target pixel,
// with the texture's centre (sourcewidth / 2, sourceheight / 2) landing on (centrex, centrey)
// relative to the first pixel written. Pixels are copied, alpha included, not blended.
//
// Clipping: a rectangle starting left of or above the target is cut there (the texture keeps
// its place relative to the first pixel written, so it shifts by the cut) and at the target's
// right edge; the bottom edge is the caller's: dy + height rows must exist.
//
// Limits and failures: nothing happens for a NULL buffer, a texture or rectangle with a side of
// 0 or below, or an angle or scale that is not a finite number. The 16.16 steps are held
// within +-2^30 (a scale of 16384) and stepping runs in 64 bits, so nothing overflows. No
// allocation, no state.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

void texturefill(const uint32_t* source, LONG sourcewidth, LONG sourceheight, LONG centrex, LONG centrey,
                 uint32_t* destination, LONG dx, LONG dy, LONG destwidth, LONG width, LONG height, float angle,
                 float scale);
