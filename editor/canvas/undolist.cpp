// undolistclass: the undo records as List entries, with the display and context menu of a
// history panel.
#include "editor/canvas/undolist.h"

#include "editor/canvas/canvasclass.h"
#include "editor/canvas/undo.h"
#include "frame/context.h"
#include "frame/startup.h"
#include "platform/mui/area.h"
#include "platform/mui/list.h"
#include "platform/mui/family.h"
#include "platform/mui/menu.h"
#include "platform/mui/mui.h"
#include "platform/utility/utility.h"

namespace {

// Shows undo records in a three-column list and offers a context menu for flushing them. The
// entries are the records themselves, neither copied nor freed here, so a record must leave the
// list before it is freed. The canvas given at creation is kept in the instance data: the menu is
// built only when there is one, and choosing its item sends the flush there.
constexpr IPTR FLUSHITEM = 1;

struct undolistdata {
  Object* canvas;
  Object* menu;  // the context menu, made at its first use
  // The display hands the list a pointer to this text, so it has to outlive the call; each
  // displayed row overwrites it. The dimming code takes 10 characters and the longest kind name
  // 16, which fits.
  char name[48];
};

IPTR undolistnew(IClass* cl, Object* obj, opSet* msg) {
  // The format describes three columns, matching the three that undolistdisplay fills. The
  // creator's own tags are chained on behind.
  TagItem head[] = {
      {MUIA_Frame, IPTR(MUIV_Frame_InputList)},
      {MUIA_List_Format, IPTR(",BAR,")},
      {TAG_MORE, IPTR(msg->ops_AttrList)},
  };
  opSet m = {OM_NEW, head, msg->ops_GInfo};
  Object* self = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
  if (!self) return 0;
  auto* d = INST_DATA<undolistdata>(cl, self);
  // The instance data exists only once the superclass has made the object. Without a canvas tag
  // the field is 0 and no menu is offered.
  d->canvas = reinterpret_cast<Object*>(GetTagData(MUIA_UNDOLIST_CANVAS, 0, msg->ops_AttrList));
  return IPTR(self);
}

IPTR undolistdispose(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<undolistdata>(cl, obj);
  // The menu is not a child of the list, so it is disposed here, before the superclass call after
  // which the instance data is gone.
  MUI_DisposeObject(d->menu);
  d->menu = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR undolistdisplay(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<undolistdata>(cl, obj);
  // The message is read as an array of IPTRs: the method ID, then the entry, then the array of
  // column texts.
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  auto* r = reinterpret_cast<const undorecord*>(w[1]);
  auto** cols = reinterpret_cast<const char**>(w[2]);
  if (!cols) return 0;
  static const char empty[] = "";
  // The list asks with a NULL entry for its title row, which stays blank.
  if (!r) {
    cols[0] = cols[1] = cols[2] = empty;
    return 0;
  }
  const char* name = r->type >= 0 && r->type < UNDOTYPECOUNT ? undonames[r->type] : "";
  // An undone record is dimmed.
  snprintf(d->name, sizeof d->name, "%s%s", r->undone ? "\033P[909090]" : "", name);
  cols[0] = d->name;
  cols[1] = IsMinListEmpty(&r->subrecords) ? empty : "*";
  cols[2] = r->description ? r->description : empty;
  return 0;
}

IPTR undolistmenubuild(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<undolistdata>(cl, obj);
  if (d->canvas && !d->menu) {
    Object* item = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Flush History", MUIA_UserData, FLUSHITEM,
                                 TAG_DONE);
    Object* menu = item ? MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "History", MUIA_Family_Child, item, TAG_DONE)
                        : nullptr;
    // The menu is built from the inside out, and each outer object takes over the inner one. When
    // a step fails, the last piece made is still on its own and is disposed here; the request then
    // goes to the superclass.
    if (!menu) MUI_DisposeObject(item);
    d->menu = menu ? MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, menu, TAG_DONE) : nullptr;
    if (menu && !d->menu) MUI_DisposeObject(menu);
  }
  if (d->menu) return IPTR(d->menu);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR undolistmenuchoice(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<undolistdata>(cl, obj);
  auto* item = reinterpret_cast<Object*>(reinterpret_cast<const IPTR*>(msg)[1]);
  IPTR udata = 0;
  if (item) GetAttr(MUIA_UserData, item, &udata);
  // Position 1 keeps the base record at 0 and flushes all that follow it.
  if (udata == FLUSHITEM && d->canvas) DoMethod(d->canvas, MUIM_CANVAS_FLUSHUNDO, 1);
  return 1;
}

IPTR dispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return undolistnew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE: return undolistdispose(cl, obj, msg);
    // Returning the pointer from the message makes the list store the record itself rather than a
    // copy.
    case MUIM_List_Construct: return reinterpret_cast<const IPTR*>(msg)[1];
    // Removing an entry frees nothing, since dropat still needs the record after taking it out.
    case MUIM_List_Destruct: return 0;
    case MUIM_List_Display: return undolistdisplay(cl, obj, msg);
    case MUIM_ContextMenuBuild: return undolistmenubuild(cl, obj, msg);
    case MUIM_ContextMenuChoice: return undolistmenuchoice(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

IPTR dispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return dispatch(cl, obj, msg); });
}

}  // namespace

// The caller owns the class and may delete it only after the list object made from it is disposed.
MUI_CustomClass* makeundolistclass() {
  return newcustomclass(MUIC_List, nullptr, sizeof(undolistdata), dispatcher);
}
