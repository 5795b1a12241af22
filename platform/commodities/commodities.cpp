// commodities.library: the object tree, brokers, message posting and the input entry.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <strings.h>

#include "platform/commodities/commodities.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"

// One structure serves all object types, and the fields a type does not use keep their defaults.
// Parent and child pointers only link the tree; the set in cxstate holds every live object and is
// what shutdown frees from.
struct CxObj {
  ULONG type = CX_INVALID;
  bool active = true;
  LONG error = 0;
  LONG pri = 0;
  uint64_t order = 0;  // creation order: equal priorities keep it
  CxObj* parent = nullptr;
  std::list<CxObj*> children;
  // broker
  std::string name, title, descr;
  WORD unique = 0;
  MsgPort* port = nullptr;
  // filter
  std::string description;
  IX ix{IX_VERSION, IX_NOMATCH, 0, 0, 0, 0, 0};
  // sender
  LONG id = 0;
};

struct CxMsg {
  // Must stay the first member: post queues the address of this part, and the receiver takes the
  // same address as its CxMsg.
  Message msg;
  ULONG type;
  LONG id;
  InputEvent event;
};

namespace {

struct cxstate {
  // Recursive because locked functions call others that lock: CxBroker, for one, holds it while
  // make takes it again.
  std::recursive_mutex lock;
  std::set<CxObj*> objects;
  std::list<CxObj*> brokers;  // in priority order
  std::list<CxMsg*> messages; // posted, freed once replied or at shutdown
  uint64_t order = 0;
  // Atomic because cxmessagesposted reads it without the lock.
  std::atomic<uint64_t> posted{0};
  int swallowedkey = -1;  // the held key whose press a broker swallowed: its repeats go too
};

cxstate& state() {
  static auto* s = new cxstate;
  return *s;
}

CxObj* make(ULONG type) {
  if (platform::faultpoint("CxObj")) return nullptr;
  auto* o = new CxObj;
  o->type = type;
  cxstate& s = state();
  std::lock_guard g(s.lock);
  o->order = ++s.order;
  s.objects.insert(o);
  return o;
}

// Looks the pointer up without following it, so NULL and deleted objects are rejected alike. The
// caller holds the lock, and must keep it while it uses the object.
bool valid(const CxObj* o) { return o && state().objects.count(const_cast<CxObj*>(o)); }

// Higher priorities come first, and creation order settles ties so that the order does not depend
// on when the list was last sorted.
void sortbrokers() {
  state().brokers.sort([](const CxObj* a, const CxObj* b) { return a->pri != b->pri ? a->pri > b->pri : a->order < b->order; });
}

void detach(CxObj* o) {
  cxstate& s = state();
  if (o->parent) o->parent->children.remove(o);
  o->parent = nullptr;
  if (o->type == CX_BROKER) s.brokers.remove(o);
}

// With all set the whole subtree goes; otherwise the children stay alive without a parent and can
// be attached elsewhere. The loop runs over a copy because each destroyed child removes itself
// from o's list.
void destroy(CxObj* o, bool all) {
  detach(o);
  for (CxObj* c : std::list<CxObj*>(o->children)) {
    if (all) destroy(c, true);
    else c->parent = nullptr;
  }
  state().objects.erase(o);
  delete o;
}

// Frees the messages that came back.
void sweep() {
  auto& m = state().messages;
  for (auto it = m.begin(); it != m.end();) {
    UBYTE t = (*it)->msg.mn_Node.ln_Type;
    if (t == NT_REPLYMSG || t == NT_FREEMSG) {
      delete *it;
      it = m.erase(it);
    } else {
      ++it;
    }
  }
}

// The message carries its own copy of the event, since the caller's may be gone by the time the
// receiver looks. The link to a next event is cleared for the same reason. Replied messages are
// freed here, at the next post, as no reply arrives to trigger it.
void post(MsgPort* port, ULONG type, LONG id, const InputEvent* ev) {
  if (!port) return;
  sweep();
  auto* m = new CxMsg{};
  m->msg.mn_Node.ln_Type = NT_MESSAGE;
  m->msg.mn_ReplyPort = nullptr;
  m->msg.mn_Length = UWORD(sizeof(CxMsg));
  m->type = type;
  m->id = id;
  if (ev) {
    m->event = *ev;
    m->event.ie_NextEvent = nullptr;
  }
  state().messages.push_back(m);
  state().posted++;
  PutMsg(port, &m->msg);
}

// Runs the objects below o for the event; true when a translator swallowed it.
bool run(CxObj* o, const InputEvent& ev, MsgPort* port) {
  bool swallowed = false;
  for (CxObj* c : std::list<CxObj*>(o->children)) {
    if (!c->active || !valid(c)) continue;
    switch (c->type) {
      case CX_FILTER:
        if (MatchIX(&ev, &c->ix) && run(c, ev, port)) swallowed = true;
        break;
      case CX_SEND: post(c->port, CXM_IEVENT, c->id, &ev); break;
      case CX_TRANSLATE: swallowed = true; break;
      default: break;
    }
    if (swallowed) break;
  }
  return swallowed;
}

std::string capped(CONST_STRPTR s, size_t n) {
  std::string t = s ? s : "";
  if (t.size() > n) t.resize(n);
  return t;
}

[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("commodities.library", 50, 1);
  platform::atshutdown([] {
    cxstate& s = state();
    std::lock_guard g(s.lock);
    // Deletes straight from the set, which holds each object once. Going through destroy would
    // erase from the set during the loop.
    for (CxObj* o : s.objects) delete o;
    s.objects.clear();
    s.brokers.clear();
    for (CxMsg* m : s.messages) delete m;
    s.messages.clear();
    s.posted = 0;
    s.swallowedkey = -1;
  });
  return true;
}();

}  // namespace

