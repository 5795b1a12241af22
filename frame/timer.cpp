/*
 * One-shot ticks from timer.device, each sent as a fresh copy of a template request that newtimer
 * opened the device with. settimer only stores the interval; starttimer reads it, so a change
 * takes effect at the next start. At most one request is in flight, because starttimer first goes
 * through stoptimer.
 */
#include "frame/timer.h"

#include <cstring>

#include "frame/errorcode.h"
#include "frame/runtime.h"

// The port is filled in by hand because CreateMsgPort would allocate a signal bit of its own.
MsgPort* createsignalport(LONG signalbit) {
  if (signalbit < 0 || signalbit > 31) return nullptr;
  auto* port = static_cast<MsgPort*>(AllocVec(sizeof(MsgPort), MEMF_PUBLIC | MEMF_CLEAR));
  if (!port) return nullptr;
  port->mp_Node.ln_Type = NT_MSGPORT;
  port->mp_Flags = PA_SIGNAL;
  port->mp_SigBit = UBYTE(signalbit);
  port->mp_SigTask = FindTask(nullptr);
  NewList(&port->mp_MsgList);
  return port;
}

void deletesignalport(MsgPort* port) { FreeVec(port); }

namespace {

// DeleteMsgPort also frees the port's signal bit, so it may only be used when the bit is the
// port's own.
void deleteport(timerobj* t) {
  if (t->signalbit < 0)
    DeleteMsgPort(t->port);
  else
    deletesignalport(t->port);
  t->port = nullptr;
}

// Also serves a newtimer that failed halfway, so templ and open must read as zero until they are
// set. The device is closed through the request before that is deleted, and the port goes last
// because the request replies to it.
void release(timerobj* t) {
  if (t->templ) {
    if (t->open) CloseDevice(&t->templ->tr_node);
    DeleteIORequest(&t->templ->tr_node);
  }
  deleteport(t);
  rtfree(t);
}

}  // namespace

timerobj* newtimer(LONG signalbit) {
  timerobj* t;
  try {
    t = static_cast<timerobj*>(rtalloc(sizeof(timerobj)));
  } catch (const raisederror&) {
    return nullptr;
  }
  t->signalbit = signalbit < 0 ? -1 : signalbit;
  t->port = signalbit < 0 ? CreateMsgPort() : createsignalport(signalbit);
  if (t->port) t->templ = reinterpret_cast<timerequest*>(CreateIORequest(t->port, sizeof(timerequest)));
  if (!t->templ || OpenDevice(TIMERNAME, UNIT_MICROHZ, &t->templ->tr_node, 0) != 0) {
    release(t);
    return nullptr;
  }
  t->open = 1;
  t->device = t->templ->tr_node.io_Device;
  t->sigmask = 1u << t->port->mp_SigBit;
  return t;
}

void disposetimer(timerobj* t) {
  if (!t) return;
  stoptimer(t);
  release(t);
}

void settimer(timerobj* t, ULONG seconds, ULONG micros) {
  if (!t) return;
  t->seconds = seconds;
  t->micros = micros;
}

// When the allocation raises, the old request is already gone and the timer is simply stopped.
void starttimer(timerobj* t) {
  if (!t || !t->open) return;
  stoptimer(t);
  auto* req = static_cast<timerequest*>(rtalloc(sizeof(timerequest)));
  std::memcpy(req, t->templ, sizeof(timerequest));
  req->tr_node.io_Command = TR_ADDREQUEST;
  req->tr_time.tv_secs = t->seconds;
  req->tr_time.tv_micro = t->micros;
  t->pending = req;
  SendIO(&req->tr_node);
}

void stoptimer(timerobj* t) {
  if (!t || !t->pending) return;
  // WaitIO must follow AbortIO: it takes the reply off the port, and only then is the request's
  // memory free to release. For a request that already finished it returns at once.
  AbortIO(&t->pending->tr_node);
  WaitIO(&t->pending->tr_node);
  rtfree(t->pending);
  t->pending = nullptr;
  // Drop a tick that already arrived, even on a shared bit: callers re-poll their other sources.
  SetSignal(0, t->sigmask);
}

Device* timerdevice(timerobj* t) { return t ? t->device : nullptr; }
