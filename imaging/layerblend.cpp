#include "imaging/layerblend.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Four pixels over four opaque destination pixels: per channel (Cs * a + Cd * (255 - a)) / 255 in
// 16-bit lanes (the sum is at most 65025), the same truncating division as div255, alpha 255.
inline __m128i div255x8(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
inline __m128i overopaque4(__m128i s, __m128i d, __m128i level) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
  // Each pixel's alpha in all four of its lanes, times the level.
  __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
  __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
  alo = div255x8(_mm_mullo_epi16(alo, level));
  ahi = div255x8(_mm_mullo_epi16(ahi, level));
  __m128i lo = div255x8(_mm_add_epi16(_mm_mullo_epi16(slo, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(full, alo))));
  __m128i hi = div255x8(_mm_add_epi16(_mm_mullo_epi16(shi, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(full, ahi))));
  return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
}
#endif

}  // namespace

void blendspan(uint32_t* d, const uint32_t* s, size_t n, uint32_t level) {
  if (level == 0) return;
  size_t i = 0;
#if defined(__SSE2__)
  // Blocks of four: transparent sources are skipped, opaque ones copied (a grab under sparse
  // annotations is mostly these), and a block over an opaque destination (a translucent layer
  // over the grab) is blended in 16-bit lanes; anything else goes pixel by pixel.
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u)), zero = _mm_setzero_si128();
  const __m128i lv = _mm_set1_epi16(short(level));
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i sa = _mm_and_si128(sv, amask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
    if (level == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
      continue;
    }
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, amask), amask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), overopaque4(sv, dv, lv));
      continue;
    }
    for (size_t k = i; k < i + 4; k++) d[k] = blendone(d[k], s[k], level);
  }
#endif
  for (; i < n; i++) d[i] = blendone(d[i], s[i], level);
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
