#include "imaging/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/imagememory.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The rectangle of one call after clipping; offsets and sizes in pixels.
struct blurrect {
  int64_t sx, sy, dx, dy, width, height;
};

// The shared clipping rule. False: nothing to do.
bool cliprect(LONG sx, LONG sy, LONG dx, LONG dy, LONG destinationwidth, LONG width, LONG height, blurrect& out) {
  int64_t w = width, h = height, x0 = sx, y0 = sy, x1 = dx, y1 = dy;
  if (x1 < 0) {
    w += x1;
    x0 -= x1;
    x1 = 0;
  }
  if (y1 < 0) {
    h += y1;
    y0 -= y1;
    y1 = 0;
  }
  if (x1 + w > destinationwidth) w = int64_t(destinationwidth) - x1;
  if (w <= 0) return false;
  if (x0 < 0) {
    w += x0;
    x0 = 0;
    if (w <= 0) return false;
  }
  if (y0 < 0) {
    h += y0;
    y0 = 0;
  }
  if (h <= 0) return false;
  out = {x0, y0, x1, y1, w, h};
  return true;
}

// Exact integer division of a channel sum n < 256 x d by d (d odd, 3 <= d < 2^23) as a
// multiply and a shift: q = (n x m) >> s with s = 32 + floor(log2 d), m = floor(2^s / d) + 1.
// The error n x (m - 2^s / d) / 2^s stays below 1 / d, so the quotient is never off.
struct divider {
  uint64_t m;
  unsigned s;
  explicit divider(uint32_t d) {
    unsigned k = 0;
    while ((uint64_t(2) << k) <= d) k++;
    s = 32 + k;
    m = ((uint64_t(1) << s) / d) + 1;
  }
  uint32_t operator()(uint32_t n) const { return uint32_t((n * m) >> s); }
};

inline uint32_t ch(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The horizontal and the vertical pass both keep four channel sums of the 2r + 1 pixels
// around the current one, the edge pixels repeating: the first window's sum is made once per
// line, then every step adds the pixel entering and subtracts the one leaving. The vertical
// pass runs row by row with one sum per column, so that every step walks along memory.
//
// Two forms compute the same numbers: SSE2 with the four channels of a pixel in one vector and
// the quotient taken in single precision as trunc((n + 0.5) x (1 / d)), which is exact for
// every channel sum n < 256 x d while d < 4096 (checked over all of them); and plain integers
// with the divider above for larger windows and other machines.

inline uint32_t scaledchannels(uint32_t p, uint32_t times, int shift) { return times * ch(p, shift); }

// The sum of in[clamp(p, 0, length - 1)] for p = -r..r, channel by channel into s[4] (A R G B).
void firstwindow(const uint32_t* in, ptrdiff_t stride, int64_t length, int64_t r, uint32_t s[4]) {
  auto add = [&](uint32_t v, uint32_t times) {
    s[0] += scaledchannels(v, times, 24), s[1] += scaledchannels(v, times, 16);
    s[2] += scaledchannels(v, times, 8), s[3] += scaledchannels(v, times, 0);
  };
  s[0] = s[1] = s[2] = s[3] = 0;
  add(in[0], uint32_t(r + 1));
  const int64_t inner = std::min(r, length - 1);
  for (int64_t p = 1; p <= inner; p++) add(in[p * stride], 1);
  if (r > length - 1) add(in[(length - 1) * stride], uint32_t(r - (length - 1)));
}

void boxlineplain(const uint32_t* in, uint32_t* out, int64_t length, int64_t r, const divider& div) {
  uint32_t s[4];
  firstwindow(in, 1, length, r, s);
  for (int64_t i = 0; i < length; i++) {
    out[i] = (div(s[0]) << 24) | (div(s[1]) << 16) | (div(s[2]) << 8) | div(s[3]);
    const uint32_t add = in[std::min(i + r + 1, length - 1)];
    const uint32_t sub = in[std::max(i - r, int64_t(0))];
    s[0] += ch(add, 24) - ch(sub, 24);
    s[1] += ch(add, 16) - ch(sub, 16);
    s[2] += ch(add, 8) - ch(sub, 8);
    s[3] += ch(add, 0) - ch(sub, 0);
  }
}

void boxcolumnsplain(const uint32_t* in, int64_t width, int64_t height, uint32_t* out, ptrdiff_t outstride,
                     int64_t r, const divider& div, uint32_t* sums) {
  for (int64_t x = 0; x < width; x++) firstwindow(in + x, width, height, r, sums + 4 * x);
  for (int64_t y = 0; y < height; y++) {
    uint32_t* o = out + y * outstride;
    const uint32_t* add = in + std::min(y + r + 1, height - 1) * width;
    const uint32_t* sub = in + std::max(y - r, int64_t(0)) * width;
    for (int64_t x = 0; x < width; x++) {
      uint32_t* s = sums + 4 * x;
      o[x] = (div(s[0]) << 24) | (div(s[1]) << 16) | (div(s[2]) << 8) | div(s[3]);
      const uint32_t a = add[x], b = sub[x];
      s[0] += ch(a, 24) - ch(b, 24);
      s[1] += ch(a, 16) - ch(b, 16);
      s[2] += ch(a, 8) - ch(b, 8);
      s[3] += ch(a, 0) - ch(b, 0);
    }
  }
}

#ifdef __SSE2__
constexpr int64_t simdmaxwindow = 4095;

// Channels of a pixel as four 32-bit lanes in memory order (B, G, R, A) and back.
inline __m128i lanes(uint32_t p) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero);
}
inline uint32_t pixel(__m128i q) {
  q = _mm_packs_epi32(q, q);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
}
inline __m128i average(__m128i sum, __m128 inverse) {
  const __m128 n = _mm_add_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(0.5f));
  return _mm_cvttps_epi32(_mm_mul_ps(n, inverse));
}
// The A R G B sums of firstwindow as lanes B G R A.
inline __m128i lanesof(const uint32_t s[4]) { return _mm_setr_epi32(int(s[3]), int(s[2]), int(s[1]), int(s[0])); }

