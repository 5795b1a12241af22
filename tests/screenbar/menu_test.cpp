// The pop-up menu: its tree and action codes, the radio groups, the per-screen submenus listing
// other programs' windows (their titles shown as plain text), the compositing items, the hotkey
// texts in both modes, and where it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/menu.h"
#include "platform/screenbar/foreignwindows.h"
#include "screenbar/menu.h"
#include "screenbar/sbarclass.h"
#include "screenbar/settingids.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

using platform::mui::menuline;

// Drives the pop-up without a user: a choice is scripted first, then the popup method opens the
// menu and takes it, and the recorded opening can be read back. Titles and ticks come from that
// record, while the effects of a choice are read from the bar's instance data.
class menu : public sbartest {
 protected:
  // The order matters: a test may have put a bar on one of the scene's screens, so the bars go
  // before the scene closes those screens, and the base class comes last.
  void TearDown() override {
    host.reset();
    scene.close();
    sbartest::TearDown();
  }
  // Opens the menu with no choice and returns the tree as shown.
  std::vector<menuline> shown(Object* b) {
    // Set before the method call, because the menu takes its scripted answer while it opens.
    platform::mui::scriptmenunone();
    DoMethod(b, MUIM_SBAR_POPUP);
    // The newest opening is the last record. The tree is returned by value and outlasts later
    // openings, but its object pointers for the per-screen items do not, as those items are made
    // afresh each time.
    const auto p = platform::mui::popups();
    return p.empty() ? std::vector<menuline>{} : p.back().shown;
  }
  // A failed assertion here leaves this helper only; the calling test goes on to its next check
  // with nothing chosen.
  void choose(Object* b, Object* item) {
    ASSERT_NE(item, nullptr);
    platform::mui::scriptmenu(IPTR(item));
    DoMethod(b, MUIM_SBAR_POPUP);
  }
  static int depthcount(const std::vector<menuline>& tree, int depth) {
    return int(std::count_if(tree.begin(), tree.end(), [&](const menuline& l) { return l.depth == depth; }));
  }
  // Other programs' windows and screens for the menu to list. It is empty until a test opens
  // something in it.
  platform::screenbar::foreignscene scene;
};

TEST_F(menu, TreeAndSubmenusOncePerScreen) {
  // NULL means the default public screen. The lock keeps it open while its size is read and the
  // foreign windows are placed, and must be paired with the unlock below.
  Screen* wb = LockPubScreen(nullptr);
  ASSERT_NE(wb, nullptr);
  scene.open(wb, platform::screenbar::foreignset(wb->Width, wb->Height));
  scene.openscreens(platform::screenbar::foreignscreens());
  UnlockPubScreen(nullptr, wb);
  ASSERT_NE(host->addbar(), 0u);
  Object* b = button();
  const std::vector<menuline> first = shown(b);
  const std::vector<menuline> again = shown(b);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.size(), again.size()) << "the screen submenus are made afresh, not added twice";

  // The fixed part: the menu, then its children in order.
  std::vector<std::string> top;
  // Depth 0 is the menu itself, 1 its direct children, and 2 the entries of a submenu.
  for (const menuline& l : first)
    if (l.depth == 1) top.push_back(l.title);
  // Guards the fixed indexes below, the highest of which is 14.
  ASSERT_GE(top.size(), 15u);
  // The escapes are MUI text formatting: l aligns left, r right, b is bold and n returns to
  // normal. The hotkey is thus shown bold and to the right within the title.
  const std::vector<std::string> fixed = {"Grab Delay", "Quick Options", "---", "\33lGrab Screen (\33b\33rCTRL PRTSCR\33n)"};
  for (size_t i = 0; i < fixed.size(); i++) EXPECT_EQ(top[i], fixed[i]) << i;
  EXPECT_EQ(top[13], "Open Kestrel Drawer");
  EXPECT_EQ(top[14], "---");
  // The opened foreign screens plus the default one, which carries the bar.
  const size_t screens = platform::screenbar::foreignscreens().size() + 1;
  EXPECT_EQ(top.size(), 15 + screens) << "one submenu per screen";

  // Per-screen submenus: the screen item, a bar, then the screen's windows as plain text.
  bool sawescaper = false, sawunnamed = false, sawshell = false, sawunnamedscreen = false;
  for (const menuline& l : again) {  // the items of the last opening are the live ones
    if (l.depth == 1 && l.title.find("Unnamed Screen") != std::string::npos) sawunnamedscreen = true;
    if (l.depth != 2) continue;
    // Starts at 0 so that a line with no object, or an object without this attribute, fails the
    // test below and is skipped.
    IPTR code = 0;
    if (l.object) GetAttr(MUIA_VALUEPAIR_FIRST, l.object, &code);
    if (code != MENUCODE_THISWINDOW) continue;
    // The menu's own layout of a window item uses five escape characters. A window title that got
    // its own escapes through would raise the count.
    EXPECT_EQ(std::count(l.title.begin(), l.title.end(), '\33'), 5) << "only our own escapes: " << l.title;
    // The foreign title loses its escape characters but keeps the letters after them, which is why
    // a b stands before Bold and an n behind it.
    if (l.title.find("bBoldn iitalic P[ff0000]red cI[6:15] end") != std::string::npos) {
      sawescaper = true;
      EXPECT_NE(l.title.find("[\33bbRunn\33n]"), std::string::npos) << "the shell's command, escapes out";
    }
    // rfind with position 0 is a test for a prefix: the title must begin with the bold
    // placeholder.
    if (l.title.rfind("\33bUnnamed\33n", 0) == 0) sawunnamed = true;
    if (l.title.find("[\33bWork:Tools/Ed\33n]") != std::string::npos) sawshell = true;
  }
  EXPECT_TRUE(sawescaper);
  EXPECT_TRUE(sawunnamed) << "a window without a title, or with an empty one";
  EXPECT_TRUE(sawshell) << "a process started from a shell shows its command";
  EXPECT_TRUE(sawunnamedscreen) << "the screen with neither title";
}

