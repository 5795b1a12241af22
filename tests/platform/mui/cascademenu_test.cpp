// Submenus of live menus open as panels of their own beside their items.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/input/input.h"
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

// Drives menus with submenus by pointer, keys and live clicks, and checks which panels open, where
// they lie and what gets chosen. Most tests build a strip whose items carry distinct MUIA_UserData
// numbers, so a choice can be checked as a number, with 0 for no choice. Held menus run through a
// window: press right, hover, release, then read the choice from popups().back().chosen. Elsewhere
// MUIM_Menustrip_Popup returns the choice itself, so its input must be scripted or handed to a
// second process before the call. A strip given to a window is disposed with it; otherwise the
// test disposes it.
class CascadeMenus : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    resetmenus();
  }
};

// "Tools": Draw, Format (PNG and JPG, radio items, PNG checked), Grid (a toggle), Deep (Level two
// with Leaf three and Other, then Plain), Many (twelve items), Off (a disabled submenu with Never).
struct toolstrip {
  Object *draw, *format, *png, *jpg, *grid, *deep, *two, *three, *other, *plain, *many, *off, *never, *strip;
  std::vector<Object*> manyitems;
  toolstrip() {
    draw = menuitem("Draw", 1);
    // The exclude masks count positions among the siblings: PNG is item 0 and carries 0b10, which
    // clears JPG, while JPG is item 1 and carries 0b01, which clears PNG.
    png = menuitem("PNG", 11, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b10);
    jpg = menuitem("JPG", 12, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Exclude, 0b01);
    SetAttrs(png, MUIA_Menuitem_Checked, TRUE, TAG_DONE);
    format = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Format", MUIA_UserData, 10, MUIA_Family_Child, png,
                           MUIA_Family_Child, jpg, TAG_DONE);
    grid = menuitem("Grid", 2, MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Toggle, TRUE);
    three = menuitem("Leaf three", 22);
    other = menuitem("Other", 23);
    two = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Level two", MUIA_UserData, 21, MUIA_Family_Child, three,
                        MUIA_Family_Child, other, TAG_DONE);
    plain = menuitem("Plain", 24);
    deep = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Deep", MUIA_UserData, 20, MUIA_Family_Child, two,
                         MUIA_Family_Child, plain, TAG_DONE);
    many = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Many", MUIA_UserData, 40, TAG_DONE);
    for (int i = 0; i < 12; ++i) {
      // The entries take the numbers 41 to 52, following on from Many's own 40, so no entry shares
      // a number with another item of the strip.
      manyitems.push_back(menuitem(("Entry " + std::to_string(i)).c_str(), IPTR(41 + i)));
      DoMethod(many, OM_ADDMEMBER, manyitems.back());
    }
    never = menuitem("Never", 31);
    off = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "Off", MUIA_UserData, 30, MUIA_Menuitem_Enabled, FALSE,
                        MUIA_Family_Child, never, TAG_DONE);
    Object* tools = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Tools", MUIA_Family_Child, draw, MUIA_Family_Child,
                                  format, MUIA_Family_Child, grid, MUIA_Family_Child, deep, MUIA_Family_Child, many,
                                  MUIA_Family_Child, off, TAG_DONE);
    strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, tools, TAG_DONE);
  }
};

// A window holding the strip (and disposing it), optionally moved to (left, top) on the screen.
struct heldwindow {
  Object* win;
  Window* iw = nullptr;
  // A negative left keeps the position the window opened at, and top is then ignored.
  explicit heldwindow(Object* strip, LONG left = -1, LONG top = -1) {
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Tools", MUIA_Window_Width, 160, MUIA_Window_Height, 100,
                        MUIA_Window_Menustrip, strip, MUIA_Window_RootObject, MUI_NewObject(MUIC_Rectangle, TAG_DONE),
                        TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
    if (left >= 0) SetAttrs(win, MUIA_Window_LeftEdge, left, MUIA_Window_TopEdge, top, TAG_DONE);
    // Read after the window has been opened, since the Intuition window exists only while it is
    // open. It stays null if opening failed, hence the ASSERT_TRUE(w.iw) in tests that use it.
    iw = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  }
  ~heldwindow() { MUI_DisposeObject(win); }

