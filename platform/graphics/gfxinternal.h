// Shared inside the display libraries: pixel access, clipping targets, blends and tag walking.
#pragma once

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/layers/layers.h"
#include "platform/utility/utility.h"

namespace platform::gfx {

struct box {
  LONG x0, y0, x1, y1;  // inclusive
  bool empty() const { return x1 < x0 || y1 < y0; }
};
inline box intersect(const box& a, const box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Tag lists through utility's NextTagItem; the variadic forms' pairs become a TagItem array.
template <typename F>
void walktags(const TagItem* list, F&& f) {
  const TagItem* state = list;
  while (const TagItem* t = NextTagItem(&state)) f(ULONG(t->ti_Tag), t->ti_Data);
}
inline std::vector<TagItem> pairstotags(const IPTR* pairs) {
  std::vector<TagItem> v;
  for (; pairs[0] != TAG_DONE; pairs += 2) v.push_back({Tag(pairs[0]), pairs[1]});
  v.push_back({TAG_DONE, 0});
  return v;
}
inline const TagItem* astags(const std::vector<TagItem>& v) { return v.data(); }

// Caller geometry is clamped to +-2^28 at every entry, so sums of a few terms stay in range.
constexpr LONG GEOM_LIMIT = LONG(1) << 28;
template <typename... T>
inline void clampgeom(T&... v) {
  ((v = std::clamp<LONG>(v, -GEOM_LIMIT, GEOM_LIMIT)), ...);
}

inline bool chunky(const BitMap* bm) { return bm->kflags & BMKF_CHUNKY; }
inline LONG bmwidth(const BitMap* bm) { return bm->width ? bm->width : bm->BytesPerRow * 8; }
inline LONG bmheight(const BitMap* bm) { return bm->height ? bm->height : bm->Rows; }
inline box bmbox(const BitMap* bm) { return {0, 0, bmwidth(bm) - 1, bmheight(bm) - 1}; }
inline ULONG planemask(const BitMap* bm) { return bm->Depth >= 8 ? 0xFF : (1u << bm->Depth) - 1; }

// Raw pixel of a bitmap (no composing); bounds are the caller's. Chunky: ARGB; planar: pen.
ULONG rawget(const BitMap* bm, LONG x, LONG y);
void rawput(BitMap* bm, LONG x, LONG y, ULONG v);
// The same as ARGB (planar pens through the palette) and from ARGB (planar: the blue byte as pen).
inline ULONG getargb(const BitMap* bm, LONG x, LONG y) {
  return chunky(bm) ? bm->pixels[size_t(y) * bm->stride + x] : pencolour(rawget(bm, x, y));
}
inline void putargb(BitMap* bm, LONG x, LONG y, ULONG c) {
  if (chunky(bm)) bm->pixels[size_t(y) * bm->stride + x] = c;
  else rawput(bm, x, y, c & 0xFF);
}

// Reads a box (bitmap coordinates, inside the bitmap) as ARGB into out with a stride in pixels;
// a display bitmap gives its composed picture.
void readbox(const BitMap* bm, const box& b, ULONG* out, LONG stride);

// Where a rastport's drawing goes: bitmap coordinate = rastport coordinate + (ox, oy); clips are
// disjoint boxes in bitmap coordinates. Holds the LayerInfo's data lock while alive. A target made
// for writing records the bitmap box its spans (and touch()) reached and marks it as damage when it
// ends (platform::damagebitmap); one made for reading marks nothing.
struct target {
  BitMap* bm = nullptr;
  LONG ox = 0, oy = 0;
  std::vector<box> clips;
  std::unique_lock<std::recursive_mutex> guard;
  bool write = true;
  mutable box touched{0, 0, -1, -1};

  target() = default;
  target(target&& o) noexcept
      : bm(o.bm), ox(o.ox), oy(o.oy), clips(std::move(o.clips)), guard(std::move(o.guard)), write(o.write),
        touched(o.touched) {
    o.bm = nullptr;
    o.touched = {0, 0, -1, -1};
  }
  target& operator=(target&&) = delete;
  ~target() {
    if (write && bm && !touched.empty()) platform::damagebitmap(bm, touched.x0, touched.y0, touched.x1, touched.y1);
  }
  // Records a bitmap box as written.
  void touch(const box& b) const {
    if (b.empty() || !write) return;
    touched = touched.empty() ? b
                              : box{std::min(touched.x0, b.x0), std::min(touched.y0, b.y0), std::max(touched.x1, b.x1),
                                    std::max(touched.y1, b.y1)};
  }
  bool valid() const { return bm && !clips.empty(); }
  // Calls f(bitmap x0, x1, y) for every clipped piece of the rastport span.
  template <typename F>
  void span(LONG y, LONG x0, LONG x1, F&& f) const {
    LONG by = y + oy;
    for (const box& c : clips) {
      if (by < c.y0 || by > c.y1) continue;
      LONG a = std::max(x0 + ox, c.x0), b = std::min(x1 + ox, c.x1);
      if (a <= b) {
        touch({a, by, b, by});
        f(a, b, by);
      }
    }
  }
  // The bounding box of the clips in rastport coordinates (empty when there are none).
  box bounds() const {
    if (clips.empty()) return {0, 0, -1, -1};
    box b = clips[0];
    for (const box& c : clips) b = {std::min(b.x0, c.x0), std::min(b.y0, c.y0), std::max(b.x1, c.x1), std::max(b.y1, c.y1)};
    return {b.x0 - ox, b.y0 - oy, b.x1 - ox, b.y1 - oy};
  }
  bool inside(LONG x, LONG y) const {  // rastport coordinates
    LONG bx = x + ox, by = y + oy;
    for (const box& c : clips)
      if (bx >= c.x0 && bx <= c.x1 && by >= c.y0 && by <= c.y1) return true;
    return false;
  }
};
// write FALSE: the caller only reads, and nothing is marked as damage.
target maketarget(RastPort* rp, bool write = true);

// The per-channel lerp of the alpha-blend tag: D' = (S*a + D*(255-a) + 127) / 255 on all four channels,
// S's alpha channel taken as 255.
inline ULONG lerp(ULONG d, ULONG s, ULONG a) {
  if (a >= 255) return s;
  if (a == 0) return d;
  // The colour's own alpha is already in a: its alpha channel lerps towards 255, as source-over does.
  ULONG out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    ULONG sc = sh == 24 ? 255 : (s >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
    out |= ((sc * a + dc * (255 - a) + 127) / 255) << sh;
  }
  return out;
}
// Straight-alpha source-over of the pixel-array calls (see cybergraphics.h); level 0..255.
inline ULONG blendover(ULONG d, ULONG s, ULONG level, bool keepdstalpha = false) {
  ULONG a = (s >> 24) * level / 255;
  ULONG dA = d >> 24;
  if (a == 255 && !keepdstalpha) return s;
  if (a == 0) return d;
  if (dA == 255) {  // over opaque: outA = 255 and Cd*dA*(255-a)/255 = Cd*(255-a) exactly
    ULONG out = 0;
    for (int sh = 0; sh < 24; sh += 8)
      out |= ((((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) / 255) << sh;
    return out | (keepdstalpha ? d & 0xFF000000 : 0xFF000000);
  }
  ULONG outA = a + dA - a * dA / 255;
  if (outA == 0) return keepdstalpha ? d : 0;
  ULONG out = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    ULONG cs = (s >> sh) & 0xFF, cd = (d >> sh) & 0xFF;
    ULONG c = (cs * a + cd * dA * (255 - a) / 255) / outA;
    out |= std::min<ULONG>(c, 255) << sh;
  }
  return out | ((keepdstalpha ? dA : outA) << 24);
}

// How a rastport's current state writes one pixel: paint(old, coverage) -> new.
struct paintmode {
  enum kind { verbatim, blend, complement } how = verbatim;
  ULONG value = 0;   // ARGB (chunky) or pen (planar)
  ULONG mask = 0xFF; // planar complement mask
  bool planar = false;
  bool penlerp = false;  // pen-mode text: lerp by coverage
  ULONG apply(ULONG old, ULONG cov = 255) const {
    switch (how) {
      case complement:
        if (cov < 128) return old;
        return planar ? (old ^ mask) : (old ^ 0x00FFFFFF);
      case blend: {
        if (planar) return cov >= 128 ? value : old;
        ULONG a = ((value >> 24) * cov + 127) / 255;
        return lerp(old, value, a);
      }
      case verbatim:
      default:
        if (penlerp && !planar) return lerp(old, value, cov);
        return cov >= 128 ? value : old;
    }
  }
};
paintmode foreground(const RastPort* rp, const BitMap* bm);
paintmode background(const RastPort* rp, const BitMap* bm);

// Writes a rastport span with a mode (coverage 255).
void fillspan(const target& t, const paintmode& m, LONG y, LONG x0, LONG x1);

// Minterm over whole words: bits 0x80 s&d, 0x40 s&~d, 0x20 ~s&d, 0x10 ~s&~d.
inline ULONG minterm(ULONG mt, ULONG s, ULONG d) {
  ULONG r = 0;
  if (mt & 0x80) r |= s & d;
  if (mt & 0x40) r |= s & ~d;
  if (mt & 0x20) r |= ~s & d;
  if (mt & 0x10) r |= ~s & ~d;
  return r;
}

}  // namespace platform::gfx
