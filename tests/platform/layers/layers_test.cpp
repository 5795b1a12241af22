#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "platform/layers/layers.h"

namespace {

// A small screen: a background bitmap, a LayerInfo composing over it, and windows with buffers.
struct Screen {
  BitMap* bm;
  LayerInfo li;
  RastPort rp;
  std::vector<BitMap*> buffers;
  Screen(LONG w, LONG h, bool composite, ULONG bg = 0xFF202020) : bm(AllocBitMap(w, h, 32, BMF_CLEAR, nullptr)) {
    li.composite = composite;
    platform::attachdisplay(&li, bm);
    InitRastPort(&rp);
    rp.BitMap = bm;
    FillPixelArray(&rp, 0, 0, w, h, bg);
  }
  ~Screen() {
    InitLayers(&li);
    platform::attachdisplay(&li, nullptr);
    for (BitMap* b : buffers) FreeBitMap(b);
    FreeBitMap(bm);
  }
  Layer* window(LONG x, LONG y, LONG w, LONG h, ULONG fill, ULONG flags = 0) {
    BitMap* b = AllocBitMap(w, h, 32, BMF_CLEAR, nullptr);
    buffers.push_back(b);
    Layer* l = CreateUpfrontLayer(&li, bm, x, y, x + w - 1, y + h - 1, flags, b);
    FillPixelArray(l->rp, 0, 0, w, h, fill);
    return l;
  }
  ULONG shown(LONG x, LONG y) { return ReadRGBPixel(&rp, x, y); }
};

TEST(Layers, DepthOrderWithTopmostAndBackdrop) {
  Screen s(10, 10, false);
  Layer* a = s.window(0, 0, 5, 5, 0xFF0000FF);
  Layer* top = s.window(0, 0, 2, 2, 0xFFFFFF00, LAYERTOPMOST);
  Layer* b = s.window(0, 0, 5, 5, 0xFF00FF00);  // opened after the topmost one: still below it
  Layer* back = s.window(0, 0, 10, 10, 0xFF111111, LAYERBACKDROP);
  EXPECT_EQ(s.li.top_layer, top);
  EXPECT_EQ(top->back, b);
  EXPECT_EQ(b->back, a);
  EXPECT_EQ(a->back, back);
  UpfrontLayer(0, a);
  EXPECT_EQ(top->back, a);
  BehindLayer(0, a);
  EXPECT_EQ(b->back, a);
  EXPECT_EQ(a->back, back);
  UpfrontLayer(0, back);  // a backdrop stays behind the others
  EXPECT_EQ(a->back, back);
}

TEST(Layers, WhichLayerSkipsHitTransparentAndHiddenLayers) {
  Screen s(20, 20, true);
  Layer* win = s.window(2, 2, 10, 10, 0xFF0000FF);
  Layer* aux = s.window(0, 0, 20, 20, 0x00000000, LAYERTOPMOST);  // a see-through selection window
  aux->hittransparent = TRUE;
  Layer* tiny = s.window(0, 0, 1, 1, 0x00000000, LAYERTOPMOST);  // the 1x1 one at (0,0)
  tiny->hittransparent = TRUE;
  LockLayerInfo(&s.li);
  EXPECT_EQ(WhichLayer(&s.li, 5, 5), win);
  EXPECT_EQ(WhichLayer(&s.li, 0, 0), nullptr);    // background
  EXPECT_EQ(WhichLayer(&s.li, 11, 11), win);      // inclusive bounds
  EXPECT_EQ(WhichLayer(&s.li, 12, 12), nullptr);
  win->hidden = TRUE;
  EXPECT_EQ(WhichLayer(&s.li, 5, 5), nullptr);
  UnlockLayerInfo(&s.li);
  EXPECT_EQ(s.shown(0, 0), 0xFF202020u);  // see-through windows show what lies beneath
}

TEST(Layers, WindowDrawsIntoItsOwnBufferAndMovesWithIt) {
  Screen s(10, 6, false);
  Layer* w = s.window(2, 1, 4, 3, 0xFF0000FF);
  SetRPAttrs(w->rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFF0000, 0);
  RectFill(w->rp, -3, 0, 0, 10);  // clipped to the window: its column 0
  EXPECT_EQ(ReadRGBPixel(w->rp, 0, 2), 0xFFFF0000u);
  EXPECT_EQ(s.bm->pixels[1 * 10 + 2], 0xFF202020u);  // the background is untouched
  EXPECT_EQ(s.shown(2, 1), 0xFFFF0000u);
  EXPECT_EQ(s.shown(3, 1), 0xFF0000FFu);
  EXPECT_EQ(s.shown(6, 1), 0xFF202020u);
  MoveLayer(0, w, 4, 2);
  EXPECT_EQ(s.shown(2, 1), 0xFF202020u);
  EXPECT_EQ(s.shown(6, 3), 0xFFFF0000u);
  EXPECT_EQ(SizeLayer(0, w, -4, 0), FALSE);
}

// The displayed picture of overlapping windows with opacity and a shadow, on a compositing screen.
TEST(Compose, OverlappingWindowsWithOpacityAlphaAndShadow) {
  Screen s(12, 8, true, 0xFF000000);
  Layer* back = s.window(1, 1, 6, 4, 0xFFFF0000);        // opaque red
  Layer* front = s.window(4, 2, 5, 4, 0xFF0000FF);       // blue at half opacity
  front->opacity = 0x80808080;
  front->shadow[3] = 2;  // a shadow of 2 rows under it
  front->shadow[2] = 1;
  WriteRGBPixel(front->rp, 4, 3, 0x000000FF);  // a fully transparent pixel of the front window
  (void)back;
  auto over = [](ULONG d, ULONG s, ULONG level) {  // the documented blend
    ULONG a = (s >> 24) * level / 255, dA = d >> 24, outA = a + dA - a * dA / 255, out = outA << 24;
    for (int sh = 0; sh < 24; sh += 8)
      out |= (((s >> sh & 255) * a + (d >> sh & 255) * dA * (255 - a) / 255) / outA) << sh;
    return out;
  };
  const ULONG halfblue_on_red = over(0xFFFF0000, 0xFF0000FF, 0x80);
  const ULONG halfblue_on_black = over(0xFF000000, 0xFF0000FF, 0x80);
  struct { LONG x, y; ULONG want; } table[] = {
      {0, 0, 0xFF000000},                 // background
      {1, 1, 0xFFFF0000},                 // back window alone
      {5, 3, halfblue_on_red},            // overlap
      {8, 3, halfblue_on_black},          // front window over the background
      {8, 5, 0xFF000000},                 // the transparent pixel shows what is below
      {6, 6, over(0xFF000000, platform::shadowalpha(front, 0, 1) * 0x80 / 255 << 24, 255)},  // shadow row 1
      {6, 7, over(0xFF000000, platform::shadowalpha(front, 0, 2) * 0x80 / 255 << 24, 255)},  // shadow row 2
      {9, 3, over(0xFF000000, platform::shadowalpha(front, 1, 0) * 0x80 / 255 << 24, 255)},  // right side
      {3, 6, 0xFF000000},                 // no shadow left of the window
  };
  EXPECT_EQ(halfblue_on_red, 0xFF7F0080u);
  EXPECT_GT(platform::shadowalpha(front, 0, 1), platform::shadowalpha(front, 0, 2));
  EXPECT_EQ(platform::shadowalpha(front, 0, 3), 0u);
  EXPECT_EQ(platform::shadowalpha(front, -1, 0), 0u);
  for (auto& t : table) EXPECT_EQ(s.shown(t.x, t.y), t.want) << t.x << "," << t.y;
  // The screen's bitmap itself still holds only the background.
  EXPECT_EQ(s.bm->pixels[3 * 12 + 5], 0xFF000000u);
  // The same picture through a pixel-array read and a blit from the screen bitmap.
  ULONG row[12];
  ReadPixelArray(row, 0, 0, sizeof row, &s.rp, 0, 3, 12, 1, RECTFMT_ARGB);
  EXPECT_EQ(row[5], halfblue_on_red);
  BitMap* copy = AllocBitMap(12, 8, 32, BMF_CLEAR, nullptr);
  BltBitMap(s.bm, 0, 0, copy, 0, 0, 12, 8, 0xC0, 0xFF, nullptr);
  EXPECT_EQ(copy->pixels[3 * 12 + 5], halfblue_on_red);
  FreeBitMap(copy);
}

TEST(Compose, NonCompositingScreenShowsWindowsOpaqueWithoutShadows) {
  Screen s(6, 6, false, 0xFF000000);
  Layer* w = s.window(1, 1, 3, 3, 0x400000FF);
  w->opacity = 0x10101010;
  w->shadow[3] = 2;
  EXPECT_EQ(s.shown(2, 2), 0xFF0000FFu);
  EXPECT_EQ(s.shown(2, 4), 0xFF000000u);
}

TEST(Compose, RenderCallWithIncludeAndExcludeLists) {
  Screen s(10, 10, true, 0xFF101010);
  Layer* a = s.window(0, 0, 4, 4, 0xFF0000FF);
  Layer* b = s.window(2, 2, 4, 4, 0xFF00FF00);
  BitMap* canvas = AllocBitMap(6, 6, 32, BMF_CLEAR, nullptr);
  RastPort crp;
  InitRastPort(&crp);
  crp.BitMap = canvas;
  // Only window a: the canvas keeps its transparent black elsewhere, b is not drawn over a.
  Layer* only[] = {a, nullptr};
  Rectangle d{0, 0, 5, 5}, src{-1, -1, 4, 4};  // partly off the screen
  ASSERT_TRUE(ComposeLayers(&s.li, LCTAG_DestRastPort, &crp, LCTAG_DestRect, &d, LCTAG_SourceRect, &src,
                            LCTAG_Background, FALSE, LCTAG_Include, only, 0));
  EXPECT_EQ(canvas->pixels[0], 0u);                  // off-screen, no window: untouched
  EXPECT_EQ(canvas->pixels[1 * 6 + 1], 0xFF0000FFu); // a at (0,0)
  EXPECT_EQ(canvas->pixels[4 * 6 + 4], 0xFF0000FFu); // a at (3,3), where b would cover it
  EXPECT_EQ(canvas->pixels[5 * 6 + 5], 0u);          // b left out, no background
  // Exclude b, with the background: a 6x6 screen box into a 6x6 bitmap.
  Layer* skip[] = {b, nullptr};
  Rectangle src2{2, 2, 7, 7};
  ASSERT_TRUE(ComposeLayers(&s.li, LCTAG_DestBitMap, canvas, LCTAG_DestRect, &d, LCTAG_SourceRect, &src2,
                            LCTAG_Background, TRUE, LCTAG_Exclude, skip, 0));
  EXPECT_EQ(canvas->pixels[0], 0xFF0000FFu);          // a at (2,2)
  EXPECT_EQ(canvas->pixels[2 * 6 + 2], 0xFF101010u);  // (4,4): background, b excluded
  EXPECT_FALSE(ComposeLayers(&s.li, LCTAG_Background, TRUE, 0));  // no target
  FreeBitMap(canvas);
}

TEST(Layers, OffscreenClippingLayerClipsPixelArrays) {
  BitMap* bm = AllocBitMap(4, 4, 32, BMF_CLEAR, nullptr);
  LayerInfo* li = NewLayerInfo();
  Layer* l = CreateUpfrontLayer(li, bm, 0, 0, 3, 3, 0, nullptr);
  ULONG src[36];
  for (int i = 0; i < 36; i++) src[i] = 0xFF000000u | ULONG(i);
  EXPECT_EQ(WritePixelArray(src, 0, 0, 6 * 4, l->rp, -1, -1, 6, 6, RECTFMT_ARGB), 16u);
  EXPECT_EQ(bm->pixels[0], src[7]);
  EXPECT_EQ(bm->pixels[15], src[28]);
  DeleteLayer(0, l);
  DisposeLayerInfo(li);
  FreeBitMap(bm);
  EXPECT_EQ(CreateUpfrontLayer(nullptr, bm, 0, 0, 1, 1, 0, nullptr), nullptr);
}

}  // namespace

