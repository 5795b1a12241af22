// The tools' generators, the commit of a finished shape and the shape preview of the rendering.
#include "editor/canvas/tools.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/drawengine.h"
#include "editor/canvas/render.h"
#include "editor/canvas/undo.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"

namespace {

LONG limitof(canvasinstance* c) { return shapelimit(c->width, c->height); }
strokepoint current(canvasinstance* c) { return {c->curx, c->cury, c->speed, c->pressure}; }

void dotpreview(canvasinstance* c) { penpoints(c->engine->shape, c->engine->points, nullptr, false, limitof(c)); }
// The commit builds the same shape as the preview and only then clears the collected points, since
// the generator still reads them. The result stays in engine->shape for buildcopies.
void dotshape(canvasinstance* c) {
  dotpreview(c);
  c->engine->points.clear();
}
void penpreview(canvasinstance* c) {
  penpoints(c->engine->shape, c->engine->points, nullptr, c->filled != 0, limitof(c));
}
void penshape(canvasinstance* c) {
  penpreview(c);
  c->engine->points.clear();
}
void linepreview(canvasinstance* c) { linepoints(c->engine->shape, c->startx, c->starty, c->curx, c->cury); }
void polygonpreview(canvasinstance* c) {
  // The pointer's position is passed as an extra point after the collected ones, so the last edge
  // follows the pointer without being added to the list.
  const strokepoint cur = current(c);
  penpoints(c->engine->shape, c->engine->points, &cur, c->filled != 0, limitof(c));
}
void polygonshape(canvasinstance* c) {
  polygonpreview(c);
  c->engine->points.clear();
}
void splinepreview(canvasinstance* c) {
  splinepoints(c->engine->shape, c->engine->points, c->curx, c->cury, c->splineorder, c->splinepoints,
               c->filled != 0, limitof(c));
}
void splineshape(canvasinstance* c) {
  splinepreview(c);
  c->engine->points.clear();
}
void rectanglepreview(canvasinstance* c) {
  rectanglepoints(c->engine->shape, c->startx, c->starty, c->curx, c->cury);
}
void ellipsepreview(canvasinstance* c) {
  LONG rx, ry;
  // The drag start is passed on as the ellipse's position, and the circle tool differs only in the
  // flag given here.
  circleradius(c->startx, c->starty, c->curx, c->cury, c->tool == TOOL_CIRCLE, &rx, &ry);
  ellipsepoints(c->engine->shape, c->startx, c->starty, rx, ry, limitof(c));
}
void arrowpreview(canvasinstance* c) {
  // The current position goes in before the start, the reverse of the line tool's order.
  arrowoutline(c->engine->shape, c->curx, c->cury, c->startx, c->starty, c->arrowtype, double(c->arrowsize) + 1.0,
               double(c->arrowsize));
}

// The Fill tool's generator: the region around the drag start on the active layer, as spans.
void fillshape(canvasinstance* c) {
  drawengine* e = c->engine;
  canvaslayer* l = activelayer(c);
  // This preset is an empty box: at width 320, commitshape computes 0 - 320 + 1 = -319 and skips
  // the drawing. Each early return below relies on it.
  c->shapex1 = c->width;
  c->shapey1 = c->height;
  c->shapex2 = c->shapey2 = 0;
  if (!l || !l->rastport) return;
  std::vector<uint32_t> copy;
  try {
    copy.resize(size_t(l->width) * size_t(l->height));
  } catch (const std::bad_alloc&) {
    return;  // no fill; the box stays empty
  }
  ReadPixelArray(copy.data(), 0, 0, l->width * 4, l->rastport, 0, 0, l->width, l->height, RECTFMT_ARGB);
  // The fill works in the layer's own coordinates: a start at x = 50 on a layer placed at 20 is
  // searched from 30. It reads the copy, so the layer's pixels stay unchanged here.
  floodfill(copy.data(), l->width, l->width, l->height, c->startx - l->x, c->starty - l->y, c->fillthreshold,
            c->fillmode, e->spans);
  for (fillspan& s : e->spans) {  // layer positions to canvas positions
    s.y += l->y;
    s.x1 += l->x;
    s.x2 += l->x;
  }
  spanbox(e->spans, c->width, c->height, &c->shapex1, &c->shapey1, &c->shapex2, &c->shapey2);
}

void nofill(canvasinstance*) {}

}  // namespace

