// colourpopupclass: a colour field whose click opens a panel with a colour adjuster, Ok and Abort.
//
// The pop-up's MUIA_COLOURSWATCH_ARGB is its field's colour. The two mirror each other: a set on
// the pop-up sets the field without notification (the field redraws) and then notifies on the
// pop-up; a change that starts at the field (a drop on it, the panel's Ok) notifies the field,
// whose notification sets the pop-up, which sets the field again silently. So a change goes
// around once and stops, although the field notifies every set.
#include "frame/globalblock.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "widgets/classkit.h"
#include "widgets/colour.h"

namespace {

using platform::mui::get;
using platform::mui::nnset;

struct popupdata {
  Hook openhook;   // MUIA_Popobject_StrObjHook
  Hook closehook;  // MUIA_Popobject_ObjStrHook
  Object* field;
};

// The hooks get the panel; the panel's user data is the field, the field's the adjuster. As entry
// points of their own they carry the opening in h_Data.
Object* fieldof(APTR panel) { return reinterpret_cast<Object*>(get(static_cast<Object*>(panel), MUIA_UserData)); }
Object* adjusterof(Object* field) { return field ? reinterpret_cast<Object*>(get(field, MUIA_UserData)) : nullptr; }

IPTR openpanel(Hook* hook, APTR panel, APTR) {
  return guarded(static_cast<globalblock*>(hook->h_Data), IPTR(TRUE), [&]() -> IPTR {
    Object* field = fieldof(panel);
    if (Object* adjuster = adjusterof(field))
      SetAttrs(adjuster, MUIA_Coloradjust_ARGB, get(field, MUIA_COLOURSWATCH_ARGB), TAG_DONE);
    return TRUE;
  });
}

IPTR closepanel(Hook* hook, APTR panel, APTR) {
  return guarded(static_cast<globalblock*>(hook->h_Data), IPTR(TRUE), [&]() -> IPTR {
    Object* field = fieldof(panel);
    if (Object* adjuster = adjusterof(field))
      SetAttrs(field, MUIA_COLOURSWATCH_ARGB, get(adjuster, MUIA_Coloradjust_ARGB), TAG_DONE);
    return TRUE;
  });
}

void disposeall(std::initializer_list<Object*> objects) {
  for (Object* o : objects) MUI_DisposeObject(o);
}

IPTR popupnew(IClass* cl, Object* obj, Msg msg) {
  globalblock* g = currentglobal();
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  const IPTR colour = GetTagData(MUIA_COLOURSWATCH_ARGB, 0xFF000000, tags);
  const IPTR fixwidth = GetTagData(MUIA_FixWidthTxt, 0, tags);
  Object* field = NewObject(g->colourswatchclass->mcc_Class, nullptr, MUIA_InnerLeft, 0, MUIA_InnerRight, 0,
                            MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode,
                            MUIV_InputMode_RelVerify, MUIA_FixHeightTxt, "X", MUIA_Draggable, TRUE, MUIA_Dropable,
                            TRUE, MUIA_COLOURDROP_KIND, MUIV_COLOURDROP_FIELD, MUIA_COLOURSWATCH_ARGB, colour,
                            fixwidth ? MUIA_FixWidthTxt : TAG_IGNORE, fixwidth, TAG_DONE);
  Object* adjuster = NewObject(g->colouradjustclass->mcc_Class, nullptr, MUIA_Dropable, TRUE, MUIA_COLOURDROP_KIND,
                               MUIV_COLOURDROP_ADJUST, TAG_DONE);
  Object* bar = MUI_NewObject(MUIC_Rectangle, MUIA_Rectangle_HBar, TRUE, MUIA_FixHeight, 8, TAG_DONE);
  Object* ok = MUI_MakeObject(MUIO_Button, "_Ok");
  Object* gap = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
  Object* abort = MUI_MakeObject(MUIO_Button, "_Abort");
  if (!field || !adjuster || !bar || !ok || !gap || !abort) {
    disposeall({field, adjuster, bar, ok, gap, abort});
    return 0;
  }
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, ok, MUIA_Group_Child, gap,
                              MUIA_Group_Child, abort, TAG_DONE);
  if (!row) {
    disposeall({field, adjuster, bar, ok, gap, abort});
    return 0;
  }
  Object* panel = MUI_NewObject(MUIC_Group, MUIA_Group_Child, adjuster, MUIA_Group_Child, bar, MUIA_Group_Child, row,
                                TAG_DONE);
  if (!panel) {
    disposeall({field, adjuster, bar, row});
    return 0;
  }
  Object* o = widgetkit::supernew(cl, obj, msg,
                                  {{MUIA_InnerLeft, 0}, {MUIA_InnerRight, 0}, {MUIA_InnerTop, 0}, {MUIA_InnerBottom, 0},
                                   {MUIA_Popstring_Button, IPTR(field)}, {MUIA_Popobject_Object, IPTR(panel)}});
  if (!o) {
    disposeall({field, panel});
    return 0;
  }
  auto* d = INST_DATA<popupdata>(cl, o);
  d->field = field;
  nnset(panel, MUIA_UserData, IPTR(field));
  nnset(field, MUIA_UserData, IPTR(adjuster));
  d->openhook.h_Entry = openpanel;
  d->openhook.h_Data = g;
  d->closehook.h_Entry = closepanel;
  d->closehook.h_Data = g;
  SetAttrs(o, MUIA_Popobject_StrObjHook, &d->openhook, MUIA_Popobject_ObjStrHook, &d->closehook, TAG_DONE);
  DoMethod(abort, MUIM_Notify, MUIA_Pressed, FALSE, o, 2, MUIM_Popstring_Close, FALSE);
  DoMethod(ok, MUIM_Notify, MUIA_Pressed, FALSE, o, 2, MUIM_Popstring_Close, TRUE);
  // A change of the field's colour is a change of the pop-up's (see the top of the file).
  DoMethod(field, MUIM_Notify, MUIA_COLOURSWATCH_ARGB, MUIV_EveryTime, o, 3, MUIM_Set, MUIA_COLOURSWATCH_ARGB,
           MUIV_TriggerValue);
  return IPTR(o);
}

IPTR popupset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<popupdata>(cl, obj);
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state))
    if (t->ti_Tag == MUIA_COLOURSWATCH_ARGB && d->field) nnset(d->field, MUIA_COLOURSWATCH_ARGB, t->ti_Data);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR popupget(IClass* cl, Object* obj, opGet* msg) {
  auto* d = INST_DATA<popupdata>(cl, obj);
  if (msg->opg_AttrID == MUIA_COLOURSWATCH_ARGB && d->field) {
    *msg->opg_Storage = get(d->field, MUIA_COLOURSWATCH_ARGB);
    return TRUE;
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR colourpopupdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return popupnew(cl, obj, msg);
      case OM_SET: return popupset(cl, obj, msg);
      case OM_GET: return popupget(cl, obj, reinterpret_cast<opGet*>(msg));
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makecolourpopupclass() {
  return newcustomclass(MUIC_Popobject, nullptr, sizeof(popupdata), colourpopupdispatch);
}
