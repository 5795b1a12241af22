// The magnifier of the rectangle grab: a round lens of 192 x 192 pixels that shows the 12 x 12
// pixels around the pointer 16 times enlarged, with a cross-hair, beside the pointer.
//
// newmagnifier fails with NULL on a screen that does not composite, or when the record, its two
// bitmaps, the lens window or its mask cannot be had (what was made is freed). The lens sits to
// the lower right of the pointer and flips to the other side near the right or bottom edge
// (flipping back only within 192 pixels of the left or top edge); it is kept on the screen.
// The source square is read from the composited screen without the lens itself; the parts of it
// outside the screen show black. movemagnifier, drawmagnifier and freemagnifier do nothing for
// NULL.
//
// discmask draws an anti-aliased filled disc into an ARGB buffer (all four bytes of a pixel get
// the coverage), touching only the disc's box clipped to the buffer. drawframe outlines a
// rectangle from (x1, y1) to (x2, y2) inclusive.
#pragma once

#include "grab/liveness.h"
#include "platform/graphics/graphics.h"

constexpr LONG MAGNIFIER_LENS = 192;
constexpr LONG MAGNIFIER_SOURCE = 12;
constexpr LONG MAGNIFIER_ZOOM = 16;
constexpr LONG MAGNIFIER_CENTRE = 96;
constexpr LONG MAGNIFIER_RADIUS = 88;  // centre - zoom / 2

struct magnifier {
  screenref screen;
  LONG screenwidth, screenheight;
  Window* lens;
  LONG offsetx, offsety;   // 0 or -192
  LONG x, y;               // the last pointer position; -1, -1 at creation
  BitMap* source;          // 12 x 12
  BitMap* zoomed;          // 192 x 192
  ULONG* mask;             // 193 x 193 ARGB, rows 192 x 4 bytes apart
};

magnifier* newmagnifier(screenref screen, LONG sourcesize, LONG zoom);
void movemagnifier(magnifier* m, LONG x, LONG y);
void drawmagnifier(magnifier* m);
void freemagnifier(magnifier* m);

void discmask(ULONG* buffer, LONG width, LONG height, LONG modulo, double cx, double cy, double radius, double edge,
              double intensity);
void drawframe(RastPort* rp, LONG x1, LONG y1, LONG x2, LONG y2);
