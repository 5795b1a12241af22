// The editor's gadget builders: what they show and how their parts stay in step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/shell/gadgets.h"
#include "editor/shell/guibuilders.h"
#include "editor/shell/iconstrip.h"
#include "frame/runtime.h"
#include "imaging/pictureload.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "tests/widgets/widgetfixture.h"
#include "widgets/iconbutton.h"
#include "widgets/press.h"

namespace {

using namespace platform::mui;

// Checks the builders through what MUI reports back: attributes read with get, the text strings
// they return, and pixels of a window that is really drawn. The fixture loads the icon strip anew
// for each test and holds the classes a test makes, so a test only fills in the pointers it needs.
// A test that opens no window disposes of its own objects, while the one that calls show leaves
// its buttons to TearDown. Objects must go before the classes they were made from, and the strip
// goes last.
class builders : public widgettest::widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    strip = loadpicturemem(iconstrippng, iconstrippngsize);
    ASSERT_TRUE(strip);
  }
  // The button class was made from the press class, so it is freed first, and both wait until the
  // application has taken its objects down.
  void TearDown() override {
    if (app) MUI_DisposeObject(app);
    // A window goes with its application, so win is only cleared here and not disposed of a second
    // time.
    app = win = nullptr;
    freeiconbuttonclass(icons);
    freepressclass(press);
    freegadgetclass(unit);
    freepicture(strip);
    widgets::TearDown();
  }
  argbimage* strip = nullptr;
  MUI_CustomClass* press = nullptr;
  MUI_CustomClass* icons = nullptr;
  MUI_CustomClass* unit = nullptr;
};

TEST_F(builders, NumericEntryWithZeroShowsZeroAtOnce) {
  unit = makeunitstringclass();
  Object* field = nullptr;
  Object* row = numentryrow(unit, &field, "px", 0, 0, 4096);
  ASSERT_TRUE(row && field);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(field, MUIA_String_Contents)), "0");
  EXPECT_EQ(get(field, MUIA_Numeric_Value), 0u);
  EXPECT_EQ(get(field, MUIA_Numeric_Max), 4096u);
  MUI_DisposeObject(row);
}

TEST_F(builders, ValueSliderMovesItsBar) {
  Object* slider = nullptr;
  Object* group = valueslider(1, 255, 32, &slider);
  ASSERT_TRUE(group && slider);
  const std::vector<Object*> parts = children(group);
  // The slider comes first and the bar second; the index used below depends on that order.
  ASSERT_EQ(parts.size(), 2u);
  set(slider, MUIA_Numeric_Value, 200);
  EXPECT_EQ(get(parts[1], MUIA_Numeric_Value), 200u) << "the bar under the slider follows it";
  Object* percent = nullptr;
  Object* pgroup = percentslider(&percent);
  ASSERT_TRUE(pgroup && percent);
  EXPECT_EQ(get(percent, MUIA_Numeric_Min), 1u);
  EXPECT_EQ(get(percent, MUIA_Numeric_Value), 100u);
  MUI_DisposeObject(group);
  MUI_DisposeObject(pgroup);
}

TEST_F(builders, IconTextsShowTheCellAsAnInlinePicture) {
  STRPTR t = iconimagetext(strip, 20, nullptr, "Zoom", 2, 3);
  ASSERT_TRUE(t);
  // The prefix is five characters long (escape, c, escape, A, bracket), which is why the number is
  // read from t + 5 further down.
  EXPECT_EQ(std::strncmp(t, "\033c\033A[", 5), 0);
  const char* close = std::strchr(t, ']');
  ASSERT_TRUE(close);
  EXPECT_STREQ(close, "] Zoom");
  // The text carries the record's address in hex, and strtoull stops by itself at the closing
  // bracket.
  const auto* rec = reinterpret_cast<const brushthumbrecord*>(std::strtoull(t + 5, nullptr, 16));
  EXPECT_EQ(rec->width, 20);
  EXPECT_EQ(rec->height, 18);
  // Insets of 2 and 3 leave 24 - 4 = 20 by 24 - 6 = 18 pixels. The first one is strip column 20 *
  // 24 + 2 = 482 in row 3.
  EXPECT_EQ(rec->pixels[0], strip->pixels[size_t(3) * ICONSTRIPWIDTH + 20 * 24 + 2]) << "the cell shrunk by the insets";
  STRPTR bare = iconimagetext(strip, 0, "\033l", nullptr, 0, 0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(std::strncmp(bare, "\033l\033A[", 5), 0);
  EXPECT_EQ(bare[std::strlen(bare) - 1], ']') << "nothing after the picture without a suffix";
  Object* pair = icontextpair(strip, 96, 97, 0, 0);
  ASSERT_TRUE(pair);
  set(pair, MUIA_Selected, TRUE);
  EXPECT_EQ(get(pair, MUIA_Group_ActivePage), 1u) << "the toggle shows its second icon while selected";
  set(pair, MUIA_Selected, FALSE);
  EXPECT_EQ(get(pair, MUIA_Group_ActivePage), 0u);
  MUI_DisposeObject(pair);
}

TEST_F(builders, ToolButtonsCarryTheirToolAndSwapIcons) {
  press = makepressareaclass();
  ASSERT_TRUE(press);
  icons = makeiconbuttonclass(press);
  ASSERT_TRUE(icons);
  Object* pen = toolbutton(icons, strip, 1, 1, 0, 0);
  Object* arrow = arrowtoolbutton(icons, strip, 14, 38, 8, 0);
  ASSERT_TRUE(pen && arrow);
  EXPECT_EQ(get(pen, MUIA_ICONBUTTON_TOOL), 1u);
  EXPECT_EQ(get(arrow, MUIA_ICONBUTTON_TOOL), 8u);
  show(MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, IPTR(pen), MUIA_Group_Child, IPTR(arrow), TAG_DONE));
  // _mleft and _mtop hold real positions only once the window is laid out, so this may be called
  // only after show.
  auto centre = [&](Object* o) { return pixel(_mleft(o) + 12, _mtop(o) + 12); };
  // Taken before any press state is set, as the reference for both comparisons below.
  const ULONG solid = centre(arrow);
  set(arrow, MUIA_PRESS_LMB, TRUE);  // for an outline button a true press state shows the solid arrow
  EXPECT_EQ(centre(arrow), solid);
  set(arrow, MUIA_PRESS_LMB, FALSE);
  EXPECT_NE(centre(arrow), solid) << "the second left press shows the outline arrow";
}

}  // namespace
