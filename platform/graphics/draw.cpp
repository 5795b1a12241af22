// Rastport state and the drawing primitives: lines, rectangles, pixels, ellipses, area fills.
#include <cmath>
#include <cstring>
#include <map>

#include "platform/graphics/gfxinternal.h"

using namespace platform;
using namespace platform::gfx;

namespace platform::gfx {

// Turns a rastport's drawing state into pixel writes. A primitive first obtains a target, which
// holds the layer lock, the clip boxes and the offset to bitmap coordinates, then derives a
// paintmode from the pens, colours and draw mode. Lines, rectangles, ellipses and area fills all
// end in fillspan, which clips a row and applies that mode, while SetRast and ScrollRaster write
// pixels themselves. The target reports the box it touched as damage when it goes out of scope.
// Area calls only queue vectors in the caller's AreaInfo until AreaEnd paints them together.
static paintmode modefor(const RastPort* rp, const BitMap* bm, bool fore) {
  paintmode m;
  m.planar = bm && !chunky(bm);
  m.mask = bm ? planemask(bm) : 0xFF;
  // Complement ignores pens and colours, so value stays 0 and apply() works from the old pixel and
  // the mask alone.
  if (rp->DrawMode & COMPLEMENT) {
    m.how = paintmode::complement;
    return m;
  }
  bool inv = rp->DrawMode & INVERSVID;
  // INVERSVID swaps the roles: with it set, foreground() picks the background pen or colour and
  // background() the foreground one.
  bool usefg = fore != inv;
  if (rp->penmode) {
    // Pens are stored in a signed BYTE, so pen 200 is held as -56; the UBYTE cast brings back 200
    // before masking or palette lookup.
    ULONG pen = UBYTE(usefg ? rp->FgPen : rp->BgPen);
    m.value = m.planar ? (pen & m.mask) : pencolour(pen);
    m.penlerp = true;
    return m;
  }
  ULONG c = usefg ? rp->fgcolor : rp->bgcolor;
  // A planar bitmap holds pen numbers, so even in direct colour mode it takes the pen, cut to the
  // planes that exist.
  m.value = m.planar ? (UBYTE(usefg ? rp->FgPen : rp->BgPen) & m.mask) : c;
  if (rp->alphablend) m.how = paintmode::blend;
  return m;
}
paintmode foreground(const RastPort* rp, const BitMap* bm) { return modefor(rp, bm, true); }
paintmode background(const RastPort* rp, const BitMap* bm) { return modefor(rp, bm, false); }

// x0 and x1 are inclusive rastport columns. span() hands back one piece per clip box, already in
// bitmap coordinates, and records each as touched. Because the clips are disjoint, no pixel is
// visited twice, which complement mode relies on.
void fillspan(const target& t, const paintmode& m, LONG y, LONG x0, LONG x1) {
  if (x1 < x0) return;
  t.span(y, x0, x1, [&](LONG a, LONG b, LONG by) {
    if (chunky(t.bm)) {
      ULONG* p = t.bm->pixels + size_t(by) * t.bm->stride;
      // Plain direct colour does not depend on the old pixel, so the row can be filled without
      // reading it. The other modes go through apply().
      if (m.how == paintmode::verbatim && !m.penlerp) {
        // b is inclusive while std::fill's end is exclusive, hence the + 1.
        std::fill(p + a, p + b + 1, m.value);
        return;
      }
      for (LONG x = a; x <= b; x++) p[x] = m.apply(p[x]);
    } else {
      for (LONG x = a; x <= b; x++) rawput(t.bm, x, by, m.apply(rawget(t.bm, x, by)));
    }
  });
}

}  // namespace platform::gfx

// ---- state ---------------------------------------------------------------------------------------------

