#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/polyfill.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/faults.h"
#include "platform/graphics/graphics.h"

namespace {

// A mask of w x h printed as rows of '#' and '.', for readable failures.
std::string maskrows(const UBYTE* m, int w, int h) {
  std::string s;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) s += m[y * w + x] ? '#' : '.';
    s += '\n';
  }
  return s;
}

struct polygon {
  std::vector<LONG> xs, ys;
};

}  // namespace

// The triangle with a horizontal top edge: rows 1..10, row y from column 0 to 10 - y; the span
// on the first column (row 10) and spans reaching the last column are drawn.
TEST(Polyfill, TriangleFillsRowsOneToTenInclusive) {
  myareadraw f;
  ASSERT_TRUE(f.init(AREADRAW_MASK, 20, 20, 16, nullptr, nullptr));
  const LONG xs[] = {0, 10, 0}, ys[] = {0, 0, 10};
  EXPECT_EQ(f.addpoints(xs, ys, 3), 3);
  f.draw(0xFF);
  const UBYTE* m = static_cast<const UBYTE*>(f.target());
  std::string want;
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 20; x++) want += (y >= 1 && y <= 10 && x <= 10 - y) ? '#' : '.';
    want += '\n';
  }
  EXPECT_EQ(maskrows(m, 20, 20), want);

  // The same triangle shifted so that its right corner lies on the last column, and so that
  // it hangs over the right edge: clipped spans still reach column 19.
  f.clear(TRUE);
  const LONG xs2[] = {9, 19, 9}, ys2[] = {0, 0, 10};
  f.addpoints(xs2, ys2, 3);
  f.draw(0xFF);
  EXPECT_EQ(m[1 * 20 + 18], 0xFF);
  EXPECT_EQ(m[1 * 20 + 19], 0);  // row 1 ends at 18
  f.clear(TRUE);
  const LONG xs3[] = {19, 29, 19}, ys3[] = {0, 0, 10};
  f.addpoints(xs3, ys3, 3);
  f.draw(0xFF);
  for (int y = 1; y <= 10; y++) EXPECT_EQ(m[y * 20 + 19], 0xFF) << "row " << y;
  EXPECT_EQ(m[0 * 20 + 19], 0);
}

TEST(Polyfill, SelfIntersectingStarLeavesItsCentreEmpty) {
  // Pentagram through the five points of a pentagon, in star order.
  myareadraw f;
  ASSERT_TRUE(f.init(AREADRAW_MASK, 41, 41, 8, nullptr, nullptr));
  const LONG xs[] = {20, 32, 1, 39, 8}, ys[] = {0, 38, 14, 14, 38};
  f.addpoints(xs, ys, 5);
  f.draw(1);
  const UBYTE* m = static_cast<const UBYTE*>(f.target());
  SCOPED_TRACE(maskrows(m, 41, 41));
  EXPECT_EQ(m[22 * 41 + 20], 0);  // the inner pentagon is crossed twice: empty
  EXPECT_EQ(m[5 * 41 + 20], 1);   // top point
  EXPECT_EQ(m[16 * 41 + 4], 1);   // left arm
  EXPECT_EQ(m[16 * 41 + 36], 1);  // right arm
  EXPECT_EQ(m[34 * 41 + 10], 1);  // lower left arm
  EXPECT_EQ(m[34 * 41 + 20], 0);  // between the lower arms
}

TEST(Polyfill, TooFewPointsFillNothingAndTwoPointsDrawALine) {
  myareadraw f;
  ASSERT_TRUE(f.init(AREADRAW_MASK, 8, 8, 4, nullptr, nullptr));
  const UBYTE* m = static_cast<const UBYTE*>(f.target());
  f.draw(0xFF);
  for (int i = 0; i < 64; i++) ASSERT_EQ(m[i], 0);
  f.addpoint(3, 2);
  f.draw(0xFF);
  for (int i = 0; i < 64; i++) ASSERT_EQ(m[i], 0);
  f.addpoint(3, 5);
  f.draw(0xFF);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) EXPECT_EQ(m[y * 8 + x], (x == 3 && y >= 3 && y <= 5) ? 0xFF : 0) << x << "," << y;
}

// Reaching the capacity keeps what was added and refuses the rest.
TEST(Polyfill, CapacityKeepsPointsAndRefusesTheRest) {
  struct row {
    LONG capacity;
    LONG added;  // points offered one by one, then a batch of 4
    LONG kept;
  } const rows[] = {{3, 3, 3}, {4, 2, 4}, {5, 0, 4}, {0, 2, 0}, {-3, 2, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.capacity);
    myareadraw f;
    ASSERT_TRUE(f.init(AREADRAW_MASK, 20, 20, r.capacity, nullptr, nullptr));
    const LONG xs[] = {0, 10, 0, 10}, ys[] = {0, 0, 10, 10};
    for (LONG i = 0; i < r.added; i++) EXPECT_EQ(f.addpoint(xs[i], ys[i]), i < r.capacity ? TRUE : FALSE);
    const LONG before = f.count;
    // The batch takes exactly the room that was left.
    EXPECT_EQ(f.addpoints(xs, ys, 4), r.kept - before);
    EXPECT_EQ(f.count, r.kept);
  }
  // A full triangle still fills after a refused point.
  myareadraw f;
  ASSERT_TRUE(f.init(AREADRAW_MASK, 20, 20, 3, nullptr, nullptr));
  const LONG xs[] = {0, 10, 0}, ys[] = {0, 0, 10};
  EXPECT_EQ(f.addpoints(xs, ys, 3), 3);
  EXPECT_FALSE(f.addpoint(15, 15));
  EXPECT_EQ(f.addpoints(xs, ys, 3), 0);
  f.draw(0xFF);
  EXPECT_EQ(static_cast<const UBYTE*>(f.target())[5 * 20 + 2], 0xFF);
}

