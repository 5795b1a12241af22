// Shape grabs: freehand, polygon and ellipse outlines cut out of the screen through a mask.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "frame/catalog.h"
#include "frame/runtime.h"
#include "grab/grabcommon.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/grabshape.h"
#include "grab/savegrab.h"
#include "grab/selectwindows.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/input/input.h"

namespace {

// Lets the user draw an outline or an ellipse over the screen and saves only the pixels inside it.
// Each mode opens a see-through shape window with beginshape, collects points or a size in an
// input loop, and closes the window before the countdown, so that the drawn lines are not in the
// picture. grabshape and grabellipsemask then hand maskedsave a box and a function that draws the
// figure. maskedsave clips the box, has fillmask turn the figure into a mask and lets grabmasked
// join the mask with the screen's pixels and save them.
constexpr ULONG OUTLINECOLOUR = 0x80FF0000;  // half-transparent red
constexpr ULONG ERASECOLOUR = 0x00000000;    // the shape window's own see-through
// InitArea wants five bytes of buffer for each vector.
constexpr size_t AREABUFFERSIZE = size_t(SHAPEMAXVECTORS) * 5;

// With PenMode off, FgColor is a direct ARGB value and not a pen number, so the alpha byte reaches
// the window.
void setcolour(RastPort* rp, ULONG colour) { SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour, TAG_DONE); }

void report(const grabjob* job, CONST_STRPTR text, LONG number) {
  grabreport(job, GRABREPORT_ERROR, getcatstr(text, number));
}

void beep(screenref screen) {
  if (Screen* s = holdscreen(screen)) {
    DisplayBeep(s);
    releasescreen(s);
  }
}

// A segment three pixels wide: drawn five times, offset by (0,0), (-1,0), (0,1), (1,0), (0,-1).
void widesegment(RastPort* rp, LONG x0, LONG y0, LONG x1, LONG y1) {
  const LONG offsets[5][2] = {{0, 0}, {-1, 0}, {0, 1}, {1, 0}, {0, -1}};
  for (const auto& o : offsets) {
    Move(rp, x0 + o[0], y0 + o[1]);
    Draw(rp, x1 + o[0], y1 + o[1]);
  }
}

// The shape window with every input of the screen: a press elsewhere must not take it away.
Window* openshape(screenref screen, const grabjob* job, CONST_STRPTR failtext, LONG failnumber, ULONG pointer) {
  Window* w = openshapewindow(screen);
  if (!w) {
    beep(screen);
    report(job, failtext, failnumber);
    return nullptr;
  }
  if (!obtainevents(w, pointer)) {
    report(job, "WM_ObtainEvents failed!", 143);
    // closeshape would be wrong here: the events were not obtained, so there are none to release.
    closegrabwindow(w);
    return nullptr;
  }
  setcolour(w->RPort, OUTLINECOLOUR);
  return w;
}

void closeshape(Window* w) {
  // The release needs the window, so it comes before the close.
  releaseevents(w);
  closegrabwindow(w);
}

// Common tail: region, countdown, the screen still there, then the mask and the save.
LONG shapetail(screenref screen, const grabmodeargs& a, const shapepoints& pts) {
  // The smallest and largest coordinates are both part of the shape, hence the + 1: x from 10 to
  // 14 is 5 columns.
  addgrabregion(a.job, pts.minx, pts.miny, pts.maxx - pts.minx + 1, pts.maxy - pts.miny + 1);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  if (!screenstillopen(screen)) return GRABRESULT_SCREENGONE;
  return grabshape(screen, a, pts);
}

// Common head: the screen's title into the job, then the shape window. NULL with *result set
// when the screen is gone or the window cannot be had.
Window* beginshape(screenref screen, grabjob* job, CONST_STRPTR failtext, LONG failnumber, ULONG pointer,
                   LONG* result) {
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap)) {
    *result = GRABRESULT_SCREENGONE;
    return nullptr;
  }
  job->windowtitle[0] = 0;
  grabjobcopytext(job->screentitle, snap.title);
  Window* w = openshape(screen, job, failtext, failnumber, pointer);
  // openshape has already told the user what failed; GRABRESULT_NONE keeps the process from
  // reporting it a second time.
  if (!w) *result = GRABRESULT_NONE;
  return w;
}

