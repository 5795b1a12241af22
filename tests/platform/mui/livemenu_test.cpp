/*
 * Exercises menus in two modes: held ones, where the test presses the right button in a window,
 * reads the shown rows and then moves or releases, and live pop-ups, where MUIM_Menustrip_Popup
 * does not return until the menu ends. In the first mode one task does everything step by step. In
 * the second the test task is inside the call, so a spawned process must find the panel and click,
 * type or signal, and the test then waits for that process. Results are read from the popups()
 * log, the items' attributes and the method's return value, where 0 means that nothing was chosen.
 * Live mode is a switch outside the tests, turned on before the pop-ups and off again after them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/group.h"
#include "platform/mui/menu.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class LiveMenus : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    // Runs after the base set-up. The popups() log outlives a single menu, and one test expects
    // exactly one entry in it, so records from an earlier test would break that count.
    resetmenus();
  }
};


// A window with a strip: "View" holding two radio items and a disabled one, and "Project" with Quit.
struct stripwindow {
  Object *abs, *pct, *off, *quit, *strip, *win;
  stripwindow() {
    // Exclude is a bit mask over positions in the same menu: 0b10 names position 1, the Percentage
    // item, and 0b01 on that item names position 0, this one. Reordering the items of "View" means
    // changing both masks.
    abs = menuitem("Absolute", 1, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b10);
    pct = menuitem("Percentage", 2, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b01);
    off = menuitem("Later", 3, MUIA_Menuitem_Enabled, FALSE);
    // The number given to menuitem is what a choice reports, so the ids start at 1 and stay
    // distinct from the 0 of no choice.
    quit = menuitem("Quit", 4, MUIA_Menuitem_Shortcut, IPTR("Q"));
    SetAttrs(abs, MUIA_Menuitem_Checked, TRUE, TAG_DONE);
    Object* view = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "View", MUIA_Family_Child, abs, MUIA_Family_Child, pct,
                                 MUIA_Family_Child, off, TAG_DONE);
    Object* project = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child, quit, TAG_DONE);
    strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, view, MUIA_Family_Child, project, TAG_DONE);
    Object* root = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Menus", MUIA_Window_Width, 160, MUIA_Window_Height, 100,
                        MUIA_Window_Menustrip, strip, MUIA_Window_RootObject, root, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  }
  // The strip and the root belong to the window once they are passed to it, so disposing of the
  // window frees the items too and their pointers must not be used afterwards.
  ~stripwindow() { MUI_DisposeObject(win); }
};

TEST_F(LiveMenus, HoldingTheRightButtonShowsTheStripAndReleasingChooses) {
  stripwindow w;
  ASSERT_TRUE(get(w.win, MUIA_Window_Open));
  Window* iw = reinterpret_cast<Window*>(get(w.win, MUIA_Window_Window));
  ASSERT_TRUE(iw);
  Screen* scr = iw->WScreen;
  // The press position is relative to the window, as are the row boxes from menurows, while the
  // panel's LeftEdge and TopEdge are screen positions. That is why the window's own edges are
  // added in the search below.
  ASSERT_TRUE(rightpress(w.win, 20, 30));
  ASSERT_TRUE(menuheld(w.win));
  const std::vector<menushown> rows = menurows(w.win);
  // Rows come flattened in display order: 0 "View", 1 Absolute, 2 Percentage, 3 Later, 4
  // "Project", 5 Quit. The other tests on this strip index rows by these numbers.
  ASSERT_EQ(rows.size(), 6u) << "two headings and four items";
  EXPECT_EQ(rows[1].object, w.abs);
  EXPECT_EQ(rows[0].left, 20);
  EXPECT_GT(rows[1].top, rows[0].top);
  // The panel is a window of its own in front of ours, at the pointer.
  bool found = false;
  for (Window* x = scr->FirstWindow; x; x = x->NextWindow)
    if (x != iw && x->LeftEdge == iw->LeftEdge + 20 && x->TopEdge == iw->TopEdge + 30) found = true;
  EXPECT_TRUE(found) << "a panel window at the pointer";
  // Releasing over the second radio item checks it and unchecks the first; the panel closes.
  ASSERT_TRUE(releaseover(w.win, w.pct));
  EXPECT_FALSE(menuheld(w.win));
  EXPECT_EQ(get(w.pct, MUIA_Menuitem_Checked), 1u);
  EXPECT_EQ(get(w.abs, MUIA_Menuitem_Checked), 0u);
  ASSERT_EQ(popups().size(), 1u);
  EXPECT_EQ(popups()[0].chosen, 2u);
  for (Window* x = scr->FirstWindow; x; x = x->NextWindow)
    EXPECT_FALSE(x != iw && x->LeftEdge == iw->LeftEdge + 20 && x->TopEdge == iw->TopEdge + 30) << "panel gone";
}

TEST_F(LiveMenus, ReleasesThatChooseNothing) {
  stripwindow w;
  // The notification gives the trace something to record if Quit were ever triggered, so the empty
  // trace checked after the loop carries meaning.
  DoMethod(w.quit, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  struct attempt {
    const char* what;
    int row;  // the row released over, -1 outside the panel
  };
  const attempt attempts[] = {{"a heading", 0}, {"a disabled item", 3}, {"outside the panel", -1}};
  for (const attempt& a : attempts) {
    rightpress(w.win, 10, 10);
    const std::vector<menushown> rows = menurows(w.win);
    ASSERT_EQ(rows.size(), 6u) << a.what;
    if (a.row >= 0) {
      const menushown& r = rows[size_t(a.row)];
      rightrelease(w.win, r.left + r.width / 2, r.top + r.height / 2);
    } else {
      // The panel's corner is at the press point 10, 10, so 5, 5 lies above and to the left of it.
      rightrelease(w.win, 5, 5);
    }
    EXPECT_FALSE(menuheld(w.win)) << a.what;
    EXPECT_EQ(popups().back().chosen, 0u) << a.what;
  }
  EXPECT_TRUE(trace.events().empty());
  EXPECT_EQ(get(w.abs, MUIA_Menuitem_Checked), 1u);
  // Closing the window while a menu is held closes the panel.
  rightpress(w.win, 10, 10);
  set(w.win, MUIA_Window_Open, FALSE);
  EXPECT_FALSE(menuheld(w.win));
}

TEST_F(LiveMenus, HighlightFollowsThePointerInThePanel) {
  stripwindow w;
  rightpress(w.win, 10, 10);
  const std::vector<menushown> rows = menurows(w.win);
  ASSERT_EQ(rows.size(), 6u);
  Window* iw = reinterpret_cast<Window*>(get(w.win, MUIA_Window_Window));
  Window* panel = nullptr;
  // The panel is recognised only by its position: the window's origin plus the press point 10, 10.
  // A different press point must be changed here and in py below.
  for (Window* x = iw->WScreen->FirstWindow; x; x = x->NextWindow)
    if (x != iw && x->LeftEdge == iw->LeftEdge + 10 && x->TopEdge == iw->TopEdge + 10) panel = x;
  ASSERT_TRUE(panel);
  const menushown& quit = rows[5];
  const LONG px = 2, py = quit.top - 10 + 1;  // inside the Quit row, in the panel's own coordinates
  const ULONG before = ReadRGBPixel(panel->RPort, px, py);
  EXPECT_NE(before, LOOK_FILL);
  moveto(w.win, quit.left + quit.width / 2, quit.top + 2);
  EXPECT_EQ(ReadRGBPixel(panel->RPort, px, py), LOOK_FILL);
  // The origin is outside the panel, so the highlight has to be taken off again, and the release
  // there ends the menu without a choice.
  moveto(w.win, 0, 0);
  EXPECT_EQ(ReadRGBPixel(panel->RPort, px, py), before);
  rightrelease(w.win, 0, 0);
}

// A context probe: adds one Menu with two items to the strip and logs its choice.
std::vector<IPTR> chosen;
// The arguments follow the method id, so m[1] is the first one: the strip to fill for Add, the
// chosen item for Choice. Add goes on to the superclass after adding its menu, while Choice ends
// here with 0. The log is a global because a plain dispatcher function has no access to the test's
// locals.
IPTR ctxdispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* m = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_ContextMenuAdd:
      DoMethod(reinterpret_cast<Object*>(m[1]), OM_ADDMEMBER,
               MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Brush", MUIA_Family_Child, menuitem("Copy", 11),
                             MUIA_Family_Child, menuitem("Delete", 12), TAG_DONE));
      break;
    case MUIM_ContextMenuChoice: chosen.push_back(get(reinterpret_cast<Object*>(m[1]), MUIA_UserData)); return 0;
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(LiveMenus, ContextMenusOverTheObjectWinOverTheWindowStrip) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Rectangle, nullptr, 0, ctxdispatch);
  Object* ctx = NewObject(mcc->mcc_Class, nullptr, MUIA_ContextMenu, TRUE, MUIA_FixHeight, 20, TAG_DONE);
  Object* plain = MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 20, TAG_DONE);
  Object* quit = menuitem("Quit", 4);
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child,
                                MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child, quit, TAG_DONE),
                                TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, MUIA_Group_Child, ctx, MUIA_Group_Child, plain,
                               TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 100,
                              MUIA_Window_Menustrip, strip, MUIA_Window_RootObject, root, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  chosen.clear();
  // Counted once the window is open and before any context menu exists, so an equal count later
  // shows that the strip, its menu and both items were freed.
  const ULONG before = muiobjects();
  const box c = boxof(ctx), p = boxof(plain);
  // Over the context object: its own menu, a fresh strip, the choice reported back.
  rightpress(win, c.left + 5, c.top + 5);
  std::vector<menushown> rows = menurows(win);
  // Heading, Copy and Delete: rows[2] is Delete, whose user data 12 is what the dispatcher logs.
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(releaseover(win, rows[2].object));
  EXPECT_EQ(chosen, std::vector<IPTR>{12});
  EXPECT_EQ(muiobjects(), before) << "the temporary strip is gone";
  // Over the plain object: the window's strip.
  rightpress(win, p.left + 5, p.top + 5);
  rows = menurows(win);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].object, quit);
  ASSERT_TRUE(releaseover(win, quit));
  EXPECT_EQ(popups().back().chosen, 4u);
  // Still the one entry from the context menu: a choice from the window's strip does not go
  // through the object's Choice method.
  EXPECT_EQ(chosen.size(), 1u);
  // The window goes first because it owns the instance of the custom class, and a class that still
  // has objects cannot be deleted.
  MUI_DisposeObject(win);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

}  // namespace

namespace {

// A live pop-up waits for the pointer; a second process plays the user once the panel is up.
TEST_F(LiveMenus, ALivePopupWaitsForTheChoiceAtItsCoordinates) {
  Object* strip = MUI_NewObject(
      MUIC_Menustrip, MUIA_Family_Child,
      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Zoom", MUIA_Family_Child, menuitem("50%", 11), MUIA_Family_Child,
                    menuitem("100%", 12), TAG_DONE),
      TAG_DONE);
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  ScreenToFront(scr);
  livepopups(true);
  // A row is the font height plus 4, and the rows start 2 below the panel's top. With a font 8
  // high, rowh is 12 and the click heights below are 52 for the second item, 40 for the first and
  // 28 for the heading.
  const LONG rowh = platform::defaultfont()->tf_YSize + 4;
  struct play {
    LONG x, y;  // where the user clicks, on the screen
    IPTR expect;
  };
  const play plays[] = {{110, 20 + 2 + 2 * rowh + rowh / 2, 12}, {110, 20 + 2 + rowh + rowh / 2, 11},
                        {110, 20 + 2 + rowh / 2, 0} /* the heading */, {5, 150, 0} /* outside */};
  for (const play& pl : plays) {
    // Started before the pop-up call, since that call blocks this task. The lambda holds
    // references to the loop's variables, so the process has to be waited for before the iteration
    // ends.
    Process* user = spawn("user", [&]() -> LONG {
      for (int i = 0; i < 1000; ++i) {
        Window* a = platform::intuitionbase()->ActiveWindow;
        if (a && a->LeftEdge == 100 && a->TopEdge == 20) {
          platform::click(pl.x, pl.y);
          return 0;
        }
        platform::waitfor(1000, 0);
      }
      // Giving up after 1000 polls returns 1, which the waitprocess check reports as a failure.
      return 1;
    });
    ASSERT_TRUE(user);
    EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 100, 20), pl.expect) << pl.y;
    EXPECT_EQ(platform::waitprocess(user), 0);
    EXPECT_EQ(popups().back().x, 100);
  }
  livepopups(false);
  UnlockPubScreen(nullptr, scr);
  MUI_DisposeObject(strip);
}