void InitRastPort(RastPort* rp) {
  if (!rp) return;
  *rp = RastPort{};
  // This has to follow the reset above, which sets Font back to null.
  SetFont(rp, platform::defaultfont());
}
void SetAPen(RastPort* rp, ULONG pen) {
  // Only the low eight bits survive: pen 300 is kept as 44.
  if (rp) rp->FgPen = BYTE(pen);
}
void SetBPen(RastPort* rp, ULONG pen) {
  if (rp) rp->BgPen = BYTE(pen);
}
void SetDrMd(RastPort* rp, ULONG mode) {
  if (rp) rp->DrawMode = BYTE(mode);
}
void SetABPenDrMd(RastPort* rp, ULONG a, ULONG b, ULONG mode) {
  SetAPen(rp, a);
  SetBPen(rp, b);
  SetDrMd(rp, mode);
}
ULONG GetAPen(const RastPort* rp) { return rp ? UBYTE(rp->FgPen) : 0; }
ULONG GetBPen(const RastPort* rp) { return rp ? UBYTE(rp->BgPen) : 0; }
ULONG GetDrMd(const RastPort* rp) { return rp ? UBYTE(rp->DrawMode) : 0; }

void SetRPAttrsA(RastPort* rp, const TagItem* tags) {
  if (!rp) return;
  // Tags apply in list order, so the last of several equal tags wins, and unknown tags are
  // skipped.
  walktags(tags, [&](ULONG tag, IPTR data) {
    switch (tag) {
      case RPTAG_Font: SetFont(rp, reinterpret_cast<TextFont*>(data)); break;
      case RPTAG_APen: SetAPen(rp, ULONG(data)); break;
      case RPTAG_BPen: SetBPen(rp, ULONG(data)); break;
      case RPTAG_DrMd: SetDrMd(rp, ULONG(data)); break;
      case RPTAG_PenMode: rp->penmode = ULONG(data) ? TRUE : FALSE; break;
      case RPTAG_FgColor: rp->fgcolor = ULONG(data); break;
      case RPTAG_BgColor: rp->bgcolor = ULONG(data); break;
      case RPTAG_AlphaBlend: rp->alphablend = ULONG(data); break;
      case RPTAG_TextRender: rp->textrender = ULONG(data); break;
      default: break;
    }
  });
}

void GetRPAttrsA(const RastPort* rp, const TagItem* tags) {
  if (!rp) return;
  walktags(tags, [&](ULONG tag, IPTR data) {
    auto* out = reinterpret_cast<IPTR*>(data);
    // A null destination skips just this tag; the rest of the list is still answered.
    if (!out) return;
    switch (tag) {
      case RPTAG_Font: *out = IPTR(rp->Font); break;
      // Going through UBYTE keeps a pen above 127 from being sign-extended into a huge IPTR.
      case RPTAG_APen: *out = UBYTE(rp->FgPen); break;
      case RPTAG_BPen: *out = UBYTE(rp->BgPen); break;
      case RPTAG_DrMd: *out = UBYTE(rp->DrawMode); break;
      case RPTAG_PenMode: *out = IPTR(rp->penmode); break;
      case RPTAG_FgColor: *out = rp->fgcolor; break;
      case RPTAG_BgColor: *out = rp->bgcolor; break;
      case RPTAG_AlphaBlend: *out = rp->alphablend; break;
      case RPTAG_TextRender: *out = rp->textrender; break;
      default: break;
    }
  });
}

void platform::setrpattrs(RastPort* rp, const IPTR* pairs) {
  // The pairs must end with TAG_DONE, since that is the sole stop of the copy. The vector has to
  // outlive the call below, which reads the tags in place.
  auto v = pairstotags(pairs);
  SetRPAttrsA(rp, astags(v));
}

// ---- lines, rectangles, pixels -------------------------------------------------------------------------

void Move(RastPort* rp, LONG x, LONG y) {
  if (!rp) return;
  rp->cp_x = WORD(x);
  rp->cp_y = WORD(y);
}

