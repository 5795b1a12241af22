// Input of the canvas: the window's events and synthetic ones turned into strokes and gestures.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/drawengine.h"
#include "editor/canvas/render.h"
#include "editor/canvas/tools.h"
#include "editor/canvas/view.h"
#include "editor/canvas/zoom.h"
#include "frame/runtime.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/mui.h"
#include "platform/timer/timer.h"
#include "platform/utility/utility.h"

namespace {

// A release code is its press code with bit 0x80 set: 0x69 becomes 0xE9.
constexpr UWORD SELECTUPCODE = 0xE8, MENUDOWNCODE = 0x69, MENUUPCODE = 0xE9;
constexpr UWORD KEY_WHEELUP = 0x7A, KEY_WHEELDOWN = 0x7B, KEY_PAGEUP = 0x48, KEY_PAGEDOWN = 0x49;
constexpr UWORD KEY_UP = 0x4C, KEY_DOWN = 0x4D, KEY_RIGHT = 0x4E, KEY_LEFT = 0x4F;

bool shifted(ULONG q) { return q & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT); }
bool alted(ULONG q) { return q & (IEQUALIFIER_LALT | IEQUALIFIER_RALT); }
bool controlled(ULONG q) { return q & IEQUALIFIER_CONTROL; }

uint64_t elapsedms() {
  EClockVal e{};
  const ULONG freq = ReadEClock(&e);
  const uint64_t ticks = (uint64_t(e.ev_hi) << 32) | e.ev_lo;
  // ReadEClock returns ticks per second, so this divides by whole ticks per millisecond; 709379
  // gives 709. The guard avoids dividing by zero below 1000. The rounding is harmless because
  // inputcore uses only differences.
  return freq >= 1000 ? ticks / (freq / 1000) : ticks;
}

// The arc tangent of (y, x) in radians with the single-precision constants; 0 for the zero vector.
double pointangle(double y, double x) {
  if (x == 0 && y == 0) return 0;
  return std::atan2(y, x) * (3.1415925 / 3.14159265358979323846);
}

// Only sets a mark: bit 1 asks for an update, bit 2 for a full redraw. inputcore turns the marks
// into a single MUI_Redraw when the event is done, so handlers may call this repeatedly.
void requestupdate(canvasinstance* c) { c->redrawrequest |= 1; }

// a - b + extra in 64 bits, held in the LONG range (synthetic points may lie anywhere).
LONG spanof(LONG a, LONG b, LONG extra) {
  // An extra of 1 makes the distance count both end pixels: from 4 to 10 is 10 - 4 + 1 = 7.
  return LONG(std::clamp<int64_t>(int64_t(a) - b + extra, INT32_MIN, INT32_MAX));
}

void addpoint(canvasinstance* c, LONG x, LONG y) {
  if (LONG(c->engine->points.size()) >= shapelimit(c->width, c->height)) return;  // the point is dropped
  // The point takes the speed and pressure held in the canvas, so inputcore must have updated both
  // before a handler gets here.
  c->engine->points.push_back({x, y, c->speed, c->pressure});
}

bool synthetic(canvasinstance* c) { return c->synthetic; }

// The pick-colour gesture: the screen's colour under the pointer.
void pickscreencolour(canvasinstance* c) {
  ULONG colour = 0;
  // _screen is valid only while the object is set up; otherwise the owner is told opaque black.
  if (c->setup) {
    Screen* s = _screen(c->obj);
    // Reads at the screen's own mouse position rather than the canvas position, so colours outside
    // the canvas can be picked as well.
    if (s) colour = ReadRGBPixel(&s->RastPort, s->MouseX, s->MouseY);
  }
  if (c->owner) DoMethod(c->owner, MUIM_PAINTCLASS_COLOURPICKED, 2, IPTR(colour | 0xFF000000u));
}

void choosepointer(canvasinstance* c) {
  LONG type = 6;
  if (c->mode == CANVASMODE_PICKCOLOUR) type = 3;
  else if ((c->mode == CANVASMODE_DRAW || c->mode == CANVASMODE_GRABBRUSH) &&
           (c->tool == TOOL_DOT || c->tool == TOOL_PEN))
    type = 8;
  setpointertype(c, type);
}

}  // namespace

