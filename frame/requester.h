// The module's way to an easy requester (title, body format with its arguments, gadgets).
//
// intuition's requesters are not in the platform yet: until they are, the requester is written
// to the serial debug output as one line "requester <title>: <body> [<gadgets>]" and answers as
// if the rightmost gadget was chosen (0, as a one-gadget requester does).
#pragma once

#include "platform/exec/types.h"

LONG showrequester(CONST_STRPTR title, CONST_STRPTR bodyformat, CONST_STRPTR gadgets, const IPTR* args);
