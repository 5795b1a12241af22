// Files dropped on an app window reach MUI as MUIA_AppMessage during the application's input round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/mui/application.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/workbench/workbench.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

// What one MUIA_AppMessage notification saw while it ran.
struct received {
  Object* at;
  AppMessage* msg;
  std::vector<std::string> paths;  // NameFromLock + AddPart of every argument
  size_t inflight;                 // messages not yet replied while the hook ran
};

// Hook entry for MUIM_CallHook. The first entry of args is the notification's trigger value, here
// the AppMessage pointer.
IPTR record(Hook* h, APTR obj, APTR args) {
  auto* am = reinterpret_cast<AppMessage*>(reinterpret_cast<IPTR*>(args)[0]);
  // The count of unreplied messages is taken now, while the hook runs; afterwards it would no
  // longer show whether the reply came too early.
  received r{static_cast<Object*>(obj), am, {}, platform::appmessagesinflight()};
  // A null message is recorded too, with no paths.
  for (LONG i = 0; am && i < am->am_NumArgs; ++i) {
    char path[500];
    // The lock gives the drawer and AddPart appends the name: SYS:Brushes and a.png become
    // SYS:Brushes/a.png. An argument that fails either call is left out.
    if (NameFromLock(am->am_ArgList[i].wa_Lock, path, sizeof path) && AddPart(path, am->am_ArgList[i].wa_Name, sizeof path))
      r.paths.push_back(path);
  }
  // h_Data holds the fixture's seen vector, set in SetUp.
  static_cast<std::vector<received>*>(h->h_Data)->push_back(r);
  return 0;
}

class AppMessages : public platformtest {
 public:
  void SetUp() override {
    platformtest::SetUp();
    // The files have to exist, because a drop leaves out missing ones.
    for (const char* f : {"SYS:Brushes/a.png", "SYS:Brushes/b.png"}) ASSERT_TRUE(writefile(f, "x"));
    hook.h_Entry = record;
    hook.h_Data = &seen;
  }

  // A window 200 x 100: a target on the left half (it listens to MUIA_AppMessage), a plain
  // area on the right; the window listens too.
  void build(bool appwindow) {
    target = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    beside = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    // With spacing and inner margins at 0, the two equal children split the 200 pixels exactly:
    // the target covers x 0 to 99 and the plain area starts at 100.
    Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_InnerLeft, 0,
                                 MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_Group_Child, target,
                                 MUIA_Group_Child, beside, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_AppWindow, appwindow, MUIA_Window_Borderless, TRUE,
                        MUIA_Window_Width, 200, MUIA_Window_Height, 100, MUIA_Window_RootObject, root, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
    ASSERT_NE(app, nullptr);
    // Both objects call the same hook, so the recorded at field tells which of them was notified.
    for (Object* o : {target, win})
      DoMethod(o, MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook, &hook,
               MUIV_TriggerValue);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(get(win, MUIA_Window_Open));
  }
  void TearDown() override {
    MUI_DisposeObject(app);
    EXPECT_EQ(muiobjects(), 0u);
    // Checked after the application is gone, so drops still waiting at that point must have been
    // replied as well.
    EXPECT_EQ(platform::appmessagesinflight(), 0u) << "every drop was replied";
    platformtest::TearDown();
  }

  // A member, because the notifications keep its address for as long as the objects exist.
  Hook hook{};
  std::vector<received> seen;
  Object *app = nullptr, *win = nullptr, *target = nullptr, *beside = nullptr;
};

TEST_F(AppMessages, ADropGoesToTheTargetUnderItOrElseToTheWindow) {
  build(true);
  // The cases below depend on this edge: x = 99 is the target's last column and x = 100 lies
  // beside it.
  ASSERT_EQ(boxof(target), (box{0, 0, 100, 100}));
  struct {
    LONG x, y;
    // A pointer to member, so that the table names the expected object and this->* looks it up in
    // the fixture.
    Object* AppMessages::*expect;
  } const cases[] = {
      {10, 50, &AppMessages::target},
      {99, 99, &AppMessages::target},
      {100, 0, &AppMessages::win},  // on the plain area beside the target
      {150, 50, &AppMessages::win},
  };
  for (const auto& c : cases) {
    // Each case must see its own drop alone.
    seen.clear();
    ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "a.png"}}, c.x, c.y));
    EXPECT_TRUE(seen.empty()) << "nothing before the input round";
    inputround(app);
    ASSERT_EQ(seen.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(seen[0].at, this->*c.expect) << c.x << "," << c.y;
    EXPECT_EQ(seen[0].msg->am_MouseX, c.x);
    EXPECT_EQ(seen[0].inflight, 1u) << "the message is replied only after the notification";
    EXPECT_EQ(platform::appmessagesinflight(), 0u);
  }
}