TEST_F(menu, ActionsChangeTheRunningCopy) {
  ASSERT_NE(host->addbar(), 0u);
  Object* b = button();
  sbarinstance* d = data(b);
  // A reference to the bar's live job, so the readers below see what each choice has just changed.
  grabjob& j = d->job;
  // One menu item and the value it should change. The value is read through a function, because it
  // has to be fetched both before and after the choice.
  struct actioncase {
    const char* what;
    Object* item;
    std::function<LONG()> read;
    LONG before, after;
  } cases[] = {
      {"pointer", d->pointeritem, [&] { return LONG(j.grabpointer); }, 1, 0},
      {"shadows", d->shadowsitem, [&] { return LONG(j.windowshadows); }, 1, 0},
      {"preview", d->previewitem, [&] { return LONG(j.preview); }, 0, 1},
      {"countdown window", d->countdownitem, [&] { return LONG(j.countdownwindow); }, 1, 0},
      {"script", d->optionitems[0], [&] { return LONG(j.usescript); }, 0, 1},
      {"shutter", d->optionitems[1], [&] { return LONG(j.shuttersound); }, 1, 0},
      {"countdown sound", d->optionitems[2], [&] { return LONG(d->countdownsoundflag); }, 1, 0},
      {"watermark", d->optionitems[3], [&] { return LONG(j.watermark); }, 1, 0},
      {"overlay", d->optionitems[4], [&] { return LONG(j.overlay); }, 1, 0},
      {"delay 7", d->delayitems[7], [&] { return d->delayindex; }, 3, 7},
      {"errors only", d->notifyitems[1], [&] { return LONG(j.notifyerrorsonly); }, 0, 1},
      {"iris never", d->irisitems[0], [&] { return LONG(j.iris); }, 2, 0},
      {"format RAW", d->formatitems[6], [&] { return LONG(j.format); }, 0, 6},
  };
  for (const actioncase& c : cases) {
    // The rows share one bar and are not reset in between, so this also shows that no earlier
    // choice has touched the row's value.
    EXPECT_EQ(c.read(), c.before) << c.what;
    choose(b, c.item);
    EXPECT_EQ(c.read(), c.after) << c.what;
  }
  // The ticks follow at the next opening: one delay item, the chosen one.
  const std::vector<menuline> tree = shown(b);
  // Counts ticks over all eleven delay items, so a tick left behind on the former choice, index 3,
  // would be noticed as well as a missing one.
  int ticked = 0;
  for (const menuline& l : tree)
    for (int i = 0; i < 11; i++)
      if (l.object == d->delayitems[i] && l.checked) {
        ticked++;
        EXPECT_EQ(i, 7);
      }
  EXPECT_EQ(ticked, 1);
  // A value outside a radio group ticks none of it.
  host->setnumber(CFG_IRIS, 7);
  // Any line that is both one of the iris items and ticked fails; all other lines may be ticked
  // freely.
  for (const menuline& l : shown(b))
    for (Object* o : d->irisitems) EXPECT_FALSE(l.object == o && l.checked);
  // Fifteen openings: thirteen choices from the table and two plain ones for the ticks. Each logs
  // an open and a close, which makes 30 entries.
  EXPECT_EQ(host->menulog().size(), 2u * 15) << "MENUOPEN and MENUCLOSED around every opening";
  EXPECT_EQ(host->menulog().front().method, ULONG(MUIM_SCREENBAR_MENUOPEN));
  EXPECT_EQ(host->menulog().back().method, ULONG(MUIM_SCREENBAR_MENUCLOSED));
}

