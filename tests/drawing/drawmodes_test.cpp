// Draw modes through the mask, erasing, grabbing, and the ARGB helpers of the brush operations.
#include <gtest/gtest.h>

#include <vector>

#include "editor/canvas/drawmodes.h"

namespace {

// The record is filled by position, so these values must keep the order of its members. Tests that
// need another value, such as the blur radius, change it on the returned copy.
drawmodeparams params(LONG mode, uint32_t colour = 0xFF0000FFu) {
  return drawmodeparams{mode, colour, 32, 32, 5, false, 2, 16, nullptr};
}

struct modecase {
  const char* what;
  LONG mode;
  uint32_t colour;
  uint32_t before, after;  // one pixel under a full mask
};

TEST(DrawModes, PixelModesOnAnOpaquePixel) {
  // The expected values include the 255/256 step, which makes a full mask fall just short.
  // Brighten turns 0xF0 into 272, capped to 255, then 255 * 255 / 256 = 254 (0xFE); 0x10 becomes
  // 48, then 47 (0x2F). Negative turns 0x10 into 239, then 238 (0xEE). Alpha stays 0xFF on these
  // opaque pixels.
  const modecase cases[] = {
      {"colour: blue over red comes out at 254 (the 255/256 step)", 1, 0xFF0000FF, 0xFFFF0000, 0xFF0000FE},
      {"colour at half opacity over transparent", 1, 0x80FFFFFF, 0x00000000, 0x807F7F7F},
      {"unavailable behaves like colour", 2, 0xFF00FF00, 0xFF000000, 0xFF00FE00},
      {"tint halfway to red", 3, 0x80FF0000, 0xFF000000, 0xFF7F0000},
      {"darken by 32, floors at 0", 5, 0, 0xFF201008, 0xFF000000},
      {"brighten by 32, caps at 255", 6, 0, 0xFFF01000, 0xFFFE2F1F},
      {"grey (76, then the 255/256 step)", 7, 0, 0xFFFF0000, 0xFF4B4B4B},
      {"negative", 10, 0, 0xFF102030, 0xFFEEDECE},
  };
  for (const modecase& c : cases) {
    uint32_t px = c.before;
    // A mask of one byte at 0xFF lets the mode work at full strength, so a difference comes from
    // the mode and not from the mask.
    const UBYTE full = 0xFF;
    applydrawmodearea(&px, 1, 1, 1, &full, 1, params(c.mode, c.colour));
    EXPECT_EQ(px, c.after) << c.what;
  }
}

TEST(DrawModes, MaskDecidesWhereAndHowMuch) {
  std::vector<uint32_t> area(4, 0xFFFF0000u);
  const UBYTE mask[] = {0, 0xFF, 128, 0};
  applydrawmodearea(area.data(), 4, 4, 1, mask, 4, params(1, 0xFF0000FFu));
  EXPECT_EQ(area[0], 0xFFFF0000u);
  EXPECT_EQ(area[1], 0xFF0000FEu);
  // A mask byte of 128 splits the weights into 128 for blue and 127 for red: 255 * 128 / 256 = 127
  // (0x7F) and 255 * 127 / 256 = 126 (0x7E). Alpha stays full.
  EXPECT_EQ(area[2], 0xFF7E007Fu);
  EXPECT_EQ(area[3], 0xFFFF0000u);
}

TEST(DrawModes, AreaModes) {
  // Mosaic 5 over 12 pixels: blocks of 5, 5 and 2 from the left edge.
  std::vector<uint32_t> row(12);
  // Blue rises by 10 per pixel, so a block's mean is easy to check: 0 to 40 gives 20, 50 to 90
  // gives 70, and the short last block of 100 and 110 gives 105. Dividing that one by 5 instead of
  // 2 would show at once.
  for (LONG i = 0; i < 12; i++) row[size_t(i)] = 0xFF000000u | uint32_t(i * 10);
  mosaicarea(row.data(), 12, 12, 1, 5, false);
  EXPECT_EQ(row[0] & 0xFF, 20u);
  EXPECT_EQ(row[4] & 0xFF, 20u);
  EXPECT_EQ(row[5] & 0xFF, 70u);
  EXPECT_EQ(row[10] & 0xFF, 105u);
  EXPECT_EQ(row[11] & 0xFF, 105u);
  std::vector<uint32_t> clear(9, 0x00123456u);
  mosaicarea(clear.data(), 3, 3, 3, 0, false);  // size 0 is raised to 1, a transparent block stays
  // The colour bits under zero alpha must survive too, so the block is left alone and not
  // rewritten as plain 0.
  EXPECT_EQ(clear[4], 0x00123456u);

  // Flip X keeps the middle column of an odd width; Flip Y swaps rows.
  std::vector<uint32_t> box{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Mode 11 reverses the pixels within a row and mode 12 the order of the rows. The second call
  // works on the result of the first, so both together reverse the whole list from 10 down to 1.
  drawmodeop(box.data(), 5, 5, 2, params(11));
  EXPECT_EQ(box, (std::vector<uint32_t>{5, 4, 3, 2, 1, 10, 9, 8, 7, 6}));
  drawmodeop(box.data(), 5, 5, 2, params(12));
  EXPECT_EQ(box, (std::vector<uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

  // Blur averages; radius 0 leaves the copy as it is.
  std::vector<uint32_t> spot{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000};
  drawmodeparams p = params(4);
  // Radius 0 has to run first: the same buffer is used again for radius 1, whose result holds only
  // if the white spot is still untouched.
  p.blurradius = 0;
  drawmodeop(spot.data(), 5, 5, 1, p);
  EXPECT_EQ(spot[2], 0xFFFFFFFFu);
  p.blurradius = 1;
  drawmodeop(spot.data(), 5, 5, 1, p);
  // The window holds one white and two black pixels: (0 + 255 + 0) / 3 = 85, which is 0x55.
  EXPECT_EQ(spot[2], 0xFF555555u);
}

TEST(DrawModes, GrainDarkensWithinItsRangeFromTheCanvasGenerator) {
  // Both generators are built without arguments and so start from the same state. Each is advanced
  // by its own span only, which is what makes the two results comparable.
  grainrandom a, b;
  std::vector<uint32_t> one(500, 0xFF808080u), two(500, 0xFF808080u);
  grainspan(one.data(), 500, 16, a);
  grainspan(two.data(), 500, 16, b);
  EXPECT_EQ(one, two);  // one generator per canvas: the same seed gives the same noise
  for (uint32_t px : one) {
    const LONG d = 0x80 - LONG(px & 0xFF);
    // An amount of 16 takes at least 9 and at most 16 off the channel, so 0x80 ends between 0x70
    // and 0x77. No pixel stays as it was, and alpha is not touched.
    EXPECT_GE(d, 9);
    EXPECT_LE(d, 16);
    EXPECT_EQ(px >> 24, 0xFFu);
  }
  std::vector<uint32_t> dark(4, 0xFF050505u);
  grainspan(dark.data(), 4, 1000, a);  // clamped amount, values floor at 0
  EXPECT_EQ(dark[0], 0xFF000000u);
}

TEST(DrawModes, ClipToALayerSmallerThanTheBox) {
  // The first eight numbers are the box and the layer in canvas coordinates. Of the results, lx
  // and ly count from the layer's corner, cw and ch are the size of the overlap, and cx and cy are
  // its corner on the canvas.
  struct clipcase {
    LONG x, y, w, h, layerx, layery, lw, lh;
    bool ok;
    LONG lx, ly, cw, ch, cx, cy;
  };
  // In the third case the box covers 5 to 14 both ways and the layer x 8 to 11 and y 2 to 51. They
  // share x 8 to 11 and y 5 to 14: 4 x 10 pixels, at 8,5 on the canvas and at 0,3 in the layer.
  const clipcase cases[] = {
      {0, 0, 100, 100, 0, 0, 10, 20, true, 0, 0, 10, 20, 0, 0},     // right and bottom edges
      {-5, -5, 20, 20, 0, 0, 10, 10, true, 0, 0, 10, 10, 0, 0},     // left and top too
      {5, 5, 10, 10, 8, 2, 4, 50, true, 0, 3, 4, 10, 8, 5},         // layer placed inside the box
      {20, 0, 5, 5, 0, 0, 10, 10, false, 0, 0, 0, 0, 0, 0},         // beside the layer
  };
  for (const clipcase& c : cases) {
    LONG lx = 0, ly = 0, w = 0, h = 0, cx = 0, cy = 0;
    ASSERT_EQ(cliptolayer(c.x, c.y, c.w, c.h, c.layerx, c.layery, c.lw, c.lh, &lx, &ly, &w, &h, &cx, &cy), c.ok);
    // Without an overlap only the return value is checked; the outputs mean nothing then.
    if (!c.ok) continue;
    EXPECT_EQ(lx, c.lx);
    EXPECT_EQ(ly, c.ly);
    EXPECT_EQ(w, c.cw);
    EXPECT_EQ(h, c.ch);
    EXPECT_EQ(cx, c.cx);
    EXPECT_EQ(cy, c.cy);
  }
}

TEST(Erase, MaskRemovesItsShareOfAlpha) {
  std::vector<uint32_t> px{0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0x00FF0000u};
  const UBYTE mask[] = {0xFF, 128, 0, 0xFF};
  erasethroughmask(px.data(), 4, 4, 1, mask, 4);
  EXPECT_EQ(px[0], 0x00FF0000u);
  // The mask takes 128 of 255 and leaves 127, which is 0x7F. Only alpha changes: the red stays
  // even where alpha drops to 0, and a pixel already at 0 does not wrap below it.
  EXPECT_EQ(px[1], 0x7FFF0000u);
  EXPECT_EQ(px[2], 0xFFFF0000u);
  EXPECT_EQ(px[3], 0x00FF0000u);
}

TEST(Grab, MaskCopyWeightsAlphaByMaskAndOpacity) {
  const std::vector<uint32_t> src{0xFF112233u, 0xFF112233u, 0x00112233u};
  // The target starts with a pattern that is not expected anywhere in the result, so a pixel that
  // maskcopy skipped would show.
  std::vector<uint32_t> dst(3, 0xDEADBEEFu);
  const UBYTE mask[] = {0xFF, 0, 0xFF};
  maskcopy(dst.data(), 3, src.data(), 3, 3, 1, mask, 3, 128);
  // Full alpha under a full mask at opacity 128 gives 128, which is 0x80. Where the resulting
  // alpha is 0 the whole pixel becomes 0, so no colour bits are carried into the grabbed brush.
  EXPECT_EQ(dst[0], 0x80112233u);
  EXPECT_EQ(dst[1], 0u);
  EXPECT_EQ(dst[2], 0u);
}

TEST(ArgbHelpers, AutocropIsInclusive) {
  struct cropcase {
    const char* what;
    std::vector<uint32_t> pixels;
    LONG w, h;
    LONG x, y, cw, ch;
  };
  // The box counts both ends: pixels at 1,1 and 2,2 give a width of 2 - 1 + 1 = 2. A value of 1
  // has zero alpha and still counts as content, so the crop tests the whole pixel. With nothing
  // set the corner is -1,-1 and the size 0.
  const cropcase cases[] = {
      {"two diagonal pixels", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 4, 4, 1, 1, 2, 2},
      {"one column", {0, 1, 0, 0, 1, 0, 0, 0, 0}, 3, 3, 1, 0, 1, 2},
      {"one pixel", {0, 0, 0, 0, 0x00000001, 0, 0, 0, 0}, 3, 3, 1, 1, 1, 1},
      {"empty", {0, 0, 0, 0}, 2, 2, -1, -1, 0, 0},
      {"empty single pixel", {0}, 1, 1, -1, -1, 0, 0},
  };
  for (const cropcase& c : cases) {
    // Width and height go in as the size of the picture and come back as the size of the box, so
    // copies are passed to keep the table intact.
    LONG w = c.w, h = c.h, x = 0, y = 0;
    autocropbox(c.pixels.data(), &w, &h, &x, &y);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_EQ(w, c.cw) << c.what;
    EXPECT_EQ(h, c.ch) << c.what;
  }
}

TEST(ArgbHelpers, OutlineErodesByOnePixel) {
  std::vector<uint32_t> px(49, 0);
  for (LONG y = 1; y <= 5; y++)
    for (LONG x = 1; x <= 5; x++) px[size_t(y * 7 + x)] = 0xFF000000u;
  // The 5 x 5 square loses its outer ring of one pixel, which leaves the 3 x 3 middle, 9 pixels.
  // The work is done in place, so already cleared pixels must not make the erosion run on inwards.
  outlinebrush(px.data(), 7, 7);
  int n = 0;
  for (LONG y = 0; y < 7; y++)
    for (LONG x = 0; x < 7; x++) {
      const bool in = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      EXPECT_EQ(px[size_t(y * 7 + x)] != 0, in) << x << "," << y;
      n += px[size_t(y * 7 + x)] != 0;
    }
  EXPECT_EQ(n, 9);
}

TEST(ArgbHelpers, FillScaleMirrorFlip) {
  std::vector<uint32_t> buf(6, 0);
  filllongs(buf.data(), 3, 2, 7);
  EXPECT_EQ(buf, (std::vector<uint32_t>(6, 7)));
  const std::vector<uint32_t> src{1, 2, 3, 4};
  std::vector<uint32_t> big(16, 0);
  // The row lengths are in bytes: 8 for two source pixels and 16 for four target pixels. At twice
  // the size each source pixel fills a 2 x 2 block with no blending.
  ASSERT_TRUE(scaleargb(src.data(), 0, 0, 8, 2, 2, big.data(), 16, 4, 4, -1));
  EXPECT_EQ(big, (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  std::vector<uint32_t> m{1, 2, 3, 9, 4, 5, 6, 9};  // 3 wide, rows 4 pixels (16 bytes) apart
  mirrorrows(m.data(), 16, 3, 2);
  // The 9s are padding beyond the width of 3 and must keep their place; mirroring the full row
  // length would move them to the front.
  EXPECT_EQ(m, (std::vector<uint32_t>{3, 2, 1, 9, 6, 5, 4, 9}));
  fliprows(m.data(), 16, 3, 2);
  EXPECT_EQ(m, (std::vector<uint32_t>{6, 5, 4, 9, 3, 2, 1, 9}));
}

}  // namespace
