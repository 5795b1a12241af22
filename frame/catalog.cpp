#include "frame/catalog.h"

// No catalog is ever open: numbers are the keys a translation would use, and the call site's
// text is the answer. Safe from any task: it reads nothing.
CONST_STRPTR getcatstr(CONST_STRPTR builtin, LONG number) {
  (void)number;
  return builtin;
}
