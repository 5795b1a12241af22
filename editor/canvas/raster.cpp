#include "editor/canvas/raster.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "imaging/argbimage.h"
#include "imaging/composite.h"
#include "imaging/polyfill.h"

LONG lerppercent(LONG a, LONG b, LONG percent) { return LONG(int64_t(a) + (int64_t(b) - a) * percent / 100); }

LONG modifierpercent(const stampmodifier& m, LONG speed, LONG pressure) {
  LONG p = 0;
  if (m.mode == 1)
    p = LONG(int64_t(speed) * 100 / std::max<LONG>(m.fullspeed, 1));
  else if (m.mode == 2)
    p = LONG(int64_t(pressure) * 100 / 255);
  return m.inverse ? 100 - p : p;
}

namespace {

bool active(const stampmodifier* m) { return m && m->mode != 0; }

LONG generatedside(LONG kind, LONG size) { return kind == 1 ? 2 * size + 1 : size; }

}  // namespace

LONG stamphalfsize(const brushview& brush, const stampmodifier* size) {
  LONG h = std::max(brush.handlex, brush.handley);
  h = std::max(h, std::max(brush.width - 1 - brush.handlex, brush.height - 1 - brush.handley));
  if (!active(size) || brush.fallback) return h;
  if (brush.kind >= 1 && brush.kind <= 5) {
    const LONG s = std::max<LONG>(std::max<LONG>(size->value1, size->value2), 0);
    h = std::max(h, generatedside(brush.kind, s));
  }
  return h;
}

bool generatebrush(LONG kind, LONG size, std::vector<uint32_t>& out, LONG* side) {
  out.clear();
  *side = 0;
  if (kind < 1 || kind > 5 || size < 1) return false;
  const LONG n = generatedside(kind, size);
  out.assign(size_t(n) * size_t(n), 0);
  for (LONG y = 0; y < n; y++) {
    for (LONG x = 0; x < n; x++) {
      bool on = false;
      switch (kind) {
        case 1: on = int64_t(x - size) * (x - size) + int64_t(y - size) * (y - size) <= int64_t(size) * size; break;
        case 2: on = true; break;
        case 3: on = x == y || x + y == n - 1; break;
        case 4: on = x + y == n - 1; break;
        case 5: on = x == y; break;
      }
      if (on) out[size_t(y) * size_t(n) + size_t(x)] = 0xFF000000u;
    }
  }
  *side = n;
  return true;
}

namespace {

// The brush as it is being stamped: its pixels (possibly remade by the size modifier).
struct stampstate {
  const brushview* brush;
  std::vector<uint32_t> scaled;  // remade pixels, when remade
  const uint32_t* pixels = nullptr;
  LONG width = 0, height = 0, handlex = 0, handley = 0;
  LONG scale = 100;  // the percentage the stamp was made for
  bool none = false; // nothing to stamp at this size