void setpointertype(canvasinstance* c, LONG type) {
  if (type == c->pointertype) return;
  Window* w = c->setup ? _window(c->obj) : nullptr;
  // Leaves before the type is remembered, so a request made without a window is tried again on the
  // next call instead of being taken as done.
  if (!w) return;
  TagItem t[] = {{WA_PointerType, IPTR(type)}, {TAG_DONE, 0}};
  SetWindowPointerA(w, t);
  c->pointertype = type;
}

namespace {

// Start or extend the shape at (x, y).
void startshape(canvasinstance* c, LONG x, LONG y) {
  drawengine* e = c->engine;
  // The clamp keeps an out-of-range tool number inside the table.
  const tooldef& t = tooltable[std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1)];
  // In the drawing modes, state 0 means idle, 1 a stroke with the select button and 2 an erasing
  // stroke begun with the menu button. Other modes use 1 just to remember that the button is down.
  if (c->strokestate == 0) {
    c->curx = c->startx = x;
    c->cury = c->starty = y;
    c->strokestate = 1;
    e->points.clear();
    e->shape.clear();
    if (t.recordpress) addpoint(c, x, y);
    return;
  }
  if (t.clicked) {
    // For tools built from clicks, a press within 5 pixels of the start on both axes finishes the
    // shape. With a start of (100, 100), (104, 97) finishes it and (106, 100) adds a point.
    if (std::labs(long(x) - c->startx) <= 5 && std::labs(long(y) - c->starty) <= 5 && !e->points.empty()) {
      commitshape(c);
    } else {
      addpoint(c, x, y);
    }
  }
}

