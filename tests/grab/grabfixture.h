// A booted platform with an opening of the module on the self-advancing clock, a screen of
// coloured windows, and a grab started through the bar's entry: the save step, the countdown and
// the result window are the recording doubles of savedouble.cpp.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/ports.h"
#include "grab/grab.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/input/input.h"
#include "platform/timer/clock.h"
#include "tests/frame/framefixture.h"

namespace grabtest {

// What the save step was handed.
struct savedgrab {
  LONG x, y, width, height;
  BOOL alphavalid, sourceispixels;
  std::vector<ULONG> pixels;  // width x height, alpha made 255 when not valid
  grabjob job;                // the job as the mode filled it (the region list is not valid)
  std::vector<LONG> regions;  // x, y, width, height of each region node
};
struct reported {
  std::string title, text;
  LONG kind;
};

struct doubles {
  std::mutex lock;
  std::vector<savedgrab> saves;
  std::vector<reported> reports;
  std::function<LONG(const grabjob*)> countdown;  // NULL: grab at once
  LONG countdowns = 0;
  LONG saveresult = GRABRESULT_SAVED;
};
doubles& recorded();

class grabbing : public frametest::opened {
 protected:
  platform::bootoptions options() override {
    auto o = opened::options();
    o.clock = platform::clockmode::autoadvance;
    return o;
  }
  void SetUp() override;
  void TearDown() override;

  // A screen of 320 x 200 at the front, background 0xFF000080.
  Screen* openscreen(bool compositing, LONG width = 320, LONG height = 200);
  // A borderless window filled with one colour.
  Window* openbox(Screen* s, LONG x, LONG y, LONG w, LONG h, ULONG colour, ULONG opacity = 0xFFFFFFFF,
                  LONG shadow = 0, CONST_STRPTR title = nullptr);

  grabjob newjob(WORD mode);
  Process* start(APTR target, const grabjob& job);
  LONG finish(Process* p);  // waits for the process, returns its exit code
  // Runs the grab to its end, with `drive` acting once the grab holds the screen's input (or at
  // once for modes that take none).
  void rungrab(APTR target, const grabjob& job, const std::function<void()>& drive, bool waitforinput = true);
  // Waits (on the clock) until pred holds; false after a long virtual while.
  bool waituntil(const std::function<bool()>& pred);
  bool waitforinput(Screen* s);

  std::vector<savedgrab> saves();
  std::vector<reported> reports();
  std::vector<ULONG> shown(Screen* s, LONG x, LONG y, LONG w, LONG h);  // the displayed picture, opaque

  Library* base = nullptr;
  globalblock* g = nullptr;
  statuschannel* channel = nullptr;
  MsgPort* port = nullptr;
  LONG portbit = -1;
  Screen* screen = nullptr;
};

// Presses the left button at (x0, y0), moves along the path, releases.
inline void drag(LONG x0, LONG y0, const std::vector<std::pair<LONG, LONG>>& path) {
  platform::movepointer(x0, y0);
  platform::pressbutton(IECODE_LBUTTON);
  for (auto [x, y] : path) platform::movepointer(x, y);
  platform::releasebutton(IECODE_LBUTTON);
}

}  // namespace grabtest
