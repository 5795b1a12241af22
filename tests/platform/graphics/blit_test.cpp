#include <gtest/gtest.h>

#include "platform/graphics/graphics.h"
#include "platform/layers/layers.h"

namespace {

BitMap* numbered(LONG w, LONG h) {
  BitMap* bm = AllocBitMap(w, h, 32, BMF_CLEAR, nullptr);
  for (LONG i = 0; i < w * h; i++) bm->pixels[i] = 0xFF000000u | ULONG(i + 1);
  return bm;
}

// Blits into rastports clip to the layer; masked blits keep pixels whose mask bit is clear; ClipBlit
// copies between rastports, overlapping ones included.
TEST(Blits, RastPortBlitsClipAndMask) {
  BitMap* src = numbered(4, 4);
  BitMap* dst = AllocBitMap(6, 6, 32, BMF_CLEAR, nullptr);
  LayerInfo* li = NewLayerInfo();
  Layer* l = CreateUpfrontLayer(li, dst, 1, 1, 4, 4, 0, nullptr);  // a 4x4 layer at (1,1)
  BltBitMapRastPort(src, 0, 0, l->rp, 2, 2, 4, 4, 0xC0);             // half outside the layer
  EXPECT_EQ(dst->pixels[3 * 6 + 3], src->pixels[0]);
  EXPECT_EQ(dst->pixels[4 * 6 + 4], src->pixels[5]);
  EXPECT_EQ(dst->pixels[5 * 6 + 5], 0u);  // clipped by the layer
  EXPECT_EQ(dst->pixels[2 * 6 + 2], 0u);

  // Masked: one plane with the source's row layout (2 bytes for 4 pixels); only x 0 and 3 pass.
  BitMap* d2 = AllocBitMap(4, 1, 32, BMF_CLEAR, nullptr);
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = d2;
  const UBYTE mask[8] = {0x90, 0, 0x90, 0, 0x90, 0, 0x90, 0};
  BltMaskBitMapRastPort(src, 0, 0, &rp, 0, 0, 4, 1, 0xE0, mask);
  EXPECT_EQ(d2->pixels[0], src->pixels[0]);
  EXPECT_EQ(d2->pixels[1], 0u);
  EXPECT_EQ(d2->pixels[3], src->pixels[3]);

  // ClipBlit within one rastport, overlapping: reads everything before writing.
  RastPort s;
  InitRastPort(&s);
  s.BitMap = src;
  ULONG row0[4] = {src->pixels[0], src->pixels[1], src->pixels[2], src->pixels[3]};
  ClipBlit(&s, 0, 0, &s, 1, 0, 4, 1, 0xC0);
  EXPECT_EQ(src->pixels[0], row0[0]);
  EXPECT_EQ(src->pixels[1], row0[0]);
  EXPECT_EQ(src->pixels[3], row0[2]);

  FreeBitMap(d2);
  DeleteLayer(0, l);
  DisposeLayerInfo(li);
  FreeBitMap(src);
  FreeBitMap(dst);
}

TEST(Blits, PlanarPensCopyBitwise) {
  BitMap* a = AllocBitMap(8, 2, 3, BMF_CLEAR, nullptr);
  BitMap* b = AllocBitMap(8, 2, 3, BMF_CLEAR, nullptr);
  ASSERT_EQ(GetBitMapAttr(a, BMA_DEPTH), 3u);
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = a;
  SetAPen(&rp, 5);
  RectFill(&rp, 2, 0, 4, 1);
  EXPECT_EQ(ReadPixel(&rp, 3, 1), 5);
  EXPECT_EQ(ReadPixel(&rp, 1, 1), 0);
  EXPECT_EQ(ReadPixel(&rp, 8, 0), -1);
  BltBitMap(a, 0, 0, b, 0, 0, 8, 2, 0xC0, 0xFF, nullptr);
  rp.BitMap = b;
  EXPECT_EQ(ReadPixel(&rp, 4, 0), 5);
  SetDrMd(&rp, COMPLEMENT);
  WritePixel(&rp, 4, 0);
  EXPECT_EQ(ReadPixel(&rp, 4, 0), 2);  // 5 ^ 7
  FreeBitMap(a);
  FreeBitMap(b);
}

}  // namespace

#include "platform/cybergraphics/cybergraphics.h"

namespace {

// Sizes far beyond the bitmap are clipped before any loop or allocation: each call returns at once.
TEST(Blits, HugeSizesAreClippedFirst) {
  BitMap* bm = AllocBitMap(8, 8, 32, BMF_CLEAR, nullptr);
  BitMap* src = AllocBitMap(8, 8, 32, BMF_CLEAR, nullptr);
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = bm;
  SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFF112233, TAG_DONE);
  const LONG big = 0x7FFFFFF0;
  RectFill(&rp, -big, -big, big, big);
  EXPECT_EQ(bm->pixels[63], 0xFF112233u);
  Move(&rp, -big, -big);
  Draw(&rp, big, big);
  DrawEllipse(&rp, 0, 0, big, big);
  DrawEllipse(&rp, 0, 0, big, 0);
  EXPECT_EQ(FillPixelArray(&rp, -1000, -1000, big, big, 0xFF445566), 64u);
  EXPECT_EQ(FillPixelArray(&rp, big, big, big, big, 0xFF445566), 0u);
  ClipBlit(&rp, 0, 0, &rp, 1, 1, big, big, 0xC0);
  BltBitMapRastPort(src, 0, 0, &rp, 0, 0, big, big, 0xC0);
  EXPECT_EQ(BltBitMapRastPortAlpha(src, -big, -big, &rp, 0, 0, big, big, nullptr), 0u);
  ScrollRaster(&rp, 1, 1, -big, -big, big, big);
  ProcessPixelArray(&rp, -big, -big, big, big, POP_NEGATIVE, 1, nullptr);
  LayerInfo* li = NewLayerInfo();
  Rectangle huge{-32768, -32768, 32767, 32767};
  EXPECT_TRUE(ComposeLayers(li, LCTAG_DestRastPort, &rp, LCTAG_DestRect, &huge, LCTAG_SourceRect, &huge, TAG_DONE));
  DisposeLayerInfo(li);
  FreeBitMap(src);
  FreeBitMap(bm);
}

}  // namespace