// A pop-up asked for at the screen's right edge (a title-bar button's menu) moves in to show whole.
TEST_F(LiveMenus, ALivePopupAtTheEdgeMovesOntoTheScreen) {
  Object* strip = MUI_NewObject(
      MUIC_Menustrip, MUIA_Family_Child,
      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Zoom", MUIA_Family_Child, menuitem("50%", 11), TAG_DONE), TAG_DONE);
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  ScreenToFront(scr);
  livepopups(true);
  LONG left = -1, right = -1;
  Process* user = spawn("user", [&]() -> LONG {
    for (int i = 0; i < 1000; ++i) {
      Window* a = platform::intuitionbase()->ActiveWindow;
      // The final left edge is not known beforehand, so the panel is matched by its top edge and
      // its borderless flag instead.
      if (a && a->TopEdge == 10 && a->Flags & WFLG_BORDERLESS) {
        left = a->LeftEdge, right = a->LeftEdge + a->Width;
        platform::click(5, scr->Height - 5);  // outside: closes with no choice
        return 0;
      }
      platform::waitfor(1000, 0);
    }
    return 1;
  });
  ASSERT_TRUE(user);
  // Only 3 pixels remain to the right of the requested position. On a screen 640 wide, a panel 80
  // wide asked for at 637 has to end up at 560.
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, scr->Width - 3, 10), 0u);
  EXPECT_EQ(platform::waitprocess(user), 0);
  EXPECT_EQ(right, scr->Width) << "its right edge on the screen's";
  EXPECT_GT(left, 0);
  livepopups(false);
  UnlockPubScreen(nullptr, scr);
  MUI_DisposeObject(strip);
}

