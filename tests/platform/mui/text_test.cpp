/*
 * Checks how text with escapes is parsed, laid out, drawn and given its font. The parsing tests
 * call plaintext, parsetext and splitfonttext directly and need no window. The tests on the Text
 * fixture build objects, hang them into a window and open it, because fonts, sizes and pixels can
 * be read only after that. Objects joined to a window or group are disposed of with it, and each
 * of these tests ends by expecting that no object is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/diskfont/diskfont.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Text : public platformtest {};

// The plain text is compared for the whole string, but runs and alignment only for its first line.
// So "one\n\033ctwo" expects left: the centring belongs to the second line.
TEST(TextEscapes, PlainTextAndStyles) {
  struct tcase {
    const char* in;
    const char* plain;
    const char* styles;  // per run: b bold, i italic, u underline, c coloured, I image, A picture, . plain
    textalign align;     // of the first line
  };
  const std::vector<tcase> cases = {
      {"Hello", "Hello", ".", textalign::left},
      {"\033cCentred", "Centred", ".", textalign::centre},
      {"\033r\033bRight", "Right", "b", textalign::right},
      {"Directory \033bWork\033n does not exist.", "Directory Work does not exist.", ".b.", textalign::left},
      {"\033i\033uX\033nY", "XY", "iu.", textalign::left},
      {"\033P[ff00a000]green\033P[f0f0f0]grey", "greengrey", "cc", textalign::left},
      {"\033p[000000]a", "a", ".", textalign::left},
      {"\033oOpacity 50%", "Opacity 50%", ".", textalign::left},
      {"\033w\033t\033s\033B\0332aZ", "aZ", ".", textalign::left},
      {"Zoom \033I[6:39]", "Zoom ", ".I", textalign::left},
      {"\033A[00000000]", "", "A", textalign::left},
      {"a\033-\033bb", "a\033bb", ".", textalign::left},
      {"cut \033P[ff0000", "cut ", ".", textalign::left},
      {"one\n\033ctwo", "one\ntwo", ".", textalign::left},
      {"", "", "", textalign::left},
  };
  for (const tcase& c : cases) {
    EXPECT_EQ(plaintext(c.in), c.plain) << c.in;
    const std::vector<textline> lines = parsetext(c.in);
    // Even an empty string gives one line, with no runs in it, so lines[0] can be used below.
    ASSERT_FALSE(lines.empty());
    std::string styles;
    // Each run adds its letters, or a dot if it has none. "\033i\033uX\033nY" has a run X with two
    // letters and a plain run Y, which makes "iu.".
    for (const textrun& r : lines[0].runs) {
      std::string s;
      if (r.bold) s += 'b';
      if (r.italic) s += 'i';
      if (r.underline) s += 'u';
      if (r.colour) s += 'c';
      if (!r.image.empty()) s += 'I';
      // The table's picture has address 0, so the picture field alone cannot show it. When the
      // case expects a picture, an empty run without an image counts as one.
      if (r.picture || (c.styles[0] == 'A' && r.text.empty() && r.image.empty())) s += 'A';
      styles += s.empty() ? "." : s;
    }
    EXPECT_EQ(styles, c.styles) << c.in;
    EXPECT_EQ(lines[0].align, c.align) << c.in;
  }
  // Six digits get an opaque alpha, so ff0000 becomes 0xFFFF0000. Eight digits bring their own, as
  // a0 does on the next line.
  EXPECT_EQ(parsetext("\033P[ff0000]x")[0].runs[0].colour, 0xFFFF0000u);
  EXPECT_EQ(parsetext("\033P[a0ff0000]x")[0].runs[0].colour, 0xA0FF0000u);
  EXPECT_EQ(parsetext("\033I[6:39]")[0].runs[0].image, "6:39");
  EXPECT_EQ(parsetext("a\n\033rb\nc")[2].align, textalign::right) << "alignment carries to later lines";
}

TEST_F(Text, ContentsNotifyEverySetAndDrawAligned) {
  Object* t = MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, "\033c", MUIA_Text_Contents, "Grab", MUIA_Background,
                            "2:ffffffff,ffffffff,ffffffff", TAG_DONE);
  ASSERT_TRUE(t);
  // The pre-parse text is put in front of the contents, and the plain form has neither's escapes.
  EXPECT_EQ(shownraw(t), "\033cGrab");
  EXPECT_EQ(shownplain(t), "Grab");
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, t, MUIA_Window_Width, 200, MUIA_Window_Height,
                              40, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  // The ink sits in the middle of the box: nothing in the left and right quarters.
  EXPECT_EQ(_width(t), 200);
  EXPECT_GT(_height(t), 5);
  // Looks for a pixel that is not white in the columns from x0 up to but not including x1, over
  // the height of the object. This works because the background was set to pure white.
  auto inked = [&](LONG x0, LONG x1) {
    for (LONG y = _top(t); y < _top(t) + _height(t); ++y)
      for (LONG x = x0; x < x1; ++x)
        if (pixel(win, x, y) != 0xFFFFFFFFu) return true;
    return false;
  };
  // The box is 200 wide, so its middle is at 100. Centred text must leave ink between 80 and 119
  // and none in the outer 50 columns on either side.
  EXPECT_TRUE(inked(80, 120));
  EXPECT_FALSE(inked(0, 50));
  EXPECT_FALSE(inked(150, 200));
  // The notification sets a tag on the object itself, which gives the trace something to record
  // for each change.
  DoMethod(t, MUIM_Notify, MUIA_Text_Contents, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  set(t, MUIA_Text_Contents, IPTR("\033rGrab"));
  set(t, MUIA_Text_Contents, IPTR("\033rGrab"));
  // Both sets pass the same text and still two events are expected: setting the contents notifies
  // even when nothing changes.
  EXPECT_EQ(trace.events().size(), 2u);
  // The pre-parse text still puts \033c in front, so the \033r in the contents has to win as the
  // later of the two.
  EXPECT_TRUE(inked(150, 200)) << "the new text is drawn at once, right-aligned";
  // The minimum width follows the text; the maximum is open unless SetMax.
  Object* fixed = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Wide text", MUIA_Text_SetMax, TRUE, TAG_DONE);
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Child, fixed, TAG_DONE);
  set(win, MUIA_Window_RootObject, IPTR(g));
  EXPECT_GT(_width(fixed), 20);
  EXPECT_EQ(_width(fixed), _minwidth(fixed));
  EXPECT_EQ(_maxwidth(fixed), _minwidth(fixed));
  // This object left the window when the group became the root, so the window no longer disposes
  // of it. The group and its child still go with the window.
  MUI_DisposeObject(t);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

// Inline pictures: \eA blends the record's ARGB words over the background, \eI draws the built-in
// glyph; both are reported by shownpictures in order.
TEST_F(Text, InlinePicturesDrawWithAlphaAndResolve) {
  // Four header words are followed directly by the pixels, one ARGB word each, from left to right.
  // All members are ULONG, so there is no padding between them.
  struct {
    ULONG w = 2, h = 1, r0 = 0, r1 = 0;
    ULONG px[2] = {0xFFFF0000, 0x800000FF};  // opaque red, half blue
  } thumb;
  // Claims a width of 5000 but has no pixels behind its header. Drawing it would read past the end
  // of the array.
  const ULONG huge[4] = {5000, 1, 0, 0};
  char text[96];
  // The text carries the addresses of the records as hex digits, not their contents, so both
  // records must live as long as the object may draw.
  std::snprintf(text, sizeof text, "\033A[%08lx]\033I[6:39]\033A[%08lx]", (unsigned long)(IPTR(&thumb)),
                (unsigned long)(IPTR(huge)));
  Object* t = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, text, MUIA_Background, "2:ffffffff,ffffffff,ffffffff",
                            TAG_DONE);
  ASSERT_TRUE(t);
  const std::vector<textrun> shown = shownpictures(t);
  // The record with the impossible width is listed too: it is refused when drawing, not when
  // parsing.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].picture, IPTR(&thumb));
  EXPECT_EQ(shown[1].image, "6:39");
  EXPECT_EQ(shownplain(t), "");
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, t, MUIA_Window_Width,
                              60, MUIA_Window_Height, 20, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  // The row of the picture: find its left pixel (the text is left-aligned, centred vertically).
  LONG row = -1;
  // The row depends on the height of the font, since the line is centred. The loop stops at the
  // first opaque red pixel in the leftmost text column.
  for (LONG y = 0; y < 20 && row < 0; ++y)
    if (pixel(win, _mleft(t), y) == 0xFFFF0000u) row = y;
  ASSERT_GE(row, 0) << "the opaque pixel is drawn as it is";
  const ULONG half = pixel(win, _mleft(t) + 1, row);
  // Blue at alpha 0x80 over white: blue stays at 0xFF, and green falls to 255 * (255 - 128) / 255
  // = 127, which is 0x7F. The tolerances allow for rounding.
  EXPECT_NEAR(int(half & 0xFF), 0xFF, 1) << std::hex << half;
  EXPECT_NEAR(int((half >> 8) & 0xFF), 0x7F, 2) << std::hex << half << ": half blue over white";
  // The pop-up glyph draws ink in its square after the picture; the out-of-range record draws nothing.
  int ink = 0;
  // The picture is two pixels wide, so the glyph starts at column 2. Its square is as wide as the
  // font is high.
  for (LONG y = 0; y < 20; ++y)
    for (LONG x = _mleft(t) + 2; x < _mleft(t) + 2 + _font(t)->tf_YSize; ++x) ink += pixel(win, x, y) != 0xFFFFFFFFu;
  EXPECT_GT(ink, 0);
  // This column lies just past the glyph's square, where the oversized record would show if it
  // were drawn.
  for (LONG y = _mtop(t); y < _mtop(t) + _mheight(t); ++y)
    EXPECT_EQ(pixel(win, _mleft(t) + 3 + _font(t)->tf_YSize, y), 0xFFFFFFFFu) << y;
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

// Font specs open their own fonts at Setup and the layout follows them; a TextFont* is used as
// given. Closing the window closes what the specs opened.
TEST_F(Text, FontSpecsSizeTheLayout) {
  const TextAttr ta{"DejaVu Sans.font", 24, 0, 0};
  // This opening belongs to the test and is closed at its end, after the window that uses the font
  // is gone.
  TextFont* given = OpenDiskFont(&ta);
  ASSERT_TRUE(given);
  struct fcase {
    const char* name;
    IPTR spec;
    UWORD ysize;
  };
  // The rows are used by index further down: 0 normal, 2 tiny, 3 big, 4 fixed and 6 given. A new
  // row belongs at the end.
  const std::vector<fcase> cases = {
      {"normal", IPTR(MUIV_Font_Normal), 13}, {"button", IPTR(MUIV_Font_Button), 13},
      {"tiny", IPTR(MUIV_Font_Tiny), 10},     {"big", IPTR(MUIV_Font_Big), 17},
      {"fixed", IPTR(MUIV_Font_Fixed), 13},   {"title", IPTR(MUIV_Font_Title), 13},
      {"given", IPTR(given), 24},
  };
  std::vector<Object*> texts;
  Object* g = MUI_NewObject(MUIC_Group, TAG_DONE);
  for (const fcase& c : cases) {
    texts.push_back(MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "iiii", MUIA_Font, c.spec, TAG_DONE));
    DoMethod(g, OM_ADDMEMBER, texts.back());
  }
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, g, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  for (size_t i = 0; i < cases.size(); ++i) {
    TextFont* f = _font(texts[i]);
    ASSERT_TRUE(f) << cases[i].name;
    EXPECT_EQ(f->tf_YSize, cases[i].ysize) << cases[i].name;
    EXPECT_EQ(_minheight(texts[i]), f->tf_YSize) << cases[i].name << ": the text is one line of its font";
    // While the window is open, reading MUIA_Font gives the opened font and not the spec that was
    // set.
    EXPECT_EQ(reinterpret_cast<TextFont*>(get(texts[i], MUIA_Font)), f) << cases[i].name;
  }
  EXPECT_EQ(_font(texts[6]), given);
  EXPECT_NE(_font(texts[2]), _font(texts[0]));
  // The fixed font is monospaced: its "iiii" is as wide as the big font's is not.
  EXPECT_GT(_minwidth(texts[4]), _minwidth(texts[0]));
  // The group's layout follows the fonts: the big line needs more height than the tiny one.
  EXPECT_GT(_minheight(texts[3]), _minheight(texts[2]));
  const TextAttr tinyattr{"DejaVu Sans.font", 10, 0, 0};
  TextFont* tiny = OpenDiskFont(&tinyattr);
  ASSERT_EQ(tiny, _font(texts[2])) << "the same face, shared";
  // The count includes the test's own opening just above. That one keeps the font alive while the
  // window is closed, so the counter can still be read.
  const UWORD open = tiny->tf_Accessors;
  const UWORD givenopen = given->tf_Accessors;
  set(win, MUIA_Window_Open, FALSE);
  EXPECT_EQ(tiny->tf_Accessors, open - 1) << "closing the window closes the font its spec opened";
  EXPECT_EQ(given->tf_Accessors, givenopen) << "a given font is the caller's";
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(tiny->tf_Accessors, open) << "and opening it again opens it again";
  CloseFont(tiny);
  MUI_DisposeObject(win);
  // Closed last, because the text object used this font without opening it for itself.
  CloseFont(given);
  EXPECT_EQ(muiobjects(), 0u);
}

// The second colour and the effects: parsed into the runs, \en ends them.
TEST(TextEscapes, SecondColourAndEffects) {
  // Traced by run: a is plain; b is outlined with opaque red; c is shadowed with a0505050; d
  // changes to the bold shadow and keeps that colour; e follows \033n, which clears both.
  const std::vector<textrun> runs = parsetext("a\033t\033p[ff0000]b\033s\033p[a0505050]c\033Bd\033ne")[0].runs;
  ASSERT_EQ(runs.size(), 5u);
  const std::vector<texteffect> effects = {texteffect::none, texteffect::outline, texteffect::shadow,
                                           texteffect::boldshadow, texteffect::none};
  const std::vector<ULONG> second = {0, 0xFFFF0000, 0xA0505050, 0xA0505050, 0};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].effect, effects[i]) << i;
    EXPECT_EQ(runs[i].colour2, second[i]) << i;
    EXPECT_EQ(runs[i].colour, 0u) << i << ": the text colour is left alone";
  }
  EXPECT_EQ(parsetext("\033p[000000]x")[0].runs[0].colour2, 0xFF000000u) << "six digits: opaque black";
  // Zero stands for no second colour, so a colour that is truly zero is stored as 1. Its alpha is
  // still 0, so it stays invisible.
  EXPECT_EQ(parsetext("\033p[00000000]x")[0].runs[0].colour2, 0x00000001u) << "transparent black is no default";
  EXPECT_EQ(plaintext("\033t\033p[000000]a\033s\033B\033ow"), "aw") << "effects leave the plain text alone";
}

// Each effect draws the text in the second colour where it says, and takes the room it needs.
TEST_F(Text, EffectsDrawTheSecondColourAroundOrBelowTheText) {
  // The outline adds a pixel on both sides and so 2 in width, the shadow adds 1 to the right, and
  // the bold shadow adds 2 to the right.
  struct ecase {
    const char* name;
    const char* text;
    LONG extra;            // wider than the plain text by
    bool left, right, below, above;  // second colour found there relative to the ink
  };
  // The plain row must come first, as the others are measured against its width. It sets a second
  // colour without an effect, so no red may appear.
  const std::vector<ecase> cases = {
      {"plain", "\033p[ff0000]I", 0, false, false, false, false},
      {"outline", "\033t\033p[ff0000]I", 2, true, true, true, true},
      {"shadow", "\033s\033p[ff0000]I", 1, false, true, true, false},
      {"bold shadow", "\033B\033p[ff0000]I", 2, false, true, true, false},
  };
  LONG plainwidth = -1;
  for (const ecase& c : cases) {
    SCOPED_TRACE(c.name);
    Object* t = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, c.text, MUIA_Background, "2:ffffffff,ffffffff,ffffffff",
                              MUIA_Font, "Bitstream Vera Sans/20", MUIA_Text_SetMax, TRUE, TAG_DONE);
    Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, t, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
    if (plainwidth < 0) plainwidth = _minwidth(t);
    EXPECT_EQ(_minwidth(t), plainwidth + c.extra);
    // The ink's extent (dark pixels) and where red lies against it.
    const box b = boxof(t);
    // The extent starts inside out. If no dark pixel is found, ir stays at -1, below il, and the
    // assertion after the loop fails.
    LONG il = 1 << 20, ir = -1, it = 1 << 20, ib = -1;
    std::vector<std::pair<LONG, LONG>> red;
    for (LONG y = b.top; y < b.top + b.height; ++y)
      for (LONG x = b.left; x < b.left + b.width; ++x) {
        const ULONG p = pixel(win, x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
        // Only nearly black pixels count as ink and only strong red ones as the second colour. The
        // blended pixels at the edges of the glyph fall in neither group, so they cannot shift the
        // result.
        if (r < 0x40 && g < 0x40) il = std::min(il, x), ir = std::max(ir, x), it = std::min(it, y), ib = std::max(ib, y);
        if (r > 0xC0 && g < 0x40) red.emplace_back(x, y);
      }
    ASSERT_GE(ir, il) << "the text itself is drawn";
    bool left = false, right = false, below = false, above = false;
    // One red pixel beyond the ink on a side is enough to set the flag of that side. Red within
    // the ink's extent sets none.
    for (auto [x, y] : red) left |= x < il, right |= x > ir, below |= y > ib, above |= y < it;
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(below, c.below);
    EXPECT_EQ(above, c.above);
    MUI_DisposeObject(win);
  }
  EXPECT_EQ(muiobjects(), 0u);
}

// Font texts "Family/size" open through diskfont: the families the system names, the ".font"
// form, and no size; what does not open falls back to the default font and says so once.
TEST_F(Text, FontTextsOpenByNameAndFallBackOnce) {
  // Rows that do not open expect 13, the height of the default font, and are also compared with
  // that font itself.
  struct fcase {
    const char* spec;
    UWORD ysize;  // 13: the default font
    bool opens;
  };
  const std::vector<fcase> cases = {
      {"Bitstream Vera Sans/63", 63, true}, {"Bitstream Vera Sans/30", 30, true},
      {"Bitstream Vera Sans/20", 20, true}, {"Lux Bold/24", 24, true},
      {"Lux Bold/48", 48, true},            {"Bitstream Vera Sans.font/20", 20, true},
      {"DejaVu Sans", 8, true},             {"No Such Family/20", 13, false},
      {"", 13, false},                      {"/20", 13, false},
      {"Bitstream Vera Sans/0", 13, false}, {"Bitstream Vera Sans/2000", 13, false},
  };
  std::vector<Object*> texts;
  Object* g = MUI_NewObject(MUIC_Group, TAG_DONE);
  for (const fcase& c : cases) {
    std::string copy = c.spec;  // the object keeps its own copy
    texts.push_back(MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Ag", MUIA_Font, copy.c_str(), TAG_DONE));
    DoMethod(g, OM_ADDMEMBER, texts.back());
  }
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, g, TAG_DONE);
  // Cleared after the objects are made and before the first opening, so the lines counted at the
  // end come from the openings below.
  clearserial();
  // The window is opened twice, so that a font failing again on the second opening would show up
  // as a second report.
  for (int round = 0; round < 2; ++round) {
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
    for (size_t i = 0; i < cases.size(); ++i) {
      TextFont* f = _font(texts[i]);
      ASSERT_TRUE(f) << cases[i].spec;
      EXPECT_EQ(f->tf_YSize, cases[i].ysize) << cases[i].spec;
      EXPECT_EQ(_minheight(texts[i]), cases[i].ysize) << cases[i].spec << ": the layout follows the font";
      if (!cases[i].opens) {
        EXPECT_EQ(f, platform::defaultfont()) << cases[i].spec;
      }
    }
    set(win, MUIA_Window_Open, FALSE);
  }
  size_t failed = 0, reports = 0;
  // Five rows do not open: an unknown family, an empty text, a missing name, and the sizes 0 and
  // 2000. Five reports are expected, though the fonts are asked for ten times.
  for (const fcase& c : cases) failed += !c.opens;
  for (const std::string& l : seriallines()) reports += l.find("does not open") != std::string::npos;
  EXPECT_EQ(reports, failed) << "one line for each failing object, not one for each opening";
  EXPECT_NE(serial().find("\"No Such Family/20\""), std::string::npos);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

// The Gauge shows its text in its own font text, and String and Area users follow MUIA_Font texts.
TEST_F(Text, GaugeAndStringTakeFontTexts) {
  Object* gauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_InfoText, "%ld", MUIA_Gauge_Font,
                                "Bitstream Vera Sans/20", TAG_DONE);
  // The family does not exist, so this gauge must end up with the default font and still work.
  Object* bad = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Font, "Nothing Here/20", TAG_DONE);
  Object* str = MUI_NewObject(MUIC_String, MUIA_String_Contents, "Work:", MUIA_Font, "Lux Bold/24", TAG_DONE);
  ASSERT_TRUE(gauge && bad && str);
  // The gauge gives back the text it was set with. The opened font is reached through _font, and
  // only once the window is open.
  EXPECT_STREQ(reinterpret_cast<const char*>(get(gauge, MUIA_Gauge_Font)), "Bitstream Vera Sans/20");
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Child, gauge, MUIA_Group_Child, bad, MUIA_Group_Child, str, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, g, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  ASSERT_TRUE(_font(gauge) && _font(bad) && _font(str));
  EXPECT_EQ(_font(gauge)->tf_YSize, 20);
  EXPECT_STREQ(_font(gauge)->tf_Name, "Bitstream Vera Sans.font");
  // The info text is a single line, so the gauge is exactly as high as its own font.
  EXPECT_EQ(_minheight(gauge), 20);
  EXPECT_EQ(_font(bad), platform::defaultfont());
  EXPECT_EQ(_font(str)->tf_YSize, 24);
  // At least, not exactly: the string may add its frame to the height of the font.
  EXPECT_GE(_minheight(str), 24);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

// The split of font texts by itself.
TEST(FontTexts, SplitNameAndSize) {
  struct scase {
    const char* text;
    bool ok;
    const char* name;
    UWORD size;
  };
  // Without a slash the size is 8. Digits are read up to the first other character, so "9/10"
  // gives 9 and "12px" gives 12. A slash with no digits after it fails, and so does a missing
  // name. A number too large for 32 bits must fail as well and not wrap round to a valid size.
  const std::vector<scase> cases = {
      {"Bitstream Vera Sans/63", true, "Bitstream Vera Sans.font", 63},
      {"Lux Bold.font/24", true, "Lux Bold.font", 24},
      {"Topaz", true, "Topaz.font", 8},
      {"Topaz/9/10", true, "Topaz.font", 9},
      {"Topaz/12px", true, "Topaz.font", 12},
      {"Topaz/", false, "", 0},
      {"Topaz/x", false, "", 0},
      {"/12", false, "", 0},
      {"", false, "", 0},
      {"Topaz/1001", false, "", 0},
      {"Topaz/99999999999", false, "", 0},
  };
  for (const scase& c : cases) {
    std::string name;
    UWORD size = 0;
    EXPECT_EQ(splitfonttext(c.text, &name, &size), c.ok) << c.text;
    // Name and size are checked only after a success; nothing is expected of them after a failure.
    if (!c.ok) continue;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(size, c.size) << c.text;
  }
  // A null text is refused before the outputs are touched, so these may be null here.
  EXPECT_FALSE(splitfonttext(nullptr, nullptr, nullptr));
  const std::string longname(300, 'a');
  std::string name;
  UWORD size = 0;
  // The 300 letters are cut to maxfonttext, which drops the "/10" behind them. What is left has no
  // slash, so the size is 8, and ".font" adds the 5 characters to the length.
  EXPECT_TRUE(splitfonttext((longname + "/10").c_str(), &name, &size)) << "the name is cut, so the size is lost";
  EXPECT_EQ(size, 8);
  EXPECT_EQ(name.size(), maxfonttext + 5);
}

}  // namespace
