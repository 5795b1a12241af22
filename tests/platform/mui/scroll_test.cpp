#include <gtest/gtest.h>

#include "platform/mui/classes.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Scrolling : public platformtest {};

// 300 x 200 contents in a 50 x 40 window: the scrollers take 8 pixels right and below, so 42 x 32
// of the contents show.
struct scrollwindow {
  Object *big, *virt, *scroll, *win, *vprop = nullptr, *hprop = nullptr;
  scrollwindow() {
    big = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 300, MUIA_FixHeight, 200, TAG_DONE);
    virt = MUI_NewObject(MUIC_Virtgroup, MUIA_Group_Child, big, TAG_DONE);
    scroll = MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_Contents, virt, MUIA_Scrollgroup_UseWinBorder, FALSE,
                           TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 50, MUIA_Window_Height, 40,
                        MUIA_Window_RootObject, scroll, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
    // The props: the second child of the first row, and the second child of the group.
    std::vector<Object*> k = children(scroll);
    if (k.size() == 2) {
      hprop = k[1];
      std::vector<Object*> row = children(k[0]);
      if (row.size() == 2) vprop = row[1];
    }
  }
  ~scrollwindow() { MUI_DisposeObject(win); }
};

TEST_F(Scrolling, ScrollersFollowTheVirtualGroupAndDriveIt) {
  scrollwindow w;
  ASSERT_TRUE(w.vprop && w.hprop);
  EXPECT_EQ(get(w.scroll, MUIA_Scrollgroup_Contents), IPTR(w.virt));
  EXPECT_EQ(boxof(w.vprop), (box{42, 0, 8, 32}));
  EXPECT_EQ(boxof(w.hprop), (box{0, 32, 50, 8}));
  EXPECT_EQ(get(w.vprop, MUIA_Prop_Entries), 200u);
  EXPECT_EQ(get(w.vprop, MUIA_Prop_Visible), 32u);
  EXPECT_EQ(get(w.hprop, MUIA_Prop_Entries), 300u);
  EXPECT_EQ(get(w.hprop, MUIA_Prop_Visible), 42u);
  // Scrolling the group moves the scroller; moving the scroller scrolls the group; both clamp.
  struct step {
    Object* scrollwindow::*target;
    ULONG attr;
    IPTR value;
    LONG left, top;
  };
  const step steps[] = {
      {&scrollwindow::virt, MUIA_Virtgroup_Top, 50, 0, 50},
      {&scrollwindow::vprop, MUIA_Prop_First, 1000, 0, 168},  // 200 - 32
      {&scrollwindow::hprop, MUIA_Prop_First, 100, 100, 168},
      {&scrollwindow::virt, MUIA_Virtgroup_Left, 999, 258, 168},  // 300 - 42
  };
  for (const step& s : steps) {
    set(w.*s.target, s.attr, s.value);
    EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), IPTR(s.left));
    EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Top), IPTR(s.top));
    EXPECT_EQ(get(w.hprop, MUIA_Prop_First), IPTR(s.left));
    EXPECT_EQ(get(w.vprop, MUIA_Prop_First), IPTR(s.top));
    EXPECT_EQ(boxof(w.big), (box{-s.left, -s.top, 300, 200}));
  }
}

TEST_F(Scrolling, DraggingAKnobScrolls) {
  scrollwindow w;
  ASSERT_TRUE(w.hprop);
  const box h = boxof(w.hprop);
  // Pressing at the track's end puts the knob there; dragging back to the start returns to 0.
  press(w.win, h.left + h.width - 1, h.top + 4);
  EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), 258u);
  moveto(w.win, h.left + h.width / 2, h.top + 20);  // off the track: still dragging
  const LONG mid = LONG(get(w.virt, MUIA_Virtgroup_Left));
  EXPECT_GT(mid, 100);
  EXPECT_LT(mid, 160);
  release(w.win, h.left, h.top + 4);
  EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), 0u);
  moveto(w.win, h.left + h.width - 1, h.top + 4);  // released: no more dragging
  EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), 0u);
  // The knob is drawn raised on a grey track: its first pixel is light, the track's end grey.
  EXPECT_EQ(pixel(w.win, h.left, h.top), LOOK_SHINE);
  EXPECT_EQ(pixel(w.win, h.left + h.width - 1, h.top + 4), LOOK_GHOST);
}

}  // namespace
