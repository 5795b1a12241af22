// Family.mui: an owned, ordered list of children.
#include <new>
#include <vector>

#include "platform/mui/muiclass.h"

namespace platform::mui {

struct familydata {
  ObjectList children;
  ULONG count;
};

ULONG familyinstsize() { return sizeof(familydata); }

namespace {

// Links child after pred (NULL: at the head; tail: at the end) and connects it to the family.
BOOL addchild(familydata* d, Object* family, Object* child, Object* pred, bool tail) {
  if (!child || child == family || _parent(child) || ObjectListOf(child)) return FALSE;
  BOOL ok = tail ? BOOL(DoMethod(child, OM_ADDTAIL, &d->children))
                 : InsertObject(&d->children, child, pred);
  if (!ok) return FALSE;
  ++d->count;
  DoMethod(child, MUIM_ConnectParent, family);
  return TRUE;
}

BOOL removechild(familydata* d, Object* child) {
  if (!child || ObjectListOf(child) != &d->children) return FALSE;
  DoMethod(child, OM_REMOVE);
  --d->count;
  DoMethod(child, MUIM_DisconnectParent);
  return TRUE;
}

template <typename F>
void eachchild(familydata* d, F f) {
  APTR state = d->children.mlh_Head;
  while (Object* c = NextObject(&state))
    if (!f(c)) break;
}

}  // namespace

IPTR familydispatcher(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) familydata{};
      InitObjectList(&d->children);
      const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state))
        if (t->ti_Tag == MUIA_Family_Child)  // a NULL child (one that could not be made) is left out
          addchild(d, o, reinterpret_cast<Object*>(t->ti_Data), nullptr, true);
      return IPTR(o);
    }
    case OM_DISPOSE: {
      auto* d = INST_DATA<familydata>(cl, obj);
      for (;;) {
        APTR state = d->children.mlh_Head;
        Object* c = NextObject(&state);
        if (!c) break;
        removechild(d, c);
        DisposeObject(c);
      }
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      auto* d = INST_DATA<familydata>(cl, obj);
      if (get->opg_AttrID == MUIA_Family_List) {
        *get->opg_Storage = IPTR(&d->children);
        return TRUE;
      }
      if (get->opg_AttrID == MUIA_Family_ChildCount) {
        *get->opg_Storage = d->count;
        return TRUE;
      }
      break;
    }
    case OM_ADDMEMBER:
    case MUIM_Family_AddTail:
      return addchild(INST_DATA<familydata>(cl, obj), obj, reinterpret_cast<Object*>(w[1]), nullptr,
                      true);
    case MUIM_Family_AddHead:
      return addchild(INST_DATA<familydata>(cl, obj), obj, reinterpret_cast<Object*>(w[1]), nullptr,
                      false);
    case MUIM_Family_Insert: {
      auto* d = INST_DATA<familydata>(cl, obj);
      auto* pred = reinterpret_cast<Object*>(w[2]);
      if (pred && ObjectListOf(pred) != &d->children) return FALSE;
      return addchild(d, obj, reinterpret_cast<Object*>(w[1]), pred, false);
    }
    case OM_REMMEMBER:
    case MUIM_Family_Remove:
      return removechild(INST_DATA<familydata>(cl, obj), reinterpret_cast<Object*>(w[1]));
    case MUIM_Family_Sort: {
      // The listed children move to the front in the listed order; others follow as they were.
      auto* d = INST_DATA<familydata>(cl, obj);
      Object* pred = nullptr;
      for (IPTR* p = w + 1; *p; ++p) {
        Object* c = reinterpret_cast<Object*>(*p);
        if (ObjectListOf(c) != &d->children) continue;
        DoMethod(c, OM_REMOVE);
        InsertObject(&d->children, c, pred);
        pred = c;
      }
      return TRUE;
    }
    case MUIM_Family_Transfer: {
      auto* d = INST_DATA<familydata>(cl, obj);
      Object* to = reinterpret_cast<Object*>(w[1]);
      if (!to || to == obj) return FALSE;
      std::vector<Object*> moving;
      eachchild(d, [&](Object* c) {
        moving.push_back(c);
        return true;
      });
      BOOL all = TRUE;
      for (Object* c : moving) {
        removechild(d, c);
        if (!DoMethod(to, OM_ADDMEMBER, c)) {  // refused: it stays ours
          addchild(d, obj, c, nullptr, true);
          all = FALSE;
        }
      }
      return all;
    }
    case MUIM_ConnectParent:
    case MUIM_DisconnectParent: {
      IPTR r = DoSuperMethodA(cl, obj, msg);
      eachchild(INST_DATA<familydata>(cl, obj), [&](Object* c) {
        DoMethod(c, MUIM_ConnectParent, obj);
        return true;
      });
      return r;
    }
    case MUIM_SetUData:
    case MUIM_GetUData: {
      IPTR r = DoSuperMethodA(cl, obj, msg);
      eachchild(INST_DATA<familydata>(cl, obj), [&](Object* c) {
        r |= DoMethodA(c, msg);
        return true;
      });
      return r;
    }
    case MUIM_SetUDataOnce:
    case MUIM_FindUData: {
      IPTR r = DoSuperMethodA(cl, obj, msg);
      if (r) return r;
      eachchild(INST_DATA<familydata>(cl, obj), [&](Object* c) {
        r = DoMethodA(c, msg);
        return r == 0;
      });
      return r;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace platform::mui
