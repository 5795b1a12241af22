// Prop.mui: a proportional scroller, plain, with arrow buttons, or in its window's border (see
// classes.h).
#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "platform/timer/clock.h"

namespace platform::mui {
namespace {

// What a held left button is doing.
enum class holding { nothing, knob, track, arrow };

// Instance data, built in place by OM_NEW and destroyed by hand in OM_DISPOSE. entries and visible
// are never negative, step is at least 1, and first stays within 0 to entries - visible (0 when
// everything fits), so code that changes entries or visible must put first through clampfirst
// again. ehn and repeat are handed out by address, so both must be taken back before this memory
// goes.
struct propdata {
  LONG entries = 1, first = 0, visible = 1, step = 1;
  bool horiz = false, arrows = false;
  LONG border = MUIV_Prop_UseWinBorder_None;
  Object* borderwin = nullptr;  // the window it told about its border place
  MUI_EventHandlerNode ehn{};
  bool listening = false;
  holding hold = holding::nothing;
  LONG dir = 0;        // -1 back, +1 on (track and arrows)
  LONG grab = 0;       // the pointer's offset into the knob when it was taken
  LONG px = 0, py = 0;  // the pointer while held
  MUI_InputHandlerNode repeat{};
  Object* repeatapp = nullptr;  // the application the repeat timer runs in, while installed
  uint64_t repeatfrom = 0;      // repeats start at this time of the virtual clock
};

IClass* propclass() {
  static IClass* cl = MUI_GetClass(MUIC_Prop);
  return cl;
}

// Takes 64 bits so that callers can add a delta to first without overflow. With 100 entries and 20
// visible, 95 becomes 80 and -3 becomes 0; with more visible than entries the upper bound is 0, so
// the result is 0.
LONG clampfirst(const propdata* d, int64_t f) {
  return LONG(std::clamp<int64_t>(f, 0, std::max<LONG>(0, d->entries - d->visible)));
}

// The parts along the scroller's axis: the track from start, then the back and the on arrow.
struct parts {
  LONG start, track, arrow;  // arrow: the length of each arrow button (0 without)
  LONG offset, length;       // the knob, relative to start
};

// Worked out anew from the object's current box on each call; drawing, hit testing and dragging
// share it, so they agree on where the knob is. A vertical scroller 100 high and 10 wide with
// arrows, 50 entries, 10 visible and first 20 has arrows of 10, a track of 80, a knob of 80 * 10 /
// 50 = 16 and an offset of (80 - 16) * 20 / 40 = 32.
parts partsof(Object* obj, const propdata* d) {
  const LONG len = d->horiz ? _mwidth(obj) : _mheight(obj);
  const LONG thick = d->horiz ? _mheight(obj) : _mwidth(obj);
  parts p{};
  p.start = d->horiz ? _mleft(obj) : _mtop(obj);
  // Arrows are as long as the scroller is thick, but take at most a third of the length each, so
  // the track keeps at least the last third.
  p.arrow = d->arrows ? std::clamp<LONG>(thick, 0, std::max<LONG>(0, len / 3)) : 0;
  p.track = std::max<LONG>(0, len - 2 * p.arrow);
  const LONG entries = std::max<LONG>(1, d->entries);
  LONG knob = LONG(int64_t(p.track) * std::clamp<LONG>(d->visible, 0, entries) / entries);
  p.length = std::min(p.track, std::max<LONG>(6, knob));
  const LONG range = std::max<LONG>(0, d->entries - d->visible);
  // The offset runs from 0 at first 0 to track - length at the last possible first; a range of 0
  // leaves nowhere to go and would divide by zero.
  p.offset = range > 0 ? LONG(int64_t(p.track - p.length) * d->first / range) : 0;
  return p;
}

// The First that puts the knob's start at pos (an axis coordinate), rounded.
LONG firstat(Object* obj, const propdata* d, LONG pos) {
  // The inverse of the offset in partsof. With a track of 80, a knob of 16 and a range of 40, a
  // pos 33 past start gives (33 * 40 + 32) / 64 = 21.
  const parts p = partsof(obj, d);
  const LONG range = std::max<LONG>(0, d->entries - d->visible), room = p.track - p.length;
  if (range == 0 || room <= 0) return 0;
  const int64_t at = std::clamp<int64_t>(int64_t(pos) - p.start, 0, room);
  return clampfirst(d, (at * range + room / 2) / room);
}

// Goes through SetAttrs rather than writing first, so that OM_SET redraws the knob and passes the
// change on to the superclass. At either end the clamped value equals first and OM_SET puts the
// tag on its drop list.
void moveby(Object* obj, propdata* d, int64_t delta) {
  SetAttrs(obj, MUIA_Prop_First, IPTR(clampfirst(d, int64_t(d->first) + delta)), TAG_DONE);
}

// Whether the held button still acts where the pointer is: an arrow while the pointer is on it,
// the track while the pointer is beyond the knob on the side it pages to.
bool holdacts(Object* obj, const propdata* d) {
  const LONG at = d->horiz ? d->px : d->py;
  // The parts are computed again for each question because first moves with the steps: paging
  // stops by itself once the knob has reached the pointer.
  const parts p = partsof(obj, d);
  if (d->hold == holding::arrow) {
    const LONG from = p.start + p.track + (d->dir > 0 ? p.arrow : 0);
    return inbox(obj, d->px, d->py) && at >= from && at < from + p.arrow;
  }
  if (d->hold == holding::track)
    return d->dir < 0 ? at < p.start + p.offset : at >= p.start + p.offset + p.length;
  return false;
}

// One step of the held button.
void holdstep(Object* obj, propdata* d) {
  if (d->hold == holding::arrow) moveby(obj, d, int64_t(d->dir) * std::max<LONG>(1, d->step));
  else if (d->hold == holding::track) moveby(obj, d, int64_t(d->dir) * std::max<LONG>(1, d->visible));
}

void stoprepeat(propdata* d) {
  // Removed from the application it was added to; a null repeatapp means the node is not
  // installed, so repeated calls do nothing.
  if (d->repeatapp) DoMethod(d->repeatapp, MUIM_Application_RemInputHandler, &d->repeat);
  d->repeatapp = nullptr;
}

// Held arrows and track repeat on the application's timer: after MUI_TIMER_DELAY, one step every
// MUI_TIMER_REPEAT (the rate of MUIA_Timer).
void startrepeat(Object* obj, propdata* d) {
  stoprepeat(d);
  Object* app = _app(obj);
  if (!app) return;
  d->repeat = MUI_InputHandlerNode{};
  d->repeat.ihn_Object = obj;
  d->repeat.ihn_Flags = MUIIHNF_TIMER;
  d->repeat.ihn_Millis = UWORD(MUI_TIMER_REPEAT / 1000);
  d->repeat.ihn_Method = MUIM_Prop_Repeat;
  // The timer ticks at the repeat rate from the start; MUIM_Prop_Repeat ignores ticks before this
  // time, which is how the initial delay comes about.
  d->repeatfrom = platform::now() + MUI_TIMER_DELAY;
  if (DoMethod(app, MUIM_Application_AddInputHandler, &d->repeat)) d->repeatapp = app;
}

void letgo(Object* obj, propdata* d) {
  // Read before hold is cleared, while the redraw comes after it: drawarrows looks at hold, and
  // would otherwise draw the button sunk again.
  const bool arrow = d->hold == holding::arrow;
  d->hold = holding::nothing;
  stoprepeat(d);
  if (arrow) MUI_Redraw(obj, MADF_DRAWOBJECT);
}

void listen(IClass* cl, Object* obj, propdata* d) {
  if (d->listening || !_win(obj)) return;
  d->ehn = MUI_EventHandlerNode{};
  d->ehn.ehn_Object = obj;
  d->ehn.ehn_Class = cl;
  d->ehn.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
  d->listening = DoMethod(_win(obj), MUIM_Window_AddEventHandler, &d->ehn) != 0;
}

void unlisten(Object* obj, propdata* d) {
  if (d->listening && _win(obj)) DoMethod(_win(obj), MUIM_Window_RemEventHandler, &d->ehn);
  d->listening = false;
}

// The arrow buttons: raised, sunk while held with the pointer on them.
void drawarrows(Object* obj, const propdata* d, const parts& p) {
  RastPort* rp = _rp(obj);
  for (LONG i = 0; i < 2; ++i) {
    const LONG at = p.start + p.track + i * p.arrow;
    const LONG l = d->horiz ? at : _mleft(obj), t = d->horiz ? _mtop(obj) : at;
    const LONG w = d->horiz ? p.arrow : _mwidth(obj), h = d->horiz ? _mheight(obj) : p.arrow;
    // dir picks which of the two buttons is the held one, and holdacts whether the pointer is on
    // it, so sliding off raises the button without ending the hold.
    const bool sunk = d->hold == holding::arrow && (d->dir > 0) == (i == 1) && holdacts(obj, d);
    fillrect(rp, l, t, w, h, mui_backgroundcolour(sunk ? MUII_SelectedBack : MUII_ButtonBack));
    drawbevel(rp, l, t, w, h, sunk);
    const LONG image = d->horiz ? (i ? MUII_ArrowRight : MUII_ArrowLeft) : (i ? MUII_ArrowDown : MUII_ArrowUp);
    drawimagespec(rp, image, l + 1, t + 1, w - 2, h - 2, false);
  }
}

IPTR propdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) propdata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->entries = std::max<LONG>(0, LONG(GetTagData(MUIA_Prop_Entries, 1, tags)));
      d->visible = std::max<LONG>(0, LONG(GetTagData(MUIA_Prop_Visible, 1, tags)));
      d->step = std::max<LONG>(1, LONG(GetTagData(MUIA_Prop_Step, 1, tags)));
      d->border = LONG(GetTagData(MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_None, tags));
      if (d->border < MUIV_Prop_UseWinBorder_None || d->border > MUIV_Prop_UseWinBorder_Bottom)
        d->border = MUIV_Prop_UseWinBorder_None;
      // A border scroller lies along its border and always has its arrows.
      d->horiz = d->border ? d->border == MUIV_Prop_UseWinBorder_Bottom : GetTagData(MUIA_Prop_Horiz, FALSE, tags) != 0;
      d->arrows = d->border || GetTagData(MUIA_Prop_Arrows, FALSE, tags) != 0;
      // Clamped last, when entries and visible are known, so the order of the tags does not matter
      // here: 10 entries, 4 visible and a First of 9 start at 6.
      d->first = clampfirst(d, LONG(GetTagData(MUIA_Prop_First, 0, tags)));
      return IPTR(o);
    }
    case OM_SET: {
      auto* d = INST_DATA<propdata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<const TagItem*> drop;
      std::vector<std::pair<const TagItem*, IPTR>> edits;
      const LONG was[3] = {d->entries, d->visible, d->first};
      const TagItem* s = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&s)) {
        switch (t->ti_Tag) {
          // Tags apply in list order, unlike in OM_NEW: with 10 entries and 1 visible, First 50
          // before Entries 100 ends at 9, while Entries 100 before First 50 ends at 50.
          case MUIA_Prop_Entries: d->entries = std::max<LONG>(0, LONG(t->ti_Data)); d->first = clampfirst(d, d->first); break;
          case MUIA_Prop_Visible: d->visible = std::max<LONG>(0, LONG(t->ti_Data)); d->first = clampfirst(d, d->first); break;
          case MUIA_Prop_Step: d->step = std::max<LONG>(1, LONG(t->ti_Data)); break;
          case MUIA_Prop_First: {
            const LONG f = clampfirst(d, LONG(t->ti_Data));
            if (IPTR(f) != t->ti_Data) edits.emplace_back(t, IPTR(f));
            if (f == d->first) drop.push_back(t);
            d->first = f;
            break;
          }
        }
      }
      // The knob is drawn before the notifications run (a silenced set redraws too), so that an
      // action that disposes the object finds nothing left to do here.
      if (was[0] != d->entries || was[1] != d->visible || was[2] != d->first) MUI_Redraw(obj, MADF_DRAWOBJECT);
      return DoSuperSetEdited(cl, obj, set, drop, edits);
    }
    case OM_GET: {
      auto* d = INST_DATA<propdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      switch (g->opg_AttrID) {
        case MUIA_Prop_Entries: return *g->opg_Storage = IPTR(d->entries), TRUE;
        case MUIA_Prop_First: return *g->opg_Storage = IPTR(d->first), TRUE;
        case MUIA_Prop_Visible: return *g->opg_Storage = IPTR(d->visible), TRUE;
        case MUIA_Prop_Horiz: return *g->opg_Storage = d->horiz, TRUE;
        case MUIA_Prop_Step: return *g->opg_Storage = IPTR(d->step), TRUE;
        case MUIA_Prop_UseWinBorder: return *g->opg_Storage = IPTR(d->border), TRUE;
      }
      break;
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<propdata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const WORD thick = d->arrows ? MUI_SCROLLER_SIZE : 8, least = d->arrows ? WORD(2 * MUI_SCROLLER_SIZE + 8) : 16;
      // References pick the axis once, so that one set of sums serves both directions. The values
      // are added to, not set, since the superclass gets the same structure afterwards.
      WORD& along_min = d->horiz ? mm->MinWidth : mm->MinHeight;
      WORD& along_def = d->horiz ? mm->DefWidth : mm->DefHeight;
      WORD& along_max = d->horiz ? mm->MaxWidth : mm->MaxHeight;
      along_min = WORD(along_min + least), along_def = WORD(along_def + std::max<WORD>(least, 50));
      along_max = WORD(along_max + MUI_MAXMAX);
      WORD* across[] = {d->horiz ? &mm->MinHeight : &mm->MinWidth, d->horiz ? &mm->DefHeight : &mm->DefWidth,
                        d->horiz ? &mm->MaxHeight : &mm->MaxWidth};
      for (WORD* a : across) *a = WORD(*a + thick);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Setup: {
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      auto* d = INST_DATA<propdata>(cl, obj);
      // Keeps the window it told, so that MUIM_Cleanup and OM_DISPOSE take the place back from
      // that same window.
      if (d->border && (d->borderwin = _win(obj))) windowborder(d->borderwin, obj, d->border);
      return TRUE;
    }
    case MUIM_Cleanup: {
      auto* d = INST_DATA<propdata>(cl, obj);
      if (d->borderwin) windowborder(d->borderwin, obj, MUIV_Prop_UseWinBorder_None);
      d->borderwin = nullptr;
      break;
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<propdata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      const parts p = partsof(obj, d);
      const LONG across = d->horiz ? _mtop(obj) : _mleft(obj), thick = d->horiz ? _mheight(obj) : _mwidth(obj);
      auto box = [&](LONG from, LONG len, ULONG colour, int bevel) {
        const LONG l = d->horiz ? from : across, t = d->horiz ? across : from;
        const LONG w = d->horiz ? len : thick, h = d->horiz ? thick : len;
        fillrect(rp, l, t, w, h, colour);
        if (bevel) drawbevel(rp, l, t, w, h, false);
      };
      box(p.start, p.track, LOOK_GHOST, 0);
      if (p.track > 0) box(p.start + p.offset, p.length, mui_backgroundcolour(MUII_ButtonBack), 1);
      if (p.arrow > 0) drawarrows(obj, d, p);
      return 0;
    }
    case MUIM_Show: {
      IPTR r = DoSuperMethodA(cl, obj, msg);
      listen(cl, obj, INST_DATA<propdata>(cl, obj));
      return r;
    }
    // No button release arrives once the handler is removed, so the hold ends here; a hold left
    // over would make the first pointer move after the next show act as a drag.
    case MUIM_Hide: {
      auto* d = INST_DATA<propdata>(cl, obj);
      unlisten(obj, d);
      d->hold = holding::nothing;
      stoprepeat(d);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Prop_Repeat: {
      auto* d = INST_DATA<propdata>(cl, obj);
      // Ticks keep coming while the pointer is off the arrow or the knob has reached it; they do
      // nothing, and stepping resumes when the pointer is back where it acts.
      if (d->hold != holding::nothing && platform::now() >= d->repeatfrom && holdacts(obj, d)) holdstep(obj, d);
      return 0;
    }
    case MUIM_HandleEvent: {
      auto* d = INST_DATA<propdata>(cl, obj);
      const IntuiMessage* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
      if (!im || (im->Class != IDCMP_MOUSEMOVE && im->Class != IDCMP_MOUSEBUTTONS)) return 0;
      const bool down = im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTDOWN;
      const bool up = im->Class == IDCMP_MOUSEBUTTONS && im->Code == SELECTUP;
      if (down) {
        if (!inbox(obj, im->MouseX, im->MouseY) || get(obj, MUIA_Disabled)) return 0;
        // Set before any redraw or step, because drawarrows asks holdacts, which reads them.
        d->px = im->MouseX, d->py = im->MouseY;
        const LONG at = d->horiz ? im->MouseX : im->MouseY;
        const parts p = partsof(obj, d);
        if (p.arrow > 0 && at >= p.start + p.track) {
          d->hold = holding::arrow;
          d->dir = at >= p.start + p.track + p.arrow ? 1 : -1;
        } else if (at >= p.start + p.offset && at < p.start + p.offset + p.length) {
          d->hold = holding::knob;
          // Keeps the knob from jumping to the pointer: a knob starting at 32 and taken at 40
          // gives 8, and a pointer at 50 then asks for a start of 42.
          d->grab = at - (p.start + p.offset);
          return MUI_EventHandlerRC_Eat;
        } else {
          d->hold = holding::track;
          d->dir = at < p.start + p.offset ? -1 : 1;
        }
        if (d->hold == holding::arrow) MUI_Redraw(obj, MADF_DRAWOBJECT);
        // The timer is started before the first step, as the step runs notifications and an action
        // there may dispose the object; nothing here touches d after it.
        startrepeat(obj, d);
        holdstep(obj, d);
        return MUI_EventHandlerRC_Eat;
      }
      if (d->hold == holding::nothing) return 0;
      if (im->Class == IDCMP_MOUSEMOVE || up) {
        // Asked before px and py change, so that the arrow is redrawn when the pointer crosses its
        // edge and not on every move.
        const bool wasacting = d->hold == holding::arrow && holdacts(obj, d);
        d->px = im->MouseX, d->py = im->MouseY;
        if (d->hold == holding::knob) SetAttrs(obj, MUIA_Prop_First, firstat(obj, d, (d->horiz ? d->px : d->py) - d->grab), TAG_DONE);
        else if (d->hold == holding::arrow && wasacting != holdacts(obj, d)) MUI_Redraw(obj, MADF_DRAWOBJECT);
        if (up) letgo(obj, d);
        return MUI_EventHandlerRC_Eat;
      }
      return 0;
    }
    case OM_DISPOSE: {
      auto* d = INST_DATA<propdata>(cl, obj);
      // Gone without a Cleanup (disposed while open): its window forgets it.
      stoprepeat(d);
      unlisten(obj, d);
      if (d->borderwin) windowborder(d->borderwin, obj, MUIV_Prop_UseWinBorder_None);
      // Undoes the placement new of OM_NEW; the superclass call at the end then frees the object,
      // so everything that uses d has to come before.
      d->~propdata();
      break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass propregistration{{MUIC_Prop, MUIC_Area, sizeof(propdata), propdispatch}};

}  // namespace

// The class test comes before INST_DATA, which is meaningful only for an object of this class;
// null and objects of other classes give false.
bool isborderprop(Object* obj) {
  IClass* cl = propclass();
  return obj && cl && isa(obj, cl) && INST_DATA<propdata>(cl, obj)->border != MUIV_Prop_UseWinBorder_None;
}

}  // namespace platform::mui