  explicit stampstate(const brushview* b) : brush(b) { reset(); }
  void reset() {
    pixels = brush->pixels;
    width = brush->width;
    height = brush->height;
    handlex = brush->handlex;
    handley = brush->handley;
    // An image brush as it is stands for 100 %; a generated one is remade at every percentage,
    // 100 included (its size then comes from the modifier's second value).
    scale = brush->kind == 6 ? 100 : -1;
    none = !pixels || width < 1 || height < 1;
  }
  // The size modifier at this percentage (clamped to 0..100).
  void resize(const stampmodifier& m, LONG percent) {
    if (brush->fallback) return;
    percent = std::clamp<LONG>(percent, 0, 100);
    if (percent == scale) return;
    scale = percent;
    if (brush->kind == 6) {
      if (percent <= 0) { none = true; return; }
      if (percent >= 100) { reset(); return; }
      const LONG s = lerppercent(100, m.value1, percent);
      const LONG w = LONG(int64_t(brush->width) * s / 100), h = LONG(int64_t(brush->height) * s / 100);
      if (w < 1 || h < 1 || w > 32767 || h > 32767) { none = true; return; }
      scaled.assign(size_t(w) * size_t(h), 0);
      scalenearest(brush->pixels, scaled.data(), brush->width, brush->height, w, h);
      pixels = scaled.data();
      width = w;
      height = h;
      handlex = w / 2;
      handley = h / 2;
      none = false;
      return;
    }
    const LONG size = lerppercent(m.value1, m.value2, percent);
    LONG side = 0;
    if (!generatebrush(brush->kind, size, scaled, &side)) { none = true; return; }
    pixels = scaled.data();
    width = height = side;
    handlex = handley = side / 2;
    none = false;
  }
};

// The stamp value's level under the modifiers, 0..255.
LONG stamplevel(const rastersettings& st, stampstate& ss, bool modifiers, LONG speed, LONG pressure) {
  LONG level = 255;
  if (!modifiers) return level;
  if (active(st.opacity)) {
    const LONG pc = modifierpercent(*st.opacity, speed, pressure);
    const LONG l = std::clamp<LONG>(lerppercent(st.opacity->value1, st.opacity->value2, pc), 0, 100);
    level = l * 255 / 100;
  }
  if (active(st.size)) ss.resize(*st.size, modifierpercent(*st.size, speed, pressure));
  return level;
}

// The brush's coverage: 0xFF where its alpha is non-zero.
void makemask(const stampstate& ss, std::vector<UBYTE>& m) {
  m.resize(size_t(ss.width) * size_t(ss.height));
  for (size_t i = 0; i < m.size(); i++) m[i] = (ss.pixels[i] >> 24) ? 0xFF : 0;
}

// One stamp of the coverage at level into the mask, keeping the larger value; clipped.
void stampmask(const std::vector<UBYTE>& stamp, LONG sw, LONG sh, UBYTE* mask, LONG mw, LONG mh, int64_t x,
               int64_t y, UBYTE level) {
  int64_t sx = 0, sy = 0, w = sw, h = sh;
  if (x < 0) { sx = -x; w += x; x = 0; }
  if (y < 0) { sy = -y; h += y; y = 0; }
  if (x + w > mw) w = mw - x;
  if (y + h > mh) h = mh - y;
  if (w <= 0 || h <= 0) return;
  for (int64_t r = 0; r < h; r++) {
    const UBYTE* s = stamp.data() + (sy + r) * sw + sx;
    UBYTE* d = mask + (y + r) * int64_t(mw) + x;
    if (level == 0xFF) {
      for (int64_t i = 0; i < w; i++) d[i] |= s[i];  // coverage is 0 or 0xFF: or is the max
    } else {
      for (int64_t i = 0; i < w; i++)
        if (s[i] && d[i] < level) d[i] = level;
    }
  }
}

// Walks every record of the list with the tool's walker, calling put(x, y, speed, pressure) at
// every stamp position. margin widens the clip box by the largest stamp.
// A point moved by an offset, in 64 bits, kept where the walker's sums cannot overflow.
LONG moved(LONG v, LONG offset) {
  return LONG(std::clamp<int64_t>(int64_t(v) + offset, -(int64_t(1) << 30), int64_t(1) << 30));
}

// segmentend() runs after every segment (and after a record's dots).
template <typename P, typename E>
void walkrecords(const polygonlist& list, LONG tool, const rastersettings& st, LONG offsetx, LONG offsety,
                 LONG clipx0, LONG clipy0, LONG clipx1, LONG clipy1, P&& put, E&& segmentend, stampstate& ss) {
  for (LONG r = 0; r < list.records(); r++) {
    const polycopy rec = list.record(r);
    ss.reset();
    if (rec.count <= 0) continue;
    if (rec.count == 1 || tool == TOOLKIND_DOT) {
      const LONG stamps = rec.count == 1 ? 1 : rec.count - 1;  // the Dot stroke's last point is not stamped
      for (LONG i = 0; i < stamps; i++) {
        const int64_t x = int64_t(rec.x[i]) + offsetx, y = int64_t(rec.y[i]) + offsety;
        if (x < clipx0 || x > clipx1 || y < clipy0 || y > clipy1) continue;
        put(LONG(x), LONG(y), rec.speed[i], rec.pressure[i]);
      }
      segmentend();
      continue;
    }
    LONG position = 0;
    for (LONG i = 1; i < rec.count; i++) {
      const LONG s1 = rec.speed[i - 1], s2 = rec.speed[i], p1 = rec.pressure[i - 1], p2 = rec.pressure[i];
      position = patternline(moved(rec.x[i - 1], offsetx), moved(rec.y[i - 1], offsety), moved(rec.x[i], offsetx),
                             moved(rec.y[i], offsety),
                             st.pattern, st.patternlast, position, clipx0, clipy0, clipx1, clipy1,
                             [&](LONG x, LONG y, int64_t k, int64_t steps) {
                               const LONG sp = steps ? LONG(s1 + (int64_t(s2) - s1) * k / steps) : s1;
                               const LONG pr = steps ? LONG(p1 + (int64_t(p2) - p1) * k / steps) : p1;
                               put(x, y, sp, pr);
                             });
      segmentend();
    }
  }
}

// The sweep: when every stamp is the brush at full level, every pattern byte is set, and every
// row of the brush's coverage is one run overlapping the next row's, the stamps of one segment
// cover one contiguous run per mask row (consecutive stamps move by one pixel). The rows' runs are
// collected while walking and each is set once when the segment ends: the same bytes as stamping
// each position, at a fraction of the writes.
struct brushruns {
  std::vector<LONG> first, last;  // per brush row; first > last: empty
};

bool rowruns(const brushview& b, brushruns& runs) {
  runs.first.assign(size_t(b.height), 1);
  runs.last.assign(size_t(b.height), 0);
  LONG prevfirst = 0, prevlast = -1;
  bool started = false, ended = false;
  for (LONG r = 0; r < b.height; r++) {
    const uint32_t* row = b.pixels + int64_t(r) * b.width;
    LONG a = 0;
    while (a < b.width && !(row[a] >> 24)) a++;
    if (a == b.width) {
      if (started) ended = true;
      continue;
    }
    if (ended) return false;  // a gap between covered rows
    LONG e = b.width - 1;
    while (!(row[e] >> 24)) e--;
    for (LONG x = a; x <= e; x++)
      if (!(row[x] >> 24)) return false;  // two runs in one row
    if (started && (a > prevlast || e < prevfirst)) return false;
    runs.first[size_t(r)] = a;
    runs.last[size_t(r)] = e;
    prevfirst = a;
    prevlast = e;
    started = true;
  }
  return started;
}

bool sweepable(const brushview& b, const rastersettings& st) {
  if (st.pattern)
    for (LONG i = 0; i <= std::max<LONG>(st.patternlast, 0); i++)
      if (!st.pattern[i]) return false;
  brushruns runs;
  return rowruns(b, runs);
}

void sweepstroke(UBYTE* mask, LONG mw, LONG mh, const polygonlist& list, LONG offsetx, LONG offsety, LONG tool,
                 const rastersettings& st, stampstate& ss, LONG margin) {
  const brushview& b = st.brush;
  brushruns runs;
  rowruns(b, runs);
  // Empty brush rows hold a run that no min or max picks up (positions stay within the clip box,
  // far from these bounds), so the row loop has no branch and vectorises.
  constexpr LONG NONE = 1 << 29;
  std::vector<LONG> first(size_t(b.height)), last(size_t(b.height));
  for (size_t r = 0; r < first.size(); r++) {
    const bool empty = runs.first[r] > runs.last[r];
    first[r] = empty ? NONE : runs.first[r];
    last[r] = empty ? -NONE : runs.last[r];
  }
  std::vector<LONG> lo(size_t(mh), NONE), hi(size_t(mh), -NONE);
  LONG top = mh, bottom = -1;
  walkrecords(
      list, tool, st, offsetx, offsety, -margin, -margin, mw - 1 + margin, mh - 1 + margin,
      [&](LONG x, LONG y, LONG, LONG) {
        const LONG sx = x - b.handlex, sy = y - b.handley;
        const LONG r0 = std::max<LONG>(0, -sy), r1 = std::min<LONG>(b.height - 1, mh - 1 - sy);
        if (r0 > r1) return;
        LONG* l = lo.data() + sy;
        LONG* h = hi.data() + sy;
        const LONG* f = first.data();
        const LONG* e = last.data();
        for (LONG r = r0; r <= r1; r++) {
          l[r] = std::min(l[r], sx + f[r]);
          h[r] = std::max(h[r], sx + e[r]);
        }
        top = std::min(top, sy + r0);
        bottom = std::max(bottom, sy + r1);
      },
      [&] {
        for (LONG y = std::max<LONG>(top, 0); y <= bottom; y++) {
          const LONG a = std::max<LONG>(lo[size_t(y)], 0), e = std::min<LONG>(hi[size_t(y)], mw - 1);
          if (a <= e) std::memset(mask + int64_t(y) * mw + a, 0xFF, size_t(e - a + 1));
          lo[size_t(y)] = NONE;
          hi[size_t(y)] = -NONE;
        }
        top = mh;
        bottom = -1;
      },
      ss);
}

}  // namespace

