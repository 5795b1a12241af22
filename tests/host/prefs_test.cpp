// The desktop's preferences window: its hotkey on the host's own broker, typed through the input
// stream, opens it, opens it again after it closed and brings it to the front while it is open;
// the broker's commands show, hide and switch the hotkey.
#include "host/prefs.h"

#include <gtest/gtest.h>

#include "platform/commodities/commodities.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/support/platformtest.h"

namespace {

// Drives the preferences window through a bar class defined here whose settings page has a single
// item, so a test can look that item up in the host's store. The fixture creates the class, gives
// it to a bar host and adds a bar; each test then starts the preferences on that host. After keys,
// clicks or broker commands the tests call inputround() before they check open().
constexpr ULONG ITEM = 0x012C8010;

// A bar whose settings page holds one number.
IPTR bardispatch(IClass* cl, Object* obj, Msg msg) {
  // The message is read as IPTR slots: w[0] holds the method id and w[1] the first argument, which
  // both setting queries compare with ITEM. For another id they answer 0 and do not ask the
  // superclass.
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_SCREENBAR_ISSETTING: return w[1] == ITEM ? IPTR(-1) : 0;
    case MUIM_SCREENBAR_SETTINGDEFAULT: return w[1] == ITEM ? 3 : 0;
    case MUIM_SCREENBAR_SETTINGSPAGE: {
      Object* number = MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 9, TAG_DONE);
      Object* page = MUI_NewObject(MUIC_Mccprefs, MUIA_Group_Child, number, TAG_DONE);
      // Ties the number's Value attribute to ITEM, the id looked up in the store after Use. If the
      // page could not be made, this is skipped and the method answers 0.
      if (page) DoMethod(page, MUIM_Mccprefs_RegisterGadget, number, ITEM, 3, 0, MUIA_Numeric_Value, 0);
      return IPTR(page);
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

class hostprefs : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    mcc = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, 0, bardispatch);
    ASSERT_NE(mcc, nullptr);
    host = std::make_unique<platform::screenbar::sbarhost>();
    // The host has to know the class before addbar() can make a bar of it.
    ASSERT_TRUE(host->useclass(mcc));
    ASSERT_NE(host->addbar(), 0u);
  }
  void TearDown() override {
    // The host goes first, because MUI refuses to delete a custom class that still has objects.
    // The expectation on the next line would then fail.
    host.reset();
    EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
    platformtest::TearDown();
  }
  // Types a key with the qualifier keys held around it, as a person does.
  static void chord(std::initializer_list<UWORD> qualifiers, char c) {
    UWORD code = 0;
    bool shift = false;
    // A failed ASSERT leaves only chord(), so the calling test goes on with no key typed.
    ASSERT_TRUE(platform::rawkeyfor(c, code, shift));
    // The qualifiers go down before the key and stay down until it has been typed, so the key
    // arrives qualified. They come up in the order they went down.
    for (UWORD q : qualifiers) platform::presskey(q);
    platform::typekey(code);
    for (UWORD q : qualifiers) platform::releasekey(q);
  }
  // Asks the MUI window object for its Intuition window, so that a test can compare pointers and
  // layers.
  Window* prefswindow(host::prefs& p) {
    return reinterpret_cast<Window*>(platform::mui::get(p.window().window(), MUIA_Window_Window));
  }
  MUI_CustomClass* mcc = nullptr;
  std::unique_ptr<platform::screenbar::sbarhost> host;
};

