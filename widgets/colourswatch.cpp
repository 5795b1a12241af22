// colourswatchclass: the colour field, a rectangle of one ARGB colour.
#include "platform/graphics/graphics.h"
#include "widgets/classkit.h"
#include "widgets/colour.h"

namespace {

// The colour is kept signed, so an opaque one such as 0xFF000000 is negative here; swatchget and
// swatchdraw turn it back into ULONG before they hand it on.
struct swatchdata {
  LONG argb;
  WORD nocolour;
};

IPTR swatchnew(IClass* cl, Object* obj, Msg msg) {
  // Zero inner spacing lets the inner box, which swatchdraw fills, reach up to the frame.
  Object* o = widgetkit::supernew(cl, obj, msg,
                                  {{MUIA_InnerLeft, 0}, {MUIA_InnerRight, 0}, {MUIA_InnerTop, 0}, {MUIA_InnerBottom, 0}});
  if (!o) return 0;
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  auto* d = INST_DATA<swatchdata>(cl, o);
  d->argb = LONG(GetTagData(MUIA_COLOURSWATCH_ARGB, 0xFF000000, tags));
  d->nocolour = WORD(GetTagData(MUIA_COLOURSWATCH_NOCOLOUR, FALSE, tags));
  return IPTR(o);
}

// MUI wants the superclass to fill in its sizes first and each subclass to add its own to them.
IPTR swatchaskminmax(IClass* cl, Object* obj, Msg msg) {
  DoSuperMethodA(cl, obj, msg);
  widgetkit::addminmax(reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo, 2, 2, 16, 12, 10000, 10000);
  return 0;
}

// The new value is stored before the superclass sees the message, so whoever is notified and asks
// for the colour gets the new one. Each matching tag redraws by itself.
IPTR swatchset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<swatchdata>(cl, obj);
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    if (t->ti_Tag == MUIA_COLOURSWATCH_ARGB) {
      d->argb = LONG(t->ti_Data);
      MUI_Redraw(obj, MADF_DRAWOBJECT);
    } else if (t->ti_Tag == MUIA_COLOURSWATCH_NOCOLOUR) {
      d->nocolour = WORD(t->ti_Data);
      MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
  }
  return DoSuperMethodA(cl, obj, msg);  // every set notifies
}

IPTR swatchget(IClass* cl, Object* obj, opGet* msg) {
  auto* d = INST_DATA<swatchdata>(cl, obj);
  switch (msg->opg_AttrID) {
    // Through ULONG the colour is not sign-extended where IPTR is wider than 32 bits.
    case MUIA_COLOURSWATCH_ARGB: *msg->opg_Storage = ULONG(d->argb); return TRUE;
    case MUIA_COLOURSWATCH_NOCOLOUR: *msg->opg_Storage = IPTR(SIPTR(LONG(d->nocolour))); return TRUE;
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR swatchdraw(IClass* cl, Object* obj, Msg msg) {
  // The superclass draws the frame and background first; with nocolour set, that is all there is
  // to see.
  DoSuperMethodA(cl, obj, msg);
  auto* d = INST_DATA<swatchdata>(cl, obj);
  const ULONG flags = reinterpret_cast<MUIP_Draw*>(msg)->flags;
  RastPort* rp = _rp(obj);
  if (!(flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE)) || d->nocolour || !rp) return 0;
  // With pen mode off, the rastport takes the ARGB value itself. It is switched on again below
  // because other objects draw through the same rastport.
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, ULONG(d->argb), TAG_DONE);
  // RectFill includes both corners, hence the - 1: left 10 and width 16 fill columns 10 to 25.
  RectFill(rp, _mleft(obj), _mtop(obj), _mleft(obj) + _mwidth(obj) - 1, _mtop(obj) + _mheight(obj) - 1);
  SetRPAttrs(rp, RPTAG_PenMode, TRUE, TAG_DONE);
  return 0;
}

IPTR colourswatchdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return swatchnew(cl, obj, msg);
      case MUIM_AskMinMax: return swatchaskminmax(cl, obj, msg);
      case MUIM_Draw: return swatchdraw(cl, obj, msg);
      case OM_SET: return swatchset(cl, obj, msg);
      case OM_GET: return swatchget(cl, obj, reinterpret_cast<opGet*>(msg));
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

// The superclass is passed as a class, not by name. Drag and drop messages and the kind attribute
// reach it through DoSuperMethodA.
MUI_CustomClass* makecolourswatchclass(MUI_CustomClass* droparea) {
  return newcustomclass(nullptr, droparea, sizeof(swatchdata), colourswatchdispatch);
}
