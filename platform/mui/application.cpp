// Application.mui (see application.h).
#include "platform/mui/application.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/exec/exec.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/children.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/timer/clock.h"

namespace platform::mui {
namespace {

// A timer wakes a waiting loop this often while a millis-0 handler is installed.
constexpr uint64_t ZEROTIMER_US = 20000;

// The time in due is absolute, in microseconds on the platform clock. The node stays the
// installer's and is read again at every round, so it must outlive its entry here.
struct timerstate {
  MUI_InputHandlerNode* node;
  uint64_t due;
};

// The text flag picks which of the other two fields counts; the unused one is left at zero or
// empty.
struct configitem {
  bool text;
  IPTR number;
  std::string value;
};

// What other tasks may touch: guarded by its own lock.
struct shared {
  std::mutex lock;
  std::deque<std::vector<IPTR>> pushed;  // dest, method, args...
};

// Instance data built by placement new in OM_NEW and torn down by an explicit destructor call in
// OM_DISPOSE, because the class system hands out raw memory.
struct appdata {
  childlist children;
  std::string title, version, description, base, author, copyright;
  bool usecommodities = true, sleep = false;
  IPTR menustrip = 0;
  Task* task = nullptr;
  // -1 means no signal bit. OM_NEW fails in that case, so a finished application has one.
  LONG sigbit = -1;
  std::shared_ptr<shared> queue;
  std::deque<LONG> ids;
  std::vector<MUI_InputHandlerNode*> signalhandlers;
  std::vector<timerstate> timers;
  // Handle of the pending wake-up event, 0 when none is scheduled.
  uint64_t wakeevent = 0;
  std::map<ULONG, configitem> config;
  std::vector<ULONG> configasked;
  int configwindow = 0;
};

IPTR appdispatch(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_Application, MUIC_Notify, sizeof(appdata), appdispatch}};

// The lookup waits for the first call, so it does not depend on the order of static
// initialisation.
IClass* appclass() {
  static IClass* cl = MUI_GetClass(MUIC_Application);
  return cl;
}

// Gives NULL for anything that is not an application. Code below calls it again after each handler
// to find out whether the object is still there.
appdata* data(Object* obj) {
  IClass* cl = appclass();
  return obj && isa(obj, cl) ? INST_DATA<appdata>(cl, obj) : nullptr;
}

// Turns the bit number into a mask: bit 5 gives 0x20, and no bit gives 0, which is harmless in a
// Wait mask.
ULONG sigmask(const appdata* d) { return d->sigbit >= 0 ? 1u << d->sigbit : 0; }

// A missing or zero tag leaves the string as it was. The text is copied, so the creator's buffer
// may go afterwards.
void copystr(std::string& to, const TagItem* tags, ULONG tag) {
  if (IPTR v = GetTagData(tag, 0, tags)) to = reinterpret_cast<const char*>(v);
}

// Schedules one wake-up of the loop at the earliest timer.
void schedulewake(Object* obj, appdata* d) {
  // The old event goes first, so at most one wake-up per application is pending however often this
  // is called.
  if (d->wakeevent) platform::cancelevent(d->wakeevent);
  d->wakeevent = 0;
  if (!d->task || d->sigbit < 0) return;
  uint64_t due = UINT64_MAX;
  const uint64_t now = platform::now();
  // A millis-0 timer counts as due ZEROTIMER_US from now at the earliest. Its stored time has
  // already passed, and using that would wake the loop without pause.
  for (const timerstate& t : d->timers)
    due = std::min(due, t.node->ihn_Millis ? t.due : std::max(t.due, now + ZEROTIMER_US));
  for (Object* win : platform::mui::children(obj)) due = std::min(due, windowtimerdue(win));
  if (due == UINT64_MAX) return;
  // The callback captures the task and mask by value and never touches the instance data.
  Task* task = d->task;
  const ULONG sig = sigmask(d);
  d->wakeevent = platform::scheduleat(due, [task, sig] { Signal(task, sig); });
}

// Hands the IDCMP messages of the open windows to their objects.
void windowmessages(Object* obj) {
  for (Object* win : platform::mui::children(obj)) {
    MsgPort* port = windowport(win);
    while (port) {
      auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(port));
      if (!m) break;
      // The message goes back before the window handles it (handling may close the window,
      // which frees what it still holds), so the handlers get a copy, tablet record included.
      ExtIntuiMessage copy{};
      copy.eim_IntuiMessage = *m;
      TabletData tablet{};
      std::vector<TagItem> tablettags;
      // The message length tells whether the extended part exists; reading eim_TabletData from a
      // plain IntuiMessage would run past its end.
      if (m->ExecMessage.mn_Length >= sizeof(ExtIntuiMessage))
        if (const TabletData* td = reinterpret_cast<ExtIntuiMessage*>(m)->eim_TabletData) {
          tablet = *td;
          const TagItem* state = td->td_TagList;
          while (const TagItem* t = NextTagItem(&state)) tablettags.push_back(*t);
          // The terminator is added before data() is taken, since a later push_back could move the
          // array.
          tablettags.push_back(TagItem{TAG_DONE, 0});
          tablet.td_TagList = tablettags.data();
          copy.eim_TabletData = &tablet;
        }
      ReplyMsg(&m->ExecMessage);
      windowinput(win, &copy.eim_IntuiMessage);
      // The handler may have disposed the application or closed the window, so the object is
      // checked and the port fetched afresh before the next message.
      if (!data(obj)) return;
      port = windowport(win);
    }
  }
}

