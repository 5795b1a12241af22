// Anti-aliased rings and discs drawn straight into an ARGB buffer (native 0xAARRGGBB words).
//
// For each pixel near the shape the covered part becomes an alpha (a ramp from 0 at half the
// softness outside an edge to 255 at half the softness inside it, 127.5 on the edge), scaled by
// the opacity; the pixel and the colour with that alpha go to a blend callback whose result is
// stored. Only the colour's red, green and blue are used. The centre and radius are whole
// pixels; a pixel's position is its centre. Pixels outside the shape are not passed on.
//
// Limits and failures: the buffer is width x height pixels, rows modulo bytes apart; the shape
// is clipped to it and nothing outside is read or written. An opacity above 1 counts as 1; one
// that is not above 0 (NaN too) draws nothing. A NULL buffer, an empty size or a softness or
// line width that is not a finite number draw nothing; so does a failed allocation of the
// per-call column table. A ring whose edges lie closer to the centre than half the softness has
// no hole (and, when the inner edge itself is, no inner ramp): the zones keep their order. A
// line thinner than the softness has no solid zone; its inner and outer ramps, of the line's
// width, meet on the centre line.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

// (destination pixel, colour with alpha) -> new destination pixel.
using aablendfunc = uint32_t (*)(uint32_t pixel, uint32_t colour);

// Colour over pixel: alpha a + d - a x d / 255; each colour channel
// (colour x a + pixel x (255 - a)) / 256, so an opaque 255 lands as 254. Divisions truncate.
uint32_t blendover(uint32_t pixel, uint32_t colour);

// A ring whose centre line has radius r and whose solid band is w wide; s is the softness.
// callback NULL: blendover.
void aaring(uint32_t* pixels, LONG width, LONG height, LONG modulo, LONG cx, LONG cy, LONG r, double w, double s,
            uint32_t colour, double opacity, aablendfunc callback);

// A filled disc of radius r with softness s. callback NULL: blendover.
void aadisc(uint32_t* pixels, LONG width, LONG height, LONG modulo, LONG cx, LONG cy, LONG r, double s,
            uint32_t colour, double opacity, aablendfunc callback);
