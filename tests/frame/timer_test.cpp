#include <gtest/gtest.h>

#include "frame/context.h"
#include "frame/timer.h"
#include "framefixture.h"
#include "platform/timer/clock.h"

using namespace frametest;

namespace {

using timer = booted;

int waiting(MsgPort* port) {
  int n = 0;
  Forbid();
  for (Node* m = port->mp_MsgList.lh_Head; m->ln_Succ; m = m->ln_Succ) n++;
  Permit();
  return n;
}

bool signalled(ULONG mask) { return (SetSignal(0, 0) & mask) != 0; }

TEST_F(timer, TicksOnceAfterItsInterval) {
  timerobj* t = newtimer(-1);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(timerdevice(t), nullptr);
  settimer(t, 0, 40000);
  starttimer(t);
  platform::advance(39999);
  EXPECT_FALSE(signalled(t->sigmask));
  platform::advance(1);
  EXPECT_TRUE(signalled(t->sigmask));
  EXPECT_EQ(waiting(t->port), 1);
  starttimer(t);  // the next tick: the completed request is collected, a fresh one goes out
  EXPECT_EQ(waiting(t->port), 0);
  disposetimer(t);
}

TEST_F(timer, TwoStartsLeaveOneRequest) {
  timerobj* t = newtimer(-1);
  ASSERT_NE(t, nullptr);
  settimer(t, 1, 0);
  starttimer(t);
  platform::advance(500000);
  starttimer(t);  // restarts: the first request is aborted and collected
  EXPECT_EQ(waiting(t->port), 0);
  platform::advance(600000);
  EXPECT_EQ(waiting(t->port), 0);  // the first one would have come due here
  platform::advance(400000);
  EXPECT_EQ(waiting(t->port), 1);
  disposetimer(t);
}

TEST_F(timer, StopAfterTheTickClearsTheSignal) {
  // On a bit of its own and on a bit shared with the caller's other events alike.
  BYTE shared = AllocSignal(-1);
  ASSERT_GE(shared, 0);
  for (LONG bit : {LONG(-1), LONG(shared)}) {
    timerobj* t = newtimer(bit);
    ASSERT_NE(t, nullptr);
    settimer(t, 0, 1000);
    starttimer(t);
    platform::advance(1000);
    EXPECT_TRUE(signalled(t->sigmask));
    stoptimer(t);
    EXPECT_FALSE(signalled(t->sigmask)) << bit;
    EXPECT_EQ(waiting(t->port), 0);
    stoptimer(t);  // idle: nothing to do
    disposetimer(t);
  }
  FreeSignal(shared);
}

TEST_F(timer, ATimerOnAGivenBitLeavesItAllocated) {
  BYTE user = AllocSignal(-1);
  ASSERT_GE(user, 0);
  for (LONG bit : {LONG(SIGBREAKB_CTRL_C), LONG(user)}) {
    ULONG before = FindTask(nullptr)->tc_SigAlloc;
    timerobj* t = newtimer(bit);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sigmask, 1u << bit);
    settimer(t, 0, 10);
    starttimer(t);
    disposetimer(t);  // pending: stopped first
    EXPECT_EQ(FindTask(nullptr)->tc_SigAlloc, before) << bit;
  }
  EXPECT_EQ(AllocSignal(user), -1);  // still the caller's
  FreeSignal(user);
  // A timer with a bit of its own gives it back.
  ULONG before = FindTask(nullptr)->tc_SigAlloc;
  disposetimer(newtimer(-1));
  EXPECT_EQ(FindTask(nullptr)->tc_SigAlloc, before);
}

TEST_F(timer, FailuresReleaseWhatWasMade) {
  for (const char* point : {"AllocVec", "CreateMsgPort", "CreateIORequest", "OpenDevice"}) {
    ULONG before = FindTask(nullptr)->tc_SigAlloc;
    platform::failnth(point, 1);
    EXPECT_EQ(newtimer(-1), nullptr) << point;
    platform::clearfaults();
    EXPECT_EQ(FindTask(nullptr)->tc_SigAlloc, before) << point;
  }
  EXPECT_EQ(createsignalport(32), nullptr);
  EXPECT_EQ(createsignalport(-1), nullptr);
  disposetimer(nullptr);
  deletesignalport(nullptr);
  settimer(nullptr, 1, 0);
  starttimer(nullptr);
  stoptimer(nullptr);

  // A start without memory for its request raises "MEM" and leaves the timer idle.
  timerobj* t = newtimer(-1);
  ASSERT_NE(t, nullptr);
  platform::failnth("AllocVec", 1);
  ULONG code = 0;
  guarded(nullptr, 0, [&] {
    starttimer(t);
    return 0;
  }, &code);
  EXPECT_EQ(code, errorcode("MEM"));
  EXPECT_EQ(t->pending, nullptr);
  disposetimer(t);
}

TEST_F(timer, SignalPortDeliversOnTheGivenBit) {
  BYTE bit = AllocSignal(-1);
  ASSERT_GE(bit, 0);
  MsgPort* port = createsignalport(bit);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->mp_Node.ln_Type, NT_MSGPORT);
  EXPECT_EQ(port->mp_SigTask, FindTask(nullptr));
  EXPECT_EQ(port->mp_Node.ln_Name, nullptr);
  Message m{};
  m.mn_Length = sizeof m;
  PutMsg(port, &m);
  EXPECT_TRUE(signalled(1u << bit));
  EXPECT_EQ(GetMsg(port), &m);
  SetSignal(0, 1u << bit);
  deletesignalport(port);
  EXPECT_EQ(AllocSignal(bit), -1);
  FreeSignal(bit);
}

}  // namespace
