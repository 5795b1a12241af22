// The rasteriser: stroke and fill coverage, the line pattern, clipping of far segments, stamps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/canvas/raster.h"
#include "editor/canvas/shape.h"
#include "editor/canvas/symmetry.h"

namespace {

// Lives at namespace scope because the brushview only points at its pixels and is returned by
// value; a local would be gone before the stroke is drawn.
const uint32_t ONEPIXEL = 0xFF000000u;

brushview pixelbrush() { return brushview{&ONEPIXEL, 1, 1, 0, 0, 1, 1, true}; }

struct maskfixture {
  LONG w, h;
  std::vector<UBYTE> mask;
  // The mask starts filled with 0xAA, not 0, so rastershape has to clear it itself. Bytes it left
  // alone would count as covered in covered() and row().
  maskfixture(LONG width, LONG height) : w(width), h(height), mask(size_t(width) * size_t(height), 0xAA) {}
  UBYTE at(LONG x, LONG y) const { return mask[size_t(y) * size_t(w) + size_t(x)]; }
  int covered() const {
    int n = 0;
    for (UBYTE b : mask) n += b != 0;
    return n;
  }
  std::string row(LONG y) const {
    std::string s;
    for (LONG x = 0; x < w; x++) s += at(x, y) ? '#' : '.';
    return s;
  }
};

// Turns points into the polygon list the rasteriser takes, with the symmetry flag off. The box
// starts inside out, its minimum above its maximum, so that any point can widen it; the tests do
// not use its result.
polygonlist listof(const shapepoints& s) {
  polygonlist l;
  shapebox box{1 << 20, 1 << 20, -1, -1};
  symmetryshape(l, s, symmetrysettings{false, 0, 0, 1, 0, 0, 64, 64}, 1 << 20, 1 << 20, 0, 0, &box);
  return l;
}

// The walker with every step visited and nothing clipped, as the reference.
std::vector<std::pair<LONG, LONG>> naive(LONG x1, LONG y1, LONG x2, LONG y2) {
  std::vector<std::pair<LONG, LONG>> out;
  LONG dx = std::abs(x2 - x1), dy = std::abs(y2 - y1), sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  LONG x = x1, y = y1;
  if (dx >= dy) {
    // The error term decides when the short axis steps, and a tie at 0 steps at once. From 0,0 to
    // 4,2 it starts at 2 * 2 - 4 = 0 and gives 0,0 1,1 2,1 3,2 4,2. Both end points are included,
    // hence i <= dx.
    LONG e = 2 * dy - dx;
    for (LONG i = 0; i <= dx; i++) {
      out.push_back({x, y});
      if (e >= 0) { y += sy; e -= 2 * dx; }
      e += 2 * dy;
      x += sx;
    }
  } else {
    LONG e = 2 * dx - dy;
    for (LONG i = 0; i <= dy; i++) {
      out.push_back({x, y});
      if (e >= 0) { x += sx; e -= 2 * dy; }
      e += 2 * dx;
      y += sy;
    }
  }
  return out;
}

TEST(Walker, ClippedWalkVisitsExactlyTheBresenhamPixelsInsideTheBox) {
  std::mt19937 rng(7);
  // The range reaches well beyond the clip box of -10 to 20 by -5 to 30, so segments that cross
  // it, lie inside it or miss it can all come up.
  std::uniform_int_distribution<LONG> c(-60, 60);
  for (int i = 0; i < 3000; i++) {
    const LONG x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng);
    std::vector<std::pair<LONG, LONG>> want;
    for (auto p : naive(x1, y1, x2, y2))
      if (p.first >= -10 && p.first <= 20 && p.second >= -5 && p.second <= 30) want.push_back(p);
    std::vector<std::pair<LONG, LONG>> got;
    patternline(x1, y1, x2, y2, nullptr, 0, 0, -10, -5, 20, 30, [&](LONG x, LONG y, int64_t, int64_t) {
      got.push_back({x, y});
    });
    // The lists are compared in order, so the clipped walk must also go in the same direction, not
    // just reach the same pixels.
    ASSERT_EQ(got, want) << x1 << "," << y1 << " -> " << x2 << "," << y2;
  }
}

