#include "imaging/texture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t maxstep = int64_t(1) << 30;

// trunc(x) held within the step range; false for a value that is not a number.
bool step(float x, int64_t& out) {
  if (!std::isfinite(x)) return false;
  out = int64_t(std::clamp(double(x), double(-maxstep), double(maxstep)));
  return true;
}

int64_t truemod(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

void texturefill(const uint32_t* source, LONG sourcewidth, LONG sourceheight, LONG centrex, LONG centrey,
                 uint32_t* destination, LONG dx, LONG dy, LONG destwidth, LONG width, LONG height, float angle,
                 float scale) {
  if (!source || !destination || sourcewidth < 1 || sourceheight < 1) return;
  int64_t w = width, h = height, x0 = dx, y0 = dy;
  if (w <= 0 || h <= 0) return;
  if (x0 < 0) w += x0, x0 = 0;
  if (y0 < 0) h += y0, y0 = 0;
  if (x0 + w > destwidth) w = int64_t(destwidth) - x0;
  if (w <= 0 || h <= 0) return;

  const float r = angle * 3.1415918f / 180.0f;
  int64_t a, b;
  if (!step(std::cos(r) * scale * 65536.0f, a) || !step(std::sin(r) * scale * 65536.0f, b)) return;

  // Positions in the texture in 16.16, kept within one repeat of it at every row start: the
  // pixel taken only depends on the position modulo the texture size.
  const int64_t spanu = int64_t(sourcewidth) << 16, spanv = int64_t(sourceheight) << 16;
  int64_t u = (int64_t(sourcewidth / 2) << 16) - (int64_t(centrex) * a - int64_t(centrey) * b);
  int64_t v = (int64_t(sourceheight / 2) << 16) - (int64_t(centrex) * b + int64_t(centrey) * a);
  uint32_t* row = destination + y0 * int64_t(destwidth) + x0;
  for (int64_t y = 0; y < h; y++, row += destwidth) {
    u = truemod(u, spanu);
    v = truemod(v, spanv);
    int64_t pu = u, pv = v;
    for (int64_t x = 0; x < w; x++) {
      const int64_t su = truemod(pu >> 16, sourcewidth), sv = truemod(pv >> 16, sourceheight);
      row[x] = source[sv * sourcewidth + su];
      pu += a;
      pv += b;
    }
    u -= b;
    v += a;
  }
}
