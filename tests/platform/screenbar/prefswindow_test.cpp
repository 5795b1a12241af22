#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/screenbar/prefswindow.h"
#include "platform/screenbar/sbarhost.h"
#include "tests/support/platformtest.h"

using platform::screenbar::prefswindow;
using platform::screenbar::sbarhost;

namespace {

// A bar class with a settings page of one number and one text.
constexpr ULONG PNUM = 0x012C8010, PTEXT = 0x012CC010;
std::vector<ULONG> changed;
Object* numgadget = nullptr;
Object* textgadget = nullptr;

IPTR prefsdispatch(IClass* cl, Object* obj, Msg msg) {
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_SCREENBAR_SETTINGCHANGED:
      changed.push_back(ULONG(w[1]));
      return 0;
    case MUIM_SCREENBAR_ISSETTING:
      return w[1] == PNUM || w[1] == PTEXT ? IPTR(-1) : 0;
    case MUIM_SCREENBAR_SETTINGDEFAULT:
      return w[1] == PNUM ? 4 : w[1] == PTEXT ? IPTR("RAM:") : 0;
    case MUIM_SCREENBAR_SETTINGSPAGE: {
      numgadget = MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 9, TAG_DONE);
      textgadget = MUI_NewObject(MUIC_String, TAG_DONE);
      Object* page = MUI_NewObject(MUIC_Mccprefs, MUIA_Group_Child, numgadget, MUIA_Group_Child, textgadget, TAG_DONE);
      if (!page) return 0;
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, numgadget, PNUM, 3, 0, MUIA_Numeric_Value, 0);
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, textgadget, PTEXT, 3, 0, MUIA_String_Contents, 0);
      return IPTR(page);
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

class Prefswindow : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    changed.clear();
    fake = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, 0, prefsdispatch);
    ASSERT_NE(fake, nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(MUI_DeleteCustomClass(fake));
    platformtest::TearDown();
  }
  MUI_CustomClass* fake = nullptr;
};

TEST_F(Prefswindow, SaveStoresAndAnnouncesCancelChangesNothing) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  ASSERT_NE(host.addbar(), 0u);
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "cancel");
    changed.clear();
    prefswindow pw(host);
    ASSERT_TRUE(pw.open());
    EXPECT_EQ(host.displayname(), reinterpret_cast<const char*>(platform::mui::get(pw.window(), MUIA_Window_Title)));
    EXPECT_EQ(platform::mui::get(numgadget, MUIA_Numeric_Value), 4u);  // the default was loaded
    platform::mui::set(numgadget, MUIA_Numeric_Value, 7);
    platform::mui::set(textgadget, MUIA_String_Contents, IPTR("T:"));
    EXPECT_EQ(pw.poll(), prefswindow::none);
    ASSERT_TRUE(platform::mui::click(save ? pw.savebutton() : pw.cancelbutton()));
    EXPECT_EQ(pw.poll(), save ? prefswindow::saved : prefswindow::cancelled);
    EXPECT_FALSE(pw.isopen());
    EXPECT_EQ(host.settingspage(), nullptr);
    const auto* n = host.store().find(PNUM);
    const auto* t = host.store().find(PTEXT);
    if (save) {
      ASSERT_TRUE(n && t);
      EXPECT_EQ(n->number, 7);
      EXPECT_EQ(t->value, "T:");
      EXPECT_EQ(changed.size(), 2u);
    } else {
      EXPECT_FALSE(n || t);
      EXPECT_TRUE(changed.empty());
    }
  }
  host.closemodule();
}

TEST_F(Prefswindow, CloseGadgetCancels) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  ASSERT_NE(host.addbar(), 0u);
  prefswindow pw(host);
  ASSERT_TRUE(pw.open());
  platform::mui::closerequest(pw.window());
  EXPECT_EQ(pw.poll(), prefswindow::cancelled);
  EXPECT_TRUE(host.store().ids().empty());
  host.closemodule();
}

TEST_F(Prefswindow, NoModuleNoWindow) {
  sbarhost host;
  prefswindow pw(host);
  EXPECT_FALSE(pw.open());
  EXPECT_EQ(pw.poll(), prefswindow::none);
}

}  // namespace
