// numformatclass: a Slider or a Numericbutton whose number reads as a word at 0 ("Auto",
// "Centered") or as a zoom step's percentage.
#include <cstdio>

#include "editor/canvas/zoom.h"
#include "editor/shell/gadgets.h"
#include "platform/mui/controls.h"
#include "widgets/classkit.h"

namespace {

// Turns the value of a numeric gadget into the text it shows, by answering MUIM_Numeric_Stringify
// in a subclass. OM_NEW stores the mode from the creation tags, and each Stringify call picks its
// wording by that mode and the value. The text lives in the object's own buffer, so the next call
// overwrites it.
struct numformatdata {
  char text[41];  // what Stringify returns
  LONG mode;
};

IPTR numformatnew(IClass* cl, Object* obj, Msg msg) {
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  auto* d = INST_DATA<numformatdata>(cl, o);
  // The mode is fixed here: the dispatcher has no OM_SET case for it.
  d->mode = LONG(GetTagData(MUIA_NUMFORMAT_MODE, IPTR(-1), reinterpret_cast<opSet*>(msg)->ops_AttrList));
  return IPTR(o);
}

IPTR numformatstringify(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<numformatdata>(cl, obj);
  // The value is the word after the method ID, read as signed so that -5 prints as "-5".
  const LONG value = LONG(SIPTR(reinterpret_cast<const IPTR*>(msg)[1]));
  if (d->mode == NUMFORMAT_AUTO && value == 0)
    std::snprintf(d->text, sizeof d->text, "Auto");
  else if (d->mode == NUMFORMAT_CENTERED && value == 0)
    std::snprintf(d->text, sizeof d->text, "Centered");
  else if (d->mode == NUMFORMAT_ZOOM)
    std::snprintf(d->text, sizeof d->text, "%ld%%", long(zoomlevel(value)));
  else
    std::snprintf(d->text, sizeof d->text, "%ld", long(value));
  return IPTR(d->text);
}

IPTR numformatdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return numformatnew(cl, obj, msg);
      case MUIM_Numeric_Stringify: return numformatstringify(cl, obj, msg);
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makenumformatclass(ClassID superclass) {
  return newcustomclass(superclass, nullptr, sizeof(numformatdata), numformatdispatch);
}
