// Grab start: completes the bar's grab job for the chosen grab and starts its grab process.
//
// Action codes 1..8 start grab modes 1..8 on the target the caller passes (the bar's screen from
// the menu, the front screen from a hotkey); 9 grabs the screen given as value, 10 the window
// given as value; 0 does nothing. The process copies the job before startgrab returns, so the
// bar's job may change from then on; the bar keeps the process to stop it at disposal.
#pragma once

#include "platform/intuition/boopsi.h"

struct sbarinstance;

// The countdown of delay index 0..10 (clamped): 0, 1, 2, 3, 5, 10, 15, 20, 25, 30, 60 seconds.
LONG delayseconds(LONG index);
LONG startgrab(Object* obj, sbarinstance* data, LONG code, APTR target, IPTR value);
// An attribute's value through GetAttr; 0 when the object does not answer it.
IPTR attrvalue(Object* obj, ULONG attr);
