// Bitmaps, raw pixel access, rastport targets, the palette, frames, blits and scaling.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/exec/faults.h"
#include "platform/graphics/gfxinternal.h"
#include "platform/timer/clock.h"

namespace platform {
namespace {

// Allocates bitmaps in two layouts, bit planes and chunky 32-bit pixels, and copies and scales
// between them. rawget and rawput hide the layout for single pixels, while readbox delivers ARGB
// and leaves bitmaps with a display to readcomposed. Rastport drawing goes through maketarget,
// which turns a rastport into a bitmap, an offset and clip boxes, and carries the lock with them.
// Blits clip their geometry first and then combine pixels by minterm. Palette, frame hook and
// counters sit in one shared state made on first use.
struct gfxstate {
  std::mutex lock;
  ULONG palette[256];
  framehook hook = nullptr;
  // Atomic because WaitTOF and framecount use it without taking the lock.
  std::atomic<uint64_t> frames{0};
  uint64_t badblits = 0;
  bltrecord lastbad{};
};

void defaultpalette(ULONG* p) {
  static const ULONG first[8] = {0xFFAAAAAA, 0xFF000000, 0xFFFFFFFF, 0xFF6688BB,
                                 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  // Pens from 8 up form a grey ramp: pen 0x80 becomes 0xFF808080.
  for (int i = 0; i < 256; i++) p[i] = i < 8 ? first[i] : 0xFF000000u | (ULONG(i) * 0x010101u);
}

gfxstate& state() {
  // The initialiser of a function static runs once even with several threads, so no caller sees
  // the palette before it is filled.
  static gfxstate* s = [] {
    auto* n = new gfxstate;
    defaultpalette(n->palette);
    return n;
  }();
  return *s;
}

}  // namespace

// The pen wraps at 256, so pen 257 sets entry 1 and the index stays inside the table.
void setpencolour(ULONG pen, ULONG argb) { state().palette[pen & 0xFF] = argb; }
ULONG pencolour(ULONG pen) { return state().palette[pen & 0xFF]; }
void setframehook(framehook hook) {
  std::lock_guard g(state().lock);
  state().hook = hook;
}
uint64_t framecount() { return state().frames.load(); }
uint64_t outofrangeblits() {
  std::lock_guard g(state().lock);
  return state().badblits;
}
const bltrecord* lastoutofrangeblit() {
  std::lock_guard g(state().lock);
  // The pointer refers to the shared record, so a later bad blit or a reset changes what the
  // caller reads through it.
  return state().badblits ? &state().lastbad : nullptr;
}
void resetfonts();
void resetgraphics() {
  gfxstate& s = state();
  std::lock_guard g(s.lock);
  defaultpalette(s.palette);
  s.hook = nullptr;
  s.frames = 0;
  s.badblits = 0;
  s.lastbad = {};
}

static void recordbadblit(LONG sx, LONG sy, LONG dx, LONG dy, LONG w, LONG h) {
  std::lock_guard g(state().lock);
  state().badblits++;
  state().lastbad = {sx, sy, dx, dy, w, h};
}

}  // namespace platform

using namespace platform;
using namespace platform::gfx;

// ---- bitmaps -------------------------------------------------------------------------------------------

void InitBitMap(BitMap* bm, LONG depth, LONG width, LONG height) {
  if (!bm) return;
  // The planar form has at most eight planes, so a greater depth is cut to 8.
  bm->Depth = UBYTE(std::clamp<LONG>(depth, 0, 8));
  // Rows are padded to whole 16-pixel words: a width of 16 gives 2 bytes and 17 gives 4. The exact
  // width is kept separately below.
  bm->BytesPerRow = UWORD(((std::max<LONG>(width, 0) + 15) >> 4) << 1);
  bm->Rows = UWORD(std::max<LONG>(height, 0));
  bm->Flags = 0;
  bm->pad = 0;
  bm->kflags = 0;
  bm->width = std::max<LONG>(width, 0);
  bm->height = std::max<LONG>(height, 0);
  // Planes is not touched here; whoever sets up the bitmap supplies the plane pointers.
  bm->pixels = nullptr;
  bm->stride = 0;
  bm->display = nullptr;
}

namespace {
std::atomic<uint64_t> bitmapsmade{0};
}

uint64_t platform::livebitmaps() { return bitmapsmade.load(); }

BitMap* AllocBitMap(LONG width, LONG height, LONG depth, ULONG flags, const BitMap* friendbm) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || depth <= 0 || depth > 32) return nullptr;
  if (faultpoint("AllocBitMap")) return nullptr;
  // More than eight bits do not fit the planar form, so such depths become chunky whatever the
  // flags say.
  bool isChunky = depth > 8 || (flags & BMF_SPECIALFMT);
  if (friendbm && chunky(friendbm)) isChunky = true;  // a friend gives its format
  auto* bm = new (std::nothrow) BitMap;
  if (!bm) return nullptr;
  if (isChunky) {
    uint64_t n = uint64_t(width) * uint64_t(height);
    // Zeroed memory makes a new bitmap start with all pixels 0, as the planes below do.
    bm->pixels = static_cast<ULONG*>(std::calloc(n, sizeof(ULONG)));
    if (!bm->pixels) {
      delete bm;
      return nullptr;
    }
    bm->kflags = BMKF_CHUNKY | BMKF_OWNED;
    // A chunky bitmap reports depth 32 even when fewer bits were asked for.
    bm->Depth = 32;
    bm->stride = width;
    // Capped to fit 16 bits: a width of 20000 would need 80000 and is stored as 65535. Pixel
    // access uses stride, which holds the true row length.
    bm->BytesPerRow = UWORD(std::min<uint64_t>(uint64_t(width) * 4, 0xFFFF));
    bm->Rows = UWORD(height);
    bm->width = width;
    bm->height = height;
  } else {
    InitBitMap(bm, depth, width, height);
    bm->kflags = BMKF_OWNED;
    size_t plane = size_t(bm->BytesPerRow) * size_t(height);
    for (LONG i = 0; i < depth; i++) {
      bm->Planes[i] = static_cast<PLANEPTR>(std::calloc(plane, 1));
      if (!bm->Planes[i]) {
        // Planes 0 to i - 1 were already allocated and must go before the record that points at
        // them.
        for (LONG j = 0; j < i; j++) std::free(bm->Planes[j]);
        delete bm;
        return nullptr;
      }
    }
  }
  bm->Flags = UBYTE(flags & 0xFF);
  // Counted after the last step that can fail, so each successful allocation is matched by one
  // decrement in FreeBitMap.
  ++bitmapsmade;
  return bm;
}

