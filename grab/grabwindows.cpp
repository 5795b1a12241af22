// Screen grabs, composited window grabs and the window pick.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "frame/catalog.h"
#include "frame/runtime.h"
#include "grab/compositing.h"
#include "grab/grabcommon.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/pickedwindows.h"
#include "grab/savegrab.h"
#include "grab/selectwindows.h"
#include "grab/skinshadow.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"

namespace {

// A window's box on the screen, grown by its skin shadow when the job asks for shadows. Read
// under the intuition lock after the window was found open.
BOOL windowbox(windowref ref, const grabjob* job, grabbox* box, LONG shadow[4]) {
  // When the window is gone, box and shadow stay unwritten, so a caller must test the result
  // before using either.
  ULONG key = LockIBase(0);
  Window* w = windowopenanywhere(ref);
  if (w) {
    *box = {w->LeftEdge, w->TopEdge, w->Width, w->Height};
    // Zeroes let growbyshadow leave the box as it is when the job wants no shadows.
    for (int i = 0; i < 4; i++) shadow[i] = 0;
    if (job->windowshadows) windowshadowsize(w->WLayer, shadow);
  }
  UnlockIBase(key);
  return w ? TRUE : FALSE;
}

// The margins are ordered left, top, right, bottom. A box at (100, 50) of 200 x 100 with margins
// {4, 2, 6, 8} becomes (96, 48) of 210 x 110. The origin can turn negative for a window near the
// screen's edge.
void growbyshadow(grabbox* box, const LONG shadow[4]) {
  box->x -= shadow[0];
  box->y -= shadow[1];
  box->width += shadow[0] + shadow[2];
  box->height += shadow[1] + shadow[3];
}

// Renders the listed windows (and their shadows) of the screen into a canvas of the box and
// saves it: filled with the job's fill colour, or transparent with each window's own rectangle
// made opaque so that only the shadows stay translucent. Every window is checked open in the
// same locked stretch as the render; one that is gone gives WINDOWGONE.
LONG compositerender(screenref screen, const std::vector<windowref>& windows, grabbox box, const grabmodeargs& a,
                     BOOL beeponfailure) {
  grabjob* job = a.job;
  auto* rp = static_cast<RastPort*>(taskalloc(sizeof(RastPort)));
  if (!rp) return GRABRESULT_NOGFXMEM;
  // From here on the screen is held, so each way out has to release it as well as free the
  // rastport.
  Screen* s = holdscreen(screen);
  if (!s) {
    taskfree(rp);
    return GRABRESULT_SCREENGONE;
  }
  // The bitmap starts cleared, so whatever no window or fill touches stays transparent.
  BitMap* bm = AllocBitMap(box.width, box.height, GetBitMapAttr(&s->BitMap, BMA_DEPTH), BMF_CLEAR | BMF_MINPLANES,
                           &s->BitMap);
  if (!bm) {
    if (beeponfailure) DisplayBeep(s);
    releasescreen(s);
    taskfree(rp);
    return GRABRESULT_NOGFXMEM;
  }
  InitRastPort(rp);
  rp->BitMap = bm;
  // The fill colour's alpha is forced to opaque: 0x00336699 is written as 0xFF336699.
  if (job->fillbackground) FillPixelArray(rp, 0, 0, box.width, box.height, ULONG(job->fillcolour) | 0xFF000000u);

  LONG result = GRABRESULT_NONE;
  // The layer pointers collected below are valid only while this lock is held, so the lookups and
  // ComposeLayers have to share it.
  ULONG key = LockIBase(0);
  std::vector<Layer*> layers;
  std::vector<grabbox> own;
  for (const windowref& ref : windows) {
    Window* w = windowstillopen(screen, ref);
    if (!w) {
      result = GRABRESULT_WINDOWGONE;
      break;
    }
    layers.push_back(w->WLayer);
    // Kept in canvas coordinates for the alpha step after the unlock: a window at 110 in a box
    // starting at 100 is noted at 10.
    own.push_back({w->LeftEdge - box.x, w->TopEdge - box.y, w->Width, w->Height});
  }
  if (result == GRABRESULT_NONE) {
    // The include list has to end with a null pointer.
    layers.push_back(nullptr);
    // Rectangles include their last pixel, hence the -1: a width of 210 ends at 209. Source and
    // destination have the same size, so nothing is scaled.
    Rectangle dst{0, 0, WORD(box.width - 1), WORD(box.height - 1)};
    Rectangle src{WORD(box.x), WORD(box.y), WORD(box.x + box.width - 1), WORD(box.y + box.height - 1)};
    ComposeLayers(&s->LayerInfo, LCTAG_DestRastPort, rp, LCTAG_DestRect, &dst, LCTAG_SourceRect, &src, LCTAG_Include,
                  layers.data(), LCTAG_Background, FALSE, TAG_DONE);
  }
  // Saving needs only the canvas, so the lock is dropped before it and Intuition is not blocked
  // during the save.
  UnlockIBase(key);

  if (result == GRABRESULT_NONE) {
    BOOL alphavalid = FALSE;
    if (!job->fillbackground) {
      for (const grabbox& o : own) ProcessPixelArray(rp, o.x, o.y, o.width, o.height, POP_SETALPHA, 255, nullptr);
      alphavalid = TRUE;
    }
    result = savegrab(a.drawer, a.filetemplate, job, rp, 0, 0, box.width, box.height, a.outpath, alphavalid, FALSE);
  }
  // The bitmap was allocated with the screen's bitmap as friend, so it is freed while the screen
  // is still held.
  FreeBitMap(bm);
  releasescreen(s);
  taskfree(rp);
  return result;
}

// If the screen has closed, the job's old title stays in place.
void fillscreentitle(screenref screen, grabjob* job) {
  screensnapshot snap;
  if (snapshotscreen(screen, &snap)) grabjobcopytext(job->screentitle, snap.title);
}

// Mouse position relative to the box, and the pointer type.
void fillmouse(screenref screen, grabjob* job, const grabbox& box, LONG pointertype) {
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap)) return;
  // The values go negative when the pointer is left of or above the box.
  job->mousex = snap.mousex - box.x;
  job->mousey = snap.mousey - box.y;
  // A negative type asks for the screen snapshot's pointer type instead; the grab of several
  // windows passes -1, having no single window to take it from.
  job->pointertype = pointertype >= 0 ? pointertype : LONG(snap.firstpointertype);
}

