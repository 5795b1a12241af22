// The ARGB picture record and its basic operations.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/argbimage.h"
#include "imaging/resample.h"
#include "platform/exec/faults.h"
#include "platform/graphics/graphics.h"

namespace {

// Pins down creating, reallocating, cropping, pasting, scaling and freeing a picture. Most sources
// come from this helper, where pixel i holds 0xFF000000 | i in row order, so a copied pixel
// reveals the position it came from. It writes through pixels unchecked, so w and h must be sizes
// for which newimage supplies a buffer. Every picture ends in freepicture, including one that has
// no pixels.
argbimage* numbered(LONG w, LONG h) {
  argbimage* p = newimage(w, h);
  for (LONG i = 0; i < w * h; i++) p->pixels[i] = 0xFF000000u | uint32_t(i);
  return p;
}

TEST(ArgbImage, NewImageSizes) {
  struct sizecase {
    LONG w, h;
    bool pixels;
    // fw and fh are the sizes as the 16-bit fields hold them: 32768 wraps to -32768 and gets no
    // pixels, while 32767 still fits. A refused size still yields a record, just without a buffer.
    int16_t fw, fh;
  } cases[] = {{0, 5, false, 0, 5},       {5, 0, false, 5, 0},     {-1, 3, false, -1, 3},
               {32768, 1, false, -32768, 1}, {1, 32767, true, 1, 32767}, {3, 2, true, 3, 2}};
  for (const sizecase& c : cases) {
    argbimage* p = newimage(c.w, c.h);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels != nullptr, c.pixels) << c.w << "x" << c.h;
    EXPECT_EQ(p->width, c.fw);
    EXPECT_EQ(p->height, c.fh);
    EXPECT_EQ(p->depth, 32);
    EXPECT_EQ(p->bitmap, nullptr);
    EXPECT_EQ(p->translucent, 0);
    EXPECT_EQ(p->transparent, 0);
    if (p->pixels) {  // one row and one column more, cleared (ASan checks the extent)
      // For 3 x 2 this reads 4 * 3 = 12 cells.
      for (int64_t i = 0; i < (int64_t(c.w) + 1) * (c.h + 1); i++) ASSERT_EQ(p->pixels[i], 0u);
    }
    freepicture(p);
  }
  freepicture(nullptr);
}

// A picture carrying a graphics bitmap gives it back when it goes (ASan's leak check watches).
TEST(ArgbImage, FreePictureReleasesItsBitmap) {
  for (LONG depth : {4, 32}) {
    argbimage* p = newimage(3, 3);
    ASSERT_TRUE(p);
    // Counted after newimage, so the step of one below belongs to AllocBitMap alone.
    const uint64_t before = platform::livebitmaps();
    p->bitmap = AllocBitMap(16, 8, depth, BMF_CLEAR, nullptr);
    ASSERT_TRUE(p->bitmap) << depth;
    EXPECT_EQ(platform::livebitmaps(), before + 1);
    freepicture(p);
    EXPECT_EQ(platform::livebitmaps(), before) << depth;
  }
}

TEST(ArgbImage, AllocationFailures) {
  // The first allocation is the record, and without it there is no picture. The second is the
  // pixel buffer, and losing that still returns a record with its size set.
  platform::failnth("AllocVec", 1);
  EXPECT_EQ(newimage(4, 4), nullptr);
  platform::failnth("AllocVec", 2);
  argbimage* p = newimage(4, 4);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->pixels, nullptr);
  EXPECT_EQ(p->width, 4);
  platform::failnth("AllocVec", 1);
  argbimage* c = cropimage(p, 0, 0, 2, 2);
  EXPECT_EQ(c, nullptr);
  // Disarms the faults before anything else runs, so none carries over into another test.
  platform::clearfaults();
  freepicture(p);
}

TEST(ArgbImage, AllocImagePixelsReplacesTheBuffer) {
  argbimage* p = numbered(3, 3);
  EXPECT_EQ(allocimagepixels(p, 5, 2), p);
  ASSERT_TRUE(p->pixels);
  EXPECT_EQ(p->width, 5);
  EXPECT_EQ(p->height, 2);
  // 5 x 2 also gets its extra row and column: 6 * 3 = 18 cleared cells, none of the old numbers
  // left.
  for (int i = 0; i < 6 * 3; i++) ASSERT_EQ(p->pixels[i], 0u);
  allocimagepixels(p, 0, 2);
  EXPECT_EQ(p->pixels, nullptr);
  allocimagepixels(p, 40000, 2);
  EXPECT_EQ(p->pixels, nullptr);
  EXPECT_EQ(allocimagepixels(nullptr, 2, 2), nullptr);
  freepicture(p);
}

