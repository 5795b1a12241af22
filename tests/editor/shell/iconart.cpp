// The editor's icon strip, drawn by code: 61 x 2 cells of 24 x 24 pixels (1464 x 48), cell n at
// column n mod 61, row n div 61. The editor holds the strip as PNG data (editor/shell/iconstrip.png,
// embedded at build time); the test beside this file checks that the file is this drawing.
//
// Every shape is an inside test sampled 4 x 4 times per pixel, so edges are anti-aliased and the
// result is the same on every machine (no fonts, no floating-point library calls beyond sqrt,
// sin and cos of fixed angles).
#include "tests/editor/shell/iconart.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

namespace iconart {
namespace {

// Draws every icon from geometry into one pixel buffer. drawiconstrip starts with a clear buffer
// and gives draw a cell, a small window onto that buffer, for each index; draw picks the shapes
// for it. A shape helper only states which points lie inside, and cell::fill turns that into
// coverage and blends the colour over what is already there, so shapes are listed from back to
// front. Cells share no state but the buffer, and each writes only its own square. A change to a
// shared helper alters all icons that use it, and the strip then no longer equals the embedded
// picture.
constexpr int CELL = 24;
// Colours are ARGB with alpha in the top byte. A colour written without that byte has alpha 0 and
// would leave no mark.
constexpr uint32_t INK = 0xFF1E1E1E;
constexpr uint32_t BLUE = 0xFF2F6FD0;
constexpr uint32_t PALEBLUE = 0xFF9CC0F0;
constexpr uint32_t RED = 0xFFD03A2F;
constexpr uint32_t GREEN = 0xFF2F9A3F;
constexpr uint32_t YELLOW = 0xFFF0C020;
constexpr uint32_t GREY = 0xFF8A8A8A;
constexpr uint32_t PALE = 0xFFE8E8E8;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr double PI = std::numbers::pi;

using inside = std::function<bool(double, double)>;

// Borrows the strip's buffer by reference and owns no pixels, so it must not outlive the vector.
struct cell {
  std::vector<uint32_t>& px;
  int ox, oy;  // top-left pixel of the cell in the strip

  // Straight-alpha "over": the shape's coverage scales the colour's alpha.
  void blend(int x, int y, uint32_t colour, double coverage) {
    if (coverage <= 0) return;
    // There is no range check: x and y must lie in 0..23, as fill keeps them. A larger x would
    // land in the neighbouring cell.
    uint32_t& d = px[size_t(oy + y) * STRIPWIDTH + size_t(ox + x)];
    const double sa = ((colour >> 24) / 255.0) * coverage, da = (d >> 24) / 255.0;
    // Half coverage of INK on a clear pixel gives sa 0.5, da 0 and oa 0.5, stored as alpha 128
    // with the colour still 0x1E1E1E.
    const double oa = sa + da * (1 - sa);
    // Happens when a fully clear colour meets a clear pixel; the division by oa below needs a
    // value above zero.
    if (oa <= 0) return;
    uint32_t out = uint32_t(std::lround(oa * 255)) << 24;
    for (int s : {16, 8, 0}) {
      const double sc = (colour >> s) & 0xFF, dc = (d >> s) & 0xFF;
      // Each colour counts by its own alpha, and dividing by oa brings the sum back to straight
      // alpha. Without the division the half-covered INK pixel would be stored as 15 instead of 30
      // and edges would turn dark.
      const double c = (sc * sa + dc * da * (1 - sa)) / oa;
      out |= uint32_t(std::lround(c)) << s;
    }
    d = out;
  }

