// intuition: the library's base, its records and lookups, the screen and window classes, the
// IBase lock, requesters, beeps and time. Screens, windows, input routing, IDCMP and damage have
// files of their own.
#include "platform/intuition/intuition.h"

#include <algorithm>
#include <cstring>

#include "platform/exec/boot.h"
#include "platform/exec/kernel.h"
#include "platform/exec/rawdofmt.h"
#include "platform/intuition/intuitionstate.h"
#include "platform/intuition/requester.h"
#include "platform/timer/clock.h"

namespace platform::ipriv {

// Holds the library's one shared state, created on first use and never deleted, so it can be
// reached during static construction and shutdown alike. Most functions here take its lock and
// read or change it, while syncbase copies the parts programs see into the public base. A static
// registration object connects receive to the input stream and has resetintuition run at shutdown.
istate& st() {
  static istate* s = new istate;
  return *s;
}

// Has to run after each change of first or active, or the public base goes stale. Before the base
// is set it does nothing.
void syncbase() {
  auto& s = st();
  if (!s.base) return;
  s.base->FirstScreen = s.first;
  s.base->ActiveWindow = s.active;
  s.base->ActiveScreen = s.active ? s.active->WScreen : s.first;
}

void record(windowevent what, Window* w, LONG a, LONG b, LONG c, LONG d) {
  st().events.push_back(windowrecord{what, w, a, b, c, d});
}

// ---- lookup --------------------------------------------------------------------------------------------

bool screenopen(const Screen* scr) {
  // Compares addresses without following scr, so a pointer to a closed screen may be asked about.
  for (Screen* s = st().first; s; s = s->NextScreen)
    if (s == scr) return true;
  return false;
}

// The map lookup comes before w->Open, so an unknown pointer is not followed. Open is tested too
// because an entry can remain while its object is in quarantine.
bool windowopen(const Window* w) { return w && st().windows.count(const_cast<Window*>(w)) && w->Open; }

Screen* findpub(CONST_STRPTR name) {
  for (Screen* s = st().first; s; s = s->NextScreen)
    if (s->PubName && name && !std::strcmp(reinterpret_cast<const char*>(s->PubName), name)) return s;
  return nullptr;
}

void quarantine(Object* o) {
  auto& q = st().quarantine;
  q.push_back(o);
  while (q.size() > QUARANTINE_MAX) {
    Object* old = q.front();
    q.pop_front();
    // The object may be a window or a screen; the erase that does not match has no effect. Both
    // records go before the object itself is disposed.
    st().windows.erase(reinterpret_cast<Window*>(old));
    st().screens.erase(reinterpret_cast<Screen*>(old));
    DisposeObject(old);
  }
}

bool makeclasses() {
  auto& s = st();
  // Creates just what is missing, so a call after a partial failure tries only the failed class
  // again.
  if (!s.screenclass) s.screenclass = MakeClass(nullptr, nullptr, FindClass("rootclass"), sizeof(Screen), 0, screendispatch);
  if (!s.windowclass) s.windowclass = MakeClass(nullptr, nullptr, FindClass("rootclass"), sizeof(Window), 0, windowdispatch);
  return s.screenclass && s.windowclass;
}

}  // namespace platform::ipriv

