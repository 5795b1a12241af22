// The tick of the countdown's and the result window's loops: a one-shot timer on its own port,
// or, when no timer can be made, Delay-based ticks of 1/50 s that count down the same interval.
//
//   loopticker t;  t.make(0, 40000);  t.start();
//   for (;;) { tickwait w = t.wait(appsignals); if (w.signals & SIGBREAKF_CTRL_C) ...; if (w.ticked) { t.start(); ... } }
//
// wait returns the signals that arrived among the ones asked for (and Ctrl-C, always asked for)
// and whether the interval ran out. One ticker belongs to one task.
#pragma once

#include "frame/timer.h"
#include "platform/exec/types.h"

struct tickwait {
  ULONG signals;
  bool ticked;
};

class loopticker {
 public:
  loopticker() = default;
  ~loopticker();
  loopticker(const loopticker&) = delete;
  loopticker& operator=(const loopticker&) = delete;

  void make(ULONG seconds, ULONG micros);  // tries for a timer; falls back to Delay otherwise
  void set(ULONG seconds, ULONG micros);
  void start();
  tickwait wait(ULONG signals);
  bool hastimer() const { return timer != nullptr; }

 private:
  timerobj* timer = nullptr;
  uint64_t interval = 0;   // microseconds
  int64_t remaining = 0;   // the fallback's time left
  bool running = false;
};
