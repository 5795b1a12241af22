// The line walker under raster.h (included there). Bresenham's line in closed form: after k
// steps along the leading axis the other coordinate has moved floor((2 minor k + major) /
// (2 major)) times, which is exactly what the error-term loop gives, so a walk can start at any
// step. The steps inside the clip box are found first (the leading axis directly, the other one
// by bisection, as it moves monotonically) and only they are visited.
#pragma once

#include <algorithm>
#include <cstdlib>

namespace rasterdetail {

struct lineform {
  int64_t x1, y1, sx, sy, major, minor;
  bool xleads;
  // 128-bit: for points two billion pixels apart the products pass 2^63.
  int64_t off(int64_t k) const {
    return major == 0 ? 0 : int64_t((__int128(2) * minor * k + major) / (__int128(2) * major));
  }
  int64_t px(int64_t k) const { return xleads ? x1 + sx * k : x1 + sx * off(k); }
  int64_t py(int64_t k) const { return xleads ? y1 + sy * off(k) : y1 + sy * k; }
};

// The step range [*k0, *k1] in which f(k) (monotonic in k, rising when rising is true) lies in
// [lo, hi]; false when empty.
template <typename G>
bool steprange(G f, int64_t steps, int64_t lo, int64_t hi, bool rising, int64_t* k0, int64_t* k1) {
  auto inside_low = [&](int64_t k) { return rising ? f(k) >= lo : f(k) <= hi; };   // true from some k on
  auto inside_high = [&](int64_t k) { return rising ? f(k) <= hi : f(k) >= lo; };  // true up to some k
  int64_t a = 0, b = steps + 1;  // first k where inside_low holds
  while (a < b) {
    const int64_t m = (a + b) / 2;
    if (inside_low(m)) b = m; else a = m + 1;
  }
  const int64_t first = a;
  a = -1;
  b = steps;  // last k where inside_high holds
  while (a < b) {
    const int64_t m = (a + b + 1) / 2;
    if (inside_high(m)) a = m; else b = m - 1;
  }
  *k0 = first;
  *k1 = a;
  return first <= a;
}

}  // namespace rasterdetail

template <typename F>
LONG patternline(LONG x1, LONG y1, LONG x2, LONG y2, const UBYTE* pattern, LONG last, LONG position, LONG clipx0,
                 LONG clipy0, LONG clipx1, LONG clipy1, F&& stamp) {
  using rasterdetail::lineform;
  const int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
  lineform l{x1, y1, x2 >= x1 ? 1 : -1, y2 >= y1 ? 1 : -1, std::max(dx, dy), std::min(dx, dy), dx >= dy};
  const int64_t steps = l.major;
  const int64_t length = pattern ? int64_t(std::max<LONG>(last, 0)) + 1 : 1;
  const int64_t pos0 = std::clamp<int64_t>(position, 0, length - 1);
  if (clipx0 > clipx1 || clipy0 > clipy1) return LONG((pos0 + steps) % length);
  int64_t ka, kb, kc, kd;
  const bool okx = rasterdetail::steprange([&](int64_t k) { return l.px(k); }, steps, clipx0, clipx1, l.sx > 0, &ka, &kb);
  const bool oky = rasterdetail::steprange([&](int64_t k) { return l.py(k); }, steps, clipy0, clipy1, l.sy > 0, &kc, &kd);
  if (okx && oky) {
    const int64_t k0 = std::max(ka, kc), k1 = std::min(kb, kd);
    if (k0 <= k1) {
      // From k0 on, the error-term loop itself: its error at step k0 in closed form.
      const int64_t m0 = l.off(k0);
      int64_t err = int64_t(__int128(2) * l.minor * (k0 + 1) - l.major - __int128(2) * l.major * m0);
      int64_t x = l.px(k0), y = l.py(k0);
      int64_t& lead = l.xleads ? x : y;
      int64_t& other = l.xleads ? y : x;
      const int64_t leadstep = l.xleads ? l.sx : l.sy, otherstep = l.xleads ? l.sy : l.sx;
      int64_t p = (pos0 + k0) % length;
      for (int64_t k = k0; k <= k1; k++) {
        if (!pattern || pattern[p]) stamp(LONG(x), LONG(y), k, steps);
        if (++p == length) p = 0;
        if (err >= 0) {
          other += otherstep;
          err -= 2 * l.major;
        }
        err += 2 * l.minor;
        lead += leadstep;
      }
    }
  }
  return LONG((pos0 + steps) % length);
}