namespace platform {

using namespace ipriv;

// ---- platform entry points -----------------------------------------------------------------------------

void intuitionsetup(Library* base) {
  auto& s = st();
  guard g(s.lock);
  s.base = reinterpret_cast<IntuitionBase*>(base);
  syncbase();
}

IntuitionBase* intuitionbase() {
  {
    // The lock is dropped before OpenLibrary and taken again to read the base, which is still null
    // if opening did not set it.
    guard g(st().lock);
    if (st().base) return st().base;
  }
  // A built-in library's base lives from its first open until shutdown.
  if (Library* l = OpenLibrary("intuition.library", 0)) CloseLibrary(l);
  guard g(st().lock);
  return st().base;
}

void setrequesterresponder(requesterresponder fn) {
  guard g(st().lock);
  st().responder = std::move(fn);
}

std::vector<requesterrecord> requesters() {
  guard g(st().lock);
  return st().requesters;
}

ULONG beeps(const Screen* s) { return s ? s->Beeps : 0; }
ULONG totalbeeps() {
  guard g(st().lock);
  return st().totalbeeps;
}

void setdoubleclickinterval(uint64_t micros) {
  guard g(st().lock);
  st().doubleclick = micros;
}

std::vector<windowrecord> windowevents() {
  guard g(st().lock);
  return st().events;
}
void clearwindowevents() {
  guard g(st().lock);
  st().events.clear();
}

size_t quarantinedobjects() {
  guard g(st().lock);
  return st().quarantine.size();
}

void resetintuition() {
  auto& s = st();
  guard g(s.lock);
  // Cleared first so that syncbase cannot write into the freed base while windows and screens
  // close.
  s.base = nullptr;  // the library base is gone by now
  s.grabs.clear();
  s.dragging = {};
  while (s.first) {
    Screen* scr = s.first;
    while (scr->FirstWindow) CloseWindow(scr->FirstWindow);
    // The loop ends only when CloseScreen unlinks the screen, so leftover public locks are cleared
    // beforehand.
    scr->PubLocks = 0;
    CloseScreen(scr);
  }
  // Follows the closing loop, so objects quarantined by it are disposed here as well.
  for (Object* o : s.quarantine) DisposeObject(o);
  s.quarantine.clear();
  for (ExtIntuiMessage* m : s.orphans) freemessage(m);
  s.orphans.clear();
  s.windows.clear();
  s.screens.clear();
  s.active = nullptr;
  s.requesters.clear();
  s.responder = nullptr;
  resetrequesters();
  s.events.clear();
  s.totalbeeps = 0;
  s.doubleclick = 500000;
  s.defaults = screenoptions{};
  s.changed = nullptr;
  s.px = s.py = 0;
}

namespace {
struct registration {
  registration() {
    setinputreceiver(receive);
    atshutdown([] { resetintuition(); });
  }
} registered;
}  // namespace

}  // namespace platform

using platform::st;
using platform::guard;

// Returns with the lock held: the same thread must call UnlockIBase, once per LockIBase. The
// argument is ignored.
ULONG LockIBase(ULONG) {
  st().lock.lock();
  return 1;
}

void UnlockIBase(ULONG) { st().lock.unlock(); }

// ---- requesters, beeps, time ---------------------------------------------------------------------------

LONG EasyRequestArgs(Window* w, const EasyStruct* es, ULONG*, const APTR args) {
  if (!es) return 0;
  platform::requesterrecord r;
  r.window = w;
  r.title = es->es_Title ? es->es_Title : "";
  r.text = platform::formattext(es->es_TextFormat ? es->es_TextFormat : "", static_cast<const IPTR*>(args));
  std::string gadgets = es->es_GadgetFormat ? es->es_GadgetFormat : "";
  r.gadgets = gadgets;
  IPTR a[] = {IPTR(r.title.c_str()), IPTR(r.text.c_str()), IPTR(r.gadgets.c_str())};
  KPrintFArgs("REQUESTER %s: %s [%s]\n", a);
  platform::requesterresponder fn;
  {
    // Only the record and a copy of the responder need the lock; the responder runs without it, so
    // it may take its time or call intuition.
    guard g(st().lock);
    st().requesters.push_back(r);
    fn = st().responder;
  }
  if (fn) return fn(r);
  // Several gadgets default to 1, a single one to 0: "Retry|Cancel" gives 1, "OK" gives 0.
  LONG answer = gadgets.find('|') != std::string::npos ? 1 : 0;
  if (platform::requesterwindowwanted()) platform::runrequesterwindow(w, r.title, r.text, gadgets, answer);
  return answer;
}

void DisplayBeep(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  // Counts calls, not screens: a null screen adds one here yet raises Beeps on every open screen.
  s.totalbeeps++;
  if (scr) {
    if (platform::ipriv::screenopen(scr)) scr->Beeps++;
    return;
  }
  for (Screen* sc = s.first; sc; sc = sc->NextScreen) sc->Beeps++;
}

void CurrentTime(ULONG* seconds, ULONG* micros) {
  int64_t t = platform::walltime();
  if (t < 0) t = 0;
  if (seconds) *seconds = ULONG(t / 1000000);
  if (micros) *micros = ULONG(t % 1000000);
}

BOOL DoubleClick(ULONG s1, ULONG m1, ULONG s2, ULONG m2) {
  // Signed 64-bit arithmetic lets the microseconds borrow: 10 s 900000 to 11 s 200000 is 1000000 -
  // 700000 = 300000, within the default 500000. Times in reverse order come out negative and give
  // FALSE.
  int64_t d = (int64_t(s2) - int64_t(s1)) * 1000000 + (int64_t(m2) - int64_t(m1));
  guard g(st().lock);
  return d >= 0 && uint64_t(d) <= st().doubleclick ? TRUE : FALSE;
}

