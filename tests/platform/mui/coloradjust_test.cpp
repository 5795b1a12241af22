#include <gtest/gtest.h>

#include <vector>

#include "platform/exec/faults.h"
#include "platform/input/input.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/drag.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Coloradjust : public platformtest {
 protected:
  Object* win = nullptr;
  Object* ca = nullptr;

  // An open borderless window holding ca (made from the tags) below an optional extra object.
  void open(Object* adjuster, Object* above = nullptr) {
    ca = adjuster;
    ASSERT_TRUE(ca);
    Object* root = MUI_NewObject(MUIC_Group, above ? MUIA_Group_Child : TAG_IGNORE, above, MUIA_Group_Child, ca,
                                 TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, root, MUIA_Window_Width,
                        300, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  }
  void TearDown() override {
    if (win) MUI_DisposeObject(win);
    platformtest::TearDown();
  }
  ULONG argb() const { return ULONG(get(ca, MUIA_Coloradjust_ARGB)); }
  const ULONG* rgb() const { return reinterpret_cast<const ULONG*>(get(ca, MUIA_Coloradjust_RGB)); }
  LONG shown(int i) const { return LONG(get(coloradjustslider(ca, i), MUIA_Numeric_Value)); }
};

void watch(Object* o, ULONG attr) {
  DoMethod(o, MUIM_Notify, attr, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
}

std::vector<IPTR> values(const notifytrace& t, Object* source, ULONG attr) {
  std::vector<IPTR> out;
  for (const notifyevent& e : t.events())
    if (e.source == source && e.attr == attr) out.push_back(e.value);
  return out;
}

// Window points at the left and right ends of a slider's track.
LONG leftend(Object* s) { return _mleft(s); }
LONG rightend(Object* s) { return _mleft(s) + _mwidth(s) - 1; }
LONG middle(Object* s) { return _mtop(s) + _mheight(s) / 2; }

TEST_F(Coloradjust, IsFourLabelledSlidersAndASwatch) {
  open(MUI_NewObject(MUIC_Coloradjust, MUIA_Coloradjust_ARGB, 0x40C08010, TAG_DONE));
  const LONG expect[4] = {0xC0, 0x80, 0x10, 0x40};
  const char* names[4] = {"Red", "Green", "Blue", "Alpha"};
  std::vector<Object*> grid = children(children(ca).at(0));
  ASSERT_EQ(grid.size(), 8u) << "label, slider per row";
  for (int i = 0; i < 4; ++i) {
    Object* s = coloradjustslider(ca, i);
    ASSERT_TRUE(s) << i;
    EXPECT_EQ(grid[size_t(2 * i + 1)], s) << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(get(grid[size_t(2 * i)], MUIA_Text_Contents)), names[i]);
    EXPECT_EQ(get(s, MUIA_Numeric_Min), 0u);
    EXPECT_EQ(get(s, MUIA_Numeric_Max), 255u);
    EXPECT_EQ(shown(i), expect[i]) << names[i] << ": made showing the start colour";
    EXPECT_TRUE(get(s, MUIA_CycleChain)) << names[i];
    EXPECT_GT(_mwidth(s), 0) << names[i];
  }
  EXPECT_EQ(coloradjustslider(ca, 4), nullptr);
  EXPECT_EQ(coloradjustslider(ca, -1), nullptr);
  EXPECT_EQ(coloradjustswatch(win), nullptr) << "no Coloradjust";
  EXPECT_EQ(coloradjustslider(nullptr, 0), nullptr);
  Object* sw = coloradjustswatch(ca);
  ASSERT_TRUE(sw);
  EXPECT_GT(_mleft(sw), rightend(coloradjustslider(ca, 0))) << "the swatch is right of the sliders";
  EXPECT_GT(_mheight(sw), 2 * COLORADJUST_CHECKSIZE);
}

