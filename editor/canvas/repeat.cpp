// The repeat of the last drawing operation and the draw-shape command.
#include <algorithm>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/drawengine.h"
#include "editor/canvas/render.h"
#include "editor/canvas/undo.h"
#include "frame/errorcode.h"
#include "frame/runtime.h"
#include "platform/intuition/intuition.h"

// Replays the operation recorded in lastop: its shape goes into the mask again and is applied with
// the recorded fill, draw mode, brush and colour. The flags keep current settings instead: 1 the
// draw mode, 2 the brush, 4 the colour. The canvas fields are only borrowed for the run and are
// put back at the end.
IPTR canvasrepeat(canvasinstance* c, MUIP_CANVAS_REPEATLASTDRAWOP* msg) {
  drawengine* e = c->engine;
  lastoprecord& r = c->lastop;
  if (!e || r.count < 0) {
    debugline("repeatlastdrawop() no entries!");
    canvasbeep(c);
    return 0;
  }
  canvaslayer* layer = activelayer(c);
  // Nothing has been replaced at this point, so leaving needs no restore.
  if (!layer) return 0;
  const LONG flags = LONG(msg->flags);
  const brushrecord* keptbrush = c->brush;
  const LONG keptfilled = c->filled, keptmode = c->drawmode;
  c->filled = r.filled;
  if (!(flags & 1)) c->drawmode = r.drawmode;
  // The default brush stands in when none was recorded, so the size comparison below has something
  // to measure against.
  const brushrecord* recorded = e->lastbrush.valid ? &e->lastbrush.record : &defaultbrush;
  if (!(flags & 2)) c->brush = recorded;
  // The current colour takes its top byte from colouropacity: colour1 0xFF112233 with opacity 128
  // gives 0x80112233.
  const uint32_t colour = (flags & 4)
                              ? (c->colour1 & 0xFFFFFFu) | (uint32_t(std::clamp<LONG>(c->colouropacity, 0, 255)) << 24)
                              : r.colour;
  const bool image = c->brush && c->brush->kind == BRUSHKIND_IMAGE;
  // An image brush in brush mode puts no stroke into the mask; stampimagebrush lays it down after
  // the mask is applied.
  const bool stroke = !((c->mode != CANVASMODE_GRABBRUSH && c->drawmode == DRAWMODE_BRUSH && image) ||
                        c->drawmode == DRAWMODE_UNAVAILABLE);
  LONG x1 = r.minx, y1 = r.miny, x2 = r.maxx, y2 = r.maxy;
  bool rendered = false;
  e->polys.clear();
  if (r.tool == TOOL_FILL) {
    if (UBYTE* m = strokemask(c, true)) {
      // A fill has no points to rasterise; it reuses the spans still held by the engine.
      if (r.filled) spanstomask(m, c->maskwidth, c->maskheight, e->spans, 0, 0, 0xFF);
      rendered = r.filled || stroke;
    }
  } else {
    const brushrecord* now = c->brush ? c->brush : &defaultbrush;
    // Another brush size touches another area: going from width 4 to 10 gives dx 6, so the box
    // grows by 6 on the left and right, within the picture, and the points shift by -3.
    const LONG dx = now->width - recorded->width, dy = now->height - recorded->height;
    x1 = std::max<LONG>(x1 - dx, 0);
    y1 = std::max<LONG>(y1 - dy, 0);
    x2 = std::min<LONG>(x2 + dx, c->width - 1);
    y2 = std::min<LONG>(y2 + dy, c->height - 1);
    // Moved points are clamped to 0 as they always were.
    for (LONG i = 0; i < e->lastpolys.records(); i++) e->polys.appendrecord(e->lastpolys.record(i), -dx / 2, -dy / 2, true);
    if (stroke || r.filled) {
      if (UBYTE* m = strokemask(c, false)) {
        const LONG tool = std::clamp<LONG>(r.tool, 0, TOOLCOUNT - 1);
        rendered = rastershape(m, c->maskwidth, c->maskheight, e->polys, r.offsetx, r.offsety, r.filled != 0, stroke,
                               tool, rastersettingsof(c, tool == TOOL_DOT || tool == TOOL_PEN));
      }
    }
  }
  const LONG w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w > 0 && h > 0) {
    if (c->drawmode == DRAWMODE_CLEAR || c->drawmode == DRAWMODE_ERASER) {
      if (rendered) applydrawmode(c, layer, x1, y1, w, h, colour);  // the erasing makes its own undo step
    } else {
      // The undo step must be pushed before any pixel of the layer changes.
      pushundo(c, UNDO_REPEAT, layer, x1, y1, w, h, r.description);
      if (rendered) applydrawmode(c, layer, x1, y1, w, h, colour);
      if (r.tool != TOOL_FILL && c->drawmode == DRAWMODE_BRUSH && image) stampimagebrush(c, layer, x1, y1, w, h, r.tool);
    }
    adddirty(c, x1, y1, w, h);
  }
  updateredraw(c);
  c->brush = keptbrush;
  c->filled = keptfilled;
  c->drawmode = c->drawmodeword = keptmode;
  return 0;
}

