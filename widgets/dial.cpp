// dialclass (see dial.h).
#include "widgets/dial.h"

#include <algorithm>
#include <cmath>

#include "frame/runtime.h"
#include "imaging/aadisc.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/controls.h"
#include "platform/mui/muidriver.h"
#include "widgets/classkit.h"

namespace {

// Raw codes of the left mouse button; the release is the press code with bit 0x80 added.
constexpr UWORD LEFTDOWN = 0x68, LEFTUP = 0xE8;

// The buffer is square, so its width serves as the size in both directions.
LONG knobsize(const dialdata* d) { return d->bufwidth; }
// Besides the buffer this guards the divisions: a size of 2 or more makes the radius in track at
// least 1, and render and track divide by maxdistance or by that radius.
bool usable(const dialdata* d) { return d->buffer && knobsize(d) >= 2 && d->maxdistance > 0; }

IPTR dialnew(IClass* cl, Object* obj, Msg msg) {
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  auto* d = INST_DATA<dialdata>(cl, o);
  d->coverage = static_cast<LONG*>(taskalloc(DIALCOVERAGELEVELS * sizeof(LONG)));
  if (!d->coverage) {
    // OM_DISPOSE is sent to this class, not to the object's true class, because a subclass has not
    // set up its part of the object yet.
    CoerceMethod(cl, o, OM_DISPOSE);
    return 0;
  }
  filldialcoverage(d->coverage);
  d->buffer = nullptr;
  d->angle = 0;
  d->maxdistance = WORD(GetTagData(MUIA_DIAL_MAXDISTANCE, 100, tags));
  // Both default to 100, which puts the marker at the far end of its travel.
  d->distance = WORD(GetTagData(MUIA_DIAL_DISTANCE, 100, tags));
  d->pending = 0;
  d->eventnode.ehn_Priority = 0;
  d->eventnode.ehn_Flags = 0;
  // Object and class tell MUI where to send MUIM_HandleEvent. The events stay 0 until dialsetup
  // fills them in and adds the node.
  d->eventnode.ehn_Object = o;
  d->eventnode.ehn_Class = cl;
  d->eventnode.ehn_Events = 0;
  return IPTR(o);
}

IPTR dialdispose(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<dialdata>(cl, obj);
  taskfree(d->coverage);
  d->coverage = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR dialaskminmax(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  widgetkit::addminmax(reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo, 50, 50, 240, 240, 480, 480);
  return 0;
}

IPTR dialsetup(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  auto* d = INST_DATA<dialdata>(cl, obj);
  // Assigning the events anew also drops a mouse move flag left over from a drag that was cut
  // short by a cleanup.
  d->eventnode.ehn_Events = IDCMP_MOUSEBUTTONS;
  DoMethod(_win(obj), MUIM_Window_AddEventHandler, &d->eventnode);
  return TRUE;
}

// The handler is removed before the superclass cleans up, while _win is still valid.
IPTR dialcleanup(IClass* cl, Object* obj, Msg msg) {
  DoMethod(_win(obj), MUIM_Window_RemEventHandler, &INST_DATA<dialdata>(cl, obj)->eventnode);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR dialshow(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  auto* d = INST_DATA<dialdata>(cl, obj);
  // The shorter side decides: an inner box of 300 x 240 gets a 240 x 240 picture, which dialdraw
  // centres.
  const LONG size = std::max<LONG>(0, std::min<LONG>(_mwidth(obj), _mheight(obj)));
  d->bufwidth = d->bufheight = WORD(size);
  const size_t bytes = widgetkit::argbbufferbytes(size, size);
  d->buffer = bytes ? static_cast<uint32_t*>(taskalloc(bytes)) : nullptr;  // none: the dial draws nothing
  // The fresh buffer holds no picture yet, so the first draw has to render.
  d->pending = 1;
  return TRUE;
}

// With the buffer gone usable is false, so drawing and tracking stop until the next MUIM_Show.
IPTR dialhide(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<dialdata>(cl, obj);
  taskfree(d->buffer);
  d->buffer = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

// For the distances the field is stored before MUI_Redraw, as render reads it. The numeric values
// belong to the superclass, so for them the picture is just marked stale here; rendering before
// the superclass has stored the value would show the old angle.
IPTR dialset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<dialdata>(cl, obj);
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    switch (t->ti_Tag) {
      case MUIA_DIAL_DISTANCE:
        d->distance = WORD(t->ti_Data);
        MUI_Redraw(obj, MADF_DRAWUPDATE);
        break;
      case MUIA_DIAL_MAXDISTANCE:
        d->maxdistance = WORD(t->ti_Data);
        MUI_Redraw(obj, MADF_DRAWUPDATE);
        break;
      case MUIA_Numeric_Value:
      case MUIA_Numeric_Min:
      case MUIA_Numeric_Max:
        d->pending = 1;  // the redraw of a value change renders the needle again
        break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR dialget(IClass* cl, Object* obj, opGet* msg) {
  auto* d = INST_DATA<dialdata>(cl, obj);
  switch (msg->opg_AttrID) {
    case MUIA_DIAL_DISTANCE: *msg->opg_Storage = IPTR(SIPTR(d->distance)); return TRUE;
    case MUIA_DIAL_MAXDISTANCE: *msg->opg_Storage = IPTR(SIPTR(d->maxdistance)); return TRUE;
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// A point of the needle: (px, py) turned by the angle and scaled per axis, from the centre.
void turned(LONG px, LONG py, LONG angle, LONG cx, LONG cy, float sx, float sy, LONG* x, LONG* y) {
  // Points are given in units of a hundredth of the radius and rotated before scaling, so the
  // needle keeps its shape at any size.
  LONG rx = 0, ry = 0;
  rotatepoint(px, py, angle, &rx, &ry);
  *x = cx + LONG(float(rx) * sx);
  *y = cy + LONG(float(ry) * sy);
}

// The picture is built from scratch each time; callers must have checked usable, as neither the
// buffer nor maxdistance is tested here.
void render(Object* obj, dialdata* d) {
  const LONG s = knobsize(d), cx = s / 2, cy = s / 2;
  uint32_t* b = d->buffer;
  // The value's place between minimum and maximum becomes 0 to 360 degrees.
  d->angle = WORD(DoMethod(obj, MUIM_Numeric_ValueToScale, 0, 360));
  // Alpha 0 makes the ground fully transparent, so the object's background shows through.
  for (LONG i = 0; i < s * s; i++) b[i] = 0x00D0D0D0;
  // The cross stays 6 pixels clear of each edge: for s = 240 it runs from 6 to 233. Below a size
  // of 13 the loops do not run at all.
  for (LONG x = 6; x <= s - 7; x++) b[cy * s + x] = 0x20000000;
  for (LONG y = 6; y <= s - 7; y++) b[y * s + cx] = 0x20000000;
  aaring(b, s, s, s * 4, cx, cy, cx - 3, 6.0, 0.5, 0x000000, 0.25, nullptr);
  const LONG angle = d->angle;
  LONG tx, ty, bx, by, lx, ly, rx, ry;
  // Negative y is up, so at angle 0 the tip is above the centre. The shaft ends just short of the
  // centre at -5, and the two barbs at -80 make the arrow head; all three lines start at the tip.
  turned(0, -100, angle, cx, cy, float(cx - 6) * 0.01f, float(cy - 6) * 0.01f, &tx, &ty);
  const float hx = float(cx) * 0.01f, hy = float(cy) * 0.01f;
  turned(0, -5, angle, cx, cy, hx, hy, &bx, &by);
  turned(-10, -80, angle, cx, cy, hx, hy, &lx, &ly);
  turned(10, -80, angle, cx, cy, hx, hy, &rx, &ry);
  aaline(d->coverage, b, tx, ty, bx, by, 0xA0000000, s, s);
  aaline(d->coverage, b, tx, ty, lx, ly, 0xA0000000, s, s);
  aaline(d->coverage, b, tx, ty, rx, ry, 0xA0000000, s, s);
  aadisc(b, s, s, s * 4, cx, cy, 5, 0.5, 0x000000, 0.25, nullptr);
  // Multiplying first keeps the precision in whole numbers: distance 50 of 200 gives -25, a
  // quarter of the way out along the needle.
  const LONG p = -(LONG(d->distance) * 100) / d->maxdistance;
  LONG mx, my;
  turned(0, p, angle, cx, cy, float(cx - 5) * 0.01f, float(cy - 5) * 0.01f, &mx, &my);
  // The marker is drawn last, so it covers the needle where they meet.
  aadisc(b, s, s, s * 4, mx, my, 5, 0.5, 0x000000, 1.0, nullptr);
}

IPTR dialdraw(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  auto* d = INST_DATA<dialdata>(cl, obj);
  const ULONG flags = reinterpret_cast<MUIP_Draw*>(msg)->flags;
  // An update means that something changed, so it renders again; a plain MADF_DRAWOBJECT reuses
  // the finished picture. The flag is set before the early return, so a change is kept for the
  // next draw that can show it.
  if (flags & MADF_DRAWUPDATE) d->pending = 1;
  RastPort* rp = _rp(obj);
  if (!(flags & (MADF_DRAWUPDATE | MADF_DRAWOBJECT)) || !rp || !usable(d)) return 0;
  if (d->pending) {
    d->pending = 0;
    render(obj, d);
  }
  const LONG s = knobsize(d);
  // The picture is blended, not copied. Without a fresh background, the old needle would shine
  // through on an update.
  DoMethod(obj, MUIM_DrawBackground, _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj), 0, 0, 0);
  WritePixelArrayAlpha(d->buffer, 0, 0, s * 4, rp, _mleft(obj) + (_mwidth(obj) - s) / 2,
                       _mtop(obj) + (_mheight(obj) - s) / 2, s, s, 0xFFFFFFFF);
  return 0;
}

void track(Object* obj, dialdata* d, const IntuiMessage* im) {
  const LONG cx = (_mleft(obj) + _mright(obj)) / 2, cy = (_mtop(obj) + _mbottom(obj)) / 2;
  const float a = float(im->MouseX - cx), b = float(cy - im->MouseY);
  const float t = arctan2(a, b);
  float angle = 180.0f * (t * 0.31830987f);
  // Angles left of the zero direction come out negative and are moved into 0 to 360: -90 becomes
  // 270.
  if (angle < 0.0f) angle += 360.0f;
  // This is the reverse of the conversion in render, so the needle points to where the mouse is,
  // to the precision of the numeric range.
  const IPTR value = DoMethod(obj, MUIM_Numeric_ScaleToValue, 0, 360, LONG(angle));
  SetAttrs(obj, MUIA_Numeric_Value, value, TAG_DONE);
  const LONG dx = im->MouseX - _mleft(obj) - _mwidth(obj) / 2, dy = im->MouseY - _mtop(obj) - _mheight(obj) / 2;
  const LONG r = knobsize(d) / 2;
  // The pointer may leave the dial during a drag, so the distance is held at the radius.
  const LONG dist = std::min(LONG(std::sqrt(double(dx) * dx + double(dy) * dy)), r);
  // With a radius of 120, a pointer 60 pixels away and a maximum of 200, this gives 50 percent and
  // so a distance of 100.
  SetAttrs(obj, MUIA_DIAL_DISTANCE, ((dist * 100) / r) * d->maxdistance / 100, TAG_DONE);
}

// The node is taken out of the window while its events change, since MUI takes them into account
// when the handler is added.
void events(Object* obj, dialdata* d, ULONG events) {
  if (!_win(obj)) return;
  DoMethod(_win(obj), MUIM_Window_RemEventHandler, &d->eventnode);
  d->eventnode.ehn_Events = events;
  DoMethod(_win(obj), MUIM_Window_AddEventHandler, &d->eventnode);
}

IPTR dialhandleevent(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<dialdata>(cl, obj);
  const IntuiMessage* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
  if (!im || platform::mui::get(obj, MUIA_Disabled)) return 0;
  if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == LEFTUP) {
    // This comes before the usable test, so a drag also ends when the dial has lost its buffer
    // meanwhile.
    events(obj, d, d->eventnode.ehn_Events & ~IDCMP_MOUSEMOVE);  // a release anywhere ends it
    return 0;
  }
  if (!usable(d)) return 0;  // too small, never shown or no maximum: nothing to track
  if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == LEFTDOWN) {
    // Only the press has to lie in the inner box; later moves are followed outside it too.
    if (im->MouseX < _mleft(obj) || im->MouseX > _mright(obj) || im->MouseY < _mtop(obj) || im->MouseY > _mbottom(obj))
      return 0;
    // Mouse moves are requested just for the length of a drag, so the move branch below needs no
    // flag of its own.
    events(obj, d, d->eventnode.ehn_Events | IDCMP_MOUSEMOVE);
    track(obj, d, im);
  } else if (im->Class == IDCMP_MOUSEMOVE) {
    track(obj, d, im);
  }
  return 0;  // never eaten
}

IPTR dialdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return dialnew(cl, obj, msg);
      case OM_DISPOSE: return dialdispose(cl, obj, msg);
      case MUIM_AskMinMax: return dialaskminmax(cl, obj, msg);
      case MUIM_Setup: return dialsetup(cl, obj, msg);
      case MUIM_Cleanup: return dialcleanup(cl, obj, msg);
      case MUIM_Draw: return dialdraw(cl, obj, msg);
      case MUIM_Show: return dialshow(cl, obj, msg);
      case MUIM_Hide: return dialhide(cl, obj, msg);
      case MUIM_HandleEvent: return dialhandleevent(cl, obj, msg);
      case OM_SET: return dialset(cl, obj, msg);
      case OM_GET: return dialget(cl, obj, reinterpret_cast<opGet*>(msg));
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

// The Numeric superclass holds the value and its range and does the scale conversions that render
// and track ask for.
MUI_CustomClass* makedialclass() { return newcustomclass(MUIC_Numeric, nullptr, sizeof(dialdata), dialdispatch); }

// No class counts as freed. Otherwise the result is MUI's, which is FALSE while the class still
// has objects or subclasses.
BOOL freedialclass(MUI_CustomClass* mcc) { return mcc ? MUI_DeleteCustomClass(mcc) : TRUE; }
