/*
 * Fills polygons by the even-odd rule into a byte mask, an ARGB buffer or a rastport, and manages
 * the target and the point list such a fill needs. init prepares both, points are then appended,
 * draw hands them to polyfill with the whole target as the clip, and end releases whatever is
 * owned. For every row polyfill gathers the edge crossings, sorts them and passes clipped pairs to
 * fillspan, where the three kinds of target part ways. Points survive a draw, so a shape can be
 * drawn again until clear drops them.
 */
#include "imaging/polyfill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "imaging/imagememory.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/exec.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr LONG maxside = 32767;

// The warning of a row whose crossings do not pair up.
void warnoddnodes(LONG n) { kprintf("WARNING ODD NODES!!!!!! -> %ld \n", n); }

// x of the crossing of edge (xi, yi)-(xj, yj) with row y, in single precision, rounded down
// and held within the LONG range.
LONG crossingx(LONG xi, LONG yi, LONG xj, LONG yj, LONG y) {
  // Widening to 64 bits first keeps the difference of far-apart coordinates from overflowing.
  // polyfill passes edges with exactly one end above the row, so den is never zero. Edge (0,
  // 0)-(10, 4) gives 0.5 + 0.25 * 10 = 3 on row 1, and 5.5, rounded down to 5, on row 2.
  const float num = float(int64_t(y) - yi);
  const float den = float(int64_t(yj) - yi);
  const float dx = float(int64_t(xj) - xi);
  const float x = 0.5f + float(xi) + (num / den) * dx;
  const double f = std::floor(double(x));
  // Casting a double outside the LONG range is undefined, so both bounds are tested before the
  // cast.
  if (!(f > -2147483648.0)) return INT32_MIN;
  if (f > 2147483647.0) return INT32_MAX;
  return LONG(f);
}

void sortcrossings(LONG* c, LONG n) {
  if (n <= 16) {
    for (LONG i = 1; i < n; i++) {
      const LONG v = c[i];
      LONG k = i;
      for (; k > 0 && c[k - 1] > v; k--) c[k] = c[k - 1];
      c[k] = v;
    }
  } else {
    std::sort(c, c + n);
  }
}

// x1..x2 is inclusive and must arrive clipped with x1 <= x2, since nothing is checked here.
// RectFill draws with the pen that polyfill set before its row loop, so value plays no part in
// that branch.
void fillspan(WORD mode, APTR drawtarget, LONG width, LONG y, LONG x1, LONG x2, ULONG value) {
  const uint64_t row = uint64_t(y) * uint64_t(width);
  const uint64_t n = uint64_t(int64_t(x2) - x1 + 1);
  if (mode == AREADRAW_MASK) {
    std::memset(static_cast<UBYTE*>(drawtarget) + row + uint64_t(x1), int(value & 0xFF), size_t(n));
  } else if (mode == AREADRAW_ARGB) {
    std::fill_n(static_cast<uint32_t*>(drawtarget) + row + uint64_t(x1), size_t(n), uint32_t(value));
  } else {
    RectFill(static_cast<RastPort*>(drawtarget), x1, y, x2, y);
  }
}

// Mode 2: takes the given rastport's bitmap as the target, or makes a bitmap and a rastport.
bool setuprastport(myareadraw& filler, RastPort* given, BitMap* friendbitmap) {
  if (given) {
    // owned stays 0 on this path, so end leaves the given rastport and its bitmap to the caller.
    filler.surface = given->BitMap;
    filler.drawsurface = given;
    return true;
  }
  BitMap* bm = AllocBitMap(filler.width, filler.height, 32, BMF_MINPLANES, friendbitmap);
  if (!bm) return false;
  auto* rp = new (std::nothrow) RastPort;
  if (!rp) {
    FreeBitMap(bm);
    return false;
  }
  // InitRastPort resets the structure, so the bitmap has to be attached after it.
  InitRastPort(rp);
  rp->BitMap = bm;
  filler.surface = bm;
  filler.drawsurface = rp;
  filler.owned = 1;
  return true;
}

}  // namespace

void polyfill(WORD mode, LONG clipx0, LONG clipy0, LONG clipx1, LONG clipy1, APTR drawtarget, const LONG* xs,
              const LONG* ys, LONG count, LONG width, LONG height, ULONG value) {
  if (!drawtarget || !xs || !ys || count < 2) return;
  if (mode != AREADRAW_MASK && mode != AREADRAW_ARGB && mode != AREADRAW_RASTPORT) return;
  if (clipx0 > clipx1 || clipy0 > clipy1) return;
  if (mode == AREADRAW_RASTPORT)
    SetRPAttrs(static_cast<RastPort*>(drawtarget), RPTAG_PenMode, FALSE, RPTAG_FgColor, value, TAG_DONE);
  LONG crossings[POLYFILL_MAXCROSSINGS];
  // The loop leaves at the bottom, after the last row, so y is never incremented past clipy1, even
  // when that is the largest LONG.
  for (LONG y = clipy0;; y++) {
    LONG n = 0;
    for (LONG i = 0, j = count - 1; i < count; j = i++) {
      // One end must lie strictly above the row and the other on or below it, so a corner shared
      // by two descending edges counts once and horizontal edges not at all. Triangle (0, 0), (10,
      // 0), (0, 4) has no crossings on row 0; row 2 crosses at 5 and 0 and fills columns 0..5.
      if ((ys[i] < y && ys[j] >= y) || (ys[j] < y && ys[i] >= y)) {
        if (n < POLYFILL_MAXCROSSINGS) crossings[n++] = crossingx(xs[i], ys[i], xs[j], ys[j], y);
      }
    }
    sortcrossings(crossings, n);
    if (n & 1) warnoddnodes(n);
    for (LONG k = 0; k + 1 < n; k += 2) {
      LONG start = crossings[k];
      LONG stop = crossings[k + 1];
      // Inclusive spans: a span that starts on the last column or ends on the first still
      // covers that column.
      if (start > clipx1) break;
      // The list is sorted, so a pair left of the clip may be followed by visible ones, while one
      // starting right of it ends the row.
      if (stop < clipx0) continue;
      start = std::max(start, clipx0);
      stop = std::min(stop, clipx1);
      fillspan(mode, drawtarget, width, y, start, stop, value);
    }
    if (y == clipy1) break;
  }
}

