// Processes and semaphores.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "platform/dos/sysroot.h"
#include "tests/support/platformtest.h"

namespace {

class processes : public platformtest {};

// Filled in by the new process and read by the test after waitprocess, so it has to outlive the
// process.
struct seen {
  Task* self = nullptr;
  APTR arg2 = nullptr;
  APTR context = nullptr;
  std::string dir;
  Task* parent = nullptr;
};

// Runs as the new process and notes what it sees from inside. Its return value comes back through
// waitprocess.
LONG recordentry(APTR a, APTR b) {
  auto* s = static_cast<seen*>(a);
  s->self = FindTask(nullptr);
  s->arg2 = b;
  s->context = s->self->tc_Context;
  s->dir = platform::currentdir();
  return 42;
}

TEST_F(processes, TagsAreRecordedAndTheContextIsInherited) {
  int marker = 0;
  // The context and the current directory are set before the process is created, because it gets
  // them from its creator.
  FindTask(nullptr)->tc_Context = &marker;
  platform::setcurrentdir("RAM:");
  seen s;
  // Both stack tags are given; the recorded size is that of NP_PPCStackSize, 150000.
  Process* p = CreateNewProcTags(NP_Entry, IPTR(recordentry), NP_Name, IPTR("Corvid.1"), NP_Priority, 1,
                                 NP_PPCStackSize, 150000, NP_StackSize, 10000, NP_Arg1, IPTR(&s), NP_Arg2,
                                 IPTR(&marker), NP_Cli, TRUE, NP_CommandName, IPTR("grabber"), TAG_DONE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform::waitprocess(p), 42);
  EXPECT_EQ(platform::waitprocess(p), 42) << "joining an ended process returns at once";
  // The Process may still be read after it has ended and been joined.
  EXPECT_EQ(s.self, &p->pr_Task);
  EXPECT_EQ(s.arg2, &marker);
  EXPECT_EQ(s.context, &marker);
  EXPECT_EQ(s.dir, "RAM:");
  EXPECT_STREQ(p->pr_Task.tc_Node.ln_Name, "Corvid.1");
  EXPECT_EQ(p->pr_Task.tc_Node.ln_Type, NT_PROCESS);
  EXPECT_EQ(p->pr_Task.tc_Node.ln_Pri, 1);
  EXPECT_EQ(p->pr_StackSize, 150000u);
  ASSERT_NE(p->pr_CLI, 0u);
  auto* cli = static_cast<CommandLineInterface*>(BADDR(p->pr_CLI));
  // The command name is a BCPL string behind a BPTR: the first byte holds the length, 7 for
  // "grabber", and the text follows, so it is read by length and not up to a zero.
  auto* bstr = static_cast<const UBYTE*>(BADDR(cli->cli_CommandName));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bstr + 1), bstr[0]), "grabber");
  // The context points at a local variable, so it is cleared before that goes out of scope.
  FindTask(nullptr)->tc_Context = nullptr;
}

TEST_F(processes, DefaultsAndRefusals) {
  // Without NP_Entry there is nothing to run, and no process is made.
  EXPECT_EQ(CreateNewProcTags(NP_Name, IPTR("no entry"), TAG_DONE), nullptr);
  EXPECT_EQ(CreateNewProc(nullptr), nullptr);
  Process* p = CreateNewProcTags(NP_Entry, IPTR(+[](APTR, APTR) -> LONG { throw std::runtime_error("x"); }),
                                 TAG_DONE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform::waitprocess(p), -1) << "an exception ends the process with -1";
  EXPECT_STREQ(p->pr_Task.tc_Node.ln_Name, "New Process");
  EXPECT_EQ(p->pr_StackSize, 16000u);
  EXPECT_EQ(p->pr_CLI, 0u);
  EXPECT_EQ(platform::waitprocess(nullptr), -1);
}

// value is deliberately a plain long that only the semaphore protects; overlap counts the tasks
// inside the protected section and must never rise above one.
struct counter {
  SignalSemaphore sem;
  long value = 0;
  std::atomic<int> overlap{0};
};

LONG countentry(APTR a, APTR) {
  auto* c = static_cast<counter*>(a);
  for (int i = 0; i < 500; i++) {
    ObtainSemaphore(&c->sem);
    ObtainSemaphore(&c->sem);  // recursive
    if (c->overlap.fetch_add(1) != 0) return 1;
    // Reading and writing are separate steps with an occasional Wait(0) between them, so if two
    // tasks got in together, one addition would be lost.
    long v = c->value;
    if (i % 50 == 0) Wait(0);
    c->value = v + 1;
    c->overlap.fetch_sub(1);
    // Obtaining nests, so it takes two releases before another task can get in.
    ReleaseSemaphore(&c->sem);
    ReleaseSemaphore(&c->sem);
  }
  return 0;
}

