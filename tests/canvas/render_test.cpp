// Rendering: the span blend against the platform's alpha blit, the checker background, what the
// window shows at several zooms (against the platform's own scaler), scrolls that rescale only
// the new strips, and markers that leave no trace.
#include <random>

#include "canvasfixture.h"
#include "editor/canvas/render.h"
#include "imaging/layerblend.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/layers/layers.h"

using namespace canvastest;

namespace {

// Gives two views of the same state to compare: window() reads what is on the screen, reference()
// scales the composite afresh. window() packs its rows at the width asked for and reference() at
// zoomwidth, so each result has to be indexed with its own width.
class Render : public canvasfixture {
 protected:
  // The window's picture of the canvas's view box as shown now.
  std::vector<uint32_t> window(LONG w, LONG h) {
    std::vector<uint32_t> v;
    for (LONG y = 0; y < h; y++)
      for (LONG x = 0; x < w; x++) v.push_back(shown(x, y));
    return v;
  }
  // The platform's BitMapScale of the composite's visible part: what the window must show.
  std::vector<uint32_t> reference(canvasinstance* c) {
    BitMap* out = AllocBitMap(c->zoomwidth, c->zoomheight, 32, BMF_CLEAR, nullptr);
    // Works on a copy, so the canvas keeps its own scaling arguments. The factors come from that
    // copy, and only the origin and the two bitmaps are replaced.
    BitScaleArgs a = c->scale;
    a.bsa_SrcX = UWORD(c->left);
    a.bsa_SrcY = UWORD(c->top);
    a.bsa_SrcBitMap = c->composite;
    a.bsa_DestBitMap = out;
    BitMapScale(&a);
    std::vector<uint32_t> v(size_t(c->zoomwidth) * c->zoomheight);
    // A bitmap row may be wider than the picture, so the source is indexed by stride and the
    // packed result by zoomwidth.
    for (LONG y = 0; y < c->zoomheight; y++)
      for (LONG x = 0; x < c->zoomwidth; x++) v[size_t(y) * c->zoomwidth + x] = out->pixels[size_t(y) * out->stride + x];
    FreeBitMap(out);
    return v;
  }
  // A picture whose every pixel differs from its neighbours.
  static std::vector<uint32_t> pattern(LONG w, LONG h) {
    std::vector<uint32_t> v(size_t(w) * h);
    // One step right adds 7 to red and one step down adds 13 to green, modulo 256, so a picture
    // shifted by one pixel cannot match. Pixel (1, 1) is 0xFF070D00: red 7, green 13 and blue 1 ^
    // 1 = 0.
    for (LONG y = 0; y < h; y++)
      for (LONG x = 0; x < w; x++) v[size_t(y) * w + x] = 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 13 % 256) << 8 | uint32_t((x ^ y) & 0xFF);
    return v;
  }
};

TEST(LayerBlend, MatchesThePlatformsAlphaBlit) {
  // The fixed seed gives the same pixels in each run, so a failure can be repeated.
  std::mt19937 rng(11);
  std::vector<uint32_t> src, dst;
  // The corners of the formula first, then random pixels.
  for (uint32_t s : {0x00000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x01000001u, 0xFE123456u})
    for (uint32_t d : {0x00000000u, 0xFF000000u, 0x7F00FF00u, 0xFFFFFFFFu, 0x01ABCDEFu}) src.push_back(s), dst.push_back(d);
  for (int i = 0; i < 4000; i++) src.push_back(rng()), dst.push_back(rng());
  for (uint32_t level : {255u, 128u, 1u, 200u}) {
    const LONG n = LONG(src.size());
    BitMap* sb = AllocBitMap(n, 1, 32, BMF_CLEAR, nullptr);
    BitMap* db = AllocBitMap(n, 1, 32, BMF_CLEAR, nullptr);
    // The bitmaps are one row high, so their pixels can be filled as a flat array without regard
    // to the stride.
    std::copy(src.begin(), src.end(), sb->pixels);
    std::copy(dst.begin(), dst.end(), db->pixels);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = db;
    // The platform takes the mix level as 32 bits, blendspan as 0 to 255. Repeating the byte turns
    // one into the other: 128 becomes 0x80808080.
    TagItem t[] = {{BLTBMA_MixLevel, level * 0x01010101u}, {BLTBMA_Mode, 0}, {TAG_DONE, 0}};
    BltBitMapRastPortAlpha(sb, 0, 0, &rp, 0, 0, n, 1, t);
    // blendspan writes over its destination, so each level starts from a new copy of dst.
    std::vector<uint32_t> ours = dst;
    blendspan(ours.data(), src.data(), ours.size(), level);
    for (LONG i = 0; i < n; i++)
      ASSERT_EQ(ours[size_t(i)], db->pixels[i]) << std::hex << "src " << src[size_t(i)] << " dst " << dst[size_t(i)]
                                                << " level " << level;
    FreeBitMap(sb);
    FreeBitMap(db);
  }
}