TEST(Walker, PatternPositionCarriesOverClippedSteps) {
  const UBYTE pattern[] = {1, 0, 0};
  std::vector<LONG> xs;
  // The pattern's length is passed as its last index, 2 for three bytes, followed by the position
  // to start from, 1.
  const LONG end = patternline(-100, 0, 10, 0, pattern, 2, 1, 0, 0, 10, 0, [&](LONG x, LONG, int64_t, int64_t) {
    xs.push_back(x);
  });
  // Position 1 at x = -100: the byte at x is pattern[(1 + x + 100) % 3], set when x = -98 + 3k.
  EXPECT_EQ(xs, (std::vector<LONG>{1, 4, 7, 10}));
  // The line has 111 pixels but only 110 steps, and the returned position counts steps. A
  // following segment that starts on this end point therefore carries the pattern on without a
  // jump.
  EXPECT_EQ(end, (1 + 110) % 3);
}

TEST(Walker, PointsBillionsOfPixelsAwayCostNothing) {
  int calls = 0;
  // The horizontal distance is 4,000,000,000, more than a signed 32-bit value can hold, so the
  // walker's sums need 64 bits. It also has to jump to the box: the 100 x 100 box meets at most
  // 100 steps of the line, whereas walking there would take billions.
  patternline(-2000000000, -1999999000, 2000000000, 1999999000, nullptr, 0, 0, 0, 0, 99, 99,
              [&](LONG, LONG, int64_t, int64_t) { calls++; });
  EXPECT_GT(calls, 0);
  EXPECT_LE(calls, 100);
}

TEST(Raster, PenStrokeWithALinePatternStampsEverySecondStep) {
  maskfixture m(12, 3);
  shapepoints s;
  linepoints(s, 0, 1, 10, 1);
  const UBYTE pattern[] = {1, 0};
  // As with patternline, the 1 after the pattern is its last index. The bytes 1, 0 stamp at x 0,
  // 2, 4 and so on up to 10.
  rastersettings st{pixelbrush(), pattern, 1, nullptr, nullptr};
  ASSERT_TRUE(rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, false, true, 1, st));
  EXPECT_EQ(m.row(0), "............");
  EXPECT_EQ(m.row(1), "#.#.#.#.#.#.");
  EXPECT_EQ(m.row(2), "............");
}

TEST(Raster, DotStampsEveryPointButTheLastOfAStroke) {
  maskfixture m(6, 1);
  shapepoints s;
  s.add(0, 0); s.add(2, 0); s.add(4, 0);
  rastersettings st{pixelbrush(), nullptr, 0, nullptr, nullptr};
  rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, false, true, TOOLKIND_DOT, st);
  // The point at x 4 ends the stroke and gets no stamp.
  EXPECT_EQ(m.row(0), "#.#...");
  singlepoint(s, 3, 0, 0, 0);
  rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, false, true, TOOLKIND_DOT, st);
  // A single point is stamped all the same, although it is also the last. The earlier dots are
  // gone because singlepoint starts the shape afresh and rastershape clears the mask.
  EXPECT_EQ(m.row(0), "...#..");
}

TEST(Raster, FilledRectangleWithASquareBrushIsOnePixelWider) {
  maskfixture m(20, 20);
  shapepoints s;
  rectanglepoints(s, 5, 5, 12, 10);
  const std::vector<uint32_t> square(9, 0xFF000000u);
  // The 3 x 3 brush has its centre at 1,1, so it adds one pixel on each side of the outline: x 5
  // to 12 becomes 4 to 13 and y 5 to 10 becomes 4 to 11, which is 10 * 8 pixels.
  rastersettings st{brushview{square.data(), 3, 3, 1, 1, 2, 3, false}, nullptr, 0, nullptr, nullptr};
  rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, true, true, 5, st);
  EXPECT_EQ(m.row(4), "....##########......");
  EXPECT_EQ(m.row(8), "....##########......");
  EXPECT_EQ(m.row(11), "....##########......");
  EXPECT_EQ(m.row(12), "....................");
  EXPECT_EQ(m.covered(), 10 * 8);
}

TEST(Raster, CoverageCountsAlphaNotColourBits) {
  // A brush whose transparent pixels carry colour: only the opaque centre is coverage.
  const std::vector<uint32_t> brush{0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x80000000,
                                    0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
  maskfixture m(5, 5);
  shapepoints s;
  singlepoint(s, 2, 2, 0, 0);
  rastersettings st{brushview{brush.data(), 3, 3, 1, 1, 6, 0, false}, nullptr, 0, nullptr, nullptr};
  rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, false, true, 0, st);
  EXPECT_EQ(m.covered(), 1);
  // An alpha of 0x80 still gives the full 0xFF: the mask records that a pixel is covered, not how
  // opaque the brush is there.
  EXPECT_EQ(m.at(2, 2), 0xFF);
}

