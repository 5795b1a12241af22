// The cascade of an open live menu: rows, panels, layout, drawing and keys (see menucascade.h).
#include "platform/mui/menucascade.h"

#include <algorithm>

#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/text.h"

namespace platform::mui {
namespace {

constexpr ULONG PANEL_BACK = 0xFFE8E8E8;
constexpr LONG PAD = 4;

LONG fontheight(const TextFont* f) { return f ? f->tf_YSize : 8; }
// Half the height of the submenu marker, a right-pointing triangle.
LONG markersize(const TextFont* f) { return std::max<LONG>(3, fontheight(f) / 3); }

LONG textwidth(TextFont* f, const std::string& s) {
  RastPort m;
  InitRastPort(&m);
  if (f) SetFont(&m, f);
  return TextLength(&m, s.c_str(), ULONG(s.size()));
}

}  // namespace

// ---- the tree ------------------------------------------------------------------------------

bool cascade::choosable(int r) const {
  if (r < 0 || size_t(r) >= rows.size()) return false;
  const menuline& l = rows[size_t(r)].line;
  return l.depth > 0 && l.title != "---" && l.enabled;
}

// An item the keys may land on: choosable, and under no disabled menu or item.
bool cascade::navigable(int r) const {
  if (!choosable(r)) return false;
  for (int p = rows[size_t(r)].parent; p >= 0; p = rows[size_t(p)].parent)
    if (!rows[size_t(p)].line.enabled) return false;
  return true;
}

// The rows whose parent is `of` (-1: the headings), in order.
std::vector<int> cascade::below(int of) const {
  std::vector<int> out;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].parent == of) out.push_back(int(i));
  return out;
}

// The open panel that shows row r, or -1.
int cascade::levelof(int r) const {
  if (r < 0 || size_t(r) >= rows.size()) return -1;
  if (rows[size_t(r)].line.depth <= 1) return levels.empty() ? -1 : 0;
  for (size_t k = 1; k < levels.size(); ++k)
    if (levels[k].of == rows[size_t(r)].parent) return int(k);
  return -1;
}

int cascade::firstnavigable(int of) const {
  for (int i : below(of))
    if (navigable(i)) return i;
  return -1;
}

int cascade::headingof(int r) const {
  while (r >= 0 && rows[size_t(r)].line.depth > 0) r = rows[size_t(r)].parent;
  return r;
}

// The first item of the menu `step` menus on from the one of row r (wrapping), skipping menus
// with nothing to choose; -1 when none.
int cascade::othermenu(int r, int step) const {
  const std::vector<int> heads = below(-1);
  if (heads.empty()) return -1;
  const auto at = std::find(heads.begin(), heads.end(), headingof(r));
  const int n = int(heads.size());
  int h = at == heads.end() ? (step > 0 ? -1 : 0) : int(at - heads.begin());
  for (int k = 0; k < n; ++k) {
    h = ((h + step) % n + n) % n;
    if (!rows[size_t(heads[size_t(h)])].line.enabled) continue;
    if (int f = firstnavigable(heads[size_t(h)]); f >= 0) return f;
  }
  return -1;
}

// Up or down among the navigable siblings of row r, wrapping.
int cascade::sibling(int r, int step) const {
  std::vector<int> level = below(rows[size_t(r)].parent);
  std::erase_if(level, [&](int i) { return !navigable(i); });
  if (level.empty()) return r;
  auto at = std::find(level.begin(), level.end(), r);
  if (at == level.end()) return step > 0 ? level.front() : level.back();
  const int n = int(level.size()), k = int(at - level.begin());
  return level[size_t(((k + step) % n + n) % n)];
}

// ---- layout --------------------------------------------------------------------------------

