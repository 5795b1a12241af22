// Brush constructors: generated shapes, handles, thumbnails, copies and the built-in set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/shell/brushes.h"
#include "tests/support/platformtest.h"

namespace {

class Brushes : public platformtest {};

// Draws a brush as text, one line per row from the top, so a whole picture compares against one
// string. The match is exact: opaque black gives '#', a pixel of value 0 gives '.', and a clear
// pixel that still carries a colour, such as 0x00FFFFFF, gives '?'.
std::string shape(const brushrecord* b) {  // '#' opaque, '.' clear, '?' anything else
  std::string s;
  for (LONG y = 0; y < b->height; ++y) {
    for (LONG x = 0; x < b->width; ++x) {
      const uint32_t p = b->pixels[size_t(y) * b->width + x];
      s += p == 0xFF000000 ? '#' : p == 0 ? '.' : '?';
    }
    s += '\n';
  }
  return s;
}

TEST_F(Brushes, GeneratedShapesAndHandles) {
  brushrecord* one = squarebrush(1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->handlex, 0);
  EXPECT_EQ(one->handley, 0);
  EXPECT_EQ(shape(one), "#\n");
  brushrecord* sixteen = squarebrush(16);
  ASSERT_TRUE(sixteen);
  // The handle is half the width in whole numbers: 16 / 2 = 8, while the 1 x 1 brush above gets 1
  // / 2 = 0.
  EXPECT_EQ(sixteen->handlex, 8);
  EXPECT_EQ(sixteen->kind, BRUSHKIND_SQUARE);
  brushrecord* round = roundbrush(7);
  ASSERT_TRUE(round);
  // A radius of 7 gives 2 * 7 + 1 = 15 pixels a side, so there is a true centre pixel at column 7,
  // row 7, which is index 7 * 15 + 7 = 112.
  EXPECT_EQ(round->width, 15);
  EXPECT_EQ(round->height, 15);
  EXPECT_EQ(round->handlex, 7);
  EXPECT_EQ(round->size, 7);
  EXPECT_EQ(round->pixels[7 * 15 + 7], 0xFF000000u) << "the centre is set";
  EXPECT_EQ(round->pixels[0], 0u) << "the corner is clear";
  EXPECT_EQ(round->pixels[7 * 15 + 0], 0xFF000000u) << "the disc reaches the edge on its axes";
  brushrecord* cross = linebrush(3, 3, BRUSHKIND_X);
  ASSERT_TRUE(cross);
  EXPECT_EQ(shape(cross), "#.#\n.#.\n#.#\n");
  brushrecord* slash = linebrush(3, 1, BRUSHKIND_SLASH);
  ASSERT_TRUE(slash);
  EXPECT_EQ(shape(slash), "..#\n.#.\n#..\n");
  brushrecord* back = generatedbrush(BRUSHKIND_BACKSLASH, 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(shape(back), "#.\n.#\n");
  // An image brush has no shape that a kind and a size could generate, so the call yields null, as
  // the sizes out of range below do.
  EXPECT_FALSE(generatedbrush(BRUSHKIND_IMAGE, 4));
  EXPECT_FALSE(squarebrush(0));
  EXPECT_FALSE(roundbrush(40000)) << "sizes beyond a picture's are refused";
  for (brushrecord* b : {one, sixteen, round, cross, slash, back}) freebrush(b);
}

TEST_F(Brushes, ThumbnailSizes) {
  struct row {
    LONG w, h, tw, th;
  };
  // A brush within 16 x 16 keeps its size; a larger one has its longer side brought to 16 and the
  // other scaled with it, as 50 * 16 / 100 = 8. For 1000 x 2 that comes to 0, and the side is held
  // at 1.
  const row rows[] = {{10, 6, 10, 6}, {100, 50, 16, 8}, {50, 100, 8, 16}, {40, 40, 16, 16}, {1000, 2, 16, 1}, {1, 3000, 1, 16}};
  for (const row& r : rows) {
    brushrecord* b = pixelbrush(nullptr, r.w, r.h, 0, BRUSHKIND_IMAGE);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->thumbnail) << r.w << "x" << r.h;
    EXPECT_EQ(b->thumbnail->width, r.tw) << r.w << "x" << r.h;
    EXPECT_EQ(b->thumbnail->height, r.th) << r.w << "x" << r.h;
    EXPECT_EQ(b->thumbnail->zero[0] | b->thumbnail->zero[1], 0u);
    freebrush(b);
  }
}

TEST_F(Brushes, PixelBrushesCopiesAndLabels) {
  std::vector<uint32_t> px = {0xFF112233, 0x80445566, 0, 0xFFFFFFFF, 0x01020304, 0xFF000000};
  brushrecord* b = pixelbrush(px.data(), 3, 2, 0, BRUSHKIND_IMAGE);
  ASSERT_TRUE(b);
  EXPECT_EQ(std::vector<uint32_t>(b->pixels, b->pixels + 6), px);
  char want[32];
  // The label holds the thumbnail's address in hex, so the expected text can only be built once
  // the brush exists.
  std::snprintf(want, sizeof want, "\033c\033A[%08lx]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b->thumbnail)));
  EXPECT_STREQ(b->label, want);
  // Moved off the centre (3 / 2 = 1, 2 / 2 = 1) before cloning; otherwise a copied handle and a
  // recentred one would look the same.
  b->handlex = 0;
  b->handley = 2;
  brushrecord* copy = clonebrush(b);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->handlex, 1) << "the copy's handle is at the centre again";
  EXPECT_EQ(copy->handley, 1);
  EXPECT_EQ(std::vector<uint32_t>(copy->pixels, copy->pixels + 6), px);
  ASSERT_TRUE(copy->thumbnail);
  EXPECT_NE(copy->thumbnail, b->thumbnail) << "a copy of its own";
  EXPECT_EQ(copy->thumbnail->pixels[4], b->thumbnail->pixels[4]);
  // Null pixels give a clear brush, and kind and size are stored as passed, not worked out from
  // the 4 x 4 picture.
  brushrecord* clear = pixelbrush(nullptr, 4, 4, 3, BRUSHKIND_ROUND);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->kind, BRUSHKIND_ROUND);
  EXPECT_EQ(clear->size, 3);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(clear->pixels[i], 0u);
  for (brushrecord* x : {b, copy, clear}) freebrush(x);
  freebrush(nullptr);
}