struct cropcase {
  const char* what;
  LONG x, y, w, h;
  int16_t ew, eh;
  LONG fromx, fromy;  // source pixel of the crop's (0, 0)
};

TEST(ArgbImage, CropClipsOnEverySide) {
  // A negative origin shrinks the crop instead of shifting it: x = -2 with w = 4 leaves columns 0
  // and 1, so ew is 2 and fromx is 0. When one side clips to 0 the other keeps its size, as in 0 x
  // 2 for the crop at x = 6.
  const cropcase cases[] = {
      {"inside", 1, 2, 3, 2, 3, 2, 1, 2},
      {"beyond the right and bottom", 4, 3, 10, 10, 2, 2, 4, 3},
      {"negative x and y", -2, -1, 4, 3, 2, 2, 0, 0},
      {"entirely outside", 6, 0, 2, 2, 0, 2, 0, 0},
      {"empty", 1, 1, 0, 3, 0, 3, 0, 0},
  };
  argbimage* src = numbered(6, 5);
  for (const cropcase& c : cases) {
    argbimage* crop = cropimage(src, c.x, c.y, c.w, c.h);
    ASSERT_TRUE(crop) << c.what;
    EXPECT_EQ(crop->width, c.ew) << c.what;
    EXPECT_EQ(crop->height, c.eh) << c.what;
    EXPECT_EQ(crop->pixels != nullptr, c.ew > 0 && c.eh > 0) << c.what;
    if (crop->pixels) {
      // Crop rows are c.ew pixels apart and source rows 6. In the second case crop (1, 1) is index
      // 3 and must equal source index (3 + 1) * 6 + 4 + 1 = 29, the last pixel.
      for (LONG y = 0; y < c.eh; y++)
        for (LONG x = 0; x < c.ew; x++)
          ASSERT_EQ(crop->pixels[y * c.ew + x], src->pixels[(c.fromy + y) * 6 + c.fromx + x]) << c.what;
    }
    freepicture(crop);
  }
  // A source without pixels still gives a crop record, whereas a null source gives null.
  argbimage* empty = newimage(0, 4);
  argbimage* crop = cropimage(empty, 0, 0, 2, 2);
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->pixels, nullptr);
  freepicture(crop);
  freepicture(empty);
  EXPECT_EQ(cropimage(nullptr, 0, 0, 1, 1), nullptr);
  freepicture(src);
}

TEST(ArgbImage, PasteCopiesTheVisiblePartOnly) {
  struct pastecase {
    const char* what;
    LONG x, y;
  } cases[] = {{"wider than the space left", 3, 1}, {"over the top left", -2, -1}, {"outside", 5, 0}, {"inside", 1, 1}};
  argbimage* src = numbered(3, 2);
  for (const pastecase& c : cases) {
    argbimage* dst = newimage(5, 4);
    pasteimage(dst, src, c.x, c.y);
    for (LONG y = 0; y < 4; y++)
      for (LONG x = 0; x < 5; x++) {
        // Maps the destination pixel back into the source. With the paste at (-2, -1), destination
        // (0, 0) gives sx = 2, sy = 1, which is source index 5; positions outside the 3 x 2 source
        // must stay 0.
        LONG sx = x - c.x, sy = y - c.y;
        uint32_t want = (sx >= 0 && sx < 3 && sy >= 0 && sy < 2) ? src->pixels[sy * 3 + sx] : 0;
        ASSERT_EQ(dst->pixels[y * 5 + x], want) << c.what << " at " << x << "," << y;
      }
    freepicture(dst);
  }
  // Missing pixels on either side, or a null source, must leave dst cleared.
  argbimage* dst = newimage(5, 4);
  argbimage* nopixels = newimage(0, 0);
  pasteimage(dst, nopixels, 0, 0);
  pasteimage(nopixels, src, 0, 0);
  pasteimage(dst, nullptr, 0, 0);
  for (int i = 0; i < 20; i++) EXPECT_EQ(dst->pixels[i], 0u);
  freepicture(nopixels);
  freepicture(dst);
  freepicture(src);
}