void FreeBitMap(BitMap* bm) {
  if (!bm) return;
  // InitBitMap leaves kflags at 0, so a record set up by the caller is ignored here and its memory
  // stays with the caller.
  if (!(bm->kflags & BMKF_OWNED)) return;
  --bitmapsmade;
  if (chunky(bm)) std::free(bm->pixels);
  else
    for (int i = 0; i < bm->Depth && i < 8; i++) std::free(bm->Planes[i]);
  delete bm;
}

ULONG GetBitMapAttr(const BitMap* bm, ULONG attr) {
  if (!bm) return 0;
  switch (attr) {
    case BMA_WIDTH: return ULONG(bmwidth(bm));
    case BMA_HEIGHT: return ULONG(bmheight(bm));
    case BMA_DEPTH: return chunky(bm) ? 32 : bm->Depth;
    case BMA_FLAGS: return bm->Flags | (chunky(bm) ? BMF_SPECIALFMT : 0);
    default: return 0;
  }
}

PLANEPTR AllocRaster(ULONG width, ULONG height) {
  if (width == 0 || height == 0 || width > 32767 || height > 32767) return nullptr;
  if (faultpoint("AllocRaster")) return nullptr;
  return static_cast<PLANEPTR>(std::calloc(RASSIZE(width, height), 1));
}
void FreeRaster(PLANEPTR p, ULONG, ULONG) { std::free(p); }