TEST(Polyfill, ArgbTargetAndEraseCoverTheWholeArea) {
  std::vector<uint32_t> buf(6 * 5 + 7, 0x11223344);
  myareadraw f;
  ASSERT_TRUE(f.init(AREADRAW_ARGB, 6, 5, 8, buf.data(), nullptr));
  EXPECT_EQ(f.target(), buf.data());
  f.clear(TRUE);
  for (int i = 0; i < 30; i++) ASSERT_EQ(buf[i], 0u) << i;  // the last cell included
  EXPECT_EQ(buf[30], 0x11223344u);                          // beyond the area: untouched
  // A rectangle larger than the target: every cell of rows 1..4 (row 0 is its top edge).
  const LONG xs[] = {-3, 10, 10, -3}, ys[] = {0, 0, 9, 9};
  f.addpoints(xs, ys, 4);
  f.draw(0xFF00FF00);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ(buf[y * 6 + x], y >= 1 ? 0xFF00FF00u : 0u) << x << "," << y;
  EXPECT_EQ(buf[30], 0x11223344u);
  f.clear(FALSE);
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(buf[7], 0xFF00FF00u);  // without erase the pixels stay
  f.end();
  EXPECT_EQ(buf[7], 0xFF00FF00u);  // a given target is not freed or changed
}

TEST(Polyfill, SpansLeftOfTheTargetAreNotDrawnIntoColumnZero) {
  // A triangle wholly left of the target whose crossings lie in -1..0 must leave column 0 alone.
  myareadraw f;
  ASSERT_TRUE(f.init(AREADRAW_MASK, 4, 4, 4, nullptr, nullptr));
  const LONG xs[] = {-8, -1, -8}, ys[] = {0, 3, 3};
  f.addpoints(xs, ys, 3);
  f.draw(0xFF);
  const UBYTE* m = static_cast<const UBYTE*>(f.target());
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], 0) << i;
}

TEST(Polyfill, InitRefusesBadSizesAndFailedMemory) {
  myareadraw f;
  EXPECT_FALSE(f.init(AREADRAW_MASK, 0, 10, 4, nullptr, nullptr));
  EXPECT_FALSE(f.init(AREADRAW_ARGB, 10, 40000, 4, nullptr, nullptr));
  EXPECT_FALSE(f.init(7, 10, 10, 4, nullptr, nullptr));
  EXPECT_EQ(f.target(), nullptr);
  platform::failnth("AllocVec", 2);
  EXPECT_FALSE(f.init(AREADRAW_MASK, 10, 10, 4, nullptr, nullptr));
  platform::clearfaults();
  EXPECT_EQ(f.xs, nullptr);
  EXPECT_FALSE(f.addpoint(1, 1));
  f.draw(1);  // an object without set-up does nothing
  f.clear(TRUE);
  EXPECT_TRUE(f.init(AREADRAW_MASK, 10, 10, 4, nullptr, nullptr));
}

// Mode 2 draws through the rastport in direct colour, the value written as it is (alpha too).
TEST(Polyfill, RastportTargetsMadeAndGiven) {
  platform::clearfaults();
  myareadraw f;
  ASSERT_TRUE(f.init(AREADRAW_RASTPORT, 20, 20, 8, nullptr, nullptr));
  auto* bm = static_cast<BitMap*>(f.target());
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(GetBitMapAttr(bm, BMA_WIDTH), 20u);
  EXPECT_EQ(GetBitMapAttr(bm, BMA_DEPTH), 32u);
  auto* rp = static_cast<RastPort*>(f.drawsurface);
  FillPixelArray(rp, 0, 0, 20, 20, 0x12345678);
  f.clear(TRUE);
  for (LONG y = 0; y < 20; y++)
    for (LONG x = 0; x < 20; x++) ASSERT_EQ(ReadRGBPixel(rp, x, y), 0u) << x << "," << y;
  const LONG xs[] = {0, 10, 0}, ys[] = {0, 0, 10};
  f.addpoints(xs, ys, 3);
  f.draw(0x80FF0000);
  for (LONG y = 0; y < 20; y++)
    for (LONG x = 0; x < 20; x++)
      EXPECT_EQ(ReadRGBPixel(rp, x, y), (y >= 1 && y <= 10 && x <= 10 - y) ? 0x80FF0000u : 0u) << x << "," << y;
  f.end();

  BitMap* own = AllocBitMap(8, 8, 32, BMF_CLEAR, nullptr);
  RastPort given;
  InitRastPort(&given);
  given.BitMap = own;
  ASSERT_TRUE(f.init(AREADRAW_RASTPORT, 8, 8, 4, &given, nullptr));
  EXPECT_EQ(f.target(), own);
  const LONG sx[] = {0, 8, 8, 0}, sy[] = {-1, -1, 7, 7};
  f.addpoints(sx, sy, 4);
  f.draw(0xFF00FF00);
  EXPECT_EQ(ReadRGBPixel(&given, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(ReadRGBPixel(&given, 7, 7), 0xFF00FF00u);
  f.end();
  EXPECT_EQ(ReadRGBPixel(&given, 3, 3), 0xFF00FF00u);  // a given target is not freed
  FreeBitMap(own);

  platform::failnth("AllocBitMap", 1);
  EXPECT_FALSE(f.init(AREADRAW_RASTPORT, 8, 8, 4, nullptr, nullptr));
  platform::clearfaults();
}
