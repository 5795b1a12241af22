// Pixel arrays, alpha blits, scaled writes, pixel processing and board information.
#include <cstring>
#include <mutex>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/gfxinternal.h"

using namespace platform;
using namespace platform::gfx;

namespace platform {
namespace {

// Moves pixels between caller arrays, bitmaps and rastports, and answers queries about bitmaps,
// the display mode and the board. The area calls share one path: refuse bad arguments, pass the
// geometry through clampgeom, resolve the rastport with maketarget, then visit the visible pixels
// and return their count. fetch and store convert between the array formats and ARGB, the form in
// which colours are blended. The state declared here holds the settings that the queries report
// and a log of ProcessPixelArray calls; its mutex is not held while pixels are drawn.
struct cgxstate {
  std::mutex lock;
  int64_t freevram = int64_t(256) << 20;
  ULONG modeid = DEFAULT_MODEID;
  LONG modew = 1920, modeh = 1080;
  std::vector<pixelarraycall> calls;
};
cgxstate& cstate() {
  // Allocated once and never deleted, so it can still be used while other static objects are being
  // destroyed at exit.
  static cgxstate* s = new cgxstate;
  return *s;
}

}  // namespace

void setfreevideomemory(int64_t bytes) {
  std::lock_guard g(cstate().lock);
  cstate().freevram = bytes;
}
int64_t freevideomemory() {
  std::lock_guard g(cstate().lock);
  return cstate().freevram;
}
void setdisplaymode(ULONG modeid, LONG width, LONG height) {
  std::lock_guard g(cstate().lock);
  cstate().modeid = modeid;
  cstate().modew = width;
  cstate().modeh = height;
}
// Returns a copy made under the lock, so the caller can walk it while further calls are logged.
std::vector<pixelarraycall> pixelarraycalls() {
  std::lock_guard g(cstate().lock);
  return cstate().calls;
}
void resetcybergraphics() {
  std::lock_guard g(cstate().lock);
  // These values repeat the initialisers in cgxstate and must be changed together with them.
  cstate().freevram = int64_t(256) << 20;
  cstate().modeid = DEFAULT_MODEID;
  cstate().modew = 1920;
  cstate().modeh = 1080;
  cstate().calls.clear();
}

}  // namespace platform

namespace {

inline ULONG grey(ULONG c) {
  // The weights add up to 256, so white stays 255 after the shift. Pure red gives 255 * 77 >> 8 =
  // 76. The alpha byte is ignored.
  return (((c >> 16) & 0xFF) * 77 + ((c >> 8) & 0xFF) * 150 + (c & 0xFF) * 29) >> 8;
}

// One array pixel in a format, as ARGB, and back.
ULONG fetch(const UBYTE* row, LONG x, ULONG fmt) {
  switch (fmt) {
    case RECTFMT_RGB: {
      const UBYTE* p = row + size_t(x) * 3;
      return 0xFF000000u | ULONG(p[0]) << 16 | ULONG(p[1]) << 8 | p[2];
    }
    case RECTFMT_RGBA: {
      const UBYTE* p = row + size_t(x) * 4;
      return ULONG(p[3]) << 24 | ULONG(p[0]) << 16 | ULONG(p[1]) << 8 | p[2];
    }
    case RECTFMT_LUT8: return pencolour(row[x]);
    case RECTFMT_GREY8: return 0xFF000000u | ULONG(row[x]) * 0x010101u;
    case RECTFMT_ARGB:
    default: {
      ULONG v;
      // The pixel is a ULONG in the machine's own byte order; memcpy allows rows that are not
      // aligned to 4 bytes.
      std::memcpy(&v, row + size_t(x) * 4, 4);
      return v;
    }
  }
}
// The caller passes both forms of the pixel: pen is used for LUT8 only, c for all the others. RGB
// and GREY8 drop the alpha.
void store(UBYTE* row, LONG x, ULONG fmt, ULONG c, ULONG pen) {
  switch (fmt) {
    case RECTFMT_RGB: {
      UBYTE* p = row + size_t(x) * 3;
      p[0] = UBYTE(c >> 16), p[1] = UBYTE(c >> 8), p[2] = UBYTE(c);
      break;
    }
    case RECTFMT_RGBA: {
      UBYTE* p = row + size_t(x) * 4;
      p[0] = UBYTE(c >> 16), p[1] = UBYTE(c >> 8), p[2] = UBYTE(c), p[3] = UBYTE(c >> 24);
      break;
    }
    case RECTFMT_LUT8: row[x] = UBYTE(pen); break;
    case RECTFMT_GREY8: row[x] = UBYTE(grey(c)); break;
    case RECTFMT_ARGB:
    default: std::memcpy(row + size_t(x) * 4, &c, 4); break;
  }
}
// A format numbered above RECTFMT_GREY8 is refused by the callers of this check until the limit is
// raised.
bool knownfmt(ULONG f) { return f <= RECTFMT_GREY8; }

// Calls f(bitmap x, bitmap y, rastport column offset i, row offset j) over the clipped w x h box at (x, y).
template <typename F>
ULONG eachpixel(const target& t, LONG x, LONG y, LONG w, LONG h, F&& f) {
  ULONG n = 0;
  box b = t.bounds();
  // Cuts the rows to the bounds before looping: with y = -5, h = 10 and bounds starting at 0, j
  // runs from 5 to 9.
  LONG j0 = std::max<LONG>(0, b.y0 - y), j1 = std::min<LONG>(h - 1, b.y1 - y);
  for (LONG j = j0; j <= j1; j++)
    t.span(y + j, x, x + w - 1, [&](LONG a, LONG b, LONG by) {
      // Here a and b are the ends of a visible run in bitmap coordinates, hiding the outer box b.
      // Subtracting t.ox and x turns bx back into a column of the box.
      for (LONG bx = a; bx <= b; bx++) f(bx, by, bx - t.ox - x, j);
      n += ULONG(b - a + 1);
    });
  return n;
}

// Alpha levels arrive as a full 32-bit fraction and only the top byte counts: 0x80000000 gives
// 128, while 0x000000FF gives 0.
ULONG levelof(ULONG word) { return word >> 24; }

}  // namespace

