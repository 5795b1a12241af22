// The virtual clock: one monotonic clock, in microseconds since boot, that every wait and
// every clock read of the platform uses (timer.device, ReadEClock, Delay, DateStamp, WaitTOF,
// MUI timers, intuition's CurrentTime).
//
// Modes:
// - real: follows the host's monotonic clock (for people);
// - manual: stands still until a test calls advance();
// - autoadvance: stands still while any task runs; when every task is waiting (Wait, WaitPort,
//   a semaphore, waitprocess, an idle() scope) and something is due later, it jumps to the
//   earliest pending wake-up. A 60-second countdown then takes milliseconds and runs the same way
//   every time. When every task waits and nothing is pending, nothing happens (a deadlock stays
//   one; tests see it as a hang in their own wait, which they should bound).
// Changing the mode keeps the time continuous. Host threads that are not tasks do not count;
// a worker thread that will wake a task holds the clock with clockhold()/clockrelease().
#pragma once

#include <cstdint>
#include <functional>

#include "platform/exec/types.h"

namespace platform {

enum class clockmode { real, manual, autoadvance };

void setclockmode(clockmode mode);
clockmode getclockmode();

uint64_t now();  // microseconds since boot

// Manual and autoadvance modes: moves the clock forward, running everything that comes due on
// the way in time order (the clock reads each event's time while it runs). Ignored in real mode.
void advance(uint64_t microseconds);
// Autoadvance/manual: the time of the earliest pending wake-up, or UINT64_MAX when none.
uint64_t nextwakeup();

// Wall time: microseconds since 1978-01-01 00:00 local time, = the wall base at boot + now().
int64_t walltime();
void setwalltime(int64_t microsecondsSince1978);  // re-bases so that walltime() is this now

// Sleeping: waits in the calling task until the clock reaches deadline (microseconds since boot)
// or one of the signals in mask arrives. Returns the arrived signals of the mask (and clears
// them, as Wait does), or 0 when the deadline came first. Gives up Forbid while it sleeps.
// A deadline already past returns at once (with any signals already there).
ULONG waituntil(uint64_t deadline, ULONG mask);
ULONG waitfor(uint64_t microseconds, ULONG mask);  // relative to now()

// Timed events: fn runs on the clock's own thread (or in advance()'s caller) once the clock
// reaches the time; it must not block. cancelevent returns true when the event was still
// pending and now never runs; false when it has run or is running.
uint64_t scheduleat(uint64_t when, std::function<void()> fn);
bool cancelevent(uint64_t id);

// A host thread that is not a task but will wake tasks (an audio thread, a device worker) holds
// the clock while it works, so autoadvance does not jump meanwhile.
void clockhold();
void clockrelease();

}  // namespace platform
