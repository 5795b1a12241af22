// Processes that work for an opening.
//
// A process started from an opening uses that opening's global block (its allocator, pool,
// formatting scratch, library bases and classes) but has its own chain of error handlers. The
// opening stays alive while such processes run: each one holds it from before it starts until
// its body returns, and when the opening task closes the library meanwhile, the last process
// out runs the cleanup and frees the block (in its own thread, with the opening's context).
// The library itself then stays loaded, marked for removal, until exec expunges it.
#pragma once

#include "frame/globalblock.h"
#include "platform/exec/exec.h"

// Starts a process that runs body(data) with the current opening's context under an outermost
// handler (a raised code ends the body with -1). NP_Entry and NP_Arg1 are the frame's; the other
// tags (NP_Name, NP_Priority, NP_StackSize, ...) are passed on. NULL without a current opening,
// when it is closing, or when CreateNewProc fails (nothing is left held then).
using processbody = LONG (*)(APTR data);
Process* startopeningprocess(processbody body, APTR data, const TagItem* tags);

// The holds behind startopeningprocess, for starts of a different shape: hold before the
// process exists, release as its last act. globalhold fails (FALSE) once the opening closed.
BOOL globalhold(globalblock* g);
void globalrelease(globalblock* g);

// The library's last close of the opening (under Forbid): TRUE when processes still hold the
// block, so that the last of them ends the opening; FALSE when the caller ends it now.
BOOL globalclose(globalblock* g);

// Frees an opening whose opener base is off the public list (frame/library.cpp).
struct openerbase;
void endopening(openerbase* ob);