  // Tests all 576 pixels of the cell for each shape, so whatever reaches past the cell is simply
  // cut off.
  void fill(const inside& in, uint32_t colour) {
    for (int y = 0; y < CELL; ++y)
      for (int x = 0; x < CELL; ++x) {
        int hits = 0;
        // The samples lie at .125, .375, .625 and .875 in both directions. An upright edge at x =
        // 8.3 misses the first column of pixel 8 and takes the other three: 12 hits, coverage
        // 0.75.
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += in(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        blend(x, y, colour, hits / 16.0);
      }
  }
};

double dist2seg(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0, len = dx * dx + dy * dy;
  // t is the foot of the perpendicular as a fraction of the segment, and len is the squared
  // length. A segment of no length takes t = 0 and acts as a point.
  double t = len > 0 ? ((px - x0) * dx + (py - y0) * dy) / len : 0;
  // Clamping gives lines their round ends. For the segment (3,12)-(16,12) and the point (20,15), t
  // is 1.31, becomes 1, and the distance is 5, measured to the end point.
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

struct pt {
  double x, y;
};
using poly = std::vector<pt>;

// Even-odd rule: a ray to the right flips the answer at each edge it crosses. The polygon closes
// itself, so the first point need not be repeated.
bool inpoly(const poly& p, double x, double y) {
  bool in = false;
  // j trails i by one and starts at the last point, which supplies the closing edge. The strict
  // comparison on both ends counts a corner lying on the ray once and rules out level edges, so
  // the division never meets a zero height. An empty polygon skips the loop and has no inside.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
  return in;
}

// Asks about the whole path at once, so where two segments meet the colour is blended once and
// joints do not get darker edges.
bool nearpath(const poly& p, bool closed, double w, double x, double y) {
  const size_t n = p.size();
  // Four points give three segments when open and four when closed. Written as i + 1 < n it also
  // holds for an empty path, where n - 1 would wrap round and the modulo would divide by zero.
  for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
    const pt& a = p[i];
    const pt& b = p[(i + 1) % n];
    if (dist2seg(x, y, a.x, a.y, b.x, b.y) <= w / 2) return true;
  }
  return false;
}

// Shapes, all in cell coordinates (0..24), pixel centres at .5.
void line(cell& c, double x0, double y0, double x1, double y1, double w, uint32_t col) {
  c.fill([=](double x, double y) { return dist2seg(x, y, x0, y0, x1, y1) <= w / 2; }, col);
}
void path(cell& c, const poly& p, bool closed, double w, uint32_t col) {
  // Capturing by reference is enough, since fill has finished with the test before it returns.
  c.fill([&](double x, double y) { return nearpath(p, closed, w, x, y); }, col);
}
void fillpoly(cell& c, const poly& p, uint32_t col) {
  c.fill([&](double x, double y) { return inpoly(p, x, y); }, col);
}
void disc(cell& c, double cx, double cy, double r, uint32_t col) {
  c.fill([=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, col);
}
void ring(cell& c, double cx, double cy, double r, double w, uint32_t col) {
  // The band lies half inside and half outside r: radius 6 with width 2.2 covers 4.9 to 7.1.
  c.fill([=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) <= w / 2; }, col);
}
void ellipse(cell& c, double cx, double cy, double rx, double ry, uint32_t col) {
  c.fill([=](double x, double y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; },
         col);
}
// The area between two ellipses, one grown and one shrunk by half the width: 9 x 5.5 with width
// 1.8 gives 9.9 x 6.4 and 8.1 x 4.6. Half the width must stay below both radii, as the squares
// would hide a negative one. The band has its full width only on the axes.
void ellipsering(cell& c, double cx, double cy, double rx, double ry, double w, uint32_t col) {
  c.fill(
      [=](double x, double y) {
        const double o = (x - cx) * (x - cx) / ((rx + w / 2) * (rx + w / 2)) +
                         (y - cy) * (y - cy) / ((ry + w / 2) * (ry + w / 2));
        const double i = (x - cx) * (x - cx) / ((rx - w / 2) * (rx - w / 2)) +
                         (y - cy) * (y - cy) / ((ry - w / 2) * (ry - w / 2));
        return o <= 1 && i > 1;
      },
      col);
}
void rect(cell& c, double x0, double y0, double x1, double y1, uint32_t col) {
  // The right and bottom edges are left out, so rectangles laid side by side share no sample and
  // leave no gap. The checkerboard and the ramps rely on it.
  c.fill([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, col);
}
void frame(cell& c, double x0, double y0, double x1, double y1, double w, uint32_t col) {
  c.fill(
      [=](double x, double y) {
        const bool o = x >= x0 && x < x1 && y >= y0 && y < y1;
        // The border grows inwards from the given corners, unlike ring, which spreads to both
        // sides of its radius.
        const bool i = x >= x0 + w && x < x1 - w && y >= y0 + w && y < y1 - w;
        return o && !i;
      },
      col);
}
// A dashed frame: dashes of `on` pixels with gaps of `off` along each side.
void dashedframe(cell& c, double x0, double y0, double x1, double y1, double w, double on, double off,
                 uint32_t col) {
  c.fill(
      [=](double x, double y) {
        const bool o = x >= x0 && x < x1 && y >= y0 && y < y1;
        const bool i = x >= x0 + w && x < x1 - w && y >= y0 + w && y < y1 - w;
        if (!o || i) return false;
        // The top and bottom bands own the corners and count dashes from x0; the two sides count
        // from y0.
        const double along = (y < y0 + w || y >= y1 - w) ? x - x0 : y - y0;
        // With dashes of 3 and gaps of 2 from x0 = 3, x 3..6 is drawn, 6..8 left open and 8..11
        // drawn again. along is never negative here, so fmod needs no correction.
        return std::fmod(along, on + off) < on;
      },
      col);
}

// Returns steps + 1 points, the first exactly a and the last exactly d. steps must be at least 1.
poly curve(pt a, pt b, pt cc, pt d, int steps = 24) {  // a cubic Bezier as a polyline
  poly p;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps, u = 1 - t;
    p.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * cc.x + t * t * t * d.x,
                 u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * cc.y + t * t * t * d.y});
  }
  return p;
}

// As y grows downwards, rising angles turn clockwise: 0 is right, 90 is down. The sign of to -
// from sets the direction, and angles may run past 360 or below 0, which lets an arc cross the
// zero mark.
poly arc(double cx, double cy, double r, double from, double to, int steps = 24) {  // degrees, y down
  poly p;
  for (int i = 0; i <= steps; ++i) {
    const double a = (from + (to - from) * i / steps) * PI / 180;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// An arrow head at `tip` pointing along the angle (degrees), filled.
void head(cell& c, pt tip, double angle, double len, double half, uint32_t col) {
  // (dx, dy) points along the arrow and (-dy, dx) across it. A tip at (21,12) with angle 0, length
  // 7 and half width 4.5 has its base corners at (14,16.5) and (14,7.5).
  const double a = angle * PI / 180, dx = std::cos(a), dy = std::sin(a);
  fillpoly(c,
           {{tip.x, tip.y},
            {tip.x - dx * len - dy * half, tip.y - dy * len + dx * half},
            {tip.x - dx * len + dy * half, tip.y - dy * len - dx * half}},
           col);
}

// A 5 x 7 pixel font for the few letters the strip needs: seven rows of five, '#' set.
const char* glyph(char ch) {
  switch (ch) {
    case 'A': return ".###.#...##...#######...##...##...#";
    case 'B': return "####.#...##...#####.#...##...#####.";
    case 'C': return ".#####....#....#....#....#.....####";
    case 'D': return "####.#...##...##...##...##...#####.";
    case 'E': return "######....#....####.#....#....#####";
    case 'L': return "#....#....#....#....#....#....#####";
    case 'N': return "#...###..##.#.##..###...##...##...#";
    case 'O': return ".###.#...##...##...##...##...#.###.";
    case 'R': return "####.#...##...#####.#.#..#..#.#...#";
    case 'T': return "#####..#....#....#....#....#....#..";
    case 'U': return "#...##...##...##...##...##...#.###.";
    case 'x': return "..........#...#.#.#...#...#.#.#...#";
    case 'y': return ".....#...##...#.#.#...#...#...#....";
    case 'n': return "..........####.#...##...##...##...#";
    case '1': return "..#...##....#....#....#....#...###.";
    case '2': return ".###.#...#....#...#...#...#...#####";
    case '4': return "...#...##..#.#.#..#.#####...#....#.";
    case '0': return ".###.#...##...##...##...##...#.###.";
    case '8': return ".###.#...##...#.###.#...##...#.###.";
    case '5': return "######....####.....#....##...#.###.";
    case '9': return ".###.#...##...#.####....#...#..##..";
    case '/': return "....#....#...#...#...#...#....#....";
    case '-': return "...............#####...............";
    case '+': return ".......#....#..#####..#....#.......";
    case '*': return ".....#...#.#.#...#...#.#.#...#.....";
    case '%': return "##...##..#...#...#...#...#..##...##";
    // A character without a glyph draws nothing, but text still keeps its place in the line.
    default: return nullptr;
  }
}

// Text centred on (cx, cy); each font pixel is `s` cell pixels.
void text(cell& c, const char* t, double cx, double cy, double s, uint32_t col) {
  const int n = int(std::strlen(t));
  // Each letter takes five columns and one gap, and the last gap is dropped. "CLR" at 1.2 is 17 *
  // 1.2 = 20.4 wide and starts at 1.8; four letters at that scale would need 27.6 and be cut off,
  // hence the smaller scale for "UNDO".
  const double w = (n * 6 - 1) * s, h = 7 * s, x0 = cx - w / 2, y0 = cy - h / 2;
  c.fill(
      [=](double x, double y) {
        // floor rather than a plain cast: a point just left of the text would otherwise round
        // towards zero and fall into the first column.
        const int gx = int(std::floor((x - x0) / s)), gy = int(std::floor((y - y0) / s));
        if (gy < 0 || gy >= 7 || gx < 0) return false;
        // Within this test col is the glyph column and hides the colour parameter of the same
        // name, which is used only in the call to fill.
        const int k = gx / 6, col = gx % 6;
        // The check of k has to come before t[k] is read; column 5 is the gap between letters.
        if (k >= n || col == 5) return false;
        const char* g = glyph(t[k]);
        // The length check keeps the index inside the string should a glyph have fewer than 35
        // characters.
        return g && int(std::strlen(g)) > gy * 5 + col && g[gy * 5 + col] == '#';
      },
      col);
}

void magnifier(cell& c) {
  ring(c, 10, 10, 6, 2.2, INK);
  // The glass is white at alpha 0x60, about 38 percent. Its radius of 5 runs just under the ring's
  // inner edge at 4.9, so no clear seam stays between them.
  disc(c, 10, 10, 5, 0x60FFFFFF);
  line(c, 14.5, 14.5, 20.5, 20.5, 3.4, INK);
}

void goblet(cell& c, double dx, uint32_t col) {
  // dx moves all parts together, so two goblets can stand in one cell. The outline is drawn last
  // to cover the rough edge of the bowl.
  fillpoly(c, {{4 + dx, 4}, {14 + dx, 4}, {12 + dx, 11}, {6 + dx, 11}}, col);
  rect(c, 8.3 + dx, 11, 9.7 + dx, 17, INK);
  rect(c, 5 + dx, 17, 13 + dx, 19, INK);
  path(c, {{4 + dx, 4}, {14 + dx, 4}, {12 + dx, 11}, {6 + dx, 11}}, true, 1.2, INK);
}

// Three quarters of a turn with its head, clockwise or not, and the angle written inside.
void rotatearrow(cell& c, bool clockwise, const char* label) {
  // Both arcs span 270 degrees and are mirror images about the upright axis: 180 - 160 = 20 and
  // 180 - 430 = -250.
  const poly a = clockwise ? arc(12, 12, 8.5, 160, 430) : arc(12, 12, 8.5, 20, -250);
  path(c, a, false, 1.8, BLUE);
  // The head follows the tangent at the arc's last point: the end angle plus 90 when the angles
  // rise, minus 90 when they fall.
  head(c, a.back(), clockwise ? 430 + 90 : -250 - 90, 5, 3.2, BLUE);
  // The ring leaves about 15 pixels inside. Two characters need 11 at full scale; three would need
  // 17, and 0.72 brings them down to 12.2.
  if (label) text(c, label, 12, 12.5, std::strlen(label) > 2 ? 0.72 : 1.0, INK);
}

void arrowshape(cell& c, int kind) {  // the seven arrow types, left to right
  const double y = 12;
  switch (kind) {
    // The shaft runs on to 16 while the base of the head is at 21 - 7 = 14; the overlap keeps a
    // seam from showing between them.
    case 0: line(c, 3, y, 16, y, 2, INK); head(c, {21, y}, 0, 7, 4.5, INK); break;
    case 1: line(c, 3, y, 13, y, 2, INK); head(c, {22, y}, 0, 10, 7.5, INK); break;
    case 2: fillpoly(c, {{2, y - 0.5}, {15, y - 1.5}, {15, y + 1.5}, {2, y + 0.5}}, INK);
            head(c, {22, y}, 0, 7, 4.5, INK); break;
    case 3: path(c, {{2, 14}, {5, 10}, {8, 14}, {11, 10}, {14, 13}, {16, 12}}, false, 1.8, INK);
            head(c, {22, y}, 0, 7, 4.5, INK); break;
    case 4: line(c, 6, y, 16, y, 2, INK); head(c, {22, y}, 0, 7, 4.5, INK); head(c, {8, y}, 180, 6, 4, INK); break;
    // The open heads are two thin strokes that meet at the tip, drawn as an unclosed path.
    case 5: line(c, 3, y, 18, y, 1, INK); path(c, {{16, 8}, {21, y}, {16, 16}}, false, 1, INK); break;
    case 6: line(c, 3, y, 18, y, 1, INK); path(c, {{16, 8}, {21, y}, {16, 16}}, false, 1, INK);
            path(c, {{7, 8}, {2, y}, {7, 16}}, false, 1, INK); break;
  }
}

// Symmetry: `copies` points on a circle round the centre; mirror presets show their axis too.
void symmetry(cell& c, int copies, bool mirror) {
  disc(c, 12, 12, 1.6, RED);
  for (int i = 0; i < copies; ++i) {
    // Starting at -90 puts the first point at the top. Four copies land at (12,4), (20,12),
    // (12,20) and (4,12).
    const double a = (-90 + 360.0 * i / copies) * PI / 180;
    // Sixteen points on radius 8 stand only 3.1 apart, so dots 3.6 across would run together;
    // above eight copies they shrink to 2.4 across.
    disc(c, 12 + 8 * std::cos(a), 12 + 8 * std::sin(a), copies > 8 ? 1.2 : 1.8, mirror ? BLUE : INK);
  }
  if (mirror) line(c, 12, 2, 12, 22, 0.8, GREY);
}

void potdrip(cell& c, bool pool) {
  // The pool goes down first so that the falling drop lies on top of it.
  if (pool) ellipse(c, 14, 20, 8.5, 2.6, PALEBLUE);
  fillpoly(c, {{5, 9}, {13, 5}, {17, 13}, {9, 17}}, GREY);
  path(c, {{5, 9}, {13, 5}, {17, 13}, {9, 17}}, true, 1.4, INK);
  path(c, arc(9, 7, 4, 180, 330), false, 1.2, INK);
  fillpoly(c, {{13, 5}, {19, 9}, {20, 16}, {17, 13}}, BLUE);
  disc(c, 20, 17.5, 1.3, BLUE);
}

// Cell numbers are fixed positions in the strip, so a case must keep its number; the order of the
// cases in the source has no effect.
void draw(int n, cell& c) {
  // These outlines are shared by several cells, so an open shape and its filled partner have the
  // same form.
  const poly wave{{3, 17}, {6, 9}, {10, 7}, {12, 13}, {15, 17}, {19, 12}, {21, 5}};
  const poly blob{{4, 14}, {6, 6}, {12, 4}, {19, 7}, {20, 14}, {15, 20}, {8, 19}};
  const poly star{{3, 19}, {7, 4}, {13, 11}, {20, 4}, {21, 20}};
  switch (n) {
    case 0: for (const pt& p : wave) disc(c, p.x, p.y, 1.3, INK); break;
    case 1: path(c, wave, false, 1.8, INK); break;
    case 2: fillpoly(c, blob, PALEBLUE); path(c, blob, true, 1.4, INK); break;
    case 3: line(c, 4, 20, 20, 4, 2, INK); break;
    case 4: path(c, star, true, 1.6, INK); break;
    case 5: fillpoly(c, star, PALEBLUE); path(c, star, true, 1.4, INK); break;
    case 6: path(c, curve({3, 19}, {6, 2}, {18, 22}, {21, 5}), false, 1.8, INK); break;
    case 7: {
      poly p = curve({4, 18}, {2, 2}, {22, 2}, {20, 18});
      fillpoly(c, p, PALEBLUE);
      // The curve itself is open; closing the path adds the straight lower edge from (20,18) back
      // to (4,18).
      path(c, p, true, 1.4, INK);
      break;
    }
    case 8: frame(c, 4, 6, 20, 18, 1.8, INK); break;
    case 9: rect(c, 4, 6, 20, 18, PALEBLUE); frame(c, 4, 6, 20, 18, 1.5, INK); break;
    case 10: ring(c, 12, 12, 8, 1.8, INK); break;
    case 11: disc(c, 12, 12, 8.5, PALEBLUE); ring(c, 12, 12, 8, 1.5, INK); break;
    case 12: ellipsering(c, 12, 12, 9, 5.5, 1.8, INK); break;
    case 13: ellipse(c, 12, 12, 9.5, 6, PALEBLUE); ellipsering(c, 12, 12, 9, 5.5, 1.5, INK); break;
    case 14: line(c, 4, 20, 14, 10, 2.4, INK); head(c, {20, 4}, -45, 9, 5, INK); break;
    case 38: {
      // The outline partner of cell 14. Its shaft stays unfilled, and the tool button test relies
      // on that when it compares a pixel near the middle of the two.
      const poly a{{20, 4}, {18.4, 14}, {15.2, 10.9}, {6, 20.1}, {3.9, 18}, {13.1, 8.8}, {10, 5.6}};
      path(c, a, true, 1.4, INK);
      break;
    }
    case 15: potdrip(c, false); break;
    case 45: potdrip(c, true); break;
    case 16:
      line(c, 5, 19, 14, 10, 2.2, GREY);
      line(c, 4, 20, 6, 18, 1.2, INK);
      line(c, 13, 8, 17, 12, 4, INK);
      disc(c, 18, 6, 3.2, RED);
      break;
    case 17: text(c, "CLR", 12, 12, 1.2, RED); break;
    case 18: text(c, "UNDO", 12, 12, 0.96, INK); break;
    case 19: text(c, "REDO", 12, 12, 0.96, INK); break;
    case 20: magnifier(c); break;
    case 21:
      for (int i = 0; i < 6; ++i) {
        const double a = (-90 + 60.0 * i) * PI / 180;
        disc(c, 12 + 8 * std::cos(a), 12 + 8 * std::sin(a), 1.8, BLUE);
      }
      disc(c, 12, 12, 1.8, RED);
      break;
    case 22: dashedframe(c, 3, 5, 21, 19, 1.4, 3, 2, INK); break;
    case 23: text(c, "*2", 12, 12, 1.6, INK); break;
    case 24: text(c, "x", 12, 6.5, 1.2, BLUE); text(c, "*2", 12, 16.5, 1.2, INK); break;
    case 25: text(c, "y", 12, 6.5, 1.2, BLUE); text(c, "*2", 12, 16.5, 1.2, INK); break;
    case 26: text(c, "1/2", 12, 12, 1.2, INK); break;
    case 27: text(c, "x", 12, 6.5, 1.2, BLUE); text(c, "1/2", 12, 16.5, 1.0, INK); break;
    case 28: text(c, "y", 12, 6.5, 1.2, BLUE); text(c, "1/2", 12, 16.5, 1.0, INK); break;
    case 29:
      // The two triangles mirror each other about x = 12 (10 and 14, 3 and 21), one filled and one
      // in outline. The next case does the same about y = 12.
      fillpoly(c, {{10, 5}, {10, 19}, {3, 19}}, INK);
      path(c, {{14, 5}, {14, 19}, {21, 19}}, true, 1.2, INK);
      line(c, 12, 2, 12, 22, 0.8, BLUE);
      break;
    case 30:
      fillpoly(c, {{5, 10}, {19, 10}, {19, 3}}, INK);
      path(c, {{5, 14}, {19, 14}, {19, 21}}, true, 1.2, INK);
      line(c, 2, 12, 22, 12, 0.8, BLUE);
      break;
    case 31: rotatearrow(c, true, "90"); break;
    case 54: rotatearrow(c, true, "45"); break;
    case 55: rotatearrow(c, false, "45"); break;
    case 56: rotatearrow(c, false, "90"); break;
    case 57: rotatearrow(c, true, "180"); break;
    case 58: rotatearrow(c, true, nullptr); break;
    case 59: rotatearrow(c, true, "n"); break;
    case 60: line(c, 5, 19, 17, 7, 1.8, BLUE); head(c, {20, 4}, -45, 6, 3.5, BLUE); text(c, "%", 7, 7, 1, INK); break;
    case 32: goblet(c, 0, PALEBLUE); text(c, "+", 18.5, 17, 1.3, GREEN); break;
    case 33: goblet(c, 0, PALEBLUE); text(c, "-", 18.5, 17, 1.3, RED); break;
    case 34: goblet(c, -2, PALE); goblet(c, 5, PALEBLUE); break;
    case 43:
      path(c, {{7, 2}, {7, 17}, {22, 17}}, false, 2, INK);
      path(c, {{2, 7}, {17, 7}, {17, 22}}, false, 2, GREY);
      break;
    case 44:
      line(c, 6, 18, 18, 6, 1.8, INK);
      head(c, {21, 3}, -45, 6, 3.5, INK);
      head(c, {3, 21}, 135, 6, 3.5, INK);
      break;
    case 35: {
      // Two arcs of 130 degrees, half a turn apart, each with a head along the tangent at its end.
      poly top = arc(12, 12, 7.5, 200, 330);
      poly bottom = arc(12, 12, 7.5, 20, 150);
      path(c, top, false, 2.2, GREEN);
      path(c, bottom, false, 2.2, GREEN);
      head(c, top.back(), 330 + 90, 5, 3.3, GREEN);
      head(c, bottom.back(), 150 + 90, 5, 3.3, GREEN);
      break;
    }
    case 36: rect(c, 4, 3, 20, 21, BLUE); rect(c, 7, 3, 17, 9, PALE); rect(c, 7, 13, 17, 21, WHITE); break;
    case 37: fillpoly(c, {{12, 21}, {6, 10}, {12, 3}, {18, 10}}, INK); line(c, 12, 10, 12, 20, 1, WHITE); break;
    case 39:
      // Four lines at 4, 9.33, 14.66 and 19.99 enclose three squares each way.
      for (int i = 0; i < 4; ++i) {
        line(c, 4 + i * 5.33, 4, 4 + i * 5.33, 20, 1, GREY);
        line(c, 4, 4 + i * 5.33, 20, 4 + i * 5.33, 1, GREY);
      }
      break;
    case 40:
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rect(c, 4 + x * 4, 4 + y * 4, 8 + x * 4, 8 + y * 4, (x + y) % 2 ? GREY : WHITE);
      break;
    case 41:
      // Sixteen grey columns: x * 17 runs from 0 to exactly 255, and the factor 0x010101 copies it
      // into red, green and blue. Column 1 is 0xFF111111.
      for (int x = 0; x < 16; ++x) rect(c, 4 + x, 4, 5 + x, 20, 0xFF000000 | uint32_t(x * 17) * 0x010101u);
      break;
    case 42: text(c, "T", 12, 12, 2.6, INK); break;
    case 46: case 47: case 48: case 49:  // brush badges, growing
      frame(c, 2, 6, 22, 18, 1, GREY);
      // The radii are 1, 2.2, 3.4 and 4.6; the frame leaves 5 above and below the centre, so the
      // largest still fits.
      disc(c, 12, 12, 1.0 + (n - 46) * 1.2, INK);
      break;
    case 50: case 51:  // locks, open and shut
      rect(c, 6, 11, 18, 20, YELLOW);
      path(c, arc(12, 11, 4, 180, n == 50 ? 360 : 300), false, 1.8, INK);
      break;
    case 52: case 53:  // eyes, open and shut
      ellipsering(c, 12, 12, 8, 4.5, 1.4, INK);
      if (n == 52) disc(c, 12, 12, 2.5, BLUE);
      else line(c, 4, 12, 20, 12, 1.4, INK);
      break;
    case 61:  // link
      ellipsering(c, 9, 12, 5, 3, 1.6, INK);
      ellipsering(c, 15, 12, 5, 3, 1.6, INK);
      break;
    case 62: case 63: case 64: case 65: {  // gradients from colour to clear
      const uint32_t cols[] = {RED, GREEN, BLUE, INK};
      // Each column keeps the colour's lower 24 bits and gets its own alpha, from 255 at the left
      // down to 255 - 15 * 15 = 30 at the right.
      for (int x = 0; x < 16; ++x)
        rect(c, 4 + x, 6, 5 + x, 18, (cols[n - 62] & 0xFFFFFF) | (uint32_t(255 - x * 15) << 24));
      break;
    }
    case 66: case 67: case 68: case 69: case 70: case 71: case 72: arrowshape(c, n - 66); break;
    case 89:
      dashedframe(c, 1, 5, 23, 19, 1, 2, 2, INK);
      text(c, "ABC", 12, 12, 1, BLUE);
      break;
    case 90: case 91: case 92: case 93: case 94: case 95:  // disks in colours
      // Cell 90 is 0xFF402010. From cell 93 on, red passes 255 and wraps, giving 0xFF008040; the
      // carry falls into the alpha byte, which the OR sets to 255 anyway.
      disc(c, 12, 12, 7, 0xFF000000 | (0x402010u * uint32_t(n - 89)));
      break;
    case 96:
      head(c, {10, 12}, 0, 6, 4, INK);
      head(c, {14, 12}, 180, 6, 4, INK);
      line(c, 2, 12, 6, 12, 1.6, INK);
      line(c, 18, 12, 22, 12, 1.6, INK);
      break;
    case 97:
      head(c, {12, 9}, 90, 5, 3.4, INK);
      head(c, {12, 15}, -90, 5, 3.4, INK);
      head(c, {9, 12}, 0, 5, 3.4, INK);
      head(c, {15, 12}, 180, 5, 3.4, INK);
      disc(c, 12, 12, 1.5, RED);
      break;
    case 98: magnifier(c); line(c, 7, 10, 13, 10, 1.8, INK); break;
    case 99: magnifier(c); line(c, 7, 10, 13, 10, 1.8, INK); line(c, 10, 7, 10, 13, 1.8, INK); break;
    default:
      if (n >= 73 && n <= 88) {
        // Indexed by n - 73, one entry for each of the cells 73 to 88. The first eight draw the
        // mirror axis: cell 79 has 8 copies with an axis, cell 88 has 16 without.
        static const int copies[] = {1, 2, 3, 4, 5, 6, 8, 12, 2, 3, 4, 5, 6, 8, 12, 16};
        symmetry(c, copies[n - 73], n - 73 < 8);
      }
      break;  // cells past 99 stay clear
  }
}

}  // namespace

std::vector<uint32_t> drawiconstrip() {
  // Zero is fully transparent, so a cell that draw leaves alone stays clear.
  std::vector<uint32_t> px(size_t(STRIPWIDTH) * STRIPHEIGHT, 0u);
  for (int n = 0; n < 2 * 61; ++n) {
    // Cell 75 is column 75 - 61 = 14 of the second row, so its corner is at (336, 24).
    cell c{px, (n % 61) * CELL, (n / 61) * CELL};
    draw(n, c);
  }
  return px;
}

}  // namespace iconart
