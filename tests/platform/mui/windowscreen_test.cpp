#include <gtest/gtest.h>

#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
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

IPTR recorderdispatch(IClass* cl, Object* obj, Msg msg) {
  auto* mcc = reinterpret_cast<MUI_CustomClass*>(cl->cl_UserData);
  auto* s = mcc ? reinterpret_cast<seen*>(mcc->mcc_UserData) : nullptr;
  if (msg->MethodID == MUIM_Setup) {
    IPTR ok = DoSuperMethodA(cl, obj, msg);
    if (s) s->atsetup = _screen(obj);
    return ok;
  }
  if (msg->MethodID == MUIM_AskMinMax) {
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
  mcc->mcc_UserData = &s;
  Object* obj = NewObject(mcc->mcc_Class, nullptr, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, obj, TAG_DONE);
  ASSERT_NE(win, nullptr);
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(s.atsetup, scr);
  EXPECT_EQ(s.atminmax, scr);
  EXPECT_GE(LONG(get(win, MUIA_Window_Height)), scr->BarHeight + 1);
  set(win, MUIA_Window_Open, FALSE);
  MUI_DisposeObject(win);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
  UnlockPubScreen(nullptr, scr);
}

}  // namespace