CxObj* CxBroker(const NewBroker* nb, LONG* error) {
  auto fail = [&](LONG e) -> CxObj* {
    if (error) *error = e;
    return nullptr;
  };
  if (!nb || !nb->nb_Name || !*nb->nb_Name) return fail(CBERR_SYSERR);
  if (nb->nb_Version < NB_VERSION) return fail(CBERR_VERSION);
  // Capped before the comparison below, so two long names that differ only beyond CBD_NAMELEN
  // count as the same broker.
  std::string name = capped(nb->nb_Name, CBD_NAMELEN);
  cxstate& s = state();
  std::lock_guard g(s.lock);
  // Either side can insist on being unique: an existing unique broker also refuses a newcomer that
  // did not ask for it. If neither asked, both may exist under one name.
  for (CxObj* b : s.brokers)
    if (strcasecmp(b->name.c_str(), name.c_str()) == 0 && ((nb->nb_Unique & NBU_UNIQUE) || (b->unique & NBU_UNIQUE))) {
      // The message goes to the broker already present, so that the running program learns of the
      // second start.
      if ((nb->nb_Unique & NBU_NOTIFY) || (b->unique & NBU_NOTIFY)) post(b->port, CXM_COMMAND, CXCMD_UNIQUE, nullptr);
      return fail(CBERR_DUP);
    }
  CxObj* o = make(CX_BROKER);
  if (!o) return fail(CBERR_SYSERR);
  o->name = name;
  o->title = capped(nb->nb_Title, CBD_TITLELEN);
  o->descr = capped(nb->nb_Descr, CBD_DESCRLEN);
  o->unique = nb->nb_Unique;
  o->port = nb->nb_Port;
  o->pri = nb->nb_Pri;
  // Starts inactive, so the program can attach its filters before any event reaches them;
  // ActivateCxObj turns it on.
  o->active = false;
  s.brokers.push_back(o);
  sortbrokers();
  if (error) *error = CBERR_OK;
  return o;
}

CxObj* CxFilter(CONST_STRPTR description) {
  CxObj* o = make(CX_FILTER);
  // A bad description does not fail the creation: the filter is returned with COERR_BADFILTER set,
  // which the caller finds through CxObjError.
  if (o) SetFilter(o, description);
  return o;
}

CxObj* CxSender(MsgPort* port, LONG id) {
  CxObj* o = make(CX_SEND);
  if (o) {
    o->port = port;
    o->id = id;
  }
  return o;
}

CxObj* CxTranslate(InputEvent*) { return make(CX_TRANSLATE); }

// Errors are recorded on head, as there is no return value. When head is not a live object, co is
// destroyed with everything below it, so the caller must not use it afterwards. After a type error
// co stays where it was.
void AttachCxObj(CxObj* head, CxObj* co) {
  std::lock_guard g(state().lock);
  if (!valid(head)) {
    if (valid(co)) destroy(co, true);
    return;
  }
  if (!valid(co)) {
    head->error |= COERR_NULLATTACH;
    return;
  }
  if (co->type == CX_BROKER || (head->type != CX_BROKER && head->type != CX_FILTER) || co == head) {
    head->error |= COERR_BADTYPE;
    return;
  }
  // If A already holds B, attaching A to B finds A on the way up from B and is refused; the loop
  // would otherwise make run and destroy recurse without end.
  for (CxObj* p = head; p; p = p->parent)
    if (p == co) {  // would make a loop
      head->error |= COERR_BADTYPE;
      return;
    }
  // Takes co out of its old parent first, so an object is never in two child lists.
  detach(co);
  co->parent = head;
  head->children.push_back(co);
}

void DeleteCxObj(CxObj* co) {
  std::lock_guard g(state().lock);
  if (valid(co)) destroy(co, false);
}

void DeleteCxObjAll(CxObj* co) {
  std::lock_guard g(state().lock);
  if (valid(co)) destroy(co, true);
}

// Returns the previous state; 0 also stands for an object that is not valid.
LONG ActivateCxObj(CxObj* co, LONG on) {
  std::lock_guard g(state().lock);
  if (!valid(co)) return 0;
  LONG was = co->active ? TRUE : FALSE;
  co->active = on != 0;
  return was;
}

LONG CxObjError(const CxObj* co) {
  std::lock_guard g(state().lock);
  return valid(co) ? co->error : COERR_ISNULL;
}

