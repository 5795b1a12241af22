// The countdown digits: slots, fonts, the fade and zoom frames, rendertextargb and openfontspec.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/runtime.h"
#include "platform/exec/faults.h"
#include "platform/graphics/graphics.h"
#include "widgets/countdown.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

// Measures in a RastPort of its own, so the expected widths do not depend on what the widget has
// drawn or which font it set last.
LONG textwidth(TextFont* font, const char* text) {
  RastPort rp;
  InitRastPort(&rp);
  SetFont(&rp, font);
  return TextLength(&rp, text, ULONG(std::strlen(text)));
}

// Works on the instance data directly, since slots, fonts and picture sizes are checked there. The
// object has to be shown first: the fonts are there only while the window is open.
class countdown : public widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    digits = NewObject(g->countdownclass->mcc_Class, nullptr, MUIA_FixWidth, 300, MUIA_FixHeight, 120, TAG_DONE);
    ASSERT_NE(digits, nullptr);
    show(digits);
    d = INST_DATA<countdowndata>(g->countdownclass->mcc_Class, digits);
  }
  // The first value drives the previous count's zoom and fade, the second is the part of the
  // second that has passed, in percent.
  void update(LONG fade, LONG percent) { DoMethod(digits, MUIM_COUNTDOWN_UPDATE, fade, percent); }
  Object* digits = nullptr;
  countdowndata* d = nullptr;
};

TEST_F(countdown, TextsTakeTurnsInTheTwoSlots) {
  // Starting at 1 makes the first text go to slot 0, as each new text switches to the other slot
  // before it is rendered.
  EXPECT_EQ(d->current, 1);
  ASSERT_NE(d->bigfont, nullptr);
  const char* texts[] = {"3", "2", "10"};
  const LONG slots[] = {0, 1, 0};
  for (int i = 0; i < 3; i++) {
    set(digits, MUIA_COUNTDOWN_TEXT, IPTR(texts[i]));
    EXPECT_EQ(d->current, slots[i]);
    EXPECT_EQ(d->slotwidth[slots[i]], textwidth(d->bigfont, texts[i]));
    EXPECT_EQ(d->slotheight[slots[i]], 63);
    EXPECT_STREQ(reinterpret_cast<const char*>(get(digits, MUIA_COUNTDOWN_TEXT)), texts[i]);
  }
  // After the third text slot 0 holds 10, while slot 1 still has the picture of the 2 that came
  // before it.
  EXPECT_EQ(d->slotwidth[1], textwidth(d->bigfont, "2")) << "the previous count stays for its zoom-out";
  set(digits, MUIA_COUNTDOWN_TEXT, IPTR("1234567"));
  // At most five characters are kept: of 1234567 only 12345 reads back.
  EXPECT_STREQ(reinterpret_cast<const char*>(get(digits, MUIA_COUNTDOWN_TEXT)), "12345");
}

TEST_F(countdown, HideForgetsTheFontsItClosed) {
  // The fonts were opened by the widget itself, so hiding has to close them and also clear
  // pointers and flags.
  EXPECT_TRUE(d->bigopened && d->smallopened);
  set(win, MUIA_Window_Open, FALSE);
  EXPECT_EQ(d->bigfont, nullptr);
  EXPECT_EQ(d->smallfont, nullptr);
  EXPECT_FALSE(d->bigopened || d->smallopened);
  // A text or an update while hidden renders nothing: no closed font is used.
  set(digits, MUIA_COUNTDOWN_TEXT, IPTR("5"));
  EXPECT_EQ(d->slotpixels[d->current], nullptr);
  update(0, 30);
  EXPECT_EQ(d->slotpixels[COUNTDOWNSMALLSLOT], nullptr);
  set(win, MUIA_Window_Open, TRUE);
  // Showing the object again opens the font anew.
  EXPECT_NE(d->bigfont, nullptr);
}

TEST_F(countdown, TheSmallNumberIsWhatIsLeftOfTheSecond) {
  // The number is 100 - percent, held within 0 to 99. So 0 gives 100 and is cut to 99, 37 gives
  // 63, 150 gives -50 and is raised to 0, and -20 gives 120 and is cut to 99.
  struct {
    LONG percent;
    const char* shown;
  } const rows[] = {{0, "99"}, {1, "99"}, {37, "63"}, {99, "1"}, {100, "0"}, {150, "0"}, {-20, "99"}};
  for (const auto& r : rows) {
    update(0, r.percent);
    // The value is stored as passed in; the limits apply only to the number shown.
    EXPECT_EQ(d->percent, r.percent);
    // The text of the small number is not read back, so its picture is compared by width with the
    // expected text.
    EXPECT_EQ(d->slotwidth[COUNTDOWNSMALLSLOT], textwidth(d->smallfont, r.shown)) << r.percent;
    EXPECT_EQ(d->slotheight[COUNTDOWNSMALLSLOT], 30);
  }
}