// Publishes the pointer position, then lets the current mode act on it. selectup and menudown also
// call this after ending a mode, so that the hover state is brought up to date under the mode that
// follows.
void mousemove(canvasinstance* c, LONG x, LONG y, bool over) {
  // Without an active layer, a running stroke is dropped and not committed.
  if (!activelayer(c)) {
    // No pointer status without a layer; the mode's own handling still follows.
    if (c->strokestate) { c->strokestate = 0; requestupdate(c); }
    if (c->pointerinside) { c->pointerinside = FALSE; requestupdate(c); }
  } else if (over) {
    canvaslayer* l = activelayer(c);
    setself(c, MUIA_CANVAS_POINTERX, IPTR(SIPTR(x)));
    setself(c, MUIA_CANVAS_POINTERY, IPTR(SIPTR(y)));
    // The canvas position is made relative to the layer before reading; a layer without a rastport
    // reports 0.
    setself(c, MUIA_CANVAS_PIXEL, l->rastport ? ReadRGBPixel(l->rastport, x - l->x, y - l->y) : 0);
    if (!c->pointerinside) {
      c->pointerinside = TRUE;
      // The pointer type is chosen on entry, not on each move within the picture.
      choosepointer(c);
    }
  } else {
    // A stroke dragged off the picture keeps its pointer type.
    if (c->strokestate == 0) setpointertype(c, 0);
    if (c->pointerinside) {
      c->pointerinside = FALSE;
      requestupdate(c);
    }
  }
  switch (c->mode) {
    case CANVASMODE_PICKCOLOUR:
      // With the button held, the colour follows the pointer outside the picture too; over matters
      // only for hovering.
      if (c->strokestate) pickscreencolour(c);
      else if (over) { c->curx = x; c->cury = y; requestupdate(c); }
      return;
    case CANVASMODE_DRAW:
    case CANVASMODE_GRABBRUSH:
      if (c->strokestate) {
        const LONG dw = spanof(x, c->startx, 1), dh = spanof(y, c->starty, 1);
        c->dragwidth = dw;
        c->dragheight = dh;
        c->dragdiagonal = std::sqrt(double(dw) * dw + double(dh) * dh);
        // Working from absolute sizes keeps the angle in 0..90, measured from the horizontal: a
        // flat, wide drag comes out close to 0 and equal sides give 45. The factor 57.29578
        // converts radians to degrees.
        c->dragangle = 90.0 - pointangle(std::abs(double(dw)), std::abs(double(dh))) * 57.29578;
        setself(c, MUIA_CANVAS_DRAGWIDTH, IPTR(SIPTR(dw)));
        setself(c, MUIA_CANVAS_DRAGHEIGHT, IPTR(SIPTR(dh)));
        float f = float(c->dragdiagonal);
        IPTR bits = 0;
        // Attributes carry an integer, so the float's bit pattern is copied into it. A cast would
        // lose the fraction, and whoever reads the attribute has to copy the bits back the same
        // way.
        std::memcpy(&bits, &f, sizeof f);
        setself(c, MUIA_CANVAS_DRAGDIAGONAL, bits);
        setself(c, MUIA_CANVAS_SPEED, IPTR(SIPTR(c->speed)));
        f = float(c->dragangle);
        bits = 0;
        std::memcpy(&bits, &f, sizeof f);
        setself(c, MUIA_CANVAS_DRAGANGLE, bits);
        const tooldef& t = tooltable[std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1)];
        // Compared with the previous position, so this must stay ahead of the assignments to curx
        // and cury. An event without movement adds no point.
        if ((x != c->curx || y != c->cury) && t.recordmove) addpoint(c, x, y);
        c->curx = x;
        c->cury = y;
        requestupdate(c);
      } else if (over) {
        c->curx = x;
        c->cury = y;
        requestupdate(c);
      }
      return;
    case CANVASMODE_BRUSHRESIZE:
      if (c->strokestate) {
        c->curx = x;
        c->cury = y;
        const brushrecord* b = c->savedbrush ? c->savedbrush : &defaultbrush;
        // The drag distance is added to the brush's own size: a 20 pixel wide brush dragged from
        // 100 to 130 becomes 50 wide. Dragging far the other way makes the value negative;
        // selectup takes the absolute value.
        const LONG w = spanof(x, c->startx, b->width), h = spanof(y, c->starty, b->height);
        LONG rw = w, rh = h;
        if (c->keepaspect && b->width > 0 && b->height > 0) {
          // The longer side decides and the other follows the brush's proportions. For a 20 x 10
          // brush at w 50 and h 15, the height becomes 50 * 10 / 20 = 25.
          if (std::labs(w) > std::labs(h)) rh = LONG(std::lround(double(w) * b->height / b->width));
          else rw = LONG(std::lround(double(h) * b->width / b->height));
        }
        c->resizewidth = rw;
        c->resizeheight = rh;
        c->dragdiagonal = std::sqrt(double(w) * w + double(h) * h);
        setself(c, MUIA_CANVAS_DRAGWIDTH, IPTR(SIPTR(w)));
        setself(c, MUIA_CANVAS_DRAGHEIGHT, IPTR(SIPTR(h)));
        requestupdate(c);
        return;
      }
      break;
    case CANVASMODE_BRUSHROTATE:
      if (c->strokestate) {
        const LONG dw = spanof(x, c->startx, 1), dh = spanof(y, c->starty, 1);
        // The result grows clockwise on screen: a drag to the right gives about 0, straight down
        // about 90, and equal distances right and down 45. Straight up comes out near -90 and is
        // lifted to about 270 by the next line, so the angle stays in 0..359.
        LONG a = LONG(90 - std::lround(pointangle(dw, dh) * 57.29578)) % 360;
        if (a < 0) a += 360;
        c->rotateangle = a;
        float f = float(a);
        IPTR bits = 0;
        std::memcpy(&bits, &f, sizeof f);
        setself(c, MUIA_CANVAS_DRAGANGLE, bits);
        requestupdate(c);
        return;
      }
      break;
    case CANVASMODE_MAGNIFIER:
      if (over) {
        // Centres the visible box on the pointer, held within the picture.
        LONG mx = std::max<LONG>(0, x - c->navviswidth / 2), my = std::max<LONG>(0, y - c->navvisheight / 2);
        if (mx + c->navviswidth > c->width) mx = c->width - c->navviswidth - 1;
        if (my + c->navvisheight > c->height) my = c->height - c->navvisheight - 1;
        // If the visible box is larger than the picture, the corrections above turn negative; this
        // brings them back to 0.
        c->navx = std::max<LONG>(mx, 0);
        c->navy = std::max<LONG>(my, 0);
        requestupdate(c);
        return;
      }
      break;
    default: break;
  }
  // Reached by the remaining modes, and by resize and rotate before their button is pressed: they
  // only track the position.
  if (over) {
    c->curx = x;
    c->cury = y;
    requestupdate(c);
  }
}