ULONG ReadPixelArray(APTR dst, LONG dx, LONG dy, LONG dstmod, RastPort* rp, LONG sx, LONG sy, LONG w, LONG h,
                     ULONG fmt) {
  if (!dst || !rp || w <= 0 || h <= 0 || dx < 0 || dy < 0 || !knownfmt(fmt)) return 0;
  clampgeom(dx, dy, sx, sy, w, h);
  target t = maketarget(rp, false);
  if (!t.valid()) return 0;
  auto* base = static_cast<UBYTE*>(dst);
  // A screen read into native pixels is one copy out of the kept composed picture.
  if (fmt == RECTFMT_ARGB && t.bm->display && t.clips.size() == 1 && !t.ox && !t.oy && dstmod % 4 == 0 &&
      reinterpret_cast<uintptr_t>(base) % 4 == 0) {
    box c = intersect(t.clips[0], {sx, sy, sx + w - 1, sy + h - 1});
    if (c.empty()) return 0;
    auto* o = reinterpret_cast<ULONG*>(base + (int64_t(dy) + (c.y0 - sy)) * dstmod) + dx + (c.x0 - sx);
    readbox(t.bm, c, o, dstmod / 4);
    return ULONG(c.x1 - c.x0 + 1) * ULONG(c.y1 - c.y0 + 1);
  }
  ULONG n = 0;
  std::vector<ULONG> row;
  box vb = t.bounds();
  for (LONG j = std::max<LONG>(0, vb.y0 - sy); j <= std::min<LONG>(h - 1, vb.y1 - sy); j++)
    t.span(sy + j, sx, sx + w - 1, [&](LONG a, LONG b, LONG by) {
      row.resize(size_t(b - a + 1));
      readbox(t.bm, {a, by, b, by}, row.data(), LONG(row.size()));
      UBYTE* out = base + (int64_t(dy) + j) * dstmod;
      for (LONG bx = a; bx <= b; bx++) {
        ULONG c = row[size_t(bx - a)];
        ULONG pen = (fmt == RECTFMT_LUT8 && !chunky(t.bm)) ? rawget(t.bm, bx, by) : (c & 0xFF);
        store(out, dx + (bx - t.ox - sx), fmt, c, pen);
      }
      n += ULONG(b - a + 1);
    });
  return n;
}