  // The row of obj in the open panels (height 0 when it is not shown).
  menushown row(Object* obj) const {
    // The rows come in coordinates relative to this window, so they can be passed straight to
    // moveto, and rows of panels left of or above the window have negative positions.
    for (const menushown& r : menurows(win))
      if (r.object == obj) return r;
    return menushown{nullptr, 0, 0, 0, 0};
  }
  bool shown(Object* obj) const { return row(obj).height > 0; }
  void hover(Object* obj) const {
    // Needs obj to be on show: for a hidden item row() gives zeros and the pointer would go to the
    // window's corner at 0, 0 instead.
    const menushown r = row(obj);
    moveto(win, r.left + r.width / 2, r.top + r.height / 2);
  }
  // The panels' own windows on the screen.
  std::vector<Window*> panels() const {
    std::vector<Window*> out;
    // Counts each borderless window on the screen other than the holder, so a test that relies on
    // the number must not have borderless windows of its own open.
    for (Window* x = iw->WScreen->FirstWindow; x; x = x->NextWindow)
      if (x != iw && (x->Flags & WFLG_BORDERLESS)) out.push_back(x);
    return out;
  }
};

TEST_F(CascadeMenus, RestingOnAnItemOpensItsSubmenuBesideItAndAReleaseChoosesThere) {
  toolstrip m;
  heldwindow w(m.strip);
  ASSERT_TRUE(w.iw);
  DoMethod(m.jpg, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  ASSERT_TRUE(rightpress(w.win, 10, 10));
  EXPECT_EQ(menurows(w.win).size(), 7u) << "the heading and its six items, no submenu rows";
  EXPECT_FALSE(w.shown(m.png));
  EXPECT_EQ(w.panels().size(), 1u);
  w.hover(m.format);
  ASSERT_TRUE(w.shown(m.png));
  const menushown f = w.row(m.format), png = w.row(m.png);
  EXPECT_EQ(png.left, f.left + f.width) << "to the right of its panel";
  EXPECT_EQ(png.top, f.top) << "its first item level with its own";
  EXPECT_EQ(menuhighlight(w.win), m.format) << "the pointer stays on the item";
  ASSERT_EQ(w.panels().size(), 2u);
  // Another item of the parent closes it; a disabled submenu item opens nothing.
  w.hover(m.draw);
  EXPECT_FALSE(w.shown(m.png));
  w.hover(m.off);
  EXPECT_FALSE(w.shown(m.never));
  EXPECT_EQ(w.panels().size(), 1u);
  // Across into the submenu: the release over JPG chooses it as a flat menu's release did.
  w.hover(m.format);
  w.hover(m.png);
  EXPECT_TRUE(w.shown(m.png)) << "moving into the submenu keeps it open";
  ASSERT_TRUE(releaseover(w.win, m.jpg));
  EXPECT_FALSE(menuheld(w.win));
  EXPECT_TRUE(w.panels().empty()) << "every panel closes";
  EXPECT_EQ(popups().back().chosen, 12u);
  EXPECT_EQ(get(m.jpg, MUIA_Menuitem_Checked), 1u);
  EXPECT_EQ(get(m.png, MUIA_Menuitem_Checked), 0u) << "the excluded sibling";
  std::vector<IPTR> triggered;
  // The trigger's value is the chosen item's object, turned here into its number. Expecting
  // exactly {12} also proves that the trigger fired once.
  for (const notifyevent& e : trace.events())
    if (e.attr == MUIA_Menuitem_Trigger) triggered.push_back(get(reinterpret_cast<Object*>(e.value), MUIA_UserData));
  EXPECT_EQ(triggered, std::vector<IPTR>{12});
  // A release over an item with a submenu, or outside every panel, chooses nothing.
  for (bool outside : {false, true}) {
    rightpress(w.win, 10, 10);
    w.hover(m.deep);
    const menushown d = w.row(m.deep);
    // The first pass releases on Deep's own row while its submenu is open; the second releases far
    // up and left of every panel.
    if (outside) rightrelease(w.win, -500, -500);
    else rightrelease(w.win, d.left + d.width / 2, d.top + d.height / 2);
    EXPECT_FALSE(menuheld(w.win)) << outside;
    EXPECT_TRUE(w.panels().empty()) << outside;
    EXPECT_EQ(popups().back().chosen, 0u) << outside;
  }
}

TEST_F(CascadeMenus, ThreeLevelsDeepByPointerAndByKeys) {
  toolstrip m;
  struct walk {
    const char* what;
    std::vector<UWORD> keys;
    IPTR chosen;
  };
  // With nothing highlighted, the first Down lands on Draw, so four of them reach Deep. From there
  // Right opens the submenu at Level two, and a second Right opens the next one at Leaf three. In
  // the last walk Up goes to the end of the list, passes over Off to Many, and two Returns open it
  // and choose Entry 0, number 41.
  const UWORD D = RAWKEY_DOWN, U = RAWKEY_UP, L = RAWKEY_LEFT, R = RAWKEY_RIGHT, RET = RAWKEY_RETURN, ESC = RAWKEY_ESC;
  const walk walks[] = {
      {"right twice reaches the third level", {D, D, D, D, R, R, RET}, 22},
      {"Return opens each level", {D, D, D, D, RET, RET, D, RET}, 23},
      {"left closes one level", {D, D, D, D, R, R, L, D, RET}, 24},
      {"Escape closes one level at a time", {D, D, D, D, R, R, ESC, ESC, U, RET}, 2},
      {"Escape on the first panel closes the menu", {D, D, D, D, R, R, ESC, ESC, ESC, RET}, 0},
      {"down wraps inside a submenu", {D, D, R, D, D, RET}, 11},
      {"a disabled submenu is skipped", {U, RET, RET}, 41},
  };
  for (const walk& w : walks) {
    // The keys are queued first because the pop-up call returns only when the menu is finished.
    scriptmenukeys(w.keys);
    EXPECT_EQ(DoMethod(m.strip, MUIM_Menustrip_Popup, 0, 0, 10, 10), w.chosen) << w.what;
  }
  {
    heldwindow w(m.strip);  // disposes the strip
    rightpress(w.win, 10, 10);
    w.hover(m.deep);
    w.hover(m.two);
    ASSERT_TRUE(w.shown(m.three));
    EXPECT_EQ(w.panels().size(), 3u);
    const menushown two = w.row(m.two), three = w.row(m.three);
    EXPECT_EQ(three.left, two.left + two.width);
    EXPECT_EQ(three.top, two.top);
    // Back on the first panel's item: its own submenu stays, the one below closes.
    w.hover(m.deep);
    EXPECT_TRUE(w.shown(m.two));
    EXPECT_FALSE(w.shown(m.three));
    // Other lies in the panel that has just closed, so this also expects releaseover to reach an
    // item whose submenu is not open yet.
    ASSERT_TRUE(releaseover(w.win, m.other));
    EXPECT_EQ(popups().back().chosen, 23u);
  }
}

// Near the screen's right and bottom edges the panels open leftwards and move up.
TEST_F(CascadeMenus, PanelsStayOnTheScreenAtItsRightAndBottomEdges) {
  toolstrip m;
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  heldwindow w(m.strip, scr->Width - 160, scr->Height - 100);
  ASSERT_TRUE(w.iw);
  ASSERT_EQ(w.iw->LeftEdge, scr->Width - 160);
  // With LeftEdge at Width - 160, right comes to 160. The left limit is -LeftEdge, because panels
  // may reach beyond the holding window.
  const LONG right = scr->Width - w.iw->LeftEdge, bottom = scr->Height - w.iw->TopEdge;  // in window coordinates
  // Checks the same panels twice: their rows in window coordinates, and their own windows in
  // screen coordinates.
  auto onscreen = [&](const char* what) {
    for (const menushown& r : menurows(w.win)) {
      EXPECT_GE(r.left, -w.iw->LeftEdge) << what;
      EXPECT_LE(r.left + r.width, right) << what;
      EXPECT_LE(r.top + r.height, bottom) << what;
    }
    for (Window* x : w.panels()) {
      EXPECT_GE(x->LeftEdge, 0) << what;
      EXPECT_LE(x->LeftEdge + x->Width, scr->Width) << what;
      EXPECT_LE(x->TopEdge + x->Height, scr->Height) << what;
    }
  };
  rightpress(w.win, 150, 90);
  const menushown d = w.row(m.deep);
  EXPECT_LT(d.left, 150) << "the first panel moved in from the right";
  onscreen("first panel");
  w.hover(m.deep);
  const menushown two = w.row(m.two);
  ASSERT_GT(two.height, 0);
  EXPECT_EQ(two.left + two.width, d.left) << "no room at the right: to the left of its panel";
  onscreen("second panel");
  w.hover(m.two);
  const menushown three = w.row(m.three);
  EXPECT_EQ(three.left + three.width, two.left) << "on leftwards";
  onscreen("third panel");
  w.hover(m.many);
  const menushown many = w.row(m.many), last = w.row(m.manyitems.back());
  ASSERT_GT(last.height, 0);
  EXPECT_LT(w.row(m.manyitems.front()).top, many.top) << "moved up to end at the bottom";
  EXPECT_GE(bottom - (last.top + last.height), 0);
  // The slack of 2 equals the inset between a panel's edge and its rows that the live pop-up test
  // below counts on.
  EXPECT_LE(bottom - (last.top + last.height), 2) << "no higher than it has to";
  onscreen("a long submenu");
  // Ends the held menu outside the panels before w's destructor disposes the window and the strip.
  rightrelease(w.win, 0, -500);
  UnlockPubScreen(nullptr, scr);
}

// A menu with more items than the screen holds splits into columns that all fit.
TEST_F(CascadeMenus, APanelTallerThanTheScreenSplitsIntoColumns) {
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  const LONG rowh = platform::defaultfont()->tf_YSize + 4;
  // For example, a 256 pixel screen with 12 pixel rows holds 21 rows, giving 47 items. With the
  // heading that makes 48 rows, more than two columns of 21 can take.
  const int count = int(scr->Height / rowh) * 2 + 5;  // needs three columns
  Object* menu = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Windows", TAG_DONE);
  for (int i = 0; i < count; ++i) DoMethod(menu, OM_ADDMEMBER, menuitem(("Window " + std::to_string(i)).c_str(), IPTR(100 + i)));
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, menu, TAG_DONE);
  {
    heldwindow w(strip);
    rightpress(w.win, 20, 20);
    const std::vector<menushown> rows = menurows(w.win);
    ASSERT_EQ(rows.size(), size_t(count) + 1);
    std::set<LONG> columns;
    for (const menushown& r : rows) {
      // Rows of one column share their left edge, so the number of distinct values is the number
      // of columns.
      columns.insert(r.left);
      EXPECT_GE(r.top + w.iw->TopEdge, 0);
      EXPECT_LE(r.top + r.height + w.iw->TopEdge, scr->Height);
    }
    EXPECT_EQ(columns.size(), 3u);
    // The last entry, in the last column, can be chosen.
    ASSERT_TRUE(releaseover(w.win, rows.back().object));
    EXPECT_EQ(popups().back().chosen, IPTR(100 + count - 1));
  }
  UnlockPubScreen(nullptr, scr);
}

