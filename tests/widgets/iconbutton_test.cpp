// The icon button: its cell, its three looks (pinned by pixels and by the pixel operations it
// asks for) and its hover.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "widgets/iconbutton.h"
#include "widgets/press.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

// Builds the press area class first and the icon class on top of it, then frees them in the
// opposite order after the application, since a class cannot go while objects or subclasses still
// use it.
class iconbutton : public widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    area = makepressareaclass();
    icons = makeiconbuttonclass(area);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->mcc_Super, area->mcc_Class);
    // A strip of two 4 x 3 cells: the first opaque 0xFF406080, the second 0xFF102030.
    strip.assign(8 * 3, 0xFF406080);
    // Rows are 8 pixels apart, so each row holds four pixels of the first cell and then four of
    // the second.
    for (LONG y = 0; y < 3; y++)
      for (LONG x = 4; x < 8; x++) strip[y * 8 + x] = 0xFF102030;
  }
  void TearDown() override {
    if (app) MUI_DisposeObject(app);
    app = nullptr;
    EXPECT_TRUE(freeiconbuttonclass(icons));
    EXPECT_TRUE(freepressclass(area));
    widgets::TearDown();
  }
  // No frame and no inner spacing: the button's inner box is exactly the cell and starts at the
  // window's left edge, so the tests can use small window coordinates for it. The rectangle beside
  // it gives the pointer a place off the button.
  Object* button(LONG inputmode, const iconcell* cell, ULONG tag = TAG_IGNORE, IPTR value = 0) {
    obj = NewObject(icons->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_None, MUIA_InnerLeft, 0, MUIA_InnerRight, 0,
                    MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_InputMode, inputmode, MUIA_ICONBUTTON_CELL, cell,
                    MUIA_ICONBUTTON_TOOL, 7, tag, value, TAG_DONE);
    EXPECT_NE(obj, nullptr);
    show(row({obj, MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 20, MUIA_FixHeight, 3, TAG_DONE)}));
    return obj;
  }
  ULONG inner() const { return pixel(_mleft(obj) + 1, _mtop(obj) + 1); }
  // The pixel operations asked for over the button's inner box since the last reset.
  std::vector<std::pair<ULONG, LONG>> effects() const {
    std::vector<std::pair<ULONG, LONG>> out;
    for (const auto& c : platform::pixelarraycalls())
      if (c.x == _mleft(obj) && c.y == _mtop(obj) && c.w == 4 && c.h == 3) out.push_back({c.op, c.value});
    return out;
  }
  MUI_CustomClass *area = nullptr, *icons = nullptr;
  std::vector<uint32_t> strip;
  Object* obj = nullptr;
};

TEST_F(iconbutton, TheInnerBoxIsTheCellAndShowsIt) {
  // The cell starts at column 4 of a strip with 8 pixels to a row, which selects the second
  // colour.
  const iconcell second{strip.data(), 8, 4, 0, 4, 3};
  button(MUIV_InputMode_RelVerify, &second);
  EXPECT_EQ(_mwidth(obj), 4);
  EXPECT_EQ(_mheight(obj), 3);
  EXPECT_EQ(inner(), 0xFF102030u);
  EXPECT_EQ(get(obj, MUIA_ICONBUTTON_TOOL), 7u);
  set(obj, MUIA_ICONBUTTON_FILLED, 1);
  EXPECT_EQ(get(obj, MUIA_ICONBUTTON_FILLED), 1u);
  // A new cell redraws at once; none changes nothing.
  iconcell first{strip.data(), 8, 0, 0, 4, 3};
  set(obj, MUIA_ICONBUTTON_CELL, IPTR(&first));
  first.x = 4;  // the record was copied
  // Had the button kept the pointer, a later redraw would show the second cell, as x now says 4.
  EXPECT_EQ(inner(), 0xFF406080u);
  set(obj, MUIA_ICONBUTTON_CELL, 0);
  EXPECT_EQ(inner(), 0xFF406080u);
}