TEST(ArgbImage, ScaleNearest) {
  argbimage* src = numbered(4, 4);
  std::vector<uint32_t> dst(4);
  scalenearest(src->pixels, dst.data(), 4, 4, 2, 2);
  // Halving steps by two source pixels, so columns 0 and 2 of rows 0 and 2 are taken.
  EXPECT_EQ(dst, (std::vector<uint32_t>{src->pixels[0], src->pixels[2], src->pixels[8], src->pixels[10]}));
  std::vector<uint32_t> up(7);
  scalenearest(src->pixels, up.data(), 3, 1, 7, 1);  // steps truncate: 3 << 16 / 7
  // The step is 196608 / 7 = 28086. Three steps reach 84258, past 65536, so output 3 is the first
  // to show source pixel 1; five reach 140430, past 131072, for source pixel 2.
  EXPECT_EQ(up, (std::vector<uint32_t>{src->pixels[0], src->pixels[0], src->pixels[0], src->pixels[1], src->pixels[1],
                                       src->pixels[2], src->pixels[2]}));
  std::vector<uint32_t> untouched(4, 7);
  scalenearest(src->pixels, untouched.data(), 4, 4, 0, 2);  // nothing to do, no division by zero
  scalenearest(src->pixels, untouched.data(), 4, 4, 2, -1);
  scalenearest(src->pixels, untouched.data(), 40000, 4, 2, 2);
  EXPECT_EQ(untouched, std::vector<uint32_t>(4, 7));
  freepicture(src);
}

TEST(ArgbImage, ScaleImageClampsTheKernelAndSizesTheDestination) {
  argbimage* src = numbered(9, 7);
  // The largest product, 62 * 0x030507, stays below 2^24, so the alpha byte remains 0xFF while all
  // three colour channels vary.
  for (LONG i = 0; i < 63; i++) src->pixels[i] = 0xFF000000u | (i * 0x030507u);
  auto scaled = [&](LONG kernel) {
    argbimage* d = newimage(0, 0);
    EXPECT_EQ(scaleimage(src, d, 4, 3, kernel, nullptr), d);
    // Copied out before freepicture, because the pixels go with the picture.
    std::vector<uint32_t> v(d->pixels, d->pixels + 12);
    freepicture(d);
    return v;
  };
  // Kernel numbers clamp to 0..6. The inequality below proves that the kernel matters at all;
  // without it the two equalities could hold for a scaler that ignores the argument.
  EXPECT_EQ(scaled(9), scaled(6));
  EXPECT_EQ(scaled(-1), scaled(0));
  EXPECT_NE(scaled(0), scaled(4));

  argbimage* other = newimage(2, 2);  // a buffer of another size is replaced first
  ASSERT_EQ(scaleimage(src, other, 4, 3, 0, nullptr), other);
  EXPECT_EQ(other->width, 4);
  EXPECT_EQ(other->height, 3);
  EXPECT_EQ(std::vector<uint32_t>(other->pixels, other->pixels + 12), scaled(0));
  // A refused scale returns null but does not take the destination: other is still freed here.
  EXPECT_EQ(scaleimage(src, other, 0, 3, 0, nullptr), nullptr);
  EXPECT_EQ(scaleimage(nullptr, other, 4, 3, 0, nullptr), nullptr);
  freepicture(other);
  freepicture(src);
}

TEST(ArgbImage, ScaleRectWritesOnlyItsRectangle) {
  std::vector<uint32_t> src(4 * 4, 0xFF336699), dst(6 * 5, 0);
  // Both modulos are in bytes, 16 for four source pixels and 24 for six destination pixels. The
  // source is one flat colour, so the kernel cannot alter the values and only the placement is
  // tested; kernel 99 is out of range and still draws.
  ASSERT_TRUE(scalerect(src.data(), 1, 1, 16, 2, 2, dst.data(), 2, 1, 24, 3, 2, 99, nullptr));
  for (LONG y = 0; y < 5; y++)
    for (LONG x = 0; x < 6; x++)
      EXPECT_EQ(dst[y * 6 + x], (x >= 2 && x < 5 && y >= 1 && y < 3) ? 0xFF336699u : 0u) << x << "," << y;
  // A negative destination x is refused with null, not clipped as pasteimage does.
  EXPECT_EQ(scalerect(src.data(), 0, 0, 16, 2, 2, dst.data(), -1, 0, 24, 3, 2, 0, nullptr), nullptr);
}

}  // namespace