// Common end of the point-collecting modes: the window goes, and unless cancelled the points
// become the grab.
LONG finishpoints(screenref screen, const grabmodeargs& a, Window* w, shapepoints& pts, bool cancel) {
  closeshape(w);
  LONG result = GRABRESULT_NONE;
  // At least two points are needed. A single click ends here without a grab and without a message.
  if (!cancel && pts.last >= 1) result = shapetail(screen, a, pts);
  freeshapepoints(&pts);
  return result;
}

}  // namespace

BOOL allocshapepoints(shapepoints* p) {
  // An empty list has last at -1, the minimums at the largest value and the maximums at the
  // smallest, so the first point added sets all four bounds.
  p->xs = static_cast<LONG*>(taskalloc(sizeof(LONG) * SHAPEMAXPOINTS));
  p->ys = static_cast<LONG*>(taskalloc(sizeof(LONG) * SHAPEMAXPOINTS));
  p->last = -1;
  p->minx = p->miny = INT32_MAX;
  p->maxx = p->maxy = INT32_MIN;
  if (p->xs && p->ys) return TRUE;
  // One of the two arrays may have been allocated; it is given back and both pointers are nulled.
  freeshapepoints(p);
  return FALSE;
}

void freeshapepoints(shapepoints* p) {
  taskfree(p->xs);
  taskfree(p->ys);
  p->xs = p->ys = nullptr;
}

BOOL addshapepoint(shapepoints* p, LONG x, LONG y) {
  // last is an index, so the list is full at SHAPEMAXPOINTS - 1. A refused point changes neither
  // the list nor the bounds.
  if (p->last >= SHAPEMAXPOINTS - 1) return FALSE;
  p->last++;
  p->xs[p->last] = x;
  p->ys[p->last] = y;
  p->minx = std::min(p->minx, x);
  p->maxx = std::max(p->maxx, x);
  p->miny = std::min(p->miny, y);
  p->maxy = std::max(p->maxy, y);
  return TRUE;
}

// The mask of a filled figure over a box: fill resources made, the figure drawn by `draw`
// (coordinates relative to the box), the bitmap read back as ARGB. NULL when something could not
// be had.
template <typename Draw>
static ULONG* fillmask(LONG width, LONG height, Draw draw) {
  // The buffer has room for one column and one row more than are filled, but its rows are packed
  // at width pixels: pixel (x, y) is at y * width + x. For 100 x 50 it has 20604 bytes, of which
  // the first 20000 are used. grabmasked walks its own pixels in the same layout.
  size_t bytes = size_t(int64_t(width + 1) * int64_t(height + 1) * 4);
  auto* mask = static_cast<ULONG*>(taskalloc(bytes));
  if (!mask) return nullptr;
  BitMap* bm = AllocBitMap(width, height, 32, BMF_CLEAR | BMF_MINPLANES | BMF_SPECIALFMT | SHIFT_PIXFMT(PIXFMT_ARGB32),
                           nullptr);
  auto* area = static_cast<AreaInfo*>(taskalloc(sizeof(AreaInfo)));
  auto* tmp = static_cast<TmpRas*>(taskalloc(sizeof(TmpRas)));
  APTR vectors = taskalloc(AREABUFFERSIZE);
  PLANEPTR raster = AllocRaster(ULONG(width), ULONG(height));
  // Everything is requested first and tested once, so success and failure share the cleanup below.
  bool ok = bm && area && tmp && vectors && raster;
  if (ok) {
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = bm;
    InitArea(area, vectors, SHAPEMAXVECTORS);
    // The area fill builds the figure in this one-plane raster first, so it is made as large as
    // the bitmap.
    InitTmpRas(tmp, raster, LONG(RASSIZE(ULONG(width), ULONG(height))));
    rp.AreaInfo = area;
    rp.TmpRas = tmp;
    FillPixelArray(&rp, 0, 0, width, height, 0x00000000);
    // Opaque white gives 0xFFFFFFFF inside the figure and leaves 0 outside. grabmasked relies on
    // both: it tests for non-zero in one case and takes the alpha byte in the other.
    setcolour(&rp, 0xFFFFFFFF);
    draw(&rp);
    // The area calls in draw only collect vectors; the filling happens here, so the bitmap must
    // not be read back earlier.
    AreaEnd(&rp);
    ReadPixelArray(mask, 0, 0, width * 4, &rp, 0, 0, width, height, RECTFMT_ARGB);
  }
  if (raster) FreeRaster(raster, ULONG(width), ULONG(height));
  taskfree(vectors);
  taskfree(tmp);
  taskfree(area);
  FreeBitMap(bm);
  // Only the mask outlives this function. On success it belongs to the caller, who frees it with
  // taskfree.
  if (!ok) {
    taskfree(mask);
    return nullptr;
  }
  return mask;
}