// A live pop-up's submenus are windows of their own: a click in one chooses; a click outside
// every panel closes them all.
TEST_F(CascadeMenus, ALivePopupCascadesAndTakesTheClickInItsSubmenu) {
  toolstrip m;
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  ScreenToFront(scr);
  livepopups(true);
  const LONG rowh = platform::defaultfont()->tf_YSize + 4;
  // With 12 pixel rows this is 20 + 2 + 24 + 6 = 52, the middle of Format's row.
  const LONG formaty = 20 + 2 + 2 * rowh + rowh / 2;  // the heading, Draw, then Format
  struct play {
    bool inside;  // click JPG in the submenu, else far outside
    IPTR expect;
  };
  for (const play pl : {play{true, 12}, play{false, 0}}) {
    // The pop-up call below keeps this task busy until the menu ends, so a second process plays
    // the user. It returns 0 after clicking, 1 if the pop-up never became active and 2 if the
    // submenu never appeared.
    Process* user = spawn("user", [&]() -> LONG {
      for (int i = 0; i < 1000; ++i) {
        Window* a = platform::intuitionbase()->ActiveWindow;
        // Recognises the pop-up by the position 100, 20 passed to MUIM_Menustrip_Popup below; the
        // two must be changed together.
        if (a && a->LeftEdge == 100 && a->TopEdge == 20) {
          platform::movepointer(110, formaty);
          for (int j = 0; j < 1000; ++j) {
            // The submenu's window, once the pop-up's task has opened it (the list is intuition's).
            LONG sx = -1, sy = -1;
            // The lock covers just the walk through the list. The position is copied out, so no
            // window pointer is needed after the unlock, and the lock is not held while waiting
            // for the submenu to open.
            const ULONG lock = LockIBase(0);
            for (Window* x = scr->FirstWindow; x; x = x->NextWindow)
              if (x != a && x->LeftEdge == a->LeftEdge + a->Width && x->TopEdge == 20 + 2 * rowh)
                sx = x->LeftEdge, sy = x->TopEdge;
            UnlockIBase(lock);
            if (sx >= 0) {
              // Skips the inset and PNG's row to reach the middle of JPG's. With 12 pixel rows the
              // submenu starts at 44 and the click lands at 44 + 2 + 12 + 6 = 64.
              if (pl.inside) platform::click(sx + 10, sy + 2 + rowh + rowh / 2);
              else platform::click(scr->Width - 2, scr->Height - 2);
              return 0;
            }
            platform::waitfor(1000, 0);
          }
          return 2;
        }
        platform::waitfor(1000, 0);
      }
      return 1;
    });
    ASSERT_TRUE(user);
    EXPECT_EQ(DoMethod(m.strip, MUIM_Menustrip_Popup, 0, 0, 100, 20), pl.expect) << pl.inside;
    // The process uses this scope's variables by reference, so it must have ended before the next
    // pass begins.
    EXPECT_EQ(platform::waitprocess(user), 0) << pl.inside;
    for (Window* x = scr->FirstWindow; x; x = x->NextWindow)
      EXPECT_FALSE(x->Flags & WFLG_BORDERLESS && x->TopEdge == 20 + 2 * rowh) << "the submenu's window is gone";
    EXPECT_EQ(platform::eventgrabowner(scr), nullptr) << "the screen's events are given back";
  }
  // The check mark set by the first pass must survive the second, which chooses nothing.
  EXPECT_EQ(get(m.jpg, MUIA_Menuitem_Checked), 1u);
  livepopups(false);
  UnlockPubScreen(nullptr, scr);
  // No window took this strip over, so it is disposed here.
  MUI_DisposeObject(m.strip);
}