void boxlinesimd(const uint32_t* in, uint32_t* out, int64_t length, int64_t r) {
  const __m128 inverse = _mm_set1_ps(1.0f / float(2 * r + 1));
  uint32_t first[4];
  firstwindow(in, 1, length, r, first);
  __m128i s = lanesof(first);
  for (int64_t i = 0; i < length; i++) {
    out[i] = pixel(average(s, inverse));
    const uint32_t add = in[std::min(i + r + 1, length - 1)];
    const uint32_t sub = in[std::max(i - r, int64_t(0))];
    s = _mm_add_epi32(s, _mm_sub_epi32(lanes(add), lanes(sub)));
  }
}

void boxcolumnssimd(const uint32_t* in, int64_t width, int64_t height, uint32_t* out, ptrdiff_t outstride,
                    int64_t r, uint32_t* sums) {
  const __m128 inverse = _mm_set1_ps(1.0f / float(2 * r + 1));
  auto* s = reinterpret_cast<__m128i*>(sums);
  // The first windows row by row: the edge rows with their repeat counts, then the rows inside.
  const int64_t inner = std::min(r, height - 1);
  const uint32_t extra = r > height - 1 ? uint32_t(r - (height - 1)) : 0;
  const uint32_t* lastrow = in + (height - 1) * width;
  for (int64_t x = 0; x < width; x++) {
    uint32_t first[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; c++) {
      const int shift = 24 - 8 * c;
      first[c] = scaledchannels(in[x], uint32_t(r + 1), shift) + scaledchannels(lastrow[x], extra, shift);
    }
    _mm_storeu_si128(s + x, lanesof(first));
  }
  for (int64_t p = 1; p <= inner; p++) {
    const uint32_t* row = in + p * width;
    for (int64_t x = 0; x < width; x++)
      _mm_storeu_si128(s + x, _mm_add_epi32(_mm_loadu_si128(s + x), lanes(row[x])));
  }
  for (int64_t y = 0; y < height; y++) {
    uint32_t* o = out + y * outstride;
    const uint32_t* add = in + std::min(y + r + 1, height - 1) * width;
    const uint32_t* sub = in + std::max(y - r, int64_t(0)) * width;
    for (int64_t x = 0; x < width; x++) {
      const __m128i v = _mm_loadu_si128(s + x);
      o[x] = pixel(average(v, inverse));
      _mm_storeu_si128(s + x, _mm_add_epi32(v, _mm_sub_epi32(lanes(add[x]), lanes(sub[x]))));
    }
  }
}
#endif

void boxline(const uint32_t* in, uint32_t* out, int64_t length, int64_t r, const divider& div) {
#ifdef __SSE2__
  if (2 * r + 1 <= simdmaxwindow) return boxlinesimd(in, out, length, r);
#endif
  boxlineplain(in, out, length, r, div);
}

