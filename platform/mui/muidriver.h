// Driving and observing MUI objects without a display, for tests and the host's own checks.
//
// notifytrace records every notification that fires anywhere in the process while it exists
// (several traces may record at once; each sees every event). Recording is thread-safe; a trace
// is read from the thread that made it once the objects it watches are quiet.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/mui/mui.h"

namespace platform::mui {

struct notifyevent {
  Object* source;
  ULONG attr;
  IPTR value;                 // the value that triggered it
  Object* target;             // the resolved destination
  std::vector<IPTR> message;  // method and arguments, trigger values filled in
  ULONG method() const { return message.empty() ? 0 : ULONG(message[0]); }
};

class notifytrace {
 public:
  notifytrace();
  ~notifytrace();
  notifytrace(const notifytrace&) = delete;
  notifytrace& operator=(const notifytrace&) = delete;

  std::vector<notifyevent> events() const;
  void clear();

 private:
  friend void tracenotify(Object*, ULONG, IPTR, Object*, const IPTR*, size_t);
  mutable std::mutex lock_;
  std::vector<notifyevent> events_;
};

// The live notifications installed on obj, in installation order.
struct notifyinfo {
  ULONG attr;
  IPTR value;                 // MUIV_EveryTime or the trigger value
  IPTR dest;                  // an object or MUIV_Notify_*
  std::vector<IPTR> message;  // as installed (MUIV_TriggerValue unresolved)
};
std::vector<notifyinfo> notifications(Object* obj);

// Set with or without notification; read an attribute (def when no class knows it).
void set(Object* obj, ULONG attr, IPTR value);
void nnset(Object* obj, ULONG attr, IPTR value);
IPTR get(Object* obj, ULONG attr, IPTR def = 0);

// The first object of the tree below root (root included, depth first) with that user data.
Object* findudata(Object* root, IPTR udata);
// The children of a family (or of any object answering MUIA_Family_List), in order.
std::vector<Object*> children(Object* family);

}  // namespace platform::mui
