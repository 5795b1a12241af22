// navviewclass: the detail view inside the canvas's navigator window, an Area.mui subclass.
//
// It shows the canvas's composite at its own zoom step (300 % at creation), scrolls with the
// cursor keys, the wheel, the window's border scrollers and a left-Amiga drag, zooms with keys
// and the wheel, and passes mouse input on to the canvas in canvas coordinates. After every change
// of position or zoom it reports its rectangle to the canvas (MUIM_CANVAS_UPDATENAVIGATOR).
// The canvas makes the class (makenavviewclass) and frees it after disposing of its window.
// Positions clamp like the main view's: never below 0, never past the canvas's right or bottom.
#pragma once

#include "platform/exec/types.h"
#include "platform/intuition/boopsi.h"

struct MUI_CustomClass;
struct RastPort;

MUI_CustomClass* makenavviewclass();

constexpr ULONG MUIM_NAVVIEW_UPDATE = 0x800E539F;  // {source, x, y, canvas width, canvas height, canvas}
constexpr ULONG MUIA_NAVVIEW_LEFT = 0x800E53A0;    // S G: view left, canvas pixels
constexpr ULONG MUIA_NAVVIEW_TOP = 0x800E53A1;     // S G
constexpr ULONG MUIA_NAVVIEW_ZOOM = 0x800E53A2;    // S: step (clamped 0..32); G: percent

struct MUIP_NAVVIEW_UPDATE {
  ULONG MethodID;
  RastPort* source;
  SIPTR x, y, width, height;
  Object* canvas;
};