// Sizes a panel and places its rows from its own top-left (l.x, l.y): one column while the rows
// fit in maxh, else as few columns of equal height as hold them.
void cascade::layout(level& l, LONG maxh) const {
  std::vector<int> shown;
  if (l.of < 0) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].line.depth <= 1) shown.push_back(int(i));
  } else {
    shown = below(l.of);
  }
  const LONG fh = fontheight(font);
  LONG colw = 40;
  for (int i : shown) {
    const menuline& m = rows[size_t(i)].line;
    LONG w = 2 * PAD + textwidth(font, plaintext(m.title.c_str())) + 2;
    if (m.depth > 0) w += fh + PAD;
    if (!m.shortcut.empty()) w += 2 * PAD + textwidth(font, m.shortcut);
    if (rows[size_t(i)].sub) w += 2 * PAD + markersize(font) + 1;
    colw = std::max(colw, w);
  }
  const size_t n = std::max<size_t>(1, shown.size());
  const size_t fit = size_t(std::max<LONG>(1, (maxh - 4) / rowh));
  const size_t columns = (n + fit - 1) / fit, percolumn = (n + columns - 1) / columns;
  l.colw = colw;
  l.width = LONG(columns) * colw;
  l.height = LONG(shown.empty() ? 0 : std::min(n, percolumn)) * rowh + 4;
  l.cells.clear();
  for (size_t k = 0; k < shown.size(); ++k)
    l.cells.push_back(cell{shown[k], l.x + LONG(k / percolumn) * colw, l.y + 2 + LONG(k % percolumn) * rowh});
}

namespace {
void moveby(cascade::level& l, LONG dx, LONG dy) {
  l.x += dx;
  l.y += dy;
  for (cascade::cell& c : l.cells) c.left += dx, c.top += dy;
}
// The top of a panel of height h asked for at y, moved up to end at the bottom, never above the top.
LONG ontoscreen(LONG y, LONG h, LONG top, LONG bottom) { return std::max(top, std::min(y, bottom - h)); }
}  // namespace

void cascade::open(Object* s, TextFont* f, LONG x, LONG y, bool belowbutton) {
  shut();
  strip = s;
  font = f;
  rowh = fontheight(font) + 4;
  rows.clear();
  levels.clear();
  hot = -1;
  std::vector<int> stack;  // the last row seen at each depth
  for (const menuline& m : menutree(strip)) {
    row r{m, -1, false};
    stack.resize(size_t(m.depth));
    if (m.depth > 0 && !stack.empty()) r.parent = stack.back();
    if (r.parent >= 0 && m.depth >= 2) rows[size_t(r.parent)].sub = true;
    stack.push_back(int(rows.size()));
    rows.push_back(r);
  }
  level l;
  const LONG full = screen.bottom - screen.top;
  const LONG maxh = belowbutton && screen.bottom - y >= full / 2 ? screen.bottom - y : full;
  layout(l, maxh);
  moveby(l, std::max(screen.left, std::min(x, screen.right - l.width)), ontoscreen(y, l.height, screen.top, screen.bottom));
  levels.push_back(std::move(l));
  openwindow(levels.back(), true);
}

// Opens row r's submenu beside its panel, closing any deeper one.
void cascade::opensub(int r) {
  const int at = levelof(r);
  if (at < 0) return;
  truncate(size_t(at) + 1);
  const level& parent = levels[size_t(at)];
  LONG top = parent.y;
  for (const cell& c : parent.cells)
    if (c.row == r) top = c.top - 2;
  level l;
  l.of = r;
  layout(l, screen.bottom - screen.top);
  const LONG right = parent.x + parent.width, left = parent.x - l.width;
  const bool fitsright = right + l.width <= screen.right, fitsleft = left >= screen.left;
  l.leftward = parent.leftward ? fitsleft || !fitsright : !fitsright && fitsleft;
  LONG x = l.leftward ? left : right;
  if (!fitsright && !fitsleft) x = std::max(screen.left, screen.right - l.width);
  moveby(l, x, ontoscreen(top, l.height, screen.top, screen.bottom));
  levels.push_back(std::move(l));
  openwindow(levels.back(), false);
  redraw(r);  // its item now shows as the open path
}

void cascade::truncate(size_t n) {
  while (levels.size() > std::max<size_t>(n, 1)) {
    const int of = levels.back().of;
    if (levels.back().window) CloseWindow(levels.back().window);
    levels.pop_back();
    redraw(of);
  }
}

