#include "imaging/layerblend.h"

#include <algorithm>
#include <cstring>

namespace {

// x / 255 for 0 <= x <= 65535, exactly (checked for every x by the tests).
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

inline uint32_t blendone(uint32_t d, uint32_t s, uint32_t level) {
  uint32_t a = level == 255 ? s >> 24 : div255((s >> 24) * level);
  if (a == 255) return s;
  if (a == 0) return d;
  uint32_t dA = d >> 24;
  if (dA == 255) {
    uint32_t na = 255 - a;
    uint32_t r = div255(((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * na);
    uint32_t g = div255(((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * na);
    uint32_t b = div255((s & 0xFF) * a + (d & 0xFF) * na);
    return 0xFF000000u | r << 16 | g << 8 | b;
  }
  uint32_t outA = a + dA - div255(a * dA);
  if (outA == 0) return 0;
  uint32_t k = dA * (255 - a);  // Cd * k / 255 per channel
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    uint32_t cs = (s >> sh) & 0xFF, cd = (d >> sh) & 0xFF;
    uint32_t c = (cs * a + cd * k / 255) / outA;
    out |= std::min<uint32_t>(c, 255) << sh;
  }
  return out | outA << 24;
}

}  // namespace

void blendspan(uint32_t* d, const uint32_t* s, size_t n, uint32_t level) {
  if (level == 0) return;
  size_t i = 0;
  while (i < n) {
    // Runs of fully transparent and fully opaque source pixels are the common case (a grab
    // under annotations): skip or copy them whole.
    uint32_t sa = s[i] >> 24;
    if (sa == 0) {
      size_t j = i + 1;
      while (j < n && (s[j] >> 24) == 0) j++;
      i = j;
      continue;
    }
    if (sa == 255 && level == 255) {
      size_t j = i + 1;
      while (j < n && (s[j] >> 24) == 255) j++;
      memcpy(d + i, s + i, (j - i) * 4);
      i = j;
      continue;
    }
    d[i] = blendone(d[i], s[i], level);
    i++;
  }
}

void fillspan32(uint32_t* d, size_t n, uint32_t v) { std::fill(d, d + n, v); }

void scalespan(uint32_t* d, const uint32_t* row, size_t n, int64_t x0, int32_t zoom, int32_t limit) {
  if (zoom < 1 || limit < 1) return;
  // Exact integer stepping of (x0 + i) * 100 / zoom without a division per pixel.
  int64_t num = x0 * 100;
  int64_t q = num / zoom, r = num % zoom;
  const int64_t stepq = 100 / zoom, stepr = 100 % zoom;
  const int64_t last = limit - 1;
  for (size_t i = 0; i < n; i++) {
    d[i] = row[q < last ? q : last];
    q += stepq;
    r += stepr;
    if (r >= zoom) {
      r -= zoom;
      q++;
    }
  }
}