LONG grabmasked(Screen* screen, const ULONG* mask, grabbox box, const grabmodeargs& a) {
  size_t count = size_t(int64_t(box.width + 1) * int64_t(box.height + 1));
  auto* pixels = static_cast<ULONG*>(taskalloc(count * 4));
  if (!pixels) return GRABRESULT_NOGFXMEM;
  // The caller must hold the screen and pass a box that is already clipped to it, with a mask of
  // the same width and height.
  ReadPixelArray(pixels, 0, 0, box.width * 4, &screen->RastPort, box.x, box.y, box.width, box.height, RECTFMT_ARGB);
  const grabjob* job = a.job;
  ULONG fill = ULONG(job->fillcolour) | 0xFF000000u;
  for (size_t i = 0, n = size_t(box.width) * size_t(box.height); i < n; i++) {
    // With a background fill the whole picture is opaque: a pixel 0x00123456 becomes 0xFF123456
    // inside the figure and the fill colour outside. Without it the mask's alpha replaces the
    // pixel's: 0xFF123456 inside, 0x00123456 outside, so the colour stays in the file data but is
    // transparent.
    if (job->fillbackground) pixels[i] = mask[i] ? pixels[i] | 0xFF000000u : fill;
    else pixels[i] = (pixels[i] & 0x00FFFFFFu) | (mask[i] & 0xFF000000u);
  }
  return savegrab(a.drawer, a.filetemplate, job, pixels, box.x, box.y, box.width, box.height, a.outpath, TRUE, TRUE);
}

// Box, mask and masked save of an outline or an ellipse: the box (one column and one row more
// than the points' for an outline) is clipped to the screen, and the figure drawn relative to
// the clipped box, so nothing is read from outside the screen.
static LONG maskedsave(screenref screen, const grabmodeargs& a, grabbox box, LONG ox, LONG oy,
                       const std::function<void(RastPort*, LONG, LONG)>& figure) {
  // The hold keeps the screen open until its pixels are read in grabmasked; each return below must
  // release it first.
  Screen* s = holdscreen(screen);
  if (!s) return GRABRESULT_SCREENGONE;
  screensnapshot snap;
  snapshotscreen(screen, &snap);
  grabbox clipped = box;
  // Nothing of the figure lies on the screen: a beep, and no report.
  if (!clipbox(&clipped, snap.width, snap.height)) {
    DisplayBeep(s);
    releasescreen(s);
    return GRABRESULT_NONE;
  }
  // Both are 0 unless clipping moved the left or top side. With ox -20 and the box clipped to x 0,
  // dx is -20, and a point 50 to the right of the figure's left side is drawn at column 30.
  LONG dx = ox - clipped.x, dy = oy - clipped.y;  // figure coordinates relative to the clipped box
  ULONG* mask = fillmask(clipped.width, clipped.height, [&](RastPort* rp) { figure(rp, dx, dy); });
  if (!mask) {
    releasescreen(s);
    return GRABRESULT_NOGFXMEM;
  }
  grabjob* job = a.job;
  // The snapshot was taken after the countdown, so this is the pointer's place at the grab. It is
  // relative to the picture and can be negative or beyond it.
  job->mousex = snap.mousex - clipped.x;
  job->mousey = snap.mousey - clipped.y;
  job->pointertype = LONG(snap.firstpointertype);
  LONG result = grabmasked(s, mask, clipped, a);
  taskfree(mask);
  releasescreen(s);
  return result;
}