// A pop-up whose parent is shown on a back screen opens there, not on the default screen.
TEST_F(LiveMenus, ALivePopupOpensOnItsParentsScreen) {
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child,
                                MUI_NewObject(MUIC_Menu, MUIA_Family_Child, menuitem("50%", 11), TAG_DONE), TAG_DONE);
  Screen* other = OpenScreenTags(nullptr, SA_Width, 640, SA_Height, 480, SA_Title, "Other", TAG_DONE);
  ASSERT_NE(other, nullptr);
  Object* parent = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 30, MUIA_FixHeight, 10, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Screen, other, MUIA_Window_Borderless, TRUE,
                              MUIA_Window_RootObject, parent, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(_screen(parent), other);
  livepopups(true);
  // Written by the user process and read by the test task, hence atomic.
  std::atomic<Screen*> seen{nullptr};
  Task* me = FindTask(nullptr);
  Process* user = spawn("user", [&]() -> LONG {
    for (int i = 0; i < 1000; ++i) {
      Window* a = platform::intuitionbase()->ActiveWindow;
      if (a && a->LeftEdge == 40 && a->TopEdge == 30) {
        seen = a->WScreen;
        Signal(me, SIGBREAKF_CTRL_C);
        return 0;
      }
      platform::waitfor(1000, 0);
    }
    return 1;
  });
  ASSERT_TRUE(user);
  // The position 40, 30 is used as a screen position, not as an offset from the parent; the parent
  // serves to pick the screen.
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, parent, 0, 40, 30), 0u);
  EXPECT_EQ(platform::waitprocess(user), 0);
  // The pop-up ends on Ctrl-C but leaves the signal set, so it is cleared here; otherwise it would
  // still be pending for whatever this task waits on next.
  SetSignal(0, SIGBREAKF_CTRL_C);
  EXPECT_EQ(seen.load(), other);
  livepopups(false);
  // The screen can close only when no window is open on it, so the window is disposed of first.
  MUI_DisposeObject(win);
  EXPECT_TRUE(CloseScreen(other));
  MUI_DisposeObject(strip);
}

