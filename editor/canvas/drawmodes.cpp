/*
 * Applies a draw mode to a rectangle of ARGB pixels and holds the erasing, grabbing, clipping and
 * brush-pixel helpers that go with it. applydrawmodearea copies the rectangle, lets drawmodeop
 * change the whole copy without looking at the mask, and gives it to maskblend, the one step of
 * the three that writes to the layer. Blur and mosaic therefore take in neighbours outside the
 * mask, while the mask alone decides which results show. Nothing is kept between calls except the
 * state of the grain generator passed in with the settings.
 */
#include "editor/canvas/drawmodes.h"

#include <algorithm>
#include <cstring>

#include "imaging/argbimage.h"
#include "imaging/blur.h"
#include "imaging/composite.h"
#include "imaging/resample.h"

namespace {

inline uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// One operator per pixel mode, each over a span of n pixels.
template <typename F>
void perchannel(uint32_t* span, LONG n, F&& f) {
  // Alpha passes through untouched. f receives the channel value and its index (0 blue, 1 green, 2
  // red), and its result is shifted in unmasked, so it must lie in 0..255 or it would spill into
  // the next channel.
  for (LONG i = 0; i < n; i++) {
    const uint32_t p = span[i];
    span[i] = (p & 0xFF000000u) | (uint32_t(f(channel(p, 16), 2)) << 16) | (uint32_t(f(channel(p, 8), 1)) << 8) |
              uint32_t(f(channel(p, 0), 0));
  }
}

// Moves each channel towards the tint by the tint colour's own alpha. The sum is signed because
// the step may go down: channel 200, tint 100, alpha 128 gives 200 + (-100 * 128 / 255) = 200 - 50
// = 150.
void tintspan(uint32_t* span, LONG n, uint32_t colour) {
  const int32_t ta = int32_t(colour >> 24);
  const int32_t tc[3] = {int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF)};
  perchannel(span, n, [&](uint32_t c, int which) { return uint32_t(int32_t(c) + (tc[which] - int32_t(c)) * ta / 255); });
}

void greyspan(uint32_t* span, LONG n) {
  for (LONG i = 0; i < n; i++) {
    const uint32_t p = span[i];
    // The weights add up to 256, so the shift by 8 keeps white at 255 and the result never leaves
    // the byte.
    const uint32_t g = (77 * channel(p, 16) + 150 * channel(p, 8) + 29 * channel(p, 0)) >> 8;
    span[i] = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
  }
}

void blurop(uint32_t* area, LONG modulo, LONG width, LONG height, LONG radius) {
  radius = std::clamp<LONG>(radius, 0, BOXBLUR_MAXRADIUS);
  if (radius == 0) return;
  // The blur reads its neighbours from area, so it writes to a packed scratch buffer; the rows are
  // copied back one by one because area may have a wider modulo.
  std::vector<uint32_t> out(size_t(width) * size_t(height));
  boxblur(area, 0, 0, modulo, out.data(), 0, 0, width, width, height, radius, BOXBLUR_BOTH);
  for (LONG y = 0; y < height; y++)
    std::memcpy(area + int64_t(y) * modulo, out.data() + int64_t(y) * width, size_t(width) * 4);
}

}  // namespace

void grainspan(uint32_t* span, LONG n, LONG grain, grainrandom& random) {
  const LONG g = std::clamp<LONG>(grain, 0, 255), h = g / 2;
  for (LONG i = 0; i < n; i++) {
    // h is 0 for a grain of 0 or 1, and the test keeps the modulo from dividing by zero.
    const LONG r = h > 0 ? LONG(random.next() % uint32_t(h)) : 0;
    // The offset is never positive, so grain only darkens: grain 100 gives r in 0..49 and offsets
    // from -100 to -51. One offset serves all three channels of a pixel, which keeps the noise
    // free of colour.
    const LONG off = r - g;
    perchannel(span + i, 1, [&](uint32_t c, int) { return uint32_t(std::clamp<LONG>(LONG(c) + off, 0, 255)); });
  }
}

