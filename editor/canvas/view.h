// The canvas's view: geometry, scroll clamping and coordinate conversion.
//
// Geometry: visible size = zoomunscale(inner size, zoom) raised to 1 and limited to the picture;
// zoomed size = visible size * zoom / 100 rounded (the blitter's ScalerDiv); with the centre flag
// a picture narrower (lower) than the view is centred. Clamping keeps the scroll position in
// 0 .. picture size - visible size on both axes. View pixel px (relative to the inner box) shows
// canvas pixel zoomunscale(px - offset, zoom) + scroll; both ways are exact at every zoom step.
#pragma once

#include "platform/exec/types.h"

struct canvasinstance;

void viewgeometry(canvasinstance* c);
void viewclamp(canvasinstance* c, LONG x, LONG y, bool notify);
// Canvas coordinates of an object position (relative to the canvas's inner box).
LONG canvasxof(const canvasinstance* c, LONG objx);
LONG canvasyof(const canvasinstance* c, LONG objy);
// The object position of the top-left corner of canvas pixel (x, y).
LONG objxof(const canvasinstance* c, LONG x);
LONG objyof(const canvasinstance* c, LONG y);
// Whether an object position lies over the picture (all four bounds included).
bool overpicture(const canvasinstance* c, LONG objx, LONG objy);
