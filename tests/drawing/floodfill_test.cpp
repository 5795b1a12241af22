// Flood fill: the region, the thresholds, the seed, and regions far larger than the old stack.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor/canvas/floodfill.h"

namespace {

// A picture in row order without padding, so w serves both as the width and as the row length
// handed to floodfill. at() checks no bounds: callers must test x and y first.
struct picture {
  LONG w, h;
  std::vector<uint32_t> px;
  picture(LONG width, LONG height, uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
  uint32_t& at(LONG x, LONG y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Turns the spans into rows of text, so a failed comparison prints the region itself. The mask has
// the size of the picture and starts at zero, so only pixels covered by a span become '#'.
std::vector<std::string> maskof(const picture& p, const std::vector<fillspan>& spans) {
  std::vector<UBYTE> m(size_t(p.w) * size_t(p.h), 0);
  spanstomask(m.data(), p.w, p.h, spans, 0, 0, 0xFF);
  std::vector<std::string> rows;
  for (LONG y = 0; y < p.h; y++) {
    std::string r;
    for (LONG x = 0; x < p.w; x++) r += m[size_t(y * p.w + x)] ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

TEST(FloodFill, HalvesAndEdges) {
  picture p(6, 3, 0xFFFF0000u);
  for (LONG y = 0; y < 3; y++)
    for (LONG x = 3; x < 6; x++) p.at(x, y) = 0xFF00FF00u;
  std::vector<fillspan> spans;
  // The return value is the number of spans, not of pixels: the left half is one run in each of
  // the three rows.
  EXPECT_EQ(floodfill(p.px.data(), p.w, p.w, p.h, 1, 1, 0, 0, spans), 3);
  EXPECT_EQ(maskof(p, spans), (std::vector<std::string>{"###...", "###...", "###..."}));
  // Seeds past every edge are clamped into the picture: the right half.
  floodfill(p.px.data(), p.w, p.w, p.h, 99, -99, 0, 0, spans);
  // 99 is clamped to column 5 and -99 to row 0, which lies in the green half. The span list is
  // used again without clearing it, so floodfill must replace its contents; otherwise the left
  // half would still be set here.
  EXPECT_EQ(maskof(p, spans), (std::vector<std::string>{"...###", "...###", "...###"}));
  LONG x1, y1, x2, y2;
  spanbox(spans, p.w, p.h, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 3);
  EXPECT_EQ(x2, 5);
  EXPECT_EQ(y2, 2);
  // White fills like any colour.
  picture white(3, 3, 0xFFFFFFFFu);
  floodfill(white.px.data(), 3, 3, 3, 0, 0, 0, 0, spans);
  EXPECT_EQ(maskof(white, spans), (std::vector<std::string>{"###", "###", "###"}));
}

TEST(FloodFill, OutlineKeepsTheInsideApart) {
  picture p(7, 7, 0xFFFFFFFFu);
  // Draws a closed frame from 1 to 5 whose inside is the 3 x 3 block from 2 to 4. Inside and
  // outside have the same white, so only the frame keeps them apart.
  for (LONG i = 1; i <= 5; i++) p.at(i, 1) = p.at(i, 5) = p.at(1, i) = p.at(5, i) = 0xFF000000u;
  std::vector<fillspan> spans;
  floodfill(p.px.data(), p.w, p.w, p.h, 3, 3, 0, 0, spans);
  EXPECT_EQ(maskof(p, spans), (std::vector<std::string>{".......", ".......", "..###..", "..###..", "..###..",
                                                          ".......", "......."}));
}

TEST(FloodFill, Thresholds) {
  struct thresholdcase {
    const char* what;
    uint32_t seed, other;
    LONG threshold, mode;
    bool included;
  };
  // The differences are averaged over the channels compared: (12 + 12 + 6) / 3 = 10 is still
  // within 10, (12 + 12 + 9) / 3 = 11 is not. With alpha included the sum is divided by four: (4 +
  // 4 + 4 + 4) / 4 = 4. A difference equal to the threshold is included.
  const thresholdcase cases[] = {
      {"colour within 10 on average (12, 12, 6)", 0xFF808080, 0xFF8C8C86, 10, 0, true},
      {"colour 11 on average (12, 12, 9)", 0xFF808080, 0xFF8C8C89, 10, 0, false},
      {"colour exact ignores alpha", 0xFF808080, 0x10808080, 0, 0, true},
      {"alpha mode crosses colours of the same alpha", 0x80FF0000, 0x8000FF00, 0, 1, true},
      {"alpha within the threshold", 0x80FF0000, 0x8A00FF00, 10, 1, true},
      {"both exact needs all four", 0xFF808080, 0xFE808080, 0, 2, false},
      {"both within 4 on average", 0xFF808080, 0xFB848484, 4, 2, true},
      {"an unknown mode counts as colour", 0xFF808080, 0x00808080, 0, 7, true},
  };
  for (const thresholdcase& c : cases) {
    picture p(2, 1, c.seed);
    p.at(1, 0) = c.other;
    std::vector<fillspan> spans;
    floodfill(p.px.data(), 2, 2, 1, 0, 0, c.threshold, c.mode, spans);
    // The picture is a single row, so there is one span whether or not the second pixel joins;
    // only its right end tells the two apart.
    ASSERT_EQ(spans.size(), 1u) << c.what;
    EXPECT_EQ(spans[0].x2 == 1, c.included) << c.what;
  }
}

TEST(FloodFill, ARegionLargerThanTheOldStackIsFilledWhole) {
  // A 4096 x 4096 comb: one-pixel teeth joined at the top give over eight million runs, a
  // thousand times the old 8,000 span slots, and a stack that must grow to hold a row of them.
  const LONG w = 4096, h = 4096;
  picture p(w, h, 0xFFFFFFFFu);
  for (LONG x = 1; x < w; x += 2)
    for (LONG y = 1; y < h; y++) p.at(x, y) = 0xFF000000u;
  std::vector<fillspan> spans;
  // The seed is the bottom pixel of the last white tooth, at x 4094. The fill has to climb that
  // tooth to the top row before it can reach the others.
  const LONG n = floodfill(p.px.data(), w, w, h, w - 2, h - 1, 0, 0, spans);
  // The top row is one run, and each of the 4,095 rows below has 2,048 runs of one pixel: 1 + 4095
  // * 2048 = 8,386,561.
  EXPECT_EQ(n, 1 + (h - 1) * (w / 2));
  uint64_t pixels = 0;
  for (const fillspan& s : spans) pixels += uint64_t(s.x2 - s.x1 + 1);
  EXPECT_EQ(pixels, uint64_t(w) + uint64_t(h - 1) * (w / 2));
}

TEST(FloodFill, SpansMatchAPlainFourWayFill) {
  // Random walls; the spans must cover exactly the 4-connected component, each pixel once.
  picture p(64, 48, 0xFF000000u);
  // A fixed start value gives the same walls in each run. The unsigned arithmetic wraps by
  // definition, and the bits from 16 up are used because the low bits of such a generator repeat
  // quickly.
  uint32_t r = 12345;
  for (uint32_t& px : p.px) {
    r = r * 1103515245u + 12345u;
    if ((r >> 16) % 3 == 0) px = 0xFFFFFFFFu;
  }
  // The seed pixel is opened by force, since the random walls may have covered it.
  p.at(10, 10) = 0xFF000000u;
  std::vector<fillspan> spans;
  floodfill(p.px.data(), p.w, p.w, p.h, 10, 10, 0, 0, spans);
  std::set<std::pair<LONG, LONG>> got;
  for (const fillspan& s : spans)
    for (LONG x = s.x1; x <= s.x2; x++) EXPECT_TRUE(got.insert({x, s.y}).second) << "pixel twice";
  std::set<std::pair<LONG, LONG>> want;
  std::vector<std::pair<LONG, LONG>> todo{{10, 10}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    // The order of these tests matters: the bounds come before at(), which does not check them,
    // and the insert comes last so that only open pixels are recorded. A failed insert means the
    // pixel was visited before, which is what ends the loop.
    if (x < 0 || y < 0 || x >= p.w || y >= p.h || p.at(x, y) != 0xFF000000u || !want.insert({x, y}).second) continue;
    todo.push_back({x + 1, y});
    todo.push_back({x - 1, y});
    todo.push_back({x, y + 1});
    todo.push_back({x, y - 1});
  }
  EXPECT_EQ(got, want);
}

}  // namespace
