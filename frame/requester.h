// The module's way to an easy requester: title, body format with its arguments (the system
// formatter's, IPTR slots), gadget labels separated by '|'. Shown on the default public screen,
// with no window of its own; returns the gadget chosen as intuition numbers it (the rightmost
// is 0). Blocks the calling task or process until answered.
#pragma once

#include "platform/exec/types.h"

LONG showrequester(CONST_STRPTR title, CONST_STRPTR bodyformat, CONST_STRPTR gadgets, const IPTR* args);
