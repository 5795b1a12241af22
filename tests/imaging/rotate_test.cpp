#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/rotate.h"
#include "platform/exec/faults.h"

namespace {

std::vector<uint32_t> pixelsof(const rotatedbuffer& r) {
  return std::vector<uint32_t>(r.pixels, r.pixels + int64_t(r.width) * r.height);
}

// Source pixels numbered 1..w*h on background 0.
std::vector<uint32_t> numbered(int w, int h) {
  std::vector<uint32_t> v(size_t(w) * h);
  for (size_t i = 0; i < v.size(); i++) v[i] = uint32_t(i + 1);
  return v;
}

}  // namespace

TEST(Rotate, QuarterTurnsMoveCornersExactly) {
  // a b c
  // d e f
  const std::vector<uint32_t> src = {'a', 'b', 'c', 'd', 'e', 'f'};
  struct row {
    double angle;
    LONG w, h;
    std::vector<uint32_t> want;
  } const rows[] = {
      {90, 2, 3, {'d', 'a', 'e', 'b', 'f', 'c'}},     // clockwise
      {-270, 2, 3, {'d', 'a', 'e', 'b', 'f', 'c'}},
      {450, 2, 3, {'d', 'a', 'e', 'b', 'f', 'c'}},
      {180, 3, 2, {'f', 'e', 'd', 'c', 'b', 'a'}},
      {270, 2, 3, {'c', 'f', 'b', 'e', 'a', 'd'}},    // counter-clockwise
      {-90, 2, 3, {'c', 'f', 'b', 'e', 'a', 'd'}},
  };
  for (const row& t : rows) {
    for (BOOL interpolate : {FALSE, TRUE}) {
      SCOPED_TRACE(testing::Message() << t.angle << (interpolate ? " interpolated" : ""));
      rotatedbuffer r = rotateargb(src.data(), 3, 2, t.angle, 0xFF00FF00, interpolate);
      ASSERT_NE(r.pixels, nullptr);
      EXPECT_EQ(r.width, t.w);
      EXPECT_EQ(r.height, t.h);
      EXPECT_EQ(pixelsof(r), t.want);
      scratchfree(r.pixels);
    }
  }
  // The tiled turns on a picture larger than one tile.
  const int w = 130, h = 70;
  const auto big = numbered(w, h);
  rotatedbuffer q = rotatequarter(big.data(), w, h), tq = rotatethreequarter(big.data(), w, h);
  ASSERT_EQ(q.width, h);
  ASSERT_EQ(q.height, w);
  for (int y = 0; y < w; y++)
    for (int x = 0; x < h; x++) {
      ASSERT_EQ(q.pixels[y * h + x], big[x * w + (w - 1 - y)]) << x << "," << y;
      ASSERT_EQ(tq.pixels[y * h + x], big[(h - 1 - x) * w + y]) << x << "," << y;
    }
  scratchfree(q.pixels);
  scratchfree(tq.pixels);
}

// Angles that leave the picture as it is, and angles that must return at once.
TEST(Rotate, UnturnedAnglesCopyAndHugeAnglesReduce) {
  const auto src = numbered(5, 3);
  for (double angle : {0.0, 360.0, -720.0, double(NAN), double(INFINITY), -double(INFINITY)}) {
    SCOPED_TRACE(angle);
    rotatedbuffer r = rotateargb(src.data(), 5, 3, angle, 0, TRUE);
    ASSERT_NE(r.pixels, nullptr);
    EXPECT_NE(r.pixels, src.data());
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 3);
    EXPECT_EQ(pixelsof(r), src);
    scratchfree(r.pixels);
  }
  // 1e300 degrees is the same turn as its exact remainder modulo 360.
  for (double angle : {1e300, -1e300, 3.6e20 + 30}) {
    rotatedbuffer huge = rotateargb(src.data(), 5, 3, angle, 0, FALSE);
    rotatedbuffer reduced = rotateargb(src.data(), 5, 3, std::fmod(angle, 360.0), 0, FALSE);
    ASSERT_NE(huge.pixels, nullptr);
    EXPECT_EQ(huge.width, reduced.width);
    EXPECT_EQ(huge.height, reduced.height);
    EXPECT_EQ(pixelsof(huge), pixelsof(reduced)) << angle;
    scratchfree(huge.pixels);
    scratchfree(reduced.pixels);
  }
}

TEST(Rotate, ShearedSizes) {
  struct row {
    double angle;
    LONG w, h, wantw, wanth;
  } const rows[] = {
      // 30: residual 330, sine -0.5: trunc(50 x 0.5 + 100 x 0.866 + 0.5) + 1 wide,
      // trunc(100 x 0.5 + 50 x 0.866 + 0.5) + 1 high.
      {30, 100, 50, 113, 94},
      {-30, 100, 50, 113, 94},
      // 100: a quarter turn clockwise (50 x 100), then -10 degrees with a positive cosine.
      {100, 100, 50, 68, 108},
      {1, 10, 10, 11, 11},
  };
  for (const row& t : rows) {
    rotatedbuffer r = rotateargb(numbered(t.w, t.h).data(), t.w, t.h, t.angle, 0, FALSE);
    EXPECT_EQ(r.width, t.wantw) << t.angle;
    EXPECT_EQ(r.height, t.wanth) << t.angle;
    scratchfree(r.pixels);
  }
}