// The table is indexed with c->tool, so the rows must stay in the order of the TOOL_ numbers. The
// last two entries are the preview and the commit generator; tools that collect no points use one
// function for both. Fill has no preview, which buildshapepreview checks before calling.
const tooldef tooltable[TOOLCOUNT] = {
    {"Dot", false, true, true, false, dotpreview, dotshape},
    {"Pen", true, true, true, false, penpreview, penshape},
    {"Line", false, false, false, false, linepreview, linepreview},
    {"Polygon", true, true, false, true, polygonpreview, polygonshape},
    {"Spline", true, true, false, true, splinepreview, splineshape},
    {"Rectangle", true, false, false, false, rectanglepreview, rectanglepreview},
    {"Circle", true, false, false, false, ellipsepreview, ellipsepreview},
    {"Ellipse", true, false, false, false, ellipsepreview, ellipsepreview},
    {"Arrow", true, false, false, false, arrowpreview, arrowpreview},
    {"Fill", true, false, false, false, nullptr, fillshape},
};

namespace {

// A tool number out of range falls back to the first or last row instead of reading past the
// table.
const tooldef& toolof(canvasinstance* c) { return tooltable[std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1)]; }

// The symmetry step over the generated shape: the polygon copies and the shape's box, widened by
// the largest stamp the brush can make.
void buildcopies(canvasinstance* c, bool modifiers) {
  drawengine* e = c->engine;
  const brushrecord* b = c->brush ? c->brush : &defaultbrush;
  const brushview v = viewof(b);
  // The box is widened by the larger of the stamp's half size and the handle, so neither a scaled
  // stamp nor an off-centre handle reaches outside it.
  const LONG half = stamphalfsize(v, rastersettingsof(c, modifiers).size);
  // symmetryshape leaves this preset alone when there are no points, so the shape's box then comes
  // out empty.
  shapebox box{c->width, c->height, -1, -1};
  symmetryshape(e->polys, e->shape, symmetryof(c), c->width, c->height, std::max(half, v.handlex),
                std::max(half, v.handley), &box);
  c->shapex1 = box.x1;
  c->shapey1 = box.y1;
  c->shapex2 = box.x2;
  c->shapey2 = box.y2;
}

bool isimagebrush(canvasinstance* c) { return c->brush && c->brush->kind == BRUSHKIND_IMAGE; }

void recordlastop(canvasinstance* c, bool filled, LONG x1, LONG y1, LONG x2, LONG y2, const std::string& what);

}  // namespace