// This only reports. The caller decides whether to end with GRABRESULT_NONE or, as after a click
// on no window, to let the pick go on.
void report(const grabjob* job, CONST_STRPTR text, LONG number) {
  grabreport(job, GRABREPORT_ERROR, getcatstr(text, number));
}

}  // namespace

LONG grabscreen(screenref screen, const grabmodeargs& a) {
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap)) return GRABRESULT_SCREENGONE;
  addgrabregion(a.job, 0, 0, snap.width, snap.height);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  // Drops a window title left in the job, since no window belongs to this grab.
  a.job->windowtitle[0] = 0;
  return savefromscreen(screen, a, {0, 0, snap.width, snap.height}, GRABRESULT_NONE);
}

// Works from two snapshots. The first checks the window and gives the region and the screen; the
// countdown may then take long enough for the window to move, change size or close, so title, box
// and pointer type come from a second look. The region added to the job keeps the earlier
// position.
LONG grabcompositewindow(windowref window, const grabmodeargs& a) {
  grabjob* job = a.job;
  windowsnapshot w;
  if (!snapshotwindow(window, &w)) return GRABRESULT_WINDOWGONE;
  if (!w.compositing) return GRABRESULT_NEEDCOMPOSITING;
  if (job->activatewindow) {
    ULONG key = LockIBase(0);
    // Looked up again under the lock, because the window may have closed since the snapshot.
    if (Window* live = windowstillopen(w.screen, window)) WindowAction(live, WAC_ACTIVATE, nullptr);
    UnlockIBase(key);
  }
  addgrabregion(job, w.left, w.top, w.width, w.height);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  // After the countdown: the window and everything read from it again.
  if (!windowstillopen(w.screen, window) || !snapshotwindow(window, &w)) return GRABRESULT_WINDOWGONE;
  grabjobcopytext(job->windowtitle, w.title);
  fillscreentitle(w.screen, job);
  grabbox box;
  LONG shadow[4];
  if (!windowbox(window, job, &box, shadow)) return GRABRESULT_WINDOWGONE;
  growbyshadow(&box, shadow);
  fillmouse(w.screen, job, box, LONG(w.pointertype));
  return compositerender(w.screen, {window}, box, a, FALSE);
}

