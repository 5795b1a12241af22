// Keys inside an open menu (pop-ups and held panels) and held keys repeating into MUI windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/menu.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

// Drives menus with keys and checks which item they reach, by its user data or by the highlight.
// The pop-up tests go through popupwith, which queues the keys and then runs the menu to its end;
// the panel test sends keys one at a time to a window whose menu is held open. Both kinds of menu
// leave records in popups(), which are counted exactly, so every test starts with resetmenus().
// The last test opens no menu: it holds keys down in the input stream under a manual clock and
// counts what the repeats do.
class MenuKeys : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    resetmenus();
  }
};


// "Project": Open (o), a bar, Later (disabled), Recent with a.png and b.png, Quit (q);
// "View": Grid (a toggle), Absolute and Percentage (radio items, Absolute checked);
// "Gone" (a disabled menu): Hidden.
struct menus {
  // There is no destructor: a test must dispose strip, or give it to a window that disposes it,
  // and the menus and items go with it.
  Object *open, *later, *recent, *a, *b, *quit, *grid, *abs, *pct, *hidden, *strip;
  menus() {
    open = menuitem("Open", 1, MUIA_Menuitem_Shortcut, IPTR("o"));
    later = menuitem("Later", 2, MUIA_Menuitem_Enabled, FALSE);
    a = menuitem("a.png", 31);
    b = menuitem("b.png", 32);
    recent = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Recent", MUIA_UserData, 3, MUIA_Family_Child, a,
                           MUIA_Family_Child, b, TAG_DONE);
    // The capital Q is meant to be matched by the plain Q key code, which carries no shift, so the
    // choice cannot depend on case.
    quit = menuitem("Quit", 4, MUIA_Menuitem_Shortcut, IPTR("Q"));
    grid = menuitem("Grid", 5, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Toggle, TRUE);
    // Bits in the exclude mask are positions in the menu: Grid is bit 0, Absolute bit 1,
    // Percentage bit 2. So 0b100 here unchecks Percentage, and 0b010 below unchecks Absolute.
    // Moving an item within View means changing these masks.
    abs = menuitem("Absolute", 6, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b100);
    pct = menuitem("Percentage", 7, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b010);
    SetAttrs(abs, MUIA_Menuitem_Checked, TRUE, TAG_DONE);
    hidden = menuitem("Hidden", 8);
    Object* bar = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, NM_BARLABEL, TAG_DONE);
    Object* project = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child, open, MUIA_Family_Child,
                                    bar, MUIA_Family_Child, later, MUIA_Family_Child, recent, MUIA_Family_Child, quit,
                                    TAG_DONE);
    Object* view = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "View", MUIA_Family_Child, grid, MUIA_Family_Child, abs,
                                 MUIA_Family_Child, pct, TAG_DONE);
    // Hidden itself is enabled, so only the disabled menu around it keeps the keys out.
    Object* gone = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Gone", MUIA_Menu_Enabled, FALSE, MUIA_Family_Child,
                                 hidden, TAG_DONE);
    strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, project, MUIA_Family_Child, view, MUIA_Family_Child,
                          gone, TAG_DONE);
  }
};

// Returns the user data of the chosen item, or 0 for no choice, so every item needs user data
// other than 0. The keys are queued first because the popup call returns only when the menu is
// finished.
IPTR popupwith(Object* strip, const std::vector<UWORD>& keys) {
  scriptmenukeys(keys);
  return DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 10, 10);
}

constexpr UWORD UP = RAWKEY_UP, DOWN = RAWKEY_DOWN, LEFT = RAWKEY_LEFT, RIGHT = RAWKEY_RIGHT, RET = RAWKEY_RETURN,
                ENTER = 0x43, ESC = RAWKEY_ESC, KEY_O = 0x18, KEY_Q = 0x10;

