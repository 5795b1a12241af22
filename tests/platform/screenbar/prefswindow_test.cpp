#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/screenbar/prefswindow.h"
#include "platform/screenbar/sbarhost.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using platform::screenbar::configstore;
using platform::screenbar::prefswindow;
using platform::screenbar::sbarhost;

namespace {

// A bar class with a settings page of one number and one text.
constexpr ULONG PNUM = 0x012C8010, PTEXT = 0x012CC010;
// Setting IDs in the order they were announced. The dispatcher has no fixture to write to, so this
// is global and is cleared by SetUp and between rounds.
std::vector<ULONG> changed;
// Gadgets of the page built last. They belong to that page, so they may be used only while the
// window is open and are set anew by the next opening.
Object* numgadget = nullptr;
Object* textgadget = nullptr;

IPTR prefsdispatch(IClass* cl, Object* obj, Msg msg) {
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_SCREENBAR_SETTINGCHANGED:
      // Element 0 of the message is the method ID, so its first argument, here the setting's ID,
      // is element 1.
      changed.push_back(ULONG(w[1]));
      return 0;
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      if (g->opg_AttrID == MUIA_SCREENBAR_NAME) {
        *g->opg_Storage = IPTR("Prefs");
        return TRUE;
      }
      // Each query makes a new picture object, which passes to whoever asked; the count of MUI
      // objects in the reopen test checks that it is disposed of.
      if (g->opg_AttrID == MUIA_SCREENBAR_PREFSIMAGE) {
        *g->opg_Storage = IPTR(MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, IPTR("SYS:Data/Prefs.png"), TAG_DONE));
        return TRUE;
      }
      break;
    }
    case MUIM_SCREENBAR_ISSETTING:
      return w[1] == PNUM || w[1] == PTEXT ? IPTR(-1) : 0;
    case MUIM_SCREENBAR_SETTINGDEFAULT:
      // A number is returned as the value itself and a text as a pointer, so the caller has to
      // know which kind the ID stands for.
      return w[1] == PNUM ? 4 : w[1] == PTEXT ? IPTR("RAM:") : 0;
    case MUIM_SCREENBAR_SETTINGSPAGE: {
      // The range is 0 to 9, and the values set in the tests (2, 5, 7 and 8) lie inside it, so the
      // gadget does not clip them.
      numgadget = MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 9, TAG_DONE);
      textgadget = MUI_NewObject(MUIC_String, TAG_DONE);
      Object* page = MUI_NewObject(MUIC_Mccprefs, MUIA_Group_Child, numgadget, MUIA_Group_Child, textgadget, TAG_DONE);
      if (!page) return 0;
      // Ties each gadget to its setting ID and names the attribute that carries its value; this is
      // how the window can load and store a page whose gadgets it does not know.
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, numgadget, PNUM, 3, 0, MUIA_Numeric_Value, 0);
      DoMethod(page, MUIM_Mccprefs_RegisterGadget, textgadget, PTEXT, 3, 0, MUIA_String_Contents, 0);
      return IPTR(page);
    }
  }
  // Reached by unhandled methods and by OM_GET for other attributes, which the area class must
  // answer for layout and drawing to work.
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
    // A class can be deleted only when no object of it is left, so a test that forgets to close
    // its module fails here.
    EXPECT_TRUE(MUI_DeleteCustomClass(fake));
    platformtest::TearDown();
  }
  MUI_CustomClass* fake = nullptr;
};

