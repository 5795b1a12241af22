/*
 * Checks the pixel calls on small 32-bit bitmaps whose results can be worked out by hand:
 * clipping, format conversion, alpha blending, in-place effects, fills and scaling, then the board
 * and mode queries. Most tests wrap a bitmap and its RastPort in Picture, set pixels directly,
 * make one call through the RastPort and compare whole ARGB words. The log of effect calls and the
 * free video memory figure are shared by the process, so the board test resets its state before
 * and after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"

namespace {

// Owns the bitmap and frees it on leaving scope, with rp drawing into that same bitmap. Do not
// copy a Picture: both copies would free the one bitmap. BMF_CLEAR makes untouched pixels 0, which
// several checks rely on.
struct Picture {
  BitMap* bm;
  RastPort rp;
  Picture(LONG w, LONG h) : bm(AllocBitMap(w, h, 32, BMF_CLEAR, nullptr)) {
    InitRastPort(&rp);
    rp.BitMap = bm;
  }
  ~Picture() { FreeBitMap(bm); }
  // stride counts pixels, not bytes, and there is no range check, so the caller must stay inside
  // the bitmap.
  ULONG& at(LONG x, LONG y) { return bm->pixels[size_t(y) * bm->stride + x]; }
};


TEST(PixelArrays, ReadsPartlyOutsideLeaveTheDestinationUntouched) {
  Picture p(4, 3);
  for (LONG y = 0; y < 3; y++)
    for (LONG x = 0; x < 4; x++) p.at(x, y) = 0x80000000u | ULONG(y * 16 + x);
  // A 4x4 box from (-2, 1): two columns and one row lie outside; the buffer has one spare row/column.
  std::vector<ULONG> buf(5 * 5, 0xCCCCCCCC);
  // The return value counts the pixels really read: of the 4 x 4 box only x 0..1 and y 1..2 exist,
  // so 4. They keep their place in the box, so bitmap pixel (0, 1) lands in column 2 of the first
  // buffer row and the filler to its left remains.
  EXPECT_EQ(ReadPixelArray(buf.data(), 0, 0, 5 * 4, &p.rp, -2, 1, 4, 4, RECTFMT_ARGB), 4u);
  const ULONG C = 0xCCCCCCCC;
  const ULONG want[5 * 5] = {C, C, 0x80000010, 0x80000011, C,  //
                             C, C, 0x80000020, 0x80000021, C,  //
                             C, C, C, C, C,                    //
                             C, C, C, C, C,                    //
                             C, C, C, C, C};
  for (int i = 0; i < 25; i++) EXPECT_EQ(buf[i], want[i]) << i;
  EXPECT_EQ(ReadPixelArray(buf.data(), 0, 0, 20, &p.rp, 10, 10, 2, 2, RECTFMT_ARGB), 0u);  // wholly outside
  EXPECT_EQ(ReadRGBPixel(&p.rp, -1, 0), 0u);
  EXPECT_EQ(ReadRGBPixel(&p.rp, 3, 2), 0x80000023u);
}

// RGB drops the alpha on reading and gets 0xFF on writing, RGBA moves it to the last byte, and
// ARGB keeps the word as it is. The grey pixel has equal components, so its result does not hang
// on rounding of the weights.
TEST(PixelArrays, FormatsAtTheByteBoundary) {
  Picture p(2, 1);
  p.at(0, 0) = 0x11223344;
  p.at(1, 0) = 0xFF808080;
  UBYTE rgb[6], rgba[8], grey[2];
  ReadPixelArray(rgb, 0, 0, 6, &p.rp, 0, 0, 2, 1, RECTFMT_RGB);
  ReadPixelArray(rgba, 0, 0, 8, &p.rp, 0, 0, 2, 1, RECTFMT_RGBA);
  ReadPixelArray(grey, 0, 0, 2, &p.rp, 0, 0, 2, 1, RECTFMT_GREY8);
  EXPECT_EQ(std::vector<UBYTE>(rgb, rgb + 3), (std::vector<UBYTE>{0x22, 0x33, 0x44}));
  EXPECT_EQ(std::vector<UBYTE>(rgba, rgba + 4), (std::vector<UBYTE>{0x22, 0x33, 0x44, 0x11}));
  EXPECT_EQ(grey[1], 0x80);
  UBYTE in[3] = {1, 2, 3};
  WritePixelArray(in, 0, 0, 3, &p.rp, 1, 0, 1, 1, RECTFMT_RGB);
  EXPECT_EQ(p.at(1, 0), 0xFF010203u);
  ULONG word = 0xA1B2C3D4;
  WritePixelArray(&word, 0, 0, 4, &p.rp, 0, 0, 1, 1, RECTFMT_ARGB);
  EXPECT_EQ(p.at(0, 0), 0xA1B2C3D4u);  // native words, alpha included
}

// The alpha blend: a = srcA*level/255; outA = a + dA - a*dA/255; outC = (Cs*a + Cd*dA*(255-a)/255)/outA.
TEST(AlphaBlits, FormulaIsExactAtFullAlphaAndKeepsColourOverTransparent) {
  // Worked example, half-transparent red over opaque blue: a = 128, outA = 128 + 255 - 128 = 255,
  // red = 255*128/255 = 128 and blue = 255*127/255 = 127, giving 0xFF80007F. With both
  // translucent, outA = 128 + 128 - 64 = 192 and white under black becomes 255*128*127/255/192 =
  // 84, or 0x54.
  struct { ULONG dst, src, level, want; } cases[] = {
      {0xFF00FF00, 0xFF123456, 0xFFFFFFFF, 0xFF123456},  // exact at a = 255
      {0x00000000, 0x40FF8000, 0xFFFFFFFF, 0x40FF8000},  // over transparent: the source colour
      {0x00000000, 0x00FFFFFF, 0xFFFFFFFF, 0x00000000},  // nothing over nothing
      {0xFF000000, 0xFFFFFFFF, 0x80000000, 0xFF808080},  // global level 0x80
      {0xFF0000FF, 0x80FF0000, 0xFFFFFFFF, 0xFF80007F},
      {0x80FFFFFF, 0x80000000, 0xFFFFFFFF, 0xC0545454},  // both translucent
      {0x12345678, 0xFFFFFFFF, 0x00FFFFFF, 0x12345678},  // level 0 (top byte) leaves the pixel
  };
  for (auto& k : cases) {
    Picture p(1, 1);
    p.at(0, 0) = k.dst;
    WritePixelArrayAlpha(&k.src, 0, 0, 4, &p.rp, 0, 0, 1, 1, k.level);
    EXPECT_EQ(p.at(0, 0), k.want) << std::hex << k.dst << " " << k.src << " " << k.level;
    // The bitmap alpha blit uses the same formula with the mix level tag.
    Picture q(1, 1), s(1, 1);
    q.at(0, 0) = k.dst;
    s.at(0, 0) = k.src;
    TagItem tags[] = {{BLTBMA_MixLevel, k.level}, {TAG_DONE, 0}};
    BltBitMapRastPortAlpha(s.bm, 0, 0, &q.rp, 0, 0, 1, 1, tags);
    EXPECT_EQ(q.at(0, 0), k.want);
  }
}

// Mode 3 blends the colour but leaves the target's alpha alone: 0x40 stays 0x40 under an opaque
// source. For the fully clear pixel only the alpha is checked, since its colour cannot be seen.
TEST(AlphaBlits, ModeThreeKeepsTheDestinationAlpha) {
  Picture q(2, 1), s(2, 1);
  q.at(0, 0) = 0x40000000;
  q.at(1, 0) = 0x00000000;
  s.at(0, 0) = s.at(1, 0) = 0xFFFF0000;
  TagItem tags[] = {{BLTBMA_MixLevel, 0xFFFFFFFF}, {BLTBMA_Mode, 3}, {TAG_DONE, 0}};
  BltBitMapRastPortAlpha(s.bm, 0, 0, &q.rp, 0, 0, 2, 1, tags);
  EXPECT_EQ(q.at(0, 0), 0x40FF0000u);
  EXPECT_EQ(q.at(1, 0) >> 24, 0u);
}

TEST(ProcessPixelArray, DocumentedFormulas) {
  const ULONG px = 0x80C81E64;  // A 0x80, R 200, G 30, B 100
  // For the tint the top byte of the value is the strength and the rest the colour, here 128 and
  // pure blue: red 200 - 100 = 100, green 30 - 15 = 15, blue 100 + 77 = 177. All the effects but
  // POP_SETALPHA keep the alpha.
  struct { ULONG op; LONG value; ULONG want; } cases[] = {
      {POP_BRIGHTEN, 0x40, 0x80FF5EA4},  // 200+64 -> 255, 30+64, 100+64
      {POP_DARKEN, 0x40, 0x80880024},    // 200-64, 30-64 -> 0, 100-64
      {POP_SETALPHA, 255, 0xFFC81E64},
      {POP_TINT, LONG(0x800000FF), 0x80640FB1},  // c + (tc - c) * 128 / 255, truncated toward zero
      {POP_COLOR2GREY, 1, 0x80595959},   // (200*77 + 30*150 + 100*29) >> 8 = 89
      {POP_NEGATIVE, 1, 0x8037E19B},
      {POP_BLUR, 1, px},                 // not done: unchanged
  };
  for (auto& k : cases) {
    Picture p(3, 2);
    for (LONG i = 0; i < 6; i++) p.bm->pixels[i] = px;
    ProcessPixelArray(&p.rp, 1, 0, 5, 1, k.op, k.value, nullptr);  // clipped to x 1..2 of row 0
    EXPECT_EQ(p.at(1, 0), k.want) << "op " << k.op;
    EXPECT_EQ(p.at(2, 0), k.want) << "op " << k.op;
    EXPECT_EQ(p.at(0, 0), px);
    EXPECT_EQ(p.at(1, 1), px);
  }
  auto calls = platform::pixelarraycalls();
  // At least seven, not exactly, because the log is not cleared at the start of this test.
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(calls.back().op, POP_BLUR);
  // The log holds the width asked for, 5, not the 2 columns left after clipping, and it records
  // the blur although that changes nothing.
  EXPECT_EQ(calls.back().w, 5);
}

TEST(PixelArrays, FillInvertAndScale) {
  Picture p(4, 2);
  SetRPAttrs(&p.rp, RPTAG_AlphaBlend, 0xFFFFFFFF, 0);  // the blend tag does not touch fills
  // The 9 x 9 box is clipped to the 2 x 2 pixels right of x = 1, hence 4.
  EXPECT_EQ(FillPixelArray(&p.rp, 2, 0, 9, 9, 0x10203040), 4u);
  EXPECT_EQ(p.at(3, 1), 0x10203040u);
  EXPECT_EQ(p.at(1, 1), 0u);
  InvertPixelArray(&p.rp, 3, 1, 1, 1);
  // Only the colour is inverted: 0x20, 0x30, 0x40 become 0xDF, 0xCF, 0xBF and the alpha 0x10
  // stays.
  EXPECT_EQ(p.at(3, 1), 0x10DFCFBFu);
  // 2x1 scaled to 4x2, nearest neighbour.
  ULONG src[2] = {0xFF0000FF, 0xFFFF0000};
  ScalePixelArray(src, 2, 1, 8, &p.rp, 0, 0, 4, 2, RECTFMT_ARGB);
  EXPECT_EQ(p.at(0, 1), src[0]);
  EXPECT_EQ(p.at(1, 0), src[0]);
  EXPECT_EQ(p.at(2, 0), src[1]);
  EXPECT_EQ(p.at(3, 1), src[1]);
  ScalePixelArrayAlpha(src, 2, 1, 8, &p.rp, 0, 0, 4, 1, 0x00000000);  // level 0: nothing
  EXPECT_EQ(p.at(3, 0), src[1]);
}

TEST(BoardInfo, FreeVideoMemoryIsSettable) {
  platform::resetcybergraphics();
  IPTR freemem = 0, boards = 0;
  TagItem tags[] = {{BOARDINFO_BoardCount, IPTR(&boards)}, {BOARDINFO_FreeMemory, IPTR(&freemem)}, {TAG_DONE, 0}};
  // The result is the number of tags answered, not a success flag.
  EXPECT_EQ(GetBoardDataTagList(0, tags), 2u);
  EXPECT_EQ(boards, 1u);
  EXPECT_EQ(freemem, IPTR(256) << 20);
  platform::setfreevideomemory(1000);
  GetBoardDataTagList(0, tags);
  EXPECT_EQ(freemem, 1000u);
  platform::setfreevideomemory(-1);  // unknown
  // A marker value: for an unknown amount the tag is not counted and the caller's variable is not
  // written.
  freemem = 7;
  EXPECT_EQ(GetBoardDataTagList(0, tags), 1u);
  EXPECT_EQ(freemem, 7u);
  platform::resetcybergraphics();
}

TEST(ModeAttrs, ChunkyBitmapsAndTheDisplayMode) {
  Picture p(5, 3);
  EXPECT_EQ(GetCyberMapAttr(p.bm, CYBRMATTR_WIDTH), 5u);
  EXPECT_EQ(GetCyberMapAttr(p.bm, CYBRMATTR_BPPIX), 4u);
  // The modulo is in bytes: 5 pixels of 4 bytes make 20.
  EXPECT_EQ(GetCyberMapAttr(p.bm, CYBRMATTR_XMOD), 20u);
  EXPECT_EQ(GetCyberMapAttr(p.bm, CYBRMATTR_PIXFMT), PIXFMT_ARGB32);
  EXPECT_TRUE(IsCyberModeID(platform::DEFAULT_MODEID));
  EXPECT_EQ(GetCyberIDAttr(CYBRIDATTR_DEPTH, platform::DEFAULT_MODEID), 32u);
  EXPECT_EQ(GetCyberIDAttr(CYBRIDATTR_WIDTH, platform::DEFAULT_MODEID), 1920u);
  // An unknown mode ID answers 0 and does not fall back to the default mode.
  EXPECT_EQ(GetCyberIDAttr(CYBRIDATTR_WIDTH, 0x1234), 0u);
}

}  // namespace
