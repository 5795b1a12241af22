// Notify.mui: notifications, user data and the parent, window and application links.
#include <memory>
#include <new>
#include <vector>

#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"

namespace platform::mui {

// Keeps a list of trigger records for an object; a set that reaches this class walks the list and
// sends the matching stored methods before it goes on to the superclass. The list lives in a
// shared state block that a running set also holds, so an action may add or kill records, set the
// same object again or dispose of it. Killed records are only marked, and are erased once no
// delivery is running. Links to window and application are copied from the parent when an object
// is connected, and symbolic destinations are looked up in them at firing time.
struct notifynode {
  ULONG attr;
  IPTR value;
  IPTR dest;               // an object or an MUIV_Notify_* code
  std::vector<IPTR> msg;   // method and arguments
  bool killed = false;
  int nesting = 0;         // deliveries of this node in progress (a loop re-enters it)
};

// How deeply one notification may run inside its own delivery. Two objects bound to each other
// on an attribute that notifies on every set would otherwise recurse until the stack is gone;
// a legitimate re-entry (an action that sets its own attribute once more, a clamp that notifies
// again) stays far below this.
constexpr int NOTIFYNESTLIMIT = 16;

// Kept apart from the instance data so that a delivery in progress outlives its object.
struct notifystate {
  // Held by pointer so that a node keeps its address when an action installs another one and the
  // vector grows.
  std::vector<std::unique_ptr<notifynode>> nodes;
  int delivering = 0;
  // Set by OM_DISPOSE for a delivery that still holds the state; from then on the instance data
  // must not be touched.
  bool dead = false;
  bool haskilled = false;
};

struct notifydata {
  // Null until the first MUIM_Notify or OM_SET, so readers have to check it.
  std::shared_ptr<notifystate> state;
  IPTR userdata = 0;
  Object* parent = nullptr;
  Object* window = nullptr;
  Object* application = nullptr;
  IPTR helpnode = 0;
  IPTR objectid = 0;
};

namespace {

IPTR notifydispatcher(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_Notify, "rootclass", sizeof(notifydata), notifydispatcher}};

IClass* notifyclass() {
  static IClass* cl = MUI_GetClass(MUIC_Notify);
  return cl;
}

notifydata* data(Object* obj) {
  IClass* cl = notifyclass();
  return isa(obj, cl) ? INST_DATA<notifydata>(cl, obj) : nullptr;
}

// Erasing during a delivery would shift the indexes it walks by and free the node it is using, so
// this waits until the outermost delivery has ended.
void compact(notifystate& s) {
  if (s.delivering || !s.haskilled) return;
  std::erase_if(s.nodes, [](const std::unique_ptr<notifynode>& n) { return n->killed; });
  s.haskilled = false;
}

Object* resolve(notifydata* d, Object* self, IPTR dest) {
  switch (dest) {
    case MUIV_Notify_Self:
      return self;
    case MUIV_Notify_Window:
      return d->window;
    case MUIV_Notify_Application:
      return d->application;
    case MUIV_Notify_Parent:
      return d->parent;
    default:
      return reinterpret_cast<Object*>(dest);
  }
}

// Sends every matching notification of obj for one tag. False when obj died on the way.
bool deliver(Object* obj, const std::shared_ptr<notifystate>& keep, ULONG attr, IPTR value) {
  notifystate& s = *keep;
  // Counts this delivery in and out on every return path, including the one taken after obj has
  // died.
  struct depth {
    notifystate& s;
    explicit depth(notifystate& st) : s(st) { ++s.delivering; }
    ~depth() {
      --s.delivering;
      compact(s);
    }
  } guard(s);
  const size_t n = s.nodes.size();  // notifications added from here on wait for the next set
  for (size_t i = 0; i < n; ++i) {
    notifynode* node = s.nodes[i].get();
    if (node->killed || node->attr != attr) continue;
    if (node->value != MUIV_EveryTime && !sameword(node->value, value)) continue;
    IPTR msg[MUI_MaxNotifyParams];
    const size_t words = node->msg.size();
    for (size_t k = 0; k < words; ++k) {
      IPTR v = node->msg[k];
      // Word 0 is the method ID and is not substituted. With a new value of 5, a TriggerValue
      // argument becomes 5 and a NotTriggerValue argument becomes FALSE.
      if (k > 0 && v == MUIV_TriggerValue)
        v = value;
      else if (k > 0 && v == MUIV_NotTriggerValue)
        v = value ? FALSE : TRUE;
      msg[k] = v;
    }
    // Looked up for each node, because an earlier action may have changed the links.
    Object* target = resolve(INST_DATA<notifydata>(notifyclass(), obj), obj, node->dest);
    if (!target) continue;
    // Nesting counts from 0, so 16 deliveries of one node can be stacked and the 17th is skipped;
    // the remaining nodes still get their turn.
    if (node->nesting >= NOTIFYNESTLIMIT) {
      const IPTR args[] = {IPTR(obj), IPTR(attr), IPTR(target), IPTR(NOTIFYNESTLIMIT)};
      KPrintFArgs("MUI: notification loop cut: object %08lx attribute %08lx to %08lx, %ld deep\n", args);
      continue;
    }
    tracenotify(obj, attr, value, target, msg, words);
    ++node->nesting;
    DoMethodA(target, reinterpret_cast<Msg>(msg));
    --node->nesting;  // the node outlives its object: the state is kept
    // s is still valid here through the caller's reference, but nothing of obj is.
    if (s.dead) return false;
  }
  return true;
}

IPTR setone(Object* obj, ULONG attr, IPTR value, bool notify) {
  // The notifying form starts at the second tag, so MUIA_NoNotify is not in its list at all.
  TagItem t[] = {{MUIA_NoNotify, TRUE}, {attr, value}, {TAG_DONE, 0}};
  return SetAttrsA(obj, notify ? t + 1 : t);
}

bool matches(notifydata* d, IPTR udata) { return sameword(d->userdata, udata); }

}  // namespace