IPTR selectdown(canvasinstance* c, LONG x, LONG y, bool over) {
  // A press beside the picture starts nothing and returns 0, so canvashandleevent does not eat it.
  if (!over) return 0;
  switch (c->mode) {
    case CANVASMODE_PICKCOLOUR:
      c->strokestate = 1;
      pickscreencolour(c);
      break;
    case CANVASMODE_DRAW:
    case CANVASMODE_GRABBRUSH: startshape(c, x, y); break;
    case CANVASMODE_BRUSHRESIZE:
      c->strokestate = 1;
      c->startx = x;
      c->starty = y;
      break;
    case CANVASMODE_BRUSHROTATE: {
      const brushrecord* b = c->savedbrush ? c->savedbrush : &defaultbrush;
      c->strokestate = 1;
      // The pivot is put one brush width to the left of the press, so the rotation starts near 0
      // degrees instead of jumping with the first small movement.
      c->startx = spanof(x, b->width, 0);
      c->starty = y;
      // Sets the angle straight away, so that a release without any movement still finds a value
      // from this gesture.
      mousemove(c, x, y, over);
      break;
    }
    // Placing and magnifying only note the press here; selectup finishes them.
    default: c->strokestate = 1; break;
  }
  requestupdate(c);
  return 1;
}

IPTR selectup(canvasinstance* c, LONG x, LONG y, bool over) {
  // Ignores a release whose press did not start anything, such as one beside the picture.
  if (!c->strokestate) return 0;
  switch (c->mode) {
    case CANVASMODE_PICKCOLOUR:
      endpickcolour(c);
      mousemove(c, x, y, over);
      break;
    case CANVASMODE_PLACECENTRE:
      c->symx = x;
      c->symy = y;
      // The mode is ended before mousemove runs, so the move is handled by the mode that follows
      // rather than by this one.
      endplacecentre(c);
      mousemove(c, x, y, over);
      break;
    case CANVASMODE_PLACEGRID:
      if (c->gridwidth > 0 && c->gridheight > 0) {
        // Brings the origin into the first cell for negative positions as well: x -3 with a width
        // of 16 gives -3, then 13, then 13. The test above guards against division by zero.
        c->gridx = ((x % c->gridwidth) + c->gridwidth) % c->gridwidth;
        c->gridy = ((y % c->gridheight) + c->gridheight) % c->gridheight;
      }
      endplacegrid(c);
      mousemove(c, x, y, over);
      break;
    case CANVASMODE_MAGNIFIER:
      endmagnifier(c, false);
      mousemove(c, x, y, over);
      break;
    case CANVASMODE_BRUSHRESIZE: {
      const LONG w = std::labs(c->resizewidth), h = std::labs(c->resizeheight);
      const brushrecord* b = c->savedbrush ? c->savedbrush : &defaultbrush;
      // A round brush is reported by half its width: a width of 50 gives size 25.
      const LONG size = b->kind == BRUSHKIND_ROUND ? w / 2 : w;
      c->brush = c->savedbrush;
      if (c->owner) DoMethod(c->owner, MUIM_PAINTCLASS_BRUSHOP, 19, IPTR(SIPTR(size)), IPTR(SIPTR(w)), IPTR(SIPTR(h)));
      endbrushresize(c);
      mousemove(c, x, y, over);
      requestupdate(c);
      break;
    }
    case CANVASMODE_BRUSHROTATE: {
      // The angle is taken before endbrushrotate ends the gesture. Unlike the resize, the owner
      // hears of the result only after the mode has ended.
      const LONG angle = LONG(std::lround(c->rotateangle));
      endbrushrotate(c);
      mousemove(c, x, y, over);
      requestupdate(c);
      if (c->owner) DoMethod(c->owner, MUIM_PAINTCLASS_BRUSHOP, 13, IPTR(SIPTR(angle)));
      break;
    }
    case CANVASMODE_DRAW:
    case CANVASMODE_GRABBRUSH:
      // A tool built from clicks stays open after the release and is finished by a later press, in
      // startshape or menudown.
      if (!tooltable[std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1)].clicked) commitshape(c);
      break;
    default: break;
  }
  return 1;
}

