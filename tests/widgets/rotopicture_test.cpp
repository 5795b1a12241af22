// The rotating emblem: its animation steps, what it draws, and the badge button.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/argbimage.h"
#include "imaging/texture.h"
#include "platform/mui/classes.h"
#include "platform/timer/clock.h"
#include "widgets/logobutton.h"
#include "widgets/rotopicture.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

// The tests step a simulated clock and then compare the object's instance data or the window's
// pixels with expected values. make() creates the object at a fixed 48 x 40, show() puts it in a
// window, and tick() runs one animation step. data() reads the instance directly, so it is valid
// only while roto is alive.
class rotopicture : public widgets {
 protected:
  Object* make(ULONG tag1 = TAG_IGNORE, IPTR v1 = 0, ULONG tag2 = TAG_IGNORE, IPTR v2 = 0, ULONG tag3 = TAG_IGNORE,
               IPTR v3 = 0) {
    roto = NewObject(g->rotopictureclass->mcc_Class, nullptr, MUIA_FixWidth, 48, MUIA_FixHeight, 40, tag1, v1, tag2,
                     v2, tag3, v3, TAG_DONE);
    return roto;
  }
  rotopicturedata* data() const { return INST_DATA<rotopicturedata>(g->rotopictureclass->mcc_Class, roto); }
  void tick() {
    // The clock advances in microseconds, hence the factor 1000 on the milliseconds. Advancing
    // alone is not enough: the NewInput call lets the application act on the timer that has come
    // due.
    platform::advance(ROTOPICTURETICKMS * 1000);
    ULONG sigs = 0;
    DoMethod(app, MUIM_Application_NewInput, &sigs);
  }
  // Reads the box row by row from the top left, the same order as a 48-pixel-wide buffer, so the
  // two can be compared as vectors.
  std::vector<ULONG> shown() const {
    std::vector<ULONG> out;
    const box b = boxof(roto);
    for (LONG y = 0; y < b.height; y++)
      for (LONG x = 0; x < b.width; x++) out.push_back(pixel(b.left + x, b.top + y));
    return out;
  }
  Object* roto = nullptr;
};

TEST_F(rotopicture, TurnsThreeDegreesATickAndPulsesInATriangle) {
  argbimage* emblem = makeemblempicture();
  ASSERT_NE(emblem, nullptr);
  show(make(MUIA_ROTOPICTURE_PICTURE, IPTR(emblem)));
  rotopicturedata* d = data();
  EXPECT_EQ(d->angle, 0.0f);
  std::vector<float> angles, zooms;
  // Both start outside the zoom's range, so the first tick replaces them.
  float lowest = 9, highest = 0;
  // About 200 ticks take the zoom up and another 200 bring it down, so 420 cover a whole pulse,
  // including the jump of the phase.
  for (int i = 1; i <= 420; i++) {
    tick();
    angles.push_back(d->angle);
    zooms.push_back(d->zoom);
    lowest = std::min(lowest, d->zoom);
    highest = std::max(highest, d->zoom);
  }
  EXPECT_EQ(angles[0], 3.0f);
  // Entry i is the angle after tick i + 1: entry 118 is 119 * 3 = 357, and the next tick reaches
  // 360, which becomes 0.
  EXPECT_EQ(angles[118], 357.0f);
  EXPECT_EQ(angles[119], 0.0f) << "360 reduced by 360: one turn in 120 ticks";
  EXPECT_EQ(angles[120], 3.0f);
  // The phase climbs to 1 in about 200 ticks and jumps to -1; the zoom follows |phase|, so it
  // rises from 0.75 to 2.25 and falls back without a jump.
  EXPECT_NEAR(lowest, 0.75f, 0.01f);
  EXPECT_NEAR(highest, 2.25f, 0.01f);
  // The zoom covers 1.5 in about 200 ticks, some 0.0075 a tick, so a step of 0.02 would mean a
  // jump.
  for (size_t i = 1; i < zooms.size(); i++) EXPECT_LT(std::fabs(zooms[i] - zooms[i - 1]), 0.02f) << i;
  EXPECT_GT(d->phase, -1.0f);

  // Hidden, it stands still; shown again it goes on from where it was.
  const float angle = d->angle;
  set(win, MUIA_Window_Open, FALSE);
  tick();
  tick();
  EXPECT_EQ(d->angle, angle);
  set(win, MUIA_Window_Open, TRUE);
  tick();
  // The two ticks while closed are not made up for: after 420 ticks the angle is 180, and the
  // first one after reopening gives 183.
  EXPECT_EQ(d->angle, angle + 3.0f);
}

TEST_F(rotopicture, DrawsTheTiledPictureCopiedWithItsAlpha) {
  std::vector<uint32_t> tile(6 * 4);
  // The colours differ from pixel to pixel, so a shifted or turned tile would show. The largest
  // product, for i = 23, stays within the lower 24 bits and leaves the alpha at 0x80.
  for (size_t i = 0; i < tile.size(); i++) tile[i] = 0x80000000u | uint32_t(i * 0x0A0B0C);
  show(make(MUIA_ROTOPICTURE_PIXELS, IPTR(tile.data()), MUIA_ROTOPICTURE_WIDTH, 6, MUIA_ROTOPICTURE_HEIGHT, 4));
  const box b = boxof(roto);
  ASSERT_EQ(b.width, 48);
  ASSERT_EQ(b.height, 40);
  // At angle 0 the picture's centre sits at the far corner of the box, at zoom 0.75.
  std::vector<uint32_t> want(size_t(48 * 40));
  texturefill(tile.data(), 6, 4, 48, 40, want.data(), 0, 0, 48, 48, 40, 0.0f, 0.75f);
  std::vector<ULONG> got = shown();
  // The alpha is compared too: half-transparent pixels must arrive unchanged, not blended over the
  // background.
  EXPECT_EQ(std::vector<ULONG>(want.begin(), want.end()), got);
  EXPECT_EQ(data()->zoom, 0.75f);
}