void Draw(RastPort* rp, LONG x, LONG y) {
  if (!rp) return;
  x = std::clamp<LONG>(x, -32768, 32767);  // the pen position is a WORD
  y = std::clamp<LONG>(y, -32768, 32767);
  LONG x0 = rp->cp_x, y0 = rp->cp_y;
  // The pen position moves before the target is checked, so a later Draw continues from here even
  // when this line is not visible. The old position must be read first.
  rp->cp_x = WORD(x);
  rp->cp_y = WORD(y);
  target t = maketarget(rp);
  if (!t.valid()) return;
  paintmode m = foreground(rp, t.bm);
  // Bresenham with dy kept negative, so one error term serves all slopes. From (0,0) to (3,1), dx
  // is 3, dy is -1 and err starts at 2, giving (0,0), (1,0), (2,1), (3,1).
  LONG dx = std::abs(x - x0), dy = -std::abs(y - y0);
  LONG stx = x0 < x ? 1 : -1, sty = y0 < y ? 1 : -1;
  LONG err = dx + dy;
  for (;;) {
    // Each step changes x, y or both, so no pixel repeats and complement mode stays reversible. A
    // zero-length line paints its single point, because the end test comes after the paint.
    fillspan(t, m, y0, x0, x0);
    if (x0 == x && y0 == y) break;
    LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += stx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sty;
    }
  }
}

void RectFill(RastPort* rp, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (!rp || x2 < x1 || y2 < y1) return;
  clampgeom(x1, y1, x2, y2);
  target t = maketarget(rp);
  if (!t.valid()) return;
  paintmode m = foreground(rp, t.bm);
  box b = t.bounds();
  // Rows are limited to the clips' bounding box, so a rectangle far larger than the bitmap costs
  // no extra iterations. Columns are clipped inside fillspan.
  for (LONG y = std::max(y1, b.y0); y <= std::min(y2, b.y1); y++) fillspan(t, m, y, x1, x2);
}

LONG WritePixel(RastPort* rp, LONG x, LONG y) {
  if (!rp) return -1;
  clampgeom(x, y);
  target t = maketarget(rp);
  if (!t.valid() || !t.inside(x, y)) return -1;
  fillspan(t, foreground(rp, t.bm), y, x, x);
  return 0;
}

LONG ReadPixel(RastPort* rp, LONG x, LONG y) {
  if (!rp) return -1;
  clampgeom(x, y);
  // A read-only target still takes the clips and the lock but marks no damage.
  target t = maketarget(rp, false);
  if (!t.valid() || !t.inside(x, y)) return -1;
  LONG bx = x + t.ox, by = y + t.oy;
  if (!chunky(t.bm)) return LONG(rawget(t.bm, bx, by));
  ULONG c;
  readbox(t.bm, {bx, by, bx, by}, &c, 1);
  // The search compares RGB without alpha, and the lowest-numbered pen wins when several share a
  // colour.
  for (ULONG p = 0; p < 256; p++)
    if ((pencolour(p) & 0xFFFFFF) == (c & 0xFFFFFF)) return LONG(p);
  return 0;
}

void SetRast(RastPort* rp, ULONG pen) {
  if (!rp) return;
  target t = maketarget(rp);
  if (!t.valid()) return;
  paintmode m;
  m.planar = !chunky(t.bm);
  m.value = m.planar ? (pen & planemask(t.bm)) : pencolour(pen);
  // The clips are already in bitmap coordinates, so no offset is added. The draw mode plays no
  // part here.
  for (const box& c : t.clips) {
    // These writes bypass span(), so the box must be recorded by hand or the target would report
    // no damage.
    t.touch(c);
    for (LONG y = c.y0; y <= c.y1; y++)
      for (LONG x = c.x0; x <= c.x1; x++) {
        if (m.planar) rawput(t.bm, x, y, m.value);
        else putargb(t.bm, x, y, m.value);
      }
  }
}

