#include "imaging/aadisc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/helpers.h"
#include "imaging/imagememory.h"

namespace {

// The box of a shape reaching `reach` pixels from its centre, clamped to the buffer.
struct box {
  LONG x0, y0, x1, y1;
};

bool shapebox(LONG cx, LONG cy, double reach, LONG width, LONG height, box& b) {
  if (!std::isfinite(reach)) return false;
  auto clampto = [](double v, LONG hi) { return LONG(std::clamp(v, -1.0, double(hi) + 1.0)); };
  b.x0 = std::max<LONG>(0, clampto(std::floor(double(cx) - reach), width));
  b.x1 = std::min<LONG>(width - 1, clampto(std::ceil(double(cx) + reach), width));
  b.y0 = std::max<LONG>(0, clampto(std::floor(double(cy) - reach), height));
  b.y1 = std::min<LONG>(height - 1, clampto(std::ceil(double(cy) + reach), height));
  return b.x0 <= b.x1 && b.y0 <= b.y1;
}

// A ramp value v (127.5 on the edge) as an alpha: v +- 0.5, times the opacity, truncated and
// held within 0..255 (a ramp of width 0 gives infinities, held the same way).
uint32_t rampalpha(double v, double opacity) {
  const double a = (v < 0 ? v - 0.5 : v + 0.5) * opacity;
  if (!(a > 0)) return 0;
  if (a >= 255) return 255;
  return uint32_t(a);
}

uint32_t withalpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFF) | (alpha << 24); }

// Runs draw(pixel, D) over the box, D being the squared distance from the centre.
template <typename F>
void eachpixel(uint32_t* pixels, LONG modulo, LONG cx, LONG cy, const box& b, F draw) {
  const int64_t columns = int64_t(b.x1) - b.x0 + 1;
  scratchblock<int64_t> dx2{uint64_t(columns)};
  if (!dx2) return;
  for (int64_t i = 0; i < columns; i++) {
    const int64_t d = int64_t(b.x0) + i - cx;
    dx2[i] = d * d;
  }
  auto* base = reinterpret_cast<unsigned char*>(pixels);
  for (LONG y = b.y0; y <= b.y1; y++) {
    const int64_t dy = int64_t(y) - cy;
    unsigned char* row = base + int64_t(y) * modulo + int64_t(b.x0) * 4;
    for (int64_t i = 0; i < columns; i++) {
      uint32_t p;
      std::memcpy(&p, row + 4 * i, 4);
      if (draw(p, dy * dy + dx2[i])) std::memcpy(row + 4 * i, &p, 4);
    }
  }
}

// Opacity above 1 counts as 1; false when nothing is to be drawn.
bool usableopacity(double& opacity) {
  if (!(opacity > 0)) return false;
  opacity = std::min(opacity, 1.0);
  return true;
}

// The square of an edge radius as a limit on squared distances; an edge at or inside the
// centre gives a limit below every distance.
double limit(double radius) { return radius > 0 ? radius * radius : -1.0; }

}  // namespace

uint32_t blendover(uint32_t pixel, uint32_t colour) {
  const uint32_t a = colour >> 24, d = pixel >> 24;
  const uint32_t alpha = a + d - a * d / 255;
  uint32_t out = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFF, p = (pixel >> shift) & 0xFF;
    out |= ((c * a + p * (255 - a)) / 256) << shift;
  }
  return out;
}

void aaring(uint32_t* pixels, LONG width, LONG height, LONG modulo, LONG cx, LONG cy, LONG r, double w, double s,
            uint32_t colour, double opacity, aablendfunc callback) {
  if (!pixels || width < 1 || height < 1 || !usableopacity(opacity)) return;
  if (!std::isfinite(w) || !std::isfinite(s)) return;
  if (!callback) callback = blendover;
  const double h = s / 2, ro = double(r) + w / 2, ri = double(r) - w / 2;
  const double q1 = limit(ri - h), q2 = limit(ri + h), q3 = limit(ro - h), q4 = (ro + h) * (ro + h);
  if (!(ro + h > 0)) return;
  box b;
  if (!shapebox(cx, cy, ro + s, width, height, b)) return;
  // A line thinner than the softness has no solid zone and ramps of the line's width: they
  // meet on the centre line, so that the ring fades inside as well as outside.
  const double ramp = s > w ? w : s;
  const double outerfrom = s > w ? double(r) * double(r) : q3;
  const uint32_t solid = withalpha(colour, uint32_t(std::floor(255 * opacity)));
  eachpixel(pixels, modulo, cx, cy, b, [&](uint32_t& p, int64_t d) {
    const double dd = double(d);
    if (dd < q1 || dd >= q4) return false;
    if (dd >= outerfrom) {
      const double t = fastsqrt(float(d));
      p = callback(p, withalpha(colour, rampalpha((ro - t) * 2 / ramp * 127.5 + 127.5, opacity)));
    } else if (dd >= q2) {
      p = callback(p, solid);
    } else {
      const double t = fastsqrt(float(d));
      p = callback(p, withalpha(colour, rampalpha((t - ri) * 2 / ramp * 127.5 + 127.5, opacity)));
    }
    return true;
  });
}

void aadisc(uint32_t* pixels, LONG width, LONG height, LONG modulo, LONG cx, LONG cy, LONG r, double s,
            uint32_t colour, double opacity, aablendfunc callback) {
  if (!pixels || width < 1 || height < 1 || !usableopacity(opacity) || !std::isfinite(s)) return;
  if (!callback) callback = blendover;
  const double h = s / 2, rr = double(r);
  const double qin = (rr - h) * (rr - h), qout = (rr + h) * (rr + h);
  box b;
  if (!shapebox(cx, cy, rr + s, width, height, b)) return;
  const uint32_t solid = withalpha(colour, uint32_t(std::floor(255 * opacity)));
  eachpixel(pixels, modulo, cx, cy, b, [&](uint32_t& p, int64_t d) {
    const double dd = double(d);
    if (dd < qin) {
      p = callback(p, solid);
    } else if (dd < qout) {
      const double t = fastsqrt(float(d));
      p = callback(p, withalpha(colour, rampalpha((rr - t) * 2 / s * 127.5 + 127.5, opacity)));
    } else {
      return false;
    }
    return true;
  });
}
