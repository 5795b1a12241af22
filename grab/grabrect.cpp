// Rectangle grabs: the dragged rectangle, the window's rectangle and the re-grab.
#include <algorithm>
#include <cstdlib>

#include "frame/catalog.h"
#include "frame/timer.h"
#include "grab/grabcommon.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/magnifier.h"
#include "grab/selectwindows.h"
#include "platform/input/input.h"

namespace {

// Lets the user choose a rectangle, by dragging, by clicking a window or by taking the stored one
// again, and saves that part of the screen. Each of the three modes ends up with a grabbox, adds
// it to the job as a region, runs the countdown and passes the box to savefromscreen. The two
// interactive modes first open a select window and obtain the input events, and give both back
// before the countdown. Marker windows show the rectangle; they are closed, with a pause after,
// before the pixels are read.
constexpr ULONG MAGNIFIERPERIOD = 66666;  // us: the lens redraws about 15 times a second
constexpr ULONG FLASHTICKS = 30;

// The marker windows of a rectangle: a fill (compositing screens only) and four edges.
struct rectmarkers {
  Window* fill = nullptr;
  Window* edge[4] = {};  // left, top, right, bottom
  ULONG fillcolour = MARKER_COLOUR;
  ULONG edgecolour = MARKER_COLOUR;

  // The boxes come in the order fill, left, top, right, bottom, so edge[i] takes boxes[i + 1]. The
  // edge colour chosen here is kept for place. On a plain screen fill stays null and only the
  // edges show.
  void open(screenref screen, bool compositing, const grabbox (&boxes)[5]) {
    edgecolour = compositing ? MARKER_COLOUR : MARKER_EDGECOLOUR_PLAIN;
    if (compositing) fill = openmarkwindow(screen, boxes[0].x, boxes[0].y, boxes[0].width, boxes[0].height,
                                           MARKER_OPACITY, fillcolour);
    for (int i = 0; i < 4; i++)
      edge[i] = openmarkwindow(screen, boxes[i + 1].x, boxes[i + 1].y, boxes[i + 1].width, boxes[i + 1].height, 0xFF,
                               edgecolour);
  }
  void place(const grabbox (&boxes)[5]) {
    placemarkwindow(fill, boxes[0].x, boxes[0].y, boxes[0].width, boxes[0].height, fillcolour);
    for (int i = 0; i < 4; i++)
      placemarkwindow(edge[i], boxes[i + 1].x, boxes[i + 1].y, boxes[i + 1].width, boxes[i + 1].height, edgecolour);
  }
  // The fill is left out of the test: it is null on plain screens, and the rectangle can be taken
  // without it.
  bool edgesopen() const { return edge[0] && edge[1] && edge[2] && edge[3]; }
  // Nulling the pointers lets the same object be opened again: grabrect closes and reopens the
  // markers at each press, the first time with nothing open yet.
  void close() {
    closegrabwindow(fill);
    fill = nullptr;
    for (Window*& e : edge) {
      closegrabwindow(e);
      e = nullptr;
    }
  }
};

// The drag's marker boxes: fill, left, top, right, bottom (windows are at least 1 x 1).
void dragboxes(LONG left, LONG top, LONG w, LONG h, grabbox (&b)[5]) {
  // The edges lie on the outermost pixels of the box that grabrect saves. With left 80, top 50, w
  // 20 and h 40 the right edge is at x 100 and the bottom edge at y 90, the last column and row of
  // the 21 x 41 box. Sizes are raised to 1 because w and h are 0 at the press.
  b[0] = {left, top, std::max<LONG>(w, 1), std::max<LONG>(h, 1)};
  b[1] = {left, top, 1, std::max<LONG>(h, 1)};
  b[2] = {left, top, std::max<LONG>(w, 1), 1};
  b[3] = {left + w, top, 1, h + 1};
  b[4] = {left, top + h, w + 1, 1};
}

void beep(screenref screen) {
  if (Screen* s = holdscreen(screen)) {
    DisplayBeep(s);
    releasescreen(s);
  }
}

void report(const grabjob* job, CONST_STRPTR text, LONG number) {
  grabreport(job, GRABREPORT_ERROR, getcatstr(text, number));
}

// The window picked with a click in a selection loop, or a cancel.
BOOL pickwindow(screenref screen, Window* sel, const grabjob* job, windowref* picked) {
  bool pressed = false;
  for (;;) {
    ULONG sig = selectwait(sel, 0);
    selectinput in;
    while (selectnext(sel, &in)) {
      switch (classify(in)) {
        case selectkind::cancel:
        case selectkind::rightup: return FALSE;
        case selectkind::leftdown: pressed = true; break;
        case selectkind::leftup: {
          // A release counts only after a press seen in this loop, so the end of an earlier click
          // picks nothing.
          if (!pressed) break;
          pressed = false;
          windowref under = windowunder(screen, in.x, in.y);
          // A click on no window is reported but does not end the loop: the user can click again
          // or cancel.
          if (!under.window) {
            report(job, "No window selected!", 144);
            beep(screen);
            break;
          }
          *picked = under;
          return TRUE;
        }
        default: break;
      }
    }
    if (ctrlc(sig)) return FALSE;
  }
}

}  // namespace

