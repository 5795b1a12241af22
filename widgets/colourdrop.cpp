// colourdropclass: the drag-and-drop dispatcher of the drop area and of the adjuster, and the
// making of the four colour classes.
#include "frame/globalblock.h"
#include "platform/mui/classes.h"
#include "platform/mui/muidriver.h"
#include "widgets/classkit.h"
#include "widgets/colour.h"

namespace {

// The kind is read once, at OM_NEW, and dropnew is the one place that writes it, so an object
// keeps its role for life.
struct dropdata {
  LONG kind;
};

// The superclass makes the object first, because in OM_NEW the instance data can be reached only
// through the object it returns. Without the kind tag the kind is 0, and dropquery then refuses
// every source.
IPTR dropnew(IClass* cl, Object* obj, Msg msg) {
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  INST_DATA<dropdata>(cl, o)->kind =
      LONG(GetTagData(MUIA_COLOURDROP_KIND, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
  return IPTR(o);
}

IPTR dropget(IClass* cl, Object* obj, opGet* msg) {
  if (msg->opg_AttrID != MUIA_COLOURDROP_KIND) return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  *msg->opg_Storage = ULONG(INST_DATA<dropdata>(cl, obj)->kind);
  return TRUE;
}

// A source that does not know the kind counts as none.
ULONG kindof(Object* o) {
  // The preset 0 stands when GetAttr reports that the source does not know the attribute.
  IPTR kind = 0;
  return o && GetAttr(MUIA_COLOURDROP_KIND, o, &kind) ? ULONG(kind) : 0;
}

IPTR dropquery(IClass* cl, Object* obj, Object* source) {
  const ULONG kind = ULONG(INST_DATA<dropdata>(cl, obj)->kind);
  if (source == obj || (kind != MUIV_COLOURDROP_FIELD && kind != MUIV_COLOURDROP_ADJUST)) return MUIV_DragQuery_Refuse;
  return kindof(source) == MUIV_COLOURDROP_FIELD ? MUIV_DragQuery_Accept : MUIV_DragQuery_Refuse;
}

// The colour is set before the source, so a notification on MUIA_COLOURDROP_SOURCE finds the
// target already recoloured.
IPTR dropdrop(IClass* cl, Object* obj, MUIP_DragDrop* msg) {
  Object* source = msg->obj;
  if (source == obj) return 0;
  const ULONG colour = ULONG(platform::mui::get(source, MUIA_COLOURSWATCH_ARGB));
  const ULONG kind = ULONG(INST_DATA<dropdata>(cl, obj)->kind);
  if (kind == MUIV_COLOURDROP_FIELD) {
    SetAttrs(obj, MUIA_COLOURSWATCH_ARGB, colour, TAG_DONE);
    SetAttrs(obj, MUIA_COLOURDROP_SOURCE, source, TAG_DONE);
  } else if (kind == MUIV_COLOURDROP_ADJUST) {
    // For 0xFF336699 the three values are 0x33333333, 0x66666666 and 0x99999999: the
    // multiplication copies the 8-bit channel into all four bytes, so 0xFF becomes the full
    // 0xFFFFFFFF.
    const ULONG rgb[3] = {((colour >> 16) & 0xFF) * 0x01010101u, ((colour >> 8) & 0xFF) * 0x01010101u,
                          (colour & 0xFF) * 0x01010101u};
    SetAttrs(obj, MUIA_Coloradjust_RGB, rgb, TAG_DONE);
    SetAttrs(obj, MUIA_COLOURDROP_SOURCE, source, TAG_DONE);
  }
  return 0;
}

IPTR colourdropdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return dropnew(cl, obj, msg);
      case OM_GET: return dropget(cl, obj, reinterpret_cast<opGet*>(msg));
      case MUIM_DragQuery: return dropquery(cl, obj, reinterpret_cast<MUIP_DragDrop*>(msg)->obj);
      case MUIM_DragDrop: return dropdrop(cl, obj, reinterpret_cast<MUIP_DragDrop*>(msg));
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

// Clearing the field after the delete keeps a second call from deleting the same class again.
void deleteclass(MUI_CustomClass* globalblock::*field) {
  globalblock* g = currentglobal();
  if (g->*field) MUI_DeleteCustomClass(g->*field);
  g->*field = nullptr;
}

}  // namespace

// The same dispatcher and instance data serve both superclasses; only the kind given at OM_NEW
// tells the objects apart.
MUI_CustomClass* makecolourdropclass(CONST_STRPTR supername) {
  return newcustomclass(supername, nullptr, sizeof(dropdata), colourdropdispatch);
}

BOOL makecolourclasses() {
  globalblock* g = currentglobal();
  if (!(g->colourdropareaclass = makecolourdropclass(MUIC_Area))) return FALSE;
  // The swatch is a subclass of the drop area, so the drop area has to exist by now.
  if (!(g->colourswatchclass = makecolourswatchclass(g->colourdropareaclass))) return FALSE;
  if (!(g->colourpopupclass = makecolourpopupclass())) return FALSE;
  if (!(g->colouradjustclass = makecolourdropclass(MUIC_Coloradjust))) return FALSE;
  return TRUE;
}

// The swatch class goes before the drop area, since a class cannot be deleted while it still has a
// subclass.
void freecolourclasses() {
  if (!currentglobal()->MUIMasterBase) return;
  deleteclass(&globalblock::colouradjustclass);
  deleteclass(&globalblock::colourpopupclass);
  deleteclass(&globalblock::colourswatchclass);
  deleteclass(&globalblock::colourdropareaclass);
}