// Hands files dropped on app windows to their objects, one message at a time (a notification may
// close or remove the window).
void appmessages(Object* obj) {
  for (Object* win : platform::mui::children(obj)) {
    while (windowappport(win)) {
      if (!windowappmessage(win) || !data(obj)) break;
      // The window may have left the application while its message was handled. It is looked up
      // among the current children before it is asked for its port again.
      const std::vector<Object*> now = platform::mui::children(obj);
      if (std::find(now.begin(), now.end(), win) == now.end()) break;
    }
    if (!data(obj)) return;
  }
}

// Runs one round. *sigs is read at the start and overwritten near the end, so a round cut short
// because a handler disposed the application returns 0 and leaves *sigs alone.
IPTR newinput(Object* obj, appdata* d, ULONG* sigs) {
  const ULONG got = sigs ? *sigs : 0;
  windowmessages(obj);
  if (!(d = data(obj))) return 0;
  appmessages(obj);
  if (!(d = data(obj))) return 0;
  // Signal handlers, over a snapshot (a handler may remove handlers).
  if (got) {
    const std::vector<MUI_InputHandlerNode*> snap = d->signalhandlers;
    for (MUI_InputHandlerNode* n : snap) {
      if (!(d = data(obj))) return 0;
      // A handler called earlier in this loop may have removed this node and freed it, so it must
      // not be read unless it is still installed.
      if (std::find(d->signalhandlers.begin(), d->signalhandlers.end(), n) == d->signalhandlers.end()) continue;
      if (n->ihn_Signals & got) DoMethod(n->ihn_Object, n->ihn_Method);
    }
  }
  // Timers that are due.
  {
    const uint64_t t = platform::now();
    std::vector<MUI_InputHandlerNode*> due;
    for (timerstate& ts : d->timers)
      if (ts.due <= t) {
        due.push_back(ts.node);
        // Missed intervals are skipped in whole steps, which keeps the timer's phase. With 10 ms,
        // due at 10000 and now 35000, due moves to 40000 and the handler runs once.
        const uint64_t step = ts.node->ihn_Millis ? uint64_t(ts.node->ihn_Millis) * 1000 : ZEROTIMER_US;
        while (ts.due <= t) ts.due += step;
        if (!ts.node->ihn_Millis) ts.due = t;  // every round
      }
    // Handlers run from the collected list because they may add or remove timers, which would
    // invalidate an iterator over d->timers.
    for (MUI_InputHandlerNode* n : due) {
      if (!(d = data(obj))) return 0;
      if (std::none_of(d->timers.begin(), d->timers.end(), [n](const timerstate& s) { return s.node == n; })) continue;
      DoMethod(n->ihn_Object, n->ihn_Method);
    }
  }
  // Held buttons repeat (MUIA_Timer).
  for (Object* win : platform::mui::children(obj)) {
    windowtimers(win);
    if (!data(obj)) return 0;
  }
  // Pushed methods, as queued when the round began.
  if (!(d = data(obj))) return 0;
  // The queue is emptied by a swap and run without the lock: the mutex is not recursive, and a
  // pushed method may itself push another.
  std::deque<std::vector<IPTR>> run;
  {
    std::lock_guard<std::mutex> g(d->queue->lock);
    run.swap(d->queue->pushed);
  }
  for (std::vector<IPTR>& m : run) {
    // Element 0 is the destination; the rest is laid out as a message, method ID first.
    Object* dest = reinterpret_cast<Object*>(m[0]);
    DoMethodA(dest, reinterpret_cast<Msg>(m.data() + 1));
    if (!data(obj)) return 0;
  }
  d = data(obj);
  // Clearing the bit here could also wipe the signal of a method pushed since the swap. The queue
  // check further down raises it again for that case.
  SetSignal(0, sigmask(d));
  ULONG mask = sigmask(d);
  for (MUI_InputHandlerNode* n : d->signalhandlers) mask |= n->ihn_Signals;
  for (Object* win : platform::mui::children(obj))
    for (MsgPort* port : {windowport(win), windowappport(win)})
      if (port) mask |= 1u << port->mp_SigBit;
  if (sigs) *sigs = mask;
  // A millis-0 timer stays due, so it runs in every round; a loop that waits is woken for it
  // every ZEROTIMER_US (schedulewake).
  schedulewake(obj, d);
  {
    std::lock_guard<std::mutex> g(d->queue->lock);
    if (!d->queue->pushed.empty()) Signal(d->task, sigmask(d));
  }
  if (d->ids.empty()) return 0;
  const LONG id = d->ids.front();
  d->ids.pop_front();
  // Going through SIPTR keeps the sign, so ReturnID_Quit arrives as -1 and not as a large positive
  // number.
  return IPTR(SIPTR(id));
}

