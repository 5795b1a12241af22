// An opened module (its classes made) with a window of an application to put widgets in.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "platform/mui/application.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/frame/framefixture.h"

namespace widgettest {

class widgets : public frametest::opened {
 protected:
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    g = frametest::opener(base)->global;
    scope = std::make_unique<contextscope>(g);
  }
  void TearDown() override {
    if (app) MUI_DisposeObject(app);
    app = win = nullptr;
    scope.reset();
    if (base) CloseLibrary(base);
    opened::TearDown();
  }
  // Opens a borderless window of an application at (0, 0) with root as its contents.
  Object* show(Object* root) {
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_LeftEdge, 0, MUIA_Window_TopEdge, 0,
                        MUIA_Window_RootObject, root, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
    EXPECT_NE(app, nullptr);
    platform::mui::set(win, MUIA_Window_Open, TRUE);
    EXPECT_EQ(platform::mui::get(win, MUIA_Window_Open), 1u);
    return win;
  }
  // A horizontal group without spacing or frame.
  static Object* row(std::initializer_list<Object*> kids) {
    Object* r = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, TAG_DONE);
    for (Object* k : kids) DoMethod(r, OM_ADDMEMBER, k);
    return r;
  }
  // A listener on obj's attr, so that a notifytrace sees its every notification.
  static void listen(Object* obj, ULONG attr) {
    DoMethod(obj, MUIM_Notify, attr, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_NoNotifySet, MUIA_HelpNode,
             MUIV_TriggerValue);
  }
  static ULONG notified(const platform::mui::notifytrace& t, Object* source, ULONG attr) {
    ULONG n = 0;
    for (const platform::mui::notifyevent& e : t.events())
      n += e.source == source && e.attr == attr && e.method() == MUIM_NoNotifySet;
    return n;
  }
  ULONG pixel(LONG x, LONG y) const { return platform::mui::pixel(win, x, y); }

  Library* base = nullptr;
  globalblock* g = nullptr;
  std::unique_ptr<contextscope> scope;
  Object* app = nullptr;
  Object* win = nullptr;
};

}  // namespace widgettest
