// The child list shared by Family.mui and the other classes that own children.
#include "platform/mui/children.h"

#include <vector>

namespace platform::mui {
namespace {

// Keeps the ordered list of an owner's children and answers the methods that work on it.
// childmethod routes a message to addchild or removechild, or walks the list with eachchild, which
// stops as soon as its callback returns false. Adding and removing change the list first and the
// child's parent link second, so the two stay in step, while sorting moves list entries only. A
// false result tells the owner's dispatcher that the message still needs its superclass.
template <typename F>
void eachchild(const childlist* d, F f) {
  APTR state = d->list.mlh_Head;
  while (Object* c = NextObject(&state))
    if (!f(c)) break;
}

}  // namespace

BOOL addchild(childlist* d, Object* owner, Object* child, Object* pred, bool tail) {
  // A child that already has a parent or sits in some list is refused, since linking it twice
  // would corrupt both lists. The null test comes first because the later tests look into the
  // object.
  if (!child || child == owner || _parent(child) || ObjectListOf(child)) return FALSE;
  BOOL ok = tail ? BOOL(DoMethod(child, OM_ADDTAIL, &d->list)) : InsertObject(&d->list, child, pred);
  if (!ok) return FALSE;
  DoMethod(child, MUIM_ConnectParent, owner);
  return TRUE;
}

BOOL removechild(childlist* d, Object* child) {
  // OM_REMOVE unlinks an object from whatever list it is in, so membership in this list is checked
  // first.
  if (!child || ObjectListOf(child) != &d->list) return FALSE;
  DoMethod(child, OM_REMOVE);
  DoMethod(child, MUIM_DisconnectParent);
  return TRUE;
}

ULONG countchildren(const childlist* d) {
  ULONG n = 0;
  eachchild(d, [&](Object*) { return ++n, true; });
  return n;
}

void initchildren(childlist* d, Object* owner, const TagItem* tags, ULONG childtag) {
  InitObjectList(&d->list);
  const TagItem* state = tags;
  while (const TagItem* t = NextTagItem(&state))
    if (t->ti_Tag == childtag)  // a NULL child (one that could not be made) is left out
      addchild(d, owner, reinterpret_cast<Object*>(t->ti_Data), nullptr, true);
}

bool childmethod(childlist* d, IClass* cl, Object* obj, Msg msg, IPTR* result) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  IPTR& r = *result;
  switch (msg->MethodID) {
    case OM_DISPOSE:
      // The walk restarts at the head each time because the previous head is gone. Unlinking
      // before DisposeObject means the list does not point at a freed child.
      for (;;) {
        APTR state = d->list.mlh_Head;
        Object* c = NextObject(&state);
        if (!c) break;
        removechild(d, c);
        DisposeObject(c);
      }
      return false;  // the owner's class goes on with its own disposal
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      if (get->opg_AttrID == MUIA_Family_List)
        *get->opg_Storage = IPTR(&d->list);
      else if (get->opg_AttrID == MUIA_Family_ChildCount)
        *get->opg_Storage = countchildren(d);
      else
        return false;
      r = TRUE;
      return true;
    }
    case OM_ADDMEMBER:
    case MUIM_Family_AddTail:
      r = addchild(d, obj, reinterpret_cast<Object*>(w[1]), nullptr, true);
      return true;
    case MUIM_Family_AddHead:
      r = addchild(d, obj, reinterpret_cast<Object*>(w[1]), nullptr, false);
      return true;
    case MUIM_Family_Insert: {
      auto* pred = reinterpret_cast<Object*>(w[2]);
      r = pred && ObjectListOf(pred) != &d->list
              ? FALSE
              : addchild(d, obj, reinterpret_cast<Object*>(w[1]), pred, false);
      return true;
    }
    case OM_REMMEMBER:
    case MUIM_Family_Remove:
      r = removechild(d, reinterpret_cast<Object*>(w[1]));
      return true;
    case MUIM_Family_Sort: {
      // The listed children move to the front in the listed order; the others follow as they were.
      Object* pred = nullptr;
      // With children A B C D and the zero-terminated arguments D, B: D goes to the head (D A B
      // C), then B goes after D (D B A C). Parent links stay untouched.
      for (IPTR* p = w + 1; *p; ++p) {
        Object* c = reinterpret_cast<Object*>(*p);
        if (ObjectListOf(c) != &d->list) continue;
        DoMethod(c, OM_REMOVE);
        InsertObject(&d->list, c, pred);
        pred = c;
      }
      r = TRUE;
      return true;
    }
    case MUIM_Family_Transfer: {
      Object* to = reinterpret_cast<Object*>(w[1]);
      if (!to || to == obj) {
        r = FALSE;
        return true;
      }
      // The children are copied out first, since the loop below takes them off the list being
      // walked.
      std::vector<Object*> moving;
      eachchild(d, [&](Object* c) {
        moving.push_back(c);
        return true;
      });
      r = TRUE;
      for (Object* c : moving) {
        // The child must be free before it is offered, because addchild refuses one that still has
        // a parent or a list.
        removechild(d, c);
        if (!DoMethod(to, OM_ADDMEMBER, c)) {  // refused: it stays ours
          addchild(d, obj, c, nullptr, true);
          r = FALSE;
        }
      }
      return true;
    }
    case MUIM_ConnectParent:
    case MUIM_DisconnectParent:
      // A disconnect of the owner also reaches the children as a connect: obj is still their
      // parent, and what changed lies above it.
      r = DoSuperMethodA(cl, obj, msg);
      eachchild(d, [&](Object* c) {
        DoMethod(c, MUIM_ConnectParent, obj);
        return true;
      });
      return true;
    case MUIM_SetUData:
    case MUIM_GetUData:
      r = DoSuperMethodA(cl, obj, msg);
      eachchild(d, [&](Object* c) {
        r |= DoMethodA(c, msg);
        return true;
      });
      return true;
    case MUIM_SetUDataOnce:
    case MUIM_FindUData:
      r = DoSuperMethodA(cl, obj, msg);
      if (!r)
        eachchild(d, [&](Object* c) {
          r = DoMethodA(c, msg);
          return r == 0;
        });
      return true;
  }
  return false;
}

}  // namespace platform::mui