bool rastershape(UBYTE* mask, LONG mw, LONG mh, const polygonlist& list, LONG offsetx, LONG offsety, bool filled,
                 bool stroke, LONG tool, const rastersettings& st) {
  if (!mask || mw < 1 || mh < 1) return false;
  if (!filled && !stroke) return false;
  const brushview& b = st.brush;
  if (!b.pixels || b.width < 1 || b.height < 1) return false;
  std::memset(mask, 0, size_t(mw) * size_t(mh));
  if (filled) {
    myareadraw filler;
    if (filler.init(AREADRAW_MASK, mw, mh, list.largest() + 12, mask, nullptr)) {
      for (LONG r = 0; r < list.records(); r++) {
        const polycopy rec = list.record(r);
        filler.clear(FALSE);
        std::vector<LONG> xs(rec.x, rec.x + rec.count), ys(rec.y, rec.y + rec.count);
        for (LONG i = 0; i < rec.count; i++) {
          xs[size_t(i)] = moved(xs[size_t(i)], offsetx);
          ys[size_t(i)] = moved(ys[size_t(i)], offsety);
        }
        filler.addpoints(xs.data(), ys.data(), rec.count);
        filler.draw(0xFF);
      }
    }
  }
  if (stroke) {
    const bool modifiers = tool == TOOLKIND_DOT || tool == TOOLKIND_PEN;
    stampstate ss(&b);
    std::vector<UBYTE> stamp;
    LONG madefor = -1;  // the scale the coverage stamp was made for
    const LONG margin = stamphalfsize(b, modifiers ? st.size : nullptr) * 2 + 2;
    if (tool != TOOLKIND_DOT && !(modifiers && (active(st.opacity) || active(st.size))) && sweepable(b, st)) {
      sweepstroke(mask, mw, mh, list, offsetx, offsety, tool, st, ss, margin);
      return true;
    }
    walkrecords(
        list, tool, st, offsetx, offsety, -margin, -margin, mw - 1 + margin, mh - 1 + margin,
        [&](LONG x, LONG y, LONG speed, LONG pressure) {
          const LONG level = stamplevel(st, ss, modifiers, speed, pressure);
          if (ss.none) return;
          if (madefor != ss.scale || stamp.size() != size_t(ss.width) * size_t(ss.height)) {
            makemask(ss, stamp);
            madefor = ss.scale;
          }
          stampmask(stamp, ss.width, ss.height, mask, mw, mh, int64_t(x) - ss.handlex, int64_t(y) - ss.handley,
                    UBYTE(level));
        },
        [] {}, ss);
  }
  return true;
}

