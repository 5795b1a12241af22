/*
 * Keeps the countdown's arithmetic: press only rewrites the counters or the result, and advance
 * carries them forward a tick at a time.
 */
#include "grab/countdownstate.h"

#include <algorithm>

#include "grab/countdown.h"

countdownstate::countdownstate(LONG delay)
    : total(LONG(std::min<int64_t>(int64_t(delay) * COUNTDOWNTICKSPERSECOND, 0x7FFFFFF))), left(delay) {}

void countdownstate::press(LONG id) {
  switch (id) {
    case COUNTDOWNID_CLOSE:
    case COUNTDOWNID_ABORT: result = COUNTDOWN_ABORTED; break;
    case COUNTDOWNID_GRAB:
      tick = total - 1;
      left = 1;
      subtick = 24;
      break;
    case COUNTDOWNID_PLUSONE:
      left += 1;
      total += COUNTDOWNTICKSPERSECOND;
      break;
    default: break;
  }
}

countdownstate::step countdownstate::advance() {
  step s{false, false, 0, 0};
  tick += 1;
  if (tick >= total) result = COUNTDOWN_GRAB;
  subtick += 1;
  if (subtick > 24) {
    subtick = 0;
    if (left > 0) {
      left -= 1;
      s.second = s.sound = true;
    }
  } else {
    // At subtick 12 fade is 6120 / 25 = 244, from 13 on it stays at 255; percent runs evenly from
    // 4 to 96.
    s.fade = std::min<LONG>(255, 255 * 2 * subtick / 25);
    s.percent = 100 * subtick / 25;
  }
  return s;
}
