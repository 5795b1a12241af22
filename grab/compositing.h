// The screen's compositing and skin, as the grab modes and the bar see them.
//
// screencompositing: the screen's compositing attribute (non-zero when it composites its windows,
// so window opacity, alpha and skin shadows count); 0 for NULL. The caller holds the screen
// (it is open, or locked) while it asks.
#pragma once

#include "platform/intuition/intuition.h"

LONG screencompositing(Screen* screen);