namespace platform::gfx {

// Returns ARGB for a chunky bitmap and a pen number for a planar one. Coordinates are not checked,
// so callers must clip first.
ULONG rawget(const BitMap* bm, LONG x, LONG y) {
  if (chunky(bm)) return bm->pixels[size_t(y) * bm->stride + x];
  size_t off = size_t(y) * bm->BytesPerRow + (x >> 3);
  // The leftmost pixel is the top bit: x = 10 lies in byte 1 under bit 0x20. Plane i supplies bit
  // i of the pen, and a missing plane reads as 0.
  UBYTE bit = UBYTE(0x80 >> (x & 7));
  ULONG v = 0;
  for (int i = 0; i < bm->Depth && i < 8; i++)
    if (bm->Planes[i] && (bm->Planes[i][off] & bit)) v |= 1u << i;
  return v;
}

void rawput(BitMap* bm, LONG x, LONG y, ULONG v) {
  if (chunky(bm)) {
    bm->pixels[size_t(y) * bm->stride + x] = v;
    return;
  }
  size_t off = size_t(y) * bm->BytesPerRow + (x >> 3);
  UBYTE bit = UBYTE(0x80 >> (x & 7));
  for (int i = 0; i < bm->Depth && i < 8; i++) {
    if (!bm->Planes[i]) continue;
    // Both cases are written, since a clear pen bit has to erase what the plane held before.
    if (v & (1u << i)) bm->Planes[i][off] |= bit;
    else bm->Planes[i][off] &= UBYTE(~bit);
  }
}

// The box includes its last row and column, and stride counts pixels of out. Planar pens are
// converted through the palette, so the result is ARGB for either layout.
void readbox(const BitMap* bm, const box& b, ULONG* out, LONG stride) {
  if (b.empty()) return;
  if (bm->display) {
    readcomposed(bm->display, bm, b.x0, b.y0, b.x1, b.y1, out, stride);
    return;
  }
  for (LONG y = b.y0; y <= b.y1; y++) {
    ULONG* o = out + size_t(y - b.y0) * stride;
    if (chunky(bm)) std::memcpy(o, bm->pixels + size_t(y) * bm->stride + b.x0, size_t(b.x1 - b.x0 + 1) * 4);
    else
      for (LONG x = b.x0; x <= b.x1; x++) o[x - b.x0] = pencolour(rawget(bm, x, y));
  }
}

// Resolves a rastport to a bitmap, the offset ox/oy from rastport to bitmap coordinates, and clip
// boxes in bitmap coordinates. The early returns leave the clip list empty, so callers check
// valid() before drawing.
target maketarget(RastPort* rp, bool write) {
  target t;
  t.write = write;
  if (!rp) return t;
  Layer* l = rp->Layer;
  if (l) {
    // The lock moves into the returned target and is held for as long as the caller keeps that
    // target.
    if (l->LayerInfo) t.guard = std::unique_lock(l->LayerInfo->datalock);
    LONG lw = l->bounds.MaxX - l->bounds.MinX + 1, lh = l->bounds.MaxY - l->bounds.MinY + 1;
    box base;
    if (l->SuperBitMap) {
      t.bm = l->SuperBitMap;
      // A super bitmap is addressed from its own origin, so no layer offset is set and the box
      // starts at 0,0.
      base = intersect({0, 0, lw - 1, lh - 1}, bmbox(t.bm));
    } else {
      t.bm = rp->BitMap;
      if (!t.bm) return t;
      t.ox = l->bounds.MinX;
      t.oy = l->bounds.MinY;
      base = intersect({l->bounds.MinX, l->bounds.MinY, l->bounds.MaxX, l->bounds.MaxY}, bmbox(t.bm));
    }
    if (base.empty()) return t;
    if (l->ClipRegion) {
      const Region* r = l->ClipRegion;
      for (const RegionRectangle* rr = r->RegionRectangle; rr; rr = rr->Next) {
        // Rectangles are relative to the region's bounds, and those to the layer: a rectangle at 2
        // in a region at 10 in a layer at 100 starts at column 112.
        box c{rr->bounds.MinX + r->bounds.MinX + t.ox, rr->bounds.MinY + r->bounds.MinY + t.oy,
              rr->bounds.MaxX + r->bounds.MinX + t.ox, rr->bounds.MaxY + r->bounds.MinY + t.oy};
        // Pieces outside the layer or the bitmap are dropped, so a region that misses both leaves
        // nothing to draw.
        c = intersect(c, base);
        if (!c.empty()) t.clips.push_back(c);
      }
    } else {
      t.clips.push_back(base);
    }
  } else {
    t.bm = rp->BitMap;
    if (!t.bm) return t;
    if (t.bm->display) t.guard = std::unique_lock(t.bm->display->datalock);
    box b = bmbox(t.bm);
    if (!b.empty()) t.clips.push_back(b);
  }
  // A chunky bitmap without pixel memory loses its clips, which keeps the drawing code from
  // writing through the null pointer.
  if (t.bm && chunky(t.bm) && !t.bm->pixels) t.clips.clear();
  return t;
}

}  // namespace platform::gfx