namespace {

// Sends one synthetic event through the object's own input method. A class of -1 and negative
// coordinates keep their sign on the way.
void feed(canvasinstance* c, LONG cls, LONG code, LONG x, LONG y) {
  DoMethod(c->obj, MUIM_CANVAS_INPUT, IPTR(SIPTR(cls)), IPTR(SIPTR(code)), 0, IPTR(SIPTR(x)), IPTR(SIPTR(y)));
}

constexpr LONG BUTTONS = 8, MOVE = 16;
constexpr LONG LEFTDOWN = 0x68, LEFTUP = 0xE8, RIGHTDOWN = 0x69, RIGHTUP = 0xE9;

// Turns points into the events of a mouse gesture. count is in points and p holds x, y pairs, so 3
// points read 6 LONGs. At least one point is required, which canvasdrawshape ensures.
void feedshape(canvasinstance* c, LONG tool, LONG count, const LONG* p) {
  auto px = [&](LONG i) { return p[2 * i]; };
  auto py = [&](LONG i) { return p[2 * i + 1]; };
  switch (tool) {
    case TOOL_DOT:
    case TOOL_PEN:
      // A single point becomes a press and a release at the same place with no move between.
      feed(c, BUTTONS, LEFTDOWN, px(0), py(0));
      for (LONG i = 1; i < count; i++) feed(c, MOVE, 0, px(i), py(i));
      feed(c, BUTTONS, LEFTUP, px(count - 1), py(count - 1));
      return;
    case TOOL_POLYGON:
    case TOOL_SPLINE:
      // Raised before the first event, so a list that is too short feeds nothing.
      if (count < 2) raisecode(errorcode("ENTR"));
      for (LONG i = 0; i < count; i++) {
        feed(c, BUTTONS, LEFTDOWN, px(i), py(i));
        feed(c, BUTTONS, LEFTUP, px(i), py(i));
      }
      // After a left click on each point, a right click on the last one completes the gesture.
      feed(c, BUTTONS, RIGHTDOWN, px(count - 1), py(count - 1));
      feed(c, BUTTONS, RIGHTUP, px(count - 1), py(count - 1));
      return;
    case TOOL_LINE:
    case TOOL_RECTANGLE:
    case TOOL_CIRCLE:
    case TOOL_ELLIPSE:
    case TOOL_ARROW:
    case TOOL_FILL:
      // These tools use the first two points; further ones are ignored.
      if (count < 2) raisecode(errorcode("ENTR"));
      feed(c, BUTTONS, LEFTDOWN, px(0), py(0));
      feed(c, MOVE, 0, px(1), py(1));
      feed(c, BUTTONS, LEFTUP, px(1), py(1));
      return;
    default: return;
  }
}

}  // namespace

IPTR canvasdrawshape(canvasinstance* c, MUIP_CANVAS_DRAWSHAPE* msg) {
  if (!msg->points || msg->count <= 0) return 0;
  const LONG tool = c->tool, filled = c->filled;
  const ULONG colour = c->colour1;
  nnsetself(c, MUIA_CANVAS_TOOL, IPTR(msg->tool));
  nnsetself(c, MUIA_CANVAS_FILLED, IPTR(msg->filled));
  // The top byte is forced to 0xFF: 0x00112233 becomes 0xFF112233.
  nnsetself(c, MUIA_CANVAS_COLOUR1, IPTR(ULONG(msg->colour) | 0xFF000000u));
  // Whatever is raised inside, the synthetic sequence ends and the settings come back.
  auto finish = [&] {
    // Sent first, while the shape's own tool, fill and colour are still set.
    feed(c, -1, 0, 0, 0);
    nnsetself(c, MUIA_CANVAS_TOOL, IPTR(tool));
    nnsetself(c, MUIA_CANVAS_FILLED, IPTR(filled));
    nnsetself(c, MUIA_CANVAS_COLOUR1, IPTR(colour));
  };
  try {
    // The cap of 16,777,216 points keeps the index 2 * i + 1 within a LONG.
    feedshape(c, LONG(msg->tool), LONG(std::min<SIPTR>(msg->count, SIPTR(1) << 24)), msg->points);
  } catch (const raisederror& err) {
    finish();
    // Too few points ends quietly with 0, the same result as success; other errors travel on once
    // the settings are back.
    if (err.code != errorcode("ENTR")) throw;
    return 0;
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return 0;
}
