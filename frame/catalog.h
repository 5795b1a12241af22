// Localized texts. Every user-visible text is looked up by its catalog number, and every call
// site passes the built-in English text for that number. No catalog is opened, so the built-in
// text of the call site is what comes back: read-only, valid for the life of the caller's text.
#pragma once

#include "platform/exec/types.h"

CONST_STRPTR getcatstr(CONST_STRPTR builtin, LONG number);

// Numbers of the frame's own texts.
enum : LONG {
  CATSTR_DELAY_FIRST = 0,     // 0..10: the grab delay names
  CATSTR_COULDNOTOPEN = 12,   // "Could not open %s v%ld"
};