// ---- frames --------------------------------------------------------------------------------------------

ULONG GetVPModeID(const ViewPort* vp) { return vp ? vp->modeid : INVALID_ID; }

void WaitTOF() {
  framehook h;
  {
    std::lock_guard g(state().lock);
    // The hook is copied under the lock but called without it, so a hook may itself use functions
    // that take this lock.
    h = state().hook;
  }
  if (h) {
    h();
  } else {
    constexpr uint64_t frame = 20000;  // 50 Hz
    // Waits for the next multiple of 20000: at 45000 it waits until 60000, and exactly at 60000
    // until 80000. The empty mask means that no signal cuts the wait short.
    platform::waituntil((platform::now() / frame + 1) * frame, 0);
  }
  state().frames++;
}
void WaitBOVP(ViewPort*) { WaitTOF(); }

// ---- blits ---------------------------------------------------------------------------------------------

namespace {

// Copies a w x h box from src (ARGB through readbox, or raw pens when both are planar) into the
// rastport-free destination bitmap with the minterm; both boxes already clipped.
void blitboxes(const BitMap* src, LONG sx, LONG sy, BitMap* dst, LONG dx, LONG dy, LONG w, LONG h, ULONG mt,
               const std::vector<box>* dclips, const UBYTE* mask, LONG maskbpr, LONG mx, LONG my) {
  if (w <= 0 || h <= 0) return;
  // Pens are combined directly when both sides are planar. In other cases both sides go through
  // ARGB, since a pen number and a colour cannot be mixed in a minterm.
  bool pens = !chunky(src) && !chunky(dst) && !src->display;
  if (mt == 0xC0 && !mask && chunky(src) && chunky(dst) && !src->display) {
    // A plain copy between ARGB bitmaps: whole runs per row and clip (the clips are disjoint).
    auto run = [&](LONG j, LONG a, LONG b) {
      // a and b are destination columns; the source column follows from the distance to dx. With
      // sx 5, dx 20 and a 23 the run starts at source column 8. memmove is needed because source
      // and destination may overlap within a row.
      memmove(dst->pixels + size_t(dy + j) * dst->stride + a, src->pixels + size_t(sy + j) * src->stride + sx + (a - dx),
              size_t(b - a + 1) * 4);
    };
    for (LONG j = 0; j < h; j++) {
      const LONG ty = dy + j;
      if (!dclips) {
        run(j, dx, dx + w - 1);
        continue;
      }
      for (const box& c : *dclips)
        if (ty >= c.y0 && ty <= c.y1 && std::max(dx, c.x0) <= std::min(dx + w - 1, c.x1))
          run(j, std::max(dx, c.x0), std::min(dx + w - 1, c.x1));
    }
    return;
  }
  // A whole source row is buffered before any of it is written, so a sideways shift within one
  // bitmap reads the old pixels.
  std::vector<ULONG> row(static_cast<size_t>(w));
  for (LONG j = 0; j < h; j++) {
    LONG ty = dy + j;
    if (pens) {
      for (LONG i = 0; i < w; i++) row[i] = rawget(src, sx + i, sy + j);
    } else {
      readbox(src, {sx, sy + j, sx + w - 1, sy + j}, row.data(), w);
    }
    for (LONG i = 0; i < w; i++) {
      LONG tx = dx + i;
      if (dclips) {
        bool in = false;
        for (const box& c : *dclips)
          if (tx >= c.x0 && tx <= c.x1 && ty >= c.y0 && ty <= c.y1) {
            in = true;
            break;
          }
        if (!in) continue;
      }
      if (mask) {
        LONG mxx = mx + i, myy = my + j;
        // Mask bits are laid out like a plane: column 9 is bit 0x40 of byte 1. A clear bit leaves
        // the destination pixel as it was.
        if (!(mask[size_t(myy) * maskbpr + (mxx >> 3)] & (0x80 >> (mxx & 7)))) continue;
      }
      ULONG s = row[i];
      if (pens) {
        ULONG d = rawget(dst, tx, ty);
        // Cuts the result to the destination's planes, as a minterm can set bits above its depth.
        rawput(dst, tx, ty, minterm(mt, s, d) & planemask(dst));
      } else {
        ULONG d = getargb(dst, tx, ty);
        putargb(dst, tx, ty, mt == 0xC0 ? s : minterm(mt, s, d));
      }
    }
  }
}

// Clips a source box against the source bitmap and a destination box, shifting both.
bool clippair(const box& sb, LONG& sx, LONG& sy, LONG& dx, LONG& dy, LONG& w, LONG& h, const box& db) {
  // All limits are expressed in source coordinates. With sx 0, dx -5, w 10 and a destination
  // starting at 0, x0 becomes 5 and x1 stays 9, so dx ends at 0 and w at 5.
  LONG x0 = std::max({sx, sb.x0, sx + (db.x0 - dx)});
  LONG y0 = std::max({sy, sb.y0, sy + (db.y0 - dy)});
  LONG x1 = std::min({sx + w - 1, sb.x1, sx + (db.x1 - dx)});
  LONG y1 = std::min({sy + h - 1, sb.y1, sy + (db.y1 - dy)});
  if (x1 < x0 || y1 < y0) return false;
  // The destination moves by the same amount as the source, and this must come before sx is
  // overwritten.
  dx += x0 - sx;
  dy += y0 - sy;
  sx = x0;
  sy = y0;
  w = x1 - x0 + 1;
  h = y1 - y0 + 1;
  return true;
}

}  // namespace