void cascade::shut() {
  for (level& l : levels)
    if (l.window) CloseWindow(l.window);
  for (level& l : levels) l.window = nullptr;
}

// ---- pointer and keys ----------------------------------------------------------------------

cascade::hit cascade::at(LONG x, LONG y) const {
  for (size_t k = levels.size(); k-- > 0;) {
    const level& l = levels[k];
    if (x < l.x || x >= l.x + l.width || y < l.y || y >= l.y + l.height) continue;
    for (const cell& c : l.cells)
      if (x >= c.left && x < c.left + l.colw && y >= c.top && y < c.top + rowh) return hit{int(k), c.row};
    return hit{int(k), -1};
  }
  return hit{};
}

void cascade::focus(int r) {
  const int at = levelof(r);
  if (at < 0) return;
  truncate(size_t(at) + 1);
  const int old = hot;
  hot = r;
  if (old != r) redraw(old);
  redraw(r);
}

void cascade::pointer(LONG x, LONG y) {
  const hit h = at(x, y);
  if (h.row < 0) {  // off the rows: the open panels stay, nothing is highlighted
    const int old = hot;
    hot = -1;
    redraw(old);
    return;
  }
  const bool itsown = levels.size() > size_t(h.level) + 1 && levels[size_t(h.level) + 1].of == h.row;
  truncate(size_t(h.level) + (itsown ? 2 : 1));
  if (hot != h.row) {
    const int old = hot;
    hot = h.row;
    redraw(old);
    redraw(hot);
  }
  if (!itsown && rows[size_t(h.row)].sub && navigable(h.row)) opensub(h.row);
}

Object* cascade::leafat(LONG x, LONG y) const {
  const hit h = at(x, y);
  return h.row >= 0 && choosable(h.row) && !rows[size_t(h.row)].sub ? rows[size_t(h.row)].line.object : nullptr;
}

bool cascade::submenuat(LONG x, LONG y) const {
  const hit h = at(x, y);
  return h.row >= 0 && rows[size_t(h.row)].sub && navigable(h.row);
}

cascade::keyresult cascade::key(bool raw, UWORD code) {
  keyresult r;
  const int now = navigable(hot) ? hot : -1;
  // Into row `of`'s submenu, opening it when it is not open yet; false when it has nothing to choose.
  auto enter = [&](int of) {
    const int first = firstnavigable(of), lv = levelof(of);
    if (first < 0 || lv < 0) return false;
    if (!(levels.size() > size_t(lv) + 1 && levels[size_t(lv) + 1].of == of)) opensub(of);
    focus(first);
    return true;
  };
  // Escape and left close the deepest panel, back to its item; on the first panel Escape ends.
  auto back = [&] {
    const int of = levels.back().of;
    truncate(levels.size() - 1);
    focus(of);
  };
  // From no highlight the keys start in the deepest open panel.
  const int start = levels.size() > 1 ? firstnavigable(levels.back().of) : othermenu(-1, 1);
  if (raw) {
    if (code & IECODE_UP_PREFIX) return r;
    int to = -1;
    switch (code) {
      case RAWKEY_DOWN: to = now >= 0 ? sibling(now, 1) : start; break;
      case RAWKEY_UP: to = now >= 0 ? sibling(now, -1) : start >= 0 ? sibling(start, -1) : -1; break;
      case RAWKEY_RIGHT:
        if (now >= 0 && rows[size_t(now)].sub && enter(now)) return r;
        to = othermenu(now, 1);
        break;
      case RAWKEY_LEFT:
        if (levels.size() > 1) {
          back();
          return r;
        }
        to = othermenu(now, -1);
        break;
      case RAWKEY_ESC:
        if (levels.size() > 1) back();
        else r.done = true;
        return r;
      default: return r;
    }
    if (to >= 0) focus(to);
    return r;
  }
  if (code == 27) {
    if (levels.size() > 1) back();
    else r.done = true;
  } else if (code == 13) {
    if (now < 0) return r;
    if (rows[size_t(now)].sub) {
      enter(now);  // Return on a submenu opens it
    } else {
      r.done = true;
      r.chosen = rows[size_t(now)].line.object;
    }
  } else if (Object* it = shortcutitem(strip, code)) {
    r.done = true;
    r.chosen = it;
  }
  return r;
}