TEST_F(menu, GrabItemsStartTheirModes) {
  Screen* wb = LockPubScreen(nullptr);
  ASSERT_NE(wb, nullptr);
  scene.open(wb, platform::screenbar::foreignset(wb->Width, wb->Height));
  UnlockPubScreen(nullptr, wb);
  ASSERT_NE(host->addbar(), 0u);
  Object* b = button();
  sbarinstance* d = data(b);
  // Runs through the seven grab types in menu order. The mode stored is the index plus one while
  // the type is the index itself: item 4 gives mode 5, type 4, named Freehand.
  for (int t = 0; t < 7; t++) choose(b, d->grabitems[t]);
  // Held as a reference, so the grabs started further down show up in the same s as entries 7 and
  // 8.
  const auto& s = recordedgrab::starts();
  ASSERT_EQ(s.size(), 7u);
  for (int t = 0; t < 7; t++) {
    EXPECT_EQ(s[t].job.grabmode, t + 1);
    EXPECT_EQ(s[t].job.grabtype, t);
    EXPECT_EQ(s[t].target, _screen(b)) << "the bar's screen";
    EXPECT_EQ(s[t].drawer, "RAM:");
  }
  EXPECT_STREQ(s[4].job.typename_, "Freehand");
  EXPECT_STREQ(s[4].job.shuttersample, "SYS:Data/Screenbar/Kestrel/Samples/Kestrel") << "no %t or %g to replace";
  // Opaque mid grey; the cast is needed because the value exceeds the positive range of a signed
  // 32-bit LONG.
  EXPECT_EQ(s[1].job.fillcolour, LONG(0xFF808080));
  EXPECT_EQ(s[1].job.activatewindow, 1);

  // The per-screen items, made afresh at each opening: chosen by their titles.
  std::vector<menuline> tree = shown(b);
  std::string submenu, screenitem, windowitem;
  for (const menuline& l : tree) {
    IPTR code = 0, value = 0;
    // The first direct child whose title starts in bold is taken as a screen's submenu; a grab
    // item such as Grab Screen starts with the left-align escape instead.
    if (l.depth == 1 && l.title.rfind("\33b", 0) == 0 && submenu.empty()) submenu = l.title;
    if (!l.object || !GetAttr(MUIA_VALUEPAIR_FIRST, l.object, &code)) continue;
    GetAttr(MUIA_VALUEPAIR_SECOND, l.object, &value);
    if (code == MENUCODE_THISSCREEN && screenitem.empty()) screenitem = l.title;
    // The second value of a window item is the window's address, which picks out the item of the
    // scene's first window even if another shares its title.
    if (code == MENUCODE_THISWINDOW && value == IPTR(scene.windows().front())) windowitem = l.title;
  }
  ASSERT_FALSE(windowitem.empty());
  // The path names a title at each level: the menu, the screen's submenu, then the item in it.
  platform::mui::scriptmenupath({"Grab", submenu, screenitem});
  DoMethod(b, MUIM_SBAR_POPUP);
  platform::mui::scriptmenupath({"Grab", submenu, windowitem});
  DoMethod(b, MUIM_SBAR_POPUP);
  // Seven fixed items and two per-screen ones; the assertion also covers the indexes 7 and 8
  // below.
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[7].job.grabmode, GRABMODE_SCREEN) << "a given screen is stored as a screen grab";
  EXPECT_NE(s[7].target, nullptr);
  EXPECT_EQ(s[8].job.grabmode, GRABMODE_THISWINDOW);
  EXPECT_EQ(s[8].job.grabtype, GRABTYPE_WINDOW);
  EXPECT_EQ(s[8].target, scene.windows().front());
}

