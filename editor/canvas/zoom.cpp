/*
 * Converts between zoom steps and percentages by searching one table, and scales distances in 64
 * bits. The search needs the steps in ascending order. Clamping to ZOOMSTEP_MAX keeps the end
 * marker from being returned as a step.
 */
#include "editor/canvas/zoom.h"

#include <algorithm>

const LONG zoomlevels[ZOOMSTEPS + 1] = {5,   6,   7,    8,    10,   13,   17,   20,   25,   33,   50,   67,
                                        100, 150, 200,  300,  400,  500,  600,  800,  1000, 1200, 1400, 1600,
                                        2000, 2400, 2800, 3200, 4000, 4800, 5600, 6400, 8000, ZOOMLEVELS_END};

LONG zoomlevel(LONG index) { return zoomlevels[std::clamp<LONG>(index, 0, ZOOMSTEP_MAX)]; }

LONG zoomindex(LONG percent) {
  if (percent <= zoomlevels[0]) return 0;
  if (percent >= zoomlevels[ZOOMSTEP_MAX]) return ZOOMSTEP_MAX;
  // The first step not below percent ends the search: 175 stops at 200, lies 25 from both
  // neighbours and gives step 13 (150).
  for (LONG i = 1; i <= ZOOMSTEP_MAX; i++) {
    if (percent > zoomlevels[i]) continue;
    if (percent == zoomlevels[i]) return i;
    // Between steps i - 1 and i: the nearer one, the lower on a tie.
    return percent - zoomlevels[i - 1] <= zoomlevels[i] - percent ? i - 1 : i;
  }
  return ZOOMSTEP_MAX;
}

LONG zoomunscale(int64_t v, LONG zoom) {
  int64_t z = zoom < 1 ? 1 : zoom;
  int64_t r = v * 100 / z;  // C++ division truncates toward zero
  return LONG(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

int64_t zoomscale(int64_t v, LONG zoom) {
  int64_t z = zoom < 1 ? 1 : zoom;
  return (v * z + 50) / 100;
}
