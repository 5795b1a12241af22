// brushentryclass: one brush of the palette, shown by its label, with a context menu of its own.
#include <cstdio>

#include "editor/shell/brushclip.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/paintids.h"
#include "frame/builders.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/menu.h"
#include "platform/mui/text.h"
#include "widgets/classkit.h"

namespace {

// The brush is borrowed: the class has no dispose method, so destroying an entry leaves its brush
// alone and whoever owns the brush must keep it alive as long as the entry shows it. The text
// object is a child in the entry's group and goes with it.
struct entrydata {
  brushrecord* brush;
  Object* editor;
  Object* text;
  char title[129];  // the context menu's title, kept while the entry lives
};

const char* labelof(const brushrecord* b) { return b ? b->label : ""; }

// The children are built before the superclass call because they are passed to it as creation
// tags. Instance data exists only once that call has returned an object, so the fields are filled
// last.
IPTR entrynew(IClass* cl, Object* obj, Msg msg) {
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  auto* brush = reinterpret_cast<brushrecord*>(GetTagData(MUIA_BRUSHENTRY_BRUSH, 0, tags));
  // SetMin and SetMax fix the text at the size of its contents, which leaves all spare room to the
  // spacers around it and keeps the label centred.
  Object* text = MUI_NewObject(MUIC_Text, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                               MUIA_Text_PreParse, IPTR("\033c"), MUIA_Text_Contents, IPTR(labelof(brush)),
                               MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax, TRUE, TAG_DONE);
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child,
                              IPTR(MUI_MakeObject(MUIO_HSpace, 0)), MUIA_Group_Child, IPTR(text), MUIA_Group_Child,
                              IPTR(MUI_MakeObject(MUIO_HSpace, 0)), TAG_DONE);
  // A Group given a NULL child fails and disposes of its other children, so the single check below
  // also covers a text or row that could not be made.
  Object* o = widgetkit::supernew(cl, obj, msg,
                                  {{MUIA_Group_Child, IPTR(MUI_MakeObject(MUIO_VSpace, 0))},
                                   {MUIA_Group_Child, IPTR(row)},
                                   {MUIA_Group_Child, IPTR(MUI_MakeObject(MUIO_VSpace, 0))}});
  if (!o) return 0;
  auto* d = INST_DATA<entrydata>(cl, o);
  d->brush = brush;
  d->editor = reinterpret_cast<Object*>(GetTagData(MUIA_BRUSHENTRY_EDITOR, 0, tags));
  d->text = text;
  return IPTR(o);
}

IPTR entryset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<entrydata>(cl, obj);
  TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  // NextTagItem advances the local state pointer, not the message, so the superclass still sees
  // the whole tag list afterwards.
  while (TagItem* t = NextTagItem(&state))
    if (t->ti_Tag == MUIA_BRUSHENTRY_BRUSH) {
      d->brush = reinterpret_cast<brushrecord*>(t->ti_Data);
      // The label is sent even when the pointer is the same as before, so setting the same brush
      // again shows a label that was rewritten in place.
      if (d->text) SetAttrs(d->text, MUIA_Text_Contents, IPTR(labelof(d->brush)), TAG_DONE);
    }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR entryget(IClass* cl, Object* obj, Msg msg) {
  auto* g = reinterpret_cast<opGet*>(msg);
  if (g->opg_AttrID == MUIA_BRUSHENTRY_BRUSH) {
    *g->opg_Storage = IPTR(INST_DATA<entrydata>(cl, obj)->brush);
    return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

// Adds the brush's menu to the strip carried in the first word after the method ID. The title is
// built anew on each call, so it follows the brush's present size. An entry without a brush adds
// nothing, but the superclass is still called.
IPTR entrymenuadd(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<entrydata>(cl, obj);
  Object* strip = reinterpret_cast<Object*>(reinterpret_cast<const IPTR*>(msg)[1]);
  if (strip && d->brush) {
    std::snprintf(d->title, sizeof d->title, "%ld x %ld", long(d->brush->width), long(d->brush->height));
    static const char* const items[] = {"Remove", "Clone", "Save As ...", "Copy to clipboard", "Create Layer",
                                        "Create Layer Scaled"};
    Object* menu = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, IPTR(d->title), MUIA_Menu_CopyStrings, TRUE, TAG_DONE);
    if (menu) {
      // Each item carries its position plus one as user data, and entrymenuchoice switches on that
      // number: "Clone" at index 1 arrives as 2. Reordering the names therefore means renumbering
      // the cases. An item that cannot be made is left out without shifting the others.
      for (int i = 0; i < 6; ++i)
        if (Object* item = menuitem(items[i], IPTR(i + 1))) DoMethod(menu, OM_ADDMEMBER, IPTR(item));
      DoMethod(strip, OM_ADDMEMBER, IPTR(menu));
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR entrymenuchoice(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<entrydata>(cl, obj);
  Object* item = reinterpret_cast<Object*>(reinterpret_cast<const IPTR*>(msg)[1]);
  // Zero matches no case, so a missing item or one without user data falls through to the default.
  IPTR which = 0;
  if (item) GetAttr(MUIA_UserData, item, &which);
  switch (which) {
    case 1:
      if (d->editor) DoMethod(d->editor, MUIM_PAINTCLASS_REMOVEBRUSH, IPTR(d->brush));
      break;
    case 2:  // a copy of this entry's brush (not of whichever brush happens to be current)
      if (d->editor) DoMethod(d->editor, MUIM_PAINTCLASS_BRUSHOP, BRUSHOP_CLONE, IPTR(d->brush));
      break;
    case 3:
      if (d->editor) DoMethod(d->editor, MUIM_PAINTCLASS_SAVEBRUSH, IPTR(d->brush), 0);
      break;
    // This choice needs no editor, and copybrushtoclip itself refuses a NULL brush.
    case 4: copybrushtoclip(d->brush); break;
    default: break;  // "Create Layer", "Create Layer Scaled": nothing yet
  }
  return TRUE;
}

IPTR entrydispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return entrynew(cl, obj, msg);
      case OM_SET: return entryset(cl, obj, msg);
      case OM_GET: return entryget(cl, obj, msg);
      case MUIM_ContextMenuAdd: return entrymenuadd(cl, obj, msg);
      case MUIM_ContextMenuChoice: return entrymenuchoice(cl, obj, msg);
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

// The size given here reserves the instance area that INST_DATA returns in every method above.
MUI_CustomClass* makebrushentryclass() { return newcustomclass(MUIC_Group, nullptr, sizeof(entrydata), entrydispatch); }
