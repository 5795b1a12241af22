/*
 * Checks bitmap allocation, attributes, pixel access, blits and scaling, then the frame calls and
 * their timing. The bitmap tests share a fixture that resets graphics state and injected faults,
 * so counts such as that of out-of-range blits start at zero. Most of them fill a small source
 * with distinct values, run one call and compare single pixels with hand-worked indices. The frame
 * boundary test uses the platformtest fixture instead and measures the virtual clock.
 */
#include <gtest/gtest.h>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/faults.h"
#include "platform/graphics/graphics.h"
#include "tests/support/platformtest.h"

namespace {

// Faults are cleared on both sides of a test, so an armed failure that was never reached cannot
// hit an allocation in the next one.
struct Fresh : ::testing::Test {
  void SetUp() override {
    platform::clearfaults();
    platform::resetgraphics();
  }
  void TearDown() override { platform::clearfaults(); }
};

using BitMapTest = Fresh;

TEST_F(BitMapTest, RefusesEmptyAndHugeSizes) {
  struct { LONG w, h, d; } cases[] = {{0, 10, 32}, {10, 0, 32}, {-1, 10, 32}, {10, -5, 32}, {40000, 1, 32}, {10, 10, 0}};
  for (auto c : cases) EXPECT_EQ(AllocBitMap(c.w, c.h, c.d, BMF_CLEAR, nullptr), nullptr) << c.w << "x" << c.h << "x" << c.d;
  FreeBitMap(nullptr);  // a no-op
}

TEST_F(BitMapTest, FailureInjectionFailsTheNthAllocation) {
  // The count starts here and the fault fires once: the second allocation fails and the third
  // succeeds again.
  platform::failnth("AllocBitMap", 2);
  BitMap* a = AllocBitMap(4, 4, 32, BMF_CLEAR, nullptr);
  BitMap* b = AllocBitMap(4, 4, 32, BMF_CLEAR, nullptr);
  BitMap* c = AllocBitMap(4, 4, 32, BMF_CLEAR, nullptr);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  FreeBitMap(a);
  FreeBitMap(c);
}

TEST_F(BitMapTest, AttributesAreExactAndKindsFollowDepthAndFlags) {
  // Sizes must come back unrounded, even 17 or 33, which do not fill whole plane words. Depth may
  // differ from the request: 24 is stored as 32, and depth 8 with an explicit ARGB32 format also
  // becomes 32.
  struct { LONG w, h, d; ULONG flags; ULONG depth; } cases[] = {
      {17, 3, 32, BMF_CLEAR | BMF_DISPLAYABLE | BMF_MINPLANES, 32},
      {1, 1, 24, BMF_CLEAR, 32},
      {33, 9, 8, BMF_CLEAR, 8},
      {5, 5, 1, 0, 1},
      {7, 2, 8, BMF_SPECIALFMT | SHIFT_PIXFMT(PIXFMT_ARGB32), 32},
  };
  for (auto c : cases) {
    BitMap* bm = AllocBitMap(c.w, c.h, c.d, c.flags, nullptr);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(GetBitMapAttr(bm, BMA_WIDTH), ULONG(c.w));
    EXPECT_EQ(GetBitMapAttr(bm, BMA_HEIGHT), ULONG(c.h));
    EXPECT_EQ(GetBitMapAttr(bm, BMA_DEPTH), c.depth);
    EXPECT_EQ(GetCyberMapAttr(bm, CYBRMATTR_ISCYBERGFX), c.depth == 32 ? ULONG(TRUE) : ULONG(FALSE));
    FreeBitMap(bm);
  }
}

TEST_F(BitMapTest, ChunkyBitMapKeepsAlphaAndStartsCleared) {
  BitMap* bm = AllocBitMap(3, 2, 32, BMF_CLEAR, nullptr);
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = bm;
  EXPECT_EQ(ReadRGBPixel(&rp, 2, 1), 0u);
  WriteRGBPixel(&rp, 2, 1, 0x12345678);
  EXPECT_EQ(ReadRGBPixel(&rp, 2, 1), 0x12345678u);
  // The bitmap is 3 wide, so x 3 is the first column outside and reads as 0.
  EXPECT_EQ(ReadRGBPixel(&rp, 3, 1), 0u);  // outside
  FreeBitMap(bm);
}

// A user-built bitmap whose eight planes are one mask plane reads 0 or 255 per pixel, and the line
// read writes exactly `width` bytes.
TEST_F(BitMapTest, MaskPlaneReadAsEightPlanes) {
  BitMap bm;
  InitBitMap(&bm, 8, 12, 2);
  // Plane rows are padded to 16 bits, so 12 pixels take 2 bytes and the two rows below need 4.
  ASSERT_EQ(bm.BytesPerRow, 2);
  UBYTE plane[4] = {0xA0, 0x10, 0x00, 0x80};  // row 0: x 0, 2, 11; row 1: x 8
  // With one plane behind all eight pointers, a set bit supplies every bit of the pen, giving 255,
  // and a clear bit gives 0.
  for (auto& p : bm.Planes) p = plane;
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = &bm;
  UBYTE line[13];
  // The thirteenth byte is a guard: 12 pixels are read, so it has to keep 0x77.
  std::fill(std::begin(line), std::end(line), 0x77);
  ReadPixelLine8(&rp, 0, 0, 12, line, nullptr);
  const UBYTE want[12] = {255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255};
  for (int i = 0; i < 12; i++) EXPECT_EQ(line[i], want[i]) << i;
  EXPECT_EQ(line[12], 0x77);  // nothing past width
  ReadPixelLine8(&rp, 0, 1, 12, line, nullptr);
  EXPECT_EQ(line[8], 255);
  EXPECT_EQ(line[7], 0);
}

TEST_F(BitMapTest, BlitWithMintermC0CopiesAndRecordsOutOfRangeCalls) {
  BitMap* src = AllocBitMap(4, 4, 32, BMF_CLEAR, nullptr);
  BitMap* dst = AllocBitMap(4, 4, 32, BMF_CLEAR, nullptr);
  // Each pixel is distinct, in the top byte too: index 5 holds 0x50000005, so a lost alpha byte or
  // a wrong offset shows up.
  for (int i = 0; i < 16; i++) src->pixels[i] = 0x10000000u * ULONG(i) + ULONG(i);
  for (int i = 0; i < 16; i++) dst->pixels[i] = 0xDEADBEEF;
  EXPECT_EQ(BltBitMap(src, 1, 1, dst, 0, 0, 2, 2, 0xC0, 0xFF, nullptr), 4);
  // Source (1,1) is index 1 * 4 + 1 = 5 and lands on 0; the second row starts at source index 9
  // and lands on 4.
  EXPECT_EQ(dst->pixels[0], src->pixels[5]);  // alpha copied too
  EXPECT_EQ(dst->pixels[1], src->pixels[6]);
  EXPECT_EQ(dst->pixels[4], src->pixels[9]);
  EXPECT_EQ(dst->pixels[5], src->pixels[10]);
  EXPECT_EQ(dst->pixels[2], 0xDEADBEEFu);
  EXPECT_EQ(platform::outofrangeblits(), 0u);

  // Out of range: clipped to both bitmaps and recorded.
  BltBitMap(src, 0, 0, dst, 3, 3, 4, 4, 0xC0, 0xFF, nullptr);
  // From (3,3) only one pixel of the 4x4 block fits, the last one, and it takes the first source
  // pixel.
  EXPECT_EQ(dst->pixels[15], src->pixels[0]);
  EXPECT_EQ(platform::outofrangeblits(), 1u);
  ASSERT_NE(platform::lastoutofrangeblit(), nullptr);
  EXPECT_EQ(platform::lastoutofrangeblit()->dx, 3);

  // Other minterms work bitwise: 0x30 copies the inverted source.
  BltBitMap(src, 0, 0, dst, 0, 0, 1, 1, 0x30, 0xFF, nullptr);
  // Source pixel 0 is 0, so the result is 0xFFFFFFFF: the alpha byte is inverted as well.
  EXPECT_EQ(dst->pixels[0], ~src->pixels[0]);
  FreeBitMap(src);
  FreeBitMap(dst);
}

TEST_F(BitMapTest, ScalerDivRoundsAndBitMapScaleWritesThatSize) {
  // The quotient is rounded to nearest, halves up: 5 * 50 / 100 = 2.5 gives 3, 10 * 33 / 100 = 3.3
  // gives 3. A divisor of 0 gives 0.
  struct { UWORD f, n, d, want; } divs[] = {{100, 67, 100, 67}, {3, 67, 100, 2}, {10, 33, 100, 3}, {5, 50, 100, 3},
                                            {12, 16, 1, 192}, {1, 1, 3, 0}, {7, 1, 0, 0}};
  for (auto c : divs) EXPECT_EQ(ScalerDiv(c.f, c.n, c.d), c.want) << c.f << "*" << c.n << "/" << c.d;

  // Destination sizes follow the same rounding: 10 * 67 / 100 = 6.7 gives 7, and 3 * 250 / 100 =
  // 7.5 gives 8.
  struct { UWORD sw, sh, sf, df; UWORD dw, dh; } scales[] = {
      {12, 12, 1, 16, 192, 192}, {10, 7, 100, 67, 7, 5}, {10, 7, 100, 33, 3, 2}, {3, 3, 100, 250, 8, 8}};
  for (auto c : scales) {
    BitMap* src = AllocBitMap(c.sw, c.sh, 32, BMF_CLEAR, nullptr);
    BitMap* dst = AllocBitMap(300, 300, 32, BMF_CLEAR, nullptr);
    // Values start at 1 with full alpha, so no source pixel equals the cleared destination and 0
    // there means not written.
    for (LONG i = 0; i < LONG(c.sw) * c.sh; i++) src->pixels[i] = 0xFF000000u | ULONG(i + 1);
    BitScaleArgs a{};
    a.bsa_SrcWidth = c.sw;
    a.bsa_SrcHeight = c.sh;
    a.bsa_XSrcFactor = a.bsa_YSrcFactor = c.sf;
    a.bsa_XDestFactor = a.bsa_YDestFactor = c.df;
    a.bsa_SrcBitMap = src;
    a.bsa_DestBitMap = dst;
    BitMapScale(&a);
    EXPECT_EQ(a.bsa_DestWidth, c.dw);
    EXPECT_EQ(a.bsa_DestHeight, c.dh);
    // Written exactly DestWidth x DestHeight: the next column and row stay clear.
    EXPECT_NE(dst->pixels[size_t(c.dh - 1) * 300 + c.dw - 1], 0u);
    EXPECT_EQ(dst->pixels[size_t(c.dh - 1) * 300 + c.dw], 0u);
    EXPECT_EQ(dst->pixels[size_t(c.dh) * 300 + c.dw - 1], 0u);
    // Truncating sample mapping: destination x takes source x * sf / df.
    LONG x = c.dw - 1;
    // For 10 wide at 67/100 the last column is 6, and 6 * 100 / 67 truncates to 8. The minimum
    // keeps the index inside the source row.
    LONG sx = std::min<LONG>(x * c.sf / c.df, c.sw - 1);
    EXPECT_EQ(dst->pixels[x], src->pixels[sx]);
    FreeBitMap(src);
    FreeBitMap(dst);
  }
}

TEST_F(BitMapTest, FramesRunThroughTheHook) {
  static int calls = 0;
  // A static keeps its value when the test is repeated in one process, so it is reset here.
  calls = 0;
  platform::setframehook([] { calls++; });
  uint64_t before = platform::framecount();
  WaitTOF();
  ViewPort vp;
  WaitBOVP(&vp);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(platform::framecount(), before + 2);
  // Removed again so that later frames do not call into this test.
  platform::setframehook(nullptr);
}

}  // namespace

namespace {

class FrameClock : public platformtest {};

// Frames are 50 Hz on the virtual clock: WaitTOF ends at the next multiple of 20 ms.
TEST_F(FrameClock, WaitTOFRunsToTheNextFrameBoundary) {
  platform::setframehook(nullptr);
  uint64_t t0 = platform::now();
  WaitTOF();
  uint64_t t1 = platform::now();
  // The clock counts microseconds, 20000 to a frame. A call made exactly on a boundary still has
  // to move on, by one full frame.
  EXPECT_EQ(t1 % 20000, 0u);
  EXPECT_GT(t1, t0);
  EXPECT_LE(t1 - t0, 20000u);
  ViewPort vp;
  for (int i = 0; i < 16; i++) WaitBOVP(&vp);
  // Starting on a boundary, each call adds exactly one frame, so the 16 calls take 320000
  // microseconds with no drift.
  EXPECT_EQ(platform::now(), t1 + 16 * 20000);
}

}  // namespace
