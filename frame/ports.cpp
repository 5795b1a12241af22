/*
 * Wraps the signal ports of the timer code and adds an optional public name. A set ln_Name is what
 * tells deleteport that the port is listed.
 */
#include "frame/ports.h"

#include <cstring>

#include "frame/timer.h"

MsgPort* createport(LONG signalbit, CONST_STRPTR name) {
  MsgPort* port = createsignalport(signalbit);
  if (!port || !name) return port;
  // The port keeps its own copy, so the caller's string need not outlive the call.
  size_t len = std::strlen(name);
  auto* copy = static_cast<char*>(AllocVec(ULONG(len + 1), MEMF_PUBLIC));
  if (!copy) {
    deletesignalport(port);
    return nullptr;
  }
  std::memcpy(copy, name, len + 1);
  port->mp_Node.ln_Name = copy;
  port->mp_Node.ln_Pri = 0;
  AddPort(port);
  return port;
}

void deleteport(MsgPort* port) {
  if (!port) return;
  if (port->mp_Node.ln_Name) {
    RemPort(port);
    FreeVec(const_cast<char*>(port->mp_Node.ln_Name));
  }
  deletesignalport(port);
}
