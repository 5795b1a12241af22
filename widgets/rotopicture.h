// rotopictureclass: a picture, tiled endlessly, that turns, swings and pulses in its box while
// it is shown (an MUI timer handler sends MUIM_ROTOPICTURE_TICK every ROTOPICTURETICKMS of the
// application's clock; each tick turns 3 degrees and moves the pulse by 0.005 and redraws).
//
// The picture is either owned (MUIA_ROTOPICTURE_PICTURE, an argbimage freed at disposal) or
// borrowed (MUIA_ROTOPICTURE_PIXELS with _WIDTH and _HEIGHT, rows `width` pixels apart; the
// caller keeps it alive). Without pixels, or with a side of 0 or below, the object draws only
// its background; so it does while its inner box is empty or its work buffer could not be had.
// The work buffer lives from MUIM_Show to MUIM_Hide; angle and pulse keep their values across.
// Made at start-up by makeclasses (makerotopictureclass).
//
// makeemblempicture: the settings page's built-in 120 x 120 emblem (our own drawing, a tile that
// repeats without seams), NULL when memory runs out; free it with freepicture or hand it to
// the object.
#pragma once

#include <cstdint>

#include "platform/mui/application.h"

constexpr ULONG MUIM_ROTOPICTURE_TICK = 0x20B0C0C0;
constexpr ULONG MUIA_ROTOPICTURE_PIXELS = 0x20B0C0C1;   // I: borrowed ARGB pixels
constexpr ULONG MUIA_ROTOPICTURE_WIDTH = 0x20B0C0C2;    // I
constexpr ULONG MUIA_ROTOPICTURE_HEIGHT = 0x20B0C0C3;   // I
constexpr ULONG MUIA_ROTOPICTURE_PICTURE = 0x20B0C0C4;  // I: an argbimage, owned from then on

constexpr UWORD ROTOPICTURETICKMS = 20;
constexpr LONG EMBLEMSIZE = 120;

struct MUI_CustomClass;
struct argbimage;

// The instance data (read by the tests).
struct rotopicturedata {
  MUI_InputHandlerNode ticker;  // the timer handler, object = self, method = TICK
  uint32_t* work;               // (inner width + 1) x (inner height + 1) pixels while shown
  const uint32_t* pixels;       // the picture, rows picwidth pixels apart
  LONG picwidth, picheight;
  float angle;                  // degrees, 0 ..< 360
  float zoom;                   // texture steps per screen pixel, set at every draw
  float phase;                  // the pulse, -1 .. 1
  argbimage* picture;           // owned, or NULL
};
MUI_CustomClass* makerotopictureclass();
argbimage* makeemblempicture();
