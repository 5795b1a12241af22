// Menustrip.mui, Menu.mui and Menuitem.mui (families of menus and items) and context menus
// (MUI_RequestA is in request.h).
//
// Choosing an item (a menu pick, a pop-up or context-menu choice, or platform::mui::choose):
// nothing happens for a disabled item or a bar (Title NM_BARLABEL); a Checkit item flips Checked
// when it is a Toggle item and sets it otherwise, then every sibling whose index (0 = the first
// child of the same parent) has its bit in the item's Exclude mask is unchecked; then
// MUIA_Menuitem_Trigger is set to the item (an event: every choice notifies). Checked is
// change-only. Disposing a strip disposes all its menus and items.
// MUIM_Menustrip_Popup {parent, flags, x, y} is modal: x and y are absolute screen coordinates;
// headless it takes the next scripted choice (platform::mui::scriptmenu), chooses that item and
// returns its MUIA_UserData; with no script, or a script of "none", it returns 0 (unless live
// pop-ups are on, see below).
// Context menus: a right press that no event handler ate, over an object with MUIA_ContextMenu,
// sends MUIM_ContextMenuBuild {mx, my}; when that gives no strip, a fresh temporary strip is made
// and MUIM_ContextMenuAdd {strip} lets the object fill it. The scripted choice is made, then
// MUIM_ContextMenuChoice {item} is sent; the temporary strip is disposed afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/mui/family.h"
#include "platform/mui/mui.h"
#include "platform/mui/request.h"

struct Screen;

constexpr const char* MUIC_Menustrip = "Menustrip.mui";
constexpr const char* MUIC_Menu = "Menu.mui";
constexpr const char* MUIC_Menuitem = "Menuitem.mui";

constexpr ULONG MUIA_Menustrip_Enabled = 0x8042815B;
constexpr ULONG MUIM_Menustrip_Popup = 0x80420E76;       // {parent, flags, x, y}: user data or 0
constexpr ULONG MUIM_Menustrip_InitChange = 0x8042DCD9;  // {}
constexpr ULONG MUIM_Menustrip_ExitChange = 0x8042CE4D;  // {}

constexpr ULONG MUIA_Menu_CopyStrings = 0x8042DBE2;
constexpr ULONG MUIA_Menu_Enabled = 0x8042ED48;
constexpr ULONG MUIA_Menu_Title = 0x8042A0E3;

constexpr ULONG MUIA_Menuitem_Checked = 0x8042562A;
constexpr ULONG MUIA_Menuitem_Checkit = 0x80425ACE;
constexpr ULONG MUIA_Menuitem_CommandString = 0x8042B9CC;
constexpr ULONG MUIA_Menuitem_CopyStrings = 0x8042DBE2;
constexpr ULONG MUIA_Menuitem_Enabled = 0x8042AE0F;
constexpr ULONG MUIA_Menuitem_Exclude = 0x80420BC6;
constexpr ULONG MUIA_Menuitem_Shortcut = 0x80422030;
constexpr ULONG MUIA_Menuitem_Title = 0x804218BE;
constexpr ULONG MUIA_Menuitem_Toggle = 0x80424D5C;
constexpr ULONG MUIA_Menuitem_Trigger = 0x80426F32;

constexpr IPTR NM_BARLABEL = IPTR(-1);

struct Window;
struct IntuiMessage;

