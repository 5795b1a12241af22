// unitstringclass: a numeric entry that shows what it keeps. Return re-sets the value it reads
// back, so a typed value beyond the range is shown clamped at once.
#include "editor/shell/gadgets.h"

#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "widgets/classkit.h"

namespace {

IPTR unitnew(IClass* cl, Object* obj, Msg msg) {
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  DoMethod(o, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, IPTR(o), 1, MUIM_UNITSTRING_ACKNOWLEDGE);
  SetAttrs(o, MUIA_String_AdvanceOnCR, FALSE, TAG_DONE);
  return IPTR(o);
}

IPTR unitacknowledge(IClass* cl, Object* obj, Msg msg) {
  IPTR value = 0;
  GetAttr(MUIA_Numeric_Value, obj, &value);
  SetAttrs(obj, MUIA_Numeric_Value, value, TAG_DONE);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR unitdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return unitnew(cl, obj, msg);
      case MUIM_UNITSTRING_ACKNOWLEDGE: return unitacknowledge(cl, obj, msg);
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makeunitstringclass() { return newcustomclass(MUIC_NumericString, nullptr, 0, unitdispatch); }

void freegadgetclass(MUI_CustomClass* mcc) {
  if (mcc) MUI_DeleteCustomClass(mcc);
}
