#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "imaging/texture.h"

namespace {

// A 4 x 3 texture whose pixels name their position: 0x0100 x row + column.
const std::vector<uint32_t> tex = {0x000, 0x001, 0x002, 0x003, 0x100, 0x101, 0x102, 0x103, 0x200, 0x201, 0x202, 0x203};
constexpr LONG TW = 4, TH = 3;

LONG column(uint32_t p) { return LONG(p & 0xFF); }
LONG row(uint32_t p) { return LONG(p >> 8); }
LONG mod(LONG a, LONG m) { return ((a % m) + m) % m; }

}  // namespace

TEST(TextureFill, UnturnedRepeatsWithTheCentreInPlace) {
  const LONG W = 11, H = 7;
  std::vector<uint32_t> dst(W * H, 0xFFFFFFFF);
  texturefill(tex.data(), TW, TH, 5, 4, dst.data(), 0, 0, W, W, H, 0.0f, 1.0f);
  // Target (5, 4) shows the texture centre (2, 1); everything else repeats from there.
  for (LONG y = 0; y < H; y++)
    for (LONG x = 0; x < W; x++) {
      EXPECT_EQ(column(dst[y * W + x]), mod(x - 5 + 2, TW)) << x << "," << y;
      EXPECT_EQ(row(dst[y * W + x]), mod(y - 4 + 1, TH)) << x << "," << y;
    }
}

TEST(TextureFill, TurnAndScaleSteps) {
  struct rowcase {
    float angle, scale;
    LONG right_du, right_dv, down_du, down_dv;  // texture step per target step right and down
  } const rows[] = {
      {0.0f, 1.0f, 1, 0, 0, 1},
      {90.0f, 1.0f, 0, 1, -1, 0},   // going right steps down the texture
      {180.0f, 1.0f, -1, 0, 0, -1},
      {0.0f, 2.0f, 2, 0, 0, 2},     // every second texture pixel: half size
  };
  for (const rowcase& t : rows) {
    SCOPED_TRACE(testing::Message() << t.angle << " x" << t.scale);
    const LONG W = 9, H = 9;
    std::vector<uint32_t> dst(W * H, 0xFFFFFFFF);
    texturefill(tex.data(), TW, TH, 4, 4, dst.data(), 0, 0, W, W, H, t.angle, t.scale);
    for (LONG y = 0; y + 1 < H; y++)
      for (LONG x = 0; x + 1 < W; x++) {
        const uint32_t p = dst[y * W + x], r = dst[y * W + x + 1], d = dst[(y + 1) * W + x];
        ASSERT_EQ(column(r), mod(column(p) + t.right_du, TW)) << x << "," << y;
        ASSERT_EQ(row(r), mod(row(p) + t.right_dv, TH)) << x << "," << y;
        ASSERT_EQ(column(d), mod(column(p) + t.down_du, TW)) << x << "," << y;
        ASSERT_EQ(row(d), mod(row(p) + t.down_dv, TH)) << x << "," << y;
      }
  }
}

TEST(TextureFill, ClipsKeepThePlacementRelativeToTheFirstPixelWritten) {
  const LONG W = 8, H = 4;
  std::vector<uint32_t> cut(W * H + 1, 0xFFFFFFFF), plain(W * H + 1, 0xFFFFFFFF);
  // Five columns and one row are cut off at the left and top; the rest is placed exactly as a
  // fill of the remaining size at (0, 0).
  texturefill(tex.data(), TW, TH, 1, 1, cut.data(), -5, -1, W, 10, 3, 30.0f, 0.7f);
  texturefill(tex.data(), TW, TH, 1, 1, plain.data(), 0, 0, W, 5, 2, 30.0f, 0.7f);
  EXPECT_EQ(cut, plain);
  for (LONG x = 5; x < W; x++) EXPECT_EQ(cut[x], 0xFFFFFFFFu) << x;
  // Cut at the right edge: nothing beyond the row's end.
  std::vector<uint32_t> right(W * H + 1, 0xFFFFFFFF);
  texturefill(tex.data(), TW, TH, 0, 0, right.data(), 6, 0, W, 10, 1, 0.0f, 1.0f);
  EXPECT_EQ(right[6], 0x102u);  // the texture centre (2, 1) on the first pixel written
  EXPECT_EQ(right[7], 0x103u);
  EXPECT_EQ(right[8], 0xFFFFFFFFu);
}

TEST(TextureFill, NothingToDrawAndNoOverflow) {
  const LONG W = 6, H = 3;
  const std::vector<uint32_t> untouched(W * H, 0xABCDEF01);
  struct rowcase {
    LONG sw, sh, dx, w, h;
    float angle, scale;
  } const nothing[] = {
      {0, 3, 0, 6, 3, 0, 1}, {4, 0, 0, 6, 3, 0, 1}, {4, 3, 0, 0, 3, 0, 1}, {4, 3, 0, 6, 0, 0, 1},
      {4, 3, -6, 6, 3, 0, 1}, {4, 3, 6, 3, 3, 0, 1}, {4, 3, 0, 6, 3, NAN, 1}, {4, 3, 0, 6, 3, 0, INFINITY},
  };
  for (const rowcase& t : nothing) {
    std::vector<uint32_t> dst = untouched;
    texturefill(tex.data(), t.sw, t.sh, 2, 1, dst.data(), t.dx, 0, W, t.w, t.h, t.angle, t.scale);
    EXPECT_EQ(dst, untouched) << t.sw << "x" << t.sh << " dx " << t.dx << " " << t.w << "x" << t.h;
  }
  // Extreme centres and scales stay in range (UBSan would report an overflow) and still copy
  // texture pixels.
  for (auto [cx, scale] : {std::pair{INT_MAX, 1e30f}, std::pair{INT_MIN, -3e9f}, std::pair{123456789, 20000.0f}}) {
    std::vector<uint32_t> dst = untouched;
    texturefill(tex.data(), TW, TH, cx, cx, dst.data(), 0, 0, W, W, H, 33.0f, scale);
    for (uint32_t p : dst) EXPECT_TRUE(column(p) < TW && row(p) < TH) << std::hex << p;
  }
}
