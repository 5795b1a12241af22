// Driving and observing MUI objects without a display, for tests and the host's own checks.
//
// notifytrace records every notification that fires anywhere in the process while it exists
// (several traces may record at once; each sees every event). Recording is thread-safe; a trace
// is read from the thread that made it once the objects it watches are quiet.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/mui/area.h"
#include "platform/mui/mui.h"

namespace platform::mui {

struct notifyevent {
  Object* source;
  ULONG attr;
  IPTR value;                 // the value that triggered it
  Object* target;             // the resolved destination
  std::vector<IPTR> message;  // method and arguments, trigger values filled in
  ULONG method() const { return message.empty() ? 0 : ULONG(message[0]); }
};

class notifytrace {
 public:
  notifytrace();
  ~notifytrace();
  notifytrace(const notifytrace&) = delete;
  notifytrace& operator=(const notifytrace&) = delete;

  std::vector<notifyevent> events() const;
  void clear();

 private:
  friend void tracenotify(Object*, ULONG, IPTR, Object*, const IPTR*, size_t);
  mutable std::mutex lock_;
  std::vector<notifyevent> events_;
};

// The live notifications installed on obj, in installation order.
struct notifyinfo {
  ULONG attr;
  IPTR value;                 // MUIV_EveryTime or the trigger value
  IPTR dest;                  // an object or MUIV_Notify_*
  std::vector<IPTR> message;  // as installed (MUIV_TriggerValue unresolved)
};
std::vector<notifyinfo> notifications(Object* obj);

// Set with or without notification; read an attribute (def when no class knows it).
void set(Object* obj, ULONG attr, IPTR value);
void nnset(Object* obj, ULONG attr, IPTR value);
IPTR get(Object* obj, ULONG attr, IPTR def = 0);

// The first object of the tree below root (root included, depth first) with that user data.
Object* findudata(Object* root, IPTR udata);
// The children of a family (or of any object answering MUIA_Family_List), in order.
std::vector<Object*> children(Object* family);

// ---- windows and input -------------------------------------------------------------------------
// Input goes through the window's full path (event handler nodes, then the input modes); the
// coordinates are window coordinates. All return FALSE when win is no open window.
BOOL press(Object* win, LONG x, LONG y);    // left button down
BOOL release(Object* win, LONG x, LONG y);  // left button up
BOOL moveto(Object* win, LONG x, LONG y);   // pointer move
BOOL rightpress(Object* win, LONG x, LONG y);
BOOL rightrelease(Object* win, LONG x, LONG y);
// Keys into the window's full path: a character (VANILLAKEY: 9 Tab, 13 Return, 8 backspace), a raw
// key (RAWKEY, e.g. RAWKEY_LEFT), and Tab or Shift-Tab.
BOOL key(Object* win, UWORD code, UWORD qualifier = 0);
BOOL rawkey(Object* win, UWORD code, UWORD qualifier = 0);
BOOL tab(Object* win, bool back = false);
// Live menus (menu.h): after rightpress opened a panel, moves over the row of each submenu item
// that item lies under (opening its panel) and then over item's row, and releases the right
// button there; FALSE when no panel is open or item is not reached that way.
BOOL releaseover(Object* win, Object* item);
// Press and release in the middle of obj's box (in obj's window).
BOOL click(Object* obj);
// A raw event into the window's handler chain.
BOOL sendevent(Object* win, ULONG cls, UWORD code, LONG x, LONG y, UWORD qualifier = 0);
// Drags src onto dst with the mouse (drag.h): needs src Draggable and shown, dst Dropable in the
// same window and (x, y) (window coordinates) inside dst. Presses in src's middle, moves past the
// drag threshold and to (x, y), and releases there, so dst is asked MUIM_DragQuery {src} and, when
// it accepts, gets MUIM_DragDrop {src, x, y}. TRUE when the drop onto dst happened.
BOOL drag(Object* src, Object* dst, LONG x, LONG y);
// Drops files on an open app window at (x, y) (window coordinates), as the desktop does: each
// pair is (drawer path, name in it); objects that do not exist are left out. The window's next
// input round (MUIM_Application_NewInput) hands the AppMessage out (window.h). FALSE when win is
// no open app window or nothing exists to drop.
BOOL dropfiles(Object* win, const std::vector<std::pair<std::string, std::string>>& files, LONG x, LONG y);
// The Window.mui object shown in an intuition window that Window.mui opened (its UserData points
// back to the object while it is open, set under LockIBase just after the intuition window
// opened: NULL until then, and for NULL). A person at the screen finds a window by
// its intuition window (e.g. by title); the object's application takes pushed methods from any
// task (application.h), which is how another task acts on a window it does not own.
Object* windowobject(Window* w);
// The ARGB colour at a window point (0 outside or when not open).
ULONG pixel(Object* win, LONG x, LONG y);
// The box of an area as {left, top, width, height}.
struct box {
  LONG left, top, width, height;
  bool operator==(const box&) const = default;
};
box boxof(Object* obj);

// ---- tablet events -----------------------------------------------------------------------------
// sendevent above sends an ExtIntuiMessage without a tablet record (eim_TabletData NULL), as
// intuition does for events that are not from a tablet.
//
// The tablet record of an event, as the input stream gives it (input.h): pressure in the signed
// 32-bit range (0..255 is pressure >> 23). Tablet x/y below 0 mean the event's point on the
// screen (the window's position added to (x, y); a point left of or above the screen gives 0, as
// live); a range of 0 means the screen's size (the window's size when it has no screen).
struct tabletrecord {
  LONG pressure = 0;
  LONG tabletx = -1, tablety = -1;
  ULONG rangex = 0, rangey = 0;
};
// The same event as an ExtIntuiMessage carrying the record: eim_TabletData with td_TabletX/Y,
// td_RangeX/Y and td_TagList {TABLETA_Pressure, ULONG(pressure)}, valid while the handlers run.
BOOL sendevent(Object* win, ULONG cls, UWORD code, LONG x, LONG y, UWORD qualifier, const tabletrecord& tablet);

}  // namespace platform::mui
