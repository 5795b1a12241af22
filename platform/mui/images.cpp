// The built-in images of Image.mui and \eI[6:n] (see text.h): small vector glyphs drawn into a
// square of the box, in the pens of the plain look, at any size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/mui/area.h"
#include "platform/mui/text.h"

namespace platform::mui {

namespace {

// The pop-up arrow of zoom and pattern buttons ("\eI[6:39]").
constexpr LONG MUII_PopArrow = 39;

// A glyph in an s x s square, 0 where it leaves the background alone.
struct glyph {
  LONG s;
  std::vector<ULONG> px;
  explicit glyph(LONG size) : s(size), px(size_t(size) * size_t(size), 0) {}
  ULONG& at(LONG x, LONG y) { return px[size_t(y) * size_t(s) + size_t(x)]; }
  void plot(LONG x, LONG y, ULONG c) {
    if (x >= 0 && y >= 0 && x < s && y < s) at(x, y) = c;
  }
  void flipv() {
    for (LONG y = 0; y < s / 2; ++y)
      for (LONG x = 0; x < s; ++x) std::swap(at(x, y), at(x, s - 1 - y));
  }
  void fliph() {
    for (LONG y = 0; y < s; ++y) std::reverse(px.begin() + y * s, px.begin() + (y + 1) * s);
  }
  void transpose() {
    for (LONG y = 0; y < s; ++y)
      for (LONG x = y + 1; x < s; ++x) std::swap(at(x, y), at(y, x));
  }
};

// Coordinates below are in sixteenths of a pixel of the square, pixel centres at 16x + 8, so that
// every glyph scales with the font and stays exact integer arithmetic.
LONG sub(LONG s, LONG num, LONG den) { return LONG(int64_t(s) * 16 * num / den); }

// Whether the pixel centre (x, y) lies within r (sixteenths) of the segment a-b.
bool nearsegment(LONG x, LONG y, LONG ax, LONG ay, LONG bx, LONG by, LONG r) {
  const int64_t px = int64_t(x) * 16 + 8 - ax, py = int64_t(y) * 16 + 8 - ay;
  const int64_t dx = bx - ax, dy = by - ay;
  const int64_t len2 = dx * dx + dy * dy, dot = px * dx + py * dy, r2 = int64_t(r) * r;
  if (len2 == 0 || dot <= 0) return px * px + py * py <= r2;
  if (dot >= len2) {
    const int64_t qx = px - dx, qy = py - dy;
    return qx * qx + qy * qy <= r2;
  }
  const int64_t cross = px * dy - py * dx;
  return cross * cross <= r2 * len2;
}

// A stroke through the points (sixteenths), about a tenth of the square thick (at least 1.5 px).
void stroke(glyph& g, std::initializer_list<std::pair<LONG, LONG>> pts, ULONG c) {
  const LONG r = std::max<LONG>(12, sub(g.s, 1, 14));
  const std::vector<std::pair<LONG, LONG>> p(pts);
  for (LONG y = 0; y < g.s; ++y)
    for (LONG x = 0; x < g.s; ++x)
      for (size_t i = 1; i < p.size(); ++i)
        if (nearsegment(x, y, p[i - 1].first, p[i - 1].second, p[i].first, p[i].second, r)) {
          g.at(x, y) = c;
          break;
        }
}

// A filled shape with a one-pixel outline: inside(x, y) for each pixel of the square.
template <typename F>
void shape(glyph& g, F inside, ULONG fill, ULONG outline) {
  auto in = [&](LONG x, LONG y) { return x >= 0 && y >= 0 && x < g.s && y < g.s && inside(x, y); };
  for (LONG y = 0; y < g.s; ++y)
    for (LONG x = 0; x < g.s; ++x) {
      if (!in(x, y)) continue;
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      g.at(x, y) = edge ? outline : fill;
    }
}

// A filled triangle pointing up, its base about two thirds of the square wide, centred (an even
// square has two centre columns, so its rows are even too).
void arrowup(glyph& g) {
  const LONG rows = std::max<LONG>(1, (g.s + 2) / 3), top = (g.s - rows) / 2;
  const LONG lo = (g.s - 1) / 2, hi = g.s / 2;
  for (LONG i = 0; i < rows; ++i) {
    const LONG half = rows > 1 ? i * (g.s / 3) / (rows - 1) : 0;
    for (LONG x = lo - half; x <= hi + half; ++x) g.plot(x, top + i, LOOK_TEXT);
  }
}

// Squared distance of a pixel centre from the square's centre, in half pixels.
LONG rad2(const glyph& g, LONG x, LONG y) {
  const LONG dx = 2 * x + 1 - g.s, dy = 2 * y + 1 - g.s;
  return dx * dx + dy * dy;
}

void radio(glyph& g, bool selected) {
  const LONG outer = g.s - 1, inner = std::max<LONG>(0, outer - 2 - g.s / 8);
  const LONG dot = selected ? std::max<LONG>(2, g.s / 2 - 1) : -1;
  for (LONG y = 0; y < g.s; ++y)
    for (LONG x = 0; x < g.s; ++x) {
      const LONG r = rad2(g, x, y);
      if (r > outer * outer) continue;
      if (r > inner * inner) g.at(x, y) = (x + y < g.s - 1) ? LOOK_SHADOW : LOOK_SHINE;  // recessed ring
      else g.at(x, y) = r <= dot * dot ? LOOK_TEXT : LOOK_SHINE;
    }
}

// An open ring turning clockwise, with its arrowhead at the top.
void cycle(glyph& g) {
  const LONG outer = std::max<LONG>(2, g.s * 7 / 10), inner = std::max<LONG>(0, outer - std::max<LONG>(3, g.s / 4));
  for (LONG y = 0; y < g.s; ++y)
    for (LONG x = 0; x < g.s; ++x) {
      const LONG r = rad2(g, x, y), dx = 2 * x + 1 - g.s, dy = 2 * y + 1 - g.s;
      if (r > outer * outer || r < inner * inner) continue;
      if (dy < 0 && dx > 0 && dx * 2 > -dy) continue;  // the gap, right of the top
      g.at(x, y) = LOOK_TEXT;
    }
  // The head: a triangle pointing right, standing on the ring's top.
  const LONG cy = (g.s - (outer + inner) / 2) / 2, half = std::max<LONG>(1, g.s / 6);
  for (LONG i = 0; i <= half; ++i)
    for (LONG y = cy - (half - i); y <= cy + (half - i); ++y) g.plot(g.s / 2 + i, y, LOOK_TEXT);
}

void checkmark(glyph& g, bool selected) {
  // A recessed white well; the tick when selected.
  shape(g, [&](LONG x, LONG y) { return x >= 1 && y >= 1 && x < g.s - 1 && y < g.s - 1; }, LOOK_SHINE, LOOK_SHADOW);
  for (LONG i = 1; i < g.s - 1; ++i) g.plot(i, g.s - 2, LOOK_SHINE), g.plot(g.s - 2, i, LOOK_SHINE);
  if (selected)
    stroke(g, {{sub(g.s, 1, 4), sub(g.s, 1, 2)}, {sub(g.s, 5, 12), sub(g.s, 3, 4) - 8}, {sub(g.s, 3, 4) + 8, sub(g.s, 1, 4)}},
           LOOK_TEXT);
}

void popup(glyph& g) {
  // A triangle pointing down over a bar: "opens a list below".
  const LONG rows = std::max<LONG>(1, g.s / 3), top = g.s / 4;
  for (LONG i = 0; i < rows; ++i) {
    const LONG half = rows > 1 ? (rows - 1 - i) * (g.s / 3) / (rows - 1) : 0;
    for (LONG x = g.s / 2 - half; x <= g.s / 2 + half; ++x) g.plot(x, top + i, LOOK_TEXT);
  }
  const LONG bar = top + rows + std::max<LONG>(1, g.s / 10);
  for (LONG x = g.s / 2 - g.s / 3; x <= g.s / 2 + g.s / 3; ++x) {
    g.plot(x, bar, LOOK_TEXT);
    if (g.s >= 16) g.plot(x, bar + 1, LOOK_TEXT);
  }
}

void poparrow(glyph& g) {
  // A chevron pointing down.
  stroke(g, {{sub(g.s, 1, 4), sub(g.s, 3, 8)}, {sub(g.s, 1, 2), sub(g.s, 5, 8)}, {sub(g.s, 3, 4), sub(g.s, 3, 8)}},
         LOOK_TEXT);
}

void popfile(glyph& g) {
  // A page with its top right corner folded.
  const LONG x0 = g.s / 5, x1 = g.s - 1 - g.s / 5, y0 = g.s / 8, y1 = g.s - 1 - g.s / 8;
  const LONG ear = std::max<LONG>(2, g.s / 4);
  shape(g,
        [&](LONG x, LONG y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - (x1 - ear)) + (y0 - y) < 1; },
        LOOK_SHINE, LOOK_TEXT);
  for (LONG i = 0; i <= ear; ++i) g.plot(x1 - ear, y0 + i, LOOK_TEXT), g.plot(x1 - ear + i, y0 + ear, LOOK_TEXT);
  for (LONG y = y0 + ear + 2; y < y1 - 1; y += std::max<LONG>(2, g.s / 6))  // lines of text
    for (LONG x = x0 + 2; x <= x1 - 2; ++x) g.plot(x, y, LOOK_SHADOW);
}

void popdrawer(glyph& g) {
  // A folder: a tab over a filled body.
  const LONG x0 = g.s / 8, x1 = g.s - 1 - g.s / 8, top = g.s / 4, body = top + std::max<LONG>(2, g.s / 6);
  const LONG y1 = g.s - 1 - g.s / 6, tab = x0 + (x1 - x0) * 2 / 5;
  shape(g,
        [&](LONG x, LONG y) {
          return x >= x0 && x <= x1 && y <= y1 && (y >= body || (y >= top && x <= tab));
        },
        LOOK_FILL, LOOK_TEXT);
}

// Draws g into the box, centred; mirrorv/mirrorh round the free space the other way, so that a
// glyph and its flipped twin are exact mirror images in the same box.
void place(RastPort* rp, const glyph& g, LONG l, LONG t, LONG w, LONG h, bool mirrorh, bool mirrorv) {
  const LONG fx = w - g.s, fy = h - g.s;
  const LONG ox = l + (mirrorh ? fx - fx / 2 : fx / 2), oy = t + (mirrorv ? fy - fy / 2 : fy / 2);
  for (LONG y = 0; y < g.s; ++y)
    for (LONG x = 0; x < g.s;) {
      const ULONG c = g.px[size_t(y) * size_t(g.s) + size_t(x)];
      LONG n = 1;
      while (x + n < g.s && g.px[size_t(y) * size_t(g.s) + size_t(x + n)] == c) ++n;
      if (c) fillrect(rp, ox + x, oy + y, n, 1, c);
      x += n;
    }
}

}  // namespace

