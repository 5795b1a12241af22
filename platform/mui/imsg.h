// The input message MUI hands to event handlers (MUIM_HandleEvent): intuition's IntuiMessage with
// its IDCMP classes and button codes. Headless tests build these by hand (muidriver.h).
#pragma once

#include "platform/intuition/intuition.h"
