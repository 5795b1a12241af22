// The cascade of an open live menu (menuview.cpp puts it on the screen): the strip's rows as a
// tree, the panels open along one path, their layout, hit tests, drawing and the keys.
//
// The first panel shows the strip's menus as headings with their items below; an item that has
// items of its own shows a right-pointing marker and opens them as a panel of its own beside it,
// and so on down. Only one path is open: resting the pointer on an item opens its submenu (and
// closes the deeper panels of other items), cursor right or Return opens it with its first item
// highlighted, Escape or cursor left closes one level. A submenu opens to the right of its
// parent panel, or to the left when the screen has no room there (and goes on in that direction),
// its first item level with its own item, moved up where it would pass the screen's bottom. A
// panel with more rows than the screen's height holds is split into columns of equal height.
//
// Coordinates are the cascade's own (a held panel's are its window's, a pop-up's the screen's);
// `ox, oy` take them to the screen. Without a screen the panels are laid out and work the same
// but no window is opened. Not thread-safe: one cascade belongs to the task that shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/mui/menu.h"

struct TextFont;
struct Window;
struct Screen;

namespace platform::mui {

struct cascade {
  struct row {
    menuline line;
    int parent = -1;   // the row it lies under (-1 for a heading)
    bool sub = false;  // an item with items of its own
  };
  struct cell {
    int row;
    LONG left, top;  // in cascade coordinates
  };
  struct level {
    int of = -1;  // the row whose submenu this is (-1: the strip's menus)
    LONG x = 0, y = 0, width = 0, height = 0, colw = 0;
    bool leftward = false;  // opened to the left of its parent
    std::vector<cell> cells;
    Window* window = nullptr;
  };
  struct bounds {
    LONG left, top, right, bottom;
  };
  struct hit {
    int level = -1;  // -1: outside every panel
    int row = -1;    // -1: in a panel but over no row
  };
  struct keyresult {
    bool done = false;         // the menu closes
    Object* chosen = nullptr;  // and this item is chosen (NULL: nothing)
  };

  Object* strip = nullptr;
  TextFont* font = nullptr;
  LONG rowh = 12;
  bounds screen{-(1 << 24), -(1 << 24), 1 << 24, 1 << 24};
  Screen* on = nullptr;  // where the panels' windows open (NULL: none)
  LONG ox = 0, oy = 0;
  ULONG rootidcmp = 0;   // not 0: the first panel is an active window taking these events
  std::vector<row> rows;
  std::vector<level> levels;
  int hot = -1;

  // Reads the strip's rows; lays the first panel out at (x, y), moved onto the screen. With
  // below, the panel keeps its top where there is room for half the screen below it (a pop-up
  // under a button), splitting into columns rather than moving up over the button.
  void open(Object* strip, TextFont* font, LONG x, LONG y, bool below);
  // Closes every panel's window.
  void shut();

  hit at(LONG x, LONG y) const;
  // The pointer moved to (x, y): highlights the row there and opens its submenu.
  void pointer(LONG x, LONG y);
  // One key: a raw key (cursor keys, Escape, key-ups) or a character (VANILLAKEY).
  keyresult key(bool raw, UWORD code);
  // The item a release at (x, y) chooses: a leaf that can be chosen, or NULL.
  Object* leafat(LONG x, LONG y) const;
  // Whether (x, y) is over an item with a submenu that can be opened.
  bool submenuat(LONG x, LONG y) const;

  bool choosable(int r) const;
  bool navigable(int r) const;

 private:
  std::vector<int> below(int of) const;
  int levelof(int r) const;
  int firstnavigable(int of) const;
  int headingof(int r) const;
  int othermenu(int r, int step) const;
  int sibling(int r, int step) const;
  void layout(level& l, LONG maxh) const;
  void opensub(int r);
  void truncate(size_t n);
  void focus(int r);
  void openwindow(level& l, bool root);
  void draw(const level& l) const;
  void drawcell(const level& l, const cell& c) const;
  void redraw(int r) const;
};

}  // namespace platform::mui
