// The editor's zoom steps and the conversions between step, percentage and coordinates.
//
// zoomlevels holds the 33 percentages from 5 % (step 0) to 8000 % (step 32), 100 % at step 12,
// followed directly by the end marker ZOOMLEVELS_END (666): code that counts the steps walks up to
// the marker. All three helpers are pure and safe from any task.
//   zoomlevel(i)     the percentage of step i; i is clamped to 0..32 (never reads past the table).
//   zoomindex(p)     the step of a percentage: 0 at 5 % or less, 32 at 8000 % or more, the step
//                    itself for a listed percentage, and the nearest step for one in between (the
//                    lower one on a tie), so 120 % gives step 12 and 9000 % step 32.
//   zoomunscale(v,z) v * 100 / z truncated toward zero, in 64 bits (a distance in view pixels as
//                    canvas pixels); a zoom of 0 or below counts as 1 %, so it never divides by 0.
//   zoomscale(v,z)   the other way, v * z / 100 rounded to nearest as the blitter's ScalerDiv does.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

constexpr int ZOOMSTEPS = 33;
constexpr int ZOOMSTEP_100 = 12;
constexpr int ZOOMSTEP_MAX = 32;
constexpr LONG ZOOMLEVELS_END = 666;

extern const LONG zoomlevels[ZOOMSTEPS + 1];  // the 33 steps and the end marker

LONG zoomlevel(LONG index);
LONG zoomindex(LONG percent);
LONG zoomunscale(int64_t v, LONG zoom);
int64_t zoomscale(int64_t v, LONG zoom);