// Lets the user pick windows, then grabs them in one of three ways. A plain click takes one window
// and composes it alone. With Shift the picked windows' union box is cut from the screen; with
// Control the picked windows are composed together, without what lies between them. A cancelled
// pick and a failed set-up both return GRABRESULT_NONE.
LONG grabwindows(screenref screen, const grabmodeargs& a) {
  grabjob* job = a.job;
  screensnapshot snap;
  if (!snapshotscreen(screen, &snap)) return GRABRESULT_SCREENGONE;
  if (!snap.compositing) return GRABRESULT_NEEDCOMPOSITING;
  waitticks(GRABSETTLETICKS);
  grabjobcopytext(job->screentitle, snap.title);

  Window* sel = openselectwindow(screen, 0);
  if (!sel) {
    if (Screen* s = holdscreen(screen)) {
      DisplayBeep(s);
      releasescreen(s);
    }
    report(job, "Could not open window", 142);
    return GRABRESULT_NONE;
  }
  waitticks(GRABSETTLETICKS);
  if (!obtainevents(sel, POINTERTYPE_AIMING)) {
    report(job, "WM_ObtainEvents failed!", 143);
    closegrabwindow(sel);
    return GRABRESULT_NONE;
  }

  pickedlist picked;
  initpicked(&picked);
  // The first modifier seen fixes the mode for the rest of the pick; pressing the other one later
  // does not change it.
  enum { PICK_NONE, PICK_SHIFT, PICK_CTRL } multi = PICK_NONE;
  bool cancel = false, done = false, pressed = false;
  windowref single{nullptr, 0};
  while (!cancel && !done) {
    ULONG sig = selectwait(sel, 0);
    selectinput in;
    // The loop tests both flags so that input queued behind the deciding event is not acted on.
    while (!cancel && !done && selectnext(sel, &in)) {
      switch (classify(in)) {
        case selectkind::cancel:
        case selectkind::rightup: cancel = true; break;
        case selectkind::rawkey:
          // A key event with neither modifier, typically the modifier's release, ends a multiple
          // pick: it cancels with an empty list and finishes otherwise. Outside a multiple pick it
          // is ignored.
          if (in.qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT)) {
            if (multi == PICK_NONE) multi = PICK_SHIFT;
          } else if (in.qualifier & IEQUALIFIER_CONTROL) {
            if (multi == PICK_NONE) multi = PICK_CTRL;
          } else if (multi != PICK_NONE) {
            if (picked.count == 0) cancel = true;
            else done = true;
          }
          break;
        case selectkind::leftdown: pressed = true; break;
        case selectkind::leftup: {
          // A release counts only after a press seen here, so letting go of a button held since
          // before the pick selects nothing.
          if (!pressed) break;
          pressed = false;
          windowref under = windowunder(screen, in.x, in.y);
          if (!under.window) {
            report(job, "No window selected!", 144);
            if (Screen* s = holdscreen(screen)) {
              DisplayBeep(s);
              releasescreen(s);
            }
            break;
          }
          windowref ref = under;
          // Without a modifier the click decides at once. In a multiple pick it toggles, so a
          // second click on a picked window takes it off the list.
          if (multi == PICK_NONE) {
            single = ref;
            done = true;
          } else if (pickednode* old = findpicked(&picked, ref)) {
            unpick(&picked, old);
          } else {
            pick(&picked, screen, ref);
          }
          // A window just taken off the list is not activated.
          if (job->activatewindow && (multi == PICK_NONE || findpicked(&picked, ref))) {
            ULONG key = LockIBase(0);
            if (Window* live = windowstillopen(screen, ref)) WindowAction(live, WAC_ACTIVATE, nullptr);
            UnlockIBase(key);
          }
          break;
        }
        default: break;
      }
    }
    // Tested after the queue is drained, so a choice made in the same round wins over the break
    // signal.
    if (!cancel && !done && ctrlc(sig)) cancel = true;
  }
  releaseevents(sel);
  closegrabwindow(sel);
  if (cancel) {
    freepicked(&picked);
    return GRABRESULT_NONE;
  }

  if (multi == PICK_NONE) {
    windowsnapshot w;
    if (!snapshotwindow(single, &w)) return GRABRESULT_WINDOWGONE;
    addgrabregion(job, w.left, w.top, w.width, w.height);
    if (!countdownstep(a)) return GRABRESULT_ABORTED;
    // The screen is tested before the window, so that a closed screen is reported as such and not
    // as a missing window.
    if (!screenstillopen(screen)) return GRABRESULT_SCREENGONE;
    if (!windowstillopen(screen, single) || !snapshotwindow(single, &w)) return GRABRESULT_WINDOWGONE;
    grabbox box;
    LONG shadow[4];
    if (!windowbox(single, job, &box, shadow)) return GRABRESULT_WINDOWGONE;
    growbyshadow(&box, shadow);
    grabjobcopytext(job->windowtitle, w.title);
    fillmouse(screen, job, box, LONG(w.pointertype));
    return compositerender(screen, {single}, box, a, TRUE);
  }

  // Windows that closed while the pick went on are dropped now; nothing of them is used.
  droppickedgone(&picked, screen);
  if (picked.count == 0) return GRABRESULT_WINDOWGONE;
  std::vector<windowref> windows;
  // The extremes make the first box replace all four edges, and 64 bits keep the edge sums from
  // overflowing. Boxes (10, 20) of 100 x 50 and (80, 40) of 60 x 100 give edges 10, 20, 140, 140,
  // so a box of 130 x 120. The list is known not to be empty here.
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  bool first = true;
  LONG firstshadow[4] = {0, 0, 0, 0};
  for (pickednode* n = firstpicked(&picked); n; n = nextpicked(n)) {
    grabbox b = pickedbox(n);
    addgrabregion(job, b.x, b.y, b.width, b.height);
    left = std::min<int64_t>(left, b.x);
    top = std::min<int64_t>(top, b.y);
    right = std::max<int64_t>(right, int64_t(b.x) + b.width);
    bottom = std::max<int64_t>(bottom, int64_t(b.y) + b.height);
    // Markers are closed before the settle wait below, and so before the grab.
    closepickedmarker(n);
    windows.push_back(n->window);
    // The first title that is not empty stays; one already in the job is kept.
    if (!job->windowtitle[0]) grabjobcopytext(job->windowtitle, n->title);
    if (first && multi == PICK_CTRL && job->windowshadows) {
      grabbox ignored;
      if (!windowbox(n->window, job, &ignored, firstshadow)) for (LONG& v : firstshadow) v = 0;
    }
    first = false;
  }
  // The window references were copied above, so the nodes need not outlive the pick.
  freepicked(&picked);
  grabbox box{LONG(left), LONG(top), LONG(right - left), LONG(bottom - top)};
  if (multi == PICK_CTRL) growbyshadow(&box, firstshadow);
  waitticks(GRABSETTLETICKS);
  if (!countdownstep(a)) return GRABRESULT_ABORTED;
  if (!screenstillopen(screen)) return GRABRESULT_SCREENGONE;
  if (multi == PICK_CTRL) {
    // One closed window ends the whole grab here, before a canvas is allocated; compositerender
    // checks again under its own lock.
    for (const windowref& w : windows)
      if (!windowstillopen(screen, w)) return GRABRESULT_WINDOWGONE;
    fillmouse(screen, job, box, -1);
    return compositerender(screen, windows, box, a, TRUE);
  }
  return savefromscreen(screen, a, box, GRABRESULT_NONE);
}
