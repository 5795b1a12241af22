// The window half of the headless driver (muidriver.h).
#include <cstdlib>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/mui/drag.h"
#include "platform/mui/muidriver.h"
#include "platform/timer/clock.h"
#include "platform/mui/menu.h"
#include "platform/mui/window.h"
#include "platform/workbench/workbench.h"

namespace platform::mui {

namespace {

// Splits the microsecond clock into the two time fields: 2500000 becomes 2 seconds and 500000
// micros. Coordinates are cut to 16 bits, so they must fit a WORD. IDCMPWindow stays null for the
// caller to fill in.
IntuiMessage eventmessage(ULONG cls, UWORD code, LONG x, LONG y, UWORD qualifier) {
  IntuiMessage im{};
  im.Class = cls;
  im.Code = code;
  im.Qualifier = qualifier;
  im.MouseX = WORD(x);
  im.MouseY = WORD(y);
  const uint64_t t = platform::now();
  im.Seconds = ULONG(t / 1000000);
  im.Micros = ULONG(t % 1000000);
  return im;
}

}  // namespace

BOOL sendevent(Object* win, ULONG cls, UWORD code, LONG x, LONG y, UWORD qualifier) {
  // Handlers may read every message as an ExtIntuiMessage, as intuition's are.
  ExtIntuiMessage eim{};
  // The message lives on this stack frame, so a handler must not keep its address. The tablet
  // pointer stays null, which marks an event without tablet data.
  eim.eim_IntuiMessage = eventmessage(cls, code, x, y, qualifier);
  eim.eim_IntuiMessage.IDCMPWindow = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  return windowinput(win, &eim.eim_IntuiMessage);
}

BOOL sendevent(Object* win, ULONG cls, UWORD code, LONG x, LONG y, UWORD qualifier, const tabletrecord& tablet) {
  ExtIntuiMessage eim{};
  eim.eim_IntuiMessage = eventmessage(cls, code, x, y, qualifier);
  auto* w = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  eim.eim_IntuiMessage.IDCMPWindow = w;
  // Filled as intuition fills it from the input stream's tablet events.
  TagItem tags[2] = {{TABLETA_Pressure, IPTR(ULONG(tablet.pressure))}, {TAG_DONE, 0}};
  TabletData td{};
  // A negative tablet position means it is derived from the pointer: x 10 in a window at LeftEdge
  // 100 gives 110, a screen position.
  const LONG sx = tablet.tabletx >= 0 ? tablet.tabletx : x + (w ? w->LeftEdge : 0);
  const LONG sy = tablet.tablety >= 0 ? tablet.tablety : y + (w ? w->TopEdge : 0);
  // The fields are unsigned, so a position left of or above the screen becomes 0 instead of a huge
  // number.
  td.td_TabletX = ULONG(sx > 0 ? sx : 0);
  td.td_TabletY = ULONG(sy > 0 ? sy : 0);
  // A range of 0 selects the screen's size, to match the derived screen positions, or the window's
  // size when there is no screen.
  td.td_RangeX = tablet.rangex ? tablet.rangex
                 : ULONG(w && w->WScreen ? w->WScreen->Width : LONG(get(win, MUIA_Window_Width)));
  td.td_RangeY = tablet.rangey ? tablet.rangey
                 : ULONG(w && w->WScreen ? w->WScreen->Height : LONG(get(win, MUIA_Window_Height)));
  td.td_TagList = tags;
  eim.eim_TabletData = &td;
  return windowinput(win, &eim.eim_IntuiMessage);
}

BOOL press(Object* win, LONG x, LONG y) { return sendevent(win, IDCMP_MOUSEBUTTONS, SELECTDOWN, x, y); }
BOOL release(Object* win, LONG x, LONG y) { return sendevent(win, IDCMP_MOUSEBUTTONS, SELECTUP, x, y); }
BOOL moveto(Object* win, LONG x, LONG y) { return sendevent(win, IDCMP_MOUSEMOVE, 0, x, y); }
BOOL rightpress(Object* win, LONG x, LONG y) { return sendevent(win, IDCMP_MOUSEBUTTONS, MENUDOWN, x, y); }
BOOL rightrelease(Object* win, LONG x, LONG y) { return sendevent(win, IDCMP_MOUSEBUTTONS, MENUUP, x, y); }

BOOL key(Object* win, UWORD code, UWORD qualifier) { return sendevent(win, IDCMP_VANILLAKEY, code, 0, 0, qualifier); }
BOOL rawkey(Object* win, UWORD code, UWORD qualifier) { return sendevent(win, IDCMP_RAWKEY, code, 0, 0, qualifier); }
// Tab is sent as character 9; going back differs only in the shift qualifier.
BOOL tab(Object* win, bool back) { return key(win, 9, back ? IEQUALIFIER_LSHIFT : 0); }

// Sends no right press itself, so the menu must already be showing. When a row is not found or a
// move is refused, it returns FALSE without sending the release.
BOOL releaseover(Object* win, Object* item) {
  // The items it lies under, from the strip's menus down: resting on each opens the next panel.
  std::vector<Object*> path{item};
  // Inserting at the front puts the outermost ancestor first. Ancestors that have no row are
  // simply passed over in the loop below.
  for (Object* o = item ? _parent(item) : nullptr; o; o = _parent(o)) path.insert(path.begin(), o);
  for (Object* step : path)
    for (const menushown& r : menurows(win))
      if (r.object == step) {
        // The rows are fetched anew for each step, because the previous move may have opened the
        // panel holding this one. Aiming at the middle avoids the row's edges.
        const LONG x = r.left + r.width / 2, y = r.top + r.height / 2;
        if (!moveto(win, x, y)) return FALSE;
        if (step == item) return rightrelease(win, x, y);
        break;
      }
  return FALSE;
}

BOOL click(Object* obj) {
  // Window and position are taken before the press, so the release does not need the object again.
  // It is sent only if the press returned TRUE.
  Object* win = _win(obj);
  const LONG x = _left(obj) + _width(obj) / 2, y = _top(obj) + _height(obj) / 2;
  return press(win, x, y) && release(win, x, y);
}

BOOL drag(Object* src, Object* dst, LONG x, LONG y) {
  if (!src || !dst || !get(src, MUIA_Draggable) || !get(dst, MUIA_Dropable)) return FALSE;
  Object* win = _win(src);
  const dragstate* s = windowdrag(win);
  if (!s || _win(dst) != win || !(_flags(src) & MADF_SHOWN) || !inbox(dst, x, y)) return FALSE;
  // Copied because s points at live state that the drop changes.
  const ULONG before = s->drops;
  // The mouse's own path: press in the source's middle, move past the threshold, release.
  const LONG x0 = _left(src) + _width(src) / 2, y0 = _top(src) + _height(src) / 2;
  press(win, x0, y0);
  // A target point close to the source's middle would not start a drag. With x0 50 and x 52 the
  // distance is 2, so the pointer first goes to 54; once started, the drag stays active on the way
  // back.
  if (std::abs(x - x0) <= MUI_DRAG_THRESHOLD && std::abs(y - y0) <= MUI_DRAG_THRESHOLD)
    moveto(win, x0 + MUI_DRAG_THRESHOLD + 1, y0);
  moveto(win, x, y);
  release(win, x, y);
  // Fetched again, since handlers may have closed the window. The counter and lastdrop together
  // prove that exactly one drop was made and that dst got it, not a dropable child lying under the
  // same point.
  s = windowdrag(win);
  return s && s->drops == before + 1 && s->lastdrop == dst;
}

BOOL dropfiles(Object* win, const std::vector<std::pair<std::string, std::string>>& files, LONG x, LONG y) {
  auto* window = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  // Needs an open window that also has an application port; otherwise nothing is sent.
  if (!window || !windowappport(win)) return FALSE;
  return platform::dropicons(window, files, WORD(x), WORD(y)) ? TRUE : FALSE;
}

ULONG pixel(Object* win, LONG x, LONG y) {
  RastPort* rp = windowrastport(win);
  return rp ? ReadRGBPixel(rp, x, y) : 0;
}

box boxof(Object* obj) { return box{_left(obj), _top(obj), _width(obj), _height(obj)}; }

Object* windowobject(Window* w) {
  if (!w) return nullptr;
  // The lock covers only the reading of UserData, not the use of the object afterwards. UserData
  // must be null or an Object.
  const ULONG lock = LockIBase(0);
  auto* obj = static_cast<Object*>(w->UserData);
  UnlockIBase(lock);
  return obj;
}

}  // namespace platform::mui