LONG ReadPixelLine8(RastPort* rp, LONG x, LONG y, ULONG width, UBYTE* array, RastPort*) {
  if (!rp || !array) return 0;
  clampgeom(x, y);
  target t = maketarget(rp, false);
  LONG n = 0;
  for (ULONG i = 0; i < width; i++) {
    LONG px = x + LONG(i);
    // Pixels outside the clips are stored as 0 and left out of the count, so the result can be
    // smaller than width.
    UBYTE v = 0;
    if (t.valid() && t.inside(px, y)) {
      ULONG raw = rawget(t.bm, px + t.ox, y + t.oy);
      // On a chunky bitmap this takes the blue byte as the pen, unlike ReadPixel, which searches
      // the palette.
      v = UBYTE(chunky(t.bm) ? (raw & 0xFF) : raw);
      n++;
    }
    array[i] = v;
  }
  return n;
}

// The pixel at (x, y) receives what was at (x + dx, y + dy), so a positive dx moves the picture
// left. The old contents are copied out first, so overlapping source and destination cannot
// disturb each other.
void ScrollRaster(RastPort* rp, LONG dx, LONG dy, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (!rp || x2 < x1 || y2 < y1) return;
  clampgeom(dx, dy, x1, y1, x2, y2);
  target t = maketarget(rp);
  if (!t.valid()) return;
  // Cutting the rectangle to the visible bounds keeps the two buffers below no larger than that
  // area.
  box vb = intersect(t.bounds(), {x1, y1, x2, y2});
  if (vb.empty()) return;
  x1 = vb.x0, y1 = vb.y0, x2 = vb.x1, y2 = vb.y1;
  LONG w = x2 - x1 + 1, h = y2 - y1 + 1;
  std::vector<ULONG> old(size_t(w) * h, 0);
  std::vector<char> have(size_t(w) * h, 0);
  for (LONG y = y1; y <= y2; y++)
    t.span(y, x1, x2, [&](LONG a, LONG b, LONG by) {
      for (LONG x = a; x <= b; x++) {
        // x arrives in bitmap coordinates; taking off t.ox and x1 gives the column within the
        // saved rectangle.
        size_t k = size_t(y - y1) * w + (x - t.ox - x1);
        old[k] = rawget(t.bm, x, by);
        have[k] = 1;
      }
    });
  paintmode bg = background(rp, t.bm);
  bg.how = paintmode::verbatim;
  bg.penlerp = false;
  for (LONG y = y1; y <= y2; y++)
    t.span(y, x1, x2, [&](LONG a, LONG b, LONG by) {
      for (LONG x = a; x <= b; x++) {
        LONG sxx = x - t.ox + dx, syy = y + dy;
        ULONG v = bg.value;
        // Sources outside the rectangle give the background value. With columns 0..3 and dx = 1,
        // columns 0..2 take old 1..3 and column 3 is background.
        if (sxx >= x1 && sxx <= x2 && syy >= y1 && syy <= y2) {
          size_t k = size_t(syy - y1) * w + (sxx - x1);
          // A source pixel that no clip covered was never saved, so it also becomes background.
          if (have[k]) v = old[k];
        }
        rawput(t.bm, x, by, v);
      }
    });
}

// ---- ellipses ------------------------------------------------------------------------------------------