ULONG WritePixelArray(CONST_APTR src, LONG sx, LONG sy, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                      ULONG fmt) {
  if (!src || !rp || w <= 0 || h <= 0 || sx < 0 || sy < 0 || !knownfmt(fmt)) return 0;
  clampgeom(sx, sy, dx, dy, w, h);
  target t = maketarget(rp);
  if (!t.valid()) return 0;
  auto* base = static_cast<const UBYTE*>(src);
  return eachpixel(t, dx, dy, w, h, [&](LONG bx, LONG by, LONG i, LONG j) {
    const UBYTE* row = base + (int64_t(sy) + j) * srcmod;
    // LUT8 into a bitmap that is not chunky writes the pen number directly, cut to planemask.
    // Other combinations go through ARGB, where a LUT8 byte is first looked up with pencolour.
    if (fmt == RECTFMT_LUT8 && !chunky(t.bm)) rawput(t.bm, bx, by, row[sx + i] & planemask(t.bm));
    else putargb(t.bm, bx, by, fetch(row, sx + i, fmt));
  });
}

ULONG WritePixelArrayAlpha(CONST_APTR src, LONG sx, LONG sy, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG w,
                           LONG h, ULONG globalalpha) {
  if (!src || !rp || w <= 0 || h <= 0 || sx < 0 || sy < 0) return 0;
  clampgeom(sx, sy, dx, dy, w, h);
  target t = maketarget(rp);
  if (!t.valid()) return 0;
  auto* base = static_cast<const UBYTE*>(src);
  ULONG level = levelof(globalalpha);
  return eachpixel(t, dx, dy, w, h, [&](LONG bx, LONG by, LONG i, LONG j) {
    // The source is always ARGB, so there is no format argument to check.
    ULONG s = fetch(base + (int64_t(sy) + j) * srcmod, sx + i, RECTFMT_ARGB);
    putargb(t.bm, bx, by, blendover(getargb(t.bm, bx, by), s, level));
  });
}

// Shared by both scaling calls. The source is read from its top left corner, and level is used
// only when alpha is true.
static LONG scalewrite(CONST_APTR src, LONG sw, LONG sh, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG dw, LONG dh,
                       ULONG fmt, bool alpha, ULONG level) {
  if (!src || !rp || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !knownfmt(fmt)) return 0;
  clampgeom(sw, sh, dx, dy, dw, dh);
  target t = maketarget(rp);
  if (!t.valid()) return 0;
  auto* base = static_cast<const UBYTE*>(src);
  return LONG(eachpixel(t, dx, dy, dw, dh, [&](LONG bx, LONG by, LONG i, LONG j) {
    // Picks the nearest source pixel by rounding down: 2 columns scaled to 4 read 0, 0, 1, 1.
    // Since i stays below dw, si stays below sw. Both use the unclipped size, so clipping does not
    // shift the picture, and 64-bit products avoid overflow.
    LONG si = LONG(int64_t(i) * sw / dw), sj = LONG(int64_t(j) * sh / dh);
    ULONG s = fetch(base + int64_t(sj) * srcmod, si, fmt);
    putargb(t.bm, bx, by, alpha ? blendover(getargb(t.bm, bx, by), s, level) : s);
  }));
}

LONG ScalePixelArray(CONST_APTR src, LONG sw, LONG sh, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG dw, LONG dh,
                     ULONG fmt) {
  return scalewrite(src, sw, sh, srcmod, rp, dx, dy, dw, dh, fmt, false, 255);
}
LONG ScalePixelArrayAlpha(CONST_APTR src, LONG sw, LONG sh, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG dw,
                          LONG dh, ULONG globalalpha) {
  return scalewrite(src, sw, sh, srcmod, rp, dx, dy, dw, dh, RECTFMT_ARGB, true, levelof(globalalpha));
}

ULONG FillPixelArray(RastPort* rp, LONG x, LONG y, LONG w, LONG h, ULONG argb) {
  if (!rp || w <= 0 || h <= 0) return 0;
  clampgeom(x, y, w, h);
  target t = maketarget(rp);
  if (!t.valid()) return 0;
  return eachpixel(t, x, y, w, h, [&](LONG bx, LONG by, LONG, LONG) { putargb(t.bm, bx, by, argb); });
}

ULONG InvertPixelArray(RastPort* rp, LONG x, LONG y, LONG w, LONG h) {
  if (!rp || w <= 0 || h <= 0) return 0;
  clampgeom(x, y, w, h);
  target t = maketarget(rp);
  if (!t.valid()) return 0;
  return eachpixel(t, x, y, w, h, [&](LONG bx, LONG by, LONG, LONG) {
    // Chunky pixels flip their colour bits and keep alpha; other bitmaps flip the pen bits within
    // planemask, so the resulting colour depends on the palette.
    if (chunky(t.bm)) putargb(t.bm, bx, by, getargb(t.bm, bx, by) ^ 0x00FFFFFF);
    else rawput(t.bm, bx, by, rawget(t.bm, bx, by) ^ planemask(t.bm));
  });
}