TEST_F(MenuKeys, CursorKeysWalkTheMenuAndReturnChooses) {
  menus m;
  struct walk {
    const char* what;
    std::vector<UWORD> keys;
    IPTR chosen;
  };
  // A menu opens with nothing highlighted, and entering a submenu or a neighbouring menu
  // highlights its first item at once. So DOWN, RIGHT, DOWN, RET goes Open, Grid, Absolute and
  // gives 6, and DOWN, DOWN, RIGHT, LEFT, DOWN, RET goes Open, Recent, a.png, Recent, Quit and
  // gives 4.
  const walk walks[] = {
      {"down to the first item", {DOWN, RET}, 1},
      {"Enter is Return", {DOWN, ENTER}, 1},
      {"the bar and the disabled item are skipped", {DOWN, DOWN, RIGHT, RET}, 31},
      {"Return opens a submenu, then chooses in it", {DOWN, DOWN, RET, DOWN, RET}, 32},
      {"left goes back to the submenu's item", {DOWN, DOWN, RIGHT, LEFT, DOWN, RET}, 4},
      {"up from nothing is the last item", {UP, RET}, 4},
      {"up wraps from the first item", {DOWN, UP, RET}, 4},
      {"down wraps from the last item", {DOWN, DOWN, DOWN, DOWN, RET}, 1},
      {"down in a submenu wraps inside it", {DOWN, DOWN, RIGHT, DOWN, DOWN, RET}, 31},
      {"right goes to the next menu", {DOWN, RIGHT, DOWN, RET}, 6},
      {"a disabled menu is skipped, wrapping", {DOWN, RIGHT, RIGHT, RET}, 1},
      {"left goes to the previous menu, wrapping", {DOWN, LEFT, RET}, 5},
      {"a shortcut chooses at once", {DOWN, KEY_Q}, 4},
      {"shortcuts ignore case", {KEY_O}, 1},
      {"Escape chooses nothing", {DOWN, ESC, RET}, 0},
      {"Return with nothing highlighted does nothing", {RET}, 0},
      {"keys that run out choose nothing", {DOWN, DOWN}, 0},
  };
  // All walks share one strip. Some change the checks of View's items, which does not matter here
  // because only user data is compared.
  for (const walk& w : walks) EXPECT_EQ(popupwith(m.strip, w.keys), w.chosen) << w.what;
  // A popup that chooses nothing is recorded too, with 0. The assertion also guards front() and
  // back() below against an empty list.
  ASSERT_EQ(popups().size(), std::size(walks));
  EXPECT_EQ(popups().front().chosen, 1u);
  EXPECT_EQ(popups().back().chosen, 0u);
  MUI_DisposeObject(m.strip);
}

TEST_F(MenuKeys, AKeyChoiceChecksAndTriggersAsAClickDoes) {
  menus m;
  notifytrace t;
  // The value of a trigger notification is the item's object pointer, from which the user data is
  // read. Clearing the trace makes each call report only what came since the last one.
  auto triggered = [&] {
    std::vector<IPTR> out;
    for (const notifyevent& e : t.events())
      if (e.attr == MUIA_Menuitem_Trigger) out.push_back(get(reinterpret_cast<Object*>(e.value), MUIA_UserData));
    t.clear();
    return out;
  };
  // The action only sets a dummy attribute on the item; it is there so that the trace has a
  // delivery to record.
  for (Object* o : {m.grid, m.abs, m.pct})
    DoMethod(o, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  // Open, Grid, Absolute, Percentage: the choice must check Percentage and, through its mask,
  // uncheck Absolute.
  EXPECT_EQ(popupwith(m.strip, {DOWN, RIGHT, DOWN, DOWN, RET}), 7u);
  EXPECT_TRUE(get(m.pct, MUIA_Menuitem_Checked));
  EXPECT_FALSE(get(m.abs, MUIA_Menuitem_Checked)) << "the excluded sibling";
  EXPECT_EQ(triggered(), std::vector<IPTR>{7});
  EXPECT_EQ(popupwith(m.strip, {DOWN, RIGHT, RET}), 5u);
  EXPECT_TRUE(get(m.grid, MUIA_Menuitem_Checked));
  EXPECT_EQ(popupwith(m.strip, {DOWN, RIGHT, RET}), 5u);
  EXPECT_FALSE(get(m.grid, MUIA_Menuitem_Checked)) << "a toggle flips back";
  EXPECT_EQ(triggered(), (std::vector<IPTR>{5, 5}));
  EXPECT_EQ(popupwith(m.strip, {DOWN, RIGHT, ESC}), 0u);
  EXPECT_TRUE(triggered().empty()) << "Escape triggers nothing";
  EXPECT_FALSE(get(m.grid, MUIA_Menuitem_Checked));
  MUI_DisposeObject(m.strip);
}

// The panel held open with the right button takes the keys of its window.
TEST_F(MenuKeys, KeysInAHeldMenuPanel) {
  menus m;
  Object* str = MUI_NewObject(MUIC_String, TAG_DONE);
  // The string is the active object, so a key that slipped past the panel would show up in its
  // contents, which are compared with "" below. The window takes over the strip, so disposing the
  // window is enough at the end.
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 160, MUIA_Window_Height,
                              100, MUIA_Window_Menustrip, m.strip, MUIA_Window_RootObject, str,
                              MUIA_Window_ActiveObject, str, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_TRUE(get(win, MUIA_Window_Open));
  ASSERT_TRUE(rightpress(win, 5, 5));
  EXPECT_EQ(menuhighlight(win), nullptr);
  rawkey(win, DOWN);
  EXPECT_EQ(menuhighlight(win), m.open);
  rawkey(win, DOWN, IEQUALIFIER_REPEAT);  // a held cursor key walks on
  // One step from Open passes both the bar and the disabled Later.
  EXPECT_EQ(menuhighlight(win), m.recent);
  rawkey(win, RIGHT);
  EXPECT_EQ(menuhighlight(win), m.a);
  key(win, 'x');  // no such shortcut: the menu stays, the string gets nothing
  EXPECT_TRUE(menuheld(win));
  key(win, 27);
  EXPECT_TRUE(menuheld(win)) << "Escape closes the submenu first";
  EXPECT_EQ(menuhighlight(win), m.recent);
  key(win, 27);
  EXPECT_FALSE(menuheld(win)) << "then the menu";
  // A cancelled panel is recorded as well, with 0 as its choice.
  EXPECT_EQ(popups().back().chosen, 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(str, MUIA_String_Contents)), "");
  // Return chooses what is highlighted; a shortcut chooses its own item.
  rightpress(win, 5, 5);
  // The new panel does not remember the old highlight: UP starts from nothing and lands on the
  // last item.
  rawkey(win, UP);
  EXPECT_EQ(menuhighlight(win), m.quit);
  key(win, 13);
  EXPECT_FALSE(menuheld(win));
  EXPECT_EQ(popups().back().chosen, 4u);
  rightpress(win, 5, 5);
  key(win, 'O');
  EXPECT_EQ(popups().back().chosen, 1u);
  EXPECT_FALSE(menuheld(win));
  rightrelease(win, 5, 5);  // the release after a key choice finds no panel
  // Three panels were opened: one cancelled, one ended by Quit, one by Open. A fourth record would
  // mean that the late release counted as a menu of its own.
  EXPECT_EQ(popups().size(), 3u);
  MUI_DisposeObject(win);
}

