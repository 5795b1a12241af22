#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/aadisc.h"
#include "platform/exec/faults.h"

namespace {

// Stores the colour as handed over, so the buffer shows each pixel's alpha.
uint32_t record(uint32_t, uint32_t colour) { return colour; }

// A w x h picture inside a buffer with a sentinel border of 2 pixels on every side.
struct framed {
  int w, h;
  std::vector<uint32_t> all;
  framed(int width, int height, uint32_t fill) : w(width), h(height), all(size_t(width + 4) * (height + 4), 0x5EB71E11) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) at(x, y) = fill;
  }
  uint32_t& at(int x, int y) { return all[size_t(y + 2) * (w + 4) + x + 2]; }
  uint32_t* first() { return &at(0, 0); }
  LONG modulo() const { return (w + 4) * 4; }
  bool bordersintact() {
    for (int y = -2; y < h + 2; y++)
      for (int x = -2; x < w + 2; x++)
        if ((x < 0 || y < 0 || x >= w || y >= h) && all[size_t(y + 2) * (w + 4) + x + 2] != 0x5EB71E11) return false;
    return true;
  }
};

}  // namespace

TEST(BlendOver, TheTwoFiftySixStep) {
  struct row {
    uint32_t pixel, colour, want;
  } const rows[] = {
      {0xFF808080, 0x00FFFFFF, 0xFF7F7F7F},  // alpha 0: alpha kept, each channel 255 x p / 256
      {0x00000000, 0xFFFF0000, 0xFFFE0000},  // opaque red over transparent: red 254
      {0x00FF0000, 0x80FF0000, 0x80FE0000},
      {0xFF000000, 0xFFFFFFFF, 0xFFFEFEFE},  // white over opaque black
      {0x80000000, 0x80000000, 0xC0000000},  // alpha 128 + 128 - 16384 / 255
      {0xFFFFFFFF, 0x00000000, 0xFFFEFEFE},
  };
  for (const row& t : rows) EXPECT_EQ(blendover(t.pixel, t.colour), t.want) << std::hex << t.pixel << " " << t.colour;
}

TEST(AaDisc, CentrePixelSolidAndRampAlpha) {
  // Radius 0, softness 0.5: only the centre (D = 0 is below 0.0625), solid, through blendover.
  framed f(5, 5, 0xFF000000);
  aadisc(f.first(), 5, 5, f.modulo(), 2, 2, 0, 0.5, 0x00FFFFFF, 1.0, nullptr);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++) EXPECT_EQ(f.at(x, y), (x == 2 && y == 2) ? 0xFFFEFEFEu : 0xFF000000u) << x << "," << y;
  // The pixel on the edge (distance 2 from the centre of a disc of radius 2) sits at v = 127.5:
  // alpha 128 at opacity 1, trunc(128 x 0.25) = 32 at 0.25; inside, alpha 255 x opacity.
  for (auto [opacity, edge, inner] : {std::tuple{1.0, 128u, 255u}, std::tuple{0.25, 32u, 63u}, std::tuple{3.0, 128u, 255u}}) {
    framed g(9, 9, 0);
    aadisc(g.first(), 9, 9, g.modulo(), 4, 4, 2, 4.0, 0x123456, opacity, record);
    EXPECT_EQ(g.at(6, 4), edge << 24 | 0x123456) << opacity;
    EXPECT_EQ(g.at(4, 4), inner << 24 | 0x123456) << opacity;
  }
}

