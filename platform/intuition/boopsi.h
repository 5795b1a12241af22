// The object system of intuition: classes, objects and method dispatch.
//
// A class (IClass) has a dispatcher, a superclass and a block of instance data. An object carries
// the instance data of its class and of every superclass, one block after another, reached with
// INST_DATA(cl, obj). Methods are messages whose first word is the method ID; DoMethodA sends one to
// the object's own class, and a dispatcher passes what it does not handle on with DoSuperMethodA.
// rootclass ends every chain: it allocates (OM_NEW) and frees (OM_DISPOSE) the object and answers 0
// to every other method, so a GetAttr that no class knows returns FALSE and stores nothing.
//
// Dispatchers: a class's cl_Dispatcher is a Hook called as h_Entry(&cl->cl_Dispatcher, obj, msg).
// The usual way is a typed DISPATCHER given to MakeClass (or SetClassDispatcher), which is called
// as (cl, obj, msg) (it is kept in cl_Dispatcher.h_SubEntry, which such a class must leave alone).
// A hand-set h_Entry may find its class as reinterpret_cast<IClass*>(hook), since the hook is the
// class's first member. A class without a dispatcher passes everything on.
//
// The instance data of a class made directly below rootclass starts at offset 0, so a system
// structure allocated as such an object (its OM_NEW constructing the struct in INST_DATA) is at
// once a plain struct pointer and an Object* that GetAttr and SetAttrs accept.
//
// Messages are arrays of pointer-sized words (STACKED fields), so DoMethod(obj, id, a, b, ...) and
// a struct such as opSet are the same thing in memory.
//
// Failure behaviour: NULL objects, NULL classes and unknown class names fail with 0/NULL/FALSE.
// NewObjectA returns NULL when any class's OM_NEW fails (the failing class disposes what its
// superclasses built). FreeClass refuses (FALSE) while objects or subclasses of the class live.
// Exceptions: the platform adds no handler of its own around a dispatcher. A C++ exception thrown
// by a dispatcher travels to whoever called DoMethod (and so on up to the module's entry point,
// which catches it); the object system stays consistent, but an object half-built by an OM_NEW
// that threw is the thrower's to dispose of.
//
// Threads: the class registry is locked, so classes may be made, found, instantiated and freed from
// several tasks at once. An object itself is used by one task at a time (its application's).
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "platform/exec/types.h"
#include "platform/utility/utility.h"

// A message field occupies one pointer-sized word; narrower values sit in its low end.
#define STACKED alignas(IPTR)

struct IClass;
struct Object;  // an object: opaque, points at its instance data
struct GadgetInfo;

using ClassID = CONST_STRPTR;

struct MethodMsg {
  STACKED ULONG MethodID;
};
using Msg = MethodMsg*;

using DISPATCHER = IPTR (*)(IClass* cl, Object* obj, Msg msg);

struct IClass {
  Hook cl_Dispatcher;    // first member: the hook is the class
  IClass* cl_Super;      // NULL only for rootclass
  ClassID cl_ID;         // public name or NULL; writable (a class may name itself after creation)
  ULONG cl_InstOffset;   // where this class's instance data starts inside an object
  ULONG cl_InstSize;     // bytes of this class's instance data
  IPTR cl_UserData;      // free for the class's creator
  ULONG cl_SubclassCount;
  ULONG cl_ObjectCount;  // live objects whose true class this is
  ULONG cl_Flags;        // CLF_INLIST
};

constexpr ULONG CLF_INLIST = 0x1;  // added with AddClass

// ---- method IDs and messages -------------------------------------------------------------------

constexpr ULONG OM_Dummy = 0x100;
constexpr ULONG OM_NEW = 0x101;      // opSet: returns the new object or 0
constexpr ULONG OM_DISPOSE = 0x102;  // frees the object
constexpr ULONG OM_SET = 0x103;      // opSet: returns non-zero when something visible changed
constexpr ULONG OM_GET = 0x104;      // opGet: TRUE when the attribute was known
constexpr ULONG OM_ADDTAIL = 0x105;  // opAddTail: links the object into a list (FALSE if in one)
constexpr ULONG OM_REMOVE = 0x106;   // unlinks the object from its list (harmless if in none)
constexpr ULONG OM_NOTIFY = 0x107;   // opUpdate: rootclass answers 0
constexpr ULONG OM_UPDATE = 0x108;   // opUpdate: rootclass answers 0
constexpr ULONG OM_ADDMEMBER = 0x109;  // opMember: for classes that hold children
constexpr ULONG OM_REMMEMBER = 0x10A;  // opMember