TEST(LayerBlend, OverOpaqueIsExactForEveryAlphaAndChannel) {
  // The fast path's division by 255 against the plain one, for every a, source and destination byte.
  std::vector<uint32_t> d(256 * 256), s(256 * 256);
  // Alpha 0 and 255 are not run here; the corner pairs of the test above have both over opaque
  // black and opaque white.
  for (uint32_t a = 1; a < 255; a++) {
    for (uint32_t cs = 0; cs < 256; cs++)
      for (uint32_t cd = 0; cd < 256; cd++) {
        // Index cs * 256 + cd holds one pair of source and destination bytes, so a single call
        // covers all 65536 pairs for this alpha. The destination is filled again each time because
        // the blend writes into it.
        s[cs * 256 + cd] = a << 24 | cs;
        d[cs * 256 + cd] = 0xFF000000u | cd;
      }
    blendspan(d.data(), s.data(), d.size(), 255);
    for (uint32_t cs = 0; cs < 256; cs++)
      for (uint32_t cd = 0; cd < 256; cd++)
        ASSERT_EQ(d[cs * 256 + cd], 0xFF000000u | ((cs * a + cd * (255 - a)) / 255)) << a << " " << cs << " " << cd;
  }
}

TEST_F(Render, CheckerBackgroundSquares) {
  ASSERT_NE(makeshown(40, 20, MUIA_CANVAS_WIDTH, 40, MUIA_CANVAS_HEIGHT, 20), nullptr);
  BitMap* bm = inst()->composite;
  // Captures bm by reference, so after bm is fetched again below, the same lambda reads the
  // current composite.
  auto at = [&](LONG x, LONG y) { return bm->pixels[size_t(y) * bm->stride + x]; };
  // Squares are 16 pixels wide, and a square has the first colour when its column and row add up
  // to an even number. (16, 19) is in column 1 and row 1, so it has the first colour; the third
  // square is cut short by the canvas edge at 39.
  EXPECT_EQ(at(0, 0), 0xFF202020u);
  EXPECT_EQ(at(15, 15), 0xFF202020u);
  EXPECT_EQ(at(16, 0), 0xFF808080u);
  EXPECT_EQ(at(32, 0), 0xFF202020u);
  EXPECT_EQ(at(39, 0), 0xFF202020u);
  EXPECT_EQ(at(0, 16), 0xFF808080u);
  EXPECT_EQ(at(16, 19), 0xFF202020u);
  EXPECT_EQ(shown(16, 0), 0xFF808080u);
  set(canvas, MUIA_CANVAS_CHECKCOLOUR2, 0x808080);  // equal colours: a plain fill
  bm = inst()->composite;
  EXPECT_EQ(at(0, 0), 0xFF808080u);
  EXPECT_EQ(at(16, 16), 0xFF808080u);
}

TEST_F(Render, LayersOverTheBackgroundWithOpacity) {
  ASSERT_NE(makeshown(32, 32, MUIA_CANVAS_WIDTH, 32, MUIA_CANVAS_HEIGHT, 32, MUIA_CANVAS_BACKGROUND, 2,
                      MUIA_CANVAS_CHECKCOLOUR1, 0x000080),
            nullptr);
  newlayer(-1, solid(32, 32, 0x80FF0000), 32, 32);
  canvaslayer* l = getlayer(inst(), 0);
  // Written straight into the layer, so the full redraw has to be asked for separately.
  l->opacity = 128;
  requestfullredraw(inst());
  // Red at alpha 0x80 * 128 / 255 = 64 over opaque navy, by the platform's blend.
  const uint32_t a = 0x80 * 128 / 255;
  const uint32_t expect = 0xFF000000u | ((255 * a) / 255) << 16 | ((0x80 * (255 - a)) / 255);
  EXPECT_EQ(shown(5, 5), expect);
  l->visible = FALSE;
  requestfullredraw(inst());
  EXPECT_EQ(shown(5, 5), 0xFF000080u);
}