namespace {

// The midpoint outline of an ellipse as (x, y) offsets from its centre, each point once.
std::vector<std::pair<LONG, LONG>> ellipsepoints(LONG rx, LONG ry) {
  std::vector<std::pair<LONG, LONG>> pts;
  // The sign of a radius is dropped. With the cap at 32767, 4 * a2 * b2 stays below 2^62 and fits
  // the 64-bit arithmetic.
  rx = std::min<LONG>(std::abs(rx), 32767);
  ry = std::min<LONG>(std::abs(ry), 32767);
  if ((rx == 0 || ry == 0) && int64_t(rx + 1) * (ry + 1) > 65536) return pts;
  auto plot4 = [&](LONG x, LONG y) {
    pts.push_back({x, y});
    pts.push_back({-x, y});
    pts.push_back({x, -y});
    pts.push_back({-x, -y});
  };
  // A zero radius collapses the ellipse to a straight line through the centre, or to one point
  // when both are zero.
  if (rx == 0 || ry == 0) {
    for (LONG x = -rx; x <= rx; x++)
      for (LONG y = -ry; y <= ry; y++) pts.push_back({x, y});
  } else {
    int64_t a2 = int64_t(rx) * rx, b2 = int64_t(ry) * ry;
    int64_t x = 0, y = ry;
    // Decision values scaled by 4 to stay in integers.
    int64_t d = 4 * b2 - 4 * a2 * ry + a2;
    while (b2 * x < a2 * y) {  // slope above -1
      plot4(LONG(x), LONG(y));
      if (d < 0) {
        d += 4 * b2 * (2 * x + 3);
      } else {
        d += 4 * b2 * (2 * x + 3) + 4 * a2 * (-2 * y + 2);
        y--;
      }
      x++;
    }
    // The second half steps y instead of x, so the decision value is recomputed at the midpoint (x
    // + 1/2, y - 1), again scaled by 4. For radii 2 and 2 the first half plots (0,2) and (1,2),
    // and this one starts at (2,1) with d = 36.
    d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y >= 0) {
      plot4(LONG(x), LONG(y));
      if (d > 0) {
        d += 4 * a2 * (-2 * y + 3);
      } else {
        d += 4 * b2 * (2 * x + 2) + 4 * a2 * (-2 * y + 3);
        x++;
      }
      y--;
    }
  }
  // plot4 repeats points that lie on an axis, since x and -x coincide at 0. Sorting brings the
  // copies together for unique; left in, they would cancel out in complement mode.
  std::sort(pts.begin(), pts.end(), [](auto& p, auto& q) { return p.second != q.second ? p.second < q.second : p.first < q.first; });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  return pts;
}

}  // namespace

void DrawEllipse(RastPort* rp, LONG cx, LONG cy, LONG rx, LONG ry) {
  if (!rp) return;
  clampgeom(cx, cy);
  target t = maketarget(rp);
  if (!t.valid()) return;
  paintmode m = foreground(rp, t.bm);
  for (auto [x, y] : ellipsepoints(rx, ry)) fillspan(t, m, cy + y, cx + x, cx + x);
}

// ---- area fill -----------------------------------------------------------------------------------------

namespace {
// An ellipse occupies two consecutive vectors, its centre and then its radii.
constexpr BYTE AF_MOVE = 0, AF_DRAW = 1, AF_ECENTRE = 2, AF_ERADII = 3;

// Appends one vector and its flag, moving both cursors and Count in step. A full or missing
// AreaInfo gives -1 and changes nothing.
LONG addvector(RastPort* rp, LONG x, LONG y, BYTE flag) {
  AreaInfo* ai = rp ? rp->AreaInfo : nullptr;
  if (!ai || ai->Count >= ai->MaxCount) return -1;
  const WORD xy[2] = {WORD(x), WORD(y)};
  std::memcpy(ai->VctrPtr, xy, sizeof xy);  // the caller's buffer need not be aligned
  ai->VctrPtr += 2;
  *ai->FlagPtr++ = flag;
  ai->Count++;
  return 0;
}
}  // namespace

void InitArea(AreaInfo* ai, APTR buffer, LONG maxvectors) {
  if (!ai) return;
  ai->VctrTbl = ai->VctrPtr = static_cast<WORD*>(buffer);
  // The coordinate pairs take four bytes per vector and the flags follow them: for 10 vectors the
  // flags begin at byte 40 of a 50-byte buffer.
  ai->FlagTbl = ai->FlagPtr = buffer ? reinterpret_cast<BYTE*>(static_cast<char*>(buffer) + size_t(maxvectors) * 4) : nullptr;
  ai->Count = 0;
  // Without a buffer the capacity is 0, so addvector refuses everything before touching a null
  // pointer.
  ai->MaxCount = buffer ? WORD(std::clamp<LONG>(maxvectors, 0, 32767)) : 0;
  ai->FirstX = ai->FirstY = 0;
}

