// Family.mui: an owned, ordered list of children (children.h does the work).
#include <new>

#include "platform/mui/children.h"

namespace platform::mui {
namespace {

// Gives each Family.mui object its child list: OM_NEW has the superclass make the object, then
// fills the list from the MUIA_Family_Child tags. Later methods go to childmethod first and reach
// the superclass only if it declines them.
struct familydata {
  childlist children;
};

IPTR familydispatcher(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_NEW) {
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
    if (!o) return 0;
    // Placement new constructs the list in the instance memory before initchildren uses it.
    auto* d = new (INST_DATA(cl, o)) familydata{};
    initchildren(&d->children, o, reinterpret_cast<opSet*>(msg)->ops_AttrList, MUIA_Family_Child);
    return IPTR(o);
  }
  IPTR result = 0;
  if (childmethod(&INST_DATA<familydata>(cl, obj)->children, cl, obj, msg, &result)) return result;
  return DoSuperMethodA(cl, obj, msg);
}

const builtinclass registration{{MUIC_Family, MUIC_Notify, sizeof(familydata), familydispatcher}};

}  // namespace
}  // namespace platform::mui