// in: a packed width x height plane; sums: 4 x width words of scratch.
void boxcolumns(const uint32_t* in, int64_t width, int64_t height, uint32_t* out, ptrdiff_t outstride, int64_t r,
                const divider& div, uint32_t* sums) {
#ifdef __SSE2__
  if (2 * r + 1 <= simdmaxwindow) return boxcolumnssimd(in, width, height, out, outstride, r, sums);
#endif
  boxcolumnsplain(in, width, height, out, outstride, r, div, sums);
}

}  // namespace

void boxblur(const uint32_t* source, LONG sx, LONG sy, LONG sourcewidth, uint32_t* destination, LONG dx, LONG dy,
             LONG destinationwidth, LONG width, LONG height, LONG radius, LONG mode) {
  if (!source || !destination || radius <= 0 || sourcewidth < 1 || destinationwidth < 1) return;
  if (mode < BOXBLUR_BOTH || mode > BOXBLUR_VERTICAL) return;
  blurrect c;
  if (!cliprect(sx, sy, dx, dy, destinationwidth, width, height, c)) return;
  const int64_t r = std::min<LONG>(radius, BOXBLUR_MAXRADIUS);
  const divider div(uint32_t(2 * r + 1));
  const uint32_t* in = source + c.sy * sourcewidth + c.sx;
  uint32_t* out = destination + c.dy * destinationwidth + c.dx;

  if (mode == BOXBLUR_HORIZONTAL) {
    scratchblock<uint32_t> row(uint64_t(c.width));
    if (!row) return;
    for (int64_t y = 0; y < c.height; y++) {
      boxline(in + y * sourcewidth, row.get(), c.width, r, div);
      std::memcpy(out + y * destinationwidth, row.get(), size_t(c.width) * 4);
    }
    return;
  }
  // Both passes read the whole source before the destination is written, so the two may be
  // the same rectangle: the horizontal result (or, vertically only, a copy of the source)
  // goes into a plane of width x height pixels first.
  scratchblock<uint32_t> plane(uint64_t(c.width) * uint64_t(c.height));
  scratchblock<uint32_t> sums(uint64_t(c.width) * 4);
  if (!plane || !sums) return;
  for (int64_t y = 0; y < c.height; y++) {
    uint32_t* p = plane.get() + y * c.width;
    if (mode == BOXBLUR_BOTH) boxline(in + y * sourcewidth, p, c.width, r, div);
    else std::memcpy(p, in + y * sourcewidth, size_t(c.width) * 4);
  }
  boxcolumns(plane.get(), c.width, c.height, out, destinationwidth, r, div, sums.get());
}

blurkernel* blurkernelnew(float sigma) {
  if (!(sigma >= 1.0f)) return nullptr;  // NaN as well
  const float scaled = sigma * 3.5f;
  const LONG r = scaled >= float(BLURKERNEL_MAXRADIUS) ? LONG(BLURKERNEL_MAXRADIUS) : std::max<LONG>(1, LONG(scaled));
  const LONG n = 2 * r + 2;
  auto* kernel = static_cast<blurkernel*>(scratchalloc(1, sizeof(blurkernel)));
  if (!kernel) return nullptr;
  // One block: n + 1 pointers, then n + 1 weights, then n tables of 256 products.
  const uint64_t pointerbytes = uint64_t(n + 1) * sizeof(LONG*);
  const uint64_t weightbytes = uint64_t(n + 1) * sizeof(LONG);
  const uint64_t tablebytes = uint64_t(n) * 256 * sizeof(LONG);
  auto* block = static_cast<unsigned char*>(scratchalloc(pointerbytes + weightbytes + tablebytes, 1));
  if (!block) {
    scratchfree(kernel);
    return nullptr;
  }
  kernel->radius = r;
  kernel->taps = n;
  kernel->pool = block;
  kernel->tables = reinterpret_cast<LONG**>(block);
  kernel->weights = reinterpret_cast<LONG*>(block + pointerbytes);
  LONG* tables = reinterpret_cast<LONG*>(block + pointerbytes + weightbytes);
  for (LONG k = 0; k <= 2 * r; k++) {
    const LONG a = r - std::abs(k - r);
    kernel->weights[k] = a * a;
  }
  for (LONG k = 0; k < n; k++) {
    kernel->tables[k] = tables + 256 * k;
    for (LONG v = 0; v < 256; v++) kernel->tables[k][v] = kernel->weights[k] * v;
  }
  return kernel;
}

void blurkerneldispose(blurkernel* kernel) {
  if (!kernel) return;
  scratchfree(kernel->pool);
  scratchfree(kernel);
}

