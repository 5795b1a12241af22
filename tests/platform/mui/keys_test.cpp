/*
 * Opens MUI windows, feeds them key presses and checks which menu item or control answers. Keys go
 * in through key() or rawkey() on an open window, and the results are read back as attributes or
 * as notifications collected by a notifytrace. For an attribute to appear in the trace, the tests
 * first put a MUIM_Notify for it on the object, then press the key. The two window structs build
 * their object trees in the constructor and dispose of them in the destructor. Within a test,
 * checked marks and active entries carry over from one key to the next, so the order of the keys
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/controls.h"
#include "platform/mui/classes.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/menu.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Keys : public platformtest {};

// The two spare tag pairs default to TAG_IGNORE, which a tag list skips, so a caller can add no,
// one or two further attributes without ending the list early.
Object* item(const char* title, IPTR udata, const char* key, ULONG tag1 = TAG_IGNORE, IPTR v1 = 0,
             ULONG tag2 = TAG_IGNORE, IPTR v2 = 0) {
  return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, title, MUIA_UserData, udata, MUIA_Menuitem_Shortcut, key,
                       tag1, v1, tag2, v2, TAG_DONE);
}

// A window with one button and a strip: "Project" (Open O, a bar, About "?" as a command string,
// Quit Q, Long "Shift Q" as a command string, Off X disabled), "View" (radio items Small S and
// Big B excluding each other, Grid G a toggle) and a disabled "Gone" menu with Hidden H.
struct menuwindow {
  Object *open, *about, *quit, *longcmd, *off, *small, *big, *grid, *hidden, *strip, *btn, *win;
  menuwindow(bool onapp = false) {
    open = item("Open", 1, "o");
    // With CommandString the whole text is the shortcut, not just its first character. That is why
    // "Shift Q" below can sit in the same menu as plain "Q".
    about = item("About", 2, "?", MUIA_Menuitem_CommandString, TRUE);
    quit = item("Quit", 3, "Q");
    longcmd = item("Long", 4, "Shift Q", MUIA_Menuitem_CommandString, TRUE);
    off = item("Off", 5, "X", MUIA_Menuitem_Enabled, FALSE);
    // Exclude is a bit mask over the positions in the menu. Small is at position 0 and excludes 2,
    // which is bit 1 and so Big; Big is at position 1 and excludes 1, which is bit 0 and so Small.
    // Putting another item in front of them would shift these bits.
    small = item("Small", 6, "S", MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 2);
    big = item("Big", 7, "B", MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 1);
    grid = item("Grid", 8, "G", MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Toggle, TRUE);
    hidden = item("Hidden", 9, "H");
    Object* bar = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, NM_BARLABEL, TAG_DONE);
    Object* project = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child, open, MUIA_Family_Child,
                                    bar, MUIA_Family_Child, about, MUIA_Family_Child, quit, MUIA_Family_Child,
                                    longcmd, MUIA_Family_Child, off, TAG_DONE);
    Object* view = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "View", MUIA_Family_Child, small, MUIA_Family_Child, big,
                                 MUIA_Family_Child, grid, TAG_DONE);
    // Hidden itself stays enabled; it is unreachable because its menu is disabled, which is a
    // different case from the disabled item Off.
    Object* gone = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Gone", MUIA_Menu_Enabled, FALSE, MUIA_Family_Child,
                                 hidden, TAG_DONE);
    strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, project, MUIA_Family_Child, view, MUIA_Family_Child,
                          gone, TAG_DONE);
    // RelVerify makes this a button that sets MUIA_Pressed to TRUE when it goes down and to FALSE
    // on release; the Space test counts the FALSE.
    btn = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "OK", MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode,
                        MUIV_InputMode_RelVerify, MUIA_CycleChain, TRUE, TAG_DONE);
    Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, btn, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 200, MUIA_Window_RootObject,
                        root, MUIA_Window_Menustrip, strip, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  }
  // Disposing of the window also disposes of what it owns, the root group with its button and the
  // menu strip, so none of the other pointers may be disposed of separately.
  ~menuwindow() { MUI_DisposeObject(win); }
};

// User data of every Trigger in the trace, in order.
std::vector<IPTR> triggers(const notifytrace& t) {
  std::vector<IPTR> out;
  // The value of a Trigger event is the chosen item object itself, so its user data gives the
  // number passed to item(), for example 3 for Quit.
  for (const notifyevent& e : t.events())
    if (e.attr == MUIA_Menuitem_Trigger) out.push_back(get(reinterpret_cast<Object*>(e.value), MUIA_UserData));
  return out;
}

// Makes item triggers visible to a trace. Depth 1 holds the items, below the menus. The
// notification sets TAG_USER on the item itself, which stands for no real attribute: it is there
// to fire, not to change anything. The 3 counts the parameters that follow it.
void watch(Object* strip) {
  for (const menuline& l : menutree(strip))
    if (l.depth == 1)
      DoMethod(l.object, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER,
               0);
}

TEST_F(Keys, CommandKeysChooseTheShortcutItem) {
  menuwindow w;
  ASSERT_TRUE(get(w.win, MUIA_Window_Open));
  watch(w.strip);
  // One key press and the user data of the item it should choose.
  struct step {
    char ch;
    UWORD qual;
    IPTR chosen;  // 0: nothing chosen
  };
  const step steps[] = {
      {'o', IEQUALIFIER_RCOMMAND, 1},  // lower case shortcut
      {'O', IEQUALIFIER_RCOMMAND, 1},  // any case
      {'q', IEQUALIFIER_RCOMMAND, 3},
      {'?', IEQUALIFIER_RCOMMAND, 2},  // a one-character command string
      {'x', IEQUALIFIER_RCOMMAND, 0},  // disabled item
      {'h', IEQUALIFIER_RCOMMAND, 0},  // item of a disabled menu
      {'z', IEQUALIFIER_RCOMMAND, 0},  // no such shortcut
      {'o', 0, 0},                     // without the command key it is a plain key
      {'o', IEQUALIFIER_LCOMMAND, 0},  // left-Amiga belongs to the system
  };
  for (const step& s : steps) {
    // A new trace for each step keeps the triggers of earlier keys out of the comparison.
    notifytrace t;
    key(w.win, UWORD(s.ch), s.qual);
    // Whole vectors are compared, so an item triggered twice fails as well: 'q' must give exactly
    // {3}, and 'x' an empty vector.
    const std::vector<IPTR> want = s.chosen ? std::vector<IPTR>{s.chosen} : std::vector<IPTR>{};
    EXPECT_EQ(triggers(t), want) << "key " << s.ch << " qualifier " << s.qual;
  }
  // The lookup can also be called directly: it takes the character and returns the item, or null
  // when there is no strip or the character is 0.
  EXPECT_EQ(shortcutitem(w.strip, 'S'), w.small);
  EXPECT_EQ(shortcutitem(nullptr, 'S'), nullptr);
  EXPECT_EQ(shortcutitem(w.strip, 0), nullptr);
}

TEST_F(Keys, CommandKeysCheckAndExcludeAsAMousePickDoes) {
  menuwindow w;
  const UWORD amiga = IEQUALIFIER_RCOMMAND;
  key(w.win, 'b', amiga);
  EXPECT_TRUE(get(w.big, MUIA_Menuitem_Checked));
  // Small has not been checked yet, so this shows just that choosing Big leaves it alone. The
  // exclusion proper is tested by the next key, when Big is already checked.
  EXPECT_FALSE(get(w.small, MUIA_Menuitem_Checked));
  key(w.win, 's', amiga);
  EXPECT_TRUE(get(w.small, MUIA_Menuitem_Checked));
  EXPECT_FALSE(get(w.big, MUIA_Menuitem_Checked)) << "excluded sibling unchecked";
  // Small has Checkit but no Toggle, so choosing it a second time cannot uncheck it. Grid has
  // both, and flips.
  key(w.win, 's', amiga);
  EXPECT_TRUE(get(w.small, MUIA_Menuitem_Checked)) << "a radio item stays checked";
  key(w.win, 'g', amiga);
  EXPECT_TRUE(get(w.grid, MUIA_Menuitem_Checked));
  key(w.win, 'g', amiga);
  EXPECT_FALSE(get(w.grid, MUIA_Menuitem_Checked)) << "a toggle item flips";
  EXPECT_TRUE(get(w.small, MUIA_Menuitem_Checked)) << "no exclusion set on Grid";
}

TEST_F(Keys, TheApplicationStripAnswersWhenTheWindowHasNone) {
  Object* quit = item("Quit", 3, "Q");
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child,
                                MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child, quit, TAG_DONE),
                                TAG_DONE);
  // This window gets no MUIA_Window_Menustrip, so the shortcut can be found only in the strip
  // given to the application below.
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject,
                              MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Menustrip, strip, MUIA_Application_Window, win,
                              TAG_DONE);
  ASSERT_NE(app, nullptr);
  SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  notifytrace t;
  DoMethod(quit, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  key(win, 'q', IEQUALIFIER_RCOMMAND);
  EXPECT_EQ(triggers(t), std::vector<IPTR>{3});
  // The application owns both the window and the strip, so this one call releases the whole tree.
  MUI_DisposeObject(app);
}

TEST_F(Keys, SpacePressesTheActiveButton) {
  menuwindow w;
  notifytrace t;
  // The notification waits for FALSE, the release, so a press that is never let go would not count
  // as a click.
  DoMethod(w.btn, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  // Counts from the start of the trace, which is never cleared here, so the expected numbers add
  // up: 0 with nothing active, 1 after Space, 2 after Return.
  auto clicks = [&] {
    int n = 0;
    for (const notifyevent& e : t.events())
      if (e.source == w.btn && e.attr == MUIA_Pressed && e.value == FALSE) ++n;
    return n;
  };
  key(w.win, ' ');
  EXPECT_EQ(clicks(), 0) << "nothing active";
  set(w.win, MUIA_Window_ActiveObject, IPTR(w.btn));
  key(w.win, ' ');
  EXPECT_EQ(clicks(), 1);
  key(w.win, 13);
  EXPECT_EQ(clicks(), 2) << "Return does the same";
}

// A window of a cycle, a radio, a slider and a listview, all in the chain.
struct controlwindow {
  Object *cyc, *radio, *slider, *list, *lv, *win;
  controlwindow() {
    // Static, so the array outlives the constructor for any control that goes on referring to it.
    // The closing null ends the entries for the Cycle and the Radio, and for the List insert
    // below, which passes -1 as its count.
    static const char* entries[] = {"one", "two", "three", nullptr};
    cyc = MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, entries, MUIA_CycleChain, TRUE, TAG_DONE);
    radio = MUI_NewObject(MUIC_Radio, MUIA_Radio_Entries, entries, MUIA_CycleChain, TRUE, TAG_DONE);
    // With a range of 0 to 2 and a start at 1, one step right reaches Max and a second one tests
    // the clamp.
    slider = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 2, MUIA_Numeric_Value, 1,
                           MUIA_CycleChain, TRUE, TAG_DONE);
    list = MUI_NewObject(MUIC_List, TAG_DONE);
    lv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_Listview_Input, TRUE, MUIA_CycleChain, TRUE,
                       TAG_DONE);
    DoMethod(lv, MUIM_List_Insert, entries, -1, MUIV_List_Insert_Bottom);
    Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, cyc, MUIA_Group_Child, radio, MUIA_Group_Child, slider,
                                 MUIA_Group_Child, lv, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 200, MUIA_Window_Height, 300,
                        MUIA_Window_RootObject, root, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  }
  ~controlwindow() { MUI_DisposeObject(win); }
};

TEST_F(Keys, TheActiveControlTakesItsKeys) {
  controlwindow w;
  ASSERT_TRUE(get(w.win, MUIA_Window_Open));
  const UWORD shift = IEQUALIFIER_LSHIFT;
  struct step {
    // A pointer to a member names the control, and the loop applies it to w.
    Object* controlwindow::*target;
    bool raw;
    UWORD code, qual;
    ULONG attr;
    IPTR expect;
  };
  // The steps build on each other and cannot be reordered. The cycle starts at 0 and goes 1, 2, 0,
  // 2, 1; the listview starts with no active entry, so its first Down gives 0. The cycle's final 1
  // is checked again at the end of the test.
  const step steps[] = {
      {&controlwindow::cyc, false, ' ', 0, MUIA_Cycle_Active, 1},
      {&controlwindow::cyc, true, RAWKEY_DOWN, 0, MUIA_Cycle_Active, 2},
      {&controlwindow::cyc, true, RAWKEY_DOWN, 0, MUIA_Cycle_Active, 0},  // wraps
      {&controlwindow::cyc, false, ' ', shift, MUIA_Cycle_Active, 2},     // Shift steps back, wrapping
      {&controlwindow::cyc, true, RAWKEY_UP, 0, MUIA_Cycle_Active, 1},
      {&controlwindow::radio, true, RAWKEY_DOWN, 0, MUIA_Radio_Active, 1},
      {&controlwindow::radio, true, RAWKEY_RIGHT, 0, MUIA_Radio_Active, 2},
      {&controlwindow::radio, true, RAWKEY_DOWN, 0, MUIA_Radio_Active, 2},  // stays at the last
      {&controlwindow::radio, true, RAWKEY_UP, 0, MUIA_Radio_Active, 1},
      {&controlwindow::radio, true, RAWKEY_LEFT, 0, MUIA_Radio_Active, 0},
      {&controlwindow::radio, true, RAWKEY_UP, 0, MUIA_Radio_Active, 0},  // stays at the first
      {&controlwindow::slider, true, RAWKEY_RIGHT, 0, MUIA_Numeric_Value, 2},
      {&controlwindow::slider, true, RAWKEY_RIGHT, 0, MUIA_Numeric_Value, 2},  // clamped at Max
      {&controlwindow::slider, true, RAWKEY_LEFT, 0, MUIA_Numeric_Value, 1},
      {&controlwindow::lv, true, RAWKEY_DOWN, 0, MUIA_List_Active, 0},
      {&controlwindow::lv, true, RAWKEY_DOWN, 0, MUIA_List_Active, 1},
      {&controlwindow::lv, true, RAWKEY_UP, 0, MUIA_List_Active, 0},
      {&controlwindow::lv, true, RAWKEY_UP, 0, MUIA_List_Active, 0},
  };
  int i = 0;
  for (const step& s : steps) {
    Object* o = w.*s.target;
    set(w.win, MUIA_Window_ActiveObject, IPTR(o));
    // Cursor keys go in as raw key codes, Space as a character.
    if (s.raw) rawkey(w.win, s.code, s.qual);
    else key(w.win, s.code, s.qual);
    EXPECT_EQ(get(o, s.attr), s.expect) << "step " << i;
    ++i;
  }
  // Return double-clicks the active entry of the active listview.
  notifytrace t;
  DoMethod(w.lv, MUIM_Notify, MUIA_Listview_DoubleClick, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  set(w.win, MUIA_Window_ActiveObject, IPTR(w.lv));
  // The steps left the listview at entry 0, so this Down moves to entry 1, and Return must
  // double-click there without moving further.
  rawkey(w.win, RAWKEY_DOWN);
  key(w.win, 13);
  int clicks = 0;
  for (const notifyevent& e : t.events())
    if (e.attr == MUIA_Listview_DoubleClick) ++clicks;
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(get(w.lv, MUIA_List_Active), 1u);
  // A disabled control ignores its keys.
  set(w.win, MUIA_Window_ActiveObject, IPTR(w.cyc));
  set(w.cyc, MUIA_Disabled, TRUE);
  key(w.win, ' ');
  // Still the 1 left by the last cycle step; had Space been taken, it would now be 2.
  EXPECT_EQ(get(w.cyc, MUIA_Cycle_Active), 1u);
}

}  // namespace
