// The grab process's start, its names, its report, and grabs running side by side.
#include <atomic>
#include <cstring>

#include "frame/process.h"
#include "frame/workerstart.h"
#include "grabfixture.h"
#include "platform/exec/serial.h"

using namespace grabtest;

namespace {

// Starts grab processes through the bar's entry and checks their names, their holds on the
// channel, their copy of the job and the reports they end with. The save step, the countdown and
// the result window are recorders shared by the test and the grab processes. A test steers a grab
// by setting the recorded countdown or save result before the start, and reads the saves and
// reports after the grab has finished. A countdown that waits on a flag keeps a grab alive for as
// long as the test needs it. TearDown closes a screen that is still open before the base class
// takes down the rest.
class process : public grabbing {
 protected:
  void TearDown() override {
    if (screen && screen->Open) CloseScreen(screen);
    grabbing::TearDown();
  }
};

TEST_F(process, NamesTakeTheFirstFreeNumberAndGrabsRunSideBySide) {
  openscreen(true);
  // Each grab waits in its countdown until its own number is let go (the job's delay tells).
  std::atomic<int> waiting{0};
  // Indexed by the job's delay, which carries the grab's id. Ids 0 to 5 are used, so eight slots
  // are enough.
  std::atomic<bool> go[8] = {};
  recorded().countdown = [&](const grabjob* job) {
    // Counted before the wait, so waiting == 3 proves that three grabs are inside their countdown
    // at the same time.
    waiting++;
    while (!go[job->delay]) platform::waitfor(10000, 0);
    return LONG(COUNTDOWN_GRAB);
  };
  auto held = [&](LONG id, Process** p) {
    std::string name;
    guarded(g, 0, [&] {
      textbuf<GRABPROCNAMESIZE - 1> buf;
      grabjob job = newjob(GRABMODE_SCREEN);
      job.delay = id;
      startgrabprocess(screen, "RAM:", &buf, &job, channel, p);
      name = buf.text;
      return 0;
    });
    return name;
  };
  Process* p[6];
  EXPECT_EQ(held(0, &p[0]), "Corvid.1");
  EXPECT_EQ(held(1, &p[1]), "Corvid.2");
  EXPECT_EQ(held(2, &p[2]), "Corvid.3");
  ASSERT_TRUE(waituntil([&] { return waiting == 3; }));
  // Three grabs with one hold each and the fixture's own hold make 4.
  EXPECT_EQ(statuschannelholds(channel), 4) << "each grab holds the bar's channel";
  // Ending number 1 while 2 and 3 still run leaves a gap at the bottom, so the next name has to
  // fill it rather than go on to 4.
  go[0] = true;
  finish(p[0]);
  EXPECT_EQ(held(3, &p[3]), "Corvid.1") << "the freed number is taken again";
  go[2] = true;
  finish(p[2]);
  // Numbers 1 and 2 are in use again and 3 has just been freed, so this start gets 3 and the one
  // after it gets 4.
  EXPECT_EQ(held(4, &p[4]), "Corvid.3");
  EXPECT_EQ(held(5, &p[5]), "Corvid.4");
  for (int i = 0; i < 8; i++) go[i] = true;
  // Ids 0 and 2 were finished above; these four are the ones still running.
  for (int i : {1, 3, 4, 5}) finish(p[i]);
  // The function refers to this test's locals, so it is taken out once the last grab has ended and
  // before they go.
  recorded().countdown = nullptr;
  EXPECT_EQ(statuschannelholds(channel), 1);
  EXPECT_EQ(saves().size(), 6u);
}

TEST_F(process, UniqueNameSkipsTakenNumbers) {
  Process* sleeper = nullptr;
  std::atomic<bool> go{false};
  guarded(g, 0, [&] {
    const TagItem tags[] = {{NP_Name, IPTR("Corvid.1")}, {TAG_DONE, 0}};
    sleeper = startopeningprocess(
        [](APTR d) -> LONG {
          while (!static_cast<std::atomic<bool>*>(d)->load()) platform::waitfor(10000, 0);
          return 0;
        },
        &go, tags);
    textbuf<GRABPROCNAMESIZE - 1> name;
    textcopy(&name, "Corvid");
    // The name goes in without a number. With Corvid.1 held by the sleeper, the call writes the
    // number behind the name and also returns it.
    EXPECT_EQ(uniqueprocname(&name), 2);
    EXPECT_STREQ(name.text, "Corvid.2");
    return 0;
  });
  go = true;
  // The sleeper polls go, which lives on this stack, so the test may not return before that
  // process has ended.
  platform::waitprocess(sleeper);
}

TEST_F(process, FailedStartsLeaveTheirDebugLineAndNoHold) {
  openscreen(true);
  struct row {
    const char* point;
    const char* line;  // NULL: nothing
  } rows[] = {
      {"AllocSignal", "CORVID: Could not allocate Signal for thread"},
      {"CreateNewProc", "CORVID: CreateNewProc() failed"},
      {"AllocVec", nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.point);
    platform::clearserial();
    platform::failnth(r.point, 1);
    // A start value other than NULL shows that a failed start clears the caller's pointer itself.
    Process* p = reinterpret_cast<Process*>(1);
    guarded(g, 0, [&] {
      textbuf<GRABPROCNAMESIZE - 1> name;
      grabjob job = newjob(GRABMODE_SCREEN);
      EXPECT_EQ(startgrabprocess(screen, "RAM:", &name, &job, channel, &p), 0);
      return 0;
    });
    // A fault that was not used up would otherwise hit a later call, or the next row.
    platform::clearfaults();
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(statuschannelholds(channel), 1);
    std::string text = platform::serialtext();
    if (r.line) EXPECT_NE(text.find(r.line), std::string::npos) << text;
    else EXPECT_EQ(text.find("CORVID:"), std::string::npos) << text;
  }
  EXPECT_TRUE(saves().empty());
}

TEST_F(process, UnknownModesEndWithoutAReport) {
  openscreen(true);
  for (WORD mode : {WORD(0), WORD(11), WORD(-1)}) {
    rungrab(screen, newjob(mode), nullptr, false);
    EXPECT_TRUE(saves().empty());
    EXPECT_TRUE(reports().empty());
  }
}

TEST_F(process, TheGrabWorksOnItsOwnCopyOfTheJob) {
  openscreen(true);
  std::atomic<bool> go{false}, counting{false};
  recorded().countdown = [&](const grabjob*) {
    counting = true;
    while (!go) platform::waitfor(10000, 0);
    return LONG(COUNTDOWN_GRAB);
  };
  grabjob job = newjob(GRABMODE_SCREEN);
  grabjobcopytext(job.overlaytext, "before");
  Process* p = start(screen, job);
  // Reaching the countdown means the grab has taken its copy. A change made before this point
  // could still end up in it.
  ASSERT_TRUE(waituntil([&] { return counting.load(); }));
  grabjobcopytext(job.overlaytext, "after");  // the bar changes a setting meanwhile
  job.grabmode = GRABMODE_RECTANGLE;
  go = true;
  finish(p);
  recorded().countdown = nullptr;
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_STREQ(saves()[0].job.overlaytext, "before");
}

TEST_F(process, ResultsBecomeTheirReports) {
  openscreen(true);
  struct row {
    LONG result;
    LONG kind;
    const char* title;
    const char* text;  // NULL: no report
  } rows[] = {
      {GRABRESULT_SAVED, GRABREPORT_SUCCESS, "\033o\033P[ff00a000]Success!", "Image saved as\n\033bRAM:Grab.png\033n\n"},
      {GRABRESULT_NOTSAVED, GRABREPORT_ERROR, "\033o\033P[ffff0000]ERROR", "Image \033bRAM:Grab.png\033n\ncould not be saved!"},
      {GRABRESULT_NOGFXMEM, GRABREPORT_ERROR, "\033o\033P[ffff0000]ERROR", "Out of GFX Memory!"},
      {GRABRESULT_NONE, 0, nullptr, nullptr},
      {3, 0, nullptr, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.result);
    {
      // The recorders fill these from the grab's process, hence the lock. Emptying the reports for
      // each row lets a size of 1 mean this row's report.
      std::lock_guard<std::mutex> l(recorded().lock);
      recorded().reports.clear();
      recorded().saveresult = r.result;
    }
    rungrab(screen, newjob(GRABMODE_SCREEN), nullptr, false);
    auto rep = reports();
    if (!r.text) {
      EXPECT_TRUE(rep.empty());
      continue;
    }
    ASSERT_EQ(rep.size(), 1u);
    EXPECT_EQ(rep[0].kind, r.kind);
    EXPECT_EQ(rep[0].title, r.title);
    EXPECT_EQ(rep[0].text, r.text);
  }
}

// The worker start: a child that returns before it reports hands its result to the starter.
TEST_F(process, WorkerStartReportsTheEntrysResultWhenItNeverReported) {
  struct row {
    LONG returned;
    bool started;
  } rows[] = {{0, true}, {LONG(errorcode("FILE")), false}};
  for (const row& r : rows) {
    // Not 0, so the first row proves that the result is really written.
    LONG result = -1;
    Process* p = nullptr;
    LONG value = r.returned;
    guarded(g, 0, [&] {
      // The entry returns without touching its start block, so its return value decides: 0 counts
      // as started, while an error gives a NULL process and lands in result.
      p = startprocess([](startblock*, APTR v) -> LONG { return *static_cast<LONG*>(v); }, 0, "worker", &value, 0,
                       nullptr, &result);
      return 0;
    });
    EXPECT_EQ(p != nullptr, r.started);
    EXPECT_EQ(result, r.returned);
    // Without a process pointer there is nothing to wait on, so the count of running processes
    // tells when the child is gone.
    if (p) platform::waitprocess(p);
    else ASSERT_TRUE(waituntil([] { return platform::runningprocesses() == 0; }));
  }
}

}  // namespace