void mosaicarea(uint32_t* area, LONG modulo, LONG width, LONG height, LONG size, bool keepalpha) {
  const LONG s = std::max<LONG>(size, 1);
  for (LONG by = 0; by < height; by += s) {
    // Blocks start at the area's top left corner and the last ones are cut to fit: a width of 10
    // with size 4 gives blocks of 4, 4 and 2.
    const LONG bh = std::min(s, height - by);
    for (LONG bx = 0; bx < width; bx += s) {
      const LONG bw = std::min(s, width - bx);
      uint64_t a = 0, r = 0, g = 0, b = 0;
      for (LONG y = 0; y < bh; y++) {
        const uint32_t* row = area + int64_t(by + y) * modulo + bx;
        for (LONG x = 0; x < bw; x++) {
          a += channel(row[x], 24);
          r += channel(row[x], 16);
          g += channel(row[x], 8);
          b += channel(row[x], 0);
        }
      }
      const uint64_t n = uint64_t(bw) * uint64_t(bh);
      // Truncation lets a nearly transparent block count as transparent too: alphas adding up to
      // 15 over 16 pixels average to 0.
      a /= n;
      if (a == 0) continue;  // a transparent block stays as it is
      const uint32_t c = (uint32_t(keepalpha ? a : 0xFF) << 24) | uint32_t(r / n) << 16 | uint32_t(g / n) << 8 |
                         uint32_t(b / n);
      for (LONG y = 0; y < bh; y++) std::fill_n(area + int64_t(by + y) * modulo + bx, bw, c);
    }
  }
}

void drawmodeop(uint32_t* area, LONG modulo, LONG width, LONG height, const drawmodeparams& p) {
  if (!area || width < 1 || height < 1) return;
  grainrandom local;
  // Without a generator in the settings, the local one starts from its fixed seed, so each such
  // call produces the same noise.
  grainrandom& random = p.random ? *p.random : local;
  // Modes that take the whole area finish here; the rest go row by row below.
  switch (p.drawmode) {
    case 4: blurop(area, modulo, width, height, p.blurradius); return;
    case 9: mosaicarea(area, modulo, width, height, p.mosaicsize, p.keepalpha); return;
    // modulo counts pixels here, whereas mirrorrows and fliprows expect bytes.
    case 11: mirrorrows(area, modulo * 4, width, height); return;
    case 12: fliprows(area, modulo * 4, width, height); return;
    default: break;
  }
  for (LONG y = 0; y < height; y++) {
    uint32_t* span = area + int64_t(y) * modulo;
    switch (p.drawmode) {
      case 0: case 1: case 2: blendcolour(span, 0, 0, width, width, 1, p.colour, 255); break;
      case 3: tintspan(span, width, p.colour); break;
      case 5: {
        const LONG v = p.darken;
        // The subtraction is done in 64 bits so that an extreme setting cannot overflow before the
        // clamp.
        perchannel(span, width, [&](uint32_t c, int) { return uint32_t(std::clamp<int64_t>(int64_t(c) - v, 0, 255)); });
        break;
      }
      case 6: {
        const LONG v = p.brighten;
        perchannel(span, width, [&](uint32_t c, int) { return uint32_t(std::clamp<int64_t>(int64_t(c) + v, 0, 255)); });
        break;
      }
      case 7: greyspan(span, width); break;
      case 8: grainspan(span, width, p.grain, random); break;
      case 10: perchannel(span, width, [](uint32_t c, int) { return 255 - c; }); break;
      default: return;
    }
  }
}

void maskblend(const uint32_t* src, LONG srcmodulo, uint32_t* dst, LONG dstmodulo, LONG width, LONG height,
               const UBYTE* mask, LONG maskmodulo) {
  std::vector<uint32_t> run;
  for (LONG y = 0; y < height; y++) {
    const uint32_t* s = src + int64_t(y) * srcmodulo;
    uint32_t* d = dst + int64_t(y) * dstmodulo;
    const UBYTE* m = mask + int64_t(y) * maskmodulo;
    LONG x = 0;
    while (x < width) {
      if (!m[x]) { x++; continue; }
      LONG e = x;
      bool full = true;
      // Collects a run of non-zero mask bytes. One partial byte sends the whole run down the
      // slower path, where bytes of 0xFF still leave the alpha as it is.
      while (e < width && m[e]) { full &= m[e] == 0xFF; e++; }
      const LONG n = e - x;
      if (full) {
        composite(s + x, 0, 0, n * 4, d + x, 0, 0, n, 1, n, 1, 255);
      } else {
        run.resize(size_t(n));
        for (LONG i = 0; i < n; i++) {
          const uint32_t p = s[x + i], a = p >> 24;
          // The scaled pixels go into a scratch run because the source is const. A mask of 128
          // over an alpha of 200 gives 128 * 200 / 255 = 100.
          run[size_t(i)] = (p & 0xFFFFFFu) | ((m[x + i] * a / 255) << 24);
        }
        composite(run.data(), 0, 0, n * 4, d + x, 0, 0, n, 1, n, 1, 255);
      }
      x = e;
    }
  }
}

