// muimaster.library: built-in class registry, custom classes and object creation.
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/exec/faults.h"
#include "platform/exec/exec.h"
#include "platform/mui/muiclass.h"

namespace platform::mui {
namespace {

// Keeps a list of class descriptions and turns one into a real BOOPSI class the first time its
// name is asked for, superclasses first. Static builtinclass objects fill the list; MUI_GetClass,
// MUI_NewObjectA and MUI_CreateCustomClass draw on it through getclasslocked, with one mutex
// guarding list and lookup. The rest walks class chains, forwards filtered OM_SET messages and
// manages custom classes, which never enter the list.
std::mutex& classlock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// Every registered built-in class (filled by static registrations before main runs).
std::vector<muiclassdesc>& builtins() {
  // Allocated on first use and never freed, so static registrations can append in whatever order
  // the initialisers of different files run.
  static auto* v = new std::vector<muiclassdesc>;
  return *v;
}

// The caller must hold classlock(). The recursion calls this function and not MUI_GetClass because
// one thread cannot lock a std::mutex twice. A first request for MUIC_Slider, for example, builds
// its superclass MUIC_Numeric on the way.
IClass* getclasslocked(const char* name) {
  if (!name) return nullptr;
  if (IClass* cl = FindClass(name)) return cl;
  for (const muiclassdesc& d : builtins()) {
    if (std::strcmp(d.name, name) != 0) continue;
    IClass* super = std::strcmp(d.supername, "rootclass") == 0 ? FindClass("rootclass")
                                                               : getclasslocked(d.supername);
    if (!super) return nullptr;
    IClass* cl = MakeClass(d.name, nullptr, super, d.instsize, 0, d.dispatcher);
    if (!cl) return nullptr;
    AddClass(cl);
    return cl;
  }
  return nullptr;
}

}  // namespace

builtinclass::builtinclass(const muiclassdesc& desc) {
  std::lock_guard<std::mutex> g(classlock());
  // The first description under a name wins; later ones are ignored.
  for (const muiclassdesc& d : builtins())
    if (std::strcmp(d.name, desc.name) == 0) return;
  builtins().push_back(desc);
}

bool isa(Object* obj, IClass* cl) {
  if (!cl) return false;
  for (IClass* c = OCLASS(obj); c; c = c->cl_Super)
    if (c == cl) return true;
  return false;
}

IPTR DoSuperSetWithout(IClass* cl, Object* obj, opSet* msg, const std::vector<const TagItem*>& drop) {
  if (drop.empty()) return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  std::vector<TagItem> copy;
  const TagItem* state = msg->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    bool dropped = false;
    // Tags are matched by address, so one of two tags with the same attribute can be dropped while
    // the other goes through.
    for (const TagItem* d : drop) dropped |= d == t;
    if (!dropped) copy.push_back(*t);
  }
  copy.push_back(TagItem{TAG_DONE, 0});
  opSet m{OM_SET, copy.data(), msg->ops_GInfo};
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m));
}

}  // namespace platform::mui

using namespace platform::mui;

IClass* MUI_GetClass(ClassID classname) {
  std::lock_guard<std::mutex> g(classlock());
  return getclasslocked(classname);
}

void MUI_FreeClass(IClass*) {}

MUI_CustomClass* MUI_CreateCustomClass(Library* base, ClassID supername, MUI_CustomClass* supermcc,
                                       ULONG datasize, DISPATCHER dispatcher) {
  // A given supermcc takes precedence, and supername is then not looked at.
  IClass* super = supermcc ? supermcc->mcc_Class : MUI_GetClass(supername);
  if (!super) return nullptr;
  if (platform::faultpoint("MUI_CreateCustomClass")) return nullptr;
  auto* mcc = new (std::nothrow) MUI_CustomClass{};
  if (!mcc) return nullptr;
  IClass* cl = MakeClass(nullptr, nullptr, super, datasize, 0, dispatcher);
  if (!cl) {
    delete mcc;
    return nullptr;
  }
  cl->cl_UserData = IPTR(mcc);  // as the class's creator sees it through the custom class
  mcc->mcc_Module = base;
  mcc->mcc_Super = super;
  mcc->mcc_Class = cl;
  return mcc;
}

BOOL MUI_DeleteCustomClass(MUI_CustomClass* mcc) {
  if (!mcc) return FALSE;
  // A refused FreeClass leaves mcc intact, so the caller still holds a usable class and can try
  // again later.
  if (!FreeClass(mcc->mcc_Class)) return FALSE;
  delete mcc;
  return TRUE;
}

Object* MUI_NewObjectA(ClassID classname, TagItem* tags) {
  IClass* cl = MUI_GetClass(classname);
  return cl ? NewObjectA(cl, nullptr, tags) : nullptr;
}

void MUI_DisposeObject(Object* obj) { DisposeObject(obj); }

// OpenLibrary("muimaster.library") finds us with our version (openers copy it).
namespace {
const bool registered =
    (platform::addbuiltinlibrary("muimaster.library", MUIMASTER_VERSION, MUIMASTER_REVISION), true);
}  // namespace