LONG BltBitMap(const BitMap* src, LONG sx, LONG sy, BitMap* dst, LONG dx, LONG dy, LONG w, LONG h, ULONG minterm,
               ULONG mask, APTR) {
  if (!src || !dst || w <= 0 || h <= 0) return 0;
  clampgeom(sx, sy, dx, dy, w, h);
  box sb = bmbox(src), db = bmbox(dst);
  if (sx < 0 || sy < 0 || sx + w - 1 > sb.x1 || sy + h - 1 > sb.y1 || dx < 0 || dy < 0 || dx + w - 1 > db.x1 ||
      dy + h - 1 > db.y1)
    recordbadblit(sx, sy, dx, dy, w, h);
  // A blit that was just recorded as out of range still goes ahead with the part that fits.
  if (!clippair(sb, sx, sy, dx, dy, w, h, db)) return 0;
  std::unique_lock<std::recursive_mutex> g;
  if (dst->display) g = std::unique_lock(dst->display->datalock);
  blitboxes(src, sx, sy, dst, dx, dy, w, h, minterm & 0xF0, nullptr, nullptr, 0, 0, 0);
  platform::damagebitmap(dst, dx, dy, dx + w - 1, dy + h - 1);
  // w and h were reduced by clippair, so this is the pixel count after clipping.
  return LONG(w) * h;
}