LONG grabshape(screenref screen, const grabmodeargs& a, const shapepoints& pts) {
  // One column and one row more than the points cover: x from 10 to 14 gives a width of 6. The
  // differences are taken in 64 bits.
  grabbox box{pts.minx, pts.miny, LONG(int64_t(pts.maxx) - pts.minx + 2), LONG(int64_t(pts.maxy) - pts.miny + 2)};
  return maskedsave(screen, a, box, pts.minx, pts.miny, [&](RastPort* rp, LONG dx, LONG dy) {
    AreaMove(rp, pts.xs[0] - pts.minx + dx, pts.ys[0] - pts.miny + dy);
    for (LONG i = 1; i <= pts.last; i++) AreaDraw(rp, pts.xs[i] - pts.minx + dx, pts.ys[i] - pts.miny + dy);
    // Back to the first point: the user's outline need not be closed, and this line closes it.
    AreaDraw(rp, pts.xs[0] - pts.minx + dx, pts.ys[0] - pts.miny + dy);
  });
}

LONG grabellipsemask(screenref screen, const grabmodeargs& a, LONG cx, LONG cy, LONG width, LONG height) {
  // drawellipseframe returns odd sizes, so the centre is a pixel with equal halves on both sides:
  // cx 100 and width 21 give columns 90 to 110 and a radius of 10.
  grabbox box{cx - width / 2, cy - height / 2, width, height};
  return maskedsave(screen, a, box, box.x, box.y, [&](RastPort* rp, LONG dx, LONG dy) {
    AreaEllipse(rp, width / 2 + dx, height / 2 + dy, width / 2, height / 2);
  });
}

// Works out the size for a pointer dx, dy away from the centre and, when rp is given, replaces the
// previous frame with the new one. The caller keeps the returned size and passes it back as
// previous at the next move.
ellipsesize drawellipseframe(RastPort* rp, LONG cx, LONG cy, LONG dx, LONG dy, ellipsesize previous, BOOL circle) {
  ellipsesize next;
  if (circle) {
    // The diameter is twice the distance from centre to pointer, so the circle passes through the
    // pointer: dx 3 and dy 4 give 10, made odd to 11, and so a radius of 5.
    double d = std::sqrt(double(2 * dx) * (2 * dx) + double(2 * dy) * (2 * dy));
    next.width = next.height = LONG(std::trunc(d));
  } else {
    // Half the width is dx times the root of 2, and likewise for the height, which puts the
    // pointer on the ellipse. With dx 10 the width is 28, then 29.
    next.width = LONG(std::trunc(std::sqrt(2.0 * double(2 * dx) * (2 * dx))));
    next.height = LONG(std::trunc(std::sqrt(2.0 * double(2 * dy) * (2 * dy))));
  }
  // Also lifts 0 to 1, so after a first move neither size is 0.
  if (!(next.width & 1)) next.width++;
  if (!(next.height & 1)) next.height++;
  if (rp) {
    // Erasing changes the pen colour, so the current one is read first and set again for the new
    // frame.
    IPTR colour = OUTLINECOLOUR;
    const TagItem get[] = {{RPTAG_FgColor, IPTR(&colour)}, {TAG_DONE, 0}};
    GetRPAttrsA(rp, get);
    // A size of 0 x 0 means that nothing has been drawn yet. The two ellipses erased must have the
    // same radii as the two drawn at the end, or traces stay behind.
    if (previous.width > 0 || previous.height > 0) {
      setcolour(rp, ERASECOLOUR);
      DrawEllipse(rp, cx, cy, previous.width / 2 + 1, previous.height / 2 + 1);
      DrawEllipse(rp, cx, cy, previous.width / 2, previous.height / 2);
    }
    setcolour(rp, ULONG(colour));
    DrawEllipse(rp, cx, cy, next.width / 2, next.height / 2);
    DrawEllipse(rp, cx, cy, next.width / 2 + 1, next.height / 2 + 1);
  }
  return next;
}

