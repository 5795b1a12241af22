// The one modal runner of the platform's requester windows (asl's file and font requesters,
// MUI_RequestA): runs a window of an application of its own on the caller's task until an answer.
//
// runmodal opens the window (FALSE open: -1, nothing else happens), calls `opened`, puts the
// key function in the window's event chain at `keypriority` (a key it returns true for is eaten),
// and then takes the application's input: every return ID goes to `answer`, which ends the run
// with its result when that is 0 or more and lets it go on when negative. While idle it calls
// the driver, when one is given (tests and the host's checks act through the MUI driver; a driver
// that returns false, or still idles after 100000 steps, ends the run with `cancel`), or else waits
// for the application's signals together with Ctrl-C; Ctrl-C ends the run with `cancel` and is
// raised again for the caller when `keepctrlc` is set, cleared otherwise. The window is closed
// before runmodal returns; the application and its window stay the caller's to dispose.
//
// The countdown, result and preview windows of a grab are no requesters of the host: they are
// applications of their own in the grab process and run their own loops.
#pragma once

#include <functional>

#include "platform/intuition/intuition.h"
#include "platform/mui/mui.h"

namespace platform::mui {

struct modalrun {
  Object* app = nullptr;
  Object* win = nullptr;
  std::function<int(LONG id)> answer;                // >= 0 ends the run with that result
  std::function<bool(const IntuiMessage&)> keys;     // optional
  BYTE keypriority = 0;
  std::function<void()> opened;                      // optional: after the window opened
  std::function<bool(Object* window, int step)> driver;  // optional
  bool keepctrlc = false;
  int cancel = 0;
};

int runmodal(const modalrun& run);

}  // namespace platform::mui
