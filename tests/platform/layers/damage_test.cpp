// Damage records and the kept composed picture: reads after any change equal a fresh composition,
// and a change recomposes only the boxes it touched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "platform/layers/layers.h"

namespace {

// A small composited display to test on: a patterned background bitmap plus windows that each draw
// into a bitmap of their own. kept() and fresh() return the same w * h layout, so a test can
// compare the two vectors directly.
struct Desk {
  BitMap* bm;
  LayerInfo li;
  RastPort rp;
  std::vector<BitMap*> buffers;
  LONG w, h;
  Desk(LONG w, LONG h) : bm(AllocBitMap(w, h, 32, BMF_CLEAR, nullptr)), w(w), h(h) {
    li.composite = TRUE;
    platform::attachdisplay(&li, bm);
    InitRastPort(&rp);
    rp.BitMap = bm;
    // The products may outgrow a byte. At x = 40, 280 is 0x118, whose top bit lands in the alpha
    // byte that is already all ones, so red wraps to 0x18. From y = 52 on, y * 5 also spills into
    // red.
    for (LONG y = 0; y < h; y++)  // a background with detail, so that misplaced boxes show
      for (LONG x = 0; x < w; x++) WriteRGBPixel(&rp, x, y, 0xFF000000u | ULONG(x * 7) << 16 | ULONG(y * 5) << 8);
  }
  ~Desk() {
    // The layer info is reset and the display detached while the bitmaps still exist; only then
    // are they freed.
    InitLayers(&li);
    platform::attachdisplay(&li, nullptr);
    for (BitMap* b : buffers) FreeBitMap(b);
    FreeBitMap(bm);
  }
  Layer* window(LONG x, LONG y, LONG ww, LONG hh, ULONG fill, ULONG opacity, LONG shadow) {
    BitMap* b = AllocBitMap(ww, hh, 32, BMF_CLEAR, nullptr);
    buffers.push_back(b);
    // Bounds are inclusive: x = 10 with ww = 50 gives MaxX 59. The desk keeps ownership of b
    // through buffers.
    Layer* l = CreateUpfrontLayer(&li, bm, x, y, x + ww - 1, y + hh - 1, 0, b);
    // Opacity and shadow are plain field writes, so the change has to be reported by hand with
    // damagelayer.
    l->opacity = opacity;
    for (LONG& s : l->shadow) s = shadow;
    platform::damagelayer(l);
    FillPixelArray(l->rp, 0, 0, ww, hh, fill);
    return l;
  }
  std::vector<ULONG> kept() {  // the screen as every reader sees it
    std::vector<ULONG> out(size_t(w) * h);
    ReadPixelArray(out.data(), 0, 0, w * 4, &rp, 0, 0, w, h, RECTFMT_ARGB);
    return out;
  }
  std::vector<ULONG> fresh() {  // everything composed again
    std::vector<ULONG> out(size_t(w) * h);
    // The row length here is w pixels, while ReadPixelArray in kept() takes w * 4 bytes.
    platform::composerect(&li, bm, 0, 0, w - 1, h - 1, out.data(), w, true, nullptr, nullptr);
    return out;
  }
};

TEST(Damage, KeptPictureEqualsAFreshCompositionAfterEveryKindOfChange) {
  Desk d(120, 90);
  Layer* a = d.window(10, 10, 50, 40, 0x80FF2040, 0xD0FFFFFF, 6);
  Layer* b = d.window(40, 30, 60, 45, 0xFF2080FF, 0xFFFFFFFF, 4);
  d.kept();  // the kept picture exists from here on
  std::vector<ULONG> pixels(20 * 10, 0x604080C0);
  BitMap* swap = AllocBitMap(30, 30, 32, BMF_CLEAR, nullptr);
  // The steps share a, b and swap by reference and build on each other, so their order matters.
  // The two moves, for example, leave a at (15, 15), not back at (10, 10).
  struct step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"draw into a window", [&] { SetRPAttrs(a->rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFF00FF00, TAG_DONE);
                                   RectFill(a->rp, 3, 4, 20, 9); }},
      {"blend pixels into a window", [&] { WritePixelArrayAlpha(pixels.data(), 0, 0, 80, b->rp, 5, 5, 20, 10, 0xFFFFFFFF); }},
      {"move partly off the screen", [&] { MoveLayer(0, a, 85, 60); }},
      {"move back", [&] { MoveLayer(0, a, -80, -55); }},
      {"to front", [&] { UpfrontLayer(0, a); }},
      {"to back", [&] { BehindLayer(0, a); }},
      {"opacity", [&] { a->opacity = 0x40FFFFFF; platform::damagelayer(a); }},
      {"shadow", [&] { platform::damagelayer(b); b->shadow[3] = 12; platform::damagelayer(b); }},
      {"size with a new picture", [&] {
         // SizeLayer takes differences: b is 60 x 45 here, so the call passes -30 and -15.
         SizeLayer(0, b, 30 - (b->bounds.MaxX - b->bounds.MinX + 1), 30 - (b->bounds.MaxY - b->bounds.MinY + 1));
         // Layer, RastPort and the bitmap's back pointer must all be switched before the fill,
         // which draws through b->rp.
         b->SuperBitMap = swap;
         b->rp->BitMap = swap;
         swap->layer = b;
         FillPixelArray(b->rp, 0, 0, 30, 30, 0xC0FFFF00);
       }},
      {"draw on the background", [&] { SetRPAttrs(&d.rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFFFFFF, TAG_DONE);
                                       RectFill(&d.rp, 0, 80, 119, 89); }},
      {"blit into the background", [&] { BltBitMap(swap, 0, 0, d.bm, 90, 0, 30, 30, 0xC0, 0xFF, nullptr); }},
      {"delete a window", [&] { DeleteLayer(0, a); }},
  };
  for (const step& s : steps) {
    s.act();
    EXPECT_EQ(d.kept(), d.fresh()) << s.what;
  }
  b->SuperBitMap = nullptr;  // the fixture frees only its own buffers
  // The layer goes before swap, which its RastPort still points to. The first bitmap of b stays in
  // d.buffers for ~Desk to free.
  DeleteLayer(0, b);
  FreeBitMap(swap);
}

