#include <gtest/gtest.h>

#include "platform/mui/classes.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Balance : public platformtest {};

// Two rectangles with a balance between them, side by side or stacked; the window is
// 206 pixels along the group (100 + 6 + 100).
struct balanced {
  Object *a, *bal, *b, *win;
  bool horiz;
  balanced(bool h, LONG minb = 0) : horiz(h) {
    a = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    bal = MUI_NewObject(MUIC_Balance, TAG_DONE);
    if (minb) {
      b = MUI_NewObject(MUIC_Rectangle, MUIA_InnerLeft, minb / 2, MUIA_InnerRight, minb - minb / 2, MUIA_InnerTop,
                        minb / 2, MUIA_InnerBottom, minb - minb / 2, TAG_DONE);
    } else {
      b = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    }
    Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, h, MUIA_Group_Spacing, 0, MUIA_Group_Child, a,
                              MUIA_Group_Child, bal, MUIA_Group_Child, b, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, h ? 206 : 40,
                        MUIA_Window_Height, h ? 40 : 206, MUIA_Window_RootObject, g, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  }
  ~balanced() { MUI_DisposeObject(win); }
  LONG size(Object* o) const { return horiz ? boxof(o).width : boxof(o).height; }
  // Press on the balance, move by delta along the group, release there.
  void drag(LONG delta) {
    const box k = boxof(bal);
    const LONG x = k.left + k.width / 2, y = k.top + k.height / 2;
    press(win, x, y);
    moveto(win, horiz ? x + delta / 2 : x, horiz ? y : y + delta / 2);
    release(win, horiz ? x + delta : x, horiz ? y : y + delta);
  }
};

TEST_F(Balance, DraggingMovesTheBorderBetweenItsNeighbours) {
  struct drag {
    bool horiz;
    LONG minb, delta, a, b;
  };
  const drag drags[] = {
      {true, 0, 30, 130, 70},    {true, 0, -40, 60, 140},  {true, 0, -150, 0, 200},  // clamped at 0
      {false, 0, 25, 125, 75},   {false, 0, -60, 40, 160}, {true, 50, 80, 150, 50},  // b keeps its minimum
      {false, 50, 80, 150, 50},
  };
  for (const drag& d : drags) {
    balanced w(d.horiz, d.minb);
    ASSERT_EQ(w.size(w.a), 100);
    ASSERT_EQ(w.size(w.bal), 6);
    w.drag(d.delta);
    EXPECT_EQ(w.size(w.a), d.a) << d.horiz << " " << d.delta;
    EXPECT_EQ(w.size(w.b), d.b) << d.horiz << " " << d.delta;
    EXPECT_EQ(w.size(w.a) + w.size(w.bal) + w.size(w.b), 206);
    // The weights along the group move, keeping their sum; the others stay.
    const ULONG along = d.horiz ? MUIA_HorizWeight : MUIA_VertWeight, across = d.horiz ? MUIA_VertWeight : MUIA_HorizWeight;
    EXPECT_EQ(get(w.a, along) + get(w.b, along), 200u);
    EXPECT_EQ(LONG(get(w.a, along)), d.a) << "the sizes follow the weights";
    EXPECT_EQ(get(w.a, across), 100u);
    EXPECT_EQ(get(w.b, across), 100u);
  }
}

TEST_F(Balance, ItLiesAcrossItsGroupWithAGrooveAndAGrip) {
  // Side by side it stands upright, the group's full height; stacked it lies across the full
  // width. A groove runs along its middle, and a raised grip sits in the middle of the groove.
  for (bool horiz : {true, false}) {
    balanced w(horiz);
    const box k = boxof(w.bal);
    EXPECT_EQ(k, horiz ? (box{100, 0, 6, 40}) : (box{0, 100, 40, 6})) << horiz;
    // Along the groove, clear of the grip (8..31): a dark line and a light one beside it.
    for (LONG along : {0, 4, 35, 39}) {
      const LONG x = horiz ? k.left + 2 : along, y = horiz ? along : k.top + 2;
      EXPECT_EQ(pixel(w.win, x, y), LOOK_SHADOW) << horiz << " " << along;
      EXPECT_EQ(pixel(w.win, horiz ? x + 1 : x, horiz ? y : y + 1), LOOK_SHINE) << horiz << " " << along;
    }
    // The grip's raised corners.
    EXPECT_EQ(pixel(w.win, horiz ? k.left : 8, horiz ? 8 : k.top), LOOK_SHINE) << horiz;
    EXPECT_EQ(pixel(w.win, horiz ? k.left + 5 : 31, horiz ? 31 : k.top + 5), LOOK_SHADOW) << horiz;
  }
}

TEST_F(Balance, APressOutsideTheBalanceIsNotADrag) {
  balanced w(true);
  press(w.win, 10, 10);
  moveto(w.win, 60, 10);
  release(w.win, 60, 10);
  EXPECT_EQ(w.size(w.a), 100);
  EXPECT_EQ(get(w.a, MUIA_HorizWeight), 100u);
}

}  // namespace
