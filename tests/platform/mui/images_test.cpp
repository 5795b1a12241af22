#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Images : public platformtest {};

constexpr ULONG grey = 0xFFC0C0C0;  // the button background the images stand on

struct picture {
  box b;
  std::vector<ULONG> px;
  ULONG at(LONG x, LONG y) const { return px[size_t(y) * size_t(b.width) + size_t(x)]; }
};

picture read(Object* win, Object* obj) {
  picture p{boxof(obj), {}};
  for (LONG y = 0; y < p.b.height; ++y)
    for (LONG x = 0; x < p.b.width; ++x) p.px.push_back(pixel(win, p.b.left + x, p.b.top + y));
  return p;
}

// Ink away from the box's outer two pixels: what a bare bevel never has.
int innerink(const picture& p) {
  int n = 0;
  for (LONG y = 2; y < p.b.height - 2; ++y)
    for (LONG x = 2; x < p.b.width - 2; ++x) n += p.at(x, y) != grey;
  return n;
}

struct imagecase {
  const char* name;
  LONG spec;
  bool selected;
};

const std::vector<imagecase> imagecases = {
    {"arrow up", MUII_ArrowUp, false},     {"arrow down", MUII_ArrowDown, false},
    {"arrow left", MUII_ArrowLeft, false}, {"arrow right", MUII_ArrowRight, false},
    {"checkmark", MUII_CheckMark, false},  {"checkmark ticked", MUII_CheckMark, true},
    {"radio", MUII_RadioButton, false},    {"radio chosen", MUII_RadioButton, true},
    {"cycle", MUII_Cycle, false},          {"pop-up", MUII_PopUp, false},
    {"pop file", MUII_PopFile, false},     {"pop drawer", MUII_PopDrawer, false},
    {"pop-up arrow", 39, false},
};

// Opens one row of images (no frames, on the button background) in the given font and returns
// what each shows.
std::vector<picture> showimages(LONG font, const std::vector<imagecase>& cases, const char* asspec = nullptr) {
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Background, MUII_ButtonBack, TAG_DONE);
  std::vector<Object*> objs;
  std::vector<std::string> specs;
  for (const imagecase& c : cases) {
    specs.push_back("6:" + std::to_string(c.spec));
    const IPTR spec = asspec ? IPTR(specs.back().c_str()) : IPTR(c.spec);
    objs.push_back(MUI_NewObject(MUIC_Image, MUIA_Image_Spec, spec, MUIA_Selected, c.selected, MUIA_Font, font,
                                 MUIA_Background, MUII_ButtonBack, TAG_DONE));
    DoMethod(row, OM_ADDMEMBER, objs.back());
  }
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, row, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  std::vector<picture> out;
  for (Object* o : objs) out.push_back(read(win, o));
  MUI_DisposeObject(win);
  return out;
}

TEST_F(Images, EveryBuiltInImageDrawsAGlyphOfItsOwn) {
  const std::vector<picture> shown = showimages(MUIV_Font_Normal, imagecases);
  ASSERT_EQ(shown.size(), imagecases.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const picture& p = shown[i];
    EXPECT_EQ(p.b.width, 13) << imagecases[i].name << ": a square of the font's height";
    EXPECT_EQ(p.b.height, 13) << imagecases[i].name;
    EXPECT_GE(innerink(p), 8) << imagecases[i].name << " is blank or a bare bevel";
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(p.px, shown[j].px) << imagecases[i].name << " looks like " << imagecases[j].name;
  }
  // Down and right are up and left mirrored in the same box.
  const picture &up = shown[0], &down = shown[1], &left = shown[2], &right = shown[3];
  for (LONG y = 0; y < up.b.height; ++y)
    for (LONG x = 0; x < up.b.width; ++x) {
      ASSERT_EQ(up.at(x, y), down.at(x, up.b.height - 1 - y)) << x << "," << y;
      ASSERT_EQ(left.at(x, y), right.at(left.b.width - 1 - x, y)) << x << "," << y;
    }
  // Up points up: its top ink row is narrower than its bottom one.
  auto rowink = [](const picture& p, LONG y) {
    int n = 0;
    for (LONG x = 0; x < p.b.width; ++x) n += p.at(x, y) != grey;
    return n;
  };
  LONG first = 0, last = up.b.height - 1;
  while (first < last && !rowink(up, first)) ++first;
  while (last > first && !rowink(up, last)) --last;
  EXPECT_LT(rowink(up, first), rowink(up, last));
}

// The same numbers as "6:n" texts, and at a bigger font the glyphs grow with it.
TEST_F(Images, SpecTextsAndBiggerFontsDrawTheSameGlyphsScaled) {
  const std::vector<imagecase> some = {imagecases[0], imagecases[5], imagecases[12]};
  const std::vector<picture> bynumber = showimages(MUIV_Font_Normal, some);
  const std::vector<picture> bytext = showimages(MUIV_Font_Normal, some, "text");
  const std::vector<picture> big = showimages(MUIV_Font_Big, some);
  for (size_t i = 0; i < some.size(); ++i) {
    EXPECT_EQ(bynumber[i].px, bytext[i].px) << some[i].name;
    EXPECT_EQ(big[i].b.width, 17) << some[i].name;
    EXPECT_GT(innerink(big[i]), innerink(bynumber[i])) << some[i].name;
  }
  EXPECT_EQ(muiobjects(), 0u);
}

// \eI[6:n] in a text draws the same glyph as the image, a square of the text's font.
TEST_F(Images, InlineImagesInTextsDrawTheGlyph) {
  Object* t = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "\033I[6:11]\033I[6:12]", MUIA_Background,
                            MUII_ButtonBack, MUIA_Text_SetVMax, TRUE, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, t, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  const box b = boxof(t);
  ASSERT_EQ(b.height, 13);
  // The two arrows sit side by side from the left and mirror each other.
  int ink = 0;
  for (LONG y = 0; y < 13; ++y)
    for (LONG x = 0; x < 13; ++x) {
      const ULONG a = pixel(win, b.left + x, b.top + y), c = pixel(win, b.left + 13 + x, b.top + 12 - y);
      EXPECT_EQ(a, c) << x << "," << y;
      ink += a != grey;
    }
  EXPECT_GT(ink, 8);
  MUI_DisposeObject(win);
}

}  // namespace