TEST_F(menu, WindowItemsNeedCompositing) {
  scene.openscreens(platform::screenbar::foreignscreens());
  Screen* flat = nullptr;
  // Looks for a screen without compositing among those the scene opened; the assertion below stops
  // the test if there is none.
  for (Screen* s : scene.screens())
    if (!s->Compositing) flat = s;
  ASSERT_NE(flat, nullptr);
  // This bar is added first, so the later one on the default screen is the last in bars(), where
  // it is looked up below.
  const ULONG plain = host->addbar(nullptr, flat);
  ASSERT_NE(plain, 0u);
  ASSERT_NE(host->addbar(), 0u);  // the default screen composites
  // Reads the item's state from the object itself, so the menu need not be opened. An object that
  // does not answer counts as disabled.
  auto enabled = [&](Object* item) {
    IPTR v = 0;
    GetAttr(MUIA_Menuitem_Enabled, item, &v);
    return v != 0;
  };
  sbarinstance* onflat = data(host->bar(plain)->button);
  sbarinstance* oncomp = data(host->bars().back().button);
  // Window grabs and window shadows are off without compositing, while the screen grab stays
  // available on the same bar.
  EXPECT_FALSE(enabled(onflat->grabitems[GRABTYPE_WINDOW]));
  EXPECT_FALSE(enabled(onflat->shadowsitem));
  EXPECT_TRUE(enabled(onflat->grabitems[GRABTYPE_SCREEN]));
  EXPECT_TRUE(enabled(oncomp->grabitems[GRABTYPE_WINDOW]));
  EXPECT_TRUE(enabled(oncomp->shadowsitem));
}

TEST_F(menu, HotkeysInTitlesOrShortcuts) {
  ASSERT_NE(host->addbar(), 0u);
  Object* b = button();
  sbarinstance* d = data(b);
  // Finds the line shown for an item. An item missing from the tree gives an empty line, whose
  // blank title then fails the comparison.
  auto lineof = [&](const std::vector<menuline>& tree, Object* item) {
    for (const menuline& l : tree)
      if (l.object == item) return l;
    return menuline{};
  };
  // A variable value and the mode it should select. The table fits a reading of the leading
  // number, with zero meaning titles: 9x counts as 9 and a as 0.
  struct modecase {
    const char* value;  // NULL: unset
    bool shortcuts;
  } modes[] = {{"1", true}, {nullptr, false}, {"9x", true}, {"0", false}, {"a", false}, {"5", true}};
  for (const modecase& m : modes) {
    if (m.value)
      SetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", m.value, -1, GVF_GLOBAL_ONLY);
    else
      DeleteVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", GVF_GLOBAL_ONLY);
    // The same bar is opened for every value, so the variable must be looked up at each opening.
    // Switching back and forth also shows that nothing of the previous mode stays on the item.
    const std::vector<menuline> tree = shown(b);
    const menuline screen = lineof(tree, d->grabitems[0]);
    if (m.shortcuts) {
      EXPECT_EQ(screen.title, "Grab Screen") << (m.value ? m.value : "unset");
      EXPECT_EQ(screen.shortcut, "CTRL PRTSCR");
    } else {
      EXPECT_EQ(screen.title, "\33lGrab Screen (\33b\33rCTRL PRTSCR\33n)") << (m.value ? m.value : "unset");
      EXPECT_EQ(screen.shortcut, "") << "a shortcut of the other mode is gone";
    }
  }
  // A type without a hotkey shows its plain title.
  host->settext(CFG_HOTKEY_ELLIPSE, "");
  // The last row left the shortcut mode on. Removing the variable brings back the titles mode that
  // the final check expects, and leaves none behind for other tests.
  DeleteVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", GVF_GLOBAL_ONLY);
  EXPECT_EQ(lineof(shown(b), d->grabitems[5]).title, "\33lGrab Ellipse");
}