TEST_F(Render, EveryZoomShowsWhatThePlatformScalerGives) {
  ASSERT_NE(makeshown(160, 120, MUIA_CANVAS_WIDTH, 300, MUIA_CANVAS_HEIGHT, 200), nullptr);
  canvasinstance* c = inst();
  newlayer(-1, pattern(300, 200), 300, 200);
  for (LONG step : {12, 14, 10, 8, 13, 16, 23, 32}) {
    set(canvas, MUIA_CANVAS_ZOOMINDEX, step);
    set(canvas, MUIA_CANVAS_LEFT, 37);
    set(canvas, MUIA_CANVAS_TOP, 11);
    SCOPED_TRACE(zoomlevel(step));
    ASSERT_EQ(window(std::min<LONG>(c->zoomwidth, 160), std::min<LONG>(c->zoomheight, 120)).size(),
              size_t(std::min<LONG>(c->zoomwidth, 160)) * std::min<LONG>(c->zoomheight, 120));
    // Made from the same composite the window uses, so it can only prove the scaling. The check
    // against pic would also catch a composite that is itself wrong.
    auto ref = reference(c);
    const auto pic = pattern(300, 200);
    // The zoomed canvas can be smaller than the view: at 25 % 300 by 200 becomes 75 by 50, and
    // view pixels beyond that show no canvas.
    LONG w = std::min<LONG>(c->zoomwidth, 160), h = std::min<LONG>(c->zoomheight, 120);
    for (LONG y = 0; y < h; y++)
      for (LONG x = 0; x < w; x++) {
        ASSERT_EQ(shown(x, y), ref[size_t(y) * c->zoomwidth + x]) << x << "," << y;
        // And from the layer itself, not through the composite: nearest neighbour of the view.
        LONG cx = c->left + std::min<LONG>(x * 100 / c->zoom, c->viswidth - 1);
        LONG cy = c->top + std::min<LONG>(y * 100 / c->zoom, c->visheight - 1);
        ASSERT_EQ(shown(x, y), pic[size_t(cy) * 300 + cx]) << x << "," << y;
      }
  }
  // Pinned by hand: at 200 % view pixel (5, 3) shows canvas pixel (left + 2, top + 1).
  set(canvas, MUIA_CANVAS_ZOOMINDEX, 14);
  set(canvas, MUIA_CANVAS_LEFT, 10);
  set(canvas, MUIA_CANVAS_TOP, 20);
  // 5 * 100 / 200 is 2 and 3 * 100 / 200 is 1, so with left 10 and top 20 the pixel is (12, 21).
  EXPECT_EQ(shown(5, 3), pattern(300, 200)[size_t(21) * 300 + 12]);
}

