/*
 * Opens real windows and checks two things the window class owes its contents and its neighbours:
 * an object can reach its screen while it is set up and measured, and one window at a time is
 * active. The first test puts an object of a custom class, whose dispatcher records what it sees,
 * at the root of a window. The second hangs two windows under one application, moves activation
 * between them and calls inputround before it reads the attributes back.
 */
#include <gtest/gtest.h>

#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class WindowScreen : public platformtest {};

// What an object saw of its screen in Setup and AskMinMax.
struct seen {
  Screen* atsetup = nullptr;
  Screen* atminmax = nullptr;
};

// Finds its record by way of cl_UserData, which leads to the MUI_CustomClass, whose mcc_UserData
// holds the seen. While that is still null the methods work as usual and nothing is recorded.
IPTR recorderdispatch(IClass* cl, Object* obj, Msg msg) {
  auto* mcc = reinterpret_cast<MUI_CustomClass*>(cl->cl_UserData);
  auto* s = mcc ? reinterpret_cast<seen*>(mcc->mcc_UserData) : nullptr;
  if (msg->MethodID == MUIM_Setup) {
    IPTR ok = DoSuperMethodA(cl, obj, msg);
    if (s) s->atsetup = _screen(obj);
    return ok;
  }
  if (msg->MethodID == MUIM_AskMinMax) {
    // The superclass goes first, since MinHeight is added to below and must already hold Area's
    // own value.
    IPTR r = DoSuperMethodA(cl, obj, msg);
    if (s) s->atminmax = _screen(obj);
    // The screenbar button sizes itself from its screen's bar.
    if (Screen* scr = _screen(obj)) reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo->MinHeight += scr->BarHeight + 1;
    return r;
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(WindowScreen, ObjectsKnowTheirScreenInSetupAndAskMinMax) {
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_NE(scr, nullptr);
  seen s;
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, recorderdispatch);
  ASSERT_NE(mcc, nullptr);
  // Set before NewObject, so every method the object receives finds the record.
  mcc->mcc_UserData = &s;
  Object* obj = NewObject(mcc->mcc_Class, nullptr, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, obj, TAG_DONE);
  ASSERT_NE(win, nullptr);
  set(win, MUIA_Window_Open, TRUE);
  // The window names no screen, so it opens on the default public screen, the one locked above.
  EXPECT_EQ(s.atsetup, scr);
  EXPECT_EQ(s.atminmax, scr);
  EXPECT_GE(LONG(get(win, MUIA_Window_Height)), scr->BarHeight + 1);
  set(win, MUIA_Window_Open, FALSE);
  // The window takes its root object with it. This has to come before the class is deleted, which
  // fails while objects of it exist.
  MUI_DisposeObject(win);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
  UnlockPubScreen(nullptr, scr);
}

TEST_F(WindowScreen, ActivatingOneWindowDeactivatesTheOther) {
  auto box = [] { return MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE); };
  Object* w1 = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "one", MUIA_Window_RootObject, box(), TAG_DONE);
  Object* w2 = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "two", MUIA_Window_RootObject, box(), TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, w1, MUIA_Application_Window, w2, TAG_DONE);
  ASSERT_NE(app, nullptr);
  set(w1, MUIA_Window_Open, TRUE);
  set(w2, MUIA_Window_Open, TRUE);
  inputround(app);
  ASSERT_EQ(get(w1, MUIA_Window_Activate), 0u);
  // The window opened last holds the activation.
  ASSERT_EQ(get(w2, MUIA_Window_Activate), 1u);
  set(w1, MUIA_Window_Activate, TRUE);
  inputround(app);
  EXPECT_EQ(get(w1, MUIA_Window_Activate), 1u);
  EXPECT_EQ(get(w2, MUIA_Window_Activate), 0u) << "only one window is active";
  EXPECT_EQ(platform::intuitionbase()->ActiveWindow, reinterpret_cast<Window*>(get(w1, MUIA_Window_Window)));
  // Each intuition window leads back to the object that opened it.
  EXPECT_EQ(windowobject(reinterpret_cast<Window*>(get(w1, MUIA_Window_Window))), w1);
  EXPECT_EQ(windowobject(reinterpret_cast<Window*>(get(w2, MUIA_Window_Window))), w2);
  EXPECT_EQ(windowobject(nullptr), nullptr);
  // Activating a closed window only records the wish; opening it then activates it.
  set(w2, MUIA_Window_Open, FALSE);
  set(w2, MUIA_Window_Activate, TRUE);
  inputround(app);
  EXPECT_EQ(get(w1, MUIA_Window_Activate), 1u);
  set(w2, MUIA_Window_Open, TRUE);
  inputround(app);
  EXPECT_EQ(get(w1, MUIA_Window_Activate), 0u);
  EXPECT_EQ(get(w2, MUIA_Window_Activate), 1u);
  MUI_DisposeObject(app);
}

}  // namespace