TEST_F(menu, OpensJustBelowTheButton) {
  ASSERT_NE(host->addbar(), 0u);
  Object* b = button();
  shown(b);
  const auto p = platform::mui::popups();
  ASSERT_FALSE(p.empty());
  Window* w = _window(b);
  ASSERT_NE(w, nullptr);
  // The gadget's position counts from its window's corner, so the window's own edges are added to
  // get screen coordinates.
  EXPECT_EQ(p.back().x, w->LeftEdge + _left(b));
  EXPECT_EQ(p.back().y, w->TopEdge + _top(b) + _height(b)) << "screen coordinates, the row below the button";
}

// The live menu as a person works it: Quick Options, then Image Format, each a panel of its own,
// and a click on TIFF there sets the running copy's format.
TEST_F(menu, TheLiveMenuReachesTheFormatsThroughTwoSubmenus) {
  ASSERT_NE(host->addbar(), 0u);
  Object* b = button();
  Window* bw = _window(b);
  ASSERT_NE(bw, nullptr);
  // The pointer moves and the click are in screen coordinates, so the bar's screen has to be the
  // front one to get them.
  ScreenToFront(bw->WScreen);
  // The first row below the button, where the root panel should open, and the height of a menu
  // row: the font's height plus 4, so 12 for an 8-pixel font.
  const LONG below = bw->TopEdge + _top(b) + _height(b), rowh = platform::defaultfont()->tf_YSize + 4;
  // The borderless window other than the ones seen so far whose top is at top, or NULL.
  auto panelat = [&](LONG top, std::vector<Window*> seen) -> Window* {
    // The panel is opened by another process and may not exist yet. The limit turns a panel that
    // never comes into NULL instead of an endless wait.
    for (int i = 0; i < 1000; ++i) {
      Window* found = nullptr;
      // The window list may change at any moment, so it is walked under the lock. The lock is
      // given back before the wait, or the menu could not open its window.
      const ULONG lock = LockIBase(0);
      for (Window* x = bw->WScreen->FirstWindow; x; x = x->NextWindow)
        if ((x->Flags & WFLG_BORDERLESS) && x->TopEdge == top && std::find(seen.begin(), seen.end(), x) == seen.end())
          found = x;
      UnlockIBase(lock);
      if (found) return found;
      platform::waitfor(1000, 0);
    }
    return nullptr;
  };
  // Row n of a panel: its middle on the screen (rows start 2 pixels below the panel's top).
  auto rowof = [&](Window* w, int n, LONG& x, LONG& y) {
    const ULONG lock = LockIBase(0);
    // With rows of 12 pixels and a panel top at 20, row 2 gives 20 + 2 + 24 + 6 = 52.
    x = w->LeftEdge + 10, y = w->TopEdge + 2 + n * rowh + rowh / 2;
    UnlockIBase(lock);
  };
  // Turned on before the second process starts, so that the coming popup opens real windows
  // instead of taking a scripted answer.
  platform::mui::livepopups(true);
  // The popup call below keeps this process busy until the menu is done, so the moves and the
  // click need a process of their own. It uses this function's locals by reference and must be
  // waited for before they go. Its result 1, 2 or 3 tells which panel failed to appear.
  Process* user = spawn("user", [&]() -> LONG {
    Window* root = panelat(below, {bw});
    if (!root) return 1;
    LONG x, y;
    rowof(root, 2, x, y);  // the heading, Grab Delay, Quick Options
    platform::movepointer(x, y);
    // A submenu's first row lines up with the row that opened it. Taking the 2-pixel border and
    // half a row from that row's middle gives the panel's top: 52 - 2 - 6 = 44 in the example
    // above. The panels already seen are excluded.
    Window* options = panelat(y - 2 - rowh / 2, {bw, root});
    if (!options) return 2;
    rowof(options, 10, x, y);  // nine options, Show Notification, Image Format
    platform::movepointer(x, y);
    Window* formats = panelat(y - 2 - rowh / 2, {bw, root, options});
    if (!formats) return 3;
    rowof(formats, 2, x, y);  // PNG, JPG, TIFF
    platform::click(x, y);
    return 0;
  });
  ASSERT_TRUE(user);
  EXPECT_EQ(data(b)->job.format, 0);
  // Runs the live menu and returns when it has closed; meanwhile the other process moves and
  // clicks.
  DoMethod(b, MUIM_SBAR_POPUP);
  EXPECT_EQ(platform::waitprocess(user), 0);
  platform::mui::livepopups(false);
  EXPECT_EQ(data(b)->job.format, 2) << "TIFF";
  const auto p = platform::mui::popups();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().y, below) << "still just below the button";
}

}  // namespace
