// The object system: class registry, rootclass and method dispatch.
#include "platform/intuition/boopsi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/exec/faults.h"
#include "platform/exec/exec.h"

namespace {

// Every object is [header][instance data of the chain]; Object* points just after the header.
struct objectheader {
  ObjectNode o_Node;  // OM_ADDTAIL's link
  // Doubles as the "is linked" flag. The node pointers cannot serve for that, since both are null
  // for an object alone in its list.
  ObjectList* o_List;
  // Equals livemagic from OM_NEW until OM_DISPOSE clears it; isobject() tests it.
  ULONG magic;
  IClass* o_Class;
};
constexpr ULONG livemagic = 0x424F4F50;  // "BOOP"
// Rounded up so that instance data after the header is aligned for any standard type. With 8-byte
// pointers and 16-byte maximum alignment, 40 bytes of fields become 48.
constexpr size_t headersize = (sizeof(objectheader) + alignof(std::max_align_t) - 1) &
                              ~(alignof(std::max_align_t) - 1);
constexpr ULONG instalign = alignof(std::max_align_t);
constexpr uint64_t maxinstsize = uint64_t(16) << 20;

objectheader* header(Object* obj) {
  return reinterpret_cast<objectheader*>(reinterpret_cast<UBYTE*>(obj) - headersize);
}

// Steps back from the embedded node to its header, then forward over the padded header to the
// object pointer.
Object* objectofnode(ObjectNode* n) {
  return reinterpret_cast<Object*>(reinterpret_cast<UBYTE*>(n) - offsetof(objectheader, o_Node) +
                                   headersize);
}

// A null neighbour means this node is at an end, so the list's own head or tail pointer is
// rewritten instead. Removing a sole node therefore leaves both null, an empty list.
void unlink(objectheader* h) {
  ObjectList* list = h->o_List;
  if (!list) return;
  ObjectNode* n = &h->o_Node;
  (n->mln_Pred ? n->mln_Pred->mln_Succ : list->mlh_Head) = n->mln_Succ;
  (n->mln_Succ ? n->mln_Succ->mln_Pred : list->mlh_TailPred) = n->mln_Pred;
  n->mln_Succ = n->mln_Pred = nullptr;
  h->o_List = nullptr;
}

std::atomic<ULONG> liveobjects{0};

// The registry: public classes by name. Counts on classes change under this lock too (objects are
// counted with atomics, subclasses under the lock).
struct registry {
  std::mutex lock;
  std::vector<IClass*> publicclasses;
};

registry& reg() {
  static registry* r = new registry;  // never destroyed: classes may outlive static teardown
  return *r;
}

// The caller must hold the registry lock. The mutex is not recursive, so code already holding it
// uses this and not FindClass().
IClass* findlocked(ClassID id) {
  if (!id) return nullptr;
  for (IClass* c : reg().publicclasses)
    if (c->cl_ID && std::strcmp(c->cl_ID, id) == 0) return c;
  return nullptr;
}

ULONG loadcount(const ULONG& v) { return __atomic_load_n(&v, __ATOMIC_ACQUIRE); }
// A d of -1 converts to the largest ULONG, and the wrapping addition then subtracts one.
void addcount(ULONG& v, int d) {
  __atomic_fetch_add(&v, ULONG(d), __ATOMIC_ACQ_REL);
}

// obj goes unchecked because for OM_NEW it carries a class.
IPTR dispatch(IClass* cl, Object* obj, Msg msg) {
  if (!cl || !msg) return 0;
  return CallHookPkt(&cl->cl_Dispatcher, obj, msg);
}

// The h_Entry of classes made with a typed dispatcher; the dispatcher sits in h_SubEntry.
IPTR typedentry(Hook* h, APTR obj, APTR msg) {
  // The cast works because cl_Dispatcher is the first member of IClass.
  IClass* cl = reinterpret_cast<IClass*>(h);
  auto d = reinterpret_cast<DISPATCHER>(h->h_SubEntry);
  return d(cl, static_cast<Object*>(obj), static_cast<Msg>(msg));
}

// The h_Entry of classes without a dispatcher.
IPTR passentry(Hook* h, APTR obj, APTR msg) {
  IClass* cl = reinterpret_cast<IClass*>(h);
  return DoSuperMethodA(cl, static_cast<Object*>(obj), static_cast<Msg>(msg));
}

// rootclass: OM_NEW receives the true class in place of the object.
IPTR rootdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // Superclass calls change cl but leave obj alone, so the class NewObjectA started with
      // arrives here and the allocation covers the whole chain, not just rootclass.
      IClass* trueclass = reinterpret_cast<IClass*>(obj);
      if (!trueclass) return 0;
      if (platform::faultpoint("NewObject")) return 0;
      size_t size = headersize + SIZEOF_INSTANCE(trueclass);
      // Zeroed memory gives subclasses cleared instance data and starts the object with a null
      // o_List, in no list.
      void* mem = std::calloc(1, size);
      if (!mem) return 0;
      auto* h = static_cast<objectheader*>(mem);
      h->magic = livemagic;
      h->o_Class = trueclass;
      addcount(trueclass->cl_ObjectCount, 1);
      liveobjects.fetch_add(1);
      return reinterpret_cast<IPTR>(static_cast<UBYTE*>(mem) + headersize);
    }
    case OM_DISPOSE: {
      objectheader* h = header(obj);
      IClass* trueclass = h->o_Class;
      unlink(h);  // never leave a freed object in a list
      h->magic = 0;
      h->o_Class = nullptr;
      std::free(h);
      // Uses the class pointer saved earlier, as the header is already freed. The count drops
      // after the free because FreeClass may delete the class once it reaches zero.
      addcount(trueclass->cl_ObjectCount, -1);
      liveobjects.fetch_sub(1);
      return 0;
    }
    case OM_ADDTAIL: {
      ObjectList* list = reinterpret_cast<opAddTail*>(msg)->opat_List;
      objectheader* h = header(obj);
      if (!list || h->o_List) return FALSE;
      h->o_Node.mln_Succ = nullptr;
      // In an empty list the old tail is null, so the node gets no predecessor and also becomes
      // the head.
      h->o_Node.mln_Pred = list->mlh_TailPred;
      (list->mlh_TailPred ? list->mlh_TailPred->mln_Succ : list->mlh_Head) = &h->o_Node;
      list->mlh_TailPred = &h->o_Node;
      h->o_List = list;
      return TRUE;
    }
    case OM_REMOVE:
      unlink(header(obj));
      return TRUE;
    default:
      return 0;
  }
}

