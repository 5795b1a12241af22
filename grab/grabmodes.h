// The grab modes: each lets the user choose its region (where it needs to), records it, runs the
// countdown, checks that its screen (and window) is still there and ends in the save step.
//
// Every routine returns a GRABRESULT_*: NONE when the user cancelled (Esc, "f", the right button,
// Ctrl-C to the process) or a selection window could not open (reported), ABORTED when the
// countdown was aborted, SCREENGONE / WINDOWGONE when the target closed in the meantime,
// NEEDCOMPOSITING for the window modes on a screen that does not composite, NOGFXMEM when a
// picture, mask or canvas could not be had, else the save step's result. Boxes are clipped to the
// screen; a box with nothing left on it is NONE with a beep (NORECT for a re-grab).
// They run in the grab process, which gives them its job copy, texts and status channel.
#pragma once

#include "grab/grabjob.h"
#include "grab/liveness.h"
#include "grab/statusmessage.h"

struct grabmodeargs {
  CONST_STRPTR filetemplate;
  CONST_STRPTR drawer;
  STRPTR outpath;            // GRABOUTPATHSIZE bytes
  statuschannel* statusport;
  grabjob* job;
};

LONG grabscreen(screenref screen, const grabmodeargs& a);
LONG grabcompositewindow(windowref window, const grabmodeargs& a);
LONG grabwindows(screenref screen, const grabmodeargs& a);
LONG grabrect(screenref screen, const grabmodeargs& a);
LONG grabwindowrect(screenref screen, const grabmodeargs& a);
LONG regrabrect(screenref screen, const grabmodeargs& a);
LONG grabfreehand(screenref screen, const grabmodeargs& a);
LONG grabellipse(screenref screen, const grabmodeargs& a);
LONG grabpolygon(screenref screen, const grabmodeargs& a);