TEST_F(countdown, TheWhiteBackgroundFadesOutOverTheSecond) {
  const box b = boxof(digits);
  // Fade 255 hides the previous count and percent 100 leaves no white, so the pixel read next is
  // the bare background.
  update(255, 100);
  const ULONG under = pixel(b.left + 1, b.top + 1);
  // The alpha is 255 - 4 x percent and stops at 0: 10 gives 215, 63 gives 3, and 64 would give -1.
  struct {
    LONG percent;
    ULONG alpha;
  } const rows[] = {{0, 255}, {10, 215}, {63, 3}, {64, 0}, {90, 0}};
  for (const auto& r : rows) {
    update(255, r.percent);
    ULONG want = under;
    if (r.alpha) {
      // White mixed over the background with rounding to nearest. For alpha 215 over a channel of
      // 100: (54825 + 4000 + 127) / 255 = 231.
      auto mix = [&](int s) { return ((0xFF * r.alpha + ((under >> s) & 0xFF) * (255 - r.alpha) + 127) / 255) << s; };
      want = 0xFF000000 | mix(16) | mix(8) | mix(0);
    }
    EXPECT_EQ(pixel(b.left + 1, b.top + 1), want) << r.percent;
  }
}

TEST_F(countdown, ThePreviousCountZoomsOutAndFades) {
  // A solid 20 x 10 picture as the previous count, nothing else shown: what changes is exactly
  // the scaled picture.
  const box b = boxof(digits);
  // The large counts use slots 0 and 1, so the one that is not current is the previous.
  const LONG prev = 1 - d->current;
  d->slotpixels[prev] = static_cast<uint32_t*>(taskalloc(21 * 11 * 4));
  ASSERT_NE(d->slotpixels[prev], nullptr);
  // Rows are packed at the slot's width of 20, so 200 consecutive pixels fill the picture; the
  // block itself has room for 21 x 11.
  for (int i = 0; i < 20 * 10; i++) d->slotpixels[prev][i] = 0xFF000000;
  d->slotwidth[prev] = 20;
  d->slotheight[prev] = 10;
  TextFont* small = d->smallfont;
  d->smallfont = nullptr;  // keeps the small number out of the picture
  update(255, 100);
  const ULONG under = pixel(b.left + 1, b.top + 1);
  // The largest picture, 158 x 78, still fits the 300 x 120 object, so clipping does not falsify
  // the measured extent.
  struct {
    LONG fade, width, height;
  } const rows[] = {{0, 19, 9}, {64, 29, 14}, {128, 60, 29}, {192, 106, 52}, {254, 158, 78}, {255, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fade);
    update(r.fade, 100);
    // The picture's alpha falls as the fade rises. Black ink leaves under x (255 - a) / 255,
    // rounded down: at fade 64 a channel of 200 becomes 200 x 64 / 255 = 50.
    const LONG a = 255 - r.fade;
    auto dark = [&](int s) { return ((((under >> s) & 0xFF) * (255 - a)) / 255) << s; };
    const ULONG ink = 0xFF000000 | dark(16) | dark(8) | dark(0);
    // The bounds start inside out, so right is still -1 if no pixel differs; the fade 255 row
    // relies on that.
    LONG left = b.width, top = b.height, right = -1, bottom = -1;
    for (LONG y = 0; y < b.height; y++)
      for (LONG x = 0; x < b.width; x++) {
        const ULONG p = pixel(b.left + x, b.top + y);
        if (p == under) continue;
        EXPECT_EQ(p, ink);
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (!r.width) {
      EXPECT_EQ(right, -1) << "fade 255 hides the previous count";
      continue;
    }
    EXPECT_EQ(right - left + 1, r.width);
    EXPECT_EQ(bottom - top + 1, r.height);
    {
      // Centring rounds down: a width of 19 in 300 starts at 281 / 2 = 140.
      EXPECT_EQ(left, (b.width - r.width) / 2);
      EXPECT_EQ(top, (b.height - r.height) / 2);
    }
  }
  // Put back before the teardown, because the widget gives up its fonts when it is hidden.
  d->smallfont = small;
}

TEST_F(countdown, TheCurrentCountIsCentredAndTheSmallNumberBesideIt) {
  set(digits, MUIA_COUNTDOWN_TEXT, IPTR("7"));
  // Removes the previous count and the white, which leaves only the current count and the small
  // number as changed pixels.
  update(255, 100);
  const box b = boxof(digits);
  const LONG cw = d->slotwidth[d->current], ch = d->slotheight[d->current];
  const LONG cx = (b.width - cw) / 2, cy = (b.height - ch) / 2;
  const LONG sw = d->slotwidth[COUNTDOWNSMALLSLOT], sh = d->slotheight[COUNTDOWNSMALLSLOT];
  const ULONG under = pixel(b.left + 1, b.top + 1);
  LONG inkleft = b.width, inkright = -1, smallleft = b.width;
  for (LONG y = 0; y < b.height; y++)
    for (LONG x = 0; x < b.width; x++) {
      if (pixel(b.left + x, b.top + y) == under) continue;
      // Eight pixels separate the two pictures; ink left of that border must lie in the large
      // count's box, the rest in the small number's.
      if (x < cx + cw + 8) {
        EXPECT_GE(x, cx);
        EXPECT_GE(y, cy);
        EXPECT_LT(y, cy + ch);
        inkleft = std::min(inkleft, x), inkright = std::max(inkright, x);
      } else {
        EXPECT_LT(x, cx + cw + 8 + sw);
        // With heights 63 and 30 the count starts at (120 - 63) / 2 = 28, so the small number
        // covers rows 61 to 90.
        EXPECT_GE(y, cy + ch - sh) << "bottoms aligned";
        EXPECT_LT(y, cy + ch);
        smallleft = std::min(smallleft, x);
      }
    }
  // Without these two checks the loop would also pass on an empty picture: the bounds keep their
  // starting values if nothing was drawn.
  EXPECT_LT(inkleft, inkright);
  EXPECT_LT(smallleft, cx + cw + 8 + sw);
}

TEST_F(countdown, RenderedTextIsACoveragePictureOrNothing) {
  rendertextargb(d, "8", 0, FALSE);
  ASSERT_NE(d->slotpixels[0], nullptr);
  ULONG most = 0;
  // Text is stored as black with its coverage in the alpha byte, and a glyph must reach full
  // coverage somewhere.
  for (LONG i = 0; i < d->slotwidth[0] * d->slotheight[0]; i++) {
    EXPECT_EQ(d->slotpixels[0][i] & 0xFFFFFF, 0u) << "black";
    most = std::max(most, d->slotpixels[0][i] >> 24);
  }
  EXPECT_EQ(most, 255u);
  struct {
    const char* what;
    const char* text;
    const char* fault;
    bool nofont;
  } const rows[] = {{"no bitmap", "8", "AllocBitMap", false}, {"no picture", "888888", "AllocPooled", false},
                    {"empty text", "", nullptr, false},       {"no text", nullptr, nullptr, false},
                    {"no font", "8", nullptr, true}};
  for (const auto& r : rows) {
    // Each row starts from a good picture, so a failed or empty rendering must also remove the old
    // picture and set its sizes to 0, not merely return.
    rendertextargb(d, "8", 0, FALSE);
    ASSERT_NE(d->slotpixels[0], nullptr);
    if (r.fault) platform::failfrom(r.fault, 1);
    TextFont* big = d->bigfont;
    if (r.nofont) d->bigfont = nullptr;
    rendertextargb(d, r.text, 0, FALSE);
    d->bigfont = big;
    // The font is back and the faults are cleared before the checks, so nothing after this call
    // runs under the row's conditions.
    platform::clearfaults();
    EXPECT_EQ(d->slotpixels[0], nullptr) << r.what;
    EXPECT_EQ(d->slotwidth[0], 0) << r.what;
    EXPECT_EQ(d->slotheight[0], 0) << r.what;
  }
  rendertextargb(d, "8", 7, FALSE);  // no such slot: nothing happens
  rendertextargb(nullptr, "8", 0, FALSE);
}

TEST_F(countdown, OpenFontSpecRefusesWhatItCannotOpen) {
  // The size follows the slash and runs up to 1000; trailing letters after its digits are ignored.
  // Without a slash the size is 8, but a slash without digits is refused, as are an empty family,
  // 0 and negative sizes. The suffix .font is accepted in the family name.
  struct {
    const char* spec;
    UWORD size;  // 0: no font
  } const rows[] = {
      {"Bitstream Vera Sans/63", 63},
      {"Bitstream Vera Sans.font/20", 20},
      {"Bitstream Vera Sans", 8},
      {"Bitstream Vera Sans/12x", 12},
      {"", 0},
      {nullptr, 0},
      {"Bitstream Vera Sans/0", 0},
      {"Bitstream Vera Sans/-5", 0},
      {"Bitstream Vera Sans/1001", 0},
      {"Bitstream Vera Sans/99999999999999999999", 0},
      {"Bitstream Vera Sans/", 0},
      {"/63", 0},
      {"No Such Family Anywhere/12", 0},
  };
  for (const auto& r : rows) {
    TextFont* f = openfontspec(r.spec);
    if (!r.size) {
      EXPECT_EQ(f, nullptr) << (r.spec ? r.spec : "NULL");
      continue;
    }
    ASSERT_NE(f, nullptr) << r.spec;
    EXPECT_EQ(f->tf_YSize, r.size) << r.spec;
    // The caller owns the font it gets and has to close it.
    CloseFont(f);
  }
  // A text longer than the copy is read no further than its first 130 characters.
  std::string longname(400, 'x');
  // The slash comes at position 400, beyond the part that is read, so the family is just a run of
  // x.
  longname += "/12";
  EXPECT_EQ(openfontspec(longname.c_str()), nullptr);
  // The first 22 characters are a valid request for size 14; the nines that still fit into the
  // copy push the number past the limit.
  std::string cut = "Bitstream Vera Sans/14" + std::string(200, '9');
  TextFont* f = openfontspec(cut.c_str());
  EXPECT_EQ(f, nullptr) << "the size runs on past 1000";
}

}  // namespace