LONG grabfreehand(screenref screen, const grabmodeargs& a) {
  grabjob* job = a.job;
  LONG failed = GRABRESULT_NONE;
  Window* w = beginshape(screen, job, "Could not open window", 142, POINTERTYPE_HANDWRITING, &failed);
  if (!w) return failed;
  shapepoints pts;
  if (!allocshapepoints(&pts)) {
    closeshape(w);
    return GRABRESULT_NOGFXMEM;
  }
  bool drawing = false, cancel = false, done = false;
  while (!cancel && !done) {
    ULONG sig = selectwait(w, 0);
    selectinput in;
    while (!cancel && !done && selectnext(w, &in)) {
      switch (classify(in)) {
        case selectkind::cancel:
        case selectkind::rightup: cancel = true; break;
        case selectkind::leftdown:
          if (drawing) break;
          pts.last = -1;
          pts.minx = pts.miny = INT32_MAX;
          pts.maxx = pts.maxy = INT32_MIN;
          addshapepoint(&pts, in.x, in.y);
          drawing = true;
          break;
        case selectkind::move:
          if (!drawing || !(in.qualifier & IEQUALIFIER_RELATIVEMOUSE)) break;
          // A repeated position adds nothing to the outline and would use up a place in the list.
          if (in.x == pts.xs[pts.last] && in.y == pts.ys[pts.last]) break;
          if (!addshapepoint(&pts, in.x, in.y)) {
            report(job, "Vector limit exceeded!", 148);
            cancel = true;
            break;
          }
          // The points are kept in screen coordinates; the window's own position is taken off only
          // for drawing.
          widesegment(w->RPort, pts.xs[pts.last - 1] - w->LeftEdge, pts.ys[pts.last - 1] - w->TopEdge,
                      in.x - w->LeftEdge, in.y - w->TopEdge);
          break;
        case selectkind::leftup:
          // The release ends the outline without adding its position; grabshape draws the closing
          // side.
          if (drawing) done = true;
          break;
        default: break;
      }
    }
    if (!cancel && !done && ctrlc(sig)) cancel = true;
  }
  return finishpoints(screen, a, w, pts, cancel);
}

