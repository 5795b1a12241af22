// canvasclass: the dispatcher, creation and disposal, attributes and the window life cycle.
// Layers, undo, view and rendering have files of their own (layers.cpp, undohistory.cpp,
// view.cpp, render.cpp); so do the drawing engine's methods.
#include <algorithm>
#include <new>

#include "editor/canvas/brush.h"
#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/drawengine.h"
#include "editor/canvas/render.h"
#include "editor/canvas/undo.h"
#include "editor/canvas/view.h"
#include "editor/canvas/zoom.h"
#include "frame/context.h"
#include "frame/runtime.h"
#include "frame/startup.h"
#include "frame/timer.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/mui.h"
#include "platform/mui/window.h"
#include "platform/layers/layers.h"
#include "platform/timer/timer.h"
#include "platform/utility/utility.h"

namespace {

// The alpha byte is forced to 255, so a colour given as plain RGB becomes opaque: 0x808080 is
// stored as 0xFF808080. Any alpha the caller passes is overwritten.
ULONG opaque(IPTR colour) { return ULONG(colour) | 0xFF000000u; }

// The attributes read in OM_NEW with their defaults, stored the same way by OM_SET.
struct plainsetting {
  ULONG attr;
  // A pointer to member lets one table serve OM_NEW, OM_SET and OM_GET. Only LONG fields fit it.
  LONG canvasinstance::*field;
  LONG def;
};
// A row here is enough to give an attribute its default, its set and its get. Values are stored as
// they come, without a range check or a redraw. An attribute that needs either must have a case in
// canvasset and canvasget and no row here, because the table is searched first and would hide the
// case.
const plainsetting plainsettings[] = {
    {MUIA_CANVAS_DARKEN, &canvasinstance::darken, 32},
    {MUIA_CANVAS_BRIGHTEN, &canvasinstance::brighten, 32},
    {MUIA_CANVAS_MOSAICSIZE, &canvasinstance::mosaicsize, 5},
    {MUIA_CANVAS_BLURRADIUS, &canvasinstance::blurradius, 2},
    {MUIA_CANVAS_GRAIN, &canvasinstance::grain, 16},
    {MUIA_CANVAS_COLOUROPACITY, &canvasinstance::colouropacity, 255},
    {MUIA_CANVAS_BRUSHOPACITY, &canvasinstance::brushopacity, 255},
    {MUIA_CANVAS_FILLED, &canvasinstance::filled, FALSE},
    {MUIA_CANVAS_ARROWSIZE, &canvasinstance::arrowsize, 5},
    {MUIA_CANVAS_ARROWTYPE, &canvasinstance::arrowtype, 0},
    {MUIA_CANVAS_FILLTHRESHOLD, &canvasinstance::fillthreshold, 0},
    {MUIA_CANVAS_FILLMODE, &canvasinstance::fillmode, 0},
    {MUIA_CANVAS_SPLINEORDER, &canvasinstance::splineorder, 2},
    {MUIA_CANVAS_SPLINEPOINTS, &canvasinstance::splinepoints, 10},
    {MUIA_CANVAS_SYMMETRY, &canvasinstance::symmetry, FALSE},
    {MUIA_CANVAS_TILEWIDTH, &canvasinstance::tilewidth, 64},
    {MUIA_CANVAS_TILEHEIGHT, &canvasinstance::tileheight, 64},
};

// The four modifier groups: five IDs each (the brush size group four), in field order.
struct modifiergroup {
  // The ID of the group's mode; the group's other IDs follow it without a gap, which modifierfield
  // relies on.
  ULONG first;
  modifierrecord canvasinstance::*field;
  modifierrecord def;
};
const modifiergroup modifiergroups[] = {
    {MUIA_CANVAS_SHAPEOPACITYMODE, &canvasinstance::shapeopacity, {0, 0, 25, 100, 0}},
    {MUIA_CANVAS_SHAPESIZEMODE, &canvasinstance::shapesize, {0, 0, 25, 5, 10}},
    {MUIA_CANVAS_BRUSHOPACITYMODE, &canvasinstance::brushopacitymod, {0, 0, 25, 100, 0}},
    {MUIA_CANVAS_BRUSHSIZEMODE, &canvasinstance::brushsizemod, {0, 0, 25, 150, 0}},
};
// The WORD a modifier attribute lands in, or NULL for another attribute.
WORD* modifierfield(canvasinstance* c, ULONG attr) {
  // The group is found by its ID range and the member by the offset from the first ID, so first +
  // 2 is value1 in each group. The pointer returned leads into the instance itself, so callers
  // read or write the setting through it.
  for (const auto& g : modifiergroups) {
    modifierrecord& m = c->*g.field;
    // The brush size group has no ID for value2: its offset 3 means fullspeed, and offset 4 is
    // outside the group.
    bool brushsize = g.first == MUIA_CANVAS_BRUSHSIZEMODE;
    if (attr < g.first || attr >= g.first + (brushsize ? 4u : 5u)) continue;
    switch (attr - g.first) {
      case 0: return &m.mode;
      case 1: return &m.inverse;
      case 2: return &m.value1;
      case 3: return brushsize ? &m.fullspeed : &m.value2;
      default: return &m.fullspeed;
    }
  }
  // NULL tells the callers to go on with their other lookups.
  return nullptr;
}

// OM_NEW and OM_SET both come through here, so the count stays within 1 to 180 whichever way it
// arrives: 0 gives 1 and 500 gives 180.
LONG clampsymmetrycount(LONG v) { return std::clamp<LONG>(v, 1, 180); }

// ---- OM_NEW / OM_DISPOSE ----

void freeworkarrays(canvasinstance* c) {
  // The loop variable is a reference to the array slot, so clearing it clears the instance's
  // pointer and a later call can't free the same block again.
  for (auto*& a : c->longwork) {
    taskfree(a);
    a = nullptr;
  }
  for (auto*& a : c->widework) {
    taskfree(a);
    a = nullptr;
  }
  taskfree(c->lastop.x);
  taskfree(c->lastop.y);
  taskfree(c->lastop.third);
  c->lastop.x = c->lastop.y = c->lastop.third = nullptr;
}

// Each record is unlinked before it is freed, so the walk never touches freed memory and the list
// ends valid and empty. The cast needs the list node to be the first thing in a polyrecord. A
// record owns its four arrays, which go before it.
void freepolylist(MinList* list) {
  while (!IsMinListEmpty(list)) {
    auto* p = reinterpret_cast<polyrecord*>(RemHeadMinList(list));
    taskfree(p->x);
    taskfree(p->y);
    taskfree(p->speed);
    taskfree(p->pressure);
    taskfree(p);
  }
}

// This runs for a finished canvas and also after readnew has failed part way, so it can't assume
// that everything was made. Pointers are cleared once their objects are gone.
void disposecanvas(canvasinstance* c) {
  enginedispose(c);
  disposetimer(c->timer);
  c->timer = nullptr;
  // The addresses of the fields are listed, not their values, so that the loop can clear the
  // fields as well as dispose of the regions.
  for (Region** r : {&c->stale, &c->border, &c->preview, &c->carry, &c->dirty}) {
    if (*r) DisposeRegion(*r);
    *r = nullptr;
  }
  viewdispose(c);
  freeworkarrays(c);
  taskfree(c->pattern);
  c->pattern = nullptr;
  taskfree(c->argbscratch);
  c->argbscratch = nullptr;
  while (!IsMinListEmpty(&c->pointlist)) taskfree(RemHeadMinList(&c->pointlist));
  freepolylist(&c->lastop.polylist);
  freepolylist(&c->polylist);
  if (c->lastop.brush) {
    // The clone is the last operation's own: its pixels, thumbnail and chain are freed with it.
    for (brushrecord* b = c->lastop.brush; b;) {
      // The link has to be read before the brush that holds it is freed.
      brushrecord* next = b->next;
      taskfree(b->pixels);
      taskfree(b->thumbnail);
      taskfree(b);
      b = next;
    }
    c->lastop.brush = nullptr;
  }
  FreeBitMap(c->zoombitmap);
  c->zoombitmap = nullptr;
  taskfree(c->strokemask);
  c->strokemask = nullptr;
  // The layer goes first, then its layer info, then the bitmap it draws into; a layer must not
  // outlive either of them.
  if (c->scratchlayer) DeleteLayer(0, c->scratchlayer);
  if (c->scratchinfo) DisposeLayerInfo(c->scratchinfo);
  FreeBitMap(c->scratch);
  c->scratchlayer = nullptr;
  c->scratchinfo = nullptr;
  c->scratch = nullptr;
  // The RastPort is not freed by itself, only cleared, so that nothing draws through it once the
  // layer is gone.
  c->scratchrp = nullptr;
  FreeBitMap(c->backgroundbm);
  c->backgroundbm = nullptr;
  undodispose(c);
  layersdispose(c);
}

// Each array has room for CANVAS_MAXPOINTS entries. The pointer is stored before it is tested, and
// on failure the arrays already made stay in the instance for freeworkarrays to release.
bool allocworkarrays(canvasinstance* c) {
  for (auto*& a : c->longwork)
    if (!(a = static_cast<LONG*>(taskalloc(sizeof(LONG) * CANVAS_MAXPOINTS)))) return false;
  for (auto*& a : c->widework)
    if (!(a = static_cast<double*>(taskalloc(sizeof(double) * CANVAS_MAXPOINTS)))) return false;
  for (LONG** a : {&c->lastop.x, &c->lastop.y, &c->lastop.third})
    if (!(*a = static_cast<LONG*>(taskalloc(sizeof(LONG) * CANVAS_MAXPOINTS)))) return false;
  return true;
}

// Fills a new instance from the creation tags. It stops at the first failure and frees nothing
// itself: canvasnew answers false by sending OM_DISPOSE. The size is read early because the
// symmetry centre is worked out from it.
bool readnew(canvasinstance* c, TagItem* tags) {
  if (!allocworkarrays(c)) return false;
  NewMinList(&c->pointlist);
  NewMinList(&c->polylist);
  NewMinList(&c->lastop.polylist);
  // The timer is only for its device: the canvas reads the E-clock through it.
  c->timer = newtimer(-1);
  // A missing, zero or negative size becomes 1, so a canvas has at least one pixel.
  c->width = std::max<LONG>(1, LONG(GetTagData(MUIA_CANVAS_WIDTH, 1, tags)));
  c->height = std::max<LONG>(1, LONG(GetTagData(MUIA_CANVAS_HEIGHT, 1, tags)));
  // The chain stops at the first region that can't be made. The ones after it are not created,
  // which is why disposecanvas tests each before disposing of it.
  if (!(c->dirty = NewRegion()) || !(c->carry = NewRegion()) || !(c->preview = NewRegion()) ||
      !(c->border = NewRegion()) || !(c->stale = NewRegion()))
    return false;
  c->owner = reinterpret_cast<Object*>(GetTagData(MUIA_CANVAS_OWNER, 0, tags));
  c->symx = c->width / 2;
  c->symy = c->height / 2;

  c->symmetrykind = std::clamp<LONG>(LONG(GetTagData(MUIA_CANVAS_SYMMETRYKIND, 0, tags)), 0, 1);
  c->symmetrymirror = std::clamp<LONG>(LONG(GetTagData(MUIA_CANVAS_SYMMETRYMIRROR, 0, tags)), 0, 1);
  c->symmetrycount = clampsymmetrycount(LONG(GetTagData(MUIA_CANVAS_SYMMETRYCOUNT, 8, tags)));
  c->drawmode = LONG(GetTagData(MUIA_CANVAS_DRAWMODE, DRAWMODE_COLOUR, tags));
  // The draw mode is kept twice, as a LONG and as a WORD; whoever changes one must change the
  // other, as OM_SET does.
  c->drawmodeword = WORD(c->drawmode);
  c->tool = LONG(GetTagData(MUIA_CANVAS_TOOL, TOOL_DOT, tags));
  c->brush = reinterpret_cast<const brushrecord*>(GetTagData(MUIA_CANVAS_BRUSH, 0, tags));
  if (!c->brush) c->brush = &defaultbrush;
  // The defaults go in whole, then the tags overwrite single members, so a list that gives only a
  // mode keeps the group's other defaults. If a tag occurs twice the last one counts here, whereas
  // GetTagData takes the first.
  for (const auto& g : modifiergroups) c->*g.field = g.def;
  for (const TagItem* state = tags; const TagItem* t = NextTagItem(&state);)
    if (WORD* w = modifierfield(c, ULONG(t->ti_Tag))) *w = WORD(t->ti_Data);
  c->colour1 = opaque(GetTagData(MUIA_CANVAS_COLOUR1, 0xFFFF0000, tags));
  c->colour2 = opaque(GetTagData(MUIA_CANVAS_COLOUR2, 0xFF000000, tags));
  for (const auto& s : plainsettings) c->*s.field = LONG(GetTagData(s.attr, IPTR(SIPTR(s.def)), tags));
  c->keepalpha = WORD(GetTagData(MUIA_CANVAS_KEEPALPHA, FALSE, tags) != 0);
  c->colour2opacity = std::max<LONG>(0, LONG(GetTagData(MUIA_CANVAS_COLOUR2OPACITY, 255, tags)));
  c->changes = SIPTR(GetTagData(MUIA_CANVAS_CHANGES, 0, tags));

  // Line pattern: one step that stamps.
  if (!(c->pattern = static_cast<UBYTE*>(taskalloc(1)))) return false;
  c->pattern[0] = 1;
  c->patternlast = 0;
  c->patterncapacity = 0;
  // savedbrush is the brush last asked for, which settool puts back. It is taken after the
  // fallback above, so it is not NULL either.
  c->savedbrush = c->brush;
  c->mode = CANVASMODE_DRAW;
  c->liverecords = 0;

  c->undoenabled = WORD(GetTagData(MUIA_CANVAS_UNDOENABLED, TRUE, tags) != 0);
  c->undobudget = SIPTR(GetTagData(MUIA_CANVAS_UNDOBUDGET, IPTR(CANVAS_UNDOBUDGET_DEFAULT), tags));
  if (c->undobudget < 0) c->undobudget = 0;
  if (!undonew(c)) return false;

  c->lastop.count = -1;
  // -1 is neither of the types settool chooses between, so the first tool change over a shown
  // canvas does set the pointer.
  c->pointertype = -1;

  c->background = WORD(std::clamp<LONG>(LONG(GetTagData(MUIA_CANVAS_BACKGROUND, BACKGROUND_CHECKER, tags)), 0, 3));
  c->checksize = LONG(GetTagData(MUIA_CANVAS_CHECKSIZE, 16, tags));
  c->checkcolour1 = opaque(GetTagData(MUIA_CANVAS_CHECKCOLOUR1, 0x808080, tags));
  c->checkcolour2 = opaque(GetTagData(MUIA_CANVAS_CHECKCOLOUR2, 0x202020, tags));

  if (!layersnew(c, tags)) return false;

  // The node is only prepared here. canvassetup gives its address to the window and canvascleanup
  // takes it back, so its fields should not be changed in between.
  c->eventnode.ehn_Priority = 10;
  c->eventnode.ehn_Flags = 0;
  c->eventnode.ehn_Object = c->obj;
  c->eventnode.ehn_Class = c->cl;
  c->eventnode.ehn_Events = CANVAS_EVENTS;

  c->left = c->top = 0;
  // zoomstep is the index of a step and zoom the value zoomlevel gives for it; the two are set
  // together.
  c->zoomstep = ZOOMSTEP_100;
  c->zoom = zoomlevel(ZOOMSTEP_100);
  c->fit = FALSE;

  c->navwidth = LONG(GetTagData(MUIA_CANVAS_NAVWIDTH, 300, tags));
  c->navheight = LONG(GetTagData(MUIA_CANVAS_NAVHEIGHT, 300, tags));
  c->navzoom = std::clamp<LONG>(LONG(GetTagData(MUIA_CANVAS_NAVZOOM, 15, tags)), 0, ZOOMSTEP_MAX);
  if (!viewnew(c)) return false;
  if (!enginenew(c)) return false;
  return true;
}

// In OM_NEW obj is not yet an object of this class, so there is no instance data until the
// superclass has returned one. From there on self is used, not obj.
IPTR canvasnew(IClass* cl, Object* obj, opSet* msg) {
  Object* self = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
  if (!self) return 0;
  canvasinstance* c = canvasof(cl, self);
  // Both are set before readnew, which copies them into the event node.
  c->obj = self;
  c->cl = cl;
  bool ok = false;
  // An exception thrown while the instance is being filled counts as an ordinary failure. If it
  // left this method, the object already made by the superclass would not be disposed of.
  try {
    ok = readnew(c, msg->ops_AttrList);
  } catch (...) {
    ok = false;
  }
  // CoerceMethod enters at this class and not at the object's own: a subclass is still waiting for
  // its superclass to return from OM_NEW and has nothing of its own to dispose of yet.
  if (!ok) {
    // Everything made so far goes again; the superclass disposes of the object.
    CoerceMethod(cl, self, OM_DISPOSE);
    return 0;
  }
  return IPTR(self);
}

// The canvas's own things go first, because the instance data is gone once the superclass has
// handled the method.
IPTR canvasdispose(IClass* cl, Object* obj, Msg msg) {
  disposecanvas(canvasof(cl, obj));
  return DoSuperMethodA(cl, obj, msg);
}

// ---- OM_SET / OM_GET ----

// Handlers that need the window or the screen wait until the canvas is set up.
void settool(canvasinstance* c, LONG tool) {
  while (!IsMinListEmpty(&c->pointlist)) taskfree(RemHeadMinList(&c->pointlist));
  enginedroppoints(c);
  // While the fill tool is active setbrush changes only savedbrush. A brush chosen during filling
  // therefore comes into use here, at the next change of tool.
  c->brush = c->savedbrush;
  c->tool = tool;
  // _window is valid only while the canvas is shown. At other times the tool still changes and the
  // pointer is left alone.
  if (c->setup && c->shown && c->pointerinside && _window(c->obj)) {
    LONG type = LONG(tool == TOOL_DOT ? POINTERTYPE_HANDWRITING : POINTERTYPE_AIMING);
    // The last type set is remembered so that switching between two tools with the same pointer
    // makes no call to Intuition.
    if (type != c->pointertype) {
      TagItem t[] = {{WA_PointerType, IPTR(type)}, {TAG_DONE, 0}};
      SetWindowPointerA(_window(c->obj), t);
      c->pointertype = type;
    }
  }
}

// Only the pointer is kept, so a brush must stay alive until another one, or NULL for
// defaultbrush, has been set in its place.
void setbrush(canvasinstance* c, const brushrecord* b) {
  if (!b) b = &defaultbrush;
  if (c->tool != TOOL_FILL) c->brush = b;
  c->savedbrush = b;
  if (c->setup && c->shown) updateredraw(c);
}

// Only the step from quiet to not quiet redraws. Setting TRUE twice, or FALSE on a canvas that
// wasn't quiet, draws nothing.
void setquiet(canvasinstance* c, bool quiet) {
  bool was = c->quiet;
  c->quiet = quiet;
  if (was && !quiet) {
    // The flag must be up before MUI_Redraw, which can call the draw method before it returns.
    c->fullredraw = TRUE;
    MUI_Redraw(c->obj, MADF_DRAWOBJECT);
  }
}

// Tags are handled in list order, so a later one sees the effect of an earlier one. The modifier
// groups and the plain table are tried before the switch. The whole list, including the tags
// handled here, then goes to the superclass, which deals with its own attributes and with
// notification.
IPTR canvasset(IClass* cl, Object* obj, opSet* msg) {
  canvasinstance* c = canvasof(cl, obj);
  bool rebuild = false;
  for (const TagItem* state = msg->ops_AttrList; const TagItem* t = NextTagItem(&state);) {
    IPTR v = t->ti_Data;
    // l is for numbers and flags. Pointers and values that may be wider than 32 bits have to be
    // taken from v, since l keeps only the low half.
    LONG l = LONG(SIPTR(v));
    if (WORD* w = modifierfield(c, ULONG(t->ti_Tag))) {
      *w = WORD(v);
      continue;
    }
    bool plain = false;
    for (const auto& s : plainsettings)
      if (s.attr == t->ti_Tag) {
        c->*s.field = l;
        plain = true;
      }
    if (plain) continue;
    switch (t->ti_Tag) {
      case MUIA_CANVAS_OWNER: c->owner = reinterpret_cast<Object*>(v); break;
      case MUIA_CANVAS_ONTEXT:
      case MUIA_CANVAS_OFFTEXT:
      case MUIA_CANVAS_LOCKEDTEXT:
      case MUIA_CANVAS_UNLOCKEDTEXT:
      case MUIA_CANVAS_LINKEDTEXT:
      case MUIA_CANVAS_UNLINKEDTEXT:
        // The layer list's texts sit in the same order, six IDs on.
        if (c->layerlist) SetAttrs(c->layerlist, 0x800A14A0 + (ULONG(t->ti_Tag) - MUIA_CANVAS_ONTEXT), v, TAG_DONE);
        break;
      case MUIA_CANVAS_LEFT:
        // With notifyguard set, the scroll and zoom attributes change nothing here but still reach
        // the superclass. Their notifications can thus go out without the canvas scrolling or
        // zooming again.
        if (!c->notifyguard) setscroll(c, l, c->top);
        break;
      case MUIA_CANVAS_TOP:
        if (!c->notifyguard) setscroll(c, c->left, l);
        break;
      case MUIA_CANVAS_ZOOM:
        // This attribute carries a zoom value, which zoomindex turns into a step;
        // MUIA_CANVAS_ZOOMINDEX carries the step itself.
        if (!c->notifyguard) setzoomstep(c, zoomindex(l));
        break;
      case MUIA_CANVAS_ZOOMINDEX:
        if (!c->notifyguard) setzoomstep(c, l);
        break;
      case MUIA_CANVAS_CENTRE: setcentre(c, l); break;
      case MUIA_CANVAS_ZOOMTOFIT:
        c->fit = WORD(l != 0);
        // Fitting leaves zoomstep alone, so switching it off brings back the zoom value of the
        // step that was in force before.
        c->zoom = c->fit ? 100 : zoomlevel(c->zoomstep);
        break;
      case MUIA_CANVAS_BACKGROUND:
        c->background = WORD(std::clamp<LONG>(l, 0, 3));
        rebuild = true;
        break;
      case MUIA_CANVAS_CHECKSIZE:
        c->checksize = l;
        rebuild = true;
        break;
      case MUIA_CANVAS_CHECKCOLOUR1:
        c->checkcolour1 = opaque(v);
        rebuild = true;
        break;
      case MUIA_CANVAS_CHECKCOLOUR2:
        c->checkcolour2 = opaque(v);
        rebuild = true;
        break;
      case MUIA_CANVAS_HOLDBACKGROUND:
        c->holdbackground = WORD(l != 0);
        rebuild = true;
        break;
      case MUIA_CANVAS_BRUSH: setbrush(c, reinterpret_cast<const brushrecord*>(v)); break;
      case MUIA_CANVAS_TOOL: settool(c, l); break;
      case MUIA_CANVAS_DRAWMODE:
        c->drawmode = l;
        c->drawmodeword = WORD(l);
        if (c->setup && c->shown) updateredraw(c);
        break;
      case MUIA_CANVAS_COLOUR1:
        c->colour1 = opaque(v);
        if (c->setup && c->shown) updateredraw(c);
        break;
      case MUIA_CANVAS_COLOUR2:
        c->colour2 = opaque(v);
        if (c->setup && c->shown) updateredraw(c);
        break;
      case MUIA_CANVAS_KEEPALPHA: c->keepalpha = WORD(l != 0); break;
      case MUIA_CANVAS_COLOUR2OPACITY: c->colour2opacity = std::clamp<LONG>(l, 0, 255); break;
      case MUIA_CANVAS_SYMMETRYKIND: c->symmetrykind = std::clamp<LONG>(l, 0, 1); break;
      case MUIA_CANVAS_SYMMETRYMIRROR: c->symmetrymirror = std::clamp<LONG>(l, 0, 1); break;
      case MUIA_CANVAS_SYMMETRYCOUNT: c->symmetrycount = clampsymmetrycount(l); break;
      case MUIA_CANVAS_CHANGES: c->changes = SIPTR(v); break;
      // The navigator's width is limited to the picture's: 300 asked for on a canvas 200 wide
      // gives 200.
      case MUIA_CANVAS_NAVWIDTH: c->navwidth = std::min(l, c->width); break;
      case MUIA_CANVAS_NAVHEIGHT: c->navheight = std::min(l, c->height); break;
      case MUIA_CANVAS_NAVZOOM: setnavzoom(c, l); break;
      case MUIA_CANVAS_QUIET: setquiet(c, l != 0); break;
      case MUIA_CANVAS_ACTIVELAYER: setactivelayer(c, l); break;
      case MUIA_CANVAS_UNDOPOS: setundopos(c, l); break;
      case MUIA_CANVAS_UNDOENABLED:
        // The new state is stored before ensureundobase is called, and the call is made for
        // switching off as well as on.
        c->undoenabled = WORD(l != 0);
        ensureundobase(c);
        break;
      case MUIA_CANVAS_UNDOBUDGET:
        // The budget is read from v because l would cut it: 0x100000000 would become 0. It is
        // stored before keepundobudget runs, so that the new limit is the one applied.
        c->undobudget = std::max<int64_t>(0, SIPTR(v));
        keepundobudget(c);
        break;
      default: break;
    }
  }
  // The background is rebuilt once, after the loop. A list that changes the kind, the check size
  // and both colours costs one rebuild and never builds a half-changed pattern.
  if (rebuild) rebuildbackground(c);
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The lookups run in the same order as in canvasset. Values narrower than an IPTR are widened
// before they are stored, so opg_Storage must point to a full IPTR even for a WORD setting.
IPTR canvasget(IClass* cl, Object* obj, opGet* msg) {
  canvasinstance* c = canvasof(cl, obj);
  IPTR* s = msg->opg_Storage;
  ULONG attr = msg->opg_AttrID;
  if (WORD* w = modifierfield(c, attr)) {
    *s = IPTR(SIPTR(*w));
    return TRUE;
  }
  for (const auto& p : plainsettings)
    if (p.attr == attr) {
      *s = IPTR(SIPTR(c->*p.field));
      return TRUE;
    }
  auto answer = [&](SIPTR v) {
    *s = IPTR(v);
    return IPTR(TRUE);
  };
  switch (attr) {
    case MUIA_CANVAS_WIDTH: return answer(c->width);
    case MUIA_CANVAS_HEIGHT: return answer(c->height);
    case MUIA_CANVAS_LEFT: return answer(c->left);
    case MUIA_CANVAS_TOP: return answer(c->top);
    case MUIA_CANVAS_VISWIDTH: return answer(c->viswidth);
    case MUIA_CANVAS_VISHEIGHT: return answer(c->visheight);
    case MUIA_CANVAS_ZOOM: return answer(c->zoom);
    case MUIA_CANVAS_ZOOMINDEX: return answer(c->zoomstep);
    case MUIA_CANVAS_CENTRE: return answer(c->centre);
    case MUIA_CANVAS_ZOOMTOFIT: return answer(c->fit);
    case MUIA_CANVAS_BACKGROUND: return answer(c->background);
    case MUIA_CANVAS_CHECKSIZE: return answer(c->checksize);
    case MUIA_CANVAS_CHECKCOLOUR1: return answer(c->checkcolour1);
    case MUIA_CANVAS_CHECKCOLOUR2: return answer(c->checkcolour2);
    case MUIA_CANVAS_HOLDBACKGROUND: return answer(c->holdbackground);
    case MUIA_CANVAS_BRUSH: return answer(SIPTR(c->brush));
    case MUIA_CANVAS_TOOL: return answer(c->tool);
    case MUIA_CANVAS_DRAWMODE: return answer(c->drawmode);
    case MUIA_CANVAS_COLOUR1: return answer(c->colour1);
    case MUIA_CANVAS_COLOUR2: return answer(c->colour2);
    case MUIA_CANVAS_KEEPALPHA: return answer(c->keepalpha);
    case MUIA_CANVAS_COLOUR2OPACITY: return answer(c->colour2opacity);
    case MUIA_CANVAS_SYMMETRYKIND: return answer(c->symmetrykind);
    case MUIA_CANVAS_SYMMETRYMIRROR: return answer(c->symmetrymirror);
    case MUIA_CANVAS_SYMMETRYCOUNT: return answer(c->symmetrycount);
    case MUIA_CANVAS_CHANGES: return answer(SIPTR(c->changes));
    case MUIA_CANVAS_NAVWIDTH: return answer(c->navwidth);
    case MUIA_CANVAS_NAVHEIGHT: return answer(c->navheight);
    case MUIA_CANVAS_NAVZOOM: return answer(c->navzoom);
    case MUIA_CANVAS_QUIET: return answer(c->quiet);
    case MUIA_CANVAS_ACTIVELAYER: return answer(getactivelayer(c));
    case MUIA_CANVAS_UNDOENABLED: return answer(c->undoenabled);
    case MUIA_CANVAS_UNDOBUDGET: return answer(SIPTR(c->undobudget));
    case MUIA_Window_Activate: {
      // The navigator window's: active only while it is open (a closed window keeps its flag).
      IPTR open = 0;
      if (c->navwindow && GetAttr(MUIA_Window_Open, c->navwindow, &open) && open)
        return GetAttr(MUIA_Window_Activate, c->navwindow, s);
      // Without an open navigator the answer is 0, and the question does not go on to the
      // superclass.
      return answer(0);
    }
    default: break;
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// ---- the window life cycle ----

IPTR canvasaskminmax(IClass* cl, Object* obj, MUIP_AskMinMax* msg) {
  // The superclass comes first because it fills in the sizes that the canvas then adds to.
  DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  canvasinstance* c = canvasof(cl, obj);
  MUI_MinMax* m = msg->MinMaxInfo;
  // The sum is made in 64 bits and capped before it becomes a WORD. Without the cap a canvas 40000
  // pixels wide would wrap to -25536.
  auto grow = [](WORD a, int64_t b) { return WORD(std::min<int64_t>(int64_t(a) + b, MUI_MAXMAX)); };
  m->MinWidth = grow(m->MinWidth, 32);
  m->MinHeight = grow(m->MinHeight, 32);
  // The default is the picture's full size, one screen pixel for each of its own, whatever the
  // zoom.
  m->DefWidth = grow(m->DefWidth, c->width);
  m->DefHeight = grow(m->DefHeight, c->height);
  // Adding MUI_MAXMAX and capping there leaves the canvas free to grow as far as MUI allows.
  m->MaxWidth = grow(m->MaxWidth, MUI_MAXMAX);
  m->MaxHeight = grow(m->MaxHeight, MUI_MAXMAX);
  return 0;
}

// The two 32-bit halves are joined before scaling, so the time runs on when the low half wraps. At
// 709379 ticks a second, 709379 ticks give 1000. Fractions are dropped, and a frequency of 0 gives
// 0 instead of a division by zero.
uint64_t eclockms() {
  EClockVal e{};
  ULONG freq = ReadEClock(&e);
  uint64_t ticks = (uint64_t(e.ev_hi) << 32) | e.ev_lo;
  return freq ? ticks * 1000 / freq : 0;
}

IPTR canvassetup(IClass* cl, Object* obj, Msg msg) {
  // If the superclass can't set up, nothing of the canvas's own has been made and there is nothing
  // to undo.
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  canvasinstance* c = canvasof(cl, obj);
  // Set before the calls below, because helpers such as canvasfriend answer NULL while it is
  // FALSE.
  c->setup = TRUE;
  viewsetup(c);  // the navigator window's reference window, before the application gets it
  rebuildbackground(c);
  layerssetup(c);
  // The symmetry centre returns to the middle at each setup, so one placed earlier does not
  // survive the window being closed and opened again. A width of 101 gives 50.
  c->symx = c->width / 2;
  c->symy = c->height / 2;
  // eventinstalled keeps the node from being added twice; a node linked in twice would damage the
  // window's handler list.
  if (!c->eventinstalled && _win(obj)) {
    DoMethod(_win(obj), MUIM_Window_AddEventHandler, &c->eventnode);
    c->eventinstalled = TRUE;
  }
  // This canvas's own time base: two canvases in two grab processes keep theirs apart.
  c->eclockbase = eclockms();
  c->speedtime = 0;
  return TRUE;
}

// Undoes canvassetup while the window is still reachable, which is why the superclass is called
// last. The composite goes too, though the layers and the undo history stay until disposal.
IPTR canvascleanup(IClass* cl, Object* obj, Msg msg) {
  canvasinstance* c = canvasof(cl, obj);
  viewcleanup(c);
  if (c->eventinstalled && _win(obj)) DoMethod(_win(obj), MUIM_Window_RemEventHandler, &c->eventnode);
  c->eventinstalled = FALSE;
  // As in disposecanvas, the layer goes before its layer info and its bitmap.
  if (c->compositelayer) DeleteLayer(0, c->compositelayer);
  if (c->compositeinfo) DisposeLayerInfo(c->compositeinfo);
  FreeBitMap(c->composite);
  c->compositelayer = nullptr;
  c->compositeinfo = nullptr;
  c->composite = nullptr;
  c->compositerp = nullptr;
  taskfree(c->stalerows);
  c->stalerows = nullptr;
  c->stalerowcount = 0;
  // From here on canvasbeep and canvasfriend no longer touch the screen, which the superclass is
  // about to let go.
  c->setup = FALSE;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR canvasshow(IClass* cl, Object* obj, Msg msg) {
  IPTR r = DoSuperMethodA(cl, obj, msg);
  canvasinstance* c = canvasof(cl, obj);
  // The superclass has to run first, as the object's window and position are valid only after it.
  // The flag is then up before viewshow is called.
  c->shown = TRUE;
  viewshow(c);
  return r;
}

IPTR canvashide(IClass* cl, Object* obj, Msg msg) {
  canvasinstance* c = canvasof(cl, obj);
  // The reverse of canvasshow: viewhide still finds the canvas marked as shown, and the superclass
  // comes last.
  viewhide(c);
  c->shown = FALSE;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return canvasnew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE: return canvasdispose(cl, obj, msg);
    case OM_SET: return canvasset(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET: return canvasget(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_AskMinMax: return canvasaskminmax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Setup: return canvassetup(cl, obj, msg);
    case MUIM_Cleanup: return canvascleanup(cl, obj, msg);
    case MUIM_Show: return canvasshow(cl, obj, msg);
    case MUIM_Hide: return canvashide(cl, obj, msg);
    case MUIM_Draw: {
      // The superclass draws the frame and background first; the canvas draws over them
      // afterwards.
      DoSuperMethodA(cl, obj, msg);
      return canvasdrawmethod(canvasof(cl, obj), reinterpret_cast<MUIP_Draw*>(msg)->flags);
    }
    // Layers, undo, view.
    case MUIM_CANVAS_NEWLAYER: return canvasnewlayer(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_NEWLAYER*>(msg));
    case MUIM_CANVAS_ADDLAYER: return canvasaddlayer(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_ADDLAYER*>(msg));
    case MUIM_CANVAS_CLEARLAYER:
      return canvasclearlayer(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_CLEARLAYER*>(msg));
    case MUIM_CANVAS_GETIMAGE: return canvasgetimage(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_GETIMAGE*>(msg));
    case MUIM_CANVAS_UNDO: return canvasundo(canvasof(cl, obj));
    case MUIM_CANVAS_REDO: return canvasredo(canvasof(cl, obj));
    case MUIM_CANVAS_FLUSHUNDO: return canvasflushundo(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_FLUSHUNDO*>(msg));
    case MUIM_CANVAS_RESET: return canvasreset(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_RESET*>(msg));
    case MUIM_CANVAS_RELAYOUT: return canvasrelayout(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_RELAYOUT*>(msg));
    case MUIM_CANVAS_SHOWNAVIGATOR: return canvasshownavigator(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_ON*>(msg));
    case MUIM_CANVAS_UPDATENAVIGATOR:
      return canvasupdatenavigator(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_UPDATENAVIGATOR*>(msg));
    case MUIM_CANVAS_NAVTICK: return canvasnavtick(canvasof(cl, obj));
    case MUIM_CANVAS_NOP: return 0;
    // The drawing engine: input, modes, repeat, shapes, pattern.
    case MUIM_HandleEvent: return canvashandleevent(canvasof(cl, obj), reinterpret_cast<MUIP_HandleEvent*>(msg));
    case MUIM_CANVAS_INPUT: return canvasinput(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_INPUT*>(msg));
    case MUIM_CANVAS_DRAWSHAPE: return canvasdrawshape(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_DRAWSHAPE*>(msg));
    case MUIM_CANVAS_REPEATLASTDRAWOP:
      return canvasrepeat(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_REPEATLASTDRAWOP*>(msg));
    // These modes share one handler, which tells them apart by the method ID. Their messages all
    // carry the on field; a new method may join the group only if its message has the same layout.
    case MUIM_CANVAS_MAGNIFIER:
    case MUIM_CANVAS_PICKCOLOUR:
    case MUIM_CANVAS_PLACECENTRE:
    case MUIM_CANVAS_PLACEGRID:
    case MUIM_CANVAS_BRUSHRESIZE:
    case MUIM_CANVAS_BRUSHROTATE:
      return canvasmodemethod(canvasof(cl, obj), msg->MethodID, reinterpret_cast<MUIP_CANVAS_ON*>(msg)->on);
    case MUIM_CANVAS_GRABBRUSH:
      // The grab message carries a variant in place of on, so it needs its own cast.
      return canvasmodemethod(canvasof(cl, obj), msg->MethodID, reinterpret_cast<MUIP_CANVAS_GRABBRUSH*>(msg)->variant);
    case MUIM_CANVAS_SETPATTERN: return canvassetpattern(canvasof(cl, obj), reinterpret_cast<MUIP_CANVAS_SETPATTERN*>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

IPTR canvasdispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return dispatch(cl, obj, msg); });
}

}  // namespace

// ---- services shared by the canvas's files ----

void setself(canvasinstance* c, ULONG attr, IPTR value) { SetAttrs(c->obj, attr, value, TAG_DONE); }

// MUIA_NoNotify holds for this one call. canvasset still runs and stores the value; only the
// notification is left out.
void nnsetself(canvasinstance* c, ULONG attr, IPTR value) {
  SetAttrs(c->obj, MUIA_NoNotify, TRUE, attr, value, TAG_DONE);
}

// _screen can't be read before setup. DisplayBeep takes NULL to mean every screen.
void canvasbeep(canvasinstance* c) { DisplayBeep(c->setup ? _screen(c->obj) : nullptr); }

// The result is NULL before setup and after cleanup, so callers must be able to do without a
// screen bitmap.
BitMap* canvasfriend(canvasinstance* c) {
  MUI_RenderInfo* mri = c->setup ? muiRenderInfo(c->obj) : nullptr;
  return mri ? mri->mri_ScreenBitMap : nullptr;
}

// The instance size given here is what each canvas object gets as its canvasinstance.
MUI_CustomClass* makecanvasclass() {
  return newcustomclass(MUIC_Area, nullptr, sizeof(canvasinstance), canvasdispatcher);
}

// NULL is accepted, so a caller may pass on the result of a failed makecanvasclass. All canvas
// objects must be disposed of before the class is deleted.
void freecanvasclass(MUI_CustomClass* mcc) {
  if (mcc) MUI_DeleteCustomClass(mcc);
}
