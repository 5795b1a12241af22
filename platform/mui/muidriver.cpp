// Driving and observing MUI objects headless.
#include "platform/mui/muidriver.h"

#include <algorithm>
#include <atomic>

#include "platform/mui/muiclass.h"

namespace platform::mui {
namespace {

// Allocated once and never freed, so a trace or a delivery that runs during static destruction
// still finds a live mutex.
std::mutex& traceslock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::vector<notifytrace*>& traces() {
  static auto* v = new std::vector<notifytrace*>;
  return *v;
}

std::atomic<int> tracecount{0};  // lets deliveries skip the lock while nobody records

}  // namespace

notifytrace::notifytrace() {
  std::lock_guard<std::mutex> g(traceslock());
  traces().push_back(this);
  ++tracecount;
}

notifytrace::~notifytrace() {
  // Waits for a delivery in progress, so tracenotify cannot append to a trace that is being
  // destroyed.
  std::lock_guard<std::mutex> g(traceslock());
  std::erase(traces(), this);
  --tracecount;
}

std::vector<notifyevent> notifytrace::events() const {
  std::lock_guard<std::mutex> g(lock_);
  return events_;
}

void notifytrace::clear() {
  std::lock_guard<std::mutex> g(lock_);
  events_.clear();
}

void tracenotify(Object* source, ULONG attr, IPTR value, Object* target, const IPTR* msg, size_t words) {
  if (tracecount.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> g(traceslock());
  for (notifytrace* t : traces()) {
    // Lock order is the list first, then the trace; events() and clear() take only the trace's
    // lock, so they cannot deadlock with this.
    std::lock_guard<std::mutex> tg(t->lock_);
    // Copies the words, so the event stays valid after the caller's array is gone.
    t->events_.push_back(notifyevent{source, attr, value, target, std::vector<IPTR>(msg, msg + words)});
  }
}

void set(Object* obj, ULONG attr, IPTR value) { DoMethod(obj, MUIM_Set, attr, value); }
void nnset(Object* obj, ULONG attr, IPTR value) { DoMethod(obj, MUIM_NoNotifySet, attr, value); }

IPTR get(Object* obj, ULONG attr, IPTR def) {
  IPTR v = def;
  // A failed GetAttr gives def even if v was written to.
  return GetAttr(attr, obj, &v) ? v : def;
}

Object* findudata(Object* root, IPTR udata) {
  return reinterpret_cast<Object*>(DoMethod(root, MUIM_FindUData, udata));
}

std::vector<Object*> children(Object* family) {
  std::vector<Object*> out;
  IPTR list = 0;
  if (!GetAttr(MUIA_Family_List, family, &list) || !list) return out;
  // NextObject advances this cursor before returning each object, and gives NULL at the list's
  // end.
  APTR state = reinterpret_cast<ObjectList*>(list)->mlh_Head;
  while (Object* c = NextObject(&state)) out.push_back(c);
  return out;
}

}  // namespace platform::mui
