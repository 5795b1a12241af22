// timer.device on the virtual clock (platform/timer/clock.h).
//
// OpenDevice("timer.device", unit, (IORequest*)&tr, 0) with a TimeRequest. Every unit is
// served alike, on the one clock; UNIT_WAITUNTIL and UNIT_WAITECLOCK take an absolute time
// (system time, resp. E-clock ticks), the others an interval. For UNIT_ECLOCK and
// UNIT_WAITECLOCK tr_time holds E-clock ticks as an EClockVal would: tv_secs the high word,
// tv_micro the low word.
// - TR_ADDREQUEST: a one-shot wait, replied to the request's port when it comes due; 0 s 0 us
//   completes at once. Any number of requests from any threads; a memcpy copy of an opened
//   request is sendable (state is kept per request in flight only). AbortIO replies at once with
//   IOERR_ABORTED; aborting a completed request does nothing.
// - TR_GETSYSTIME: the system time (seconds and microseconds since 1978-01-01, local time).
// - TR_SETSYSTIME: re-bases the wall time.
// ReadEClock counts the clock at 1,000,000 Hz (ticks since boot) and returns the frequency.
// GetSysTime, ReadEClock, AddTime, SubTime and CmpTime need no open device.
#pragma once

#include "platform/exec/exec.h"

enum : ULONG { UNIT_MICROHZ = 0, UNIT_VBLANK = 1, UNIT_ECLOCK = 2, UNIT_WAITUNTIL = 3, UNIT_WAITECLOCK = 4 };
enum : UWORD { TR_ADDREQUEST = CMD_NONSTD, TR_GETSYSTIME = CMD_NONSTD + 1, TR_SETSYSTIME = CMD_NONSTD + 2 };

#define TIMERNAME "timer.device"

struct TimeVal {
  ULONG tv_secs;
  ULONG tv_micro;
};

struct EClockVal {
  ULONG ev_hi;
  ULONG ev_lo;
};

struct TimeRequest {
  IORequest tr_node;
  TimeVal tr_time;
};
using timerequest = TimeRequest;

constexpr ULONG ECLOCK_FREQUENCY = 1000000;

void GetSysTime(TimeVal* dest);
ULONG ReadEClock(EClockVal* dest);   // returns ECLOCK_FREQUENCY
void AddTime(TimeVal* dest, const TimeVal* source);
void SubTime(TimeVal* dest, const TimeVal* source);
LONG CmpTime(const TimeVal* a, const TimeVal* b);  // 0 equal, -1 when a is later than b, 1 when earlier
