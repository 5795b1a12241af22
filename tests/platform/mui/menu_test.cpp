/*
 * Checks what choosing a menu item does and how pop-ups, context menus and requesters answer from
 * a script instead of a user. A test queues its answers first and then opens the menu or
 * requester, which takes the next one and returns at once. The outcome is read from the return
 * value, the checkmarks, the notification trace and the records kept by popups() and requests().
 * Object counts show that strips take their items with them and that temporary strips do not stay
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mui/group.h"
#include "platform/mui/menu.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Menus : public platformtest {
 protected:
  // The reset follows the base set-up, so no scripted answer or pop-up record is carried into the
  // next test.
  void SetUp() override {
    platformtest::SetUp();
    resetmenus();
  }
};


TEST_F(Menus, CheckmarksExclusionAndTriggers) {
  // Three radio items excluding each other, a toggle item, a bar and a disabled item.
  Object* a = menuitem("Absolute", 1, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b110, MUIA_Menuitem_Checked, TRUE);
  // Each mask names the two other radio items by child position from bit 0: here 0b101 is Absolute
  // and Fit. The three must stay the first children of the menu.
  Object* b = menuitem("Percentage", 2, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b101);
  Object* c = menuitem("Fit", 3, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b011);
  Object* t = menuitem("Repeat", 4, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Toggle, TRUE);
  Object* bar = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, NM_BARLABEL, TAG_DONE);
  Object* off = menuitem("Quit", 5, MUIA_Menuitem_Enabled, FALSE, MUIA_Menuitem_Shortcut, IPTR("Q"));
  // The null child before "Quit" is deliberate: it adds no line and does not end the list, so the
  // tree below has seven lines with Quit last.
  Object* m = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child, a, MUIA_Family_Child, b,
                            MUIA_Family_Child, c, MUIA_Family_Child, t, MUIA_Family_Child, bar, MUIA_Family_Child, nullptr,
                            MUIA_Family_Child, off, TAG_DONE);
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, m, TAG_DONE);
  ASSERT_TRUE(strip);
  // The notification only sets a dummy tag; without one on the item, its trigger would not show in
  // the trace. The bar is left out and is only tested for being refused.
  for (Object* o : {a, b, c, t, off})
    DoMethod(o, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  // Fit's mask 0b011 covers the first two children, so choosing it takes the mark from Absolute.
  EXPECT_TRUE(choose(c));
  EXPECT_EQ(get(a, MUIA_Menuitem_Checked), 0u);
  EXPECT_EQ(get(c, MUIA_Menuitem_Checked), 1u);
  EXPECT_TRUE(choose(c));  // already checked: still a trigger, no Checked change
  EXPECT_TRUE(choose(t));
  EXPECT_TRUE(choose(t));
  EXPECT_FALSE(choose(off));
  EXPECT_FALSE(choose(bar));
  std::vector<std::string> seen;
  for (const notifyevent& e : trace.events()) {
    // The value of a trigger is the item itself, so its user data gives a readable name: choosing
    // "Fit" yields T3.
    if (e.attr == MUIA_Menuitem_Trigger) seen.push_back("T" + std::to_string(get(reinterpret_cast<Object*>(e.value), MUIA_UserData)));
    if (e.attr == MUIA_Menuitem_Checked) seen.push_back("C" + std::to_string(e.value));
  }
  // Only Trigger has a notification here, so only triggers show.
  EXPECT_EQ(seen, (std::vector<std::string>{"T3", "T3", "T4", "T4"}));
  EXPECT_EQ(get(t, MUIA_Menuitem_Checked), 0u) << "a toggle item flips each time";
  const std::vector<menuline> tree = menutree(strip);
  // The menu's own line, then its six items, so index 5 is the bar and index 6 is Quit.
  ASSERT_EQ(tree.size(), 7u);
  EXPECT_EQ(tree[0].title, "Project");
  EXPECT_EQ(tree[5].title, "---");
  EXPECT_EQ(tree[6].shortcut, "Q");
  EXPECT_FALSE(tree[6].enabled);
  MUI_DisposeObject(strip);
  EXPECT_EQ(muiobjects(), 0u) << "the strip disposes every item";
}

TEST_F(Menus, PopupTakesTheScriptedChoice) {
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child,
                                MUI_NewObject(MUIC_Menu, MUIA_Family_Child, menuitem("800 x 600", 11), MUIA_Family_Child,
                                              menuitem("1024 x 768", 12), TAG_DONE),
                                TAG_DONE);
  // Answers are taken in the order they were queued, one per pop-up: first 12, then nothing. The
  // third pop-up finds the queue empty.
  scriptmenu(12);
  scriptmenunone();
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 100, 20), 12u);
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 100, 20), 0u);
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 5, 6), 0u) << "no script: nothing chosen";
  const std::vector<popuprecord> p = popups();
  // Each pop-up is recorded, including the two that chose nothing, so p[2] is the one opened at
  // (5, 6).
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].chosen, 12u);
  EXPECT_EQ(p[2].x, 5);
  // A menu without a title still counts as a line, followed by its two items.
  EXPECT_EQ(p[0].shown.size(), 3u);
  MUI_DisposeObject(strip);
}

TEST_F(Menus, APathTellsApartItemsThatShareTheirUserData) {
  // Two screens' submenus hold items with the same user data, as rebuilt lists do; a checkmark
  // shows which one was chosen.
  Object* windows[2] = {};
  // Builds one submenu and hands its "Window" item back through the reference. User data 7 is the
  // same in both submenus, so the checkmark is the only way to tell which one was taken.
  auto screen = [](const char* title, Object*& window) {
    window = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Window", MUIA_Menuitem_Checkit, TRUE, MUIA_UserData, 7,
                           TAG_DONE);
    return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, title, MUIA_Family_Child, window, MUIA_Family_Child,
                         menuitem("Other", 8), TAG_DONE);
  };
  Object* strip = MUI_NewObject(
      MUIC_Menustrip, MUIA_Family_Child,
      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Screens", MUIA_Family_Child, screen("Desktop", windows[0]),
                    MUIA_Family_Child, screen("Backdrop", windows[1]), TAG_DONE),
      TAG_DONE);
  ASSERT_NE(strip, nullptr);
  // The path is followed by title from the menu down to the item, so it can reach the second
  // "Window" although the first has the same user data.
  scriptmenupath({"Screens", "Backdrop", "Window"});
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 0, 0), 7u);
  EXPECT_EQ(get(windows[0], MUIA_Menuitem_Checked), 0u);
  EXPECT_EQ(get(windows[1], MUIA_Menuitem_Checked), 1u) << "the second screen's item, not the first with that data";
  // By number the search stops at the first match, so this time the item under "Desktop" gets the
  // mark.
  scriptmenu(7);
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 0, 0), 7u);
  EXPECT_EQ(get(windows[0], MUIA_Menuitem_Checked), 1u) << "by user data: the first";
  // Two answers are queued for the two pop-ups below: one path breaks at its second step, the
  // other ends on the menu itself.
  scriptmenupath({"Screens", "Nowhere", "Window"});
  scriptmenupath({"Screens"});
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 0, 0), 0u) << "a path that names nothing chooses none";
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 0, 0), 0u) << "a menu title is not an item";
  MUI_DisposeObject(strip);
}

// A context-menu probe: it adds a Menu with two items to the strip it is given and logs its choice.
std::vector<IPTR> chosen;
// w[0] is the method ID and w[1] its object: the strip to fill for Add, the chosen item for
// Choice. Only Choice returns here; Add still reaches the superclass after the menu is added.
IPTR ctxdispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_ContextMenuAdd:
      DoMethod(reinterpret_cast<Object*>(w[1]), OM_ADDMEMBER,
               MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "32 x 32", MUIA_Menu_CopyStrings, TRUE, MUIA_Family_Child,
                             menuitem("Copy", 1), MUIA_Family_Child, menuitem("Delete", 2), TAG_DONE));
      break;
    case MUIM_ContextMenuChoice:
      chosen.push_back(get(reinterpret_cast<Object*>(w[1]), MUIA_UserData));
      return 0;
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Menus, ContextMenusUseAFreshStripPerOpening) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Rectangle, nullptr, 0, ctxdispatch);
  Object* o = NewObject(mcc->mcc_Class, nullptr, MUIA_ContextMenu, TRUE, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, o, MUIA_Window_Width, 20, MUIA_Window_Height, 20,
                              TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  // The log is shared at file level, so it is emptied before the presses whose order it has to
  // show.
  chosen.clear();
  const ULONG before = muiobjects();
  // The answer must be queued before the press, because the press opens the menu and takes the
  // choice in one go; no release is needed.
  scriptmenu(2);
  rightpress(win, 5, 5);
  scriptmenu(1);
  rightpress(win, 5, 5);
  EXPECT_EQ(chosen, (std::vector<IPTR>{2, 1}));
  const std::vector<popuprecord> p = popups();
  ASSERT_EQ(p.size(), 2u);
  // One heading and two items. Had the second opening added its menu to the first strip, there
  // would be six lines.
  EXPECT_EQ(p[1].shown.size(), 3u) << "menus do not pile up";
  EXPECT_EQ(p[1].shown[0].title, "32 x 32");
  EXPECT_EQ(muiobjects(), before) << "the temporary strip is gone";
  // The only object of the class goes with the window, which has to happen before the class can be
  // deleted.
  MUI_DisposeObject(win);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

TEST_F(Menus, RequestersAnswerFromTheScript) {
  // One slot for each % directive in the text, here a string for the %s.
  const IPTR args[] = {IPTR("Work:Grabs")};
  // A single answer for two requesters, so the second runs without a script.
  scriptrequest(1);
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Kestrel", "*_Create|_Abort",
                         "Directory \033b%s\033n does not exist.\nDo you want to create it now?", (APTR)args),
            1);
  // Emptied so that the message searched for below can only come from the second requester.
  clearserial();
  // With no answer queued the requester does not wait: it returns 0 and reports itself on the
  // serial output.
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, nullptr, "_Yes|*_Cancel", "Flush?", nullptr), 0);
  EXPECT_NE(serial().find("unanswered requester"), std::string::npos);
  const std::vector<requestrecord> r = requests();
  ASSERT_EQ(r.size(), 2u);
  // The record holds the text after the argument was filled in, with the escape codes for bold and
  // normal still in place.
  EXPECT_EQ(r[0].text, "Directory \033bWork:Grabs\033n does not exist.\nDo you want to create it now?");
  EXPECT_EQ(r[0].gadgets, "*_Create|_Abort");
  EXPECT_EQ(r[1].answer, 0);
}

}  // namespace
