#include "imaging/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr LONG maxside = 32767;
constexpr LONG tile = 64;
constexpr rotatedbuffer none = {nullptr, 0, 0};

bool validsize(const uint32_t* source, LONG width, LONG height) {
  return source && width >= 1 && height >= 1 && width <= maxside && height <= maxside;
}

uint32_t* newbuffer(int64_t width, int64_t height) {
  if (width < 1 || height < 1) return nullptr;
  return static_cast<uint32_t*>(scratchalloc(uint64_t(width) * uint64_t(height), sizeof(uint32_t)));
}

// A line (row or column) of a buffer: first pixel and distance between pixels.
struct line {
  const uint32_t* in;
  ptrdiff_t instep;
  int64_t inlength;
  uint32_t* out;
  ptrdiff_t outstep;
  int64_t outlength;
};

void shiftplain(const line& l, int64_t offset, uint32_t background) {
  const int64_t lead = std::clamp<int64_t>(offset, 0, l.outlength);
  for (int64_t i = 0; i < lead; i++) l.out[i * l.outstep] = background;
  const int64_t from = std::max<int64_t>(0, -offset), to = std::min(l.inlength, l.outlength - offset);
  for (int64_t i = from; i < to; i++) l.out[(i + offset) * l.outstep] = l.in[i * l.instep];
  for (int64_t i = std::max<int64_t>(0, l.inlength + offset); i < l.outlength; i++)
    l.out[i * l.outstep] = background;
}

// Per channel trunc(c x fraction + 0.5).
uint32_t leftpart(uint32_t p, double fraction) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= uint32_t(double((p >> shift) & 0xFF) * fraction + 0.5) << shift;
  return out;
}

// Per channel a - b + c in 8-bit arithmetic.
uint32_t subadd(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((((a >> shift) & 0xFF) - ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF)) & 0xFF) << shift;
  return out;
}

// Each pixel gives the part `fraction` of itself to its right neighbour. The line's ends blend
// with the background: the first pixel takes the background's part, the pixel after the last
// holds the last one's part plus the rest of the background.
void shiftblend(const line& l, int64_t offset, double fraction, uint32_t background) {
  const int64_t lead = std::clamp<int64_t>(offset, 0, l.outlength);
  for (int64_t i = 0; i < lead; i++) l.out[i * l.outstep] = background;
  const uint32_t backgroundleft = leftpart(background, fraction);
  uint32_t leftover = backgroundleft;
  for (int64_t i = 0; i < l.inlength; i++) {
    const uint32_t p = l.in[i * l.instep];
    const uint32_t left = leftpart(p, fraction);
    const int64_t at = i + offset;
    if (at >= 0 && at < l.outlength) l.out[at * l.outstep] = subadd(p, left, leftover);
    leftover = left;
  }
  const int64_t tail = l.inlength + offset;
  if (tail >= 0 && tail < l.outlength) l.out[tail * l.outstep] = subadd(background, backgroundleft, leftover);
  for (int64_t i = std::max<int64_t>(0, tail + 1); i < l.outlength; i++) l.out[i * l.outstep] = background;
}

bool rowline(const uint32_t* source, LONG sw, LONG sh, uint32_t* dest, LONG dw, LONG dh, LONG index, line& l) {
  if (!source || !dest || sw < 1 || dw < 1 || index < 0 || index >= sh || index >= dh) return false;
  l = {source + int64_t(index) * sw, 1, sw, dest + int64_t(index) * dw, 1, dw};
  return true;
}

bool columnline(const uint32_t* source, LONG sw, LONG sh, uint32_t* dest, LONG dw, LONG dh, LONG index, line& l) {
  if (!source || !dest || sh < 1 || dh < 1 || index < 0 || index >= sw || index >= dw) return false;
  l = {source + index, sw, sh, dest + index, dw, dh};
  return true;
}

// trunc(x) for the sizes of the shears, held in a sane range.
int64_t sizeterm(double x) { return int64_t(std::clamp(x, 0.0, 1e9)); }

}  // namespace

void shearrow(double, const uint32_t* source, LONG sw, LONG sh, uint32_t* dest, LONG dw, LONG dh, LONG index,
              LONG offset, uint32_t background) {
  line l;
  if (rowline(source, sw, sh, dest, dw, dh, index, l)) shiftplain(l, offset, background);
}

void shearrowaa(double fraction, const uint32_t* source, LONG sw, LONG sh, uint32_t* dest, LONG dw, LONG dh,
                LONG index, LONG offset, uint32_t background) {
  line l;
  if (rowline(source, sw, sh, dest, dw, dh, index, l)) shiftblend(l, offset, fraction, background);
}