// Finishes a stroke on the active layer: the tool's generator makes the shape or the spans, these
// are drawn into a mask, and the mask is applied to the shape's box by the current mode. Without
// an active layer only the state is reset and a redraw requested.
void commitshape(canvasinstance* c) {
  drawengine* e = c->engine;
  c->strokestate = 0;
  const bool grab = c->mode == CANVASMODE_GRABBRUSH;
  const uint32_t colour = grab ? (c->colour1 & 0xFFFFFFu) | (uint32_t(std::clamp<LONG>(c->brushopacity, 0, 255)) << 24)
                               : previewcolourof(c);
  // An image brush in brush mode draws no stroke into the mask, because its picture is stamped
  // further down. A grab always needs the stroke as the outline of what it takes.
  const bool stroke = grab || !((c->drawmode == DRAWMODE_BRUSH && isimagebrush(c)) || c->drawmode == DRAWMODE_UNAVAILABLE);
  canvaslayer* layer = activelayer(c);
  if (layer) {
    const tooldef& t = toolof(c);
    const LONG tool = std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1);
    // Must run before the box or the copies are used: Fill sets the spans and the box itself,
    // while the other tools only leave a shape for buildcopies.
    t.commit(c);
    const bool filled = t.fillable && c->filled;
    const std::string what = filled ? std::string("Filled ") + t.name : std::string(t.name);
    const bool paint = stroke || filled;
    const bool modifiers = tool == TOOL_DOT || tool == TOOL_PEN;
    if (tool == TOOL_FILL) {
      if (paint) {
        if (UBYTE* m = strokemask(c, true))
          if (filled) spanstomask(m, c->maskwidth, c->maskheight, e->spans, 0, 0, 0xFF);
      }
    } else {
      buildcopies(c, modifiers);
      if (paint) {
        if (UBYTE* m = strokemask(c, false))
          rastershape(m, c->maskwidth, c->maskheight, e->polys, 0, 0, filled, stroke, tool,
                      rastersettingsof(c, modifiers));
      }
    }
    const LONG x1 = c->shapex1, y1 = c->shapey1, x2 = c->shapex2, y2 = c->shapey2;
    // Both corners belong to the box, so 10 to 19 is 10 pixels wide. An empty box gives zero or
    // less and draws nothing.
    const LONG w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w > 0 && h > 0) {
      if (grab) {
        if (paint) grabbrush(c, layer, x1, y1, w, h);
        // The grab is over once the pixels are taken, so the brush saved earlier and the normal
        // draw mode come back.
        c->brush = c->savedbrush;
        c->mode = CANVASMODE_DRAW;
      } else {
        recordlastop(c, filled, x1, y1, x2, y2, what);
        if (c->drawmode == DRAWMODE_CLEAR) {
          cleararea(c, layer, x1, y1, w, h);
        } else if (c->drawmode == DRAWMODE_ERASER) {
          cleararea(c, nullptr, x1, y1, w, h);
        } else {
          // The undo entry comes before the two drawing calls, while the layer still has its old
          // pixels.
          pushundo(c, UNDO_BITMAP, layer, x1, y1, w, h, what.c_str());
          if (paint) applydrawmode(c, layer, x1, y1, w, h, colour);
          // The picture is stamped after the mask is applied, so it lies on top of a filled
          // shape's interior.
          if (tool != TOOL_FILL && c->drawmode == DRAWMODE_BRUSH && isimagebrush(c))
            stampimagebrush(c, layer, x1, y1, w, h, tool);
        }
      }
      adddirty(c, x1, y1, w, h);
    }
  }
  // The epilogue: an erasing stroke returns to the user's draw mode.
  if (!c->pointerinside) setpointertype(c, 0);
  // A negative value means that no draw mode was saved. The restore has to wait until here,
  // because the branches above still test the stroke's own mode.
  if (e->saveddrawmode >= 0) {
    c->drawmode = c->drawmodeword = e->saveddrawmode;
    e->saveddrawmode = -1;
  }
  c->redrawrequest |= 1;
}

namespace {

void recordlastop(canvasinstance* c, bool filled, LONG x1, LONG y1, LONG x2, LONG y2, const std::string& what) {
  drawengine* e = c->engine;
  lastoprecord& r = c->lastop;
  r.offsetx = r.offsety = 0;
  // The opacity is clamped before the shift, so it cannot spill out of the top byte.
  r.colour = (c->colour1 & 0xFFFFFFu) | (uint32_t(std::clamp<LONG>(c->colouropacity, 0, 255)) << 24);
  r.filled = filled;
  r.drawmode = c->drawmode;
  r.tool = c->tool;
  std::snprintf(r.description, sizeof r.description, "%s", what.c_str());
  r.minx = x1;
  r.miny = y1;
  r.maxx = x2;
  r.maxy = y2;
  // The brush and the polygons are stored as copies, because the next preview rebuilds e->polys
  // and the user may choose another brush.
  e->lastbrush.copyfrom(c->brush ? c->brush : &defaultbrush);
  e->lastpoints = e->points;
  r.count = LONG(e->lastpoints.size());
  e->lastpolys = e->polys;
  setself(c, MUIA_CANVAS_NOREPEAT, FALSE);
}

}  // namespace