void ClearCxObjError(CxObj* co) {
  std::lock_guard g(state().lock);
  if (valid(co)) co->error = 0;
}

ULONG CxObjType(const CxObj* co) {
  std::lock_guard g(state().lock);
  return valid(co) ? co->type : CX_INVALID;
}

void SetFilter(CxObj* filter, CONST_STRPTR description) {
  std::lock_guard g(state().lock);
  if (!valid(filter) || filter->type != CX_FILTER) return;
  // The text is kept even when it does not parse, so cxbrokers can show it next to the error.
  filter->description = description ? description : "";
  if (ParseIX(description, &filter->ix) != 0) filter->error |= COERR_BADFILTER;
  else filter->error &= ~COERR_BADFILTER;
}

void SetFilterIX(CxObj* filter, const IX* ix) {
  std::lock_guard g(state().lock);
  if (!valid(filter) || filter->type != CX_FILTER) return;
  if (!ix || ix->ix_Version != IX_VERSION) {
    filter->error |= COERR_BADFILTER;
    return;
  }
  // Only the parsed form changes; the description text stays as SetFilter left it.
  filter->ix = *ix;
  filter->error &= ~COERR_BADFILTER;
}

LONG SetCxObjPri(CxObj* co, LONG pri) {
  std::lock_guard g(state().lock);
  if (!valid(co)) return 0;
  LONG was = co->pri;
  co->pri = pri;
  // Only brokers are sorted by priority. Other objects store the value, but run goes by attach
  // order.
  if (co->type == CX_BROKER) sortbrokers();
  return was;
}

ULONG CxMsgType(const CxMsg* msg) { return msg ? msg->type : 0; }
LONG CxMsgID(const CxMsg* msg) { return msg ? msg->id : 0; }
// The pointer leads into the message itself, so the event must be read or copied before the
// message is replied.
APTR CxMsgData(const CxMsg* msg) {
  return msg && msg->type == CXM_IEVENT ? const_cast<InputEvent*>(&msg->event) : nullptr;
}

namespace platform {

bool cxofferevent(InputEvent& ev) {
  cxstate& s = state();
  std::lock_guard g(s.lock);
  bool swallowed = false;
  // Brokers are asked in priority order, and the first that swallows the event hides it from those
  // after it. The copy allows the list to change during the walk.
  for (CxObj* b : std::list<CxObj*>(s.brokers))
    if (valid(b) && b->active && run(b, ev, b->port)) {
      swallowed = true;
      break;
    }
  if (ev.ie_Class != IECLASS_RAWKEY) return swallowed;
  // A hotkey fires once per press, but the repeats of a key whose press was swallowed must not
  // reach the windows on their own either.
  const int code = ev.ie_Code & 0x7F;
  // If the press of key 0x45 was swallowed, its repeats return true here even when no filter
  // matched them.
  if (ev.ie_Qualifier & IEQUALIFIER_REPEAT) return swallowed || code == s.swallowedkey;
  if (ev.ie_Code & IECODE_UP_PREFIX) {
    // Releasing another key leaves the held one remembered. The release itself is reported by what
    // the brokers did with it.
    if (code == s.swallowedkey) s.swallowedkey = -1;
  } else if (!(code >= RAWKEY_LSHIFT && code <= RAWKEY_RCOMMAND) && code != RAWKEY_WHEEL_UP &&
             code != RAWKEY_WHEEL_DOWN) {
    // A new press takes over the repeat, so one that was not swallowed also clears the key
    // remembered before.
    s.swallowedkey = swallowed ? code : -1;  // the key that now repeats (qualifiers never do)
  }
  return swallowed;
}

bool cxkey(UWORD code, UWORD qualifier, bool up) {
  InputEvent ev;
  ev.ie_Class = IECLASS_RAWKEY;
  ev.ie_Code = UWORD(code | (up ? IECODE_UP_PREFIX : 0));
  ev.ie_Qualifier = qualifier;
  return cxofferevent(ev);
}

// Reaches the first broker of that name, in priority order, that has a port, whether it is active
// or not. TRUE means the command was posted, not that it was carried out.
bool cxcommand(const char* broker, LONG command) {
  if (!broker) return false;
  std::lock_guard g(state().lock);
  for (CxObj* b : state().brokers)
    if (strcasecmp(b->name.c_str(), broker) == 0 && b->port) {
      post(b->port, CXM_COMMAND, command, nullptr);
      return true;
    }
  return false;
}

// Returns copies, so the result stays usable after brokers are deleted. Only filters directly
// below a broker are listed, not those nested in other filters.
std::vector<cxbrokerinfo> cxbrokers() {
  std::lock_guard g(state().lock);
  std::vector<cxbrokerinfo> out;
  for (CxObj* b : state().brokers) {
    cxbrokerinfo i{b->name, b->title, b->descr, b->active, b->pri, {}};
    for (CxObj* c : b->children)
      if (c->type == CX_FILTER) i.filters.push_back({c->description, c->error, c->active});
    out.push_back(std::move(i));
  }
  return out;
}

uint64_t cxmessagesposted() { return state().posted; }

}  // namespace platform
