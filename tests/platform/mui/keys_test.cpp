#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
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

class Keys : public platformtest {};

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
    about = item("About", 2, "?", MUIA_Menuitem_CommandString, TRUE);
    quit = item("Quit", 3, "Q");
    longcmd = item("Long", 4, "Shift Q", MUIA_Menuitem_CommandString, TRUE);
    off = item("Off", 5, "X", MUIA_Menuitem_Enabled, FALSE);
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
    Object* gone = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Gone", MUIA_Menu_Enabled, FALSE, MUIA_Family_Child,
                                 hidden, TAG_DONE);
    strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, project, MUIA_Family_Child, view, MUIA_Family_Child,
                          gone, TAG_DONE);
    btn = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "OK", MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode,
                        MUIV_InputMode_RelVerify, MUIA_CycleChain, TRUE, TAG_DONE);
    Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, btn, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 200, MUIA_Window_RootObject,
                        root, MUIA_Window_Menustrip, strip, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  }
  ~menuwindow() { MUI_DisposeObject(win); }
};

// User data of every Trigger in the trace, in order.
std::vector<IPTR> triggers(const notifytrace& t) {
  std::vector<IPTR> out;
  for (const notifyevent& e : t.events())
    if (e.attr == MUIA_Menuitem_Trigger) out.push_back(get(reinterpret_cast<Object*>(e.value), MUIA_UserData));
  return out;
}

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
    notifytrace t;
    key(w.win, UWORD(s.ch), s.qual);
    const std::vector<IPTR> want = s.chosen ? std::vector<IPTR>{s.chosen} : std::vector<IPTR>{};
    EXPECT_EQ(triggers(t), want) << "key " << s.ch << " qualifier " << s.qual;
  }
  EXPECT_EQ(shortcutitem(w.strip, 'S'), w.small);
  EXPECT_EQ(shortcutitem(nullptr, 'S'), nullptr);
  EXPECT_EQ(shortcutitem(w.strip, 0), nullptr);
}

TEST_F(Keys, CommandKeysCheckAndExcludeAsAMousePickDoes) {
  menuwindow w;
  const UWORD amiga = IEQUALIFIER_RCOMMAND;
  key(w.win, 'b', amiga);
  EXPECT_TRUE(get(w.big, MUIA_Menuitem_Checked));
  EXPECT_FALSE(get(w.small, MUIA_Menuitem_Checked));
  key(w.win, 's', amiga);
  EXPECT_TRUE(get(w.small, MUIA_Menuitem_Checked));
  EXPECT_FALSE(get(w.big, MUIA_Menuitem_Checked)) << "excluded sibling unchecked";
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
  MUI_DisposeObject(app);
}

TEST_F(Keys, SpacePressesTheActiveButton) {
  menuwindow w;
  notifytrace t;
  DoMethod(w.btn, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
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

}  // namespace
