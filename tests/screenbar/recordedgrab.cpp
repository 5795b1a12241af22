/*
 * Every start is copied into a log that the tests read back, and with processes switched on it
 * also launches a body that sleeps on break signals until told to end. Log, switches and name
 * counter are shared by the whole file, so stopall() has to come before reset(): the log is where
 * stopall() finds the processes to end.
 */
#include "tests/screenbar/recordedgrab.h"

#include <cstdio>
#include <cstring>

#include "frame/textbuffer.h"

namespace {

std::vector<recordedgrab::start> log;
bool withprocess = false;
bool stubbornprocess = false;
int counter = 0;

struct standin {
  statuschannel* channel;
  bool stubborn;
};

LONG standinbody(APTR arg, APTR) {
  auto* s = static_cast<standin*>(arg);
  for (;;) {
    const ULONG got = Wait(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_E);
    if (got & SIGBREAKF_CTRL_D) {
      sendlastrect(s->channel, 10, 20, 300, 200);
      sendplaysample(s->channel, "T:nosuchsample");
    }
    // Tested after Ctrl-D because one Wait can return both signals: the messages still go out
    // before the loop ends.
    if ((got & SIGBREAKF_CTRL_E) || ((got & SIGBREAKF_CTRL_C) && !s->stubborn)) break;
  }
  statuschannelrelease(s->channel);
  delete s;
  return 0;
}

}  // namespace

LONG startgrabprocess(APTR target, CONST_STRPTR drawer, textbuffer* namebuffer, const grabjob* job,
                      statuschannel* statusport, Process** started) {
  recordedgrab::start s{*job, target, drawer ? drawer : "", statusport, nullptr};
  char name[32];
  std::snprintf(name, sizeof name, "Corvid.%d", ++counter);
  textcopy(namebuffer, name);
  if (withprocess) {
    // Held before the launch so that the channel outlives the bar; the process releases it, or the
    // failure path below.
    auto* arg = new standin{statuschannelhold(statusport), stubbornprocess};
    s.process = CreateNewProcTags(NP_Entry, IPTR(&standinbody), NP_Name, IPTR(name), NP_Arg1, IPTR(arg), TAG_DONE);
    if (!s.process) {
      statuschannelrelease(arg->channel);
      delete arg;
    }
  }
  if (started) *started = s.process;
  log.push_back(s);
  return 0;
}

namespace recordedgrab {

void reset() {
  log.clear();
  withprocess = stubbornprocess = false;
  counter = 0;
}
const std::vector<start>& starts() { return log; }
void runprocesses(bool on, bool stubborn) {
  withprocess = on;
  stubbornprocess = stubborn;
}
int running() {
  int n = 0;
  for (const start& s : log)
    if (s.process && !platform::processended(s.process)) n++;
  return n;
}
void stopall() {
  for (const start& s : log) {
    if (!s.process) continue;
    // Keeps the process from ending between the check and the Signal.
    Forbid();
    if (!platform::processended(s.process)) Signal(&s.process->pr_Task, SIGBREAKF_CTRL_E);
    Permit();
    platform::waitprocess(s.process);
  }
}

}  // namespace recordedgrab