static void blitrp(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h, ULONG mt,
                   const UBYTE* mask) {
  if (!src || !rp || w <= 0 || h <= 0) return;
  clampgeom(sx, sy, dx, dy, w, h);
  target t = maketarget(rp);
  if (!t.valid()) return;
  // Clip against the union of the clips' bounding box and the source; clips decide pixel by pixel.
  box all = t.clips[0];
  for (const box& c : t.clips) all = {std::min(all.x0, c.x0), std::min(all.y0, c.y0), std::max(all.x1, c.x1),
                                      std::max(all.y1, c.y1)};
  // The rastport position becomes a bitmap position, matching the coordinates of the clip boxes.
  LONG bdx = dx + t.ox, bdy = dy + t.oy;
  if (!clippair(bmbox(src), sx, sy, bdx, bdy, w, h, all)) return;
  // The mask is taken to have the source's row length. A chunky source has no plane rows, so the
  // length is worked out from its width as for a planar bitmap: 17 pixels give 4 bytes.
  LONG maskbpr = chunky(src) ? ((bmwidth(src) + 15) >> 4) << 1 : src->BytesPerRow;
  // The mask origin is the clipped sx, sy, so mask and image stay aligned when the left or top
  // edge is cut off.
  blitboxes(src, sx, sy, t.bm, bdx, bdy, w, h, mt & 0xF0, &t.clips, mask, maskbpr, sx, sy);
  t.touch(intersect(all, {bdx, bdy, bdx + w - 1, bdy + h - 1}));
}

void BltBitMapRastPort(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                       ULONG minterm) {
  blitrp(src, sx, sy, rp, dx, dy, w, h, minterm, nullptr);
}

void BltMaskBitMapRastPort(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                           ULONG minterm, const UBYTE* bltmask) {
  // Without a mask nothing is drawn; passing null on would turn this into an unmasked blit.
  if (!bltmask) return;
  blitrp(src, sx, sy, rp, dx, dy, w, h, minterm, bltmask);
}

void ClipBlit(RastPort* srcrp, LONG sx, LONG sy, RastPort* dstrp, LONG dx, LONG dy, LONG w, LONG h, ULONG mt) {
  if (!srcrp || !dstrp || w <= 0 || h <= 0) return;
  clampgeom(sx, sy, dx, dy, w, h);
  // Gather the visible source pixels first (source and destination may be the same bitmap).
  std::vector<ULONG> pix;
  std::vector<char> have;
  {
    target s = maketarget(srcrp, false);
    if (!s.valid()) return;
    box vb = intersect(s.bounds(), {sx, sy, sx + w - 1, sy + h - 1});
    if (vb.empty()) return;
    // The destination is shifted first, while sx and sy still hold their old values.
    dx += vb.x0 - sx, dy += vb.y0 - sy, sx = vb.x0, sy = vb.y0;
    w = vb.x1 - vb.x0 + 1, h = vb.y1 - vb.y0 + 1;
    pix.assign(size_t(w) * h, 0);
    // Marks the source pixels that were really read. Holes between the source's clips stay 0 and
    // leave the destination unchanged.
    have.assign(size_t(w) * h, 0);
    for (LONG j = 0; j < h; j++)
      s.span(sy + j, sx, sx + w - 1, [&](LONG a, LONG b, LONG by) {
        // Taking off the offset and sx turns a bitmap column into an index within the gathered
        // box.
        readbox(s.bm, {a, by, b, by}, &pix[size_t(j) * w + (a - s.ox - sx)], w);
        std::fill(&have[size_t(j) * w + (a - s.ox - sx)], &have[size_t(j) * w + (b - s.ox - sx)] + 1, 1);
      });
  }
  // The source target went out of scope above and released its lock, so this function does not
  // hold both targets at once.
  target d = maketarget(dstrp);
  if (!d.valid()) return;
  for (LONG j = 0; j < h; j++)
    d.span(dy + j, dx, dx + w - 1, [&](LONG a, LONG b, LONG by) {
      for (LONG x = a; x <= b; x++) {
        size_t k = size_t(j) * w + (x - d.ox - dx);
        if (!have[k]) continue;
        ULONG old = getargb(d.bm, x, by);
        putargb(d.bm, x, by, (mt & 0xF0) == 0xC0 ? pix[k] : minterm(mt & 0xF0, pix[k], old));
      }
    });
}

