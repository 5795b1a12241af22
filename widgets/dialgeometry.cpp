// The dial's geometry: rotatepoint, arctan2, the coverage table, aaline and aaplot (see dial.h).
#include <cmath>
#include <cstdlib>
#include <utility>

#include "widgets/dial.h"

// Turns points, finds angles and draws smooth lines in an ARGB buffer. The table from
// filldialcoverage must be filled before the first sloped aaline, which passes it to aaplot for
// each pixel; horizontal and vertical lines store the colour without it. rotatepoint cuts towards
// zero, so (0, -100) turned by 90 gives (100, 0).
void rotatepoint(LONG x, LONG y, LONG angle, LONG* rx, LONG* ry) {
  if (angle < 0) angle += 360;
  const float r = float(angle) * 0.017453292f;
  const float c = std::cos(r), s = std::sin(r);
  if (rx) *rx = LONG(float(x) * c - float(y) * s);
  if (ry) *ry = LONG(float(x) * s + float(y) * c);
}

float arctan2(float y, float x) {
  if (y == 0.0f && x == 0.0f) return 0.0f;
  const float ay = std::fabs(y), ax = std::fabs(x);
  if (ay - ax == ay) return y >= 0.0f ? 1.5707963f : -1.5707963f;  // x negligible
  const float t = ax - ay == ax ? 0.0f : std::atan(y / x);          // y negligible
  if (x > 0.0f) return t;
  // atan covers only the right half plane, so a negative x needs half a turn more: y 1, x -1 gives
  // -0.785 + 3.142 = 2.356.
  return y < 0.0f ? t - 3.1415925f : t + 3.1415925f;
}

void filldialcoverage(LONG* table) {
  for (LONG i = 0; i < DIALCOVERAGELEVELS; i++) {
    const double four = 4.0 * i;
    // Entry 1 is 12.8 + 2.4, cut to 15; entry 63 is 252, so even the top level stays just short of
    // a full 256/256 blend.
    table[i] = LONG(std::sqrt(four) * 16.0 * double(0.39999998f) + four * double(0.59999996f));
  }
}

void aaplot(const aalinecontext& c, LONG x, LONG y, LONG level) {
  if (x < 0 || y < 0 || x >= c.width || y >= c.height || level < 0 || level >= DIALCOVERAGELEVELS) return;
  uint32_t& p = c.buffer[size_t(y) * size_t(c.width) + size_t(x)];
  const LONG a0 = LONG(p >> 24);
  // Moves the old alpha part of the way to the colour's: from 0 towards 255 at level 32 (entry
  // 149) gives 148.
  const LONG a = a0 + ((c.coverage[level] * (c.alpha - a0)) >> 8);
  p = (uint32_t(a) << 24) + c.rgb;
}

void aaline(const LONG* coverage, uint32_t* buffer, LONG x0, LONG y0, LONG x1, LONG y1, uint32_t colour, LONG width,
            LONG height) {
  if (!coverage || !buffer || width <= 0 || height <= 0) return;
  const LONG dx = x1 - x0, dy = y1 - y0;
  auto store = [&](LONG x, LONG y) {
    if (x >= 0 && y >= 0 && x < width && y < height) buffer[size_t(y) * size_t(width) + size_t(x)] = colour;
  };
  if (dx == 0) {
    for (LONG y = std::min(y0, y1); y <= std::max(y0, y1); y++) store(x0, y);
    return;
  }
  if (dy == 0) {
    for (LONG x = std::min(x0, x1); x <= std::max(x0, x1); x++) store(x, y0);
    return;
  }
  const aalinecontext c{buffer, width, height, coverage, LONG(colour >> 24), colour & 0xFFFFFF};
  for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
    aaplot(c, x, y, 32);
    aaplot(c, x, y - 1, 12);
    aaplot(c, x, y + 1, 12);
  }
  if (std::abs(dx) > std::abs(dy)) {
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    // 16.16 fixed point: a rise of 2 over 4 columns is 32768. From row 10 the first step reaches
    // 10.5, so f is 32 and rows 10 and 11 get levels 31 and 32.
    const LONG gradient = ((y1 - y0) * 65536) / (x1 - x0);
    LONG y = y0 * 65536;
    for (LONG x = x0 + 1; x <= x1 - 1; x++) {
      y += gradient;
      const LONG f = (y >> 10) & 63;
      aaplot(c, x, y >> 16, 63 - f);
      aaplot(c, x, (y >> 16) + 1, f);
    }
  } else {
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const LONG gradient = ((x1 - x0) * 65536) / (y1 - y0);
    LONG x = x0 * 65536;
    for (LONG y = y0 + 1; y <= y1 - 1; y++) {
      x += gradient;
      const LONG f = (x >> 10) & 63;
      aaplot(c, x >> 16, y, 63 - f);
      aaplot(c, (x >> 16) + 1, y, f);
    }
  }
}
