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
// Screens      screencompositing (grab/compositing.h).
// Save         savegrab, the save step's entry that every mode ends in (grab/savegrab.h);
//              countdown, the delay and shutter before it (grab/countdown.h); infowindow, the
//              result window of a report (grab/infowindow.h).
#pragma once

#include "grab/compositing.h"
#include "grab/countdown.h"
#include "grab/grabjob.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/infowindow.h"
#include "grab/savegrab.h"
#include "grab/statusmessage.h"