TEST_F(Brushes, BuiltInSet) {
  // Left uninitialised, so the null checked after the last brush must have been written by
  // makebuiltinbrushes.
  brushrecord* slots[BUILTINBRUSHSLOTS];
  ASSERT_TRUE(makebuiltinbrushes(slots));
  for (int i = 0; i < BUILTINBRUSHCOUNT; ++i) ASSERT_TRUE(slots[i]) << i;
  EXPECT_FALSE(slots[BUILTINBRUSHCOUNT]);
  EXPECT_EQ(slots[0]->width, 1) << "the start brush: a 1 x 1 square";
  EXPECT_EQ(slots[6]->width, 16);
  EXPECT_EQ(slots[13]->width, 15) << "round radius 7";
  EXPECT_EQ(slots[18]->kind, BRUSHKIND_SLASH);
  EXPECT_EQ(slots[18]->width, 11);
  EXPECT_EQ(slots[25]->kind, BRUSHKIND_BACKSLASH);
  EXPECT_EQ(slots[32]->kind, BRUSHKIND_X);
  EXPECT_EQ(slots[32]->width, 11);
  // Quick palette entries are slot numbers: entry 8 names slot 32, the X brush checked above, so
  // reordering the set changes what the palette offers.
  EXPECT_EQ(quickpalettebrushes[8], 32);
  freebuiltinbrushes(slots);
  for (int i = 0; i < BUILTINBRUSHSLOTS; ++i) EXPECT_FALSE(slots[i]);
}

}  // namespace
