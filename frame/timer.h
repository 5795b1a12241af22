// One-shot timers on timer.device and bare signal ports.
//
// A timerobj owns one timer.device request and its reply port. The port either has a signal
// bit of its own (newtimer(-1)) or hangs on a bit the caller already waits on (newtimer(bit)),
// so that timer ticks and the caller's other events arrive on one bit. The caller waits on
// `sigmask`; on a tick it calls starttimer again for the next one.
//
// A timer belongs to the task that made it: only that task starts, stops or disposes it.
// newtimer fails with NULL (no memory, no signal, the device not opening) and releases what it
// made; starttimer raises "MEM" when the request copy cannot be allocated. stoptimer clears the
// timer's signal bit in the task even when the bit is shared: callers re-poll their other
// sources after a stop.
#pragma once

#include "platform/exec/exec.h"
#include "platform/timer/timer.h"

struct timerobj {
  LONG open;              // 1 while timer.device is open
  MsgPort* port;          // the reply port
  ULONG sigmask;          // 1 << the port's signal bit
  timerequest* pending;   // the request in flight (a copy of the template), or NULL
  timerequest* templ;     // the request the device was opened with
  ULONG seconds;
  ULONG micros;
  Device* device;         // timer.device, for clock reads by the caller
  LONG signalbit;         // the bit given at creation; negative: the port has its own bit
};

timerobj* newtimer(LONG signalbit);
void disposetimer(timerobj* t);  // NULL is harmless
void settimer(timerobj* t, ULONG seconds, ULONG micros);
void starttimer(timerobj* t);
void stoptimer(timerobj* t);
Device* timerdevice(timerobj* t);

// A message port on an existing signal bit of the calling task. It does not own the bit:
// deletesignalport frees the port and leaves the bit allocated. NULL on a bit outside 0..31
// or when memory runs out.
MsgPort* createsignalport(LONG signalbit);
void deletesignalport(MsgPort* port);  // NULL is harmless