void InitTmpRas(TmpRas* tr, APTR buffer, LONG size) {
  if (!tr) return;
  // AreaEnd only checks that this pointer is set; it builds its spans in vectors of its own.
  tr->RasPtr = static_cast<BYTE*>(buffer);
  tr->Size = size;
}

LONG AreaMove(RastPort* rp, LONG x, LONG y) {
  if (addvector(rp, x, y, AF_MOVE) < 0) return -1;
  rp->AreaInfo->FirstX = WORD(x);
  rp->AreaInfo->FirstY = WORD(y);
  Move(rp, x, y);
  return 0;
}

LONG AreaDraw(RastPort* rp, LONG x, LONG y) {
  // The first vector has to open a polygon, so a draw into an empty list is treated as a move.
  if (rp && rp->AreaInfo && rp->AreaInfo->Count == 0) return AreaMove(rp, x, y);
  return addvector(rp, x, y, AF_DRAW);
}

LONG AreaEllipse(RastPort* rp, LONG cx, LONG cy, LONG a, LONG b) {
  AreaInfo* ai = rp ? rp->AreaInfo : nullptr;
  // Both slots are checked up front, so a centre is never queued without its radii.
  if (!ai || ai->Count + 2 > ai->MaxCount) return -1;
  addvector(rp, cx, cy, AF_ECENTRE);
  addvector(rp, a, b, AF_ERADII);
  return 0;
}