void applydrawmodearea(uint32_t* area, LONG modulo, LONG width, LONG height, const UBYTE* mask, LONG maskmodulo,
                       const drawmodeparams& p) {
  if (!area || !mask || width < 1 || height < 1) return;
  // Must come before the blend: laying back even an unchanged copy would alter the layer, as the
  // blend itself shifts values.
  if (p.drawmode < 0 || p.drawmode > 12) return;
  std::vector<uint32_t> copy(size_t(width) * size_t(height));
  for (LONG y = 0; y < height; y++)
    std::memcpy(copy.data() + int64_t(y) * width, area + int64_t(y) * modulo, size_t(width) * 4);
  drawmodeop(copy.data(), width, width, height, p);
  maskblend(copy.data(), width, area, modulo, width, height, mask, maskmodulo);
}

bool cliptolayer(LONG x, LONG y, LONG width, LONG height, LONG layerx, LONG layery, LONG layerwidth,
                 LONG layerheight, LONG* lx, LONG* ly, LONG* w, LONG* h, LONG* cx, LONG* cy) {
  int64_t ax = int64_t(x) - layerx, ay = int64_t(y) - layery, aw = width, ah = height;
  int64_t px = x, py = y;
  // ax is negative here, so adding it shrinks the width and subtracting it moves the mask position
  // right. A box at x 10, 20 wide, on a layer at 15 that is 8 wide: ax -5, width 15, mask position
  // 15, then the width is cut to 8.
  if (ax < 0) { aw += ax; px -= ax; ax = 0; }
  if (ay < 0) { ah += ay; py -= ay; ay = 0; }
  aw = std::min<int64_t>(aw, int64_t(layerwidth) - ax);
  ah = std::min<int64_t>(ah, int64_t(layerheight) - ay);
  // The outputs are not written when nothing is left, so the caller must test the result first.
  if (aw <= 0 || ah <= 0) return false;
  *lx = LONG(ax); *ly = LONG(ay); *w = LONG(aw); *h = LONG(ah); *cx = LONG(px); *cy = LONG(py);
  return true;
}

void erasethroughmask(uint32_t* area, LONG modulo, LONG width, LONG height, const UBYTE* mask, LONG maskmodulo) {
  for (LONG y = 0; y < height; y++) {
    uint32_t* d = area + int64_t(y) * modulo;
    const UBYTE* m = mask + int64_t(y) * maskmodulo;
    for (LONG x = 0; x < width; x++) {
      const uint32_t a = d[x] >> 24;
      if (!m[x] || !a) continue;
      // Only alpha drops; the colour bits stay even under an alpha of 0. A mask of 128 on an
      // opaque pixel leaves 127.
      d[x] = (d[x] & 0xFFFFFFu) | (((255u - m[x]) * a / 255) << 24);
    }
  }
}

void maskcopy(uint32_t* dst, LONG dstmodulo, const uint32_t* src, LONG srcmodulo, LONG width, LONG height,
              const UBYTE* mask, LONG maskmodulo, LONG opacity) {
  const uint32_t op = uint32_t(std::clamp<LONG>(opacity, 0, 255));
  for (LONG y = 0; y < height; y++) {
    const uint32_t* s = src + int64_t(y) * srcmodulo;
    uint32_t* d = dst + int64_t(y) * dstmodulo;
    const UBYTE* m = mask + int64_t(y) * maskmodulo;
    for (LONG x = 0; x < width; x++) {
      const uint32_t a = s[x] >> 24;
      // The whole word is cleared, colour included, so autocropbox sees such a pixel as empty.
      if (!m[x] || !a) { d[x] = 0; continue; }
      // With alpha 255, mask 128 and opacity 128, the first step gives 128 and the second 128 *
      // 128 / 255 = 64.
      d[x] = (s[x] & 0xFFFFFFu) | (((a * m[x] / 255) * op / 255) << 24);
    }
  }
}