TEST_F(Render, AScrollRescalesOnlyTheNewStrips) {
  ASSERT_NE(makeshown(200, 100, MUIA_CANVAS_WIDTH, 1000, MUIA_CANVAS_HEIGHT, 600), nullptr);
  canvasinstance* c = inst();
  newlayer(-1, pattern(1000, 600), 1000, 600);
  struct scrollcase {
    LONG step, dx, dy;
    // One term per direction: at 400 % the strips are 12 by 100 and 200 by 8, together 2800 pixels
    // against 20000 in the whole view.
    int64_t most;  // the most view pixels a partial redraw may scale
  };
  // 400 %: 3 canvas pixels are 12 view pixels; 25 %: 8 are 2; 150 %: 1 pixel is 1.5 view pixels
  // (not whole), so everything is scaled again.
  for (const scrollcase& k : {scrollcase{16, 3, -2, 12 * 100 + 8 * 200}, scrollcase{8, 8, 4, 2 * 100 + 1 * 200},
                              scrollcase{13, 1, 0, 200 * 100}}) {
    SCOPED_TRACE(zoomlevel(k.step));
    set(canvas, MUIA_CANVAS_ZOOMINDEX, k.step);
    SetAttrs(canvas, MUIA_CANVAS_LEFT, 300, MUIA_CANVAS_TOP, 200, TAG_DONE);
    // Read after the start position is set, so that the work for the zoom and the first jump is
    // not counted.
    int64_t composed = c->composedpixels, scaled = c->scaledpixels;
    SetAttrs(canvas, MUIA_CANVAS_LEFT, 300 + k.dx, TAG_DONE);
    SetAttrs(canvas, MUIA_CANVAS_TOP, 200 + k.dy, TAG_DONE);
    // An upper bound, since pixels blended earlier may still be valid in the composite. At 400 %
    // the view holds 50 by 25 canvas pixels, so the limit is 3 * 25 + 2 * 50 = 175.
    EXPECT_LE(c->composedpixels - composed, int64_t(k.dx) * c->visheight + int64_t(std::abs(k.dy)) * c->viswidth)
        << "a scroll blends at most what came into view";
    EXPECT_LE(c->scaledpixels - scaled, k.most);
    // Saving work must not change the result: moved pixels and new strips together have to equal a
    // full scaling.
    auto ref = reference(c);
    LONG w = std::min<LONG>(c->zoomwidth, 200), h = std::min<LONG>(c->zoomheight, 100);
    for (LONG y = 0; y < h; y++)
      for (LONG x = 0; x < w; x++) ASSERT_EQ(shown(x, y), ref[size_t(y) * c->zoomwidth + x]) << x << "," << y;
  }
}

TEST_F(Render, ACrosshairMarkerLeavesNoTrace) {
  ASSERT_NE(makeshown(50, 40, MUIA_CANVAS_WIDTH, 50, MUIA_CANVAS_HEIGHT, 40, MUIA_CANVAS_BACKGROUND, 2,
                      MUIA_CANVAS_CHECKCOLOUR1, 0x102030),
            nullptr);
  canvasinstance* c = inst();
  // The state is set directly in place of pointer events, so MUI_Redraw is needed to bring the
  // marker up at (10, 7).
  c->mode = CANVASMODE_PLACECENTRE;
  c->pointerinside = TRUE;
  c->curx = 10;
  c->cury = 7;
  MUI_Redraw(canvas, MADF_DRAWUPDATE);
  EXPECT_EQ(shown(10, 30), 0xFFEFDFCFu) << "the column is inverted";
  EXPECT_EQ(shown(40, 7), 0xFFEFDFCFu) << "the row too";
  // Column and row share this pixel. Inverting it for both would bring back 0xFF102030, so it may
  // be flipped just once.
  EXPECT_EQ(shown(10, 7), 0xFFEFDFCFu) << "the crossing once";
  EXPECT_EQ(shown(11, 8), 0xFF102030u);
  c->mode = CANVASMODE_DRAW;
  c->pointerinside = FALSE;
  MUI_Redraw(canvas, MADF_DRAWUPDATE);
  EXPECT_EQ(shown(10, 30), 0xFF102030u);
  EXPECT_EQ(shown(40, 7), 0xFF102030u);
  // The marker belongs to the window only. Had it been drawn into the composite, later redraws
  // would show it again.
  EXPECT_EQ(c->composite->pixels[7 * c->composite->stride + 10], 0xFF102030u);
}

}  // namespace