IClass* rootclass() {
  // Built and registered on the first call. MakeClass, FindClass and NewObjectA call this before
  // locking so that a lookup of "rootclass" by name succeeds.
  static IClass* root = [] {
    auto* c = new IClass{};
    c->cl_ID = "rootclass";
    SetClassDispatcher(c, rootdispatch);
    c->cl_Flags = CLF_INLIST;
    reg().publicclasses.push_back(c);
    return c;
  }();
  return root;
}

// Reads the header in front of obj, so a non-null pointer must have one there; a class pointer, as
// passed with OM_NEW, does not qualify.
bool isobject(Object* obj) { return obj && header(obj)->magic == livemagic; }

}  // namespace

IClass* OCLASS(Object* obj) { return isobject(obj) ? header(obj)->o_Class : nullptr; }

// cl_InstOffset already includes the superclasses, so no walk up the chain is needed.
ULONG SIZEOF_INSTANCE(IClass* cl) { return cl ? cl->cl_InstOffset + cl->cl_InstSize : 0; }

void SetClassDispatcher(IClass* cl, DISPATCHER dispatcher) {
  if (!cl) return;
  if (dispatcher) {
    cl->cl_Dispatcher.h_Entry = typedentry;
    cl->cl_Dispatcher.h_SubEntry = reinterpret_cast<HOOKFUNC>(dispatcher);
  } else {
    cl->cl_Dispatcher.h_Entry = passentry;
    cl->cl_Dispatcher.h_SubEntry = nullptr;
  }
}

