// The countdown's count, apart from its window and its timer: what a button press and a timer
// tick do (25 ticks a second). Because the count starts one subtick before a second ends, the
// first tick already drops the number and sounds; a count of n shows n, n - 1, ..., 0. "Grab"
// ends the count at the next tick with one last sound; "+1" (or a click on the number) adds a
// second and 25 ticks; Abort and the close request end it as aborted.
#pragma once

#include "platform/exec/types.h"

enum : LONG { COUNTDOWNID_CLOSE = -1, COUNTDOWNID_ABORT = 2, COUNTDOWNID_GRAB = 3, COUNTDOWNID_PLUSONE = 4 };
constexpr LONG COUNTDOWNTICKSPERSECOND = 25;

struct countdownstate {
  LONG total;        // ticks in all (the gauge's maximum)
  LONG tick = 1;     // the gauge's position
  LONG subtick = 24;
  LONG left;         // seconds left (the big number)
  LONG result = 0;   // 0 counting, 1 grab, 2 aborted

  explicit countdownstate(LONG delay);
  void press(LONG id);
  // One timer tick. second: a second ended (the number now shows `left`); sound: a tick is
  // sent to the bar; otherwise fade and percent animate the number.
  struct step {
    bool second, sound;
    LONG fade, percent;
  };
  step advance();
};