namespace {

// Stamps ARGB pixels (own or coloured) along the records onto a buffer.
void argbstroke(uint32_t* buffer, LONG ox, LONG oy, LONG w, LONG h, const polygonlist& list, LONG tool,
                const rastersettings& st, const uint32_t* colour, LONG opacity) {
  const brushview& b = st.brush;
  if (!buffer || w < 1 || h < 1 || !b.pixels || b.width < 1 || b.height < 1) return;
  std::vector<uint32_t> coloured;
  const uint32_t* pixels = b.pixels;
  if (colour) {
    coloured.resize(size_t(b.width) * size_t(b.height));
    for (size_t i = 0; i < coloured.size(); i++) coloured[i] = (b.pixels[i] & 0xFF000000u) | (*colour & 0xFFFFFF);
    pixels = coloured.data();
  }
  stampstate ss(&b);
  const LONG margin = std::max(b.width, b.height) + 2;
  walkrecords(
      list, tool, st, -ox, -oy, -margin, -margin, w - 1 + margin, h - 1 + margin,
      [&](LONG x, LONG y, LONG, LONG) {
        composite(pixels, 0, 0, b.width * 4, buffer, x - b.handlex, y - b.handley, w, h, b.width, b.height, opacity);
      },
      [] {}, ss);
}

}  // namespace

