// The countdown and shutter step, as the grab modes call it (the step itself lives beside it).
//
// countdown waits the job's delay (with or without its window, sending STATUS_COUNTDOWNTICK to
// the bar each second) and fires the shutter (the iris, or STATUS_PLAYSAMPLE with the job's
// shutter sample). Returns COUNTDOWN_GRAB, or COUNTDOWN_ABORTED when the user aborted it (its
// Abort button, Ctrl-C): the shutter does not fire then.
#pragma once

#include "grab/grabjob.h"
#include "grab/statusmessage.h"

enum : LONG {
  COUNTDOWN_GRAB = 1,
  COUNTDOWN_ABORTED = 2,
};

LONG countdown(statuschannel* statusport, const grabjob* job);