TEST(Raster, SizeModifierFollowsSpeedAndIsClamped) {
  // The size runs from 5 at speed 0 to 10 at speed 25. The brush itself has size 2, so the widths
  // measured below can come only from the modifier.
  const stampmodifier size{1, 0, 25, 5, 10};
  std::vector<uint32_t> round;
  LONG side = 0;
  generatebrush(1, 2, round, &side);
  ASSERT_EQ(side, 5);  // a round brush of size r is 2r + 1 wide
  rastersettings st{brushview{round.data(), side, side, 2, 2, 1, 2, false}, nullptr, 0, nullptr, &size};
  // Draws a stroke that stays on one spot, so the covered part of row 30 is the width of a single
  // stamp. Each call uses a new mask and cannot see the stamp before.
  auto width = [&](LONG speed) {
    maskfixture m(60, 60);
    shapepoints s;
    s.add(30, 30, speed, 0);
    s.add(30, 30, speed, 0);
    rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, false, true, TOOLKIND_PEN, st);
    LONG w = 0;
    for (LONG x = 0; x < m.w; x++) w += m.at(x, 30) != 0;
    return w;
  };
  EXPECT_EQ(width(0), 11);      // size 5
  EXPECT_EQ(width(25), 21);     // size 10 at full speed
  EXPECT_EQ(width(500), 21);    // twenty times full speed stays at value 2
  EXPECT_LE(stamphalfsize(st.brush, &size), 21);
  // The half size must take the modifier's largest stamp into account, radius 10 and not the
  // brush's own 2, or a box built from it would cut the stamp off.
  EXPECT_GE(stamphalfsize(st.brush, &size), 10);
}

TEST(Raster, FillCapacityComesFromTheRecordsNotTheInput) {
  // A filled circle has no recorded input points; the filler must still hold its outline.
  maskfixture m(40, 40);
  shapepoints s;
  ellipsepoints(s, 20, 20, 10, 10, 8000);
  rastersettings st{pixelbrush(), nullptr, 0, nullptr, nullptr};
  rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, true, false, 6, st);
  EXPECT_EQ(m.at(20, 20), 0xFF);
  // A full circle of radius 10 has an area of about 314; the lower bound leaves room for an
  // outline made of straight pieces.
  EXPECT_GT(m.covered(), 280);
  // The two flags ask for the fill and for the outline. With neither there is nothing to draw, and
  // the call reports that by returning false.
  EXPECT_FALSE(rastershape(m.mask.data(), m.w, m.h, listof(s), 0, 0, false, false, 6, st));
}

TEST(Raster, ImageBrushStrokeAndPreviews) {
  const std::vector<uint32_t> brush(4, 0xFF00FF00u);
  rastersettings st{brushview{brush.data(), 2, 2, 1, 1, 6, 0, false}, nullptr, 0, nullptr, nullptr};
  shapepoints s;
  linepoints(s, 2, 2, 5, 2);
  std::vector<uint32_t> buf(10 * 6, 0);
  // The 2 x 2 brush with its centre at 1,1 reaches one pixel left of and above each point. The
  // line from 2,2 to 5,2 thus covers x 1 to 5 in rows 1 and 2, and x 6 stays empty.
  brushstroke(buf.data(), 0, 0, 10, 6, listof(s), 1, st);
  EXPECT_EQ(buf[1 * 10 + 1], 0xFF00FE00u);  // composited, 255/256
  EXPECT_EQ(buf[2 * 10 + 5], 0xFF00FE00u);
  EXPECT_EQ(buf[2 * 10 + 6], 0u);
  // The same stroke drawn into a buffer that covers only part of the canvas.
  std::vector<uint32_t> part(4 * 4, 0);
  strokepreview(part.data(), 4, 0, 4, 4, listof(s), 1, st, 0x80FF0000u, false);
  // The buffer begins at canvas x 4, so its column 1 is canvas x 5, the last one covered, and
  // column 2 is already outside. The 0x80 alpha of the colour does not thin the stroke.
  EXPECT_EQ(part[2 * 4 + 1], 0xFFFE0000u);
  EXPECT_EQ(part[2 * 4 + 2], 0u);
  std::vector<uint32_t> fill(10 * 10, 0);
  rectanglepoints(s, 1, 1, 4, 4);
  fillpreview(fill.data(), 0, 0, 10, 10, listof(s), 0xFF0000FFu);
  EXPECT_EQ(fill[2 * 10 + 2], 0xFF0000FEu);
  EXPECT_EQ(fill[8 * 10 + 8], 0u);
}

}  // namespace

