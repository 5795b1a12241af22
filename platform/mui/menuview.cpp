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
  drawtext(rp, p.font, left, t + 2, l.title.c_str(), l.title.size(), ink, l.depth == 0);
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
    LONG w = 2 * PAD + TextLength(&m, l.title.c_str(), ULONG(l.title.size()));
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

void menurelease(Object* win, LONG x, LONG y) {
  panel* found = find(win);
  if (!found) return;
  panel p;
  {
    std::lock_guard<std::mutex> g(panelslock());
    p = std::move(panels()[win]);
    panels().erase(win);
  }
  const int i = rowat(p, x, y);
  Object* chosen = i >= 0 && choosable(p.rows[size_t(i)].line) ? p.rows[size_t(i)].line.object : nullptr;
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

IPTR livepopup(Object* strip, LONG x, LONG y) {
  if (!livepopupflag() || !strip) return 0;
  Screen* scr = LockPubScreen(nullptr);
  if (!scr) return 0;
  panel p;
  p.strip = strip;
  arrange(p, defaultfont(), 0, 0);
  p.window = OpenWindowTags(nullptr, WA_PubScreen, scr, WA_Left, x, WA_Top, y, WA_Width, p.width, WA_Height,
                            p.height, WA_Borderless, TRUE, WA_Activate, TRUE, WA_ReportMouse, TRUE, WA_RMBTrap, TRUE,
                            WA_IDCMP, IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_INACTIVEWINDOW, TAG_DONE);
  if (!p.window) {
    UnlockPubScreen(nullptr, scr);
    return 0;
  }
  WindowToFront(p.window);
  drawpanel(p);
  Object* chosen = nullptr;
  for (bool done = false; !done;) {
    WaitPort(p.window->UserPort);
    while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(p.window->UserPort))) {
      const IntuiMessage im = *m;
      ReplyMsg(&m->ExecMessage);
      if (done) continue;
      const int at = rowat(p, im.MouseX, im.MouseY);
      if (im.Class == IDCMP_MOUSEMOVE && at != p.hot) {
        const int old = p.hot;
        p.hot = at;
        if (old >= 0) drawrow(p, old);
        if (at >= 0) drawrow(p, at);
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
