// timer.device and the virtual clock.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/timer/timer.h"
#include "tests/support/platformtest.h"

namespace {

// A one-shot timer the way callers build it: a port, a template request opened on unit 0 and
// a fresh copy of the template for each start.
struct onetimer {
  // Both the template and each copy made from it reply to this port, so it must outlive them all.
  MsgPort* port = nullptr;
  // Opened once and never sent itself, so it stays a clean source for copies.
  TimeRequest* tmpl = nullptr;
  // Stays set after the request has completed, until stop frees it. A test that takes the reply
  // and frees the request by hand must also set this to null.
  TimeRequest* pending = nullptr;

  bool open() {
    port = CreateMsgPort();
    if (!port) return false;
    // The request remembers the port as its reply port, and the copy in start inherits that.
    tmpl = reinterpret_cast<TimeRequest*>(CreateIORequest(port, sizeof(TimeRequest)));
    return tmpl && OpenDevice(TIMERNAME, UNIT_MICROHZ, &tmpl->tr_node, 0) == 0;
  }
  // Stops any earlier request first, so at most one is outstanding per timer and a restart
  // measures the full interval again from now.
  void start(ULONG secs, ULONG micro) {
    stop();
    pending = static_cast<TimeRequest*>(AllocVec(sizeof(TimeRequest), MEMF_PUBLIC));
    // The copy carries the opened device, the unit and the reply port, so it can be sent without
    // another OpenDevice.
    std::memcpy(pending, tmpl, sizeof(TimeRequest));
    pending->tr_node.io_Command = TR_ADDREQUEST;
    pending->tr_time.tv_secs = secs;
    pending->tr_time.tv_micro = micro;
    SendIO(&pending->tr_node);
  }
  // Does nothing when no request is held, so start and close can call it unconditionally.
  void stop() {
    if (!pending) return;
    AbortIO(&pending->tr_node);
    // Even an aborted request comes back as a reply. Its memory may be freed only once WaitIO has
    // that reply, as the device or the port's list could still point to it.
    WaitIO(&pending->tr_node);
    FreeVec(pending);
    pending = nullptr;
    // A completed request may have left the port's signal set. Clearing it keeps a stale tick from
    // ending the next Wait early.
    SetSignal(0, mask());
  }
  ULONG mask() const { return 1u << port->mp_SigBit; }
  // Goes in reverse order of open: the pending request needs the device and the port, and the
  // template needs the port.
  void close() {
    stop();
    if (tmpl && tmpl->tr_node.io_Device) CloseDevice(&tmpl->tr_node);
    DeleteIORequest(&tmpl->tr_node);
    DeleteMsgPort(port);
  }
};

class timer : public platformtest {};

TEST_F(timer, TwoRequestsCompleteInTimeOrder) {
  onetimer a, b;
  ASSERT_TRUE(a.open());
  ASSERT_TRUE(b.open());
  uint64_t t0 = platform::now();
  a.start(0, 66666);
  b.start(0, 40000);
  // Wait returns only the bits that are set, so a result equal to b's mask also shows that a has
  // not fired at 40000.
  EXPECT_EQ(Wait(a.mask() | b.mask()), b.mask()) << "the shorter one first";
  EXPECT_EQ(platform::now() - t0, 40000u);
  // CheckIO gives back a completed request and null for one still running; it leaves the reply on
  // the port.
  EXPECT_EQ(CheckIO(&b.pending->tr_node), &b.pending->tr_node);
  EXPECT_EQ(CheckIO(&a.pending->tr_node), nullptr);
  // Both requests started at t0, so a has only 26666 microseconds left to run here.
  EXPECT_EQ(Wait(a.mask()), a.mask());
  EXPECT_EQ(platform::now() - t0, 66666u);
  EXPECT_EQ(WaitIO(&a.pending->tr_node), 0);
  EXPECT_EQ(GetMsg(a.port), nullptr) << "WaitIO took the reply off the port";
  a.close();
  b.close();
}

TEST_F(timer, AbortedRequestRepliesAtOnceAndStopDropsAnEarlyTick) {
  onetimer t;
  ASSERT_TRUE(t.open());
  t.start(5, 0);
  uint64_t t0 = platform::now();
  TimeRequest* req = t.pending;
  EXPECT_EQ(AbortIO(&req->tr_node), 0);
  EXPECT_EQ(WaitIO(&req->tr_node), IOERR_ABORTED);
  EXPECT_EQ(platform::now(), t0) << "no time passed";
  EXPECT_EQ(AbortIO(&req->tr_node), -1) << "aborting a completed request does nothing";
  FreeVec(t.pending);
  t.pending = nullptr;
  // The abort's reply signalled the port as well, and that bit must not pass for the next tick.
  SetSignal(0, t.mask());

  // A tick that has arrived but was not taken is dropped by stop.
  t.start(0, 1000);
  Wait(0);
  platform::waitfor(2000, 0);
  // SetSignal with a zero mask changes nothing and just returns the current signals.
  EXPECT_NE(SetSignal(0, 0) & t.mask(), 0u);
  t.stop();
  EXPECT_EQ(SetSignal(0, 0) & t.mask(), 0u);
  t.close();
}

TEST_F(timer, RestartLeavesOneRequestPending) {
  onetimer t;
  ASSERT_TRUE(t.open());
  uint64_t t0 = platform::now();
  for (int i = 0; i < 5; i++) t.start(0, 66666);  // each start stops the one before
  Wait(t.mask());
  // The clock stands still while the loop runs, so the last start still counts from t0.
  EXPECT_EQ(platform::now() - t0, 66666u);
  EXPECT_EQ(GetMsg(t.port), &t.pending->tr_node.io_Message);
  EXPECT_EQ(GetMsg(t.port), nullptr) << "exactly one reply";
  // GetMsg already took the reply, so the request is freed here and close finds nothing to abort
  // or wait for.
  FreeVec(t.pending);
  t.pending = nullptr;
  t.close();
}

TEST_F(timer, ZeroIntervalCompletesAtOnceAndOneMicrosecondWaitsForTheClock) {
  TimeRequest tr{};
  MsgPort* port = CreateMsgPort();
  tr.tr_node.io_Message.mn_ReplyPort = port;
  tr.tr_node.io_Message.mn_Length = sizeof tr;
  ASSERT_EQ(OpenDevice(TIMERNAME, UNIT_VBLANK, &tr.tr_node, 0), 0);
  tr.tr_node.io_Command = TR_ADDREQUEST;
  uint64_t t0 = platform::now();
  EXPECT_EQ(DoIO(&tr.tr_node), 0);
  EXPECT_EQ(platform::now(), t0);
  tr.tr_time.tv_micro = 1;
  EXPECT_EQ(DoIO(&tr.tr_node), 0);
  EXPECT_EQ(platform::now(), t0 + 1);
  tr.tr_node.io_Message.mn_ReplyPort = nullptr;  // DoIO lends itself a port
  tr.tr_time.tv_micro = 500;
  EXPECT_EQ(DoIO(&tr.tr_node), 0);
  // One microsecond from the request before plus 500 from this one.
  EXPECT_EQ(platform::now(), t0 + 501);
  EXPECT_EQ(tr.tr_node.io_Message.mn_ReplyPort, nullptr);
  CloseDevice(&tr.tr_node);
  DeleteMsgPort(port);
}

// A countdown in a process: 1500 ticks of 40 ms, restarted on each tick, while the test's task
// joins it. The clock jumps whenever both wait, so it ends at exactly 60 s of clock time.
LONG countdownentry(APTR a, APTR) {
  auto* ticks = static_cast<int*>(a);
  onetimer t;
  if (!t.open()) return 1;
  t.start(0, 40000);
  while (*ticks < 1500) {
    ULONG got = Wait(t.mask() | SIGBREAKF_CTRL_C);
    if (got & SIGBREAKF_CTRL_C) break;
    if (got & t.mask()) {
      ++*ticks;
      // Besides sending the next request, start takes the finished one's reply off the port and
      // frees it.
      t.start(0, 40000);
    }
  }
  t.close();
  return 0;
}

TEST_F(timer, SixtySecondCountdownJumpsWhenAllWait) {
  int ticks = 0;
  uint64_t t0 = platform::now();
  Process* p = CreateNewProcTags(NP_Entry, IPTR(countdownentry), NP_Arg1, IPTR(&ticks), NP_Name, IPTR("countdown"),
                                 TAG_DONE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform::waitprocess(p), 0);
  EXPECT_EQ(ticks, 1500);
  // 1500 ticks of 40000 microseconds make 60000000, with nothing added between a tick and the next
  // start.
  EXPECT_EQ(platform::now() - t0, 60000000u);
}

TEST_F(timer, NoJumpWhileATaskRuns) {
  onetimer t;
  ASSERT_TRUE(t.open());
  t.start(1, 0);
  Task* me = FindTask(nullptr);
  // Volatile keeps the compiler from removing the loop that holds the process busy.
  volatile unsigned sink = 0;
  Process* busy = spawn("busy", [&] {
    for (unsigned i = 0; i < 3000000; i++) sink = sink + i;  // runs while the test's task waits
    Signal(me, SIGBREAKF_CTRL_E);
    return LONG(0);
  });
  ASSERT_NE(busy, nullptr);
  uint64_t t0 = platform::now();
  EXPECT_EQ(Wait(t.mask() | SIGBREAKF_CTRL_E), ULONG(SIGBREAKF_CTRL_E)) << "the clock jumped past a running task";
  EXPECT_EQ(platform::now(), t0);
  // The process uses this function's locals by reference, so it has to end before they go.
  platform::waitprocess(busy);
  t.close();
}

TEST_F(timer, TimedWaitsFromManyTasksWakeInOrder) {
  struct sleeper {
    uint64_t after;
    uint64_t woke = 0;
  };
  // Started out of order and with 10000 twice, so two tasks must wake at the same clock time.
  sleeper s[] = {{30000}, {10000}, {20000}, {10000}};
  std::vector<Process*> procs;
  for (sleeper& x : s)
    procs.push_back(CreateNewProcTags(NP_Entry, IPTR(+[](APTR a, APTR) -> LONG {
                                        auto* me = static_cast<sleeper*>(a);
                                        platform::waitfor(me->after, 0);
                                        me->woke = platform::now();
                                        return 0;
                                      }),
                                      NP_Arg1, IPTR(&x), TAG_DONE));
  // Read after the processes are created, which works because the clock cannot move on while this
  // task is still running.
  uint64_t t0 = platform::now();
  for (Process* p : procs) platform::waitprocess(p);
  for (sleeper& x : s) EXPECT_EQ(x.woke - t0, x.after);
}

TEST_F(timer, EveryUnitWaitsItsWay) {
  struct unitcase {
    ULONG unit;
    const char* name;
  };
  const unitcase units[] = {{UNIT_MICROHZ, "microhz"}, {UNIT_VBLANK, "vblank"}, {UNIT_ECLOCK, "eclock"},
                            {UNIT_WAITUNTIL, "waituntil"}, {UNIT_WAITECLOCK, "waiteclock"}};
  for (const unitcase& u : units) {
    TimeRequest tr{};
    MsgPort* port = CreateMsgPort();
    tr.tr_node.io_Message.mn_ReplyPort = port;
    ASSERT_EQ(OpenDevice(TIMERNAME, u.unit, &tr.tr_node, 0), 0) << u.name;
    tr.tr_node.io_Command = TR_ADDREQUEST;
    uint64_t t0 = platform::now();
    constexpr uint64_t wait = 2500000;  // 2.5 s in every unit's own terms
    switch (u.unit) {
      case UNIT_ECLOCK:
        // The E-clock runs at 1000000 ticks a second, so 2500000 ticks are 2.5 s.
        tr.tr_time.tv_micro = ULONG(wait);  // the E-clock units read tr_time as ev_hi, ev_lo
        break;
      case UNIT_WAITECLOCK:
        // This unit takes an absolute E-clock time. The high half stays zero, so t0 plus the wait
        // has to fit in 32 bits.
        tr.tr_time.tv_micro = ULONG(t0 + wait);
        break;
      case UNIT_WAITUNTIL: {
        // This unit waits for a point in system time, so the interval is added to the current
        // time.
        GetSysTime(&tr.tr_time);
        TimeVal add{2, 500000};
        AddTime(&tr.tr_time, &add);
        break;
      }
      default:
        tr.tr_time = TimeVal{2, 500000};
    }
    EXPECT_EQ(DoIO(&tr.tr_node), 0) << u.name;
    EXPECT_EQ(platform::now() - t0, wait) << u.name;
    CloseDevice(&tr.tr_node);
    DeleteMsgPort(port);
  }
}

TEST_F(timer, ClockReads) {
  EClockVal a{}, b{};
  EXPECT_EQ(ReadEClock(&a), 1000000u);
  platform::waitfor(1500, 0);
  ReadEClock(&b);
  uint64_t ta = (uint64_t(a.ev_hi) << 32) | a.ev_lo, tb = (uint64_t(b.ev_hi) << 32) | b.ev_lo;
  EXPECT_EQ(tb - ta, 1500u);

  TimeVal now{};
  GetSysTime(&now);
  EXPECT_EQ(now.tv_secs, ULONG(17000u * 86400 + 12 * 3600));  // the fixture's wall time
  TimeRequest tr{};
  ASSERT_EQ(OpenDevice(TIMERNAME, UNIT_MICROHZ, &tr.tr_node, 0), 0);
  tr.tr_node.io_Command = TR_GETSYSTIME;
  EXPECT_EQ(DoIO(&tr.tr_node), 0);
  EXPECT_EQ(tr.tr_time.tv_secs, now.tv_secs);
  CloseDevice(&tr.tr_node);

  struct cmp {
    TimeVal a, b;
    LONG expect;
  };
  // The sign is the reverse of strcmp's: -1 when the first time is later, 1 when it is earlier.
  const cmp cases[] = {{{1, 0}, {1, 0}, 0}, {{2, 0}, {1, 999999}, -1}, {{1, 5}, {1, 6}, 1}};
  for (const cmp& c : cases) EXPECT_EQ(CmpTime(&c.a, &c.b), c.expect);
  TimeVal x{1, 600000}, y{0, 700000};
  // The microseconds add up to 1300000, which carries one second and leaves 300000; SubTime below
  // borrows that second back.
  AddTime(&x, &y);
  EXPECT_EQ(x.tv_secs, 2u);
  EXPECT_EQ(x.tv_micro, 300000u);
  SubTime(&x, &y);
  EXPECT_EQ(x.tv_secs, 1u);
  EXPECT_EQ(x.tv_micro, 600000u);
}

TEST_F(timer, OpenFailures) {
  TimeRequest tr{};
  EXPECT_EQ(OpenDevice(TIMERNAME, 99, &tr.tr_node, 0), IOERR_OPENFAIL);
  EXPECT_EQ(OpenDevice("nosuch.device", 0, &tr.tr_node, 0), IOERR_OPENFAIL);
  EXPECT_EQ(OpenDevice(TIMERNAME, 0, nullptr, 0), IOERR_OPENFAIL);
  // Fails the next open of an otherwise valid unit, and setabsent then takes the whole device
  // away.
  platform::failnth("OpenDevice:timer.device", 1);
  EXPECT_EQ(OpenDevice(TIMERNAME, 0, &tr.tr_node, 0), IOERR_OPENFAIL);
  platform::setabsent(TIMERNAME);
  EXPECT_EQ(OpenDevice(TIMERNAME, 0, &tr.tr_node, 0), IOERR_OPENFAIL);
  // A failed open leaves the device pointer null, which is what onetimer's close checks before
  // closing.
  EXPECT_EQ(tr.tr_node.io_Device, nullptr);
  CloseDevice(&tr.tr_node);  // not open: harmless
}

class manualclock : public platformtest {
  platform::bootoptions options() override {
    auto o = platformtest::options();
    o.clock = platform::clockmode::manual;
    return o;
  }
};

TEST_F(manualclock, RequestsWaitForTheTestToStepTheClock) {
  onetimer t;
  ASSERT_TRUE(t.open());
  t.start(1, 0);
  // The next wakeup is an absolute clock time, not an interval.
  EXPECT_EQ(platform::nextwakeup(), platform::now() + 1000000);
  // One microsecond short of the full second, to show that the request does not complete early.
  platform::advance(999999);
  EXPECT_EQ(CheckIO(&t.pending->tr_node), nullptr);
  platform::advance(1);
  EXPECT_NE(CheckIO(&t.pending->tr_node), nullptr);
  EXPECT_EQ(Wait(t.mask()), t.mask());
  t.close();
  // The largest value means that nothing is waiting on the clock any more.
  EXPECT_EQ(platform::nextwakeup(), UINT64_MAX);
}

class realclock : public platformtest {
  platform::bootoptions options() override {
    auto o = platformtest::options();
    o.clock = platform::clockmode::real;
    return o;
  }
};

TEST_F(realclock, ShortRequestCompletes) {
  onetimer t;
  ASSERT_TRUE(t.open());
  uint64_t t0 = platform::now();
  t.start(0, 2000);
  Wait(t.mask());
  // Real time also passes while tasks are being scheduled, so only the lower bound can be checked.
  EXPECT_GE(platform::now() - t0, 2000u);
  t.close();
}

}  // namespace
