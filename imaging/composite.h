// Blending over packed ARGB buffers (native 0xAARRGGBB words, straight alpha), in place on
// the destination, all in integer arithmetic.
//
// blendcolour lays one colour over a rectangle; it does no clipping (the caller gives a
// rectangle inside the buffer).
//
// composite lays a source rectangle over the destination with an overall opacity; maskfill
// paints one colour through an 8-bit coverage mask. Both clip against the destination
// (destwidth x destheight pixels, rows destwidth x 4 bytes apart): a rectangle hanging over
// the left or top edge is drawn from the matching inner source pixels. A negative source or
// mask position is raised to 0 with the width or height shrunk, the destination position
// staying where it was. Opacity outside 0..255 is clamped. Empty results do nothing.
// No state: any task may call these.
//
// Kept as the blend has always worked: the colour step of composite divides by 256 (>> 8),
// so an opaque source over an opaque destination at full opacity gives colour x 255 / 256.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

// Source rows sourcemodulo bytes apart; (sx, sy) is the rectangle's top-left source pixel.
void composite(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, uint32_t* destination, LONG dx, LONG dy,
               LONG destwidth, LONG destheight, LONG width, LONG height, LONG opacity);
// The same operation under the editor's name.
void compositeargb(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, uint32_t* destination, LONG dx,
                   LONG dy, LONG destwidth, LONG destheight, LONG width, LONG height, LONG opacity);

// step 1: mask is a byte plane (one value a byte); step 4: mask is a plane of ARGB words and
// a pixel's value is its lowest byte (blue), as in a grey rendering. mx counts mask values;
// maskmodulo is in bytes. The colour's alpha byte is not used. Other steps do nothing.
void maskfill(const void* mask, LONG mx, LONG my, LONG maskmodulo, uint32_t* destination, LONG dx, LONG dy,
              LONG destwidth, LONG destheight, LONG width, LONG height, uint32_t colour, LONG opacity, LONG step);
void maskfillrect(const uint32_t* mask, LONG mx, LONG my, LONG maskmodulo, uint32_t* destination, LONG dx, LONG dy,
                  LONG destwidth, LONG destheight, LONG width, LONG height, uint32_t colour, LONG opacity);
void maskfillbytes(const UBYTE* mask, LONG mx, LONG my, LONG maskmodulo, uint32_t* destination, LONG dx, LONG dy,
                   LONG destwidth, LONG destheight, LONG width, LONG height, uint32_t colour, LONG opacity);

// One colour over the rectangle (x, y, width, height) of a buffer whose rows are modulo pixels
// apart: a = colour alpha x level / 255, then per pixel alpha = a + dA - a x dA / 255 and each
// colour (d x (255 - a) + c x a) / 255, all truncating. level is clamped to 0..255; an empty
// rectangle or a NULL buffer does nothing. The rectangle must lie inside the buffer.
void blendcolour(uint32_t* buffer, LONG x, LONG y, LONG modulo, LONG width, LONG height, uint32_t colour, LONG level);