// Without interpolation every source pixel lands exactly once and everything else is the
// background: the shears lose no corner.
TEST(Rotate, NoSourcePixelIsLost) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 2}, {2, 3}, {7, 7}, {17, 9}, {9, 17}, {40, 41}, {64, 3}};
  for (double angle : {1.0, -1.0, 30.0, -30.0, 45.0, -45.0, 135.0, -135.0, 44.5, 12.25}) {
    for (auto [w, h] : sizes) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << angle);
      const auto src = numbered(w, h);
      rotatedbuffer r = rotateargb(src.data(), w, h, angle, 0, FALSE);
      ASSERT_NE(r.pixels, nullptr);
      std::vector<int> seen(src.size() + 1, 0);
      int64_t other = 0;
      for (uint32_t p : pixelsof(r)) {
        if (p >= 1 && p <= src.size()) seen[p]++;
        else if (p != 0) other++;
      }
      int lost = 0, twice = 0;
      for (size_t i = 1; i < seen.size(); i++) lost += seen[i] == 0, twice += seen[i] > 1;
      EXPECT_EQ(lost, 0);
      EXPECT_EQ(twice, 0);
      EXPECT_EQ(other, 0);
      scratchfree(r.pixels);
    }
  }
}

// Interpolated shears blend each edge with the background: an opaque white picture on opaque
// black gives only greys between the two, and a picture on a background of its own colour stays
// that colour everywhere.
TEST(Rotate, InterpolatedEdgesBlendTowardTheBackground) {
  for (double angle : {30.0, -17.0, 44.0, 100.0}) {
    SCOPED_TRACE(angle);
    const std::vector<uint32_t> white(20 * 12, 0xFFFFFFFF);
    rotatedbuffer r = rotateargb(white.data(), 20, 12, angle, 0xFF000000, TRUE);
    ASSERT_NE(r.pixels, nullptr);
    int greys = 0;
    for (uint32_t p : pixelsof(r)) {
      const uint32_t red = (p >> 16) & 0xFF;
      ASSERT_EQ(p >> 24, 0xFFu) << std::hex << p;
      ASSERT_EQ((p >> 8) & 0xFF, red) << std::hex << p;
      ASSERT_EQ(p & 0xFF, red) << std::hex << p;
      greys += red != 0 && red != 0xFF;
    }
    EXPECT_GT(greys, 0);
    scratchfree(r.pixels);
    const std::vector<uint32_t> flat(20 * 12, 0x80C04020);
    rotatedbuffer f = rotateargb(flat.data(), 20, 12, angle, 0x80C04020, TRUE);
    EXPECT_EQ(pixelsof(f), std::vector<uint32_t>(size_t(f.width) * f.height, 0x80C04020));
    scratchfree(f.pixels);
  }
}

TEST(Rotate, ShearStepArithmetic) {
  // One row of two pixels shifted by 1 with a quarter blended onto the right neighbour, on a
  // transparent background: left = trunc(c x 0.25 + 0.5) per channel.
  const uint32_t src[2] = {0xFF640000, 0x80000010};
  uint32_t row[5];
  shearrowaa(0.25, src, 2, 1, row, 5, 1, 0, 1, 0);
  // 0xFF640000: left 0x40190000, kept 0xBF4B0000. 0x80000010: left 0x20000004, kept 0x6000000C.
  const uint32_t blended[5] = {0, 0xBF4B0000, 0xA019000C, 0x20000004, 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(row[i], blended[i]) << i;
  shearrow(0.25, src, 2, 1, row, 5, 1, 0, -1, 0x11111111);
  const uint32_t plain[5] = {0x80000010, 0x11111111, 0x11111111, 0x11111111, 0x11111111};
  for (int i = 0; i < 5; i++) EXPECT_EQ(row[i], plain[i]) << i;
  // Columns the same way along y.
  const uint32_t column[2] = {7, 9};
  uint32_t out[4] = {1, 1, 1, 1};
  shearcolumn(0, column, 1, 2, out, 1, 4, 0, 2, 5);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{5, 5, 7, 9}));
  shearcolumn(0, column, 1, 2, out, 1, 4, 3, 0, 5);  // index outside: nothing
  EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{5, 5, 7, 9}));
}

TEST(Rotate, FailuresGiveNothing) {
  const auto src = numbered(4, 4);
  struct row {
    const uint32_t* source;
    LONG w, h;
  } const rows[] = {{nullptr, 4, 4}, {src.data(), 0, 4}, {src.data(), 4, -1}, {src.data(), 40000, 1}};
  for (const row& t : rows) {
    rotatedbuffer r = rotateargb(t.source, t.w, t.h, 30, 0, FALSE);
    EXPECT_EQ(r.pixels, nullptr);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
  }
  for (uint64_t n : {1, 2, 3, 4}) {
    platform::failnth("ImagingAlloc", n);
    rotatedbuffer r = rotateargb(src.data(), 4, 4, 100, 0, TRUE);
    platform::clearfaults();
    EXPECT_EQ(r.pixels, nullptr) << n;
    EXPECT_EQ(r.width, 0);
  }
}
