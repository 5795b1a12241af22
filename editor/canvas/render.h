// Rendering of the canvas: the composite, its dirty regions and the output at every zoom.
//
// The composite is a 32-bit bitmap of the picture's size (between Setup and Cleanup) holding the
// background with the visible layers blended over it, bottom to top, each with its own alpha and
// its opacity. Only the dirty region D is blended again at a draw (plus the carried region K of
// the previous draw's preview and markers); the whole picture only after a full-redraw request,
// and of that only the part in view: the rest stays stale until it is scrolled into view, the
// navigator shows it, or freshencomposite is asked for it.
// Output: at 100 % the changed rectangles are copied to the window; at other zooms the visible
// part is scaled (nearest neighbour, as BitMapScale samples) into the zoomed view bitmap. After a
// scroll whose distance in view pixels is whole (dx * zoom divisible by 100), only the strips
// that came into view are scaled and copied; the rest of the window is moved.
// Without a composite (not set up) nothing is drawn; without a zoomed bitmap the output falls back
// to the 100 % copy.
#pragma once

#include "platform/exec/types.h"

struct canvasinstance;
struct Region;

// Unless quiet: a full redraw is pending and the object redraws (MADF_DRAWOBJECT).
void requestfullredraw(canvasinstance* c);
// Adds a canvas rectangle to D (clipped to the picture); then updateredraw draws it.
void adddirty(canvasinstance* c, LONG x, LONG y, LONG width, LONG height);
void updateredraw(canvasinstance* c);
// Blends what is still stale in the composite inside the box (composite pixels that changed while
// out of view are blended when they come into view, or when someone reads them through this).
void freshencomposite(canvasinstance* c, LONG x0, LONG y0, LONG x1, LONG y1);
// Rebuilds the background bitmap (nothing while held or not set up), then a full redraw.
void rebuildbackground(canvasinstance* c);
// Blends background and visible layers into the composite over the inclusive box; with
// `preview`, the scratch bitmap's pixels at `previewalpha` right after the active layer.
void composebox(canvasinstance* c, LONG x0, LONG y0, LONG x1, LONG y1, bool preview, ULONG previewalpha);

// The drawing engine's part of a draw, called by MUIM_Draw when the pointer is over the canvas or
// a stroke runs: in draw and brush-grab modes it builds the shape preview into the scratch
// bitmap and returns TRUE with its colour when there is one (the bounds in previewmin/max).
bool shapepreview(canvasinstance* c, ULONG* colour);
