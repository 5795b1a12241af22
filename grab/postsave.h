// After a save: the path on the clipboard, and the post-grab command.
//
// copypathtoclipboard puts the text on clipboard unit 0 as one text clip; any failure leaves the
// clipboard as it was, without a message. runpostgrabcommand expands the command template for
// our command runner (expandcommand, grab/textvars.h) and starts it asynchronously with its
// input and output on NIL:, without waiting and without looking at the result; a line that does
// not fit its buffer is not started.
#pragma once

#include "grab/grabjob.h"
#include "grab/grabtime.h"
#include "platform/exec/types.h"

LONG copypathtoclipboard(CONST_STRPTR path);
void runpostgrabcommand(const grabjob* job, CONST_STRPTR drawer, CONST_STRPTR filename, const grabtimes* t,
                        LONG width, LONG height);