namespace platform::mui {

// One line of a menu tree (depth 0: menus of a strip).
struct menuline {
  int depth;
  std::string title;  // "---" for a bar
  IPTR userdata;
  bool checkit, checked, enabled;
  std::string shortcut;
  Object* object;
};
std::vector<menuline> menutree(Object* strip);
// The first item below root with that user data (depth first), or NULL.
Object* finditem(Object* root, IPTR userdata);
// Chooses an item as a menu pick does (see above); FALSE for a disabled item or a bar.
BOOL choose(Object* item);
// Menu shortcuts: the first item below strip (depth first) whose MUIA_Menuitem_Shortcut is the
// character ch, compared without case, and that can be chosen: enabled, not a bar, in no disabled
// Menu and in an enabled strip. A CommandString item matches only when its string is that one
// character (a longer command string is shown, never typed). NULL when none matches.
Object* shortcutitem(Object* strip, UWORD ch);
// The command key in an open window (window.cpp, a VANILLAKEY with IEQUALIFIER_RCOMMAND,
// right-Amiga): chooses the shortcut item of the window's MUIA_Window_Menustrip, else of the
// application's, through choose. FALSE when no item matches.
BOOL menushortcut(Object* win, UWORD ch);

// Scripted choices for pop-up and context menus, used in order: by user data (the first item
// that has it), by path (the titles of the Menu and items from the strip down, compared exactly,
// for items that share their user data; a path that names no item chooses none), or none, or as
// keys typed into the opened menu (raw key codes, each one press: RAWKEY_DOWN, RAWKEY_RETURN,
// RAWKEY_ESC, a letter's key for a shortcut...; see "Keys in an open menu" below). Keys that run
// out before a choice close the menu with none.
void scriptmenu(IPTR userdata);
void scriptmenunone();
void scriptmenupath(const std::vector<std::string>& titles);
void scriptmenukeys(const std::vector<UWORD>& rawcodes);
struct popuprecord {
  LONG x, y;
  std::vector<menuline> shown;  // the strip as it was shown
  IPTR chosen;                  // user data of the chosen item, 0 when none
};
std::vector<popuprecord> popups();
// Opens the context menu of the object under (x, y) in the window as a right press would.
BOOL contextmenu(Object* win, LONG x, LONG y);

// Live menus, held with the right button in an open window. A right press that no event handler
// ate and no scripted choice answers opens a panel at the pointer: the context menu of the object
// under it (built as above, a fresh temporary strip when ContextMenuBuild gives none), else the
// window's MUIA_Window_Menustrip, else the application's. The panel lists every menu title as a
// heading with its items below (bars as lines; checkmarks as they stand; disabled items greyed;
// shortcuts at the right); an item with a submenu shows a right-pointing marker and, while the
// pointer rests on it, its items in a panel of their own beside it, and so on down (the cascade,
// menucascade.h: to the right, to the left where the screen has no room, moved up at the bottom;
// a panel taller than the screen splits into columns). Panels are borderless windows of our own,
// in front on the window's screen (headless without a screen they are not drawn but work the
// same). Pointer moves highlight the item under the pointer; the right release over a leaf item
// chooses it (choose, then MUIM_ContextMenuChoice for a context menu), anywhere else nothing,
// closes every panel, disposes a temporary strip and records the opening in popups(). Closing the
// window closes its panels.
BOOL menuheld(Object* win);
struct menushown {
  Object* object;             // the Menu or Menuitem
  LONG left, top, width, height;  // its row, in window coordinates
};
std::vector<menushown> menurows(Object* win);  // empty when no panel is open
// The window's side (window.cpp): opens the panel on a right press (FALSE when there is no menu
// there), follows the pointer, chooses on the release, closes it.
BOOL menupress(Object* win, LONG x, LONG y);
void menumove(Object* win, LONG x, LONG y);
void menurelease(Object* win, LONG x, LONG y);
void menuclose(Object* win);
// Keys in an open menu (a held panel, a live pop-up, or scripted keys): no item is highlighted
// at first. Cursor down and up move the highlight over the enabled items of one panel's level
// (bars, disabled items and items of disabled menus are skipped), wrapping at the ends; from no
// highlight, down goes to the first item of the deepest open submenu, else of the first menu, and
// up to its last. Cursor right opens the highlighted submenu with its first item highlighted,
// else goes to the first item of the next menu (wrapping); left closes the deepest open submenu
// back to its item, else goes to the previous menu. Return or Enter chooses the highlighted item
// exactly as a release over it does (or opens it when it is a submenu); Escape closes the deepest
// open submenu, and on the first panel the menu with no choice; a character chooses the strip's
// item with that shortcut (shortcutitem). Key-ups are ignored; repeated keys act again.
BOOL menukey(Object* win, const IntuiMessage* imsg);
Object* menuhighlight(Object* win);
// Live pop-ups: after livepopups(true) (the live desktop turns it on), MUIM_Menustrip_Popup with
// no scripted choice waiting shows the strip's panel at (x, y) on the screen of its parent object
// (the default public screen when the parent is not shown or there is none) as an active window of
// its own, holding the screen's events while it is open, and waits, modal, for the pointer or the
// keys (as above). Its submenus cascade as a held panel's do; it moves in from the screen's right
// and bottom edges, and keeps its top at y, in columns, while half the screen's height is below.
// A button release over a leaf item chooses it; a press or release on an item with a submenu
// opens that; a release elsewhere, a press outside every panel, the panel losing activation, or
// Ctrl-C to the waiting task (which stays set for the caller's own loop) chooses nothing. Off
// (the default), an unscripted pop-up returns 0 at once.
void livepopups(bool on);
bool livepopupson();
IPTR livepopup(Object* strip, LONG x, LONG y, Screen* on = nullptr);
// For the panel: whether a scripted choice is waiting; records an opening; the item that keys
// typed into a freshly opened menu of strip choose (NULL: none).
bool menuscriptwaiting();
Object* keyedchoice(Object* strip, const std::vector<UWORD>& rawcodes);
void recordpopup(const popuprecord& rec);

// Back to no scripts and no records (tests).
void resetmenus();

}  // namespace platform::mui
