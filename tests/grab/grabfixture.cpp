/*
 * Builds the surroundings of a grab test and runs the grab in a process of its own. SetUp clears
 * the shared recorder and attaches a status channel to a message port; start hands that channel to
 * the new process. A test opens a screen, fills in a job and drives the selection once the process
 * holds the screen's input. After finish it reads copies of what the recorder collected, taken
 * under the recorder's lock. A grab has to be finished before TearDown, which releases the channel
 * and closes the library.
 */
#include "grabfixture.h"

#include "platform/dos/dos.h"

namespace grabtest {

void grabbing::SetUp() {
  opened::SetUp();
  base = open();
  ASSERT_NE(base, nullptr);
  g = frametest::opener(base)->global;
  {
    std::lock_guard<std::mutex> l(recorded().lock);
    recorded().saves.clear();
    recorded().reports.clear();
    recorded().countdown = nullptr;
    recorded().countdowns = 0;
    recorded().saveresult = GRABRESULT_SAVED;
  }
  portbit = AllocSignal(-1);
  port = createport(portbit, nullptr);
  channel = statuschannelnew();
  statuschannelattach(channel, port);
}

void grabbing::TearDown() {
  {
    std::lock_guard<std::mutex> l(recorded().lock);
    recorded().countdown = nullptr;
  }
  // Leftover messages are freed while the port still exists, and the signal bit is freed only
  // after the port that was made on it.
  statuschanneldetach(channel);
  while (Message* m = GetMsg(port)) freestatusmessage(m);
  statuschannelrelease(channel);
  deleteport(port);
  FreeSignal(portbit);
  platform::clearfaults();
  if (base) CloseLibrary(base);
  opened::TearDown();
}

Screen* grabbing::openscreen(bool compositing, LONG width, LONG height) {
  Screen* s = OpenScreenTags(nullptr, SA_Width, width, SA_Height, height, SA_Quiet, TRUE, SA_BackColor, 0xFF000080u,
                             SA_Compositing, compositing ? TRUE : FALSE, SA_Title, "Grab Screen", TAG_DONE);
  EXPECT_NE(s, nullptr);
  if (s) ScreenToFront(s);
  screen = s;
  return s;
}

Window* grabbing::openbox(Screen* s, LONG x, LONG y, LONG w, LONG h, ULONG colour, ULONG opacity, LONG shadow,
                          CONST_STRPTR title) {
  Window* win = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, x, WA_Top, y, WA_Width, w, WA_Height, h,
                               WA_Borderless, TRUE, WA_Opacity, opacity, WA_ShadowTop, shadow, WA_ShadowLeft, shadow,
                               WA_ShadowRight, shadow, WA_ShadowBottom, shadow, WA_Title, title, TAG_DONE);
  EXPECT_NE(win, nullptr);
  if (win) FillPixelArray(win->RPort, 0, 0, w, h, colour);
  return win;
}

grabjob grabbing::newjob(WORD mode) {
  grabjob job;
  initgrabjob(&job);
  job.grabmode = mode;
  grabjobcopytext(job.filename, "Grab.png");
  return job;
}

Process* grabbing::start(APTR target, const grabjob& job) {
  Process* p = nullptr;
  // An error raised in here ends the guarded call, so p stays null and the assertion in rungrab
  // catches it.
  guarded(g, 0, [&] {
    textbuf<GRABPROCNAMESIZE - 1> name;
    startgrabprocess(target, "RAM:", &name, &job, channel, &p);
    return 0;
  });
  return p;
}

LONG grabbing::finish(Process* p) { return platform::waitprocess(p); }

bool grabbing::waituntil(const std::function<bool()>& pred) {
  // Up to 20000 waits and then one last check, so a condition that turns true during the final
  // wait still counts.
  for (int i = 0; i < 20000; i++) {
    if (pred()) return true;
    platform::waitfor(10000, 0);
  }
  return pred();
}

bool grabbing::waitforinput(Screen* s) {
  return waituntil([s] { return platform::eventgrabowner(s) != nullptr; });
}

void grabbing::rungrab(APTR target, const grabjob& job, const std::function<void()>& drive, bool input) {
  Process* p = start(target, job);
  ASSERT_NE(p, nullptr);
  if (input) ASSERT_TRUE(waitforinput(screen)) << "the grab never took the screen's input";
  if (drive) drive();
  finish(p);
}

std::vector<savedgrab> grabbing::saves() {
  std::lock_guard<std::mutex> l(recorded().lock);
  return recorded().saves;
}

std::vector<reported> grabbing::reports() {
  std::lock_guard<std::mutex> l(recorded().lock);
  return recorded().reports;
}

std::vector<ULONG> grabbing::shown(Screen* s, LONG x, LONG y, LONG w, LONG h) {
  auto px = platform::screenpixels(s, x, y, w, h);
  // Saved pixels without valid alpha carry 255 in the top byte, so it is forced here too and whole
  // vectors can be compared.
  for (ULONG& p : px) p |= 0xFF000000u;
  return px;
}

}  // namespace grabtest
