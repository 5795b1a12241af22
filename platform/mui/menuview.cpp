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
#include "platform/mui/menucascade.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/mui/text.h"

namespace platform::mui {
namespace {

// A panel held with the right button: its cascade in the window's coordinates.
struct panel {
  cascade menu;
  Object* temp = nullptr;    // a temporary context strip, disposed on close
  Object* target = nullptr;  // the object whose context menu this is, or NULL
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

// A key from an IntuiMessage: raw keys with a character arrive as that character.
cascade::keyresult keymessage(cascade& c, const IntuiMessage& im) {
  if (im.Class == IDCMP_VANILLAKEY) return c.key(false, im.Code);
  const int ch = rawkeychar(im.Code, im.Qualifier);
  return ch >= 0 ? c.key(false, UWORD(ch)) : c.key(true, im.Code);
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
  p.menu.shut();
  if (p.temp) MUI_DisposeObject(p.temp);
  p.temp = nullptr;
}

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
  const cascade::level& first = p.menu.levels.front();
  popuprecord rec{first.x, first.y, menutree(p.menu.strip), 0};
  p.menu.shut();
  if (chosen && choose(chosen)) {
    rec.chosen = get(chosen, MUIA_UserData);
    if (p.target) DoMethod(p.target, MUIM_ContextMenuChoice, chosen);
  }
  recordpopup(rec);
  shut(p);
}

}  // namespace

BOOL menupress(Object* win, LONG x, LONG y) {
  if (find(win)) menuclose(win);
  IPTR rootv = 0;
  Object* target = nullptr;
  if (GetAttr(MUIA_Window_RootObject, win, &rootv) && rootv)
    target = hittest(reinterpret_cast<Object*>(rootv), x, y, [](Object* o) { return get(o, MUIA_ContextMenu) != 0; });
  panel p;
  Object* strip = nullptr;
  if (target) {
    p.target = target;
    strip = reinterpret_cast<Object*>(DoMethod(target, MUIM_ContextMenuBuild, x, y));
    if (!strip) {
      p.temp = strip = MUI_NewObject(MUIC_Menustrip, TAG_DONE);
      if (!strip) return FALSE;
      DoMethod(target, MUIM_ContextMenuAdd, strip);
    }
  } else if (!(strip = stripfor(win))) {
    return FALSE;
  }
  if (Window* mw = reinterpret_cast<Window*>(get(win, MUIA_Window_Window)); mw && mw->WScreen) {
    // The panels open on the window's screen and stay on it; their coordinates are the window's.
    p.menu.on = mw->WScreen;
    p.menu.ox = mw->LeftEdge;
    p.menu.oy = mw->TopEdge;
    p.menu.screen = {-mw->LeftEdge, -mw->TopEdge, mw->WScreen->Width - mw->LeftEdge, mw->WScreen->Height - mw->TopEdge};
  }
  RastPort* wrp = windowrastport(win);
  p.menu.open(strip, wrp && wrp->Font ? wrp->Font : defaultfont(), x, y, false);
  std::lock_guard<std::mutex> g(panelslock());
  panels()[win] = std::move(p);
  return TRUE;
}

void menumove(Object* win, LONG x, LONG y) {
  if (panel* p = find(win)) p->menu.pointer(x, y);
}

void menurelease(Object* win, LONG x, LONG y) {
  panel p;
  if (takepanel(win, p)) finish(p, p.menu.leafat(x, y));
}

BOOL menukey(Object* win, const IntuiMessage* imsg) {
  panel* held = find(win);
  if (!held || !imsg || (imsg->Class != IDCMP_RAWKEY && imsg->Class != IDCMP_VANILLAKEY)) return FALSE;
  const cascade::keyresult r = keymessage(held->menu, *imsg);
  if (r.done) {
    panel p;
    if (takepanel(win, p)) finish(p, r.chosen);
  }
  return TRUE;
}

Object* menuhighlight(Object* win) {
  panel* p = find(win);
  if (!p) return nullptr;
  const cascade& c = p->menu;
  return c.hot >= 0 && size_t(c.hot) < c.rows.size() ? c.rows[size_t(c.hot)].line.object : nullptr;
}

Object* keyedchoice(Object* strip, const std::vector<UWORD>& keys) {
  if (!strip) return nullptr;
  cascade c;
  c.open(strip, defaultfont(), 0, 0, false);
  for (UWORD k : keys) {
    const int ch = rawkeychar(k, 0);
    const cascade::keyresult r = ch >= 0 ? c.key(false, UWORD(ch)) : c.key(true, k);
    if (r.done) return r.chosen;
  }
  return nullptr;  // the keys ran out: the menu closes with no choice
}

void menuclose(Object* win) {
  panel p;
  if (takepanel(win, p)) shut(p);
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
  cascade c;
  c.on = scr;
  c.screen = {0, 0, scr->Width, scr->Height};
  c.rootidcmp = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_INACTIVEWINDOW | IDCMP_RAWKEY | IDCMP_VANILLAKEY;
  // Asked for at a button, the menu stays below it; near the right or bottom edge it moves in.
  c.open(strip, defaultfont(), x, y, true);
  Window* root = c.levels.front().window;
  if (!root) {
    UnlockPubScreen(nullptr, scr);
    return 0;
  }
  // The submenus are windows of their own: every event of the screen comes to the first panel, so
  // that a press on a submenu does not take the activation away from it (unless another window
  // holds them already: that one keeps them).
  const bool grabbed = !platform::eventgrabowner(scr) && DoMethod(root, WM_ObtainEvents);
  Object* chosen = nullptr;
  const ULONG portsig = 1u << root->UserPort->mp_SigBit;
  for (bool done = false; !done;) {
    if (Wait(portsig | SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) {
      SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // ends the pop-up and stays for the caller's loop
      done = true;
    }
    while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(root->UserPort))) {
      const IntuiMessage im = *m;
      ReplyMsg(&m->ExecMessage);
      if (done) continue;
      const LONG sx = im.MouseX + root->LeftEdge, sy = im.MouseY + root->TopEdge;  // on the screen
      if (im.Class == IDCMP_MOUSEMOVE) {
        c.pointer(sx, sy);
      } else if (im.Class == IDCMP_RAWKEY || im.Class == IDCMP_VANILLAKEY) {
        const cascade::keyresult r = keymessage(c, im);
        done = r.done;
        chosen = r.chosen;
      } else if (im.Class == IDCMP_INACTIVEWINDOW) {
        done = true;
      } else if (im.Class == IDCMP_MOUSEBUTTONS) {
        const bool up = im.Code == SELECTUP || im.Code == MENUUP;
        if (c.submenuat(sx, sy)) {
          c.pointer(sx, sy);  // a click on an item with a submenu opens it and the menu stays
        } else if (up) {
          chosen = c.leafat(sx, sy);
          done = true;
        } else if (c.at(sx, sy).level < 0) {
          done = true;  // a press outside every panel
        }
      }
    }
  }
  const cascade::level& first = c.levels.front();
  popuprecord rec{first.x, first.y, menutree(strip), 0};
  if (grabbed) DoMethod(root, WM_ReleaseEvents);
  c.shut();
  UnlockPubScreen(nullptr, scr);
  if (chosen && choose(chosen)) rec.chosen = get(chosen, MUIA_UserData);
  recordpopup(rec);
  return rec.chosen;
}

BOOL menuheld(Object* win) { return find(win) != nullptr; }

std::vector<menushown> menurows(Object* win) {
  std::vector<menushown> out;
  if (panel* p = find(win))
    for (const cascade::level& l : p->menu.levels)
      for (const cascade::cell& c : l.cells)
        out.push_back(menushown{p->menu.rows[size_t(c.row)].line.object, c.left, c.top, l.colw, p->menu.rowh});
  return out;
}

BOOL menushortcut(Object* win, UWORD ch) {
  Object* it = win ? shortcutitem(stripfor(win), ch) : nullptr;
  return it && choose(it);
}

}  // namespace platform::mui
