// dialclass: a round knob with a needle, on Numeric.mui. Its value is the needle's direction
// (the numeric range mapped onto 0..360 degrees, 0 up, clockwise); MUIA_DIAL_DISTANCE is how far
// from the centre the pointer was, 0 at the centre to MUIA_DIAL_MAXDISTANCE at the rim. While
// the left button is held after a press inside the knob, every move sets both (with
// notification); a release anywhere ends the tracking.
// The knob is rendered into an ARGB buffer of min(inner width, inner height) square, made at
// MUIM_Show and freed at MUIM_Hide, and drawn centred with its alpha over the background. A dial
// whose knob is smaller than 2 pixels, whose buffer could not be had, that was never shown or
// whose maximum distance is 0 or below draws nothing and tracks nothing.
// The editor makes the class (makedialclass) and frees it (freedialclass, NULL: TRUE).
//
// The geometry of the knob, also used by the canvas:
//   rotatepoint  turns (x, y) by a whole angle in degrees (negative: + 360), single precision,
//                results truncated; with y pointing down (0, -100) turns clockwise from up.
//   arctan2      the angle of (x, y) in radians with the knob's rules for negligible parts.
//   aaline       Wu's anti-aliased line on an ARGB buffer (rows `width` pixels apart), through
//                aaplot, which blends only the alpha by the 64-level coverage table
//                (dialcoverage) and replaces the colour; nothing outside the buffer is touched.
#pragma once

#include <cstdint>

#include "platform/mui/window.h"

constexpr ULONG MUIA_DIAL_DISTANCE = 0x80009001;     // I S G, 16-bit, default 100
constexpr ULONG MUIA_DIAL_MAXDISTANCE = 0x80009002;  // I S G, 16-bit, default 100

constexpr LONG DIALCOVERAGELEVELS = 64;

struct MUI_CustomClass;
MUI_CustomClass* makedialclass();
BOOL freedialclass(MUI_CustomClass* mcc);

void rotatepoint(LONG x, LONG y, LONG angle, LONG* rx, LONG* ry);
float arctan2(float y, float x);

// The coverage table: entry i = trunc(sqrt(4i) x 16 x 0.39999998 + 4i x 0.59999996).
void filldialcoverage(LONG* table);

struct aalinecontext {
  uint32_t* buffer;
  LONG width, height;
  const LONG* coverage;  // DIALCOVERAGELEVELS entries
  LONG alpha;            // the colour's alpha
  uint32_t rgb;          // and its red, green and blue
};
void aaplot(const aalinecontext& c, LONG x, LONG y, LONG level);
void aaline(const LONG* coverage, uint32_t* buffer, LONG x0, LONG y0, LONG x1, LONG y1, uint32_t colour, LONG width,
            LONG height);

// The instance data (read by the tests).
struct dialdata {
  uint32_t* buffer;            // (size + 1) x (size + 1) pixels, rows size pixels apart
  WORD bufwidth, bufheight;    // both the knob's size
  MUI_EventHandlerNode eventnode;
  WORD angle;                  // 0..360, from the value at each render
  WORD distance, maxdistance;
  WORD pending;                // render again before the next draw
  LONG* coverage;              // DIALCOVERAGELEVELS entries
};