IPTR menudown(canvasinstance* c, LONG x, LONG y, bool over) {
  // In these modes the menu button cancels: centre and grid end without symx, symy, gridx or gridy
  // being written, and no brush operation is sent. The result 0 leaves the event uneaten.
  switch (c->mode) {
    case CANVASMODE_PICKCOLOUR: endpickcolour(c); mousemove(c, x, y, over); return 0;
    case CANVASMODE_PLACECENTRE: endplacecentre(c); mousemove(c, x, y, over); return 0;
    case CANVASMODE_PLACEGRID: endplacegrid(c); mousemove(c, x, y, over); return 0;
    case CANVASMODE_BRUSHRESIZE: endbrushresize(c); mousemove(c, x, y, over); return 0;
    case CANVASMODE_BRUSHROTATE: endbrushrotate(c); mousemove(c, x, y, over); return 0;
    case CANVASMODE_MAGNIFIER: endmagnifier(c, true); mousemove(c, x, y, over); return 0;
    default: break;
  }
  drawengine* e = c->engine;
  ULONG secs = 0, micros = 0;
  CurrentTime(&secs, &micros);
  if (DoubleClick(c->menuclicksecs, c->menuclickmicros, secs, micros)) {
    // A double click moves an erasing stroke to state 1, so the branch below handles it: a shape
    // built from clicks takes this press as its last point and is committed.
    if (c->strokestate == 2) c->strokestate = 1;
  } else {
    c->menuclicksecs = secs;
    c->menuclickmicros = micros;
  }
  const bool clicked = tooltable[std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1)].clicked;
  // The menu button pressed during a select-button stroke either completes a shape built from
  // clicks or abandons the stroke. When abandoning, the state is not reset here; the menuup that
  // follows does it.
  if (c->strokestate == 1) {
    if (over && clicked) {
      addpoint(c, x, y);
      commitshape(c);
    } else {
      // Gives the user's draw mode back if an erasing stroke had replaced it; -1 marks it as
      // restored, so it cannot be applied twice.
      if (e->saveddrawmode >= 0) {
        c->drawmode = c->drawmodeword = e->saveddrawmode;
        e->saveddrawmode = -1;
      }
      e->points.clear();
      if (c->mode == CANVASMODE_GRABBRUSH) endgrabbrush(c, nullptr, 0, 0);
    }
    requestupdate(c);
    return 1;
  }
  if (c->strokestate == 0) {
    if (!over) return 0;
    // The order counts here: the draw mode has to be saved before Clear overwrites it, and state 2
    // has to be set after startshape, which sets the state to 1.
    e->saveddrawmode = WORD(c->drawmode);
    startshape(c, x, y);
    c->drawmode = c->drawmodeword = DRAWMODE_CLEAR;
    c->strokestate = 2;
    requestupdate(c);
    return 1;
  }
  // Stroke state 2: a further point of an erasing polygon or spline, or the end of the stroke.
  if (clicked) {
    if (std::labs(long(x) - c->startx) <= 5 && std::labs(long(y) - c->starty) <= 5 && !e->points.empty()) {
      commitshape(c);
    } else {
      addpoint(c, x, y);
    }
  } else {
    commitshape(c);
  }
  return 1;
}

IPTR menuup(canvasinstance* c) {
  if (c->strokestate == 1) {
    c->strokestate = 0;
    requestupdate(c);
    return 0;
  }
  if (c->strokestate == 2) {
    // An erasing shape built from clicks outlives the release, just as a drawn one does in
    // selectup.
    if (!tooltable[std::clamp<LONG>(c->tool, 0, TOOLCOUNT - 1)].clicked) {
      commitshape(c);
      c->brush = c->savedbrush;
      c->strokestate = 0;
      requestupdate(c);
    }
  }
  return 0;
}