ULONG ReadRGBPixel(RastPort* rp, LONG x, LONG y) {
  if (!rp) return 0;
  clampgeom(x, y);
  target t = maketarget(rp, false);
  if (!t.valid() || !t.inside(x, y)) return 0;
  ULONG c = 0;
  readbox(t.bm, {x + t.ox, y + t.oy, x + t.ox, y + t.oy}, &c, 1);
  return c;
}

LONG WriteRGBPixel(RastPort* rp, LONG x, LONG y, ULONG argb) {
  if (!rp) return -1;
  clampgeom(x, y);
  target t = maketarget(rp);
  if (!t.valid() || !t.inside(x, y)) return -1;
  putargb(t.bm, x + t.ox, y + t.oy, argb);
  t.touch({x + t.ox, y + t.oy, x + t.ox, y + t.oy});
  return 0;
}

static ULONG alphablit(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                       const TagItem* tags) {
  if (!src || !rp || w <= 0 || h <= 0) return 0;
  clampgeom(sx, sy, dx, dy, w, h);
  // Without tags the blend runs at full level.
  ULONG level = 255, mode = 0;
  walktags(tags, [&](ULONG tag, IPTR data) {
    if (tag == BLTBMA_MixLevel) level = levelof(ULONG(data));
    else if (tag == BLTBMA_Mode) mode = ULONG(data);
  });
  // Read the visible source first: source and destination may share a bitmap.
  box r = intersect(bmbox(src), {sx, sy, sx + w - 1, sy + h - 1});
  if (r.empty()) return 0;
  // The destination moves by what was cut from the source, which has to happen before sx and sy
  // are overwritten. With sx = -2 and w = 10, r.x0 is 0, dx grows by 2 and w becomes 8.
  dx += r.x0 - sx, dy += r.y0 - sy, sx = r.x0, sy = r.y0;
  w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
  std::vector<ULONG> pix(size_t(w) * h, 0);
  std::vector<char> have(size_t(w) * h, 0);
  // This snapshot is what keeps an overlapping blit correct: without it, pixels already blended
  // could be read again as source.
  readbox(src, r, &pix[size_t(r.y0 - sy) * w + (r.x0 - sx)], w);
  for (LONG y = r.y0; y <= r.y1; y++)
    std::fill(&have[size_t(y - sy) * w + (r.x0 - sx)], &have[size_t(y - sy) * w + (r.x1 - sx)] + 1, 1);
  target t = maketarget(rp);
  if (!t.valid()) return 0;
  return eachpixel(t, dx, dy, w, h, [&](LONG bx, LONG by, LONG i, LONG j) {
    size_t k = size_t(j) * w + i;
    if (!have[k]) return;
    putargb(t.bm, bx, by, blendover(getargb(t.bm, bx, by), pix[k], level, mode == 3));
  });
}

ULONG BltBitMapRastPortAlpha(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                             const TagItem* tags) {
  return alphablit(src, sx, sy, rp, dx, dy, w, h, tags);
}

ULONG BltBitMapAlpha(const BitMap* src, LONG sx, LONG sy, BitMap* dst, LONG dx, LONG dy, LONG w, LONG h,
                     const TagItem* tags) {
  // alphablit tests only the rastport pointer, so a null bitmap has to be stopped here.
  if (!dst) return 0;
  // A temporary rastport around the bitmap lets both blits share one routine; it lives only for
  // this call.
  RastPort rp;
  rp.BitMap = dst;
  return alphablit(src, sx, sy, &rp, dx, dy, w, h, tags);
}