// ---- scaling -------------------------------------------------------------------------------------------

UWORD ScalerDiv(UWORD factor, UWORD numerator, UWORD denominator) {
  if (denominator == 0) return 0;
  // Adding half the denominator rounds to nearest: 10 * 1 / 4 gives (10 + 2) / 4 = 3. Results
  // above 65535 are capped on return.
  uint64_t v = (uint64_t(factor) * numerator + denominator / 2) / denominator;
  return UWORD(std::min<uint64_t>(v, 0xFFFF));
}

void BitMapScale(BitScaleArgs* a) {
  if (!a || !a->bsa_SrcBitMap || !a->bsa_DestBitMap || !a->bsa_XSrcFactor || !a->bsa_YSrcFactor ||
      !a->bsa_XDestFactor || !a->bsa_YDestFactor)
    return;
  // The resulting size is written back for the caller, before any clipping to the bitmaps.
  a->bsa_DestWidth = ScalerDiv(a->bsa_SrcWidth, a->bsa_XDestFactor, a->bsa_XSrcFactor);
  a->bsa_DestHeight = ScalerDiv(a->bsa_SrcHeight, a->bsa_YDestFactor, a->bsa_YSrcFactor);
  LONG sw = a->bsa_SrcWidth, sh = a->bsa_SrcHeight, dw = a->bsa_DestWidth, dh = a->bsa_DestHeight;
  // Rounding can give zero: one pixel scaled from 3 to 1 has width (1 + 1) / 3 = 0, and nothing is
  // drawn.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const BitMap* src = a->bsa_SrcBitMap;
  BitMap* dst = a->bsa_DestBitMap;
  box sb = intersect(bmbox(src), {a->bsa_SrcX, a->bsa_SrcY, a->bsa_SrcX + sw - 1, a->bsa_SrcY + sh - 1});
  if (sb.empty()) return;
  // A display source is composed once (its visible box); others are sampled in place.
  std::vector<ULONG> in;
  LONG inw = sb.x1 - sb.x0 + 1;
  if (src->display) {
    in.resize(size_t(inw) * (sb.y1 - sb.y0 + 1));
    readbox(src, sb, in.data(), inw);
  }
  box db = intersect(bmbox(dst), {a->bsa_DestX, a->bsa_DestY, a->bsa_DestX + dw - 1, a->bsa_DestY + dh - 1});
  std::unique_lock<std::recursive_mutex> g;
  if (dst->display) g = std::unique_lock(dst->display->datalock);
  for (LONG ty = db.y0; ty <= db.y1; ty++) {
    LONG y = ty - a->bsa_DestY;
    // Each destination row looks up its source row: with factors 1 to 3, rows 0 to 2 read source
    // row 0 and row 3 reads row 1. The product is formed in 64 bits.
    LONG syy = std::min<LONG>(LONG(int64_t(y) * a->bsa_YSrcFactor / a->bsa_YDestFactor), sh - 1);
    LONG by = a->bsa_SrcY + syy;
    // Rows that would come from outside the source bitmap are skipped and keep their old pixels.
    if (by < sb.y0 || by > sb.y1) continue;
    for (LONG tx = db.x0; tx <= db.x1; tx++) {
      LONG x = tx - a->bsa_DestX;
      LONG sxx = std::min<LONG>(LONG(int64_t(x) * a->bsa_XSrcFactor / a->bsa_XDestFactor), sw - 1);
      LONG bx = a->bsa_SrcX + sxx;
      if (bx < sb.x0 || bx > sb.x1) continue;
      ULONG c = src->display ? in[size_t(by - sb.y0) * inw + (bx - sb.x0)] : getargb(src, bx, by);
      putargb(dst, tx, ty, c);
    }
  }
  platform::damagebitmap(dst, db.x0, db.y0, db.x1, db.y1);
}
