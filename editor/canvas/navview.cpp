// navviewclass: the navigator's detail view of the canvas composite.
#include "editor/canvas/navview.h"

#include <algorithm>

#include "editor/canvas/canvasclass.h"
#include "editor/canvas/zoom.h"
#include "frame/context.h"
#include "frame/startup.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/mui.h"
#include "platform/mui/window.h"
#include "platform/utility/utility.h"

namespace {

// The Shift and Alt masks hold two bits each, so a test with & matches either key of the pair.
constexpr UWORD SHIFTQUALS = 0x0003, ALTQUALS = 0x0030, CONTROLQUAL = 0x0008, LEFTAMIGA = 0x0040;

struct navviewdata {
  // The step and its percentage. setzoom sets both together, and the drawing and coordinate code
  // reads only the percentage.
  LONG zoomindex;
  LONG zoom;
  RastPort* source;
  // Size of the object's inner area in screen pixels, whereas viswidth and visheight count canvas
  // pixels.
  LONG innerwidth, innerheight;
  LONG offsetx, offsety;
  LONG canvaswidth, canvasheight;
  // Size of the scaled picture in screen pixels. Rounding can make it a little larger than the
  // inner area, so drawing takes the smaller of the two.
  LONG shownwidth, shownheight;
  // Pointer position at the previous event, relative to the picture's corner; a drag measures its
  // movement from here.
  LONG lastx, lasty;
  WORD leftheld;
  WORD overpicture;
  Object* canvas;
  LONG left, top;
  LONG viswidth, visheight;
  // Owns its destination bitmap, which geometry replaces and navfree releases.
  BitScaleArgs scale;
  MUI_EventHandlerNode events;
  LONG pointertype;
  WORD eventsinstalled;
};

// If hi is below lo, lo wins, so std::clamp never gets a reversed range. With a canvas width of 0
// and viswidth 1, hi is -1 and the result is 0.
LONG clampto(int64_t v, LONG lo, LONG hi) { return LONG(std::clamp<int64_t>(v, lo, std::max(lo, hi))); }

// Derives the sizes from the inner area, zoom and canvas size, and makes a new scaling bitmap.
// Callers run clampview straight afterwards, because a changed viswidth or visheight moves the
// limits for left and top.
void geometry(Object* obj, navviewdata* d) {
  d->innerwidth = std::max<LONG>(0, _mwidth(obj));
  d->innerheight = std::max<LONG>(0, _mheight(obj));
  // At least 1, so that scaling never gets an empty source, and at most the canvas size, so that
  // it doesn't read past the picture.
  d->viswidth = clampto(zoomunscale(d->innerwidth, d->zoom), 1, std::max<LONG>(1, d->canvaswidth));
  d->visheight = clampto(zoomunscale(d->innerheight, d->zoom), 1, std::max<LONG>(1, d->canvasheight));
  BitScaleArgs& s = d->scale;
  // The old bitmap is released before the reset below, which would drop the only pointer to it.
  FreeBitMap(s.bsa_DestBitMap);
  s = BitScaleArgs{};
  s.bsa_SrcX = UWORD(d->left);
  s.bsa_SrcY = UWORD(d->top);
  s.bsa_SrcWidth = UWORD(d->viswidth);
  s.bsa_SrcHeight = UWORD(d->visheight);
  s.bsa_XSrcFactor = s.bsa_YSrcFactor = 100;
  s.bsa_XDestFactor = s.bsa_YDestFactor = UWORD(d->zoom);
  // ScalerDiv gives the size that BitMapScale will produce for the same factors, so the bitmap
  // fits its output. 100 canvas pixels at 300 percent give 300.
  d->shownwidth = ScalerDiv(UWORD(d->viswidth), UWORD(d->zoom), 100);
  d->shownheight = ScalerDiv(UWORD(d->visheight), UWORD(d->zoom), 100);
  MUI_RenderInfo* mri = muiRenderInfo(obj);
  s.bsa_DestBitMap = AllocBitMap(d->shownwidth, d->shownheight, 32, BMF_CLEAR | BMF_DISPLAYABLE | BMF_MINPLANES,
                                 mri ? mri->mri_ScreenBitMap : nullptr);
  // Centres a picture smaller than the inner area: 300 inside and 200 shown give an offset of 50.
  // A larger picture starts at the edge.
  d->offsetx = d->innerwidth >= d->shownwidth ? (d->innerwidth - d->shownwidth) / 2 : 0;
  d->offsety = d->innerheight >= d->shownheight ? (d->innerheight - d->shownheight) / 2 : 0;
}

// Needs viswidth and visheight to be current. With a canvas width of 640 and 100 visible, a
// request for 700 ends at 540. The scaler's source corner is updated with it, or the scaled
// picture would lag behind left and top.
void clampview(navviewdata* d, LONG x, LONG y) {
  d->left = clampto(x, 0, d->canvaswidth - d->viswidth);
  d->top = clampto(y, 0, d->canvasheight - d->visheight);
  d->scale.bsa_SrcX = UWORD(d->left);
  d->scale.bsa_SrcY = UWORD(d->top);
}

// Silent until navupdate has supplied a canvas. The sizes sent are screen pixels, the position
// canvas pixels and the zoom a percentage.
void tellcanvas(navviewdata* d) {
  if (d->canvas)
    DoMethod(d->canvas, MUIM_CANVAS_UPDATENAVIGATOR, d->left, d->top, d->innerwidth, d->innerheight, d->zoom);
}

// Remembers the last type set, so repeated mouse moves don't set the same pointer again. The
// starting value of -1 lets the first request through.
void setpointer(Object* obj, navviewdata* d, LONG type) {
  Window* w = _window(obj);
  if (!w || type == d->pointertype) return;
  TagItem t[] = {{WA_PointerType, IPTR(type)}, {TAG_DONE, 0}};
  SetWindowPointerA(w, t);
  d->pointertype = type;
}

// Changes only the step and percentage; the caller must run geometry and clampview before the next
// draw.
void setzoom(navviewdata* d, LONG index) {
  d->zoomindex = std::clamp<LONG>(index, 0, ZOOMSTEP_MAX);
  d->zoom = zoomlevel(d->zoomindex);
}

IPTR navnew(IClass* cl, Object* obj, opSet* msg) {
  Object* self = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
  if (!self) return 0;
  auto* d = INST_DATA<navviewdata>(cl, self);
  setzoom(d, 15);
  d->pointertype = -1;
  d->events.ehn_Priority = 0;
  d->events.ehn_Flags = 0;
  d->events.ehn_Object = self;
  // Naming this class makes MUI deliver the events to this dispatcher rather than to a subclass of
  // it.
  d->events.ehn_Class = cl;
  d->events.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY;
  return IPTR(self);
}

IPTR navset(IClass* cl, Object* obj, opSet* msg) {
  auto* d = INST_DATA<navviewdata>(cl, obj);
  for (const TagItem* state = msg->ops_AttrList; const TagItem* t = NextTagItem(&state);) {
    LONG v = LONG(SIPTR(t->ti_Data));
    switch (t->ti_Tag) {
      case MUIA_NAVVIEW_LEFT:
      case MUIA_NAVVIEW_TOP:
        if (t->ti_Tag == MUIA_NAVVIEW_LEFT) d->left = v;
        else d->top = v;
        // Each tag is worked through to the redraw by itself, so a list with both left and top
        // clamps, reports and draws twice.
        geometry(obj, d);
        clampview(d, d->left, d->top);
        tellcanvas(d);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        break;
      case MUIA_NAVVIEW_ZOOM:
        setzoom(d, v);
        geometry(obj, d);
        clampview(d, d->left, d->top);
        tellcanvas(d);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        break;
      default: break;
    }
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR navget(IClass* cl, Object* obj, opGet* msg) {
  auto* d = INST_DATA<navviewdata>(cl, obj);
  switch (msg->opg_AttrID) {
    case MUIA_NAVVIEW_LEFT: *msg->opg_Storage = IPTR(d->left); return TRUE;
    case MUIA_NAVVIEW_TOP: *msg->opg_Storage = IPTR(d->top); return TRUE;
    case MUIA_NAVVIEW_ZOOM: *msg->opg_Storage = IPTR(d->zoom); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  }
}

IPTR navdraw(IClass* cl, Object* obj, MUIP_Draw* msg) {
  DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  auto* d = INST_DATA<navviewdata>(cl, obj);
  if (!(msg->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) || !d->source || !d->source->BitMap) return 0;
  RastPort* rp = _rp(obj);
  LONG x = _mleft(obj) + d->offsetx, y = _mtop(obj) + d->offsety;
  // At 100 percent, or when the scaling bitmap couldn't be allocated, the composite is copied
  // directly without scaling.
  if (d->zoom != 100 && d->scale.bsa_DestBitMap) {
    // Has to be set for each draw, as geometry's reset of the scale arguments leaves it null.
    d->scale.bsa_SrcBitMap = d->source->BitMap;
    BitMapScale(&d->scale);
    BltBitMapRastPort(d->scale.bsa_DestBitMap, 0, 0, rp, x, y, std::min(d->shownwidth, d->innerwidth),
                      std::min(d->shownheight, d->innerheight), 0xC0);
  } else {
    BltBitMapRastPort(d->source->BitMap, d->left, d->top, rp, x, y, std::min(d->innerwidth, d->canvaswidth),
                      std::min(d->innerheight, d->canvasheight), 0xC0);
  }
  return 0;
}

IPTR navupdate(IClass* cl, Object* obj, MUIP_NAVVIEW_UPDATE* msg) {
  auto* d = INST_DATA<navviewdata>(cl, obj);
  // The sizes and the bitmap are rebuilt only when something differs, but the redraw below is
  // unconditional because the composite's pixels may have changed under the same values. The
  // canvas gets no report back on this path.
  if (msg->x != d->left || msg->y != d->top || msg->source != d->source || msg->width != d->canvaswidth ||
      msg->height != d->canvasheight || msg->canvas != d->canvas) {
    d->source = msg->source;
    d->canvaswidth = LONG(msg->width);
    d->canvasheight = LONG(msg->height);
    d->canvas = msg->canvas;
    // Comes after the new canvas size is stored and before the clamp, which depends on both.
    geometry(obj, d);
    clampview(d, LONG(msg->x), LONG(msg->y));
  }
  MUI_Redraw(obj, MADF_DRAWOBJECT);
  return 0;
}

// Canvas coordinates of a position relative to the picture's top-left corner.
LONG canvasx(navviewdata* d, LONG px) { return zoomunscale(px, d->zoom) + d->left; }
LONG canvasy(navviewdata* d, LONG py) { return zoomunscale(py, d->zoom) + d->top; }

// Passes the event on with its class, code and qualifier unchanged; only the position is
// converted. It may lie outside the picture, for example when a drag leaves it.
void sendinput(navviewdata* d, IntuiMessage* im, LONG px, LONG py) {
  if (d->canvas)
    DoMethod(d->canvas, MUIM_CANVAS_INPUT, im->Class, im->Code, im->Qualifier, canvasx(d, px), canvasy(d, py));
}

IPTR navevent(IClass* cl, Object* obj, MUIP_HandleEvent* msg) {
  auto* d = INST_DATA<navviewdata>(cl, obj);
  IntuiMessage* im = msg->imsg;
  if (!im) return 0;
  // Relative to the picture, with the centring offset taken off, so a pointer in the left or top
  // margin gives negative values.
  const LONG px = im->MouseX - _mleft(obj) - d->offsetx, py = im->MouseY - _mtop(obj) - d->offsety;
  const UWORD q = im->Qualifier;
  IPTR result = 0;
  // Shared end of the key and wheel cases. They may leave left and top out of range, since the
  // clamp here corrects them: top 3 with Shift and cursor up becomes -2, then 0.
  auto finish = [&] {
    geometry(obj, d);
    clampview(d, d->left, d->top);
    tellcanvas(d);
    MUI_Redraw(obj, MADF_DRAWOBJECT);
  };
  if (im->Class == IDCMP_MOUSEBUTTONS) {
    // The codes are press and release of the left button, which differ only in the 0x80 bit. The
    // state is tracked even with left Amiga down, because the scrolling drag depends on it.
    if (im->Code == 0x68) d->leftheld = TRUE;
    if (im->Code == 0xE8) d->leftheld = FALSE;
    if (im->Code == 0x69 || im->Code == 0xE9) result = MUI_EventHandlerRC_Eat;
    // With left Amiga held, the click belongs to the view's own drag and must not start anything
    // on the canvas.
    if (!(q & LEFTAMIGA)) sendinput(d, im, px, py);
  } else if (im->Class == IDCMP_RAWKEY) {
    bool handled = true;
    switch (im->Code) {
      case 0x0B: case 0x49: case 0x4A:
        if (d->zoomindex > 0) setzoom(d, d->zoomindex - 1);
        break;
      case 0x1B: case 0x48: case 0x5E:
        if (d->zoomindex < ZOOMSTEP_MAX) setzoom(d, d->zoomindex + 1);
        break;
      // One canvas pixel, five with Shift, or right to the edge with Control. Shift is tested
      // first, so it wins when both are held.
      case 0x4C: d->top = (q & SHIFTQUALS) ? d->top - 5 : (q & CONTROLQUAL) ? 0 : d->top - 1; break;
      case 0x4D:
        d->top = (q & SHIFTQUALS) ? d->top + 5 : (q & CONTROLQUAL) ? d->canvasheight - d->visheight : d->top + 1;
        break;
      case 0x4E:
        d->left = (q & ALTQUALS) ? d->left + 20 : (q & SHIFTQUALS) ? d->left + 5
                : (q & CONTROLQUAL) ? d->canvaswidth - d->viswidth : d->left + 1;
        break;
      case 0x4F:
        d->left = (q & ALTQUALS) ? d->left - 20 : (q & SHIFTQUALS) ? d->left - 5 : (q & CONTROLQUAL) ? 0 : d->left - 1;
        break;
      case 0x7A:
      case 0x7B: {
        LONG ix = im->MouseX - _mleft(obj), iy = im->MouseY - _mtop(obj);
        // Tests the whole inner area rather than the picture, so the wheel also works over the
        // centring margin. Elsewhere the event is left unhandled and finish is skipped.
        if (ix < 0 || ix > d->innerwidth || iy < 0 || iy > d->innerheight) {
          handled = false;
          break;
        }
        const bool up = im->Code == 0x7A;
        // Scrolling gets finer as the zoom grows: with a highest step of 32, step 15 moves 17
        // canvas pixels and step 30 moves 2.
        const LONG step = ZOOMSTEP_MAX - d->zoomindex;
        if (q & ALTQUALS) {
          d->left = up ? std::max<LONG>(0, d->left - step) : std::min(d->canvaswidth - d->viswidth, d->left + step);
        } else if (q & CONTROLQUAL) {
          d->top = up ? std::max<LONG>(0, d->top - step) : std::min(d->canvasheight - d->visheight, d->top + step);
        } else {
          LONG oldzoom = d->zoom, index = d->zoomindex;
          // An odd step moves by one to reach an even one, and from there by two: 15, 16, 18 going
          // up or 15, 14, 12 going down. Shift always moves one step.
          LONG by = (q & SHIFTQUALS) ? 1 : (index % 2 == 0 ? 2 : 1);
          if (up && index < ZOOMSTEP_MAX) index += by;
          if (!up && index > 0) index -= by;
          setzoom(d, index);
          // The canvas point under the pointer stays under it.
          d->left += zoomunscale(px, oldzoom) - zoomunscale(px, d->zoom);
          d->top += zoomunscale(py, oldzoom) - zoomunscale(py, d->zoom);
        }
        break;
      }
      default: handled = false; break;
    }
    if (handled) finish();
  } else if (im->Class == IDCMP_MOUSEMOVE) {
    if (q & LEFTAMIGA) {
      if (d->leftheld) {
        // The view moves one canvas pixel for two pixels of pointer movement, whatever the zoom.
        // The subtraction makes the picture follow the pointer: 10 to the right lowers left by 5.
        LONG dx = (px - d->lastx) / 2, dy = (py - d->lasty) / 2;
        clampview(d, d->left - dx, d->top - dy);
        tellcanvas(d);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
      }
    } else if (px >= 0 && px < d->shownwidth && py >= 0 && py < d->shownheight) {
      if (!d->overpicture) setpointer(obj, d, POINTERTYPE_AIMING);
      d->overpicture = TRUE;
      sendinput(d, im, px, py);
    } else {
      if (d->overpicture && !d->leftheld) setpointer(obj, d, POINTERTYPE_NORMAL);
      d->overpicture = FALSE;
      // While the button is held, moves outside the picture still reach the canvas with real
      // coordinates. Otherwise it gets class -1 and zeros in place of a position.
      if (d->leftheld) sendinput(d, im, px, py);
      else if (d->canvas) DoMethod(d->canvas, MUIM_CANVAS_INPUT, -1, 0, 0, 0, 0);
    }
  }
  // Updated after every event, not only moves, so a drag measures from the latest known position.
  d->lastx = px;
  d->lasty = py;
  return result;
}

IPTR navaskminmax(IClass* cl, Object* obj, MUIP_AskMinMax* msg) {
  DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  MUI_MinMax* m = msg->MinMaxInfo;
  m->MinWidth = WORD(m->MinWidth + 32);
  m->MinHeight = WORD(m->MinHeight + 32);
  m->DefWidth = WORD(m->DefWidth + 300);
  m->DefHeight = WORD(m->DefHeight + 300);
  // The sum is capped at 10000 before the cast, which keeps it within a WORD.
  m->MaxWidth = WORD(std::min(m->MaxWidth + 10000, 10000));
  m->MaxHeight = WORD(std::min(m->MaxHeight + 10000, 10000));
  return 0;
}

IPTR navshow(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  auto* d = INST_DATA<navviewdata>(cl, obj);
  // The flag keeps the handler from being added twice; navhide clears it.
  if (!d->eventsinstalled && _win(obj)) {
    DoMethod(_win(obj), MUIM_Window_AddEventHandler, &d->events);
    d->eventsinstalled = TRUE;
  }
  // The inner size is valid only once the superclass has shown the object, so the sizes are worked
  // out again here.
  geometry(obj, d);
  clampview(d, d->left, d->top);
  tellcanvas(d);
  if (Window* w = _window(obj)) {
    // Starts from the present pointer position, so that a first drag doesn't jump by the distance
    // from an old one.
    d->lastx = w->MouseX - _mleft(obj) - d->offsetx;
    d->lasty = w->MouseY - _mtop(obj) - d->offsety;
  }
  return TRUE;
}

IPTR navhide(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<navviewdata>(cl, obj);
  // The handler is removed before the superclass hides the object, while its window is still
  // reachable.
  if (d->eventsinstalled && _win(obj)) DoMethod(_win(obj), MUIM_Window_RemEventHandler, &d->events);
  d->eventsinstalled = FALSE;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR navfree(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<navviewdata>(cl, obj);
  FreeBitMap(d->scale.bsa_DestBitMap);
  // This method runs for both MUIM_Cleanup and OM_DISPOSE; without the null the second run would
  // free the same bitmap again.
  d->scale.bsa_DestBitMap = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return navnew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE:
    case MUIM_Cleanup: return navfree(cl, obj, msg);
    case OM_SET: return navset(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET: return navget(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_AskMinMax: return navaskminmax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Show: return navshow(cl, obj, msg);
    case MUIM_Hide: return navhide(cl, obj, msg);
    case MUIM_Draw: return navdraw(cl, obj, reinterpret_cast<MUIP_Draw*>(msg));
    case MUIM_NAVVIEW_UPDATE: return navupdate(cl, obj, reinterpret_cast<MUIP_NAVVIEW_UPDATE*>(msg));
    case MUIM_HandleEvent: return navevent(cl, obj, reinterpret_cast<MUIP_HandleEvent*>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

IPTR dispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return dispatch(cl, obj, msg); });
}

}  // namespace

MUI_CustomClass* makenavviewclass() {
  return newcustomclass(MUIC_Area, nullptr, sizeof(navviewdata), dispatcher);
}
