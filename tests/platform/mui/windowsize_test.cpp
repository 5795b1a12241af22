// A Window.mui whose intuition window changes size lays its root out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class WindowSize : public platformtest {};

constexpr ULONG RED = 0xFFFF0000;
using told_t = std::pair<LONG, LONG>;  // how often an attribute notified, and its last value

TEST_F(WindowSize, ANewSizeLaysTheRootOutWithinItsLimits) {
  // A stretchy red bar and a fixed square side by side: the row is 20 pixels high at most.
  Object* bar = MUI_NewObject(MUIC_Rectangle, MUIA_Background, "2:ffffffff,00000000,00000000", MUIA_FixHeight, 20,
                              TAG_DONE);
  Object* square = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 20, MUIA_FixHeight, 20, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, bar, MUIA_Group_Child, square,
                               TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "sized", MUIA_Window_Width, 120,
                              MUIA_Window_RootObject, root, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  ASSERT_TRUE(app);
  set(win, MUIA_Window_Open, TRUE);
  auto* iwin = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  ASSERT_NE(iwin, nullptr);
  inputround(app);
  const LONG w0 = LONG(get(win, MUIA_Window_Width)), h0 = LONG(get(win, MUIA_Window_Height));
  ASSERT_EQ(w0, iwin->GZZWidth);
  const box bar0 = boxof(bar);
  // The window's limits follow the root's; lifted, the window may be sized past them and the root
  // stays within its own.
  ASSERT_TRUE(WindowLimits(iwin, 1, 1, ~0u, ~0u));

  notifytrace trace;
  auto told = [&](ULONG attr) {
    LONG n = 0, last = -1;
    for (const notifyevent& e : trace.events())
      if (e.source == win && e.attr == attr) ++n, last = LONG(e.value);
    return told_t{n, last};
  };
  DoMethod(win, MUIM_Notify, MUIA_Window_Width, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, MUIA_UserData,
           MUIV_TriggerValue);
  DoMethod(win, MUIM_Notify, MUIA_Window_Height, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, MUIA_ObjectID,
           MUIV_TriggerValue);

  // Wider and taller: the bar takes the new width, the row keeps its maximum height.
  ChangeWindowBox(iwin, iwin->LeftEdge + 5, iwin->TopEdge, iwin->Width + 100, iwin->Height + 40);
  inputround(app);
  EXPECT_EQ(LONG(get(win, MUIA_Window_Width)), w0 + 100);
  EXPECT_EQ(LONG(get(win, MUIA_Window_Height)), h0 + 40);
  ASSERT_LT(_maxheight(root), h0 + 40);
  EXPECT_EQ(boxof(root), (box{iwin->BorderLeft, iwin->BorderTop, w0 + 100, _maxheight(root)}));
  EXPECT_EQ(boxof(bar).width, bar0.width + 100);
  EXPECT_EQ(_right(square), _right(root)) << "the square moved along to the new right edge";
  EXPECT_EQ(_width(square), 20);
  // Drawn again: the bar's new part is red, the room below the row is window background.
  EXPECT_EQ(pixel(win, _right(bar) - 1, _top(bar) + 5), RED);
  EXPECT_EQ(pixel(win, _left(bar) + 5, _bottom(root) + 10), LOOK_BACKGROUND);
  EXPECT_EQ(told(MUIA_Window_Width), (told_t{1, w0 + 100}));
  EXPECT_EQ(told(MUIA_Window_Height), (told_t{1, h0 + 40}));

  // Only the height changes: only the height notifies.
  trace.clear();
  SizeWindow(iwin, 0, -10);
  inputround(app);
  EXPECT_EQ(told(MUIA_Window_Width).first, 0);
  EXPECT_EQ(told(MUIA_Window_Height), (told_t{1, h0 + 30}));
  EXPECT_EQ(LONG(get(win, MUIA_ObjectID)), h0 + 30);

  // Narrower than the row can be: the root stays at its minimum, the window reads its own size.
  trace.clear();
  SizeWindow(iwin, -(w0 + 100 - 5), 0);
  inputround(app);
  EXPECT_EQ(LONG(get(win, MUIA_Window_Width)), 5);
  EXPECT_EQ(told(MUIA_Window_Width), (told_t{1, 5}));
  EXPECT_EQ(LONG(get(win, MUIA_UserData)), 5);
  EXPECT_EQ(_width(root), _minwidth(root));
  EXPECT_GT(_minwidth(root), 5);

  // Closing and opening again starts from the size the window last had, within the limits.
  set(win, MUIA_Window_Open, FALSE);
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(LONG(get(win, MUIA_Window_Width)), _minwidth(root));
  MUI_DisposeObject(app);
}

TEST_F(WindowSize, TheSizeGadgetResizesWithinTheContentsLimitsAndTheRootFollows) {
  // A stretchy bar over a fixed square: at least 20 pixels wide, exactly 40 high inside.
  Object* bar = MUI_NewObject(MUIC_Rectangle, MUIA_Background, "2:ffffffff,00000000,00000000", MUIA_FixHeight, 20,
                              TAG_DONE);
  Object* square = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 20, MUIA_FixHeight, 20, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, MUIA_InnerLeft, 0, MUIA_InnerRight, 0,
                               MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_Group_Child, bar, MUIA_Group_Child,
                               square, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "gadget", MUIA_Window_Width, 100,
                              MUIA_Window_RootObject, root, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  ASSERT_TRUE(app);
  set(win, MUIA_Window_Open, TRUE);
  auto* iwin = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  ASSERT_NE(iwin, nullptr);
  inputround(app);
  ASSERT_TRUE(iwin->Flags & WFLG_SIZEGADGET);
  const LONG bw = iwin->BorderLeft + iwin->BorderRight, bh = iwin->BorderTop + iwin->BorderBottom;
  EXPECT_EQ(iwin->MinWidth, _minwidth(root) + bw);
  EXPECT_EQ(iwin->MinHeight, _minheight(root) + bh);
  EXPECT_EQ(iwin->MaxHeight, _maxheight(root) + bh) << "the column cannot grow taller than its fixed parts";
  EXPECT_EQ(iwin->MaxWidth, 0xFFFF) << "the bar stretches without end";

  // A drag of the gadget by (dx, dy): the window follows within the contents' limits.
  auto drag = [&](LONG dx, LONG dy) {
    const LONG x = iwin->LeftEdge + iwin->Width - 2, y = iwin->TopEdge + iwin->Height - 2;
    platform::movepointer(x, y);
    platform::pressbutton(IECODE_LBUTTON);
    platform::movepointer(x + dx / 2, y + dy / 2);
    platform::movepointer(x + dx, y + dy);
    platform::releasebutton(IECODE_LBUTTON);
    inputround(app);
  };
  const LONG w0 = iwin->Width, h0 = iwin->Height;
  drag(60, 30);
  EXPECT_EQ(iwin->Width, w0 + 60);
  EXPECT_EQ(iwin->Height, h0) << "no taller than the contents' maximum";
  EXPECT_EQ(LONG(get(win, MUIA_Window_Width)), w0 + 60 - bw);
  EXPECT_EQ(_width(bar), w0 + 60 - bw) << "laid out anew in the new width";
  EXPECT_EQ(pixel(win, _right(bar) - 1, _top(bar) + 5), RED) << "and drawn again";
  drag(-500, 0);
  EXPECT_EQ(iwin->Width, _minwidth(root) + bw) << "no narrower than the contents' minimum";
  EXPECT_EQ(_width(bar), _minwidth(root));
  MUI_DisposeObject(app);
}

}  // namespace