ULONG ProcessPixelArray(RastPort* rp, LONG x, LONG y, LONG w, LONG h, ULONG op, LONG value, const TagItem*) {
  {
    std::lock_guard g(cstate().lock);
    // Logged before any check and with the caller's own numbers, so refused calls and unclamped
    // boxes are recorded too. The block ends the lock before drawing starts.
    cstate().calls.push_back({op, value, x, y, w, h});
  }
  if (!rp || w <= 0 || h <= 0) return 0;
  clampgeom(x, y, w, h);
  target t = maketarget(rp);
  // The operations work on colour channels, so a bitmap that is not chunky is left alone and 0 is
  // returned.
  if (!t.valid() || !chunky(t.bm)) return 0;
  // Runs fn on blue, green and red in that order (shifts 0, 8, 16) and keeps alpha. fn has to
  // return 0 to 255, as a larger result would spill into the next channel.
  auto perchannel = [](ULONG c, auto fn) {
    ULONG out = c & 0xFF000000;
    for (int sh = 0; sh < 24; sh += 8) out |= ULONG(fn(LONG((c >> sh) & 0xFF), sh)) << sh;
    return out;
  };
  ULONG v = ULONG(value);
  return eachpixel(t, x, y, w, h, [&](LONG bx, LONG by, LONG, LONG) {
    ULONG c = getargb(t.bm, bx, by), o = c;
    switch (op) {
      case POP_BRIGHTEN: o = perchannel(c, [&](LONG ch, int) { return std::min<LONG>(ch + value, 255); }); break;
      case POP_DARKEN: o = perchannel(c, [&](LONG ch, int) { return std::max<LONG>(ch - value, 0); }); break;
      case POP_SETALPHA: o = (c & 0x00FFFFFF) | ((v & 0xFF) << 24); break;
      case POP_TINT: {
        LONG ta = LONG(v >> 24);
        // The top byte of value is the strength. Channel 100 with tint 200 at strength 128 gives
        // 100 + 100 * 128 / 255 = 150; strength 0 keeps the pixel and 255 replaces its colour.
        o = perchannel(c, [&](LONG ch, int sh) { return ch + (LONG((v >> sh) & 0xFF) - ch) * ta / 255; });
        break;
      }
      case POP_COLOR2GREY: o = (c & 0xFF000000) | grey(c) * 0x010101u; break;
      case POP_NEGATIVE: o = c ^ 0x00FFFFFF; break;
      // An unknown operation writes each pixel back as it was read, and those pixels still count
      // in the result.
      default: break;
    }
    putargb(t.bm, bx, by, o);
  });
}

ULONG GetCyberMapAttr(const BitMap* bm, ULONG attr) {
  if (!bm) return 0;
  bool ck = chunky(bm);
  // Answered before the chunky test because it is the one question that applies to both kinds of
  // bitmap; the rest return 0 unless the bitmap is chunky.
  if (attr == CYBRMATTR_ISCYBERGFX) return ck ? TRUE : FALSE;
  if (!ck) return 0;
  switch (attr) {
    // Reported in bytes: a stride of 320 gives 1280.
    case CYBRMATTR_XMOD: return ULONG(bm->stride) * 4;
    case CYBRMATTR_BPPIX: return 4;
    case CYBRMATTR_DEPTH: return 32;
    case CYBRMATTR_PIXFMT: return PIXFMT_ARGB32;
    case CYBRMATTR_WIDTH: return ULONG(bm->width);
    case CYBRMATTR_HEIGHT: return ULONG(bm->height);
    case CYBRMATTR_ISLINEARMEM: return TRUE;
    default: return 0;
  }
}

BOOL IsCyberModeID(ULONG modeid) {
  std::lock_guard g(cstate().lock);
  // Just one mode is known at a time, the one last given to setdisplaymode or the default.
  return modeid == cstate().modeid;
}

ULONG GetCyberIDAttr(ULONG attr, ULONG modeid) {
  std::lock_guard g(cstate().lock);
  if (modeid != cstate().modeid) return 0;
  switch (attr) {
    case CYBRIDATTR_PIXFMT: return PIXFMT_ARGB32;
    case CYBRIDATTR_WIDTH: return ULONG(cstate().modew);
    case CYBRIDATTR_HEIGHT: return ULONG(cstate().modeh);
    case CYBRIDATTR_DEPTH: return 32;
    case CYBRIDATTR_BPPIX: return 4;
    default: return 0;
  }
}

ULONG GetBoardDataTagList(ULONG board, const TagItem* tags) {
  if (board != 0) return 0;
  // Read once, so all tags in the list see the same figure. freevideomemory takes the mutex itself
  // and must not be called with it held.
  int64_t freemem = freevideomemory();
  ULONG n = 0;
  walktags(tags, [&](ULONG tag, IPTR data) {
    auto* out = reinterpret_cast<IPTR*>(data);
    // A tag with a null pointer is skipped and not counted; the result is the number of values
    // written. A negative free memory figure likewise leaves its tag unanswered.
    if (!out) return;
    if (tag == BOARDINFO_BoardCount) {
      *out = 1;
      n++;
    } else if (tag == BOARDINFO_FreeMemory && freemem >= 0) {
      *out = IPTR(freemem);
      n++;
    }
  });
  return n;
}