TEST_F(hostprefs, HotkeyOpensReopensAndBringsToTheFront) {
  auto p = host::startprefs(host.get(), false);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->hashotkey());
  EXPECT_FALSE(p->open());
  // A window of someone else's is active and takes keys: the hotkey must not reach it.
  Window* other = OpenWindowTags(nullptr, WA_Left, 0, WA_Top, 20, WA_Width, 200, WA_Height, 200, WA_Activate, TRUE,
                                 WA_IDCMP, IDCMP_RAWKEY | IDCMP_VANILLAKEY, TAG_DONE);
  ASSERT_NE(other, nullptr);

  // Four near misses come first: a wrong key, a missing Alt, a missing Control and an extra Shift.
  // The match stands last because the window then stays open, and a later row could no longer show
  // that it opened nothing. It uses the right Alt, the chords further down the left one, so either
  // has to work.
  struct {
    std::initializer_list<UWORD> qualifiers;
    char key;
    bool opens;
  } keys[] = {
      {{RAWKEY_CONTROL, RAWKEY_LALT}, 'q', false},
      {{RAWKEY_CONTROL}, 'p', false},
      {{RAWKEY_LALT}, 'p', false},
      {{RAWKEY_CONTROL, RAWKEY_LSHIFT, RAWKEY_LALT}, 'p', false},
      {{RAWKEY_CONTROL, RAWKEY_RALT}, 'p', true},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    chord(k.qualifiers, k.key);
    p->inputround();
    EXPECT_EQ(p->open(), k.opens);
  }
  ASSERT_TRUE(p->open());
  int keysdown = 0;  // other than the qualifier keys themselves
  while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(other->UserPort))) {
    // A key counts once, as a vanilla or as a raw message. Raw codes from RAWKEY_LSHIFT up are
    // left out, which drops the qualifier keys and also key releases, since those have the high
    // bit 0x80 set. The four near misses therefore give 4.
    if (m->Class == IDCMP_VANILLAKEY || (m->Class == IDCMP_RAWKEY && m->Code < RAWKEY_LSHIFT)) keysdown++;
    ReplyMsg(&m->ExecMessage);
  }
  EXPECT_EQ(keysdown, 4) << "the near misses reach the window; the hotkey itself does not";

  // Closed, it opens again; open and behind another window, it comes to the front.
  ASSERT_TRUE(platform::mui::click(p->window().cancelbutton()));
  p->inputround();
  ASSERT_FALSE(p->open());
  chord({RAWKEY_CONTROL, RAWKEY_LALT}, 'p');
  p->inputround();
  ASSERT_TRUE(p->open());
  Window* w = prefswindow(*p);
  ASSERT_NE(w, nullptr);
  WindowToFront(other);
  ActivateWindow(other);
  // Makes sure the preferences window really is behind before the hotkey, or the layer check below
  // would pass without any move.
  ASSERT_NE(w->WScreen->LayerInfo.top_layer, w->WLayer);
  chord({RAWKEY_CONTROL, RAWKEY_LALT}, 'p');
  p->inputround();
  EXPECT_TRUE(p->open());
  EXPECT_EQ(prefswindow(*p), w) << "the same window";
  EXPECT_EQ(w->WScreen->LayerInfo.top_layer, w->WLayer);
  EXPECT_EQ(platform::intuitionbase()->ActiveWindow, w);
  p.reset();
  CloseWindow(other);
}

TEST_F(hostprefs, BrokerCommandsShowHideAndSwitchTheHotkey) {
  auto p = host::startprefs(host.get(), true);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->open()) << "--prefs opens it at start";
  auto brokers = platform::cxbrokers();
  ASSERT_EQ(brokers.size(), 1u);
  EXPECT_EQ(brokers[0].name, host::prefsbroker);
  EXPECT_TRUE(brokers[0].active);
  ASSERT_EQ(brokers[0].filters.size(), 1u);
  EXPECT_EQ(brokers[0].filters[0].description, host::prefshotkey);
  EXPECT_EQ(brokers[0].filters[0].error, 0);

  ASSERT_TRUE(platform::cxcommand(host::prefsbroker, CXCMD_DISAPPEAR));
  p->inputround();
  EXPECT_FALSE(p->open());
  // Nothing has been stored up to here, so the item found after Use further down can only come
  // from that click.
  EXPECT_EQ(host->store().size(), 0u) << "hidden unchanged";
  ASSERT_TRUE(platform::cxcommand(host::prefsbroker, CXCMD_DISABLE));
  // The disable command has to be handled before the chord is typed, so it gets a round of its
  // own.
  p->inputround();
  chord({RAWKEY_CONTROL, RAWKEY_LALT}, 'p');
  p->inputround();
  EXPECT_FALSE(p->open()) << "disabled";
  // Disabling affects the hotkey only: the broker is still disabled here, yet the appear command
  // opens the window.
  ASSERT_TRUE(platform::cxcommand(host::prefsbroker, CXCMD_APPEAR));
  p->inputround();
  EXPECT_TRUE(p->open());
  ASSERT_TRUE(platform::mui::click(p->window().usebutton()));
  p->inputround();
  EXPECT_FALSE(p->open());
  ASSERT_NE(host->store().find(ITEM), nullptr);
  ASSERT_TRUE(platform::cxcommand(host::prefsbroker, CXCMD_ENABLE));
  p->inputround();
  chord({RAWKEY_CONTROL, RAWKEY_LALT}, 'p');
  p->inputround();
  EXPECT_TRUE(p->open());
  p.reset();
  EXPECT_TRUE(platform::cxbrokers().empty()) << "the broker goes with the window";
}

}  // namespace

namespace {

TEST_F(hostprefs, WithoutCommoditiesOnlyTheStartOpens) {
  // Has to come before startprefs(), which then finds no commodities library and goes on without a
  // hotkey.
  absent("commodities.library");
  auto p = host::startprefs(host.get(), true);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->hashotkey());
  EXPECT_TRUE(p->open());
  ASSERT_TRUE(platform::mui::click(p->window().cancelbutton()));
  p->inputround();
  // The same chord opens the window in the tests above; here it must do nothing.
  chord({RAWKEY_CONTROL, RAWKEY_LALT}, 'p');
  p->inputround();
  EXPECT_FALSE(p->open());
}

}  // namespace
