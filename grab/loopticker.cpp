/*
 * Measures a loop's interval either with a timer, whose signal wait sleeps on, or with a
 * microsecond count that wait lowers after each Delay. make chooses between the two and stores the
 * interval, so it comes before start, and start must be called again after each tick.
 */
#include "grab/loopticker.h"

#include "platform/dos/dos.h"
#include "platform/exec/exec.h"

loopticker::~loopticker() { disposetimer(timer); }

void loopticker::make(ULONG seconds, ULONG micros) {
  timer = newtimer(-1);
  set(seconds, micros);
}

// Without a timer a new interval counts only from the next start, which copies it into remaining.
void loopticker::set(ULONG seconds, ULONG micros) {
  interval = uint64_t(seconds) * 1000000 + micros;
  if (timer) settimer(timer, seconds, micros);
}

void loopticker::start() {
  running = true;
  if (timer) starttimer(timer);
  else remaining = int64_t(interval);
}

tickwait loopticker::wait(ULONG signals) {
  const ULONG asked = signals | SIGBREAKF_CTRL_C;
  if (timer) {
    const ULONG got = Wait(asked | timer->sigmask);
    return {got & asked, running && (got & timer->sigmask) != 0};
  }
  // No timer: look at the signals without blocking, then let one tick of the clock pass.
  ULONG got = SetSignal(0, asked) & asked;
  if (!got) {
    Delay(1);
    // At 50 ticks a second this takes off 20000, so an interval of 40000 runs out on the second
    // wait that found no signal pending.
    remaining -= 1000000 / TICKS_PER_SECOND;
    got = SetSignal(0, asked) & asked;
  }
  const bool ticked = running && remaining <= 0;
  if (ticked) running = false;
  return {got, ticked};
}