namespace {

TEST_F(Render, OutOfViewChangesWaitUntilTheyAreSeen) {
  ASSERT_NE(makeshown(100, 100, MUIA_CANVAS_WIDTH, 1000, MUIA_CANVAS_HEIGHT, 1000, MUIA_CANVAS_BACKGROUND, 2,
                      MUIA_CANVAS_CHECKCOLOUR1, 0x000000),
            nullptr);
  canvasinstance* c = inst();
  int64_t before = c->composedpixels;
  newlayer(-1, solid(1000, 1000, 0xFF00FF00), 1000, 1000);
  EXPECT_EQ(c->composedpixels - before, 100 * 100) << "only the part in view is blended";
  EXPECT_EQ(c->composite->pixels[500 * c->composite->stride + 500], 0u) << "the rest is still stale (never blended)";
  freshencomposite(c, 500, 500, 500, 500);
  EXPECT_EQ(c->composite->pixels[500 * c->composite->stride + 500], 0xFF00FF00u);
  set(canvas, MUIA_CANVAS_LEFT, 900);
  // View pixel (50, 50) is now canvas pixel (950, 50), which lay outside the first view of 100 by
  // 100.
  EXPECT_EQ(shown(50, 50), 0xFF00FF00u) << "scrolled into view, blended on the way";
  std::vector<uint32_t> all(1000 * 1000);
  LONG w = 1000, h = 1000;
  DoMethod(canvas, MUIM_CANVAS_GETIMAGE, GETIMAGE_ALL, all.data(), &w, &h, FALSE);
  // Most of the canvas was never in view, so GETIMAGE must not hand out parts of the composite
  // that are still stale.
  EXPECT_EQ(all, solid(1000, 1000, 0xFF00FF00));
}

}  // namespace

namespace {

// Every marker is drawn in complement mode over the composite and is gone after the next draw.
TEST_F(Render, EveryMarkerShowsAndLeavesNoTrace) {
  ASSERT_NE(makeshown(60, 50, MUIA_CANVAS_WIDTH, 60, MUIA_CANVAS_HEIGHT, 50, MUIA_CANVAS_BACKGROUND, 2,
                      MUIA_CANVAS_CHECKCOLOUR1, 0x102030),
            nullptr);
  canvasinstance* c = inst();
  brushrecord b = defaultbrush;
  b.width = 10;
  b.height = 6;
  c->savedbrush = &b;
  // Two probe points below follow from these values: (5, 12) is on the left side of the rectangle
  // that starts at navx 5 and spans y 6 to 15, and (22, 20) is resizewidth 8 to the left of the
  // pointer at (30, 20).
  c->navx = 5, c->navy = 6, c->navviswidth = 20, c->navvisheight = 10;
  c->resizewidth = 8, c->resizeheight = 4;
  c->rotateangle = 0;
  struct markercase {
    LONG mode;
    LONG x, y;  // a pixel the marker inverts
  };
  const ULONG plain = 0xFF102030u, inverted = 0xFFEFDFCFu;
  for (const markercase& k : {markercase{CANVASMODE_PLACECENTRE, 30, 1}, markercase{CANVASMODE_MAGNIFIER, 5, 12},
                              markercase{CANVASMODE_BRUSHRESIZE, 22, 20}, markercase{CANVASMODE_BRUSHROTATE, 25, 14}}) {
    SCOPED_TRACE(k.mode);
    c->mode = k.mode;
    c->pointerinside = TRUE;
    c->curx = 30;
    c->cury = 20;
    MUI_Redraw(canvas, MADF_DRAWUPDATE);
    EXPECT_EQ(shown(k.x, k.y), inverted);
    c->mode = CANVASMODE_DRAW;
    c->pointerinside = FALSE;
    MUI_Redraw(canvas, MADF_DRAWUPDATE);
    // Just one pixel is probed while the marker shows, so the whole view is compared afterwards to
    // find any part left behind.
    for (LONG y = 0; y < 50; y++)
      for (LONG x = 0; x < 60; x++) ASSERT_EQ(shown(x, y), plain) << x << "," << y;
  }
}

TEST_F(Render, UndoSwitchedOnLaterGetsItsBase) {
  ASSERT_NE(make(MUIA_CANVAS_WIDTH, 8, MUIA_CANVAS_HEIGHT, 8, MUIA_CANVAS_UNDOENABLED, FALSE), nullptr);
  EXPECT_EQ(undoentries(), 0);
  set(canvas, MUIA_CANVAS_UNDOENABLED, TRUE);
  // Undo does not step past the base, so it has to exist before the first change. The Add Layer
  // record then lands at index 1 and can be undone.
  EXPECT_EQ(undoentries(), 1);
  EXPECT_EQ(getundo(inst(), 0)->type, UNDO_CREATED);
  DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, nullptr);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(layercount(inst()), 0);
}

}  // namespace