// Equal low halves are enough only when both words are 32-bit values, sign- or zero-extended.
// 0xFFFFFFFFFFFFFFFF matches 0x00000000FFFFFFFF, but 0x100000005 does not match 5: its upper half
// is neither zero nor a sign, so it has to be equal in full, as a pointer must.
bool sameword(IPTR a, IPTR b) {
  if (a == b) return true;
  auto narrow = [](IPTR v) {
    IPTR hi = v >> 31;  // the sign bit of the low half and everything above
    return hi == 0 || hi == (IPTR(-1) >> 31) || (v >> 32) == 0;
  };
  return ULONG(a) == ULONG(b) && narrow(a) && narrow(b);
}

void setnotifylinks(Object* obj, Object* window, Object* application) {
  notifydata* d = data(obj);
  if (!d) return;
  // Own links come first, since each child answers MUIM_ConnectParent by copying them from obj
  // through _win and _app.
  d->window = window;
  d->application = application;
  IPTR list = 0;
  if (GetAttr(MUIA_Family_List, obj, &list) && list) {
    APTR state = reinterpret_cast<ObjectList*>(list)->mlh_Head;
    while (Object* child = NextObject(&state)) DoMethod(child, MUIM_ConnectParent, obj);
  }
}

// Hands out copies and leaves out nodes that are killed but not yet erased.
std::vector<notifyinfo> notifications(Object* obj) {
  std::vector<notifyinfo> out;
  notifydata* d = data(obj);
  if (!d || !d->state) return out;
  for (const auto& n : d->state->nodes)
    if (!n->killed) out.push_back(notifyinfo{n->attr, n->value, n->dest, n->msg});
  return out;
}

