// The grab engine, as the bar and the save step use it. One include for the lot.
//
// Job          grabjob, the fixed-layout record of one grab (what, how to save, how to report),
//              GRABMODE_*, GRABTYPE_*, initgrabjob, grabjobcopytext; the grabbed regions
//              grabregion, addgrabregion, freegrabregions (grab/grabjob.h).
// Results      GRABRESULT_*, the one integer every mode and the save step return, and
//              grabresultentry, its report (grab/grabresult.h).
// Status       statuschannel, the bar's status port as grab processes hold it; the senders
//              sendplaysample, sendcountdowntick, sendlastrect; the bar's side
//              statusmessagecommand and freestatusmessage (grab/statusmessage.h).
// Process      startgrabprocess (the bar's grab start), uniqueprocname, grabprocess,
//              grabreport and grabreportlog (grab/grabprocess.h).
// Screens      screencompositing (grab/compositing.h); windowshadowsize, skinfileext, imagesize,
//              the skin's window shadows (grab/skinshadow.h).
// Modes        grabscreen, grabcompositewindow, grabwindows, grabrect, grabwindowrect, regrabrect,
//              grabfreehand, grabellipse, grabpolygon (grab/grabmodes.h); their selection, shape,
//              marker and lens windows (grab/selectwindows.h), the picked windows
//              (grab/pickedwindows.h), the magnifier with discmask and drawframe (grab/magnifier.h),
//              shape masks and drawellipseframe (grab/grabshape.h).
// Liveness     screen and window references by pointer and serial, screenstillopen,
//              windowstillopen and the locked snapshots (grab/liveness.h).
// Save         savegrab, the save step's entry that every mode ends in (grab/savegrab.h);
//              countdown, the delay and shutter before it (grab/countdown.h); infowindow, the
//              result window of a report (grab/infowindow.h).
// Save steps   ensuredrawer, makedrawerpath, muisafetext (grab/drawers.h); grabtime and its
//              texts (grab/grabtime.h); makefilename, the numbered and reserved name
//              (grab/filename.h); expandtextvars and expandcommand (grab/textvars.h);
//              drawpointer (grab/pointer.h); resizeimage (grab/resize.h); drawoverlaytext and
//              the 3 x 3 placement (grab/overlay.h); encodeimage (grab/encodeimage.h);
//              copypathtoclipboard and runpostgrabcommand (grab/postsave.h).
// Windows      shadowwindowclass (grab/shadowwindow.h); the count of the countdown
//              (grab/countdownstate.h); the loops' tick (grab/loopticker.h); runiris, the
//              iris shutter, and shutter (grab/iris.h).
#pragma once

#include "grab/compositing.h"
#include "grab/countdown.h"
#include "grab/grabjob.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/infowindow.h"
#include "grab/savegrab.h"
#include "grab/statusmessage.h"