struct opSet {
  STACKED ULONG MethodID;
  TagItem* ops_AttrList;
  GadgetInfo* ops_GInfo;
};

struct opGet {
  STACKED ULONG MethodID;
  STACKED ULONG opg_AttrID;
  IPTR* opg_Storage;
};

struct opUpdate {
  STACKED ULONG MethodID;
  TagItem* opu_AttrList;
  GadgetInfo* opu_GInfo;
  STACKED ULONG opu_Flags;  // OPUF_INTERIM
};
constexpr ULONG OPUF_INTERIM = 0x1;

// Objects can sit in one list at a time through a link that rootclass keeps for each object.
// The list is NULL-ended both ways; walk it with NextObject.
struct ObjectNode {
  ObjectNode* mln_Succ;  // NULL after the last
  ObjectNode* mln_Pred;  // NULL before the first
};
struct ObjectList {
  ObjectNode* mlh_Head;      // first, or NULL
  ObjectNode* mlh_TailPred;  // last, or NULL
};
void InitObjectList(ObjectList* list);
bool ObjectListEmpty(const ObjectList* list);
// Walks a list: APTR state = list->mlh_Head; while (Object* o = NextObject(&state)) ...
// The state moves on before the object is returned, so the returned object may be removed.
Object* NextObject(APTR* state);
// Links obj into list after pred (pred NULL: at the head); FALSE when obj sits in a list already
// or pred is not in this list. OM_ADDTAIL is the same at the tail.
BOOL InsertObject(ObjectList* list, Object* obj, Object* pred);
// The list obj sits in, or NULL.
ObjectList* ObjectListOf(Object* obj);

struct opAddTail {
  STACKED ULONG MethodID;
  ObjectList* opat_List;
};

struct opMember {
  STACKED ULONG MethodID;
  Object* opam_Object;
};

// ---- instance data -----------------------------------------------------------------------------

// The instance data of class cl inside obj.
inline void* INST_DATA(IClass* cl, Object* obj) {
  return reinterpret_cast<UBYTE*>(obj) + cl->cl_InstOffset;
}
template <typename T>
inline T* INST_DATA(IClass* cl, Object* obj) {
  return static_cast<T*>(INST_DATA(cl, obj));
}

// The true class of an object (the class it was made from); NULL for NULL.
IClass* OCLASS(Object* obj);
// Byte size of the instance area of objects of cl (all classes of the chain, aligned).
ULONG SIZEOF_INSTANCE(IClass* cl);

// ---- classes -----------------------------------------------------------------------------------

// A new class below superClassPtr, or below the public class named superClassID when the pointer is
// NULL; instSize bytes of instance data, cleared at OM_NEW. classID names the class for AddClass
// (NULL for a private class). NULL when the superclass does not exist, the size is above 16 MB
// or memory runs out. flags: none are defined, pass 0. The class counts as a subclass of its
// superclass until FreeClass.
IClass* MakeClass(ClassID classID, ClassID superClassID, IClass* superClassPtr, ULONG instSize,
                  ULONG flags, DISPATCHER dispatcher = nullptr);
void SetClassDispatcher(IClass* cl, DISPATCHER dispatcher);
// Makes the class findable by its cl_ID (for NewObject(NULL, "name", ...)). A second public class of
// the same name is refused (nothing happens).
void AddClass(IClass* cl);
void RemoveClass(IClass* cl);
// Frees a class when no object and no subclass of it lives (removing it from the public list);
// FALSE and nothing changes otherwise. NULL: FALSE.
BOOL FreeClass(IClass* cl);
// The public class of that name (case-sensitive, as class names are), or NULL.
IClass* FindClass(ClassID classID);

// ---- objects -----------------------------------------------------------------------------------

