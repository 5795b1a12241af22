// The shape grabs' pieces: point arrays, masks, the masked save and the rubber-band ellipse.
//
// Points: at most SHAPEMAXPOINTS (x and y arrays from the task pool); a point beyond is refused.
// The area fill takes the first SHAPEMAXVECTORS vertices of an outline.
// Masks: ARGB, 0x00000000 outside the figure and 0xFFFFFFFF inside, over the figure's box clipped
// to the screen (an outline's box is one column and one row wider than its points).
// grabmasked: the screen's pixels of the box with the mask's alpha, or, with the job's fill
// background, the fill colour (opaque) outside and opaque pixels inside; then the save step. A
// pixel buffer, mask bitmap or fill resource that cannot be had gives GRABRESULT_NOGFXMEM.
#pragma once

#include <functional>

#include "grab/grabcommon.h"

constexpr LONG SHAPEMAXPOINTS = 20001;
constexpr LONG SHAPEMAXVECTORS = 20000;

struct shapepoints {
  LONG* xs;
  LONG* ys;
  LONG last;  // index of the last point, -1 when none
  LONG minx, maxx, miny, maxy;
};

BOOL allocshapepoints(shapepoints* p);
void freeshapepoints(shapepoints* p);
BOOL addshapepoint(shapepoints* p, LONG x, LONG y);  // FALSE when full

LONG grabshape(screenref screen, const grabmodeargs& a, const shapepoints& pts);
LONG grabellipsemask(screenref screen, const grabmodeargs& a, LONG cx, LONG cy, LONG width, LONG height);
LONG grabmasked(Screen* screen, const ULONG* mask, grabbox box, const grabmodeargs& a);

// The rubber-band ellipse around (cx, cy) through the pointer's offset (dx, dy): width and height
// trunc(sqrt(2 (2d)^2)) each, or a circle of trunc(sqrt((2dx)^2 + (2dy)^2)), made odd; the previous
// one is taken away first. A NULL rastport only computes.
struct ellipsesize {
  LONG width, height;
};
ellipsesize drawellipseframe(RastPort* rp, LONG cx, LONG cy, LONG dx, LONG dy, ellipsesize previous, BOOL circle);