TEST_F(AppMessages, SeveralFilesArriveInOneMessageWithLocksAndNames) {
  build(true);
  ULONG sigs = 0;
  DoMethod(app, MUIM_Application_NewInput, &sigs);
  // Clears the loop's signals, so that a bit found set after the drop was set by the drop.
  SetSignal(0, sigs);
  ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "a.png"}, {"SYS:Brushes", "gone.png"}, {"SYS:Brushes", "b.png"}}, 20, 20));
  // SetSignal with a zero mask reads the signals without changing them.
  EXPECT_NE(SetSignal(0, 0) & sigs, 0u) << "a drop wakes the application's loop";
  inputround(app);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].at, target);
  EXPECT_EQ(seen[0].msg->am_Type, AMTYPE_APPWINDOW);
  // Three files were dropped, but gone.png was never written.
  EXPECT_EQ(seen[0].msg->am_NumArgs, 2) << "a missing file is left out";
  EXPECT_EQ(seen[0].paths, (std::vector<std::string>{"SYS:Brushes/a.png", "SYS:Brushes/b.png"}));

  // Two drops before one round: both are handed out, in order.
  seen.clear();
  ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "b.png"}}, 20, 20));
  ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "a.png"}}, 150, 20));
  inputround(app);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].paths, (std::vector<std::string>{"SYS:Brushes/b.png"}));
  // x = 150 is on the right half, which has no listener of its own, so the window gets it.
  EXPECT_EQ(seen[1].at, win);
}

TEST_F(AppMessages, AWindowThatIsNoAppWindowGetsNothing) {
  build(false);
  EXPECT_FALSE(dropfiles(win, {{"SYS:Brushes", "a.png"}}, 10, 10));
  auto* iw = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  ASSERT_NE(iw, nullptr);
  // Goes past the MUI helper straight to the system window, showing that the window was not
  // registered at all.
  EXPECT_FALSE(platform::dropicons(iw, {{"SYS:Brushes", "a.png"}}, 10, 10)) << "not registered with workbench";
  inputround(app);
  EXPECT_TRUE(seen.empty());
}

TEST_F(AppMessages, ClosingWithADropWaitingRepliesItAndReopeningRegistersAgain) {
  build(true);
  ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "a.png"}}, 10, 10));
  set(win, MUIA_Window_Open, FALSE);
  // No round ran in between, so it was the close itself that replied the waiting message.
  EXPECT_EQ(platform::appmessagesinflight(), 0u);
  EXPECT_FALSE(dropfiles(win, {{"SYS:Brushes", "a.png"}}, 10, 10)) << "closed";
  set(win, MUIA_Window_Open, TRUE);
  inputround(app);
  EXPECT_TRUE(seen.empty()) << "the old drop went with the close";
  // A fresh drop arrives again, so reopening registered the window anew.
  ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "a.png"}}, 10, 10));
  inputround(app);
  EXPECT_EQ(seen.size(), 1u);
}

// A drop whose notification closes and disposes the window (a dialog that goes away) is still
// replied, and the round stops handing out messages of the gone window.
TEST_F(AppMessages, ANotificationMayDisposeTheWindow) {
  build(true);
  Hook closer{};
  closer.h_Entry = [](Hook* h, APTR, APTR) -> IPTR {
    auto* t = static_cast<AppMessages*>(h->h_Data);
    // The window leaves the application before it is disposed of, so the application keeps no link
    // to it and TearDown can dispose of the rest.
    DoMethod(t->app, OM_REMMEMBER, t->win);
    MUI_DisposeObject(t->win);
    t->win = nullptr;
    return 0;
  };
  closer.h_Data = this;
  // Comes on top of the notification from build, which still records the first drop.
  DoMethod(target, MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, MUIV_Notify_Self, 2, MUIM_CallHook, &closer);
  ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "a.png"}}, 10, 10));
  // Waits behind the first drop, whose notification removes the window before this one's turn.
  ASSERT_TRUE(dropfiles(win, {{"SYS:Brushes", "b.png"}}, 10, 10));
  inputround(app);
  // One entry: the second message was not handed to an object that is gone.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(win, nullptr);
  EXPECT_EQ(platform::appmessagesinflight(), 0u) << "the second drop was replied when the window closed";
}

}  // namespace
