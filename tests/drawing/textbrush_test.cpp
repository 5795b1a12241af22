// Text brushes: lines, alignment, anti-aliasing, each background mode, and the texts that give none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/canvas/textbrush.h"
#include "imaging/argbimage.h"
#include "tests/support/platformtest.h"

namespace {

class textbrush : public platformtest {
 protected:
  textbrushsettings base(const char* text) {
    return textbrushsettings{text, "DejaVu Sans/20", false, TEXTALIGN_LEFT, 0x0000FF, 255, TEXTBG_NONE,
                             0xFF0000, 255, 0, 0, 100, 90, 0, 64};
  }
  struct result {
    LONG w = 0, h = 0;
    std::vector<uint32_t> px;
    bool ok = false;
    uint32_t at(LONG x, LONG y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    LONG firstinked() const {  // leftmost column with any alpha
      for (LONG x = 0; x < w; x++)
        for (LONG y = 0; y < h; y++)
          if (at(x, y) >> 24) return x;
      return -1;
    }
  };
  result render(const textbrushsettings& s, bool preview = false) {
    result r;
    argbimage* img = texttobrush(s, preview);
    if (!img) return r;
    r.ok = img->pixels != nullptr;
    r.w = img->width;
    r.h = img->height;
    if (r.ok) r.px.assign(img->pixels, img->pixels + size_t(r.w) * size_t(r.h));
    freepicture(img);
    return r;
  }
};

TEST_F(textbrush, LinesAndTheirEnds) {
  const result one = render(base("Kestrel"));
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.h, 20);
  const result withbreak = render(base("Kestrel\n"));
  EXPECT_EQ(withbreak.w, one.w);
  EXPECT_EQ(withbreak.px, one.px);
  EXPECT_EQ(render(base("Kestrel\n\n")).h, 20);     // the second break is dropped
  EXPECT_EQ(render(base("Kestrel\n\n\n")).h, 40);   // three keep an empty last line
  std::string many;
  for (int i = 0; i < 300; i++) many += "x\n";
  EXPECT_EQ(render(base(many.c_str())).h, 255 * 20);
  // The colour is the text colour, the coverage its alpha.
  bool blue = false;
  for (uint32_t p : one.px) {
    if (p >> 24) EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu);
    blue |= (p >> 24) == 0xFF;
  }
  EXPECT_TRUE(blue);
}

TEST_F(textbrush, EmptyTextsGiveNoBrushAndNoReport) {
  clearserial();
  EXPECT_FALSE(render(base("")).ok);
  EXPECT_FALSE(render(base("\n\n")).ok);
  EXPECT_EQ(serial().find("could not be allocated"), std::string::npos);
  textbrushsettings s = base("");
  EXPECT_TRUE(render(s, true).ok);  // the preview of an empty text shows "Preview"
  s.font = "Nonexistent Family/12";
  s.text = "x";
  EXPECT_FALSE(render(s).ok);
}

TEST_F(textbrush, PreviewTakesEightCharactersOfTheFirstLine) {
  const result cut = render(base("ABCDEFGHIJK\nsecond"), true);
  const result eight = render(base("ABCDEFGH"));
  EXPECT_EQ(cut.w, eight.w);
  EXPECT_EQ(cut.h, eight.h);
}

TEST_F(textbrush, FontTexts) {
  struct fontcase {
    const char* text;
    const char* name;
    LONG size;
  };
  const fontcase cases[] = {
      {"Lux Bold/24", "Lux Bold.font", 24}, {"Lux", "Lux.font", 8},       {"Lux.font/ 12", "Lux.font", 12},
      {"Lux/$10", "Lux.font", 16},          {"Lux/%101", "Lux.font", 5},  {"Lux/", "Lux.font", 0},
      {"/12", "/12.font", 8},               {"", "", 8},
  };
  for (const fontcase& c : cases) {
    char name[300];
    LONG size = -1;
    parsefonttext(c.text, name, sizeof name, &size);
    EXPECT_STREQ(name, c.name) << c.text;
    EXPECT_EQ(size, c.size) << c.text;
  }
  // A size that would overflow the doubled 16-bit font size is capped, not wrapped.
  textbrushsettings s = base("x");
  s.font = "DejaVu Sans/40000";
  s.antialias = true;
  const result big = render(s);
  ASSERT_TRUE(big.ok);
  EXPECT_EQ(big.h, TEXTBRUSH_MAXFONTSIZE);
}