TEST_F(processes, SemaphoresExcludeAndNest) {
  counter c;
  InitSemaphore(&c.sem);
  Process* procs[3];
  for (auto& p : procs) p = CreateNewProcTags(NP_Entry, IPTR(countentry), NP_Arg1, IPTR(&c), TAG_DONE);
  for (auto& p : procs) EXPECT_EQ(platform::waitprocess(p), 0);
  // Three processes with 500 rounds each; a lost update would leave less than 1500.
  EXPECT_EQ(c.value, 1500);
  EXPECT_EQ(c.sem.ss_Owner, nullptr);
  EXPECT_TRUE(AttemptSemaphore(&c.sem));
  ReleaseSemaphore(&c.sem);
}

// Signals E once it holds the semaphore and keeps it until F arrives. Then it releases it, takes
// it again without waiting and ends while still holding it; 0 means that second attempt worked.
LONG holdentry(APTR a, APTR b) {
  auto* sem = static_cast<SignalSemaphore*>(a);
  ObtainSemaphore(sem);
  Signal(static_cast<Task*>(b), SIGBREAKF_CTRL_E);
  Wait(SIGBREAKF_CTRL_F);
  ReleaseSemaphore(sem);
  return AttemptSemaphore(sem) ? 0 : 1;
}

TEST_F(processes, AttemptFailsWhileAnotherTaskHolds) {
  SignalSemaphore sem;
  InitSemaphore(&sem);
  Process* p = CreateNewProcTags(NP_Entry, IPTR(holdentry), NP_Arg1, IPTR(&sem), NP_Arg2, IPTR(FindTask(nullptr)),
                                 TAG_DONE);
  // Waits until the process really holds the semaphore; otherwise the attempt below could come
  // first and succeed.
  Wait(SIGBREAKF_CTRL_E);
  EXPECT_FALSE(AttemptSemaphore(&sem));
  ReleaseSemaphore(&sem);  // not ours: ignored
  Signal(&p->pr_Task, SIGBREAKF_CTRL_F);
  EXPECT_EQ(platform::waitprocess(p), 0);
  // The process ended holding it once more; it stays owned by the ended task.
  EXPECT_FALSE(AttemptSemaphore(&sem));
}

TEST_F(processes, ShutdownStopsProcessesWithCtrlC) {
  // Ctrl-C is the one signal that ends this process, so it can go away only if shutdown sends it.
  Process* p = CreateNewProcTags(NP_Entry, IPTR(+[](APTR, APTR) -> LONG { Wait(SIGBREAKF_CTRL_C); return 0; }),
                                 NP_Name, IPTR("stubborn"), TAG_DONE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform::runningprocesses(), 1);
  platform::shutdown();
  EXPECT_EQ(platform::runningprocesses(), 0);
  // Boots again so that the fixture's teardown finds a running platform.
  ASSERT_TRUE(platform::boot(options()));
}

// Observers get whole lines without their line feed, while the capture keeps all the text.
// "partial " is held back until "line" completes it, so the count stays at three in between.
TEST_F(processes, SerialOutputIsCapturedAndObserved) {
  std::vector<std::string> lines;
  uint64_t id = platform::addserialobserver([&](const std::string& l) { lines.push_back(l); });
  kprintf("CORVID: %s\n", "User Aborted!");
  kprintf("WARNING ODD NODES!!!!!! -> %ld \n", LONG(-5));
  kprintf("%08.8lx|%5ld|%-4ld|%lc|%%|%lu\n", ULONG(0xBEEF), LONG(42), LONG(7), LONG('x'), ULONG(4000000000u));
  KPutStr("partial ");
  EXPECT_EQ(lines.size(), 3u);
  KPutStr("line\n");
  platform::removeserialobserver(id);
  // KPrintFArgs takes its arguments as an array of slots instead of a variable argument list. The
  // observer is gone by now, so this line appears only in the capture.
  const IPTR args[] = {IPTR("Corvid.1")};
  KPrintFArgs("D: Marlin: Could not quit \"%s\"\n", args);
  KPutStr("unobserved\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "CORVID: User Aborted!");
  EXPECT_EQ(lines[1], "WARNING ODD NODES!!!!!! -> -5 ");
  EXPECT_EQ(lines[2], "0000BEEF|   42|7   |x|%|4000000000");
  EXPECT_EQ(lines[3], "partial line");
  EXPECT_EQ(seriallines().back(), "unobserved");
  EXPECT_NE(serial().find("D: Marlin: Could not quit \"Corvid.1\"\n"), std::string::npos);
  clearserial();
  EXPECT_EQ(serial(), "");
}

}  // namespace

namespace {

// The helper and the test take turns through signals. A signal sent before the other side waits
// stays pending, so it doesn't matter who gets there first. The lambda refers to locals of the
// test, which therefore has to join the helper before it returns.
TEST_F(processes, SpawnFromTheFixture) {
  Task* me = FindTask(nullptr);
  int got = 0;
  Process* p = spawn("helper", [&] {
    Wait(SIGBREAKF_CTRL_D);
    got = 5;
    Signal(me, SIGBREAKF_CTRL_E);
    return LONG(9);
  });
  ASSERT_NE(p, nullptr);
  Signal(&p->pr_Task, SIGBREAKF_CTRL_D);
  Wait(SIGBREAKF_CTRL_E);
  EXPECT_EQ(platform::waitprocess(p), 9);
  EXPECT_EQ(got, 5);
}

}  // namespace
