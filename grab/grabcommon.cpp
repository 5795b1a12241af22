// Shared steps of the grab modes.
#include "grab/grabcommon.h"

#include <algorithm>
#include <cstdint>

#include "grab/countdown.h"
#include "grab/grabresult.h"
#include "grab/liveness.h"
#include "grab/countdown.h"
#include "grab/savegrab.h"
#include "platform/dos/dos.h"

BOOL clipbox(grabbox* box, LONG width, LONG height) {
  // Edges are computed in 64 bits so that x + width cannot overflow. On a 640 wide screen, x = -10
  // with width 50 becomes x = 0 with width 40.
  int64_t x0 = std::max<int64_t>(box->x, 0), y0 = std::max<int64_t>(box->y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(box->x) + box->width, width);
  int64_t y1 = std::min<int64_t>(int64_t(box->y) + box->height, height);
  if (x1 <= x0 || y1 <= y0) {
    *box = {0, 0, 0, 0};
    return FALSE;
  }
  *box = {LONG(x0), LONG(y0), LONG(x1 - x0), LONG(y1 - y0)};
  return TRUE;
}

void waitticks(ULONG ticks) { Delay(ticks); }

BOOL countdownstep(const grabmodeargs& a) { return countdown(a.statusport, a.job) != COUNTDOWN_ABORTED; }

Screen* holdscreen(screenref screen) {
  // The check and the screen lock happen under one IntuitionBase lock; otherwise the screen could
  // close between them and leave a dangling pointer.
  ULONG key = LockIBase(0);
  Screen* s = screenstillopen(screen);
  if (s) s = platform::lockscreen(s);
  UnlockIBase(key);
  return s;
}

void releasescreen(Screen* s) {
  if (s) UnlockPubScreen(nullptr, s);
}

LONG savefromscreen(screenref screen, const grabmodeargs& a, grabbox box, LONG emptyresult) {
  Screen* s = holdscreen(screen);
  if (!s) return GRABRESULT_SCREENGONE;
  screensnapshot snap;
  snapshotscreen(screen, &snap);
  if (!clipbox(&box, snap.width, snap.height)) {
    if (emptyresult != GRABRESULT_NORECT) DisplayBeep(s);
    releasescreen(s);
    return emptyresult;
  }
  grabjob* job = a.job;
  grabjobcopytext(job->screentitle, snap.title);
  // Must follow clipbox, because the offset is from the clipped edge: mouse 150 and box.x 100 give
  // 50. It is negative when the pointer is left of the box.
  job->mousex = snap.mousex - box.x;
  job->mousey = snap.mousey - box.y;
  job->pointertype = LONG(snap.firstpointertype);
  LONG result = savegrab(a.drawer, a.filetemplate, job, &s->RastPort, box.x, box.y, box.width, box.height, a.outpath,
                         FALSE, FALSE);
  // Released only after savegrab returns, since that call is given the screen's own RastPort.
  releasescreen(s);
  return result;
}