// The message is also viewed as an array of words: w[0] is the method ID and the arguments follow
// from w[1].
IPTR appdispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  if (msg->MethodID == OM_NEW) {
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
    if (!o) return 0;
    auto* d = new (INST_DATA(cl, o)) appdata{};
    const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    copystr(d->title, tags, MUIA_Application_Title);
    copystr(d->version, tags, MUIA_Application_Version);
    copystr(d->description, tags, MUIA_Application_Description);
    copystr(d->base, tags, MUIA_Application_Base);
    copystr(d->author, tags, MUIA_Application_Author);
    copystr(d->copyright, tags, MUIA_Application_Copyright);
    d->usecommodities = GetTagData(MUIA_Application_UseCommodities, TRUE, tags) != 0;
    d->menustrip = GetTagData(MUIA_Application_Menustrip, 0, tags);
    d->task = FindTask(nullptr);
    d->sigbit = AllocSignal(-1);
    d->queue = std::make_shared<shared>();
    setnotifylinks(o, nullptr, o);
    initchildren(&d->children, o, tags, MUIA_Application_Window);
    // Tested after the children are attached, so that the dispose code below meets a completely
    // built instance.
    if (d->sigbit < 0) {
      CoerceMethod(cl, o, OM_DISPOSE);
      return 0;
    }
    return IPTR(o);
  }
  auto* d = INST_DATA<appdata>(cl, obj);
  if (msg->MethodID == OM_DISPOSE) {
    // Windows close before they go.
    for (Object* win : platform::mui::children(obj)) SetAttrs(win, MUIA_Window_Open, FALSE, TAG_DONE);
    IPTR r = 0;
    childmethod(&d->children, cl, obj, msg, &r);
    // An event left pending would later signal a bit that has been given back and may serve
    // another purpose.
    if (d->wakeevent) platform::cancelevent(d->wakeevent);
    // Signal bits belong to a task, so the bit is freed only when the owning task does the
    // disposing.
    if (d->sigbit >= 0 && FindTask(nullptr) == d->task) FreeSignal(d->sigbit);
    if (d->menustrip) DisposeObject(reinterpret_cast<Object*>(d->menustrip));
    d->~appdata();
    return DoSuperMethodA(cl, obj, msg);
  }
  if (msg->MethodID == OM_REMMEMBER || msg->MethodID == MUIM_Family_Remove) {
    // An open window closes before it leaves: away from its application it would get no input
    // and its notifications to the application would reach no one.
    auto* win = reinterpret_cast<Object*>(w[1]);
    // The list comparison limits this to windows that really are children of this application.
    if (win && ObjectListOf(win) == &d->children.list && get(win, MUIA_Window_Open))
      SetAttrs(win, MUIA_Window_Open, FALSE, TAG_DONE);
    // Closing can trigger notifications that dispose the application itself.
    if (!(d = data(obj))) return FALSE;
  }
  IPTR result = 0;
  // Child handling gets the first look at every remaining method; the switch sees what it leaves.
  if (childmethod(&d->children, cl, obj, msg, &result)) return result;
  switch (msg->MethodID) {
    case OM_SET: {
      // Sleep is only recorded here. The full tag list still goes to the superclass, including
      // tags unknown to this class.
      const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state))
        if (t->ti_Tag == MUIA_Application_Sleep) d->sleep = t->ti_Data != 0;
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        // The texts are set at creation and not changed later, so these pointers stay valid until
        // the application is disposed.
        case MUIA_Application_Title: v = IPTR(d->title.c_str()); break;
        case MUIA_Application_Version: v = IPTR(d->version.c_str()); break;
        case MUIA_Application_Description: v = IPTR(d->description.c_str()); break;
        case MUIA_Application_Base: v = IPTR(d->base.c_str()); break;
        case MUIA_Application_UseCommodities: v = d->usecommodities; break;
        case MUIA_Application_Menustrip: v = d->menustrip; break;
        case MUIA_Application_Sleep: v = d->sleep; break;
        case MUIA_Application_Task: v = IPTR(d->task); break;
        case MUIA_Application_Signal: v = sigmask(d); break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_Application_NewInput:
      return newinput(obj, d, reinterpret_cast<ULONG*>(w[1]));
    case MUIM_Application_ReturnID:
      // An ID queued by a handler can be returned by the same NewInput round, as IDs are taken
      // last.
      d->ids.push_back(LONG(w[1]));
      return TRUE;
    case MUIM_Application_PushMethod: {
      // The low four bits limit a call to 15 words. With count 2, the message {PushMethod, dest,
      // 2, method, arg} is stored as {dest, method, arg}; the count itself is dropped.
      const ULONG count = ULONG(w[2]) & 0x0F;  // the method and its arguments
      if (!w[1] || count == 0) return FALSE;
      std::vector<IPTR> m(w + 1, w + 1 + 1);
      m.insert(m.end(), w + 3, w + 3 + count);
      std::lock_guard<std::mutex> g(d->queue->lock);
      d->queue->pushed.push_back(std::move(m));
      Signal(d->task, sigmask(d));
      return TRUE;
    }
    case MUIM_Application_AddInputHandler: {
      auto* n = reinterpret_cast<MUI_InputHandlerNode*>(w[1]);
      if (!n) return FALSE;
      if (n->ihn_Flags & MUIIHNF_TIMER) {
        // The first call comes one full interval after installation; a millis-0 timer is due at
        // once.
        const uint64_t step = n->ihn_Millis ? uint64_t(n->ihn_Millis) * 1000 : 0;
        d->timers.push_back(timerstate{n, platform::now() + step});
        schedulewake(obj, d);
      } else {
        d->signalhandlers.push_back(n);
      }
      return TRUE;
    }
    case MUIM_Application_RemInputHandler: {
      auto* n = reinterpret_cast<MUI_InputHandlerNode*>(w[1]);
      // Both lists are searched, so the flags need not be consulted and removing a node that is
      // not installed does no harm.
      std::erase(d->signalhandlers, n);
      std::erase_if(d->timers, [n](const timerstate& t) { return t.node == n; });
      schedulewake(obj, d);
      return TRUE;
    }
    case MUIM_Application_OpenConfigWindow:
      ++d->configwindow;
      return TRUE;
    case MUIM_GetConfigItem: {
      const ULONG id = ULONG(w[1]);
      auto* storage = reinterpret_cast<IPTR*>(w[2]);
      // The request is recorded before the lookup, so questions about absent items show up in
      // configrequests too.
      d->configasked.push_back(id);
      auto it = d->config.find(id);
      if (it == d->config.end() || !storage) return FALSE;
      *storage = it->second.text ? IPTR(it->second.value.c_str()) : it->second.number;
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

void setconfignumber(Object* app, ULONG cfgid, IPTR value) {
  if (appdata* d = data(app)) d->config[cfgid] = configitem{false, value, {}};
}

// A NULL text is stored as an empty string, and the item still counts as present.
void setconfigtext(Object* app, ULONG cfgid, const char* text) {
  if (appdata* d = data(app)) d->config[cfgid] = configitem{true, 0, text ? text : ""};
}

void removeconfigitem(Object* app, ULONG cfgid) {
  if (appdata* d = data(app)) d->config.erase(cfgid);
}

std::vector<ULONG> configrequests(Object* app) {
  appdata* d = data(app);
  return d ? d->configasked : std::vector<ULONG>{};
}

int configwindowcalls(Object* app) {
  appdata* d = data(app);
  return d ? d->configwindow : 0;
}

// With no signals passed in, signal handlers stay quiet, while window messages, due timers and
// pushed methods are still processed.
LONG inputround(Object* app) {
  ULONG sigs = 0;
  return LONG(DoMethod(app, MUIM_Application_NewInput, &sigs));
}

LONG rununtilid(Object* app, int maxrounds) {
  if (!data(app)) return 0;
  ULONG sigs = 0;
  for (int i = 0; i < maxrounds; ++i) {
    const LONG id = LONG(DoMethod(app, MUIM_Application_NewInput, &sigs));
    if (id) return id;
    if (!data(app)) return 0;
    // Wait returns the signals that arrived, and the next round hands them to the signal handlers.
    // An empty mask skips the wait, which could otherwise never end.
    sigs = sigs ? Wait(sigs) : 0;
  }
  return 0;
}

}  // namespace platform::mui