TEST_F(iconbutton, DisabledWinsOverSelectedWhichWinsOverHover) {
  const iconcell first{strip.data(), 8, 0, 0, 4, 3};
  // An op of ~0u stands for no operation. From 0xFF406080, brighten adds 0x40 to each channel and
  // gives 80A0C0, darken subtracts it and gives 002040, and negative takes each from 0xFF and
  // gives BF9F7F. Alpha stays 0xFF in all of them.
  struct {
    const char* what;
    LONG disabled, selected;
    bool hovered;
    ULONG colour;
    ULONG op;
    LONG value;
  } const rows[] = {
      {"plain", FALSE, FALSE, false, 0xFF406080, ~0u, 0},
      {"hover", FALSE, FALSE, true, 0xFF80A0C0, POP_BRIGHTEN, 0x40},
      {"selected", FALSE, TRUE, false, 0xFFBF9F7F, POP_NEGATIVE, 1},
      {"selected and hovered", FALSE, TRUE, true, 0xFFBF9F7F, POP_NEGATIVE, 1},
      {"disabled", TRUE, FALSE, false, 0xFF002040, POP_DARKEN, 0x40},
      {"disabled and selected", TRUE, TRUE, true, 0xFF002040, POP_DARKEN, 0x40},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    button(MUIV_InputMode_Toggle, &first, MUIA_Selected, r.selected);
    if (r.disabled) set(obj, MUIA_Disabled, TRUE);
    if (r.hovered) moveto(win, 1, 1);
    // Cleared after the states are set, so only the operations of the one redraw that follows are
    // recorded.
    platform::resetcybergraphics();
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    EXPECT_EQ(inner(), r.colour);
    const auto e = effects();
    if (r.op == ~0u) {
      EXPECT_TRUE(e.empty());
    } else {
      // Exactly one effect is applied even when several states hold; they are ranked, not stacked.
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0].first, r.op);
      EXPECT_EQ(e[0].second, r.value);
    }
    MUI_DisposeObject(app);
    app = nullptr;
  }
}

TEST_F(iconbutton, HoverComesAndGoesWithThePointer) {
  const iconcell first{strip.data(), 8, 0, 0, 4, 3};
  button(MUIV_InputMode_RelVerify, &first);
  moveto(win, 2, 1);
  EXPECT_EQ(inner(), 0xFF80A0C0u) << "brightened at once";
  // The cell covers x = 0 to 3, so 4 is one past its last column.
  moveto(win, 4, 1);
  EXPECT_EQ(inner(), 0xFF80A0C0u) << "the right edge (inner width) still counts";
  moveto(win, 15, 1);
  EXPECT_EQ(inner(), 0xFF406080u);
  // Held, a relverify button shows negative; selecting a hovered one turns it negative too.
  platform::mui::press(win, 1, 1);
  EXPECT_EQ(inner(), 0xFFBF9F7Fu);
  release(win, 1, 1);  // the move to the release point came while it was selected: no hover
  EXPECT_EQ(inner(), 0xFF406080u);
  moveto(win, 2, 1);
  EXPECT_EQ(inner(), 0xFF80A0C0u) << "the next move over it brightens it again";
  set(obj, MUIA_Selected, TRUE);
  EXPECT_EQ(inner(), 0xFFBF9F7Fu);
  // A move over a selected button drops the hover, although the pointer is still on it. As the
  // selected look hides the hover anyway, the effect shows only after the deselect below.
  moveto(win, 2, 2);  // the hover falls here, without a redraw of its own
  set(obj, MUIA_Selected, FALSE);
  EXPECT_EQ(inner(), 0xFF406080u) << "not brightened: the hover fell while it was selected";
}

TEST_F(iconbutton, WithoutAnInputModeItNeverHovers) {
  const iconcell first{strip.data(), 8, 0, 0, 4, 3};
  button(MUIV_InputMode_None, &first);
  moveto(win, 1, 1);
  // The pointer is on the button, yet the cell keeps its plain colour.
  EXPECT_EQ(inner(), 0xFF406080u);
}

TEST_F(iconbutton, WithoutACellItIsOnlyItsFrameAndBackground) {
  obj = NewObject(icons->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode, 1, TAG_DONE);
  ASSERT_NE(obj, nullptr);
  const MUI_MinMax mm = askminmax(obj);
  // A bare press area with the same frame gives the sizes to compare with: without a cell the icon
  // button must add nothing to them.
  Object* plain = NewObject(area->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_Button, TAG_DONE);
  const MUI_MinMax frame = askminmax(plain);
  MUI_DisposeObject(plain);
  EXPECT_EQ(mm.MinWidth, frame.MinWidth);
  EXPECT_EQ(mm.MaxHeight, frame.MaxHeight);
  show(obj);
  platform::resetcybergraphics();
  // The move would start a hover on a button with a cell, so it is the case in which an effect
  // could be asked for.
  moveto(win, _mleft(obj), _mtop(obj));
  EXPECT_TRUE(platform::pixelarraycalls().empty()) << "no picture, no effect";
}

TEST_F(iconbutton, StripCellsRunSixtyOneToARow) {
  // A row holds 61 cells of 24 pixels, which makes the modulo 1464. Icon 60 is the last in the
  // first row at 60 x 24 = 1440; 61 wraps to column 0 at y = 24, and 121 = 61 + 60 ends the second
  // row.
  struct {
    LONG icon, x, y;
  } const rows[] = {{0, 0, 0}, {1, 24, 0}, {60, 1440, 0}, {61, 0, 24}, {121, 1440, 24}};
  for (const auto& r : rows) {
    const iconcell c = iconstripcell(strip.data(), r.icon);
    EXPECT_EQ(c.x, r.x) << r.icon;
    EXPECT_EQ(c.y, r.y) << r.icon;
    EXPECT_EQ(c.modulo, 1464);
    EXPECT_EQ(c.width, 24);
    EXPECT_EQ(c.height, 24);
  }
}

}  // namespace