LONG grabrect(screenref screen, const grabmodeargs& a) {
  grabjob* job = a.job;
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap)) return GRABRESULT_SCREENGONE;
  job->windowtitle[0] = 0;
  grabjobcopytext(job->screentitle, snap.title);
  waitticks(GRABSETTLETICKS);
  Window* sel = openselectwindow(screen, IDCMP_MOUSEMOVE);
  if (!sel) {
    beep(screen);
    report(job, "Could not open rect window", 145);
    return GRABRESULT_NONE;
  }
  timerobj* timer = nullptr;
  magnifier* lens = nullptr;
  if (job->magnifier) {
    timer = newtimer(-1);
    // Without a timer the lens is still moved with the mouse; without a lens the first tick stops
    // the timer.
    if (timer) {
      settimer(timer, 0, MAGNIFIERPERIOD);
      starttimer(timer);
    }
    lens = newmagnifier(screen, MAGNIFIER_SOURCE, MAGNIFIER_ZOOM);
  }
  waitticks(GRABSETTLETICKS);
  if (!obtainevents(sel, POINTERTYPE_AIMING)) {
    report(job, "WM_ObtainEvents failed!", 143);
    freemagnifier(lens);
    closegrabwindow(sel);
    disposetimer(timer);
    return GRABRESULT_NONE;
  }

  rectmarkers markers;
  bool dragging = false, cancel = false, chosen = false;
  LONG sx = 0, sy = 0, left = 0, top = 0, w = 0, h = 0;
  while (!cancel && !chosen) {
    ULONG sig = selectwait(sel, timer ? timer->sigmask : 0);
    if (timer && (sig & timer->sigmask)) {
      if (lens) {
        starttimer(timer);  // collects the tick and sends the next
        drawmagnifier(lens);
      } else {
        stoptimer(timer);
      }
    }
    selectinput in;
    while (!cancel && !chosen && selectnext(sel, &in)) {
      switch (classify(in)) {
        case selectkind::cancel:
        case selectkind::rightup: cancel = true; break;
        case selectkind::leftdown: {
          sx = left = in.x;
          sy = top = in.y;
          w = h = 0;
          grabbox boxes[5];
          dragboxes(sx, sy, 0, 0, boxes);
          markers.close();
          markers.open(screen, snap.compositing, boxes);
          dragging = true;
          break;
        }
        case selectkind::move:
          if (!(in.qualifier & IEQUALIFIER_RELATIVEMOUSE)) break;
          if (dragging) {
            left = std::min(in.x, sx);
            top = std::min(in.y, sy);
            w = std::abs(in.x - sx);
            h = std::abs(in.y - sy);
            grabbox boxes[5];
            dragboxes(left, top, w, h, boxes);
            markers.place(boxes);
          }
          movemagnifier(lens, in.x, in.y);
          break;
        case selectkind::leftup:
          // The box is that of the last move; the position of the release itself is not read. A
          // click without a move leaves w and h at 0 and gives a 1 x 1 box.
          if (dragging) chosen = true;
          break;
        default: break;
      }
    }
    // Ctrl-C is looked at after the queued input, so a release already waiting wins over it.
    if (!cancel && !chosen && ctrlc(sig)) cancel = true;
  }
  releaseevents(sel);
  freemagnifier(lens);
  closegrabwindow(sel);
  disposetimer(timer);
  if (cancel) {
    markers.close();
    return GRABRESULT_NONE;
  }
  if (!markers.edgesopen()) {
    report(job, "Could not open mark window(s)", 146);
    beep(screen);
    markers.close();
    return GRABRESULT_NONE;
  }
  grabbox box{left, top, w + 1, h + 1};
  // Sent before the countdown, so the rectangle is passed on even when the user then aborts;
  // grabwindowrect sends its own only after the countdown.
  sendlastrect(a.statusport, box.x, box.y, box.width, box.height);
  addgrabregion(job, box.x, box.y, box.width, box.height);
  markers.close();
  waitticks(GRABSETTLETICKS);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  return savefromscreen(screen, a, box, GRABRESULT_NONE);
}