void zoomto(canvasinstance* c, LONG step, bool keeppointer, LONG viewx, LONG viewy) {
  // Callers may step past either end; the clamp settles it, and an unchanged step returns without
  // a redraw.
  step = std::clamp<LONG>(step, 0, ZOOMSTEP_MAX);
  if (step == c->zoomstep) return;
  const LONG oldzoom = c->zoom, newzoom = zoomlevel(step);
  LONG left = c->left, top = c->top;
  if (keeppointer) {
    // Keeps the canvas pixel under the pointer in place. If the pointer is 200 canvas pixels from
    // the left edge at the old zoom and 100 at the new, left moves by 100.
    left += zoomunscale(viewx, oldzoom) - zoomunscale(viewx, newzoom);
    top += zoomunscale(viewy, oldzoom) - zoomunscale(viewy, newzoom);
  }
  c->zoomstep = WORD(step);
  c->zoom = newzoom;
  viewgeometry(c);
  viewclamp(c, left, top, true);
  // The zoom fields already hold their new values; the guard is up only while the two attributes
  // are set and has to come down again afterwards.
  c->notifyguard = TRUE;
  setself(c, MUIA_CANVAS_ZOOM, IPTR(c->zoom));
  setself(c, MUIA_CANVAS_ZOOMINDEX, IPTR(c->zoomstep));
  c->notifyguard = FALSE;
  c->redrawrequest |= 2;
}

void rawkey(canvasinstance* c, UWORD code, ULONG qualifier, LONG objx, LONG objy, LONG viewx, LONG viewy) {
  auto scrollby = [&](LONG dx, LONG dy) {
    viewclamp(c, c->left + dx, c->top + dy, true);
    requestupdate(c);
  };
  switch (code) {
    case KEY_WHEELUP:
    case KEY_WHEELDOWN: {
      // A wheel event can arrive with the pointer elsewhere in the window, so positions outside
      // the view are ignored.
      if (objx < 0 || objy < 0 || objx > c->viewwidth || objy > c->viewheight) return;
      // The scroll distance shrinks as the zoom step rises: step 4 scrolls by 28, step 10 by 22.
      const LONG amount = 32 - c->zoomstep, sign = code == KEY_WHEELUP ? -1 : 1;
      if (alted(qualifier)) { scrollby(sign * amount, 0); return; }
      if (controlled(qualifier)) { scrollby(0, sign * amount); return; }
      // Stands after the scroll cases, so a fitted view refuses wheel zoom but still takes the Alt
      // and Control scrolling.
      if (c->fit) return;
      LONG step = c->zoomstep;
      // A plain notch moves to the next even step, 5 to 6 and then 8, while Shift moves by one.
      // Overshooting the top is caught by the clamp in zoomto.
      if (code == KEY_WHEELUP && step < ZOOMSTEP_MAX) step += shifted(qualifier) ? 1 : (step % 2 ? 1 : 2);
      else if (code == KEY_WHEELDOWN && step > 0) step -= shifted(qualifier) ? 1 : (step % 2 ? 1 : 2);
      zoomto(c, step, true, viewx, viewy);
      return;
    }
    case KEY_PAGEUP:
      if (!c->fit && c->zoomstep < ZOOMSTEP_MAX) zoomto(c, c->zoomstep + 1, false, 0, 0);
      return;
    case KEY_PAGEDOWN:
      if (!c->fit && c->zoomstep > 0) zoomto(c, c->zoomstep - 1, false, 0, 0);
      return;
    // Cursor keys scroll by 1, with Shift by 5, and with Control go to the picture's edge; left
    // and right also have an Alt step of 20.
    case KEY_UP:
      if (shifted(qualifier)) scrollby(0, -5);
      else if (controlled(qualifier)) { viewclamp(c, c->left, 0, true); requestupdate(c); }
      else scrollby(0, -1);
      return;
    case KEY_DOWN:
      if (shifted(qualifier)) scrollby(0, 5);
      else if (controlled(qualifier)) { viewclamp(c, c->left, c->height - c->visheight, true); requestupdate(c); }
      else scrollby(0, 1);
      return;
    case KEY_LEFT:
      if (alted(qualifier)) scrollby(-20, 0);
      else if (shifted(qualifier)) scrollby(-5, 0);
      else if (controlled(qualifier)) { viewclamp(c, 0, c->top, true); requestupdate(c); }
      else scrollby(-1, 0);
      return;
    case KEY_RIGHT:
      if (alted(qualifier)) scrollby(20, 0);
      else if (shifted(qualifier)) scrollby(5, 0);
      else if (controlled(qualifier)) { viewclamp(c, c->width - c->viswidth, c->top, true); requestupdate(c); }
      else scrollby(1, 0);
      return;
    default: return;
  }
}