LONG imagespecnumber(const char* spec) {
  if (!spec) return 0;
  return std::strncmp(spec, "6:", 2) == 0 ? std::atoi(spec + 2) : std::atoi(spec);
}

bool isbuiltinimage(LONG spec) {
  return (spec >= MUII_ArrowUp && spec <= MUII_PopDrawer) || spec == MUII_PopArrow;
}

void drawimagespec(RastPort* rp, LONG spec, LONG l, LONG t, LONG w, LONG h, bool selected, bool ghost) {
  if (!rp || w <= 0 || h <= 0) return;
  if (!isbuiltinimage(spec)) {
    drawbevel(rp, l + 1, t + 1, w - 2, h - 2, false);
    return;
  }
  glyph g(std::min<LONG>(std::min(w, h), 1024));
  bool mh = false, mv = false;
  switch (spec) {
    case MUII_ArrowUp: arrowup(g); break;
    case MUII_ArrowDown: arrowup(g), g.flipv(), mv = true; break;
    case MUII_ArrowLeft: arrowup(g), g.transpose(); break;
    case MUII_ArrowRight: arrowup(g), g.transpose(), g.fliph(), mh = true; break;
    case MUII_CheckMark: checkmark(g, selected); break;
    case MUII_RadioButton: radio(g, selected); break;
    case MUII_Cycle: cycle(g); break;
    case MUII_PopUp: popup(g); break;
    case MUII_PopFile: popfile(g); break;
    case MUII_PopDrawer: popdrawer(g); break;
    case MUII_PopArrow: poparrow(g); break;
  }
  if (ghost)
    for (ULONG& c : g.px)
      if (c == LOOK_TEXT) c = LOOK_GHOST;
  place(rp, g, l, t, w, h, mh, mv);
}

}  // namespace platform::mui