LONG grabpolygon(screenref screen, const grabmodeargs& a) {
  grabjob* job = a.job;
  LONG failed = GRABRESULT_NONE;
  Window* w = beginshape(screen, job, "Could not open ngon window", 149, POINTERTYPE_HANDWRITING, &failed);
  if (!w) return failed;
  shapepoints pts;
  if (!allocshapepoints(&pts)) {
    closeshape(w);
    return GRABRESULT_NOGFXMEM;
  }
  RastPort* rp = w->RPort;
  auto local = [&](LONG i, LONG& x, LONG& y) {
    x = pts.xs[i] - w->LeftEdge;
    y = pts.ys[i] - w->TopEdge;
  };
  // The fixed outline drawn again where the rubber band was taken away.
  auto redrawoutline = [&] {
    // Erasing the rubber band also cuts through fixed sides that it crosses, so all of them are
    // drawn again.
    for (LONG i = 1; i <= pts.last; i++) {
      LONG x0, y0, x1, y1;
      local(i - 1, x0, y0);
      local(i, x1, y1);
      widesegment(rp, x0, y0, x1, y1);
    }
  };
  bool pressed = false, cancel = false, done = false, rubber = false;
  LONG rubberx = 0, rubbery = 0;
  auto eraserubber = [&] {
    if (!rubber) return;
    // The band runs from the last fixed point to rubberx, rubbery, and has to be erased along that
    // same line.
    LONG lx, ly;
    local(pts.last, lx, ly);
    setcolour(rp, ERASECOLOUR);
    Move(rp, lx, ly);
    Draw(rp, rubberx - w->LeftEdge, rubbery - w->TopEdge);
    setcolour(rp, OUTLINECOLOUR);
    redrawoutline();
    rubber = false;
  };
  while (!cancel && !done) {
    ULONG sig = selectwait(w, 0);
    selectinput in;
    while (!cancel && !done && selectnext(w, &in)) {
      switch (classify(in)) {
        case selectkind::cancel: cancel = true; break;
        // Here the right button finishes the polygon, whereas in the freehand and ellipse modes it
        // cancels.
        case selectkind::rightup: done = true; break;
        case selectkind::leftdown: pressed = true; break;
        case selectkind::leftup: {
          if (!pressed) break;
          pressed = false;
          if (pts.last < 0) {
            addshapepoint(&pts, in.x, in.y);
            break;
          }
          if (in.x == pts.xs[pts.last] && in.y == pts.ys[pts.last]) break;
          LONG fx = pts.xs[0], fy = pts.ys[0];
          // A click within 2 pixels of the first point closes the polygon and is not added: with a
          // first point at (100, 80), x 98 to 102 and y 78 to 82. If that point is still the only
          // one, the mode ends without a grab.
          if (in.x >= std::max<LONG>(fx - 2, 0) && in.x <= fx + 2 && in.y >= std::max<LONG>(fy - 2, 0) &&
              in.y <= fy + 2) {
            done = true;
            break;
          }
          // Must come before the new point is added: the band starts at pts.last, which would then
          // be another point.
          eraserubber();
          if (!addshapepoint(&pts, in.x, in.y)) {
            report(job, "Vector limit exceeded!", 148);
            cancel = true;
            break;
          }
          LONG x0, y0, x1, y1;
          local(pts.last - 1, x0, y0);
          local(pts.last, x1, y1);
          widesegment(rp, x0, y0, x1, y1);
          break;
        }
        case selectkind::move: {
          // The band follows the pointer between clicks with no button held, but needs a first
          // point to start from.
          if (pts.last < 0) break;
          eraserubber();
          LONG lx, ly;
          local(pts.last, lx, ly);
          Move(rp, lx, ly);
          Draw(rp, in.x - w->LeftEdge, in.y - w->TopEdge);
          rubberx = in.x;
          rubbery = in.y;
          rubber = true;
          break;
        }
        default: break;
      }
    }
    if (!cancel && !done && ctrlc(sig)) cancel = true;
  }
  return finishpoints(screen, a, w, pts, cancel);
}

LONG grabellipse(screenref screen, const grabmodeargs& a) {
  grabjob* job = a.job;
  LONG failed = GRABRESULT_NONE;
  Window* w = beginshape(screen, job, "Could not open ngon window", 149, POINTERTYPE_AIMING, &failed);
  if (!w) return failed;
  bool dragging = false, cancel = false, done = false;
  LONG cx = 0, cy = 0;
  ellipsesize size{0, 0};
  while (!cancel && !done) {
    ULONG sig = selectwait(w, 0);
    selectinput in;
    while (!cancel && !done && selectnext(w, &in)) {
      switch (classify(in)) {
        case selectkind::cancel:
        case selectkind::rightup: cancel = true; break;
        case selectkind::leftdown:
          if (dragging) break;
          cx = in.x;
          cy = in.y;
          dragging = true;
          break;
        case selectkind::move:
          if (!dragging || !(in.qualifier & IEQUALIFIER_RELATIVEMOUSE)) break;
          // Shift is read at each move, so the user can switch between ellipse and circle during
          // the drag. size goes in as the frame to erase and comes back as the new one.
          size = drawellipseframe(w->RPort, cx - w->LeftEdge, cy - w->TopEdge, std::abs(in.x - cx),
                                  std::abs(in.y - cy), size,
                                  (in.qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT)) ? TRUE : FALSE);
          break;
        case selectkind::leftup:
          if (dragging) done = true;
          break;
        default: break;
      }
    }
    if (!cancel && !done && ctrlc(sig)) cancel = true;
  }
  closeshape(w);
  // A press and release without a move leaves the size at 0 x 0, and nothing is grabbed.
  if (cancel || size.width <= 0 || size.height <= 0) return GRABRESULT_NONE;
  // The same rectangle that grabellipsemask works out from the centre and size; the two must stay
  // alike.
  addgrabregion(job, cx - size.width / 2, cy - size.height / 2, size.width, size.height);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  if (!screenstillopen(screen)) return GRABRESULT_SCREENGONE;
  return grabellipsemask(screen, a, cx, cy, size.width, size.height);
}
