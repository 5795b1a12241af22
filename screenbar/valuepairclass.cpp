// valuepairclass: a menu item that carries an action code and a value.
#include "frame/context.h"
#include "frame/startup.h"
#include "platform/mui/menu.h"
#include "screenbar/menu.h"
#include "screenbar/screenbar.h"

namespace {

// Gives a menu item two pointer-wide values that can be passed at creation, changed later and read
// back. The dispatcher handles OM_NEW, OM_SET and OM_GET and passes other methods to the
// superclass. Creation and setting share one tag reader, which fills the instance data that a get
// answers from.
struct valuepairdata {
  IPTR first;   // MUIA_VALUEPAIR_FIRST
  IPTR second;  // MUIA_VALUEPAIR_SECOND: pointer-wide, it may hold a screen or a window
};

// Walks with a copy of the pointer because NextTagItem advances what it is given. An absent tag
// leaves its field as it was, and of a repeated tag the last one counts.
void readpair(valuepairdata* d, TagItem* tags) {
  TagItem* state = tags;
  while (TagItem* t = NextTagItem(&state)) {
    if (t->ti_Tag == MUIA_VALUEPAIR_FIRST) d->first = t->ti_Data;
    if (t->ti_Tag == MUIA_VALUEPAIR_SECOND) d->second = t->ti_Data;
  }
}

IPTR valuepairnew(IClass* cl, Object* obj, opSet* msg) {
  // The superclass has to make the object first, as there is no instance data before that. If it
  // returns null, no tags are read and null goes back to the caller.
  auto* self = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
  if (self) readpair(INST_DATA<valuepairdata>(cl, self), msg->ops_AttrList);
  return IPTR(self);
}

IPTR valuepairset(IClass* cl, Object* obj, opSet* msg) {
  readpair(INST_DATA<valuepairdata>(cl, obj), msg->ops_AttrList);
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR valuepairget(IClass* cl, Object* obj, opGet* msg) {
  auto* d = INST_DATA<valuepairdata>(cl, obj);
  switch (msg->opg_AttrID) {
    case MUIA_VALUEPAIR_FIRST: *msg->opg_Storage = d->first; return TRUE;
    case MUIA_VALUEPAIR_SECOND: *msg->opg_Storage = d->second; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  }
}

IPTR valuepairdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return valuepairnew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_SET: return valuepairset(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET: return valuepairget(cl, obj, reinterpret_cast<opGet*>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

}  // namespace

IPTR valuepairdispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return valuepairdispatch(cl, obj, msg); });
}

ULONG valuepairinstancesize() { return sizeof(valuepairdata); }

MUI_CustomClass* makevaluepairclass() {
  return newcustomclass("Menuitem.mui", nullptr, sizeof(valuepairdata), valuepairdispatcher);
}