void myareadraw::draw(ULONG value) {
  if (!drawsurface || width < 1 || height < 1) return;
  polyfill(mode, 0, 0, width - 1, height - 1, drawsurface, xs, ys, count, width, height, value);
}

LONG myareadraw::addpoints(const LONG* pxs, const LONG* pys, LONG n) {
  if (!pxs || !pys || !xs || !ys) return 0;
  // Computed in 64 bits; a negative n or a full list gives a value of 0 or less and adds nothing.
  // With capacity 4 and 3 points held, n = 5 takes one.
  const LONG take = std::min<int64_t>(n, int64_t(capacity) - count);
  if (take <= 0) return 0;
  std::memcpy(xs + count, pxs, size_t(take) * sizeof(LONG));
  std::memcpy(ys + count, pys, size_t(take) * sizeof(LONG));
  count += take;
  return take;
}

BOOL myareadraw::addpoint(LONG x, LONG y) {
  if (!xs || !ys || count >= capacity) return FALSE;
  xs[count] = x;
  ys[count] = y;
  count++;
  return TRUE;
}

void myareadraw::clear(BOOL erase) {
  if (erase && surface && width > 0 && height > 0) {
    // Rows lie width cells apart without padding, so one memset covers the whole drawing area.
    const uint64_t cells = uint64_t(width) * uint64_t(height);
    if (mode == AREADRAW_MASK) std::memset(surface, 0, size_t(cells));
    else if (mode == AREADRAW_ARGB) std::memset(surface, 0, size_t(cells) * 4);
  }
  if (erase && mode == AREADRAW_RASTPORT && drawsurface && width > 0 && height > 0)
    FillPixelArray(static_cast<RastPort*>(drawsurface), 0, 0, width, height, 0);
  count = 0;
}

void myareadraw::end() {
  // mode decides how the target is freed, so this must run before the fields are reset. The reset
  // makes a second end, such as the destructor's, find nothing owned.
  if (owned && mode == AREADRAW_RASTPORT) {
    FreeBitMap(static_cast<BitMap*>(surface));
    delete static_cast<RastPort*>(drawsurface);
  } else if (owned) {
    scratchfree(surface);
  }
  scratchfree(xs);
  scratchfree(ys);
  mode = 0;
  width = height = 0;
  xs = ys = nullptr;
  count = capacity = 0;
  surface = drawsurface = nullptr;
  owned = 0;
}

BOOL myareadraw::init(WORD newmode, LONG newwidth, LONG newheight, LONG maxpoints, APTR given,
                      BitMap* friendbitmap) {
  end();
  if (newmode != AREADRAW_MASK && newmode != AREADRAW_ARGB && newmode != AREADRAW_RASTPORT) return FALSE;
  if (maxpoints > 0) {
    xs = static_cast<LONG*>(scratchalloc(uint64_t(maxpoints), sizeof(LONG)));
    ys = static_cast<LONG*>(scratchalloc(uint64_t(maxpoints), sizeof(LONG)));
    // One of the two lists may exist already; end frees it along with the rest.
    if (!xs || !ys) {
      end();
      return FALSE;
    }
    capacity = maxpoints;
  }
  mode = newmode;
  width = newwidth;
  height = newheight;
  if (given) {
    if (newmode == AREADRAW_RASTPORT) {
      if (setuprastport(*this, static_cast<RastPort*>(given), nullptr)) return TRUE;
      end();
      return FALSE;
    }
    // The size of a given buffer is taken on trust from the caller; the 1..32767 check below
    // applies to targets made here.
    surface = drawsurface = given;
    return TRUE;
  }
  if (newwidth < 1 || newheight < 1 || newwidth > maxside || newheight > maxside) {
    end();
    return FALSE;
  }
  if (newmode == AREADRAW_RASTPORT) {
    if (setuprastport(*this, nullptr, friendbitmap)) return TRUE;
    end();
    return FALSE;
  }
  // Rows are still addressed width cells apart, so the extra cells lie behind the drawing area: 10
  // x 10 allocates 121 cells and draws into the first 100.
  const uint64_t cells = uint64_t(newwidth + 1) * uint64_t(newheight + 1);
  surface = scratchalloc(cells, newmode == AREADRAW_MASK ? 1 : 4);
  if (!surface) {
    end();
    return FALSE;
  }
  drawsurface = surface;
  owned = 1;
  return TRUE;
}
