// intuition: input events to windows: activation, drags, the close box, the size gadget, event grabs, keys.
#include <algorithm>

#include "platform/intuition/intuitionstate.h"

namespace platform::ipriv {

// Turns input events into window activation, drags and IDCMP messages. The receive function first
// stores the pointer position in the shared state, then picks a target on the first screen: the
// window holding the event grab, otherwise the active one. A button press may start a drag, kept
// in the dragging record; later pointer events move or size that window, and a button release ends
// it.
Window* windowat(Screen* scr, LONG x, LONG y) {
  LockLayerInfo(&scr->LayerInfo);
  Layer* l = WhichLayer(&scr->LayerInfo, x, y);
  UnlockLayerInfo(&scr->LayerInfo);
  return l ? static_cast<Window*>(l->Window) : nullptr;
}

// A step of a size gadget drag: the new size is held within the window's limits and its screen
// (its right and bottom edges stay on the screen; a window already past an edge grows no further).
void sizeto(Window* w, LONG nw, LONG nh, UWORD qual) {
  Screen* scr = w->WScreen;
  // At LeftEdge 100 on a screen 640 wide, a window 200 wide may grow to 540; at LeftEdge 500 only
  // 140 would fit, so it keeps its 200 as the bound.
  nw = std::min<LONG>(nw, std::max<LONG>(w->Width, scr->Width - w->LeftEdge));
  nh = std::min<LONG>(nh, std::max<LONG>(w->Height, scr->Height - w->TopEdge));
  clamptolimits(w, &nw, &nh);
  if ((nw == w->Width && nh == w->Height) || !resize(w, nw, nh)) return;
  // Read by receive at the button release to decide whether IDCMP_CHANGEWINDOW is due.
  st().dragging.sized = true;
  record(windowevent::size, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
  send(w, IDCMP_NEWSIZE, 0, qual);
  changed(scr);
}

void receive(const InputEvent& ev) {
  auto& s = st();
  // The same thread takes this lock again in requestclose below, so it has to be re-entrant.
  guard g(s.lock);
  Screen* scr = s.first;
  if (ev.ie_Class == IECLASS_POINTERPOS || ev.ie_Class == IECLASS_NEWPOINTERPOS) {
    s.px = ev.ie_X;
    s.py = ev.ie_Y;
  }
  // Refreshed on every event, not just pointer moves, so window-relative positions also follow
  // windows that have moved since.
  for (Screen* sc = s.first; sc; sc = sc->NextScreen) {
    sc->MouseX = WORD(s.px);
    sc->MouseY = WORD(s.py);
    for (Window* w = sc->FirstWindow; w; w = w->NextWindow) {
      w->MouseX = WORD(s.px - w->LeftEdge);
      w->MouseY = WORD(s.py - w->TopEdge);
    }
  }
  if (!scr) return;
  auto gi = s.grabs.find(scr);
  Window* grab = gi != s.grabs.end() ? gi->second : nullptr;
  Window* active = s.active && s.active->WScreen == scr ? s.active : nullptr;
  Window* target = grab ? grab : active;
  switch (ev.ie_Class) {
    case IECLASS_POINTERPOS:
    case IECLASS_NEWPOINTERPOS:
      if (!grab && s.dragging.window) {
        Window* d = s.dragging.window;
        // Sizing keeps the pointer's distance to the far edge: window at 100, width 200, pressed
        // at 295 gives grabx 4, and moving to 315 asks for width 315 + 4 - 100 + 1 = 220. Moving
        // keeps the offset from the corner and passes MoveWindow a difference.
        if (s.dragging.sizing)
          sizeto(d, s.px + s.dragging.grabx - d->LeftEdge + 1, s.py + s.dragging.graby - d->TopEdge + 1,
                 ev.ie_Qualifier);
        else MoveWindow(d, s.px - s.dragging.grabx - d->LeftEdge, s.py - s.dragging.graby - d->TopEdge);
        return;
      }
      if (target && (grab || (target->Flags & WFLG_REPORTMOUSE)))
        send(target, IDCMP_MOUSEMOVE, IECODE_NOBUTTON, UWORD(ev.ie_Qualifier | IEQUALIFIER_RELATIVEMOUSE), &ev);
      break;
    case IECLASS_RAWMOUSE: {
      UWORD code = ev.ie_Code;
      if (code == IECODE_NOBUTTON) break;
      bool down = !(code & IECODE_UP_PREFIX);
      UWORD button = code & 0x7F;
      if (!grab && down && (button == IECODE_LBUTTON || button == IECODE_RBUTTON)) {
        // May be null over empty screen; the active window is then cleared and the press goes to
        // nobody.
        Window* under = windowat(scr, s.px, s.py);
        if (under != s.active) ActivateWindow(under);
        target = under;
        if (under && button == IECODE_LBUTTON && insizegadget(under, s.px - under->LeftEdge, s.py - under->TopEdge)) {
          s.dragging = {under, under->LeftEdge + under->Width - 1 - s.px, under->TopEdge + under->Height - 1 - s.py,
                        true, false};
          WindowToFront(under);
          send(under, IDCMP_SIZEVERIFY, 0, ev.ie_Qualifier, &ev);
          return;
        }
        if (under && button == IECODE_LBUTTON && hasframe(under) && s.py - under->TopEdge < under->BorderTop) {
          LONG rx = s.px - under->LeftEdge;
          // With BorderTop 20 the close box spans x 4 to 18. It is tested before the drag bar,
          // which would otherwise swallow the click.
          if ((under->Flags & WFLG_CLOSEGADGET) && rx >= 4 && rx <= 4 + under->BorderTop - 6) {
            requestclose(under);
            return;
          }
          if (under->Flags & WFLG_DRAGBAR) {
            s.dragging = {under, s.px - under->LeftEdge, s.py - under->TopEdge};
            WindowToFront(under);
            return;
          }
        }
      }
      // Any button's release ends the drag, and the window gets no IDCMP_MOUSEBUTTONS for it.
      if (!down && s.dragging.window) {
        Window* d = s.dragging.window;
        bool sized = s.dragging.sized;
        s.dragging = {};
        if (sized) send(d, IDCMP_CHANGEWINDOW, 0, ev.ie_Qualifier, &ev);
        return;
      }
      if (!target) break;
      // The right button is kept from a window with a menu strip unless it set WFLG_RMBTRAP or
      // holds the grab.
      if (button == IECODE_RBUTTON && !grab && target->MenuStrip && !(target->Flags & WFLG_RMBTRAP)) break;
      send(target, IDCMP_MOUSEBUTTONS, code, ev.ie_Qualifier, &ev);
      break;
    }
    case IECLASS_RAWKEY: {
      if (!target) break;
      int c = rawkeychar(ev.ie_Code, ev.ie_Qualifier);
      // A key arrives as a character or as a raw code, not both; keys without a character fall
      // through to IDCMP_RAWKEY.
      if (c >= 0 && (target->IDCMPFlags & IDCMP_VANILLAKEY))
        send(target, IDCMP_VANILLAKEY, UWORD(c), ev.ie_Qualifier, &ev);
      else
        send(target, IDCMP_RAWKEY, ev.ie_Code, ev.ie_Qualifier, &ev);
      break;
    }
    default: break;
  }
}

}  // namespace platform::ipriv

namespace platform {

using namespace ipriv;

Window* eventgrabowner(const Screen* s) {
  guard g(st().lock);
  auto it = st().grabs.find(s);
  return it == st().grabs.end() ? nullptr : it->second;
}

}  // namespace platform