// A slider pressed or dragged by the user sets the whole colour and the components, each with
// its notification, once per change; the other channels keep their full 32 bits.
TEST_F(Coloradjust, ASliderMovedByTheUserSetsTheColourWithNotification) {
  const ULONG start[3] = {0x12345678, 0x9ABCDEF0, 0x0F0E0D0C};
  open(MUI_NewObject(MUIC_Coloradjust, MUIA_Coloradjust_RGB, IPTR(start), TAG_DONE));
  ASSERT_EQ(argb(), 0xFF129A0Fu);
  watch(ca, MUIA_Coloradjust_ARGB);
  watch(ca, MUIA_Coloradjust_RGB);
  struct row {
    int slider;
    ULONG atleft, atright;  // the colour with the slider at 0, then at 255
  } rows[] = {
      {0, 0xFF009A0F, 0xFFFF9A0F},
      {1, 0xFFFF000F, 0xFFFFFF0F},
      {2, 0xFFFFFF00, 0xFFFFFFFF},
      {3, 0x00FFFFFF, 0xFFFFFFFF},
  };
  for (const row& r : rows) {
    Object* s = coloradjustslider(ca, r.slider);
    notifytrace trace;
    press(win, leftend(s), middle(s));
    EXPECT_EQ(argb(), r.atleft) << r.slider;
    moveto(win, leftend(s) - 40, middle(s));  // past the end: still 0, nothing new
    moveto(win, rightend(s) + 40, middle(s));
    EXPECT_EQ(argb(), r.atright) << r.slider;
    release(win, rightend(s), middle(s));
    EXPECT_EQ(shown(r.slider), 255);
    const std::vector<IPTR> whole = values(trace, ca, MUIA_Coloradjust_ARGB);
    EXPECT_EQ(whole, (std::vector<IPTR>{r.atleft, r.atright})) << r.slider << ": one notification per change";
    EXPECT_EQ(values(trace, ca, MUIA_Coloradjust_RGB).size(), 2u) << r.slider;
    if (r.slider < 3) {
      EXPECT_EQ(rgb()[r.slider], 0xFFFFFFFFu);
    }
  }
  // Only the channel that moved loses its low bytes.
  const ULONG mid[3] = {0x12345678, 0x9ABCDEF0, 0x0F0E0D0C};
  set(ca, MUIA_Coloradjust_RGB, IPTR(mid));
  Object* alpha = coloradjustslider(ca, 3);
  click(alpha);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rgb()[i], mid[i]) << i << ": moving alpha leaves the components whole";
  Object* red = coloradjustslider(ca, 0);
  press(win, leftend(red), middle(red));
  release(win, leftend(red), middle(red));
  EXPECT_EQ(rgb()[0], 0u) << "a moved channel is its byte repeated";
  EXPECT_EQ(rgb()[1], mid[1]);
}

// Setting either attribute moves all four sliders without notification from them, and the
// colour notifies once (no echo from the sliders).
TEST_F(Coloradjust, SettingTheColourMovesTheSlidersWithoutFeedback) {
  open(MUI_NewObject(MUIC_Coloradjust, TAG_DONE));
  EXPECT_EQ(argb(), 0xFF000000u) << "opaque black by default";
  watch(ca, MUIA_Coloradjust_ARGB);
  watch(ca, MUIA_Coloradjust_RGB);
  for (int i = 0; i < 4; ++i) watch(coloradjustslider(ca, i), MUIA_Numeric_Value);
  notifytrace trace;
  set(ca, MUIA_Coloradjust_ARGB, 0x40C08010);
  EXPECT_EQ((std::vector<LONG>{shown(0), shown(1), shown(2), shown(3)}), (std::vector<LONG>{0xC0, 0x80, 0x10, 0x40}));
  EXPECT_EQ(rgb()[1], 0x80808080u);
  const ULONG next[3] = {0x01000000, 0xFEFFFFFF, 0x7F000000};
  set(ca, MUIA_Coloradjust_RGB, IPTR(next));
  EXPECT_EQ((std::vector<LONG>{shown(0), shown(1), shown(2), shown(3)}), (std::vector<LONG>{0x01, 0xFE, 0x7F, 0x40}))
      << "alpha stays";
  set(ca, MUIA_Coloradjust_Green, 0x33000000);
  EXPECT_EQ(shown(1), 0x33);
  EXPECT_EQ(argb(), 0x4001337Fu);
  set(ca, MUIA_Coloradjust_ARGB, 0x4001337F);  // unchanged: still notifies, as every set does
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(values(trace, coloradjustslider(ca, i), MUIA_Numeric_Value).empty()) << i << ": the sliders are silent";
  EXPECT_EQ(values(trace, ca, MUIA_Coloradjust_ARGB).size(), 2u);
  EXPECT_EQ(values(trace, ca, MUIA_Coloradjust_RGB).size(), 1u);

  // A listener that sets the colour again from the notification ends at once.
  Object* mirror = MUI_NewObject(MUIC_Coloradjust, TAG_DONE);
  DoMethod(ca, MUIM_Notify, MUIA_Coloradjust_ARGB, MUIV_EveryTime, mirror, 3, MUIM_NoNotifySet, MUIA_Coloradjust_ARGB,
           MUIV_TriggerValue);
  DoMethod(mirror, MUIM_Notify, MUIA_Coloradjust_ARGB, MUIV_EveryTime, ca, 3, MUIM_NoNotifySet, MUIA_Coloradjust_ARGB,
           MUIV_TriggerValue);
  Object* blue = coloradjustslider(ca, 2);
  click(blue);
  EXPECT_EQ(ULONG(get(mirror, MUIA_Coloradjust_ARGB)), argb());
  EXPECT_EQ(LONG(get(coloradjustslider(mirror, 2), MUIA_Numeric_Value)), shown(2));
  MUI_DisposeObject(mirror);
}

