// layerlistclass: the layer records as List entries, with the display of a layer panel.
#include "editor/canvas/layerlist.h"

#include <cstdio>

#include "editor/canvas/canvaslayer.h"
#include "frame/context.h"
#include "frame/startup.h"
#include "platform/mui/area.h"
#include "platform/mui/list.h"
#include "platform/mui/mui.h"
#include "platform/utility/utility.h"

namespace {

// The order must match MUIA_LAYERLIST_ONTEXT to MUIA_LAYERLIST_UNLINKEDTEXT, whose ids follow one
// another: a tag minus MUIA_LAYERLIST_ONTEXT is the index into texts, so 0x800A14A2 gives 2,
// TEXT_LOCKED.
enum { TEXT_ON, TEXT_OFF, TEXT_LOCKED, TEXT_UNLOCKED, TEXT_LINKED, TEXT_UNLINKED, TEXTCOUNT };

// Display hands out pointers into these arrays, so they have to live in the object and not on the
// stack. One set serves all rows: the next row overwrites the name, position, size and opacity of
// the one before.
struct layerlistdata {
  char texts[TEXTCOUNT][LAYERLISTTEXTSIZE + 1];
  // The display's formatting buffers (with room for the bold escape in front).
  char name[40 + 1];
  char opacity[40 + 1];
  char position[70 + 1];
  char size[70 + 1];
  Object* canvas;
};

const char* const defaulttexts[TEXTCOUNT] = {"On", "Off", "Locked", "", "Linked", ""};

// The text is copied, so the caller's string need not outlive the call. Anything past 32
// characters is cut off, and null becomes an empty text.
void copytext(char* to, IPTR from) {
  const char* s = reinterpret_cast<const char*>(from);
  snprintf(to, LAYERLISTTEXTSIZE + 1, "%s", s ? s : "");
}

IPTR layerlistnew(IClass* cl, Object* obj, opSet* msg) {
  // The fixed attributes go in front and TAG_MORE chains the caller's list behind them. The
  // superclass sees both, while msg stays unchanged for the lookups below.
  TagItem head[] = {
      {MUIA_Frame, IPTR(MUIV_Frame_InputList)},
      {MUIA_List_DragSortable, TRUE},
      {MUIA_Listview_MultiSelect, MUIV_Listview_MultiSelect_Default},
      {MUIA_List_Format, IPTR("D=0,D=0,D=0,D=0 PREPARSE=\033r,D=0 PREPARSE=\033r,W=0 D=0 PREPARSE=\033r,D=0")},
      {TAG_MORE, IPTR(msg->ops_AttrList)},
  };
  opSet m = {OM_NEW, head, msg->ops_GInfo};
  Object* self = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
  if (!self) return 0;
  auto* d = INST_DATA<layerlistdata>(cl, self);
  // A missing tag falls back to the default word; a tag that is present with null data gives an
  // empty text.
  for (int i = 0; i < TEXTCOUNT; i++)
    copytext(d->texts[i], GetTagData(MUIA_LAYERLIST_ONTEXT + i, IPTR(defaulttexts[i]), msg->ops_AttrList));
  d->canvas = reinterpret_cast<Object*>(GetTagData(MUIA_LAYERLIST_CANVAS, 0, msg->ops_AttrList));
  return IPTR(self);
}

IPTR layerlistset(IClass* cl, Object* obj, opSet* msg) {
  auto* d = INST_DATA<layerlistdata>(cl, obj);
  for (const TagItem* state = msg->ops_AttrList; const TagItem* t = NextTagItem(&state);) {
    if (t->ti_Tag == MUIA_LAYERLIST_CANVAS) d->canvas = reinterpret_cast<Object*>(t->ti_Data);
    // The texts change with their canvas attributes as well.
    if (t->ti_Tag >= MUIA_LAYERLIST_ONTEXT && t->ti_Tag <= MUIA_LAYERLIST_UNLINKEDTEXT)
      copytext(d->texts[t->ti_Tag - MUIA_LAYERLIST_ONTEXT], t->ti_Data);
  }
  // The superclass gets the whole message too, since List attributes such as MUIA_List_Active
  // arrive through the same OM_SET.
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR layerlistdisplay(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<layerlistdata>(cl, obj);
  // The message is read as IPTR slots: 0 holds the method id, 1 the entry, 2 the array of column
  // strings.
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  auto* l = reinterpret_cast<const canvaslayer*>(w[1]);
  auto** cols = reinterpret_cast<const char**>(w[2]);
  if (!cols) return 0;
  static const char empty[] = "";
  // List passes a null entry when it wants the column titles; all seven stay empty.
  if (!l) {
    for (int i = 0; i < 7; i++) cols[i] = empty;
    return 0;
  }
  const char* bold = l->locked ? "\033b" : "";
  snprintf(d->name, sizeof d->name, "%s%s", bold, l->name);
  snprintf(d->position, sizeof d->position, "%s%ld,%ld", bold, long(l->x), long(l->y));
  snprintf(d->size, sizeof d->size, "%s%ldx%ld", bold, long(l->width), long(l->height));
  // The division rounds down: 255 gives 100%, 128 gives 12800 / 255 = 50%, and 1 gives 0%.
  snprintf(d->opacity, sizeof d->opacity, "%s%ld%%", bold, long(l->opacity) * 100 / 255);
  cols[0] = l->visible ? d->texts[TEXT_ON] : d->texts[TEXT_OFF];
  cols[1] = d->name;
  cols[2] = d->position;
  cols[3] = d->size;
  cols[4] = d->opacity;
  cols[5] = l->locked ? d->texts[TEXT_LOCKED] : d->texts[TEXT_UNLOCKED];
  cols[6] = l->linked ? d->texts[TEXT_LINKED] : d->texts[TEXT_UNLINKED];
  return 0;
}

IPTR dispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return layerlistnew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_SET: return layerlistset(cl, obj, reinterpret_cast<opSet*>(msg));
    // The list stores what construct returns, so MUIM_List_GetEntry later yields the same pointer
    // that was inserted.
    case MUIM_List_Construct: return reinterpret_cast<const IPTR*>(msg)[1];  // the record itself
    case MUIM_List_Destruct: return 0;                                       // the canvas owns it
    case MUIM_List_Display: return layerlistdisplay(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

IPTR dispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return dispatch(cl, obj, msg); });
}

}  // namespace

MUI_CustomClass* makelayerlistclass() {
  return newcustomclass(MUIC_List, nullptr, sizeof(layerlistdata), dispatcher);
}