namespace {

IPTR notifydispatcher(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      // The shared pointer in the instance data needs a real constructor call here and a
      // destructor call in OM_DISPOSE. Initial attributes are only stored and send no
      // notifications.
      auto* d = new (INST_DATA(cl, o)) notifydata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->userdata = GetTagData(MUIA_UserData, 0, tags);
      d->helpnode = GetTagData(MUIA_HelpNode, 0, tags);
      d->objectid = GetTagData(MUIA_ObjectID, 0, tags);
      return IPTR(o);
    }
    case OM_DISPOSE: {
      auto* d = INST_DATA<notifydata>(cl, obj);
      // The flag is set before the reference is dropped, so a delivery further up the stack learns
      // that obj is gone. The superclass call comes last because it releases the memory d lies in.
      if (d->state) d->state->dead = true;
      d->~notifydata();
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET: {
      auto* d = INST_DATA<notifydata>(cl, obj);
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      const bool silent = GetTagData(MUIA_NoNotify, FALSE, tags) != 0;
      if (!d->state) d->state = std::make_shared<notifystate>();
      // Keeps the state alive if an action disposes of obj in the middle of the loop.
      std::shared_ptr<notifystate> keep = d->state;
      const TagItem* state = tags;
      while (const TagItem* t = NextTagItem(&state)) {
        // Stored before delivery, so an action that reads the attribute back gets the new value.
        switch (t->ti_Tag) {
          case MUIA_UserData:
            d->userdata = t->ti_Data;
            break;
          case MUIA_HelpNode:
            d->helpnode = t->ti_Data;
            break;
          case MUIA_ObjectID:
            d->objectid = t->ti_Data;
            break;
        }
        // Once obj has died, the remaining tags and the superclass call are skipped, as both would
        // work on released instance data.
        if (!silent && !deliver(obj, keep, t->ti_Tag, t->ti_Data)) return 0;
      }
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      auto* d = INST_DATA<notifydata>(cl, obj);
      IPTR v;
      switch (get->opg_AttrID) {
        case MUIA_UserData: v = d->userdata; break;
        case MUIA_Parent: v = IPTR(d->parent); break;
        case MUIA_WindowObject: v = IPTR(d->window); break;
        case MUIA_ApplicationObject: v = IPTR(d->application); break;
        case MUIA_HelpNode: v = d->helpnode; break;
        case MUIA_ObjectID: v = d->objectid; break;
        case MUIA_Version: v = MUIMASTER_VERSION; break;
        case MUIA_Revision: v = MUIMASTER_REVISION; break;
        default:
          return DoSuperMethodA(cl, obj, msg);
      }
      *get->opg_Storage = v;
      return TRUE;
    }
    case MUIM_Notify: {
      auto* m = reinterpret_cast<MUIP_Notify*>(msg);
      // The upper bound is the size of the msg array in deliver; a count of 0 would leave no
      // method to send.
      if (m->FollowParams == 0 || m->FollowParams > MUI_MaxNotifyParams) return FALSE;
      auto* d = INST_DATA<notifydata>(cl, obj);
      if (!d->state) d->state = std::make_shared<notifystate>();
      auto node = std::make_unique<notifynode>();
      node->attr = m->TrigAttr;
      node->value = m->TrigVal;
      node->dest = reinterpret_cast<IPTR>(m->DestObj);
      // Five words precede the stored method: method ID, attribute, value, destination and count.
      node->msg.assign(w + 5, w + 5 + m->FollowParams);
      d->state->nodes.push_back(std::move(node));
      return TRUE;
    }
    case MUIM_KillNotify:
    case MUIM_KillNotifyObj: {
      auto* d = INST_DATA<notifydata>(cl, obj);
      if (!d->state) return FALSE;
      // The destination is compared as installed: a node aimed at MUIV_Notify_Self is found by
      // that code, not by the object's address.
      const bool byobj = msg->MethodID == MUIM_KillNotifyObj;
      IPTR killed = 0;
      for (auto& n : d->state->nodes)
        if (!n->killed && n->attr == ULONG(w[1]) && (!byobj || n->dest == w[2])) {
          n->killed = true;
          ++killed;
        }
      if (killed) d->state->haskilled = true;
      compact(*d->state);
      return killed ? TRUE : FALSE;
    }
    case MUIM_Set:
      return setone(obj, ULONG(w[1]), w[2], true);
    case MUIM_NoNotifySet:
      return setone(obj, ULONG(w[1]), w[2], false);
    case MUIM_MultiSet: {
      const ULONG attr = ULONG(w[1]);
      const IPTR value = w[2];
      // The list ends at the first NULL, so the caller must supply one.
      for (IPTR* p = w + 3; *p; ++p) setone(reinterpret_cast<Object*>(*p), attr, value, true);
      return TRUE;
    }
    case MUIM_CallHook:
      return CallHookPkt(reinterpret_cast<Hook*>(w[1]), obj, w + 2);
    case MUIM_SetUData:
    case MUIM_SetUDataOnce: {
      auto* m = reinterpret_cast<MUIP_SetUData*>(msg);
      // Both variants behave alike here because only this object is tested.
      if (!matches(INST_DATA<notifydata>(cl, obj), m->udata)) return FALSE;
      setone(obj, m->attr, m->val, true);
      return TRUE;
    }
    case MUIM_FindUData:
      return matches(INST_DATA<notifydata>(cl, obj), w[1]) ? IPTR(obj) : 0;
    case MUIM_GetUData:
      if (!matches(INST_DATA<notifydata>(cl, obj), w[1])) return FALSE;
      return GetAttr(ULONG(w[2]), obj, reinterpret_cast<IPTR*>(w[3])) ? TRUE : FALSE;
    case MUIM_ConnectParent: {
      auto* d = INST_DATA<notifydata>(cl, obj);
      Object* parent = reinterpret_cast<Object*>(w[1]);
      d->parent = parent;
      // These are copies: when the parent's own links change later, its children must be connected
      // again, as setnotifylinks does.
      d->window = _win(parent);
      d->application = _app(parent);
      return TRUE;
    }
    case MUIM_DisconnectParent: {
      auto* d = INST_DATA<notifydata>(cl, obj);
      d->parent = d->window = d->application = nullptr;
      return TRUE;
    }
    case MUIM_Export:
    case MUIM_Import:
      return 0;
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace
}  // namespace platform::mui

Object* _app(Object* obj) {
  auto* d = platform::mui::data(obj);
  return d ? d->application : nullptr;
}
Object* _win(Object* obj) {
  auto* d = platform::mui::data(obj);
  return d ? d->window : nullptr;
}
Object* _parent(Object* obj) {
  auto* d = platform::mui::data(obj);
  return d ? d->parent : nullptr;
}