void kernelblurargb(const uint32_t* source, LONG sx, LONG sy, LONG sourcewidth, uint32_t* destination, LONG dx,
                    LONG dy, LONG destinationwidth, LONG width, LONG height, const blurkernel* kernel) {
  if (!source || !destination || !kernel || sourcewidth < 1 || destinationwidth < 1) return;
  blurrect c;
  if (!cliprect(sx, sy, dx, dy, destinationwidth, width, height, c)) return;
  const int64_t r = kernel->radius, n = kernel->taps;
  const LONG* weights = kernel->weights;
  LONG* const* tables = kernel->tables;
  const uint32_t* in = source + c.sy * sourcewidth + c.sx;
  uint32_t* out = destination + c.dy * destinationwidth + c.dx;

  // The taps of output position i along a line of length L: k from max(0, r - i) while k < n
  // and the position i - r + k is inside the line. Sums in 64 bits: at r = 248 a channel's
  // sum of weight x 255 passes 2^31.
  auto taprange = [&](int64_t i, int64_t length, int64_t& k0, int64_t& k1) {
    k0 = std::max<int64_t>(0, r - i);
    k1 = std::min<int64_t>(n, length - i + r);  // first k whose position is outside
  };
  scratchblock<uint32_t> plane(uint64_t(c.width) * uint64_t(c.height));
  scratchblock<uint64_t> sums(uint64_t(c.width) * 4);
  if (!plane || !sums) return;

  for (int64_t y = 0; y < c.height; y++) {
    const uint32_t* row = in + y * sourcewidth;
    uint32_t* p = plane.get() + y * c.width;
    for (int64_t x = 0; x < c.width; x++) {
      int64_t k0, k1;
      taprange(x, c.width, k0, k1);
      uint64_t sa = 0, sr = 0, sg = 0, sb = 0, ws = 0;
      const uint32_t* px = row + (x - r + k0);
      for (int64_t k = k0; k < k1; k++, px++) {
        const LONG* t = tables[k];
        const uint32_t v = *px;
        sa += uint32_t(t[ch(v, 24)]), sr += uint32_t(t[ch(v, 16)]);
        sg += uint32_t(t[ch(v, 8)]), sb += uint32_t(t[ch(v, 0)]);
        ws += uint32_t(weights[k]);
      }
      p[x] = uint32_t(sa / ws) << 24 | uint32_t(sr / ws) << 16 | uint32_t(sg / ws) << 8 | uint32_t(sb / ws);
    }
  }
  // The vertical pass row by row over the plane; its weight sum depends on the row alone.
  uint64_t* s = sums.get();
  for (int64_t y = 0; y < c.height; y++) {
    int64_t k0, k1;
    taprange(y, c.height, k0, k1);
    std::memset(s, 0, size_t(c.width) * 4 * sizeof(uint64_t));
    uint64_t ws = 0;
    for (int64_t k = k0; k < k1; k++) {
      const uint64_t w = uint32_t(weights[k]);
      ws += w;
      if (w == 0) continue;
      const uint32_t* prow = plane.get() + (y - r + k) * c.width;
      for (int64_t x = 0; x < c.width; x++) {
        const uint32_t v = prow[x];
        s[4 * x + 0] += w * ch(v, 24);
        s[4 * x + 1] += w * ch(v, 16);
        s[4 * x + 2] += w * ch(v, 8);
        s[4 * x + 3] += w * ch(v, 0);
      }
    }
    uint32_t* o = out + y * destinationwidth;
    for (int64_t x = 0; x < c.width; x++) {
      const uint64_t* q = s + 4 * x;
      o[x] = uint32_t(q[0] / ws) << 24 | uint32_t(q[1] / ws) << 16 | uint32_t(q[2] / ws) << 8 | uint32_t(q[3] / ws);
    }
  }
}

void copyrect(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, uint32_t* destination, LONG dx, LONG dy,
              LONG destinationmodulo, LONG width, LONG height) {
  if (!source || !destination) return;
  blurrect c;
  if (!cliprect(sx, sy, dx, dy, destinationmodulo / 4, width, height, c)) return;
  const auto* in = reinterpret_cast<const unsigned char*>(source) + c.sy * sourcemodulo + c.sx * 4;
  auto* out = reinterpret_cast<unsigned char*>(destination) + c.dy * destinationmodulo + c.dx * 4;
  for (int64_t y = 0; y < c.height; y++) {
    std::memmove(out, in, size_t(c.width) * 4);
    in += sourcemodulo;
    out += destinationmodulo;
  }
}