IClass* MakeClass(ClassID classID, ClassID superClassID, IClass* superClassPtr, ULONG instSize,
                  ULONG flags, DISPATCHER dispatcher) {
  rootclass();
  if (instSize > maxinstsize) return nullptr;
  if (platform::faultpoint("MakeClass")) return nullptr;
  std::lock_guard<std::mutex> g(reg().lock);
  // A given pointer wins over the name, which is then not looked up.
  IClass* super = superClassPtr ? superClassPtr : findlocked(superClassID);
  if (!super) return nullptr;
  // Starts the new block at the next aligned offset after the superclass's data. With 16-byte
  // alignment, a superclass at offset 16 with 20 bytes ends at 36, so this class starts at 48.
  uint64_t offset = (uint64_t(super->cl_InstOffset) + super->cl_InstSize + instalign - 1) &
                    ~uint64_t(instalign - 1);
  // Caps the whole chain at 256 MB, which also lets the 64-bit offset fit in ULONG below.
  if (offset + instSize > maxinstsize * 16) return nullptr;
  auto* cl = new (std::nothrow) IClass{};
  if (!cl) return nullptr;
  cl->cl_Super = super;
  // Only the pointer is kept, so the string must outlive the class.
  cl->cl_ID = classID;
  cl->cl_InstOffset = ULONG(offset);
  cl->cl_InstSize = instSize;
  SetClassDispatcher(cl, dispatcher);
  // Counted after the last failure exit, so a failed call leaves the superclass unchanged.
  ++super->cl_SubclassCount;
  return cl;
}

void AddClass(IClass* cl) {
  if (!cl || !cl->cl_ID) return;
  std::lock_guard<std::mutex> g(reg().lock);
  if (cl->cl_Flags & CLF_INLIST) return;
  // The refusal is silent, but CLF_INLIST stays clear, which lets a caller detect it.
  if (findlocked(cl->cl_ID)) return;
  reg().publicclasses.push_back(cl);
  cl->cl_Flags |= CLF_INLIST;
}

namespace {
void removelocked(IClass* cl) {
  auto& v = reg().publicclasses;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == cl) {
      v.erase(it);
      break;
    }
  cl->cl_Flags &= ~CLF_INLIST;
}
}  // namespace

// Ends lookup by name only; the class, its objects and its subclasses keep working.
void RemoveClass(IClass* cl) {
  if (!cl || cl == rootclass()) return;
  std::lock_guard<std::mutex> g(reg().lock);
  removelocked(cl);
}

BOOL FreeClass(IClass* cl) {
  if (!cl || cl == rootclass()) return FALSE;
  std::lock_guard<std::mutex> g(reg().lock);
  // NewObjectA and MakeClass raise these counts under the same lock, so neither can pick up the
  // class between this test and the delete.
  if (loadcount(cl->cl_ObjectCount) != 0 || cl->cl_SubclassCount != 0) return FALSE;
  if (cl->cl_Flags & CLF_INLIST) removelocked(cl);
  if (cl->cl_Super) --cl->cl_Super->cl_SubclassCount;
  delete cl;
  return TRUE;
}

IClass* FindClass(ClassID classID) {
  rootclass();
  std::lock_guard<std::mutex> g(reg().lock);
  return findlocked(classID);
}

Object* NewObjectA(IClass* cl, ClassID classID, TagItem* tags) {
  rootclass();
  IClass* c = cl;
  {
    std::lock_guard<std::mutex> g(reg().lock);
    if (!c) c = findlocked(classID);
    if (!c) return nullptr;
    // Counted as alive while it is being built, so that FreeClass cannot pull it away.
    addcount(c->cl_ObjectCount, 1);
  }
  // Drops the temporary count on return and also when a dispatcher throws. On success rootdispatch
  // has added the object's own count, so a first object takes it 0, 1, 2, then back to 1.
  struct release {
    IClass* c;
    ~release() { addcount(c->cl_ObjectCount, -1); }
  } r{c};
  opSet m{OM_NEW, tags, nullptr};
  // The class stands in for the object, which does not exist until rootdispatch allocates it.
  return reinterpret_cast<Object*>(dispatch(c, reinterpret_cast<Object*>(c), reinterpret_cast<Msg>(&m)));
}