namespace {

TEST(Raster, SweptStrokeSetsTheSameBytesAsStampingEveryStep) {
  // The opacity modifier at a constant 100 % forces the stamp-by-stamp path with the same result.
  std::vector<uint32_t> round;
  LONG side = 0;
  generatebrush(1, 6, round, &side);
  // Minimum and maximum are both 100, so the modifier yields 100 at any speed and changes the path
  // taken without changing the result.
  const stampmodifier flat{1, 0, 25, 100, 100};
  std::mt19937 rng(3);
  // The points reach 30 pixels beyond the 100 x 100 mask on each side, so clipping at the edges is
  // compared as well.
  std::uniform_int_distribution<LONG> c(-30, 130);
  for (int trial = 0; trial < 40; trial++) {
    shapepoints s;
    for (int i = 0; i < 6; i++) s.add(c(rng), c(rng));
    const polygonlist l = listof(s);
    rastersettings swept{brushview{round.data(), side, side, side / 2, side / 2, 1, 6, false}, nullptr, 0, nullptr,
                         nullptr};
    rastersettings stamped = swept;
    // The settings are otherwise a copy, brush included, so this pointer is the only difference
    // between the two runs.
    stamped.opacity = &flat;
    maskfixture a(100, 100), b(100, 100);
    rastershape(a.mask.data(), a.w, a.h, l, 0, 0, false, true, TOOLKIND_PEN, swept);
    rastershape(b.mask.data(), b.w, b.h, l, 0, 0, false, true, TOOLKIND_PEN, stamped);
    ASSERT_EQ(a.mask, b.mask) << "trial " << trial;
  }
}

}  // namespace

namespace {

TEST(Raster, ColouredPreviewOfAnOpaqueBrushMatchesStampingItsColouredCopy) {
  std::vector<uint32_t> round;
  LONG side = 0;
  generatebrush(1, 4, round, &side);
  std::vector<uint32_t> coloured(round.size());
  // Keeps the alpha of the generated brush and replaces only its colour, so both brushes have the
  // same outline.
  for (size_t i = 0; i < round.size(); i++) coloured[i] = (round[i] & 0xFF000000u) | 0x3080C0u;
  const UBYTE dash[] = {1, 1, 0};
  std::mt19937 rng(11);
  std::uniform_int_distribution<LONG> c(-20, 80);
  for (int trial = 0; trial < 30; trial++) {
    shapepoints s;
    for (int i = 0; i < 5; i++) s.add(c(rng), c(rng));
    const polygonlist l = listof(s);
    // Odd trials use the dash pattern and even ones a solid line. The last index passed for the
    // three dash bytes is 2.
    const bool patterned = trial % 2;
    rastersettings black{brushview{round.data(), side, side, side / 2, side / 2, 1, 4, false},
                         patterned ? dash : nullptr, patterned ? 2 : 0, nullptr, nullptr};
    rastersettings own = black;
    // The copy shares the pattern and the geometry, and only its pixel pointer changes. The
    // coloured vector must therefore stay alive and keep its size while the strokes are drawn.
    own.brush.pixels = coloured.data();
    std::vector<uint32_t> a(40 * 30, 0), b(40 * 30, 0);
    a[5] = b[5] = 0x80FFFFFFu;  // something under the stroke
    // Both calls draw into a 40 x 30 window whose corner is at canvas 10,20, while the points run
    // from -20 to 80, so strokes are cut at its edges. The preview gets black pixels and a colour,
    // the reference gets pixels already coloured.
    strokepreview(a.data(), 10, 20, 40, 30, l, TOOLKIND_PEN, black, 0x803080C0u, false);
    brushstroke(b.data(), 10, 20, 40, 30, l, TOOLKIND_PEN, own);
    ASSERT_EQ(a, b) << "trial " << trial;
  }
}

}  // namespace
