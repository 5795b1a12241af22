// Message ports of the module on a signal bit the caller owns (the bar's signal), optionally
// public under a name so that others find them with FindPort.
//
// createport fails with NULL on a bit outside 0..31 or when memory runs out. deleteport takes a
// named port off the public list first, frees the name copy and the port, and never frees the
// signal bit: it belongs to the caller. Messages still on the port are not replied.
#pragma once

#include "platform/exec/exec.h"

MsgPort* createport(LONG signalbit, CONST_STRPTR name);
void deleteport(MsgPort* port);  // NULL is harmless