namespace {

// Drawing into a window from one task while another reads the screen: every read sees whole fills,
// and the LayerInfo's data lock keeps them apart (run under the thread sanitizer to see it).
TEST(Compose, DrawingAndReadingFromTwoThreads) {
  Screen s(32, 32, true, 0xFF000000);
  Layer* w = s.window(4, 4, 16, 16, 0xFF0000FF);
  std::thread drawer([&] {
    for (int i = 0; i < 200; i++) {
      SetRPAttrs(w->rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, (i & 1) ? 0xFFFF0000 : 0xFF00FF00, TAG_DONE);
      RectFill(w->rp, 0, 0, 15, 15);
    }
  });
  std::vector<ULONG> buf(32 * 32);
  for (int i = 0; i < 200; i++) {
    ReadPixelArray(buf.data(), 0, 0, 32 * 4, &s.rp, 0, 0, 32, 32, RECTFMT_ARGB);
    ULONG c = buf[4 * 32 + 4];
    EXPECT_TRUE(c == 0xFFFF0000 || c == 0xFF00FF00 || c == 0xFF0000FF) << std::hex << c;
    EXPECT_EQ(buf[19 * 32 + 19], c);  // one fill at a time: both corners agree
  }
  drawer.join();
  EXPECT_EQ(s.shown(10, 10), 0xFFFF0000u);
}

}  // namespace
