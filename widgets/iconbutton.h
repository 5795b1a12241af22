// iconbuttonclass: a square picture button made of one cell of an ARGB icon strip, on
// pressareaclass (so it has the press states of widgets/press.h). It draws the cell with its
// alpha over the button's background and then one effect over the inner box, the first that
// applies: disabled darkens by 0x40, selected turns negative, hover brightens by 0x40. A button
// with an input mode brightens while the pointer is over it and not selected; a selected button
// is never brightened (the hover falls silently on the next move). A relverify button shows
// negative while it is held (MUIA_Pressed). The inner box is exactly the cell's size.
// MUIA_ICONBUTTON_TOOL and _FILLED are kept for the editor to read back.
//
// iconcell is copied (the caller may reuse its record at once); its pixels are the caller's and
// are read at pixels + (y x modulo + x) x 4 bytes, rows modulo x 4 bytes apart, with no check
// against the buffer's width. No pixels: no picture. A set of MUIA_ICONBUTTON_CELL with a cell
// redraws the button; a set with NULL changes nothing.
// The editor makes the class (makeiconbuttonclass on its pressareaclass) and frees it.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

struct iconcell {
  const uint32_t* pixels;  // ARGB, or NULL: draw no picture
  LONG modulo;             // row length in pixels
  LONG x, y;               // the cell's top-left in the buffer
  LONG width, height;      // 24 x 24 for the icon strip
};

constexpr ULONG MUIA_ICONBUTTON_CELL = 0x800E539F;    // I S: an iconcell*, copied
constexpr ULONG MUIA_ICONBUTTON_TOOL = 0x800E53A0;    // I S G, default 0
constexpr ULONG MUIA_ICONBUTTON_FILLED = 0x800E53A1;  // I S G, default 0

// The cell of icon i of the editor's 1464 x 48 strip (61 cells a row).
iconcell iconstripcell(const uint32_t* strip, LONG i);

struct MUI_CustomClass;
MUI_CustomClass* makeiconbuttonclass(MUI_CustomClass* pressarea);
BOOL freeiconbuttonclass(MUI_CustomClass* mcc);  // NULL: TRUE