// The variable as ENV: or ENVARC: holds it; "" when that file is missing.
std::string varfile(const char* volume) {
  std::string text;
  BPTR fh = Open((std::string(volume) + "Prefs.sbar.config").c_str(), MODE_OLDFILE);
  // A missing file and an empty one give the same "", so a test that needs to tell them apart must
  // look for content.
  if (!fh) return "";
  char buf[256];
  LONG n;
  while ((n = Read(fh, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  Close(fh);
  return text;
}

TEST_F(Prefswindow, SaveUseAndCancelReachTheirFiles) {
  const std::string before = "0x012C8010=2\n";
  const std::string after = "0x012C8010=7\n0x012CC010=\"T:\"\n";
  // Pressing Save writes both files, Use writes ENV: alone and Cancel neither. Two settings
  // change, so two announcements are due unless the window is cancelled.
  struct row {
    const char* name;
    prefswindow::result press;
    const char* env;     // what ENV: holds afterwards
    const char* envarc;  // and ENVARC:
    size_t announced;
  } rows[] = {
      {"save", prefswindow::saved, after.c_str(), after.c_str(), 2},
      {"use", prefswindow::used, after.c_str(), before.c_str(), 2},
      {"cancel", prefswindow::cancelled, before.c_str(), before.c_str(), 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Writes the start text to both ENV: and ENVARC:, so a row does not inherit what the one
    // before it saved.
    ASSERT_TRUE(SetVar("Prefs.sbar.config", before.c_str(), -1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
    changed.clear();
    {
      sbarhost host("Prefs.sbar.config");
      // The store is loaded before the window opens, otherwise the page would show the default 4
      // instead of the stored 2.
      ASSERT_TRUE(host.store().load());
      ASSERT_TRUE(host.useclass(fake));
      ASSERT_NE(host.addbar(), 0u);
      prefswindow pw(host);
      ASSERT_TRUE(pw.open());
      EXPECT_EQ(host.displayname(), reinterpret_cast<const char*>(platform::mui::get(pw.window(), MUIA_Window_Title)));
      EXPECT_EQ(platform::mui::get(numgadget, MUIA_Numeric_Value), 2u) << "the stored value was loaded";
      EXPECT_STREQ(reinterpret_cast<const char*>(platform::mui::get(textgadget, MUIA_String_Contents)), "RAM:")
          << "the default where nothing is stored";
      platform::mui::set(numgadget, MUIA_Numeric_Value, 7);
      platform::mui::set(textgadget, MUIA_String_Contents, IPTR("T:"));
      // Changing gadgets alone gives no result; the window waits for a button.
      EXPECT_EQ(pw.poll(), prefswindow::none);
      Object* button = r.press == prefswindow::saved ? pw.savebutton()
                       : r.press == prefswindow::used ? pw.usebutton()
                                                      : pw.cancelbutton();
      ASSERT_TRUE(platform::mui::click(button));
      EXPECT_EQ(pw.poll(), r.press);
      EXPECT_TRUE(pw.written());
      EXPECT_FALSE(pw.isopen());
      // The page is gone once the window closes, so numgadget and textgadget must not be used from
      // here on.
      EXPECT_EQ(host.settingspage(), nullptr);
      EXPECT_EQ(changed.size(), r.announced);
      const auto* n = host.store().find(PNUM);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->number, r.press == prefswindow::cancelled ? 2 : 7) << "the bars read the store";
      host.closemodule();
    }
    // Both files are compared before loadatstart() below, because that call rewrites ENV:.
    EXPECT_EQ(varfile("ENV:"), r.env);
    EXPECT_EQ(varfile("ENVARC:"), r.envarc);
    // A fresh load reads ENV: (what was used holds for this run); a start goes back to ENVARC:.
    configstore fresh("Prefs.sbar.config");
    ASSERT_TRUE(fresh.load());
    EXPECT_EQ(fresh.format(), r.env);
    configstore restarted("Prefs.sbar.config");
    // For the "use" row this takes the number from 7 back to 2: the archived text is loaded and
    // also copied over ENV:.
    ASSERT_TRUE(restarted.loadatstart());
    EXPECT_EQ(restarted.format(), r.envarc);
    EXPECT_EQ(varfile("ENV:"), r.envarc);
  }
}

TEST_F(Prefswindow, SaveAfterUseArchivesWhatWasUsed) {
  sbarhost host("Prefs.sbar.config");
  ASSERT_TRUE(host.useclass(fake));
  ASSERT_NE(host.addbar(), 0u);
  prefswindow pw(host);
  ASSERT_TRUE(pw.open());
  platform::mui::set(numgadget, MUIA_Numeric_Value, 5);
  ASSERT_TRUE(platform::mui::click(pw.usebutton()));
  EXPECT_EQ(pw.poll(), prefswindow::used);
  // This test sets no variable first, so an empty result shows that Use did not create the
  // archived file.
  EXPECT_EQ(varfile("ENVARC:"), "");
  // Opened again and saved without a change: the used values are kept for good.
  ASSERT_TRUE(pw.open());
  EXPECT_EQ(platform::mui::get(numgadget, MUIA_Numeric_Value), 5u);
  // Drops the announcements made by the first round, so that the check below sees those of the
  // save alone.
  changed.clear();
  ASSERT_TRUE(platform::mui::click(pw.savebutton()));
  EXPECT_EQ(pw.poll(), prefswindow::saved);
  EXPECT_TRUE(changed.empty()) << "nothing changed, nothing announced";
  // Two missing files would also compare equal, which is why the next check looks for the value
  // itself.
  EXPECT_EQ(varfile("ENVARC:"), varfile("ENV:"));
  EXPECT_NE(varfile("ENVARC:").find("0x012C8010=5"), std::string::npos);
  host.closemodule();
}

TEST_F(Prefswindow, ButtonsInOneRowAndReopenComesToTheFront) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  ASSERT_NE(host.addbar(), 0u);
  prefswindow pw(host);
  ASSERT_TRUE(pw.open());
  Object* b[] = {pw.savebutton(), pw.usebutton(), pw.cancelbutton()};
  const char* labels[] = {"Save", "Use", "Cancel"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(labels[i]);
    EXPECT_STREQ(reinterpret_cast<const char*>(platform::mui::get(b[i], MUIA_Text_Contents)), labels[i]);
    EXPECT_EQ(_top(b[i]), _top(b[0])) << "one row";
    EXPECT_EQ(_width(b[i]), _width(b[0])) << "the same size";
    if (i) {
      EXPECT_GT(_left(b[i]), _right(b[i - 1])) << "left to right";
    }
  }
  // The row spans the window: Save at its left, Cancel at its right.
  auto* root = reinterpret_cast<Object*>(platform::mui::get(pw.window(), MUIA_Window_RootObject));
  // Above the page the module is shown with its picture and name.
  auto* header = reinterpret_cast<Object*>(platform::mui::children(root).front());
  ASSERT_EQ(platform::mui::children(header).size(), 2u);
  Object* image = platform::mui::children(header)[0];
  EXPECT_STREQ(reinterpret_cast<const char*>(platform::mui::get(image, MUIA_Dtpic_Name)), "SYS:Data/Prefs.png");
  EXPECT_STREQ(reinterpret_cast<const char*>(platform::mui::get(platform::mui::children(header)[1],
                                                                MUIA_Text_Contents)),
               "Prefs");
  // Less than 12 pixels may lie between the outer buttons and the inner edges of the root group.
  EXPECT_LT(_left(b[0]) - _mleft(root), 12);
  EXPECT_LT(_mright(root) - _right(b[2]), 12);

  IPTR iw = 0;
  // Fetches the Intuition window behind the MUI object, since depth and activation are checked on
  // its layer.
  GetAttr(MUIA_Window_Window, pw.window(), &iw);
  auto* w = reinterpret_cast<Window*>(iw);
  ASSERT_NE(w, nullptr);
  Window* other = OpenWindowTags(nullptr, WA_Left, 0, WA_Top, 0, WA_Width, 50, WA_Height, 50, WA_Activate, TRUE,
                                 TAG_DONE);
  ASSERT_NE(other, nullptr);
  // The other window must really be in front first, or the check after reopening would prove
  // nothing.
  ASSERT_NE(w->WScreen->LayerInfo.top_layer, w->WLayer);
  // An unsaved value: had the second open() built the page again, the default 4 would be back.
  platform::mui::set(numgadget, MUIA_Numeric_Value, 8);
  ASSERT_TRUE(pw.open()) << "open again while open";
  EXPECT_EQ(w->WScreen->LayerInfo.top_layer, w->WLayer) << "to the front";
  EXPECT_EQ(platform::intuitionbase()->ActiveWindow, w);
  EXPECT_EQ(platform::mui::get(numgadget, MUIA_Numeric_Value), 8u) << "what was typed stays";
  CloseWindow(other);
  pw.close();
  host.closemodule();
  EXPECT_EQ(muiobjects(), 0u) << "the picture went with the window";
}

TEST_F(Prefswindow, CloseGadgetCancels) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  ASSERT_NE(host.addbar(), 0u);
  prefswindow pw(host);
  ASSERT_TRUE(pw.open());
  platform::mui::closerequest(pw.window());
  EXPECT_EQ(pw.poll(), prefswindow::cancelled);
  // Values that were merely shown as defaults must not be stored by closing the window.
  EXPECT_TRUE(host.store().ids().empty());
  host.closemodule();
}

// Without a class in use there is no page to show, so open() fails, and poll() must still be
// callable on a window that was never opened.
TEST_F(Prefswindow, NoModuleNoWindow) {
  sbarhost host;
  prefswindow pw(host);
  EXPECT_FALSE(pw.open());
  EXPECT_EQ(pw.poll(), prefswindow::none);
}

// The page's gadgets may point into their bar: removing the bar (or closing the module) closes
// the window showing its page before the page goes (ASan: nothing is used after it is freed).
TEST_F(Prefswindow, RemovingTheBarClosesItsPageFirst) {
  sbarhost host;
  ASSERT_TRUE(host.useclass(fake));
  const ULONG id = host.addbar();
  ASSERT_NE(id, 0u);
  ASSERT_NE(host.addbar(), 0u);
  prefswindow pw(host);
  ASSERT_TRUE(pw.open(id));
  EXPECT_TRUE(host.removebar(id));
  EXPECT_FALSE(pw.isopen());
  EXPECT_EQ(host.settingspage(), nullptr);
  EXPECT_EQ(pw.poll(), prefswindow::none);
  ASSERT_TRUE(pw.open());
  host.closemodule();
  EXPECT_FALSE(pw.isopen());
}

}  // namespace