LONG tabletpressure(IntuiMessage* im) {
  auto* eim = reinterpret_cast<ExtIntuiMessage*>(im);
  // A result of -1 means no tablet data, upon which inputcore keeps the last pressure.
  if (!im || !eim->eim_TabletData) return -1;
  TabletData* td = eim->eim_TabletData;
  // A missing pressure tag reads as 0. A raw value of 0x40000000 becomes 128 and 0x7FFFFFFF
  // becomes 255; negative values are clamped to 0.
  const LONG raw = LONG(GetTagData(TABLETA_Pressure, 0, td->td_TagList));
  debugline(im->Class == IDCMP_MOUSEBUTTONS ? "MOUSEBUTTONS tablet %ld %ld - %ld %ld - %ld %ld - pressure: %08.8lx\n"
                                            : "tablet %ld %ld - %ld %ld - %ld %ld - pressure: %08.8lx -> \n",
            LONG(td->td_XFraction), LONG(td->td_YFraction), LONG(td->td_TabletX), LONG(td->td_TabletY),
            LONG(td->td_RangeX), LONG(td->td_RangeY), raw);
  // The full signed range onto the modifiers' 0..255 scale.
  return std::clamp<LONG>(raw >> 23, 0, 255);
}

// The input core: one event at canvas position (x, y).
IPTR inputcore(canvasinstance* c, ULONG cls, UWORD code, ULONG qualifier, LONG objx, LONG objy, LONG viewx,
               LONG viewy, IntuiMessage* im) {
  // Works in a fixed order: position, speed, pressure, handler, redraw. Recorded points copy speed
  // and pressure, so both have to be current before a handler runs.
  LONG x, y;
  bool over;
  // Synthetic events already carry canvas coordinates and count as over the picture wherever they
  // lie, so they are neither converted nor clamped.
  if (c->synthetic) {
    x = viewx;
    y = viewy;
    over = true;
  } else {
    over = overpicture(c, objx, objy);
    x = canvasxof(c, objx);
    y = canvasyof(c, objy);
    // The last view pixel maps to the last canvas pixel, never one past it.
    if (over) {
      x = std::clamp<LONG>(x, 0, c->width - 1);
      y = std::clamp<LONG>(y, 0, c->height - 1);
    }
  }
  const uint64_t now = elapsedms();
  // The absolute difference keeps the unsigned subtraction from wrapping if the clock reads lower
  // than last time.
  const uint64_t dt = now > c->speedtime ? now - c->speedtime : c->speedtime - now;
  // Events less than 10 ms apart keep the previous speed and reference point, which also rules out
  // dividing by zero.
  if (dt >= 10) {
    const double dx = double(x) - c->speedx, dy = double(y) - c->speedy;
    // Speed is in canvas pixels per 100 ms: 30 pixels in 20 ms give 30 * 100 / 20 = 150.
    c->speed = LONG(int64_t(std::llround(std::sqrt(dx * dx + dy * dy))) * 100 / int64_t(dt));
    c->speedtime = now;
    c->speedx = x;
    c->speedy = y;
  }
  IPTR result = 0;
  if (cls == IDCMP_RAWKEY) {
    rawkey(c, code, qualifier, objx, objy, viewx, viewy);
    mousemove(c, x, y, over);
  } else if (cls == IDCMP_MOUSEBUTTONS) {
    const LONG p = tabletpressure(im);
    if (p >= 0) c->pressure = p;
    if (code == SELECTDOWN) result = selectdown(c, x, y, over);
    else if (code == SELECTUPCODE) result = selectup(c, x, y, over);
    else if (code == MENUDOWNCODE) result = menudown(c, x, y, over);
    else if (code == MENUUPCODE) result = menuup(c);
  } else if (cls == IDCMP_MOUSEMOVE) {
    const LONG p = tabletpressure(im);
    if (p >= 0) c->pressure = p;
    mousemove(c, x, y, over);
  }
  // A full redraw takes precedence and clears the update request with it, so one event leads to at
  // most one of these two redraws.
  if (c->redrawrequest & 2) {
    c->redrawrequest = 0;
    MUI_Redraw(c->obj, MADF_DRAWOBJECT);
  } else if (c->redrawrequest == 1) {
    c->redrawrequest = 0;
    MUI_Redraw(c->obj, MADF_DRAWUPDATE);
  }
  return result;
}

