// The screen's compositing flag.
#include "grab/compositing.h"

LONG screencompositing(Screen* screen) {
  if (!screen) return 0;
  IPTR v = 0;
  GetAttr(SA_Compositing, screen, &v);
  return LONG(v);
}