// The keys reach a live pop-up's own window; Ctrl-C to the waiting task ends it with no choice.
TEST_F(LiveMenus, ALivePopupTakesKeysAndEndsOnCtrlC) {
  Object* strip = MUI_NewObject(
      MUIC_Menustrip, MUIA_Family_Child,
      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Zoom", MUIA_Family_Child, menuitem("50%", 11), MUIA_Family_Child,
                    menuitem("100%", 12), TAG_DONE),
      TAG_DONE);
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  ScreenToFront(scr);
  livepopups(true);
  Task* me = FindTask(nullptr);
  struct play {
    std::vector<UWORD> keys;  // typed once the panel is up; empty: Ctrl-C instead
    IPTR expect;
  };
  // Two Downs must reach the second item, past the heading, so Return gives 12. Esc gives 0 even
  // after a key has moved the highlight. The Ctrl-C play comes last because its signal stays
  // pending and would end a pop-up opened after it.
  const play plays[] = {{{RAWKEY_DOWN, RAWKEY_DOWN, RAWKEY_RETURN}, 12}, {{RAWKEY_UP, RAWKEY_ESC}, 0}, {{}, 0}};
  for (const play& pl : plays) {
    Process* user = spawn("user", [&]() -> LONG {
      for (int i = 0; i < 1000; ++i) {
        Window* a = platform::intuitionbase()->ActiveWindow;
        if (a && a->LeftEdge == 100 && a->TopEdge == 20) {
          for (UWORD k : pl.keys) platform::typekey(k);
          if (pl.keys.empty()) Signal(me, SIGBREAKF_CTRL_C);
          return 0;
        }
        platform::waitfor(1000, 0);
      }
      return 1;
    });
    ASSERT_TRUE(user);
    EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 100, 20), pl.expect) << pl.keys.size();
    EXPECT_EQ(platform::waitprocess(user), 0);
  }
  // SetSignal returns the old signals while clearing the masked bit, so this one call both checks
  // that Ctrl-C was left pending and removes it.
  EXPECT_TRUE(SetSignal(0, SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) << "Ctrl-C stays for the caller's loop";
  livepopups(false);
  UnlockPubScreen(nullptr, scr);
  // This strip was never attached to a window, so nothing else frees it.
  MUI_DisposeObject(strip);
}

}  // namespace