// The qualifier constraints on a position; brush-resize mode sets the keep-aspect flag instead.
void constrain(canvasinstance* c, ULONG qualifier, LONG* objx, LONG* objy, LONG* viewx, LONG* viewy, bool real) {
  if (real && c->mode == CANVASMODE_BRUSHRESIZE) {
    // The brush being resized is the saved one; the current one is the 1 x 1 stand-in.
    const brushrecord* b = c->savedbrush ? c->savedbrush : &defaultbrush;
    // Brushes other than image brushes keep their proportions whether or not Shift is held.
    c->keepaspect = WORD(shifted(qualifier) || b->kind != BRUSHKIND_IMAGE);
    return;
  }
  // Shift holds the row and Control the column of the previous event. The callers store the
  // constrained position as the previous one, so the line stays put for as long as the key is
  // down. Alt and the left command key copy one coordinate to the other, and the first key matched
  // here wins.
  if (shifted(qualifier)) {
    *objy = c->prevobjy;
    *viewy = c->prevviewy;
  } else if (controlled(qualifier)) {
    *objx = c->prevobjx;
    *viewx = c->prevviewx;
  } else if (alted(qualifier)) {
    *objx = *objy;
    *viewx = *viewy;
  } else if (qualifier & IEQUALIFIER_LCOMMAND) {
    *objy = *objx;
    *viewy = *viewx;
  }
}

}  // namespace

IPTR canvashandleevent(canvasinstance* c, MUIP_HandleEvent* msg) {
  IntuiMessage* im = msg->imsg;
  // Real events are ignored while synthetic input is on, so the two cannot mix in one stroke.
  if (!im || c->synthetic || !c->engine) return 0;
  LONG objx = im->MouseX - _mleft(c->obj), objy = im->MouseY - _mtop(c->obj);
  LONG viewx = objx - c->offsetx, viewy = objy - c->offsety;
  constrain(c, im->Qualifier, &objx, &objy, &viewx, &viewy, true);
  const IPTR r = inputcore(c, im->Class, im->Code, im->Qualifier, objx, objy, viewx, viewy, im);
  // Stores the position after constrain has changed it; storing the raw one would let a held line
  // drift with the pointer.
  c->prevobjx = objx;
  c->prevobjy = objy;
  c->prevviewx = viewx;
  c->prevviewy = viewy;
  return r ? MUI_EventHandlerRC_Eat : 0;
}

IPTR canvasinput(canvasinstance* c, MUIP_CANVAS_INPUT* msg) {
  if (!c->engine) return 0;
  // A negative class ends synthetic input and lets the window's events through again; until then
  // each call keeps them shut out.
  if (msg->cls < 0) {
    c->synthetic = FALSE;
    return 0;
  }
  c->synthetic = TRUE;
  LONG x = LONG(msg->x), y = LONG(msg->y), vx = x, vy = y;
  constrain(c, ULONG(msg->qualifier), &x, &y, &vx, &vy, false);
  // No IntuiMessage is passed, so synthetic strokes use whatever pressure the canvas already
  // holds.
  inputcore(c, ULONG(msg->cls), UWORD(msg->code), ULONG(msg->qualifier), x, y, vx, vy, nullptr);
  c->prevobjx = x;
  c->prevobjy = y;
  c->prevviewx = vx;
  c->prevviewy = vy;
  return 0;
}
