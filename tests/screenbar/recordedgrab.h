// Grab starts as the tests see them: startgrabprocess (the grab engine's entry) is given here by
// a recorder that keeps a copy of each job it is handed and, when asked, starts a small process
// that stands for a running grab: it holds the status channel as a grab does, answers Ctrl-D by
// sending a last rectangle and a sample to play, and ends on Ctrl-C (unless told to be stubborn,
// then only on Ctrl-E).
#pragma once

#include <string>
#include <vector>

#include "grab/grabprocess.h"

namespace recordedgrab {

struct start {
  grabjob job;
  APTR target;
  std::string drawer;
  statuschannel* channel;
  Process* process;  // NULL unless processes were asked for
};

void reset();
const std::vector<start>& starts();
// From now on each start also runs a stand-in process (stubborn: ignores Ctrl-C).
void runprocesses(bool on, bool stubborn = false);
int running();
// Ends every stand-in process still running (Ctrl-E) and waits for it.
void stopall();

}  // namespace recordedgrab
