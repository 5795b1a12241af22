// Live menu panels held with the right button (see menu.h).
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/menu.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/mui/text.h"

namespace platform::mui {
namespace {

constexpr ULONG PANEL_BACK = 0xFFE8E8E8;
constexpr LONG PAD = 4;

struct row {
  menuline line;
  LONG top = 0;
};

struct panel {
  Object* strip = nullptr;
  Object* temp = nullptr;    // a temporary context strip, disposed on close
  Object* target = nullptr;  // the object whose context menu this is, or NULL
  LONG x = 0, y = 0, width = 0, height = 0, rowh = 0;  // window coordinates
  std::vector<row> rows;
  int hot = -1;
  Window* window = nullptr;  // the panel's own intuition window, or NULL
  TextFont* font = nullptr;
};

// Panels by MUI window; a window belongs to one thread, the map is shared.
std::mutex& panelslock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::map<Object*, panel>& panels() {
  static auto* m = new std::map<Object*, panel>;
  return *m;
}

panel* find(Object* win) {
  std::lock_guard<std::mutex> g(panelslock());
  auto it = panels().find(win);
  return it == panels().end() ? nullptr : &it->second;
}

bool choosable(const menuline& l) { return l.depth > 0 && l.title != "---" && l.enabled; }

void drawrow(panel& p, int i) {
  if (!p.window) return;
  RastPort* rp = p.window->RPort;
  const row& r = p.rows[size_t(i)];
  const menuline& l = r.line;
  const LONG t = r.top - p.y, w = p.width;
  const bool hot = i == p.hot && choosable(l);
  fillrect(rp, 1, t, w - 2, p.rowh, hot ? LOOK_FILL : PANEL_BACK);
  if (l.title == "---") {
    fillrect(rp, PAD, t + p.rowh / 2, w - 2 * PAD, 1, LOOK_SHADOW);
    return;
  }
  const ULONG ink = hot ? LOOK_SHINE : (l.enabled ? LOOK_TEXT : LOOK_GHOST);
  const LONG fh = p.font ? p.font->tf_YSize : 8;
  LONG left = PAD + (l.depth > 0 ? LONG(l.depth - 1) * 8 + fh + PAD : 0);
  if (l.checkit) {
    const LONG s = std::max<LONG>(4, fh - 2), ct = t + (p.rowh - s) / 2;
    drawbevel(rp, left - fh - PAD / 2, ct, s, s, true);
    if (l.checked) fillrect(rp, left - fh - PAD / 2 + 2, ct + 2, s - 4, s - 4, ink);
  }
  // Titles go through the text engine as MUI's menus do: their escapes are not shown as text.
  const std::string title = plaintext(l.title.c_str());
  drawtext(rp, p.font, left, t + 2, title.c_str(), title.size(), ink, l.depth == 0 || l.title.find("\033b") != std::string::npos);
  if (!l.shortcut.empty()) {
    RastPort m;
    InitRastPort(&m);
    if (p.font) SetFont(&m, p.font);
    const LONG sw = TextLength(&m, l.shortcut.c_str(), ULONG(l.shortcut.size()));
    drawtext(rp, p.font, w - PAD - sw, t + 2, l.shortcut.c_str(), l.shortcut.size(), ink);
  }
}

void drawpanel(panel& p) {
  if (!p.window) return;
  RastPort* rp = p.window->RPort;
  fillrect(rp, 0, 0, p.width, p.height, PANEL_BACK);
  drawbevel(rp, 0, 0, p.width, p.height, false);
  for (size_t i = 0; i < p.rows.size(); ++i) drawrow(p, int(i));
}

int rowat(const panel& p, LONG x, LONG y) {
  if (x < p.x || x >= p.x + p.width) return -1;
  for (size_t i = 0; i < p.rows.size(); ++i)
    if (y >= p.rows[i].top && y < p.rows[i].top + p.rowh) return int(i);
  return -1;
}

// ---- keys in an open panel ------------------------------------------------------------------
// The rows form a tree by depth: a menu heading (depth 0) holds its items, a submenu item the
// deeper rows below it. Up and down move among the enabled items of one level, wrapping; right
// enters a submenu or goes to the next menu; left leaves a submenu or goes to the previous menu;
// Return chooses (or enters a submenu); Escape closes; a character chooses the item with that
// shortcut.

int parentrow(const panel& p, int i) {
  for (int j = i - 1; j >= 0; --j)
    if (p.rows[size_t(j)].line.depth < p.rows[size_t(i)].line.depth) return j;
  return -1;
}

// An item the keys may land on: choosable, and in no disabled menu.
bool navigable(const panel& p, int i) {
  if (i < 0 || size_t(i) >= p.rows.size() || !choosable(p.rows[size_t(i)].line)) return false;
  for (int j = parentrow(p, i); j >= 0; j = parentrow(p, j))
    if (!p.rows[size_t(j)].line.enabled) return false;
  return true;
}

// The rows one level below row `of` (-1: the headings), in order.
std::vector<int> levelbelow(const panel& p, int of) {
  std::vector<int> out;
  const int depth = of < 0 ? 0 : p.rows[size_t(of)].line.depth + 1;
  for (size_t i = size_t(of + 1); i < p.rows.size(); ++i) {
    const int d = p.rows[i].line.depth;
    if (of >= 0 && d < depth) break;
    if (d == depth) out.push_back(int(i));
  }
  return out;
}

int firstnavigable(const panel& p, int of) {
  for (int i : levelbelow(p, of))
    if (navigable(p, i)) return i;
  return -1;
}

// The heading (depth 0) a row lies under.
int headingof(const panel& p, int i) {
  while (i >= 0 && p.rows[size_t(i)].line.depth > 0) i = parentrow(p, i);
  return i;
}

// The first item of the menu `step` menus on from the one of row i (wrapping), skipping menus
// with nothing to choose; -1 when none.
int othermenu(const panel& p, int i, int step) {
  const std::vector<int> heads = levelbelow(p, -1);
  if (heads.empty()) return -1;
  const auto at = std::find(heads.begin(), heads.end(), headingof(p, i));
  const int n = int(heads.size());
  int h = at == heads.end() ? (step > 0 ? -1 : 0) : int(at - heads.begin());
  for (int k = 0; k < n; ++k) {
    h = ((h + step) % n + n) % n;
    if (!p.rows[size_t(heads[size_t(h)])].line.enabled) continue;
    if (int f = firstnavigable(p, heads[size_t(h)]); f >= 0) return f;
  }
  return -1;
}

// Up or down among the navigable siblings of row i, wrapping.
int sibling(const panel& p, int i, int step) {
  std::vector<int> level = levelbelow(p, parentrow(p, i));
  std::erase_if(level, [&](int r) { return !navigable(p, r); });
  if (level.empty()) return i;
  auto at = std::find(level.begin(), level.end(), i);
  if (at == level.end()) return step > 0 ? level.front() : level.back();
  const int n = int(level.size()), k = int(at - level.begin());
  return level[size_t(((k + step) % n + n) % n)];
}

void sethot(panel& p, int hot) {
  if (hot == p.hot) return;
  const int old = p.hot;
  p.hot = hot;
  if (old >= 0) drawrow(p, old);
  if (hot >= 0) drawrow(p, hot);
}

struct keyresult {
  bool done = false;         // the panel closes
  Object* chosen = nullptr;  // and this item is chosen (NULL: nothing)
};

// One key in an open panel: a raw key (cursor keys, Escape, key-ups) or a character (VANILLAKEY).
keyresult panelkey(panel& p, bool raw, UWORD code) {
  keyresult r;
  const int hot = navigable(p, p.hot) ? p.hot : -1;
  if (raw) {
    if (code & IECODE_UP_PREFIX) return r;
    int to = hot;
    switch (code) {
      case RAWKEY_DOWN: to = hot < 0 ? othermenu(p, -1, 1) : sibling(p, hot, 1); break;
      case RAWKEY_UP:
        if (hot >= 0) to = sibling(p, hot, -1);
        else if (int f = othermenu(p, -1, 1); f >= 0) to = sibling(p, f, -1);
        break;
      case RAWKEY_RIGHT:
        if (hot >= 0 && firstnavigable(p, hot) >= 0) to = firstnavigable(p, hot);
        else to = othermenu(p, hot, 1);
        break;
      case RAWKEY_LEFT:
        if (hot >= 0 && p.rows[size_t(hot)].line.depth > 1) to = parentrow(p, hot);
        else to = othermenu(p, hot, -1);
        break;
      case RAWKEY_ESC: r.done = true; return r;
      default: return r;
    }
    if (to >= 0) sethot(p, to);
    return r;
  }
  if (code == 27) {
    r.done = true;
  } else if (code == 13) {
    if (hot < 0) return r;
    if (int sub = firstnavigable(p, hot); sub >= 0) {
      sethot(p, sub);  // Return on a submenu opens it
    } else {
      r.done = true;
      r.chosen = p.rows[size_t(hot)].line.object;
    }
  } else if (Object* it = shortcutitem(p.strip, code)) {
    r.done = true;
    r.chosen = it;
  }
  return r;
}

// A key from an IntuiMessage: raw keys with a character arrive as that character.
keyresult panelmessage(panel& p, const IntuiMessage& im) {
  if (im.Class == IDCMP_VANILLAKEY) return panelkey(p, false, im.Code);
  const int c = rawkeychar(im.Code, im.Qualifier);
  return c >= 0 ? panelkey(p, false, UWORD(c)) : panelkey(p, true, im.Code);
}

Object* stripfor(Object* win) {
  IPTR strip = 0;
  if (GetAttr(MUIA_Window_Menustrip, win, &strip) && strip) return reinterpret_cast<Object*>(strip);
  IPTR app = 0;
  if (GetAttr(MUIA_ApplicationObject, win, &app) && app &&
      GetAttr(MUIA_Application_Menustrip, reinterpret_cast<Object*>(app), &strip) && strip)
    return reinterpret_cast<Object*>(strip);
  return nullptr;
}

void shut(panel& p) {
  if (p.window) CloseWindow(p.window);
  p.window = nullptr;
  if (p.temp) MUI_DisposeObject(p.temp);
  p.temp = nullptr;
}

// Lays the strip's rows out from (x, y) (the panel's top-left in the coordinates its rows use).
void arrange(panel& p, TextFont* font, LONG x, LONG y) {
  p.font = font;
  RastPort m;
  InitRastPort(&m);
  if (p.font) SetFont(&m, p.font);
  const LONG fh = p.font ? p.font->tf_YSize : 8;
  p.rowh = fh + 4;
  p.x = x;
  p.y = y;
  LONG width = 40;
  LONG top = y + 2;
  for (const menuline& l : menutree(p.strip)) {
    const std::string title = plaintext(l.title.c_str());
    LONG w = 2 * PAD + TextLength(&m, title.c_str(), ULONG(title.size())) + 2;
    if (l.depth > 0) w += LONG(l.depth - 1) * 8 + fh + PAD;
    if (!l.shortcut.empty()) w += 2 * PAD + TextLength(&m, l.shortcut.c_str(), ULONG(l.shortcut.size()));
    width = std::max(width, w);
    p.rows.push_back(row{l, top});
    top += p.rowh;
  }
  p.width = width;
  p.height = top + 2 - y;
}

}  // namespace

BOOL menupress(Object* win, LONG x, LONG y) {
  if (find(win)) menuclose(win);
  IPTR rootv = 0;
  Object* target = nullptr;
  if (GetAttr(MUIA_Window_RootObject, win, &rootv) && rootv)
    target = hittest(reinterpret_cast<Object*>(rootv), x, y, [](Object* o) { return get(o, MUIA_ContextMenu) != 0; });
  panel p;
  if (target) {
    p.target = target;
    p.strip = reinterpret_cast<Object*>(DoMethod(target, MUIM_ContextMenuBuild, x, y));
    if (!p.strip) {
      p.temp = p.strip = MUI_NewObject(MUIC_Menustrip, TAG_DONE);
      if (!p.strip) return FALSE;
      DoMethod(target, MUIM_ContextMenuAdd, p.strip);
    }
  } else if (!(p.strip = stripfor(win))) {
    return FALSE;
  }
  RastPort* wrp = windowrastport(win);
  arrange(p, wrp && wrp->Font ? wrp->Font : defaultfont(), x, y);
  if (Window* mw = reinterpret_cast<Window*>(get(win, MUIA_Window_Window))) {
    p.window = OpenWindowTags(nullptr, WA_PubScreen, mw->WScreen, WA_Left, mw->LeftEdge + x, WA_Top,
                              mw->TopEdge + y, WA_Width, p.width, WA_Height, p.height, WA_Borderless, TRUE,
                              WA_Activate, FALSE, TAG_DONE);
    if (p.window) WindowToFront(p.window);
  }
  std::lock_guard<std::mutex> g(panelslock());
  panel& at = panels()[win] = std::move(p);
  drawpanel(at);
  return TRUE;
}

void menumove(Object* win, LONG x, LONG y) {
  panel* p = find(win);
  if (!p) return;
  const int hot = rowat(*p, x, y);
  if (hot == p->hot) return;
  const int old = p->hot;
  p->hot = hot;
  if (old >= 0) drawrow(*p, old);
  if (hot >= 0) drawrow(*p, hot);
}

namespace {
// Takes the window's panel out of the map; false when it has none.
bool takepanel(Object* win, panel& p) {
  std::lock_guard<std::mutex> g(panelslock());
  auto it = panels().find(win);
  if (it == panels().end()) return false;
  p = std::move(it->second);
  panels().erase(it);
  return true;
}

// Closes a held panel, then chooses (NULL: nothing) and records the opening.
void finish(panel& p, Object* chosen) {
  popuprecord rec{p.x, p.y, menutree(p.strip), 0};
  if (p.window) CloseWindow(p.window);
  p.window = nullptr;
  if (chosen && choose(chosen)) {
    rec.chosen = get(chosen, MUIA_UserData);
    if (p.target) DoMethod(p.target, MUIM_ContextMenuChoice, chosen);
  }
  recordpopup(rec);
  shut(p);
}
}  // namespace

void menurelease(Object* win, LONG x, LONG y) {
  panel p;
  if (!takepanel(win, p)) return;
  const int i = rowat(p, x, y);
  finish(p, i >= 0 && choosable(p.rows[size_t(i)].line) ? p.rows[size_t(i)].line.object : nullptr);
}

BOOL menukey(Object* win, const IntuiMessage* imsg) {
  panel* held = find(win);
  if (!held || !imsg || (imsg->Class != IDCMP_RAWKEY && imsg->Class != IDCMP_VANILLAKEY)) return FALSE;
  const keyresult r = panelmessage(*held, *imsg);
  if (r.done) {
    panel p;
    if (takepanel(win, p)) finish(p, r.chosen);
  }
  return TRUE;
}

Object* menuhighlight(Object* win) {
  panel* p = find(win);
  return p && p->hot >= 0 && size_t(p->hot) < p->rows.size() ? p->rows[size_t(p->hot)].line.object : nullptr;
}

Object* keyedchoice(Object* strip, const std::vector<UWORD>& keys) {
  if (!strip) return nullptr;
  panel p;
  p.strip = strip;
  arrange(p, defaultfont(), 0, 0);
  for (UWORD k : keys) {
    const int c = rawkeychar(k, 0);
    const keyresult r = c >= 0 ? panelkey(p, false, UWORD(c)) : panelkey(p, true, k);
    if (r.done) return r.chosen;
  }
  return nullptr;  // the keys ran out: the panel closes with no choice
}

void menuclose(Object* win) {
  panel p;
  {
    std::lock_guard<std::mutex> g(panelslock());
    auto it = panels().find(win);
    if (it == panels().end()) return;
    p = std::move(it->second);
    panels().erase(it);
  }
  shut(p);
}

std::atomic<bool>& livepopupflag() {
  static std::atomic<bool> on{false};
  return on;
}

void livepopups(bool on) { livepopupflag() = on; }
bool livepopupson() { return livepopupflag(); }

IPTR livepopup(Object* strip, LONG x, LONG y, Screen* on) {
  if (!livepopupflag() || !strip) return 0;
  Screen* scr = on ? platform::lockscreen(on) : nullptr;
  if (!scr) scr = LockPubScreen(nullptr);
  if (!scr) return 0;
  panel p;
  p.strip = strip;
  arrange(p, defaultfont(), 0, 0);
  // A panel asked for near the screen's right or bottom edge moves in so that all of it shows (one
  // taller than the screen keeps its top where it was asked for).
  x = std::max<LONG>(0, std::min<LONG>(x, scr->Width - p.width));
  if (p.height <= scr->Height) y = std::max<LONG>(0, std::min<LONG>(y, scr->Height - p.height));
  p.window = OpenWindowTags(nullptr, WA_PubScreen, scr, WA_Left, x, WA_Top, y, WA_Width, p.width, WA_Height,
                            p.height, WA_Borderless, TRUE, WA_Activate, TRUE, WA_ReportMouse, TRUE, WA_RMBTrap, TRUE,
                            WA_IDCMP,
                            IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_INACTIVEWINDOW | IDCMP_RAWKEY |
                                IDCMP_VANILLAKEY,
                            TAG_DONE);
  if (!p.window) {
    UnlockPubScreen(nullptr, scr);
    return 0;
  }
  WindowToFront(p.window);
  drawpanel(p);
  Object* chosen = nullptr;
  const ULONG portsig = 1u << p.window->UserPort->mp_SigBit;
  for (bool done = false; !done;) {
    if (Wait(portsig | SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) {
      SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // ends the pop-up and stays for the caller's loop
      done = true;
    }
    while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(p.window->UserPort))) {
      const IntuiMessage im = *m;
      ReplyMsg(&m->ExecMessage);
      if (done) continue;
      const int at = rowat(p, im.MouseX, im.MouseY);
      if (im.Class == IDCMP_MOUSEMOVE) {
        if (at != p.hot) sethot(p, at);
      } else if (im.Class == IDCMP_RAWKEY || im.Class == IDCMP_VANILLAKEY) {
        const keyresult r = panelmessage(p, im);
        done = r.done;
        chosen = r.chosen;
      } else if (im.Class == IDCMP_INACTIVEWINDOW) {
        done = true;
      } else if (im.Class == IDCMP_MOUSEBUTTONS && (im.Code == SELECTUP || im.Code == MENUUP)) {
        if (at >= 0 && choosable(p.rows[size_t(at)].line)) chosen = p.rows[size_t(at)].line.object;
        done = true;
      } else if (im.Class == IDCMP_MOUSEBUTTONS && at < 0) {
        done = true;  // a press outside the panel
      }
    }
  }
  popuprecord rec{x, y, menutree(strip), 0};
  CloseWindow(p.window);
  p.window = nullptr;
  UnlockPubScreen(nullptr, scr);
  if (chosen && choose(chosen)) rec.chosen = get(chosen, MUIA_UserData);
  recordpopup(rec);
  return rec.chosen;
}

BOOL menuheld(Object* win) { return find(win) != nullptr; }

std::vector<menushown> menurows(Object* win) {
  std::vector<menushown> out;
  if (panel* p = find(win))
    for (const row& r : p->rows) out.push_back(menushown{r.line.object, p->x, r.top, p->width, p->rowh});
  return out;
}

BOOL menushortcut(Object* win, UWORD ch) {
  Object* it = win ? shortcutitem(stripfor(win), ch) : nullptr;
  return it && choose(it);
}

}  // namespace platform::mui