// A pop-up under a button with more items than the screen holds below it keeps its top under the
// button and spreads into columns instead of moving up over it.
TEST_F(CascadeMenus, ALongLivePopupStaysUnderItsButtonInColumns) {
  Screen* scr = LockPubScreen(nullptr);
  ASSERT_TRUE(scr);
  ScreenToFront(scr);
  const LONG rowh = platform::defaultfont()->tf_YSize + 4;
  const int count = int(scr->Height / rowh) + 5;
  Object* menu = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Windows", TAG_DONE);
  for (int i = 0; i < count; ++i) DoMethod(menu, OM_ADDMEMBER, menuitem(("Window " + std::to_string(i)).c_str(), IPTR(100 + i)));
  Object* strip = MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, menu, TAG_DONE);
  livepopups(true);
  Task* me = FindTask(nullptr);
  // Written by the user process and read here only after waitprocess has seen it end.
  LONG top = -1, height = 0, width = 0;
  Process* user = spawn("user", [&]() -> LONG {
    for (int i = 0; i < 1000; ++i) {
      Window* a = platform::intuitionbase()->ActiveWindow;
      // The top edge is left out of the match because it is the value under test.
      if (a && a->LeftEdge == 100 && (a->Flags & WFLG_BORDERLESS)) {
        top = a->TopEdge, height = a->Height, width = a->Width;
        // Measures first and then signals, since Ctrl-C ends the pop-up without a choice and its
        // window goes away.
        Signal(me, SIGBREAKF_CTRL_C);
        return 0;
      }
      platform::waitfor(1000, 0);
    }
    return 1;
  });
  ASSERT_TRUE(user);
  EXPECT_EQ(DoMethod(strip, MUIM_Menustrip_Popup, 0, 0, 100, 20), 0u);
  EXPECT_EQ(platform::waitprocess(user), 0);
  // Clears the break signal in case it is still pending, so that a later wait in this task does
  // not see it.
  SetSignal(0, SIGBREAKF_CTRL_C);
  EXPECT_EQ(top, 20) << "under the button";
  EXPECT_LE(top + height, scr->Height);
  EXPECT_GT(width, 0);
  // With a 256 pixel screen and 12 pixel rows there are 26 items and a heading. Two columns need
  // 14 rows, about 172 pixels, under the limit of 178, while a single column would need over 320.
  EXPECT_LT(height, (count + 1) * rowh / 2 + rowh + 4) << "two columns";
  livepopups(false);
  UnlockPubScreen(nullptr, scr);
  MUI_DisposeObject(strip);
}

}  // namespace
