// positionclass: a 3 x 3 grid of square buttons of which exactly one is pressed: the place of a
// watermark or a text on a picture, 0 top left to 8 bottom right, row by row.
//
// MUIA_POSITION_VALUE (S G, starts at 0): a set is clamped to 0..8 and shows that cell pressed
// (the cells' own notifications stay quiet), then notifies with the clamped value. A click on a
// cell selects it and moves the value; a click on the selected cell changes nothing. Every cell
// is a square of the height of the big font, frame included (6 without a font), with no spacing.
// Each grid makes a private cell class of its own at OM_NEW and deletes it at OM_DISPOSE.
// Made at start-up by makeclasses (makepositionclass).
#pragma once

#include "platform/exec/types.h"

constexpr ULONG MUIA_POSITION_VALUE = 0x800E5110;

struct MUI_CustomClass;
MUI_CustomClass* makepositionclass();