void autocropbox(const uint32_t* pixels, LONG* width, LONG* height, LONG* x, LONG* y) {
  // The size is read first because the same pointers carry the result back.
  const LONG w = *width, h = *height;
  // The bounds start inverted, so the first row with content sets all four, and right stays -1
  // when there is none or pixels is NULL.
  LONG left = w, right = -1, top = h, bottom = -1;
  for (LONG r = 0; pixels && r < h; r++) {
    const uint32_t* row = pixels + int64_t(r) * w;
    LONG a = 0;
    while (a < w && !row[a]) a++;
    if (a == w) continue;
    // The backward scan needs no lower bound, since the scan before it has found a non-zero pixel
    // in this row.
    LONG b = w - 1;
    while (!row[b]) b--;
    left = std::min(left, a);
    right = std::max(right, b);
    top = std::min(top, r);
    bottom = r;
  }
  if (right < 0) {
    *x = *y = -1;
    *width = *height = 0;
    return;
  }
  *x = left;
  *y = top;
  *width = right - left + 1;
  *height = bottom - top + 1;
}

void filllongs(uint32_t* buffer, LONG width, LONG height, uint32_t value) {
  // Negative sizes must stop here, as the cast to size_t would turn them into huge counts.
  if (!buffer || width < 1 || height < 1) return;
  std::fill_n(buffer, size_t(width) * size_t(height), value);
}

bool scaleargb(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth, LONG sourceheight,
               uint32_t* destination, LONG destmodulo, LONG destwidth, LONG destheight, LONG filter) {
  if (!source || !destination) return false;
  if (filter < 0) {
    if (sourcewidth < 1 || sourceheight < 1 || destwidth < 1 || destheight < 1) return false;
    // This path passes on neither the offsets nor the modulos, so both buffers have to be packed.
    scalenearest(source, destination, sourcewidth, sourceheight, destwidth, destheight);
    return true;
  }
  return resample32(source, sx, sy, sourcemodulo, sourcewidth, sourceheight, destination, destmodulo, destwidth,
                    destheight, filter, nullptr) != nullptr;
}

void mirrorrows(uint32_t* buffer, LONG modulo, LONG width, LONG height) {
  if (!buffer) return;
  for (LONG y = 0; y < height; y++) {
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(buffer) + int64_t(y) * modulo);
    std::reverse(row, row + std::max<LONG>(width, 0));
  }
}

void fliprows(uint32_t* buffer, LONG modulo, LONG width, LONG height) {
  if (!buffer || width < 1) return;
  auto* base = reinterpret_cast<uint8_t*>(buffer);
  // Swapping up to half the height leaves the middle row of an odd height in place: with 5 rows, 0
  // swaps with 4 and 1 with 3.
  for (LONG y = 0; y < height / 2; y++)
    std::swap_ranges(reinterpret_cast<uint32_t*>(base + int64_t(y) * modulo),
                     reinterpret_cast<uint32_t*>(base + int64_t(y) * modulo) + width,
                     reinterpret_cast<uint32_t*>(base + int64_t(height - 1 - y) * modulo));
}

void outlinebrush(uint32_t* pixels, LONG width, LONG height) {
  if (!pixels || width < 1 || height < 1) return;
  // One pass over lines of n pixels step apart: each run of non-transparent pixels loses its
  // first pixel, and its last one when a transparent pixel follows it.
  auto pass = [](uint32_t* p, LONG n, int64_t step) {
    LONG i = 0;
    while (i < n) {
      if (!(p[i * step] >> 24)) { i++; continue; }
      LONG e = i;
      while (e < n && (p[e * step] >> 24)) e++;
      p[i * step] = 0;
      // A run of one pixel was already cleared above. In a line of 8, a run at 2..5 loses 2 and 5,
      // while a run at 5..7 reaches the end and loses only 5.
      if (e < n && e - 1 > i) p[(e - 1) * step] = 0;
      i = e;
    }
  };
  for (LONG y = 0; y < height; y++) pass(pixels + int64_t(y) * width, width, 1);
  // The columns see what the row pass left, so the order matters. An opaque 3 x 3 block inside a
  // transparent border shrinks to its middle column, then to its centre pixel.
  for (LONG x = 0; x < width; x++) pass(pixels + x, height, width);
}