LONG AreaEnd(RastPort* rp) {
  if (!rp || !rp->AreaInfo) return -1;
  AreaInfo* ai = rp->AreaInfo;
  // The queued shapes are discarded on this failure too, so they do not leak into the next fill.
  if (!rp->TmpRas || !rp->TmpRas->RasPtr) {
    InitArea(ai, ai->VctrTbl, ai->MaxCount);
    return -1;
  }
  // Collect polygons and ellipses.
  std::vector<std::vector<std::pair<LONG, LONG>>> polys;
  // A centre with outline points stored as offsets from it.
  struct ell {
    LONG cx, cy;
    std::vector<std::pair<LONG, LONG>> pts;
  };
  std::vector<ell> ells;
  auto vec = [&](LONG i, int k) {
    WORD v;
    std::memcpy(&v, reinterpret_cast<const char*>(ai->VctrTbl) + (size_t(i) * 2 + k) * sizeof(WORD), sizeof v);
    return LONG(v);
  };
  for (LONG i = 0; i < ai->Count; i++) {
    LONG x = vec(i, 0), y = vec(i, 1);
    switch (ai->FlagTbl[i]) {
      case AF_MOVE: polys.push_back({{x, y}}); break;
      case AF_DRAW:
        // The list can begin with an ellipse, in which case a draw arrives before any polygon
        // exists.
        if (polys.empty()) polys.push_back({});
        polys.back().push_back({x, y});
        break;
      case AF_ECENTRE:
        if (i + 1 < ai->Count) {
          ells.push_back({x, y, ellipsepoints(vec(i + 1, 0), vec(i + 1, 1))});
          // Steps over the radii vector just consumed.
          i++;
        }
        break;
      default: break;
    }
  }
  // Everything needed is copied out by now, so the list is emptied before the early returns below.
  InitArea(ai, ai->VctrTbl, ai->MaxCount);
  target t = maketarget(rp);
  if (!t.valid()) return 0;
  paintmode m = foreground(rp, t.bm);

  // Rows of interest.
  LONG ylo = LONG(0x7FFFFFFF), yhi = -LONG(0x7FFFFFFF);
  for (auto& p : polys)
    for (auto [x, y] : p) ylo = std::min(ylo, y), yhi = std::max(yhi, y);
  for (auto& e : ells)
    for (auto [x, y] : e.pts) ylo = std::min(ylo, e.cy + y), yhi = std::max(yhi, e.cy + y);
  if (ylo > yhi) return 0;
  box all = t.clips[0];
  for (const box& c : t.clips) all = {std::min(all.x0, c.x0), std::min(all.y0, c.y0), std::max(all.x1, c.x1), std::max(all.y1, c.y1)};
  // The clip bounds are in bitmap coordinates, so the offset comes off to compare them with
  // rastport rows. Only rows that can be visible get storage.
  ylo = std::max(ylo, all.y0 - t.oy);
  yhi = std::min(yhi, all.y1 - t.oy);
  if (ylo > yhi) return 0;
  size_t rows = size_t(yhi - ylo + 1);
  std::vector<std::vector<std::pair<LONG, LONG>>> spans(rows);
  std::vector<std::vector<double>> cross(rows);

  for (auto& p : polys) {
    size_t n = p.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; i++) {
      auto [x0, y0] = p[i];
      // The modulo joins the last point to the first, closing the polygon.
      auto [x1, y1] = p[(i + 1) % n];
      // Boundary: the inclusive Bresenham line.
      LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
      LONG err = dx + dy, x = x0, y = y0;
      for (;;) {
        if (y >= ylo && y <= yhi) spans[size_t(y - ylo)].push_back({x, x});
        if (x == x1 && y == y1) break;
        LONG e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
      }
      // Interior crossings, half-open in y so a vertex counts once.
      if (y0 == y1) continue;
      LONG ya = std::min(y0, y1), yb = std::max(y0, y1);
      // Leaving out the lower end gives each closed polygon an even number of crossings per row.
      // An edge from row 0 to row 4 counts in rows 0..3; row 4 is covered by the boundary pixels
      // above.
      for (LONG yy = std::max(ya, ylo); yy < yb && yy <= yhi; yy++)
        cross[size_t(yy - ylo)].push_back(x0 + double(yy - y0) * double(x1 - x0) / double(y1 - y0));
    }
  }
  for (auto& e : ells) {
    // Each ellipse row toggles parity over its outline's extent.
    std::map<LONG, std::pair<LONG, LONG>> ext;
    for (auto [x, y] : e.pts) {
      auto it = ext.find(y);
      if (it == ext.end()) ext[y] = {x, x};
      else it->second = {std::min(it->second.first, x), std::max(it->second.second, x)};
    }
    for (auto& [y, r] : ext) {
      LONG yy = e.cy + y;
      if (yy < ylo || yy > yhi) continue;
      // The half-pixel margins make the pairing below inclusive: an extent of 3..7 becomes 2.5 and
      // 7.5, which round inwards to 3 and 7. An ellipse covering 3..7 inside one covering 0..10
      // leaves 0..2 and 8..10.
      cross[size_t(yy - ylo)].push_back(e.cx + r.first - 0.5);
      cross[size_t(yy - ylo)].push_back(e.cx + r.second + 0.5);
    }
  }
  for (size_t r = 0; r < rows; r++) {
    auto& c = cross[r];
    std::sort(c.begin(), c.end());
    // Even-odd rule: the sorted crossings pair up as enter and leave, so the gaps between pairs
    // stay unfilled.
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
      LONG a = LONG(std::ceil(c[i])), b = LONG(std::floor(c[i + 1]));
      if (a <= b) spans[r].push_back({a, b});
    }
    auto& s = spans[r];
    if (s.empty()) continue;
    std::sort(s.begin(), s.end());
    LONG ca = s[0].first, cb = s[0].second;
    // Boundary and interior spans overlap, so they are merged before painting to touch each pixel
    // once. Spans 2..2, 2..5, 6..6 and 9..9 become 2..6 and 9..9. The loop runs one past the end
    // to paint the final run.
    for (size_t i = 1; i <= s.size(); i++) {
      if (i < s.size() && s[i].first <= cb + 1) {
        cb = std::max(cb, s[i].second);
        continue;
      }
      fillspan(t, m, ylo + LONG(r), ca, cb);
      if (i < s.size()) ca = s[i].first, cb = s[i].second;
    }
  }
  return 0;
}