// The swatch shows the colour blended over the checker: opaque colours cover it, alpha 0 shows
// the checker alone; a set repaints it.
TEST_F(Coloradjust, TheSwatchShowsTheColourOverAChecker) {
  open(MUI_NewObject(MUIC_Coloradjust, MUIA_Coloradjust_ARGB, 0xFF204060, TAG_DONE));
  Object* sw = coloradjustswatch(ca);
  const LONG x = _mleft(sw) + 1, y = _mtop(sw) + 1;  // in the first (light) cell
  const LONG dx = x + COLORADJUST_CHECKSIZE;          // the dark cell right of it
  EXPECT_EQ(pixel(win, x, y), 0xFF204060u);
  EXPECT_EQ(pixel(win, dx, y), 0xFF204060u);
  struct row {
    ULONG colour, light, dark;
  } rows[] = {
      {0xFFFF0000, 0xFFFF0000, 0xFFFF0000},
      {0x00FF0000, COLORADJUST_CHECKLIGHT, COLORADJUST_CHECKDARK},
      // (255 * 128 + 0xCC * 127 + 127) / 255 = 230 = 0xE6, (0xCC * 127 + 127) / 255 = 102 = 0x66
      {0x80FF0000, 0xFFE66666, 0xFFC04040},
      {0x80FFFFFF, 0xFFE6E6E6, 0xFFC0C0C0},
  };
  for (const row& r : rows) {
    set(ca, MUIA_Coloradjust_ARGB, r.colour);
    EXPECT_EQ(pixel(win, x, y), r.light) << std::hex << r.colour;
    EXPECT_EQ(pixel(win, dx, y), r.dark) << std::hex << r.colour;
    EXPECT_EQ(pixel(win, x, y + COLORADJUST_CHECKSIZE), r.dark) << std::hex << r.colour << ": the rows alternate";
  }
  // A slider moved by the user repaints it too.
  Object* alpha = coloradjustslider(ca, 3);
  press(win, rightend(alpha), middle(alpha));
  release(win, rightend(alpha), middle(alpha));
  EXPECT_EQ(pixel(win, dx, y), 0xFFFFFFFFu);
}

// The sliders are in the cycle chain in order; cursor keys on the active one change the colour,
// with notification.
TEST_F(Coloradjust, TheKeyboardReachesEverySlider) {
  open(MUI_NewObject(MUIC_Coloradjust, MUIA_Coloradjust_ARGB, 0xFF102030, TAG_DONE));
  watch(ca, MUIA_Coloradjust_ARGB);
  for (int i = 0; i < 4; ++i) {
    tab(win);
    ASSERT_EQ(get(win, MUIA_Window_ActiveObject), IPTR(coloradjustslider(ca, i))) << i;
  }
  tab(win, true);
  tab(win, true);
  ASSERT_EQ(get(win, MUIA_Window_ActiveObject), IPTR(coloradjustslider(ca, 1)));
  notifytrace trace;
  rawkey(win, RAWKEY_RIGHT);
  EXPECT_EQ(argb(), 0xFF102130u);
  EXPECT_EQ(values(trace, ca, MUIA_Coloradjust_ARGB), (std::vector<IPTR>{0xFF102130}));
}