TEST_F(rotopicture, WithoutPixelsOrWithAnEmptySideOnlyTheBackground) {
  // Opaque red, 4 x 4, so that anything drawn from it stands out against the background.
  std::vector<uint32_t> tile(16, 0xFFFF0000);
  struct {
    const char* what;
    IPTR pixels;
    LONG width, height;
  } const rows[] = {{"no pixels", 0, 4, 4}, {"width 0", IPTR(tile.data()), 0, 4}, {"height 0", IPTR(tile.data()), 4, 0},
                    {"negative", IPTR(tile.data()), -4, 4}};
  for (const auto& r : rows) {
    show(make(MUIA_ROTOPICTURE_PIXELS, r.pixels, MUIA_ROTOPICTURE_WIDTH, r.width, MUIA_ROTOPICTURE_HEIGHT, r.height));
    tick();
    for (ULONG p : shown()) ASSERT_EQ(p, LOOK_BACKGROUND) << r.what;
    // Each turn opens an application of its own; clearing app leaves nothing for TearDown if this
    // was the last one.
    MUI_DisposeObject(app);
    app = nullptr;
  }
}

TEST_F(rotopicture, AnEmptyInnerBoxDrawsOnlyTheBackground) {
  std::vector<uint32_t> tile(16, 0xFFFF0000);
  roto = NewObject(g->rotopictureclass->mcc_Class, nullptr, MUIA_ROTOPICTURE_PIXELS, tile.data(),
                   MUIA_ROTOPICTURE_WIDTH, 4, MUIA_ROTOPICTURE_HEIGHT, 4, TAG_DONE);
  ASSERT_NE(roto, nullptr);
  // Gives the object a box with no height, which its own size request would never lead to.
  pinbox(roto, 0, 0, 10, 0);
  show(row({roto, MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 10, TAG_DONE)}));
  EXPECT_EQ(data()->work, nullptr);
  tick();  // draws without a buffer: no crash, nothing of the picture
  // Covers the 10 columns of the object and the 10 of the rectangle beside it, so red spilling
  // over to the right is caught as well.
  for (LONG y = 0; y < 10; y++)
    for (LONG x = 0; x < 20; x++) ASSERT_NE(pixel(x, y), 0xFFFF0000u) << x << "," << y;
}

TEST_F(rotopicture, AsksForFortyEightSquare) {
  Object* loose = NewObject(g->rotopictureclass->mcc_Class, nullptr, TAG_DONE);
  ASSERT_NE(loose, nullptr);
  const MUI_MinMax mm = askminmax(loose);
  EXPECT_EQ(mm.MinWidth, 16);
  EXPECT_EQ(mm.MinHeight, 48);
  EXPECT_EQ(mm.DefWidth, 48);
  EXPECT_EQ(mm.DefHeight, 48);
  MUI_DisposeObject(loose);
}

TEST_F(rotopicture, TheEmblemTilesWithoutSeams) {
  argbimage* e = makeemblempicture();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->width, EMBLEMSIZE);
  // Neighbours across the tile's edges differ no more than neighbours inside it.
  auto diff = [](uint32_t a, uint32_t b) {
    // The largest difference in any of the four channels: 0xFF102030 and 0xFF152A30 differ by 5
    // and 10, which gives 10.
    int m = 0;
    for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return m;
  };
  int inside = 0, across = 0;
  for (LONG y = 0; y < EMBLEMSIZE; y++) {
    for (LONG x = 1; x < EMBLEMSIZE; x++) inside = std::max(inside, diff(e->pixels[y * EMBLEMSIZE + x], e->pixels[y * EMBLEMSIZE + x - 1]));
    // The first and last pixel of a row become neighbours when the tile repeats sideways.
    across = std::max(across, diff(e->pixels[y * EMBLEMSIZE], e->pixels[y * EMBLEMSIZE + EMBLEMSIZE - 1]));
  }
  EXPECT_LE(across, inside);
  // No object was given this picture, so the test frees it.
  freepicture(e);
}

TEST_F(rotopicture, TheBadgeButtonIsItsPictureWithAClearBackground) {
  Object* logo = makelogobutton();
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(OCLASS(logo) == MUI_GetClass(MUIC_Bodychunk));
  const MUI_MinMax mm = askminmax(logo);
  EXPECT_EQ(mm.MinWidth, LOGOWIDTH);
  EXPECT_EQ(mm.MaxHeight, LOGOHEIGHT);
  listen(logo, MUIA_Pressed);
  show(logo);
  const box b = boxof(logo);
  // The pen and the pixel are checked as pairs: pen 1 must let the background through, and pen 31
  // must show as its opaque colour.
  EXPECT_EQ(logopen(0, 0), 1);
  EXPECT_EQ(pixel(b.left, b.top), LOOK_BACKGROUND) << "colour 1 is transparent";
  EXPECT_EQ(logopen(8, 6), 31);  // the K's stem
  EXPECT_EQ(pixel(b.left + 8, b.top + 6), 0xFFFAF4E4u);
  notifytrace trace;
  ASSERT_TRUE(click(logo));
  EXPECT_EQ(notified(trace, logo, MUIA_Pressed), 2u) << "relverify: pressed, then released";
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with this prefix.
  EXPECT_EQ(std::string(KESTRELWEBPAGE).rfind("https://", 0), 0u);
}

}  // namespace