TEST_F(textbrush, AlignmentAndAntiAlias) {
  textbrushsettings s = base("MMMMMM\nM");
  s.align = TEXTALIGN_RIGHT;
  const result right = render(s);
  s.align = TEXTALIGN_LEFT;
  const result left = render(s);
  ASSERT_TRUE(right.ok && left.ok);
  EXPECT_EQ(right.w, left.w);
  // The short second line starts further right when right-aligned.
  auto firstinrow = [](const result& r, LONG y0) {
    for (LONG x = 0; x < r.w; x++)
      for (LONG y = y0; y < y0 + 20; y++)
        if (r.at(x, y) >> 24) return x;
    return LONG(-1);
  };
  EXPECT_GT(firstinrow(right, 20), firstinrow(left, 20) + 20);
  s.antialias = true;
  const result aa = render(s);
  ASSERT_TRUE(aa.ok);
  EXPECT_EQ(aa.h, 40);  // drawn at 40 a line, halved back
}

TEST_F(textbrush, BackgroundModes) {
  textbrushsettings s = base("Kestrel");
  const result plain = render(s);
  ASSERT_TRUE(plain.ok);
  struct modecase {
    LONG mode, smoothness, boldness;
    LONG grow;  // expected growth of the width over the plain text
  };
  const modecase cases[] = {
      {TEXTBG_SMOOTHFILL, 1, 0, 0},    // smoothness 1 in Smooth Fill: no margin, no blur
      {TEXTBG_SMOOTHFILL, 3, 0, 8},    // margin 2 x 2 on each side
      {TEXTBG_GAUSSFILL, 2, 1, 10},    // margin 4 and boldness 1 on each side
      {TEXTBG_SMOOTHSHADOW, 1, 0, 4},  // blur radius 1 in a 2-pixel margin
      {TEXTBG_GAUSSSHADOW, 0, 2, 4},
  };
  for (const modecase& c : cases) {
    s.mode = c.mode;
    s.smoothness = c.smoothness;
    s.boldness = c.boldness;
    const result r = render(s);
    ASSERT_TRUE(r.ok) << c.mode;
    EXPECT_EQ(r.w, plain.w + c.grow) << c.mode;
    EXPECT_EQ(r.h, plain.h + c.grow) << c.mode;
  }
  // A fill is opaque background colour behind the text, away from the glyphs.
  s.mode = TEXTBG_SMOOTHFILL;
  s.smoothness = 0;
  s.boldness = 0;
  const result fill = render(s);
  EXPECT_EQ(fill.at(0, 0), 0xFFFE0000u);  // the background through the 255/256 compositing step
  // Distance 64 towards 90 degrees moves a shadow right by the text's width...
  s.mode = TEXTBG_SMOOTHSHADOW;
  s.distance = 64;
  s.direction = 90;
  const result east = render(s);
  EXPECT_EQ(east.w, 2 * plain.w);
  EXPECT_EQ(east.firstinked(), plain.firstinked());
  // ... towards 270 the text moves right instead and the shadow stays at x = 0.
  s.direction = 270;
  const result west = render(s);
  EXPECT_EQ(west.w, 2 * plain.w);
  EXPECT_EQ(west.firstinked(), plain.firstinked());
  // Half size at distance 0: a half-size shadow centred on the text.
  s.distance = 0;
  s.size = 50;
  s.smoothness = 0;
  const result half = render(s);
  EXPECT_EQ(half.w, plain.w);
  EXPECT_EQ(half.h, plain.h);
}

TEST_F(textbrush, OpacityZeroIsATransparentBrushOfTheTextsSize) {
  textbrushsettings s = base("Kestrel");
  s.textalpha = 0;
  const result r = render(s);
  ASSERT_TRUE(r.ok);
  EXPECT_GT(r.w, 10);
  for (uint32_t p : r.px) EXPECT_EQ(p >> 24, 0u);
}

TEST(TextBrushRoutines, ColouriseBlendAndSpread) {
  const uint32_t src[2] = {0x80FFFFFFu, 0};
  uint32_t dst[4] = {0x11111111u, 0x22222222u, 0, 0};
  colourisemask(src, 8, dst, 16, 0, 0, 2, 1, 0xFFABCDEFu);
  EXPECT_EQ(dst[0], 0x80ABCDEFu);
  EXPECT_EQ(dst[1], 0x22222222u);  // a zero source pixel leaves the destination
  uint32_t over[1] = {0xFF000000u};
  const uint32_t half[1] = {0x80000000u};
  blendalphamask(half, 4, over, 4, 0, 0, 1, 1, 0xFFFFFF);
  EXPECT_EQ(over[0], 0xFF808080u);
  // One opaque pixel spread by 3 covers a 3 x 3 block.
  const uint32_t dot[1] = {0xFF000000u};
  uint32_t grid[16] = {};
  spreadalpha(dot, 4, grid, 16, 0, 0, 1, 1, 3, 0xFF00FF00u);
  int n = 0;
  for (LONG i = 0; i < 16; i++) {
    const bool in = (i % 4) < 3 && (i / 4) < 3;
    EXPECT_EQ(grid[i], in ? 0xFF00FF00u : 0u) << i;
    n += in;
  }
  EXPECT_EQ(n, 9);
}

}  // namespace
