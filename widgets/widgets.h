// The widget classes, as the rest of the module uses them. One include for the lot.
//
// Made at start-up (makeclasses, frame/startup.cpp), kept in the opening's global block:
//   rotopictureclass   the turning, pulsing tiled emblem; makeemblempicture (widgets/rotopicture.h)
//   opacitybarclass    a Numeric drawn as an opacity bar with ticks and a V marker (widgets/opacitybar.h)
//   positionclass      the 3 x 3 position grid, MUIA_POSITION_VALUE (widgets/position.h)
//   countdownclass     the countdown digits; rendertextargb, openfontspec (widgets/countdown.h)
//   colourdropareaclass, colourswatchclass, colourpopupclass, colouradjustclass: colour fields,
//                      the colour pop-up and colour drag-and-drop; makecolourclasses and
//                      freecolourclasses (widgets/colour.h)
// Made by the editor for itself, each with a make and a free call (the free takes NULL):
//   pressareaclass, pressswatchclass   right-button and selected-left-button press states (widgets/press.h)
//   iconbuttonclass    a 24 x 24 cell of the icon strip as a button; iconcell (widgets/iconbutton.h)
//   dialclass          the angle and distance knob; rotatepoint, arctan2, aaline, aaplot (widgets/dial.h)
// No class: makelogobutton, the badge button, and KESTRELWEBPAGE (widgets/logobutton.h).
//
// Every dispatcher runs in its class's opening (classglobal) under an outermost handler: a code
// raised inside ends the method with 0 and goes no further.
#pragma once

#include "widgets/colour.h"
#include "widgets/countdown.h"
#include "widgets/dial.h"
#include "widgets/iconbutton.h"
#include "widgets/logobutton.h"
#include "widgets/opacitybar.h"
#include "widgets/position.h"
#include "widgets/press.h"
#include "widgets/rotopicture.h"