// ---- windows and drawing -------------------------------------------------------------------

void cascade::openwindow(level& l, bool root) {
  if (!on) return;
  const bool live = root && rootidcmp;
  l.window = OpenWindowTags(nullptr, WA_PubScreen, on, WA_Left, ox + l.x, WA_Top, oy + l.y, WA_Width, l.width,
                            WA_Height, l.height, WA_Borderless, TRUE, WA_Activate, live, WA_ReportMouse, live,
                            WA_RMBTrap, live, WA_IDCMP, live ? rootidcmp : 0, TAG_DONE);
  if (!l.window) return;
  WindowToFront(l.window);
  draw(l);
}

void cascade::draw(const level& l) const {
  if (!l.window) return;
  RastPort* rp = l.window->RPort;
  fillrect(rp, 0, 0, l.width, l.height, PANEL_BACK);
  drawbevel(rp, 0, 0, l.width, l.height, false);
  for (LONG x = l.colw; x < l.width; x += l.colw) {  // a groove between columns
    fillrect(rp, x - 1, 3, 1, l.height - 6, LOOK_SHADOW);
    fillrect(rp, x, 3, 1, l.height - 6, LOOK_SHINE);
  }
  for (const cell& c : l.cells) drawcell(l, c);
}

void cascade::redraw(int r) const {
  const int k = levelof(r);
  if (k < 0) return;
  const level& l = levels[size_t(k)];
  for (const cell& c : l.cells)
    if (c.row == r) drawcell(l, c);
}

void cascade::drawcell(const level& l, const cell& c) const {
  if (!l.window) return;
  RastPort* rp = l.window->RPort;
  const menuline& m = rows[size_t(c.row)].line;
  const LONG lx = c.left - l.x, t = c.top - l.y, w = l.colw;
  bool path = false;
  for (size_t k = 1; k < levels.size(); ++k) path = path || levels[k].of == c.row;
  const bool lit = (c.row == hot || path) && choosable(c.row);
  fillrect(rp, lx + 1, t, w - 2, rowh, lit ? LOOK_FILL : PANEL_BACK);
  if (m.title == "---") {
    fillrect(rp, lx + PAD, t + rowh / 2, w - 2 * PAD, 1, LOOK_SHADOW);
    return;
  }
  const ULONG ink = lit ? LOOK_SHINE : (m.enabled ? LOOK_TEXT : LOOK_GHOST);
  const LONG fh = fontheight(font);
  const LONG left = lx + PAD + (m.depth > 0 ? fh + PAD : 0);
  if (m.checkit) {
    const LONG s = std::max<LONG>(4, fh - 2), ct = t + (rowh - s) / 2;
    drawbevel(rp, left - fh - PAD / 2, ct, s, s, true);
    if (m.checked) fillrect(rp, left - fh - PAD / 2 + 2, ct + 2, s - 4, s - 4, ink);
  }
  // Titles go through the text engine as MUI's menus do: their escapes are not shown as text.
  const std::string title = plaintext(m.title.c_str());
  drawtext(rp, font, left, t + 2, title.c_str(), title.size(), ink, m.depth == 0 || m.title.find("\033b") != std::string::npos);
  LONG right = lx + w - PAD;
  if (rows[size_t(c.row)].sub) {
    const LONG s = markersize(font), cy = t + rowh / 2;
    for (LONG k = 0; k <= s; ++k) fillrect(rp, right - s + k, cy - (s - k), 1, 2 * (s - k) + 1, ink);
    right -= s + 1 + PAD;
  }
  if (!m.shortcut.empty()) {
    const LONG sw = textwidth(font, m.shortcut);
    drawtext(rp, font, right - sw, t + 2, m.shortcut.c_str(), m.shortcut.size(), ink);
  }
}

}  // namespace platform::mui
