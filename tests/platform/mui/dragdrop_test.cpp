#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mui/drag.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

// What the targets were sent, in order: "query <target>" and "drop <target> x y".
std::vector<std::string> calls;

// A target that accepts when its user data is 1 and records what it is asked.
IPTR targetdispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  if (msg->MethodID != MUIM_DragQuery && msg->MethodID != MUIM_DragDrop) return DoSuperMethodA(cl, obj, msg);
  const std::string name = get(obj, MUIA_UserData) == 1 ? "yes" : "no";
  if (msg->MethodID == MUIM_DragQuery) {
    calls.push_back("query " + name);
    return name == "yes" ? MUIV_DragQuery_Accept : MUIV_DragQuery_Refuse;
  }
  if (msg->MethodID == MUIM_DragDrop) {
    calls.push_back("drop " + name + " " + std::to_string(LONG(w[2])) + " " + std::to_string(LONG(w[3])));
    return 0;
  }
  return DoSuperMethodA(cl, obj, msg);
}

// One row: a relverify source that can be dragged, an accepting and a refusing target, a plain
// area; each 40 x 20.
class DragDrop : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    calls.clear();
    mcc = MUI_CreateCustomClass(nullptr, MUIC_Rectangle, nullptr, 0, targetdispatch);
    source = MUI_NewObject(MUIC_Rectangle, MUIA_Draggable, TRUE, MUIA_InputMode, MUIV_InputMode_RelVerify,
                           MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE);
    yes = NewObject(mcc->mcc_Class, nullptr, MUIA_Dropable, TRUE, MUIA_UserData, 1, MUIA_FixWidth, 40, TAG_DONE);
    no = NewObject(mcc->mcc_Class, nullptr, MUIA_Dropable, TRUE, MUIA_UserData, 2, MUIA_FixWidth, 40, TAG_DONE);
    plain = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 40, TAG_DONE);
    Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, source,
                                MUIA_Group_Child, yes, MUIA_Group_Child, no, MUIA_Group_Child, plain, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, row, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
    DoMethod(source, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_UserData, 99);
  }
  void TearDown() override {
    MUI_DisposeObject(win);
    EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
    EXPECT_EQ(muiobjects(), 0u);
    platformtest::TearDown();
  }
  bool clicked() { return get(source, MUIA_UserData) == 99; }

  MUI_CustomClass* mcc = nullptr;
  Object *source = nullptr, *yes = nullptr, *no = nullptr, *plain = nullptr, *win = nullptr;
};

TEST_F(DragDrop, PressMoveReleaseDropsOnlyOnAnAcceptingTarget) {
  struct gesture {
    const char* name;
    Object* over;  // where the release happens
    std::vector<std::string> calls;
  };
  const std::vector<gesture> table = {
      {"accepting", yes, {"query yes", "drop yes 50 7"}},
      {"refusing", no, {"query no"}},
      {"no target", plain, {}},
  };
  for (const gesture& g : table) {
    calls.clear();
    const LONG x = _left(g.over) + 10, y = 7;
    press(win, 20, 10);
    moveto(win, 30, 10);  // past the threshold, still over the source: nothing to ask
    EXPECT_TRUE(windowdrag(win)->active) << g.name;
    EXPECT_FALSE(get(source, MUIA_Selected)) << g.name << ": a drag is no press";
    moveto(win, x, y);
    moveto(win, x + 1, y);  // the same target is asked once
    release(win, x, y);
    EXPECT_EQ(calls, g.calls) << g.name;
    EXPECT_FALSE(clicked()) << g.name << ": the release after a drag is no click";
    EXPECT_FALSE(windowdrag(win)->source) << g.name;
  }
}

TEST_F(DragDrop, TheTargetIsAskedAsThePointerReachesIt) {
  // Over the refusing target, then onto the accepting one, and the release drops there.
  press(win, 20, 10);
  moveto(win, _left(no) + 5, 10);
  EXPECT_EQ(calls, (std::vector<std::string>{"query no"}));
  moveto(win, _left(yes) + 5, 10);
  release(win, _left(yes) + 6, 11);
  EXPECT_EQ(calls, (std::vector<std::string>{"query no", "query yes", "drop yes 46 11"}));
  // A release onto a target without a move there first still asks it.
  calls.clear();
  press(win, 20, 10);
  moveto(win, 20, 16);
  release(win, _left(yes) + 1, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"query yes", "drop yes 41 2"}));
}

TEST_F(DragDrop, AShortMoveStaysAClick) {
  press(win, 20, 10);
  moveto(win, 20 + MUI_DRAG_THRESHOLD, 10 - MUI_DRAG_THRESHOLD);
  EXPECT_TRUE(get(source, MUIA_Selected));
  release(win, 20 + MUI_DRAG_THRESHOLD, 10 - MUI_DRAG_THRESHOLD);
  EXPECT_TRUE(clicked());
  EXPECT_TRUE(calls.empty());
  // The driver's drag takes the same path, so it never clicks.
  set(source, MUIA_UserData, 0);
  EXPECT_TRUE(drag(source, yes, _left(yes) + 2, 3));
  EXPECT_EQ(calls, (std::vector<std::string>{"query yes", "drop yes 42 3"}));
  EXPECT_FALSE(clicked());
}

TEST_F(DragDrop, AHiddenSourceEndsTheDrag) {
  // The source going away (hidden here, with the window) ends the drag: the release drops nothing.
  press(win, 20, 10);
  moveto(win, _left(yes) + 5, 10);
  set(win, MUIA_Window_Open, FALSE);
  set(win, MUIA_Window_Open, TRUE);
  calls.clear();
  release(win, _left(yes) + 5, 10);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(windowdrag(win)->source);
}

}  // namespace