bool buildshapepreview(canvasinstance* c) {
  drawengine* e = c->engine;
  const tooldef& t = toolof(c);
  if (!t.preview) return false;
  c->previewminx = c->width;
  c->previewminy = c->height;
  c->previewmaxx = c->previewmaxy = -1;
  // With no stroke under way, the preview is a single point at the pointer, which shows the brush
  // where it would draw.
  if (c->strokestate == 0) singlepoint(e->shape, c->curx, c->cury, c->speed, c->pressure);
  else t.preview(c);
  const LONG tool = std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1);
  buildcopies(c, tool == TOOL_DOT || tool == TOOL_PEN);
  c->previewminx = c->shapex1;
  c->previewminy = c->shapey1;
  c->previewmaxx = c->shapex2;
  c->previewmaxy = c->shapey2;
  // A box that ends left of and above the canvas has both maxima below zero and counts as nothing
  // to show. Other empty boxes are caught by the caller's comparison of the corners.
  return c->previewmaxx >= 0 || c->previewmaxy >= 0;
}

// The rendering's hook: the preview drawn into the scratch bitmap over the preview box.
bool shapepreview(canvasinstance* c, ULONG* colour) {
  if (!c->engine || !c->brush) return false;
  // In other modes the colour is left as the caller set it, and that value is used below.
  if (c->mode == CANVASMODE_DRAW) *colour = previewcolourof(c);
  if (!buildshapepreview(c)) return false;
  const LONG x0 = std::max<LONG>(c->previewminx, 0), y0 = std::max<LONG>(c->previewminy, 0);
  const LONG x1 = std::min(c->previewmaxx, c->width - 1), y1 = std::min(c->previewmaxy, c->height - 1);
  if (x0 > x1 || y0 > y1) return false;
  // The scratch bitmap has the canvas's size and grows only.
  if (!c->scratch || LONG(GetBitMapAttr(c->scratch, BMA_WIDTH)) < c->width ||
      LONG(GetBitMapAttr(c->scratch, BMA_HEIGHT)) < c->height) {
    FreeBitMap(c->scratch);
    c->scratch = AllocBitMap(c->width, c->height, 32, BMF_CLEAR | BMF_MINPLANES, canvasfriend(c));
    // The pointer stays null after a failed allocation, so the next preview tries again.
    if (!c->scratch) return false;
  }
  const LONG w = x1 - x0 + 1, h = y1 - y0 + 1;
  drawengine* e = c->engine;
  // The buffer covers only the box, so 10..19 by 5..9 takes 50 pixels. Clearing it each time
  // removes the previous preview.
  e->previewpixels.assign(size_t(w) * size_t(h), 0);
  const LONG tool = std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1);
  const bool grab = c->mode == CANVASMODE_GRABBRUSH;
  // The interior is drawn before the stroke, so the outline stays visible on top. A lone point
  // under the pointer is not filled.
  if (c->strokestate && tooltable[tool].fillable && c->filled)
    fillpreview(e->previewpixels.data(), x0, y0, w, h, e->polys, *colour);
  const bool own = !grab && c->drawmode == DRAWMODE_BRUSH && isimagebrush(c);
  strokepreview(e->previewpixels.data(), x0, y0, w, h, e->polys, tool, rastersettingsof(c, false), *colour, own);
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = c->scratch;
  // The buffer's first pixel goes to (x0, y0), so scratch and canvas positions agree. Only the box
  // is written, and pixels outside it may still hold an earlier preview; the clipped box stored
  // below tells which part is valid.
  WritePixelArray(e->previewpixels.data(), 0, 0, w * 4, &rp, x0, y0, w, h, RECTFMT_ARGB);
  c->previewminx = x0;
  c->previewminy = y0;
  c->previewmaxx = x1;
  c->previewmaxy = y1;
  return true;
}
