// workbench.library: app windows and dropped icons.
#include "platform/workbench/workbench.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <list>
#include <mutex>

#include "platform/dos/dos.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"

// Keeps a registry of app windows and turns dropped icons into messages on their ports.
// AddAppWindowA enters a window, and dropicons looks it up, locks the drawer of each object that
// exists and posts one AppMessage holding those locks. drophostfiles feeds dropicons from host
// paths. The registry and the list of messages still out share one mutex. A replied message is not
// reclaimed at once: its locks are freed when the next dropicons or appmessagesinflight call
// sweeps the list.
struct AppWindow {
  ULONG id;
  ULONG userdata;
  Window* window;
  MsgPort* port;
};

namespace {

// One allocation keeps the message together with what it points to: am_ArgList points into args,
// and each wa_Name into names. Neither vector may change once the message is posted.
struct dropmessage {
  AppMessage msg;
  std::vector<WBArg> args;
  std::vector<std::string> names;
};

struct wbstate {
  std::mutex lock;
  std::list<AppWindow*> windows;
  std::list<dropmessage*> inflight;
};

wbstate& state() {
  static auto* s = new wbstate;
  return *s;
}

void release(dropmessage* m) {
  for (WBArg& a : m->args) UnLock(a.wa_Lock);
  delete m;
}

// The caller must hold the state lock. Messages go out without a reply port, so ReplyMsg marks
// them NT_FREEMSG instead of queueing them; the node type is the sign that the receiver has
// finished.
void sweep() {
  auto& l = state().inflight;
  for (auto it = l.begin(); it != l.end();) {
    UBYTE t = (*it)->msg.am_Message.mn_Node.ln_Type;
    if (t == NT_REPLYMSG || t == NT_FREEMSG) {
      release(*it);
      it = l.erase(it);
    } else {
      ++it;
    }
  }
}

[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("workbench.library", 50, 1);
  platform::atshutdown([] {
    std::lock_guard g(state().lock);
    for (AppWindow* w : state().windows) delete w;
    state().windows.clear();
    for (dropmessage* m : state().inflight) delete m;  // the locks went with the instance
    state().inflight.clear();
  });
  return true;
}();

}  // namespace

AppWindow* AddAppWindowA(ULONG id, ULONG userdata, Window* window, MsgPort* port, const TagItem*) {
  if (!window || !port || platform::faultpoint("AddAppWindow")) return nullptr;
  std::lock_guard g(state().lock);
  for (AppWindow* w : state().windows)
    if (w->window == window) return nullptr;
  auto* w = new AppWindow{id, userdata, window, port};
  state().windows.push_back(w);
  return w;
}

BOOL RemoveAppWindow(AppWindow* appWindow) {
  if (!appWindow) return TRUE;
  std::lock_guard g(state().lock);
  auto& l = state().windows;
  // The handle is looked up by address before it is dereferenced, so one that is already removed
  // gives FALSE.
  auto it = std::find(l.begin(), l.end(), appWindow);
  if (it == l.end()) return FALSE;
  l.erase(it);
  delete appWindow;
  return TRUE;
}

namespace platform {

bool dropicons(Window* window, const std::vector<std::pair<std::string, std::string>>& objects, WORD x, WORD y) {
  std::lock_guard g(state().lock);
  sweep();
  AppWindow* target = nullptr;
  for (AppWindow* w : state().windows)
    if (w->window == window) target = w;
  if (!target) return false;
  auto* m = new dropmessage{};
  for (const auto& [drawer, name] : objects) {
    if (name.empty() || name.find_first_of("/:") != std::string::npos) continue;
    BPTR lock = Lock(drawer.c_str(), ACCESS_READ);
    if (!lock) continue;
    std::string full = drawer;
    // "RAM:" and "a" join to "RAM:a", while "RAM:Pics" and "a" need the slash: "RAM:Pics/a".
    if (!full.empty() && full.back() != ':' && full.back() != '/') full += '/';
    BPTR object = Lock((full + name).c_str(), ACCESS_READ);
    if (!object) {
      UnLock(lock);
      continue;
    }
    // This lock only proved that the object exists; the drawer's lock is the one that travels in
    // the message.
    UnLock(object);
    m->names.push_back(name);
    m->args.push_back(WBArg{lock, nullptr});
  }
  if (m->args.empty()) {
    delete m;
    return false;
  }
  // The name pointers are taken after the last push_back, because growth of the vector can move
  // the characters of short strings.
  for (size_t i = 0; i < m->args.size(); i++) m->args[i].wa_Name = m->names[i].data();
  AppMessage& am = m->msg;
  am.am_Message.mn_Node.ln_Type = NT_MESSAGE;
  am.am_Message.mn_ReplyPort = nullptr;
  am.am_Message.mn_Length = UWORD(sizeof(AppMessage));
  am.am_Type = AMTYPE_APPWINDOW;
  am.am_UserData = target->userdata;
  am.am_ID = target->id;
  am.am_NumArgs = LONG(m->args.size());
  am.am_ArgList = m->args.data();
  am.am_Version = AM_VERSION;
  am.am_MouseX = x;
  am.am_MouseY = y;
  state().inflight.push_back(m);
  PutMsg(target->port, &am.am_Message);
  return true;
}

bool drophostfiles(Window* window, const std::vector<std::string>& hostpaths, WORD x, WORD y) {
  std::vector<std::pair<std::string, std::string>> objects;
  for (const std::string& h : hostpaths) {
    std::filesystem::path p(h);
    std::string drawer = systempath(p.parent_path().string());
    if (!drawer.empty()) objects.emplace_back(drawer, p.filename().string());
  }
  return dropicons(window, objects, x, y);
}

size_t appmessagesinflight() {
  std::lock_guard g(state().lock);
  sweep();
  return state().inflight.size();
}

}  // namespace platform