// A new object of cl, or of the public class classID when cl is NULL; NULL on failure.
Object* NewObjectA(IClass* cl, ClassID classID, TagItem* tags);
// Sends OM_DISPOSE. NULL is harmless.
void DisposeObject(Object* obj);
// OM_SET with the tag list; returns the dispatcher's answer.
IPTR SetAttrsA(Object* obj, TagItem* tags);
// OM_SET sent to the superclass of cl, as from inside cl's dispatcher.
IPTR SetSuperAttrsA(IClass* cl, Object* obj, TagItem* tags);
// OM_GET: TRUE and *storage set when some class knows the attribute; FALSE and *storage untouched
// otherwise (and for a NULL object or storage).
ULONG GetAttr(ULONG attrID, Object* obj, IPTR* storage);

IPTR DoMethodA(Object* obj, Msg msg);
IPTR DoSuperMethodA(IClass* cl, Object* obj, Msg msg);
IPTR CoerceMethodA(IClass* cl, Object* obj, Msg msg);

// ---- variadic forms ----------------------------------------------------------------------------
// DoMethod(obj, MUIM_Set, attr, value): every argument becomes one pointer-sized word.
// NewObject(cl, NULL, TAG1, data1, TAG2, data2, TAG_DONE): the arguments become a tag list;
// a missing TAG_DONE is supplied.

namespace platform::boopsidetail {
template <typename T>
constexpr IPTR word(T v) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
    return reinterpret_cast<IPTR>(v);
  else if constexpr (std::is_enum_v<T>)
    return static_cast<IPTR>(static_cast<std::underlying_type_t<T>>(v));
  else if constexpr (std::is_signed_v<T>)
    return static_cast<IPTR>(static_cast<SIPTR>(v));
  else
    return static_cast<IPTR>(v);
}

template <typename... A>
std::array<TagItem, sizeof...(A) / 2 + 1> tags(A... args) {
  const IPTR w[] = {word(args)..., 0};
  std::array<TagItem, sizeof...(A) / 2 + 1> t{};
  for (size_t i = 0; i < sizeof...(A); i += 2) {
    t[i / 2].ti_Tag = Tag(w[i]);
    t[i / 2].ti_Data = i + 1 < sizeof...(A) ? w[i + 1] : 0;
  }
  t.back() = TagItem{TAG_DONE, 0};
  return t;
}
}  // namespace platform::boopsidetail

template <typename... A>
IPTR DoMethod(Object* obj, ULONG methodID, A... args) {
  IPTR w[] = {IPTR(methodID), platform::boopsidetail::word(args)...};
  return DoMethodA(obj, reinterpret_cast<Msg>(w));
}

template <typename... A>
IPTR DoSuperMethod(IClass* cl, Object* obj, ULONG methodID, A... args) {
  IPTR w[] = {IPTR(methodID), platform::boopsidetail::word(args)...};
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(w));
}

template <typename... A>
IPTR CoerceMethod(IClass* cl, Object* obj, ULONG methodID, A... args) {
  IPTR w[] = {IPTR(methodID), platform::boopsidetail::word(args)...};
  return CoerceMethodA(cl, obj, reinterpret_cast<Msg>(w));
}

template <typename... A>
Object* NewObject(IClass* cl, ClassID classID, A... args) {
  auto t = platform::boopsidetail::tags(args...);
  return NewObjectA(cl, classID, t.data());
}

template <typename... A>
IPTR SetAttrs(Object* obj, A... args) {
  auto t = platform::boopsidetail::tags(args...);
  return SetAttrsA(obj, t.data());
}

template <typename... A>
IPTR SetSuperAttrs(IClass* cl, Object* obj, A... args) {
  auto t = platform::boopsidetail::tags(args...);
  return SetSuperAttrsA(cl, obj, t.data());
}

// GetAttrs(obj, ATTR1, &store1, ATTR2, &store2, TAG_DONE): the number of attributes answered.
template <typename... A>
ULONG GetAttrs(Object* obj, A... args) {
  auto t = platform::boopsidetail::tags(args...);
  ULONG n = 0;
  for (const TagItem& i : t) {
    if (i.ti_Tag == TAG_DONE) break;
    if (GetAttr(i.ti_Tag, obj, reinterpret_cast<IPTR*>(i.ti_Data))) ++n;
  }
  return n;
}

namespace platform {
// Objects alive in the whole process (for leak checks in tests).
ULONG boopsiobjectcount();
}  // namespace platform