// Held keys come again from the input stream: typing and cursor keys repeat, a button held down
// with Space or Return is clicked once.
TEST_F(MenuKeys, HeldKeysRepeatIntoTheLiveWindowButClickOnce) {
  // Time moves only through advance(), which makes the number of repeats exact.
  platform::setclockmode(platform::clockmode::manual);
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  ScreenToFront(scr);
  static const char* entries[] = {"one", "two", "three", "four", "five", "six", nullptr};
  Object* str = MUI_NewObject(MUIC_String, MUIA_CycleChain, TRUE, TAG_DONE);
  Object* btn = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "OK", MUIA_InputMode, MUIV_InputMode_RelVerify,
                              MUIA_CycleChain, TRUE, TAG_DONE);
  Object* cyc = MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, entries, MUIA_CycleChain, TRUE, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, str, MUIA_Group_Child, btn, MUIA_Group_Child, cyc,
                               TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Held", MUIA_Window_RootObject, root,
                              MUIA_Window_ActiveObject, str, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  ASSERT_TRUE(app);
  set(win, MUIA_Window_Open, TRUE);
  DoMethod(btn, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace t;
  // The application gets its turn only after the key is released, so a single NewInput call has to
  // work through the press, its repeats and the release.
  auto hold = [&](UWORD code, uint64_t microseconds) {
    platform::presskey(code);
    platform::advance(microseconds);
    platform::releasekey(code);
    ULONG sigs = 0;
    DoMethod(app, MUIM_Application_NewInput, &sigs);
  };
  // 600 ms: the press and repeats at 500, 533, 566 and 599 ms.
  hold(0x20, 600000);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(str, MUIA_String_Contents)), "aaaaa");
  set(win, MUIA_Window_ActiveObject, IPTR(cyc));
  hold(RAWKEY_DOWN, 600000);
  // Five steps from entry 0 end on entry 5, the last of six, so the count is not blurred by
  // wrapping.
  EXPECT_EQ(get(cyc, MUIA_Cycle_Active), 5u) << "a held cursor key steps on every repeat";
  set(win, MUIA_Window_ActiveObject, IPTR(btn));
  hold(RAWKEY_SPACE, 600000);
  hold(RAWKEY_RETURN, 600000);
  // The trace has run since before the typing, so the button's releases are picked out by source,
  // attribute and value.
  int clicks = 0;
  for (const notifyevent& e : t.events())
    if (e.source == btn && e.attr == MUIA_Pressed && e.value == FALSE) ++clicks;
  EXPECT_EQ(clicks, 2) << "one click for each held key";
  MUI_DisposeObject(app);
  // The lock is given back only after the application, and its window with it, is gone.
  UnlockPubScreen(nullptr, scr);
}

}  // namespace
