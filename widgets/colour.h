// The colour fields and colour drag-and-drop: four classes made together at start-up.
//
//   colourdropareaclass  Area.mui        drag-and-drop of colours (superclass of the swatch)
//   colourswatchclass    the drop area   a rectangle of one ARGB colour (the colour field)
//   colourpopupclass     Popobject.mui   a colour field that opens an adjust panel (colourpopup.cpp)
//   colouradjustclass    Coloradjust.mui the colour adjuster that takes dropped colours
//
// makecolourclasses makes them in that order into the opening's global block and fails (FALSE)
// when one cannot be made, leaving the ones made for freecolourclasses; freecolourclasses deletes
// the ones that exist, adjuster first, while muimaster is open.
//
// A drop: MUIM_DragQuery accepts a source of kind FIELD (not the target itself) on a FIELD or an
// ADJUST; the drop sets the target's colour (a field: MUIA_COLOURSWATCH_ARGB with its alpha; an
// adjuster: MUIA_Coloradjust_RGB from the colour's 8-bit channels, each repeated in all four
// bytes, alpha dropped) and then MUIA_COLOURDROP_SOURCE := the source. A field is dragged only
// with MUIA_Draggable TRUE and takes drops only with MUIA_Dropable TRUE.
// The swatch notifies MUIA_COLOURSWATCH_ARGB on every set, changed or not; it paints its inner
// box in the colour (verbatim, alpha included) unless NOCOLOUR, which leaves the background.
#pragma once

#include "platform/exec/types.h"
#include "platform/intuition/boopsi.h"

// Kind of a drop partner (I G).
constexpr ULONG MUIA_COLOURDROP_KIND = 0x80900000;
constexpr ULONG MUIV_COLOURDROP_FIELD = 0x80900001;
constexpr ULONG MUIV_COLOURDROP_ADJUST = 0x80900002;
// Set on the target after every drop: the object the colour came from (S).
constexpr ULONG MUIA_COLOURDROP_SOURCE = 0x80900100;

// The colour field's colour, default 0xFF000000 (I S G; the pop-up answers it too).
constexpr ULONG MUIA_COLOURSWATCH_ARGB = 0x8042677A;
// TRUE: paint no colour, only the background (I S G, 16-bit flag); default FALSE.
constexpr ULONG MUIA_COLOURSWATCH_NOCOLOUR = 0x8042677B;

BOOL makecolourclasses();
void freecolourclasses();

// The parts makecolourclasses puts together (each in its class's file).
struct MUI_CustomClass;
MUI_CustomClass* makecolourdropclass(CONST_STRPTR supername);  // the drop area or the adjuster
MUI_CustomClass* makecolourswatchclass(MUI_CustomClass* droparea);
MUI_CustomClass* makecolourpopupclass();