LONG grabwindowrect(screenref screen, const grabmodeargs& a) {
  grabjob* job = a.job;
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap)) return GRABRESULT_SCREENGONE;
  job->windowtitle[0] = 0;
  grabjobcopytext(job->screentitle, snap.title);
  Window* sel = openselectwindow(screen, 0);
  if (!sel) {
    beep(screen);
    report(job, "Could not open winrect window", 147);
    return GRABRESULT_NONE;
  }
  waitticks(GRABSETTLETICKS);
  if (!obtainevents(sel, POINTERTYPE_AIMING)) {
    report(job, "WM_ObtainEvents failed!", 143);
    closegrabwindow(sel);
    return GRABRESULT_NONE;
  }
  windowref picked{nullptr, 0};
  BOOL ok = pickwindow(screen, sel, job, &picked);
  releaseevents(sel);
  closegrabwindow(sel);
  if (!ok) return GRABRESULT_NONE;
  // The box is read once, now: the grab is of the screen area the window covered when clicked.
  windowsnapshot w;
  if (!snapshotwindow(picked, &w)) return GRABRESULT_WINDOWGONE;
  if (job->activatewindow) {
    // The lock keeps the window from closing between the check and WindowAction. A window that is
    // gone is just not activated; the grab goes on with the position already read.
    ULONG key = LockIBase(0);
    if (Window* live = windowstillopen(screen, picked)) WindowAction(live, WAC_ACTIVATE, nullptr);
    UnlockIBase(key);
  }
  grabbox box{w.left, w.top, w.width, w.height};
  // A window partly off the screen: only the part on it can be copied.
  if (!clipbox(&box, snap.width, snap.height)) {
    beep(screen);
    return GRABRESULT_NONE;
  }
  addgrabregion(job, box.x, box.y, box.width, box.height);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  if (!screenstillopen(screen)) return GRABRESULT_SCREENGONE;
  sendlastrect(a.statusport, box.x, box.y, box.width, box.height);
  return savefromscreen(screen, a, box, GRABRESULT_NONE);
}

LONG regrabrect(screenref screen, const grabmodeargs& a) {
  grabjob* job = a.job;
  grabbox box{job->lastrectx, job->lastrecty, job->lastrectwidth, job->lastrectheight};
  // One negative field is enough to mean that there is no stored rectangle.
  if (box.x < 0 || box.y < 0 || box.width < 0 || box.height < 0) return GRABRESULT_NORECT;
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap)) return GRABRESULT_SCREENGONE;
  // A rectangle taken on a larger screen: the part that lies on this one.
  if (!clipbox(&box, snap.width, snap.height)) return GRABRESULT_NORECT;
  addgrabregion(job, box.x, box.y, box.width, box.height);
  rectmarkers flash;
  // Unlike in dragboxes, the right and bottom edges lie just outside the box: with x 10 and width
  // 100 the box ends at column 109 and the right edge stands at 110.
  grabbox boxes[5] = {box,
                      {box.x, box.y, 1, box.height},
                      {box.x, box.y, box.width, 1},
                      {box.x + box.width, box.y, 1, box.height},
                      {box.x, box.y + box.height, box.width, 1}};
  // The flash only shows the area, so edgesopen is not asked and a marker that fails to open does
  // not stop the grab.
  flash.open(screen, snap.compositing, boxes);
  waitticks(FLASHTICKS);
  flash.close();
  waitticks(GRABSETTLETICKS);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  return savefromscreen(screen, a, box, GRABRESULT_NORECT);
}
