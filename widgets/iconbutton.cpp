// iconbuttonclass (see iconbutton.h).
#include "widgets/iconbutton.h"

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/window.h"
#include "widgets/classkit.h"

namespace {

// Draws one picture cell and tints it by the button's state. iconnew and iconset keep copies of
// the state attributes in the instance data, iconhandleevent works out the hover from mouse moves,
// and icondraw reads them all to choose the effect. The event node lives in the instance data too
// and is registered with the window from iconsetup to iconcleanup. Messages go on to the
// superclass as well, except a get of the two attributes kept here.
struct icondata {
  iconcell cell;  // modulo held in bytes
  LONG selected, disabled, hover;
  LONG inputmode;
  MUI_EventHandlerNode eventnode;
  LONG tool, filled;
};

void copycell(icondata* d, const iconcell* c) {
  d->cell = *c;
  // WritePixelArrayAlpha wants the row length in bytes, 4 to a pixel: 1464 becomes 5856. x and y
  // stay in pixels, so a cell taken from d->cell must not be passed through here again.
  d->cell.modulo = c->modulo * 4;
}

IPTR iconnew(IClass* cl, Object* obj, Msg msg) {
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  auto* d = INST_DATA<icondata>(cl, o);
  d->cell.pixels = nullptr;
  if (auto* c = reinterpret_cast<const iconcell*>(GetTagData(MUIA_ICONBUTTON_CELL, 0, tags))) copycell(d, c);
  d->tool = LONG(GetTagData(MUIA_ICONBUTTON_TOOL, 0, tags));
  d->filled = LONG(GetTagData(MUIA_ICONBUTTON_FILLED, 0, tags));
  d->selected = LONG(GetTagData(MUIA_Selected, 0, tags));
  d->disabled = LONG(GetTagData(MUIA_Disabled, 0, tags));
  d->inputmode = LONG(GetTagData(MUIA_InputMode, 0, tags));
  d->hover = FALSE;
  d->eventnode.ehn_Priority = 0;
  d->eventnode.ehn_Flags = 0;
  d->eventnode.ehn_Object = o;
  // With no class named, MUI sends MUIM_HandleEvent to the object as a normal method, which
  // reaches icondispatch.
  d->eventnode.ehn_Class = nullptr;
  d->eventnode.ehn_Events = IDCMP_MOUSEMOVE | 0x40000000;
  return IPTR(o);
}

IPTR iconset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<icondata>(cl, obj);
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    switch (t->ti_Tag) {
      case MUIA_Selected: d->selected = LONG(t->ti_Data); break;
      case MUIA_Pressed:
        // Other input modes follow MUIA_Selected alone. Tags are taken in list order, so when both
        // come in one set the later one decides.
        if (d->inputmode == MUIV_InputMode_RelVerify) d->selected = LONG(t->ti_Data);
        break;
      case MUIA_Disabled:
        d->disabled = LONG(t->ti_Data);
        // iconhandleevent returns early while the button is disabled, so a hover left set here
        // would show again on enabling, wherever the pointer is.
        if (d->disabled) d->hover = FALSE;
        break;
      case MUIA_ICONBUTTON_TOOL: d->tool = LONG(t->ti_Data); break;
      case MUIA_ICONBUTTON_FILLED: d->filled = LONG(t->ti_Data); break;
      case MUIA_ICONBUTTON_CELL:
        if (auto* c = reinterpret_cast<const iconcell*>(t->ti_Data)) {
          copycell(d, c);
          // The new cell is stored before the redraw, which reads it at once. The redraw does not
          // lay the button out again: a cell of another size is drawn with the present inner box.
          MUI_Redraw(obj, MADF_DRAWOBJECT);
        }
        break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR iconget(IClass* cl, Object* obj, opGet* msg) {
  auto* d = INST_DATA<icondata>(cl, obj);
  switch (msg->opg_AttrID) {
    case MUIA_ICONBUTTON_TOOL: *msg->opg_Storage = IPTR(d->tool); return TRUE;
    case MUIA_ICONBUTTON_FILLED: *msg->opg_Storage = IPTR(d->filled); return TRUE;
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR iconaskminmax(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  auto* d = INST_DATA<icondata>(cl, obj);
  const LONG w = d->cell.width, h = d->cell.height;
  // Minimum, default and maximum are the same pair, so layout cannot stretch the box beyond the
  // cell and make icondraw read its neighbours.
  widgetkit::addminmax(reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo, w, h, w, h, w, h);
  return 0;
}

IPTR icondraw(IClass* cl, Object* obj, Msg msg) {
  // The superclass draws first because the cell's alpha blends with what is already in the
  // RastPort.
  DoSuperMethodA(cl, obj, msg);
  auto* d = INST_DATA<icondata>(cl, obj);
  RastPort* rp = _rp(obj);
  if (!(reinterpret_cast<MUIP_Draw*>(msg)->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) || !d->cell.pixels || !rp)
    return 0;
  const LONG L = _mleft(obj), T = _mtop(obj), W = _mwidth(obj), H = _mheight(obj);
  WritePixelArrayAlpha(d->cell.pixels, d->cell.x, d->cell.y, d->cell.modulo, rp, L, T, W, H, 0xFFFFFFFF);
  if (d->disabled)
    ProcessPixelArray(rp, L, T, W, H, POP_DARKEN, 0x40, nullptr);
  else if (d->selected)
    ProcessPixelArray(rp, L, T, W, H, POP_NEGATIVE, 1, nullptr);
  else if (d->hover)
    ProcessPixelArray(rp, L, T, W, H, POP_BRIGHTEN, 0x40, nullptr);
  return 0;
}

IPTR iconsetup(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  // Added only after the superclass has set up, since _win(obj) is valid only between setup and
  // cleanup; iconcleanup therefore removes the node before passing its message on.
  DoMethod(_win(obj), MUIM_Window_AddEventHandler, &INST_DATA<icondata>(cl, obj)->eventnode);
  return TRUE;
}

IPTR iconcleanup(IClass* cl, Object* obj, Msg msg) {
  DoMethod(_win(obj), MUIM_Window_RemEventHandler, &INST_DATA<icondata>(cl, obj)->eventnode);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR iconhandleevent(IClass* cl, Object* obj, Msg msg) {
  // Runs first so that any change of selection or press made by this event has come through
  // iconset before d->selected is tested below.
  const IPTR result = DoSuperMethodA(cl, obj, msg);  // the press states; never eaten here
  auto* d = INST_DATA<icondata>(cl, obj);
  const IntuiMessage* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
  if (!im || im->Class != IDCMP_MOUSEMOVE || !d->inputmode || d->disabled) return result;
  if (d->selected) {
    // No redraw is needed: icondraw tests selected ahead of hover, so the picture is the same.
    d->hover = FALSE;  // a selected button is never brightened
    return result;
  }
  const LONG rx = im->MouseX - _mleft(obj), ry = im->MouseY - _mtop(obj);
  const bool over = rx >= 0 && rx <= _mwidth(obj) && ry >= 0 && ry <= _mheight(obj);
  // Redraws only when the pointer crosses the edge, not on every move.
  if (over != bool(d->hover)) {
    d->hover = over;
    MUI_Redraw(obj, MADF_DRAWOBJECT);
  }
  return result;
}

IPTR icondispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return iconnew(cl, obj, msg);
      case OM_SET: return iconset(cl, obj, msg);
      case OM_GET: return iconget(cl, obj, reinterpret_cast<opGet*>(msg));
      case MUIM_AskMinMax: return iconaskminmax(cl, obj, msg);
      case MUIM_Draw: return icondraw(cl, obj, msg);
      case MUIM_Setup: return iconsetup(cl, obj, msg);
      case MUIM_Cleanup: return iconcleanup(cl, obj, msg);
      case MUIM_HandleEvent: return iconhandleevent(cl, obj, msg);
      default: return DoSuperMethodA(cl, obj, msg);  // OM_DISPOSE included: the pixels are the caller's
    }
  });
}

}  // namespace

iconcell iconstripcell(const uint32_t* strip, LONG i) {
  // Icon 62 is column 1 of row 1, so its cell starts at (24, 24). The index is not checked: two
  // rows hold icons 0 to 121.
  return iconcell{strip, 1464, 24 * (i % 61), 24 * (i / 61), 24, 24};
}

MUI_CustomClass* makeiconbuttonclass(MUI_CustomClass* pressarea) {
  return pressarea ? newcustomclass(nullptr, pressarea, sizeof(icondata), icondispatch) : nullptr;
}

// Must come before the pressarea class is deleted, as a class cannot go while a subclass of it
// exists.
BOOL freeiconbuttonclass(MUI_CustomClass* mcc) { return mcc ? MUI_DeleteCustomClass(mcc) : TRUE; }