TEST(AaShapes, OpacityNotAboveZeroDrawsNothingAndAboveOneCountsAsOne) {
  for (bool ring : {false, true}) {
    auto draw = [&](framed& f, double opacity) {
      if (ring) aaring(f.first(), 20, 20, f.modulo(), 10, 10, 6, 2.0, 1.5, 0xFF8040, opacity, nullptr);
      else aadisc(f.first(), 20, 20, f.modulo(), 10, 10, 6, 1.5, 0xFF8040, opacity, nullptr);
    };
    for (double opacity : {0.0, -1.0, double(NAN)}) {
      framed f(20, 20, 0x80102030);
      draw(f, opacity);
      EXPECT_EQ(f.all, framed(20, 20, 0x80102030).all) << ring << " " << opacity;
    }
    framed one(20, 20, 0x80102030), two(20, 20, 0x80102030);
    draw(one, 1.0);
    draw(two, 2.0);
    EXPECT_EQ(one.all, two.all) << ring;
    EXPECT_NE(one.all, framed(20, 20, 0x80102030).all) << ring;
  }
}

TEST(AaShapes, ClippedToTheBuffer) {
  struct row {
    LONG cx, cy, r;
  } const rows[] = {{0, 0, 6}, {19, 3, 9}, {-8, 10, 10}, {10, 40, 25}, {-100, -100, 3}, {10, 10, 1000}};
  for (const row& t : rows) {
    framed f(20, 12, 0);
    aaring(f.first(), 20, 12, f.modulo(), t.cx, t.cy, t.r, 3.0, 2.0, 0xFFFFFF, 1.0, record);
    aadisc(f.first(), 20, 12, f.modulo(), t.cx, t.cy, t.r, 2.0, 0xFFFFFF, 1.0, record);
    EXPECT_TRUE(f.bordersintact()) << t.cx << "," << t.cy << " r " << t.r;
  }
  platform::failnth("AllocVec", 1);
  framed f(20, 12, 0);
  aadisc(f.first(), 20, 12, f.modulo(), 10, 6, 4, 2.0, 0xFFFFFF, 1.0, nullptr);
  platform::clearfaults();
  EXPECT_EQ(f.all, framed(20, 12, 0).all);  // no column table: nothing drawn
}

TEST(AaRing, ZonesAlongARadius) {
  struct row {
    LONG r;
    double w, s;
    std::vector<uint32_t> alphas;  // pixels (cx + k, cy) for k = 0, 1, ...; 0x100: untouched
  } const rows[] = {
      // Softness below the width: untouched hole, inner ramp (edge at 8, the square root a
      // little short), solid band, outer ramp (edge at 12), outside from 13 on.
      {10, 4.0, 2.0, {0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0x100, 0, 126, 255, 255, 255, 129, 0x100, 0x100}},
      // Softness above the width: no solid zone; ramps of the line's width meet on the centre
      // line, fading inside and outside.
      {20, 4.0, 10.0, {}},
      // Inner edge closer to the centre than half the softness: no hole, the centre is covered.
      {3, 4.0, 5.0, {}},
  };
  for (const row& t : rows) {
    SCOPED_TRACE(testing::Message() << "r " << t.r << " w " << t.w << " s " << t.s);
    const int size = 2 * (t.r + 8) + 1, c = t.r + 8;
    framed f(size, size, 0x100);
    aaring(f.first(), size, size, f.modulo(), c, c, t.r, t.w, t.s, 0, 1.0, record);
    std::vector<uint32_t> got;
    for (int k = 0; k <= t.r + 5; k++) got.push_back(f.at(c + k, c) == 0x100 ? 0x100 : f.at(c + k, c) >> 24);
    if (!t.alphas.empty()) {
      got.resize(t.alphas.size());
      EXPECT_EQ(got, t.alphas);
    } else if (t.r == 20) {
      // 16..20 rising and 20..24 falling in steps of about a quarter.
      for (int k = 16; k < 20; k++) EXPECT_LT(got[k + 1] - got[k], 70u) << k;
      for (int k = 20; k < 24; k++) EXPECT_LT(got[k] - got[k + 1], 70u) << k;
      EXPECT_EQ(got[20], 255u);
      EXPECT_LE(got[16], 1u);
      EXPECT_EQ(got[12], 0x100u);  // inside the hole
    } else {
      EXPECT_NE(got[0], 0x100u);
      EXPECT_GT(got[0], 0u);
    }
  }
}