bool brushstroke(uint32_t* buffer, LONG originx, LONG originy, LONG width, LONG height, const polygonlist& list,
                 LONG tool, const rastersettings& st) {
  argbstroke(buffer, originx, originy, width, height, list, tool, st, nullptr, 255);
  return true;
}

void fillpreview(uint32_t* buffer, LONG originx, LONG originy, LONG width, LONG height, const polygonlist& list,
                 uint32_t colour) {
  if (!buffer || width < 1 || height < 1 || list.records() == 0) return;
  std::vector<uint32_t> layer(size_t(width + 1) * size_t(height + 1), 0);
  myareadraw filler;
  if (!filler.init(AREADRAW_ARGB, width, height, list.largest() + 12, layer.data(), nullptr)) return;
  for (LONG r = 0; r < list.records(); r++) {
    const polycopy rec = list.record(r);
    filler.clear(FALSE);
    std::vector<LONG> xs(rec.x, rec.x + rec.count), ys(rec.y, rec.y + rec.count);
    for (LONG i = 0; i < rec.count; i++) {
      xs[size_t(i)] = moved(xs[size_t(i)], -originx);
      ys[size_t(i)] = moved(ys[size_t(i)], -originy);
    }
    filler.addpoints(xs.data(), ys.data(), rec.count);
    filler.draw(colour);
  }
  composite(layer.data(), 0, 0, width * 4, buffer, 0, 0, width, height, width, height, 255);
}

void strokepreview(uint32_t* buffer, LONG originx, LONG originy, LONG width, LONG height, const polygonlist& list,
                   LONG tool, const rastersettings& st, uint32_t colour, bool ownpixels) {
  const uint32_t c = colour | 0xFF000000u;
  const brushview& b = st.brush;
  bool binary = !ownpixels && b.pixels && b.width > 0 && b.height > 0 && buffer && width > 0 && height > 0;
  for (int64_t i = 0; binary && i < int64_t(b.width) * b.height; i++) {
    const uint32_t a = b.pixels[i] >> 24;
    binary = a == 0 || a == 0xFF;
  }
  if (!binary) {
    argbstroke(buffer, originx, originy, width, height, list, tool, st, ownpixels ? nullptr : &c, 255);
    return;
  }
  // An opaque brush in one colour: every stamp lays the same opaque pixel, so the stroke is its
  // coverage in that colour (as one stamp composites it) laid over the buffer; the coverage
  // comes from the rasteriser's sweep instead of a composite per step.
  std::vector<UBYTE> mask(size_t(width) * size_t(height));
  rastersettings flat = st;
  flat.opacity = flat.size = nullptr;
  if (!rastershape(mask.data(), width, height, list, -originx, -originy, false, true, tool, flat)) return;
  uint32_t stamp = 0xFF000000u;
  for (int sh = 0; sh <= 16; sh += 8) stamp |= ((((c >> sh) & 0xFF) * 255) >> 8) << sh;
  // An opaque stamp replaces whatever lies under it, so covered pixels are just the stamp.
  for (int64_t i = 0; i < int64_t(width) * height; i++)
    if (mask[size_t(i)]) buffer[i] = stamp;
}