void shearcolumn(double, const uint32_t* source, LONG sw, LONG sh, uint32_t* dest, LONG dw, LONG dh, LONG index,
                 LONG offset, uint32_t background) {
  line l;
  if (columnline(source, sw, sh, dest, dw, dh, index, l)) shiftplain(l, offset, background);
}

void shearcolumnaa(double fraction, const uint32_t* source, LONG sw, LONG sh, uint32_t* dest, LONG dw, LONG dh,
                   LONG index, LONG offset, uint32_t background) {
  line l;
  if (columnline(source, sw, sh, dest, dw, dh, index, l)) shiftblend(l, offset, fraction, background);
}

rotatedbuffer rotatequarter(const uint32_t* source, LONG width, LONG height) {
  if (!validsize(source, width, height)) return none;
  uint32_t* out = newbuffer(height, width);
  if (!out) return none;
  // Destination (x, y) = source (width - 1 - y, x); destination rows are height pixels long.
  for (LONG ty = 0; ty < width; ty += tile)
    for (LONG tx = 0; tx < height; tx += tile)
      for (LONG y = ty; y < std::min(ty + tile, width); y++)
        for (LONG x = tx; x < std::min(tx + tile, height); x++)
          out[int64_t(y) * height + x] = source[int64_t(x) * width + (width - 1 - y)];
  return {out, height, width};
}

rotatedbuffer rotatehalf(const uint32_t* source, LONG width, LONG height) {
  if (!validsize(source, width, height)) return none;
  uint32_t* out = newbuffer(width, height);
  if (!out) return none;
  const int64_t n = int64_t(width) * height;
  std::reverse_copy(source, source + n, out);
  return {out, width, height};
}

rotatedbuffer rotatethreequarter(const uint32_t* source, LONG width, LONG height) {
  if (!validsize(source, width, height)) return none;
  uint32_t* out = newbuffer(height, width);
  if (!out) return none;
  // Destination (x, y) = source (y, height - 1 - x).
  for (LONG ty = 0; ty < width; ty += tile)
    for (LONG tx = 0; tx < height; tx += tile)
      for (LONG y = ty; y < std::min(ty + tile, width); y++)
        for (LONG x = tx; x < std::min(tx + tile, height); x++)
          out[int64_t(y) * height + x] = source[int64_t(height - 1 - x) * width + y];
  return {out, height, width};
}

