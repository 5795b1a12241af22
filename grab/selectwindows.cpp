// The auxiliary windows of the grab modes and their selection loops.
#include "grab/selectwindows.h"

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"

namespace {

constexpr ULONG SELECTCLASSES = IDCMP_MOUSEBUTTONS | IDCMP_RAWKEY | IDCMP_VANILLAKEY;
constexpr ULONG SHAPECLASSES = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY | IDCMP_VANILLAKEY | IDCMP_INTUITICKS;

// Opens a window on the screen if it is still the one referred to; the lock keeps it from
// closing between the check and the open.
template <typename... A>
Window* openon(screenref screen, A... tags) {
  ULONG key = LockIBase(0);
  Screen* s = screenstillopen(screen);
  Window* w = s ? OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Title, GRABWINDOWTITLE, WA_DragBar, FALSE,
                                 WA_DepthGadget, FALSE, WA_Backdrop, FALSE, WA_Activate, TRUE, WA_ToolWindow, TRUE,
                                 WA_RMBTrap, FALSE, WA_StayTop, TRUE, tags..., TAG_DONE)
                : nullptr;
  UnlockIBase(key);
  return w;
}

void fillmark(Window* w, ULONG colour) {
  // With pen mode off the fill takes FgColor as an ARGB value, alpha included, instead of a
  // palette pen.
  SetRPAttrs(w->RPort, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour, TAG_DONE);
  RectFill(w->RPort, 0, 0, w->Width, w->Height);
}

}  // namespace

Window* openselectwindow(screenref screen, ULONG extraclasses) {
  return openon(screen, WA_Left, 0, WA_Top, 0, WA_Width, 1, WA_Height, 1, WA_BufferAlpha, 255, WA_ReportMouse, TRUE,
                WA_IDCMP, SELECTCLASSES | extraclasses);
}

Window* openshapewindow(screenref screen) {
  screensnapshot s;
  // Only the size comes from the snapshot. The screen may close after it, so openon checks the
  // reference again under its own lock.
  if (!snapshotscreen(screen, &s)) return nullptr;
  return openon(screen, WA_Left, 0, WA_Top, 0, WA_Width, s.width, WA_Height, s.height, WA_InnerWidth, s.width,
                WA_InnerHeight, s.height, WA_RptQueue, 1, WA_ReportMouse, TRUE, WA_IDCMP, SHAPECLASSES);
}

// The opacity is a level from 0 to 255, moved to the top byte for WA_Opacity: 0x80 becomes
// 0x80000000. The colour carries an alpha of its own in its top byte.
Window* openmarkwindow(screenref screen, LONG x, LONG y, LONG width, LONG height, ULONG opacity, ULONG colour) {
  Window* w = openon(screen, WA_Left, x, WA_Top, y, WA_Width, width, WA_Height, height, WA_BufferAlpha, 255,
                     WA_Opacity, opacity << 24, WA_ReportMouse, TRUE);
  if (w) fillmark(w, colour);
  return w;
}

Window* openmagnifierwindow(screenref screen) {
  return openon(screen, WA_Left, 0, WA_Top, 0, WA_Width, 1, WA_Height, 1, WA_BufferAlpha, 255, WA_ShapeByAlpha, TRUE,
                WA_RptQueue, 1);
}

void placemarkwindow(Window* w, LONG x, LONG y, LONG width, LONG height, ULONG colour) {
  if (!w) return;
  ChangeWindowBox(w, x, y, width, height);
  fillmark(w, colour);
}

void closegrabwindow(Window* w) {
  if (w) CloseWindow(w);
}

// Raw keys are passed on undecoded, so the caller has to look at in.code itself. The right button
// counts on release only; its press falls to none. A capital "F" does not cancel.
selectkind classify(const selectinput& in) {
  switch (in.cls) {
    case IDCMP_VANILLAKEY:
      return in.code == 27 || in.code == 'f' ? selectkind::cancel : selectkind::none;
    case IDCMP_RAWKEY: return selectkind::rawkey;
    case IDCMP_MOUSEMOVE: return selectkind::move;
    case IDCMP_INTUITICKS: return selectkind::tick;
    case IDCMP_MOUSEBUTTONS:
      switch (in.code) {
        case SELECTDOWN: return selectkind::leftdown;
        case SELECTUP: return selectkind::leftup;
        case MENUUP: return selectkind::rightup;
        default: return selectkind::none;
      }
    default: return selectkind::none;
  }
}

// A port on signal bit 5 adds the mask 0x20. Without a window the mask is 0 and Ctrl-C can still
// end the wait. One wake-up may stand for several messages, so the caller should call selectnext
// until it returns FALSE.
ULONG selectwait(Window* w, ULONG extrasignals) {
  ULONG portmask = w && w->UserPort ? 1UL << w->UserPort->mp_SigBit : 0;
  return Wait(portmask | SIGBREAKF_CTRL_C | extrasignals);
}

BOOL selectnext(Window* w, selectinput* out) {
  if (!w || !w->UserPort) return FALSE;
  auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort));
  if (!m) return FALSE;
  // The fields are copied before ReplyMsg, since the message belongs to Intuition again once it is
  // replied.
  out->cls = m->Class;
  out->code = m->Code;
  out->qualifier = m->Qualifier;
  // Intuition gives the mouse relative to the window: 15 in a window whose left edge is at 200
  // becomes 215 on the screen.
  out->x = m->MouseX + w->LeftEdge;
  out->y = m->MouseY + w->TopEdge;
  ReplyMsg(&m->ExecMessage);
  return TRUE;
}

// Pass in what selectwait returned: Wait has already cleared those signals, so SetSignal alone
// would miss a Ctrl-C that ended the wait. SetSignal then reads and clears one that arrived
// afterwards.
BOOL ctrlc(ULONG signals) {
  if (signals & SIGBREAKF_CTRL_C) return TRUE;
  return (SetSignal(0, SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) ? TRUE : FALSE;
}

BOOL obtainevents(Window* w, ULONG pointertype) {
  // The pointer changes only once the events are obtained, so a FALSE return leaves nothing to
  // undo. After TRUE, releaseevents is the counterpart.
  if (!w || !DoMethod(w, WM_ObtainEvents)) return FALSE;
  SetWindowPointer(w, WA_PointerType, pointertype, TAG_DONE);
  return TRUE;
}

void releaseevents(Window* w) {
  if (w) DoMethod(w, WM_ReleaseEvents);
}

windowref windowunder(screenref screen, LONG x, LONG y) {
  ULONG key = LockIBase(0);
  Window* found = nullptr;
  if (Screen* s = screenstillopen(screen)) {
    LockLayerInfo(&s->LayerInfo);
    Layer* l = WhichLayer(&s->LayerInfo, x, y);
    UnlockLayerInfo(&s->LayerInfo);
    found = l ? static_cast<Window*>(l->Window) : nullptr;
  }
  // The reference is taken while IntuitionBase is still locked. After the unlock the window could
  // close, and the bare pointer could no longer be relied on.
  windowref ref = refof(found);
  UnlockIBase(key);
  return ref;
}
