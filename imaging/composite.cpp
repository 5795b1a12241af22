#include "imaging/composite.h"

#include <algorithm>
#include <cstring>

namespace {

// 64-bit fields, so that sums such as dx + width cannot overflow when both are near the LONG
// limits.
struct cliprect {
  int64_t sx, sy, dx, dy, width, height;
};

// Clips against the destination first (moving the source with it), then raises a negative
// source position to 0 without moving the destination. False when nothing is left.
bool clip(cliprect& r, LONG destwidth, LONG destheight) {
  // With dx -3, sx 0 and width 10 this leaves dx 0, sx 3 and width 7.
  if (r.dx < 0) { r.width += r.dx; r.sx -= r.dx; r.dx = 0; }
  if (r.dx + r.width > destwidth) r.width = destwidth - r.dx;
  if (r.width <= 0) return false;
  if (r.dy < 0) { r.height += r.dy; r.sy -= r.dy; r.dy = 0; }
  if (r.dy + r.height > destheight) r.height = destheight - r.dy;
  if (r.height <= 0) return false;
  // Must follow the destination cut, which may already have lifted sx: sx -2 with dx -3 arrives
  // here as 1 and loses nothing more.
  if (r.sx < 0) { r.width += r.sx; r.sx = 0; }
  if (r.sy < 0) { r.height += r.sy; r.sy = 0; }
  return r.width > 0 && r.height > 0;
}

// Copies bytes because a row's byte modulo need not be a multiple of 4, so p may be unaligned.
inline uint32_t loadword(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

void composite(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, uint32_t* destination, LONG dx, LONG dy,
               LONG destwidth, LONG destheight, LONG width, LONG height, LONG opacity) {
  if (!source || !destination) return;
  cliprect r{sx, sy, dx, dy, width, height};
  if (!clip(r, destwidth, destheight)) return;
  const uint32_t op = uint32_t(std::clamp<LONG>(opacity, 0, 255));
  const auto* src = reinterpret_cast<const unsigned char*>(source);
  for (int64_t y = 0; y < r.height; y++) {
    // The source steps in bytes, the destination below in whole pixels.
    const unsigned char* s = src + (r.sy + y) * int64_t(sourcemodulo) + r.sx * 4;
    uint32_t* d = destination + (r.dy + y) * int64_t(destwidth) + r.dx;
    for (int64_t x = 0; x < r.width; x++) {
      const uint32_t sp = loadword(s + 4 * x);
      const uint32_t A = sp >> 24;
      // More than a shortcut: with a = 0 the mix below would still turn a channel of 255 into 254.
      if (A == 0) continue;
      uint32_t dp = d[x];
      const uint32_t a = A * op / 255;
      uint32_t da = dp >> 24;
      // A fully transparent destination has no visible colour, so the source is mixed with itself
      // and the hidden colour cannot tint the result.
      if (da == 0) {
        dp = sp;
        da = a;
      } else {
        // Stays within 0..255: 128 over 128 gives 256 - 64 = 192.
        da = a + da - a * da / 255;
      }
      uint32_t out = da << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t dc = (dp >> shift) & 0xFF, sc = (sp >> shift) & 0xFF;
        out |= (((dc * (255 - a) + sc * a) >> 8) & 0xFF) << shift;
      }
      d[x] = out;
    }
  }
}

void compositeargb(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, uint32_t* destination, LONG dx,
                   LONG dy, LONG destwidth, LONG destheight, LONG width, LONG height, LONG opacity) {
  composite(source, sx, sy, sourcemodulo, destination, dx, dy, destwidth, destheight, width, height, opacity);
}

void maskfill(const void* mask, LONG mx, LONG my, LONG maskmodulo, uint32_t* destination, LONG dx, LONG dy,
              LONG destwidth, LONG destheight, LONG width, LONG height, uint32_t colour, LONG opacity, LONG step) {
  if (!mask || !destination || (step != 1 && step != 4)) return;
  cliprect r{mx, my, dx, dy, width, height};
  if (!clip(r, destwidth, destheight)) return;
  const uint32_t op = uint32_t(std::clamp<LONG>(opacity, 0, 255));
  const auto* m = static_cast<const unsigned char*>(mask);
  for (int64_t y = 0; y < r.height; y++) {
    // step is also the byte distance between mask values, so it scales mx.
    const unsigned char* mrow = m + (r.sy + y) * int64_t(maskmodulo) + r.sx * step;
    uint32_t* d = destination + (r.dy + y) * int64_t(destwidth) + r.dx;
    for (int64_t x = 0; x < r.width; x++) {
      const uint32_t mv = step == 4 ? (loadword(mrow + 4 * x) & 0xFF) : mrow[x];
      if (mv == 0) continue;
      const uint32_t a = mv * op / 255;
      const uint32_t dp = d[x];
      const uint32_t da = dp >> 24;
      uint32_t out = (a + da - a * da / 255) << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t dc = (dp >> shift) & 0xFF, cc = (colour >> shift) & 0xFF;
        // Dividing by 255 makes full coverage give exactly the fill colour, and the quotient never
        // exceeds 255, so it cannot spill into the next channel.
        out |= ((dc * (255 - a) + cc * a) / 255) << shift;
      }
      d[x] = out;
    }
  }
}

void maskfillrect(const uint32_t* mask, LONG mx, LONG my, LONG maskmodulo, uint32_t* destination, LONG dx, LONG dy,
                  LONG destwidth, LONG destheight, LONG width, LONG height, uint32_t colour, LONG opacity) {
  maskfill(mask, mx, my, maskmodulo, destination, dx, dy, destwidth, destheight, width, height, colour, opacity, 4);
}

void maskfillbytes(const UBYTE* mask, LONG mx, LONG my, LONG maskmodulo, uint32_t* destination, LONG dx, LONG dy,
                   LONG destwidth, LONG destheight, LONG width, LONG height, uint32_t colour, LONG opacity) {
  maskfill(mask, mx, my, maskmodulo, destination, dx, dy, destwidth, destheight, width, height, colour, opacity, 1);
}

void blendcolour(uint32_t* buffer, LONG x, LONG y, LONG modulo, LONG width, LONG height, uint32_t colour, LONG level) {
  if (!buffer || width <= 0 || height <= 0) return;
  const uint32_t a = (colour >> 24) * uint32_t(std::clamp<LONG>(level, 0, 255)) / 255;
  const uint32_t cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
  for (int64_t row = 0; row < height; row++) {
    uint32_t* d = buffer + (int64_t(y) + row) * int64_t(modulo) + x;
    for (int64_t col = 0; col < width; col++) {
      const uint32_t p = d[col];
      const uint32_t da = p >> 24, dr = (p >> 16) & 0xFF, dg = (p >> 8) & 0xFF, db = p & 0xFF;
      const uint32_t na = a + da - a * da / 255;
      const uint32_t nr = (dr * (255 - a) + cr * a) / 255;
      const uint32_t ng = (dg * (255 - a) + cg * a) / 255;
      const uint32_t nb = (db * (255 - a) + cb * a) / 255;
      d[col] = (na << 24) | (nr << 16) | (ng << 8) | nb;
    }
  }
}