// The start offsets of the shears place the turned picture in its buffers; rounding them down
// can push a corner pixel just outside. Each pass therefore tracks which part of every line
// holds picture (the shifted pixels, plus the blended pixel after them when interpolating) and
// moves the whole pass by whole pixels when some of it would fall outside, growing the buffer
// only when the picture is wider than it. Whole-pixel moves leave every blend fraction as it is.
rotatedbuffer shearrotate(const uint32_t* source, LONG width, LONG height, double residual, uint32_t background,
                          BOOL interpolate) {
  if (!validsize(source, width, height) || !std::isfinite(residual)) return none;
  const int64_t w = width, h = height;
  const int64_t tail = 0;  // the blended pixel after a line may be cut: the sizes stay as computed
  const double rad = residual * 3.1415925 / 180.0;
  const double s = std::sin(rad), c = std::cos(rad), t = std::tan(rad / 2.0);
  auto shiftrow = interpolate ? shearrowaa : shearrow;
  auto shiftcolumn = interpolate ? shearcolumnaa : shearcolumn;

  // Pass 1, along x: row u moves by floor(shear); it never leaves the w1-wide buffer.
  const int64_t w1 = w + sizeterm(double(h) * std::fabs(t) + 0.5), h1 = h;
  int64_t h2 = sizeterm(double(w) * std::fabs(s) + double(h) * c + 0.5) + 1;
  int64_t w3 = sizeterm(double(h) * std::fabs(s) + double(w) * c + 0.5) + 1;
  if (w1 > maxside * 4 || h2 > maxside * 4 || w3 > maxside * 4) return none;
  scratchblock<uint32_t> pass1(uint64_t(w1) * uint64_t(h1));
  // Per pass-1 column: the first and last row holding picture (-1: none), then the same in
  // pass-2 rows; per pass-2 column and pass-3 row: offset and fraction.
  scratchblock<int64_t> columnfirst{uint64_t(w1)}, columnlast{uint64_t(w1)}, offset2{uint64_t(w1)};
  scratchblock<double> fraction2{uint64_t(w1)};
  if (!pass1 || !columnfirst || !columnlast || !offset2 || !fraction2) return none;
  std::fill_n(columnfirst.get(), w1, -1);
  std::fill_n(columnlast.get(), w1, -1);
  for (int64_t u = 0; u < h; u++) {
    const double shear = t >= 0 ? (double(u) + 0.5) * t : (double(u - h) + 0.5) * t;
    const double offset = std::floor(shear);
    shiftrow(shear - offset, source, width, height, pass1.get(), LONG(w1), LONG(h1), LONG(u), LONG(offset),
             background);
    const int64_t a = std::max<int64_t>(0, int64_t(offset)), b = std::min<int64_t>(w1 - 1, int64_t(offset) + w - 1 + tail);
    for (int64_t x = a; x <= b; x++) {
      if (columnfirst[x] < 0) columnfirst[x] = u;
      columnlast[x] = u;
    }
  }

  // Pass 2, along y.
  double o = s > 0 ? double(w - 1) * s : -s * double(w - w1);
  int64_t low = INT64_MAX, high = INT64_MIN;
  for (int64_t u = 0; u < w1; u++) {
    const double offset = std::floor(o);
    offset2[u] = int64_t(offset);
    fraction2[u] = o - offset;
    o -= s;
    if (columnfirst[u] < 0) continue;
    low = std::min(low, columnfirst[u] + offset2[u]);
    high = std::max(high, columnlast[u] + offset2[u] + tail);
  }
  int64_t shift = low < 0 ? -low : (high >= h2 ? std::max(-low, h2 - 1 - high) : 0);
  h2 = std::max(h2, high + shift + 1);
  scratchblock<uint32_t> pass2(uint64_t(w1) * uint64_t(h2));
  if (!pass2 || h2 > INT32_MAX) return none;
  for (int64_t u = 0; u < w1; u++) {
    shiftcolumn(fraction2[u], pass1.get(), LONG(w1), LONG(h1), pass2.get(), LONG(w1), LONG(h2), LONG(u),
                LONG(offset2[u] + shift), background);
    if (columnfirst[u] < 0) continue;
    columnfirst[u] += offset2[u] + shift;
    columnlast[u] += offset2[u] + shift + tail;
  }
  scratchfree(pass1.release());

  // Pass 3, along x again.
  scratchblock<int64_t> offset3{uint64_t(h2)};
  scratchblock<double> fraction3{uint64_t(h2)};
  if (!offset3 || !fraction3) return none;
  o = s >= 0 ? double(w - 1) * s * -t : t * (std::trunc(double(w - 1) * -s) + double(1 - h2));
  for (int64_t u = 0; u < h2; u++) {
    const double offset = std::floor(o);
    offset3[u] = int64_t(offset);
    fraction3[u] = o - offset;
    o += t;
  }
  low = INT64_MAX, high = INT64_MIN;
  for (int64_t u = 0; u < w1; u++) {
    if (columnfirst[u] < 0) continue;
    // The row offsets are monotonic, so a column's extremes lie at its first and last row.
    const int64_t a = offset3[columnfirst[u]], b = offset3[columnlast[u]];
    low = std::min(low, u + std::min(a, b));
    high = std::max(high, u + std::max(a, b) + tail);
  }
  shift = low < 0 ? -low : (high >= w3 ? std::max(-low, w3 - 1 - high) : 0);
  w3 = std::max(w3, high + shift + 1);
  scratchblock<uint32_t> pass3(uint64_t(w3) * uint64_t(h2));
  if (!pass3 || w3 > INT32_MAX) return none;
  for (int64_t u = 0; u < h2; u++)
    shiftrow(fraction3[u], pass2.get(), LONG(w1), LONG(h2), pass3.get(), LONG(w3), LONG(h2), LONG(u),
             LONG(offset3[u] + shift), background);
  return {pass3.release(), LONG(w3), LONG(h2)};
}

rotatedbuffer rotateargb(const uint32_t* source, LONG width, LONG height, double angle, uint32_t background,
                         BOOL interpolate) {
  if (!validsize(source, width, height)) return none;
  double d = 0;  // counter-clockwise degrees in 0 <= d < 360; not a number: no turn
  if (std::isfinite(angle)) {
    d = std::fmod(360.0 - std::fmod(angle, 360.0), 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0) d -= 360.0;
  }
  rotatedbuffer turned = none;
  double residual = d;
  if (d > 45 && d <= 135) turned = rotatequarter(source, width, height), residual = d - 90;
  else if (d > 135 && d <= 225) turned = rotatehalf(source, width, height), residual = d - 180;
  else if (d > 225 && d <= 315) turned = rotatethreequarter(source, width, height), residual = d - 270;
  else {
    if (residual != 0) return shearrotate(source, width, height, residual, background, interpolate);
    uint32_t* copy = newbuffer(width, height);
    if (!copy) return none;
    std::memcpy(copy, source, size_t(width) * size_t(height) * 4);
    return {copy, width, height};
  }
  if (!turned.pixels || residual == 0) return turned;
  const rotatedbuffer out = shearrotate(turned.pixels, turned.width, turned.height, residual, background, interpolate);
  scratchfree(turned.pixels);
  return out;
}
