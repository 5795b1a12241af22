// The worker-start service: a process started with a hand-shake.
//
// startprocess starts a process named `name` at `priority` with a native stack of stacksize
// bytes (16,000 when 0) and a 68k stack of 10,000, whose first act is entry(startblock,
// argument), run in the starter's opening (frame/process.h: the opening stays alive while it
// runs). The starter then waits until the child reports:
//   - the child calls processstarted(sb, value) once it needs nothing more from the starter
//     (after that it must not touch the start block or its argument): success, *result = value;
//   - or the entry returns first: a non-zero result is the failure code, zero is success with 0.
// Failure gives NULL and *result = the code: "MEM" (no start block), "SIG" (no free signal bit),
// "PROC" (no process), or the code the entry returned. The start block and the signal bit are
// freed by the starter on success and failure alike.
#pragma once

#include "platform/exec/exec.h"

struct startblock;
using startentry = LONG (*)(startblock* sb, APTR argument);

Process* startprocess(startentry entry, LONG priority, CONST_STRPTR name, APTR argument, ULONG stacksize,
                      const TagItem* extratags, LONG* result);
void processstarted(startblock* sb, LONG value);