TEST(Damage, DrawingIntoOneWindowRecomposesOnlyWhatItTouched) {
  Desk d(200, 150);
  Layer* a = d.window(20, 20, 80, 60, 0xFF808080, 0xE0FFFFFF, 8);
  d.window(120, 40, 60, 60, 0xFF404040, 0xFFFFFFFF, 8);
  d.kept();
  uint64_t since = 0;
  // Moves since past the damage of the setup, so that the later call reports the RectFill alone.
  platform::takedamage(&d.li, &since, nullptr);
  uint64_t before = platform::composedpixels(&d.li);

  d.kept();  // nothing changed: a copy
  std::vector<ULONG> readback(10 * 10);
  ReadPixelArray(readback.data(), 0, 0, 40, a->rp, 0, 0, 10, 10, RECTFMT_ARGB);  // reads mark nothing
  EXPECT_EQ(platform::composedpixels(&d.li), before);

  SetRPAttrs(a->rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFF0000, TAG_DONE);
  RectFill(a->rp, 5, 6, 14, 15);  // 10 x 10 at window (5, 6): screen (25, 26)
  std::vector<Rectangle> boxes;
  ASSERT_TRUE(platform::takedamage(&d.li, &since, &boxes));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].MinX, 25);
  EXPECT_EQ(boxes[0].MinY, 26);
  EXPECT_EQ(boxes[0].MaxX, 34);
  EXPECT_EQ(boxes[0].MaxY, 35);
  EXPECT_EQ(d.kept(), d.fresh());
  // Taking the boxes above did not use up the damage for kept(), which still recomposes 10 x 10
  // pixels. The 200 x 150 pixels of fresh() do not enter this count.
  EXPECT_EQ(platform::composedpixels(&d.li) - before, 100u);
}

TEST(Damage, ViewersThatFellBehindRedrawEverything) {
  Desk d(64, 64);
  Layer* a = d.window(0, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0);
  uint64_t since = 0;
  std::vector<Rectangle> boxes;
  // False means the boxes are not enough and the viewer must redraw everything. The call still
  // brings since up to date, so the next one returns true with no boxes.
  EXPECT_FALSE(platform::takedamage(&d.li, &since, &boxes));  // the first look
  EXPECT_TRUE(platform::takedamage(&d.li, &since, &boxes));
  EXPECT_TRUE(boxes.empty());
  // The moves alternate between -1 and 1, and their even number leaves the window back at x = 0.
  // The last move then goes from 0..9 to 30..39 on both axes, and without a shadow the two boxes
  // cannot touch.
  for (int i = 0; i < 2000; i++) MoveLayer(0, a, (i % 2) ? 1 : -1, 0);  // more records than are kept
  EXPECT_FALSE(platform::takedamage(&d.li, &since, &boxes));
  MoveLayer(0, a, 30, 30);  // two boxes apart: old and new
  ASSERT_TRUE(platform::takedamage(&d.li, &since, &boxes));
  EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