// A subclass (as a colour-drop adjuster is) gets its own tags through OM_NEW, and drops reach it;
// what it sets moves the sliders like any set.
constexpr ULONG TAG_KIND = TAG_USER | 0x4B01;
struct dropdata {
  IPTR kind;
};
IPTR dropdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) INST_DATA<dropdata>(cl, o)->kind = GetTagData(TAG_KIND, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList);
      return IPTR(o);
    }
    case OM_GET:
      if (reinterpret_cast<opGet*>(msg)->opg_AttrID == TAG_KIND)
        return *reinterpret_cast<opGet*>(msg)->opg_Storage = INST_DATA<dropdata>(cl, obj)->kind, TRUE;
      break;
    case MUIM_DragQuery: return 1;
    case MUIM_DragDrop: {
      const ULONG c = 0x00123456;
      const ULONG rgb[3] = {(c >> 16 & 0xFF) * 0x01010101u, (c >> 8 & 0xFF) * 0x01010101u, (c & 0xFF) * 0x01010101u};
      SetAttrs(obj, MUIA_Coloradjust_RGB, IPTR(rgb), TAG_DONE);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Coloradjust, ASubclassPassesItsTagsAndTakesDrops) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Coloradjust, nullptr, sizeof(dropdata), dropdispatch);
  ASSERT_TRUE(mcc);
  Object* source = MUI_NewObject(MUIC_Rectangle, MUIA_Draggable, TRUE, MUIA_FixHeight, 10, TAG_DONE);
  open(NewObject(mcc->mcc_Class, nullptr, TAG_KIND, 7, MUIA_Dropable, TRUE, MUIA_Coloradjust_ARGB, 0x80FFFFFF,
                 TAG_DONE),
       source);
  EXPECT_EQ(get(ca, TAG_KIND), 7u);
  EXPECT_EQ(shown(3), 0x80);
  ASSERT_TRUE(coloradjustslider(ca, 0)) << "the parts are found through a subclass";
  watch(ca, MUIA_Coloradjust_RGB);
  notifytrace trace;
  Object* sw = coloradjustswatch(ca);
  ASSERT_TRUE(drag(source, ca, _mleft(sw) + 2, _mtop(sw) + 2));
  EXPECT_EQ(argb(), 0x80123456u) << "a drop sets the components, alpha stays";
  EXPECT_EQ((std::vector<LONG>{shown(0), shown(1), shown(2), shown(3)}), (std::vector<LONG>{0x12, 0x34, 0x56, 0x80}));
  EXPECT_EQ(values(trace, ca, MUIA_Coloradjust_RGB).size(), 1u);
  // A slider moved afterwards reaches the subclass's object through its dispatcher.
  Object* red = coloradjustslider(ca, 0);
  click(red);
  EXPECT_NE(shown(0), 0x12);
  EXPECT_EQ(argb() >> 16 & 0xFF, ULONG(shown(0)));
  MUI_DisposeObject(win);
  win = nullptr;
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

// Any object of the adjuster that cannot be made fails the creation with nothing left over.
TEST_F(Coloradjust, AFailedPartFailsTheCreationCleanly) {
  const ULONG before = muiobjects();
  int failures = 0;
  for (uint64_t n = 1; n < 200; ++n) {
    platform::failnth("NewObject", n);
    Object* o = MUI_NewObject(MUIC_Coloradjust, MUIA_Coloradjust_ARGB, 0x80123456, TAG_DONE);
    platform::clearfaults();
    if (o) {
      EXPECT_EQ(ULONG(get(o, MUIA_Coloradjust_ARGB)), 0x80123456u);
      MUI_DisposeObject(o);
      break;
    }
    ++failures;
    EXPECT_EQ(muiobjects(), before) << "failing object " << n;
  }
  EXPECT_GE(failures, 11) << "four labels, four sliders, the grid, the swatch and the adjuster";
  EXPECT_EQ(muiobjects(), before);
}

}  // namespace