void DisposeObject(Object* obj) {
  if (!isobject(obj)) return;
  MethodMsg m{OM_DISPOSE};
  // Starts at the true class, so subclasses can release their data before passing the message up
  // to rootclass, which frees the memory.
  dispatch(header(obj)->o_Class, obj, &m);
}

IPTR SetAttrsA(Object* obj, TagItem* tags) {
  opSet m{OM_SET, tags, nullptr};
  return DoMethodA(obj, reinterpret_cast<Msg>(&m));
}

IPTR SetSuperAttrsA(IClass* cl, Object* obj, TagItem* tags) {
  opSet m{OM_SET, tags, nullptr};
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m));
}

ULONG GetAttr(ULONG attrID, Object* obj, IPTR* storage) {
  if (!storage) return FALSE;
  opGet m{OM_GET, attrID, storage};
  return DoMethodA(obj, reinterpret_cast<Msg>(&m)) ? TRUE : FALSE;
}

IPTR DoMethodA(Object* obj, Msg msg) {
  if (!isobject(obj)) return 0;
  return dispatch(header(obj)->o_Class, obj, msg);
}

// cl must be the class whose dispatcher is running, not OCLASS(obj): from a middle class, the true
// class would lead back to the same dispatcher and recurse without end. isobject() is not used
// because during OM_NEW obj is a class.
IPTR DoSuperMethodA(IClass* cl, Object* obj, Msg msg) {
  if (!cl || !obj) return 0;
  // For rootclass the superclass is null and dispatch answers 0.
  return dispatch(cl->cl_Super, obj, msg);
}

IPTR CoerceMethodA(IClass* cl, Object* obj, Msg msg) {
  if (!obj) return 0;
  return dispatch(cl, obj, msg);
}

void InitObjectList(ObjectList* list) {
  if (!list) return;
  list->mlh_Head = nullptr;
  list->mlh_TailPred = nullptr;
}

bool ObjectListEmpty(const ObjectList* list) { return !list || !list->mlh_Head; }

Object* NextObject(APTR* state) {
  if (!state || !*state) return nullptr;
  auto* n = static_cast<ObjectNode*>(*state);
  *state = n->mln_Succ;
  return objectofnode(n);
}

// Links obj into list before pred's successor (pred NULL: at the head). FALSE when obj already
// sits in a list. For classes that keep ordered children.
BOOL InsertObject(ObjectList* list, Object* obj, Object* pred) {
  if (!list || !isobject(obj)) return FALSE;
  objectheader* h = header(obj);
  if (h->o_List) return FALSE;
  ObjectNode* p = nullptr;
  if (pred) {
    // This also rejects pred equal to obj, since obj is in no list at this point.
    if (!isobject(pred) || header(pred)->o_List != list) return FALSE;
    p = &header(pred)->o_Node;
  }
  ObjectNode* n = &h->o_Node;
  n->mln_Pred = p;
  // Reads the old successor before the links below overwrite it. Inserting B after A in A, C gives
  // B the successor C, then C's predecessor and A's successor become B.
  n->mln_Succ = p ? p->mln_Succ : list->mlh_Head;
  (n->mln_Succ ? n->mln_Succ->mln_Pred : list->mlh_TailPred) = n;
  (p ? p->mln_Succ : list->mlh_Head) = n;
  h->o_List = list;
  return TRUE;
}

ObjectList* ObjectListOf(Object* obj) { return isobject(obj) ? header(obj)->o_List : nullptr; }

ULONG platform::boopsiobjectcount() { return liveobjects.load(); }

// intuition.library itself (whose object system this is) is registered in intuition.cpp.
