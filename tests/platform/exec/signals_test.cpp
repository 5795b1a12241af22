// Signals, ports and Forbid across tasks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "tests/support/platformtest.h"

namespace {

// Exercises signal bits, message ports and Forbid/Permit between the test's own task and the
// processes or host threads it starts. Helper processes get a pointer to a struct on the test's
// stack, report through it and by signals, and are collected with platform::waitprocess, which
// also yields the entry's return value. That wait comes before the final checks of the struct, so
// the process is done with it by then. A signal is a bit and not a counter, so the exchanges
// acknowledge each round or drain a port completely.
class signals : public platformtest {};

// Starts a process running fn(arg) and returns it.
Process* startproc(const char* name, LONG (*fn)(APTR, APTR), APTR arg1, APTR arg2 = nullptr) {
  // The tag list is variadic, so the pointers are cast to IPTR to be passed as full pointer-sized
  // integers.
  return CreateNewProcTags(NP_Entry, IPTR(fn), NP_Name, IPTR(name), NP_Arg1, IPTR(arg1), NP_Arg2, IPTR(arg2),
                           TAG_DONE);
}

TEST_F(signals, WaitTakesOnlyTheMaskedBits) {
  struct step {
    ULONG pending, mask, returned, left;
  };
  // In the second row Ctrl-C and Ctrl-D are pending but the mask names only Ctrl-C: Wait returns
  // Ctrl-C and Ctrl-D stays pending. The third row waits for three bits and returns with the two
  // that are set.
  const step cases[] = {
      {SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C, 0},
      {SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D, SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_D},
      {SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_E,
       SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D, 0},
  };
  for (const step& c : cases) {
    // Clears every bit first, because a row may leave one pending, as the second does with Ctrl-D.
    SetSignal(0, ~0u);
    Signal(FindTask(nullptr), c.pending);
    EXPECT_EQ(Wait(c.mask), c.returned);
    EXPECT_EQ(SetSignal(0, 0), c.left);
  }
  // An empty mask has to return 0 at once; no signal could end such a wait.
  EXPECT_EQ(Wait(0), 0u);
}

TEST_F(signals, SetSignalDropsAnEarlyBitAndReturnsTheOldSet) {
  Signal(FindTask(nullptr), SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_E);
  // The result is the set before the change: C and E are reported, then only C is cleared, so the
  // next call still finds E.
  EXPECT_EQ(SetSignal(0, SIGBREAKF_CTRL_C), SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_E);
  EXPECT_EQ(SetSignal(0, 0), ULONG(SIGBREAKF_CTRL_E));
  // The mask picks the bits to change and the first argument gives their new values: D is set and
  // E cleared in one call.
  EXPECT_EQ(SetSignal(SIGBREAKF_CTRL_D, SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_E), ULONG(SIGBREAKF_CTRL_E));
  EXPECT_EQ(SetSignal(0, ~0u), ULONG(SIGBREAKF_CTRL_D));
}

TEST_F(signals, AllocSignalHandsOutFreeUserBits) {
  std::vector<BYTE> got;
  // Bits are handed out from the top down, 31 to 16, so sixteen calls use up the user half.
  for (int i = 0; i < 16; i++) got.push_back(AllocSignal(-1));
  EXPECT_EQ(got.front(), 31);
  EXPECT_EQ(got.back(), 16);
  EXPECT_EQ(AllocSignal(-1), -1) << "all user bits taken";
  EXPECT_EQ(AllocSignal(20), -1) << "bit taken";
  EXPECT_EQ(AllocSignal(SIGBREAKB_CTRL_C), -1) << "a system bit";
  FreeSignal(20);
  EXPECT_EQ(AllocSignal(20), 20);
  // Bit 20 was freed and taken again above, so each bit in the list is freed exactly once here.
  for (BYTE b : got) FreeSignal(b);
  // Only the next call fails. The one after it gets 31 again, so the failed call took no bit.
  platform::failnth("AllocSignal", 1);
  EXPECT_EQ(AllocSignal(-1), -1);
  EXPECT_EQ(AllocSignal(-1), 31);
  FreeSignal(31);
}

// A process signals back and forth with the test's task.
struct pingpong {
  Task* parent;
  int rounds;
  // Atomic because the process increments it while the test's task holds the same struct.
  std::atomic<int> seen{0};
};

// Answers each Ctrl-E with one Ctrl-F. The parent waits for that answer before it sends again;
// without this, two Ctrl-E signals could merge into one bit and the loop would wait forever for
// the lost round.
LONG pingpongentry(APTR a, APTR) {
  auto* p = static_cast<pingpong*>(a);
  for (int i = 0; i < p->rounds; i++) {
    Wait(SIGBREAKF_CTRL_E);
    p->seen++;
    Signal(p->parent, SIGBREAKF_CTRL_F);
  }
  return 7;
}

TEST_F(signals, SignalWakesAWaitInAnotherTask) {
  pingpong p{FindTask(nullptr), 200};
  Process* proc = startproc("pingpong", pingpongentry, &p);
  ASSERT_NE(proc, nullptr);
  for (int i = 0; i < p.rounds; i++) {
    Signal(&proc->pr_Task, SIGBREAKF_CTRL_E);
    EXPECT_EQ(Wait(SIGBREAKF_CTRL_F), ULONG(SIGBREAKF_CTRL_F));
  }
  EXPECT_EQ(platform::waitprocess(proc), 7);
  EXPECT_EQ(p.seen.load(), p.rounds);
}

// Messages: a process sends numbered messages to a port and collects the replies on its own.
struct numbered {
  // Has to stay the first member: the Message pointers that come off a port are cast straight back
  // to numbered.
  Message msg;
  LONG n;
};

struct sender {
  MsgPort* to;
  int count;
  int replies = 0;
  bool inorder = true;
};

// Posts all its messages before it collects any reply. The messages and the reply port belong to
// this function, so it may return only when every reply is back.
LONG senderentry(APTR a, APTR) {
  auto* s = static_cast<sender*>(a);
  MsgPort* reply = CreateMsgPort();
  if (!reply) return 1;
  // Sized once up front, since the ports link to the elements by address and a growing vector
  // would move them.
  std::vector<numbered> msgs(size_t(s->count));
  for (int i = 0; i < s->count; i++) {
    msgs[size_t(i)].msg.mn_ReplyPort = reply;
    msgs[size_t(i)].msg.mn_Length = sizeof(numbered);
    msgs[size_t(i)].n = i;
    PutMsg(s->to, &msgs[size_t(i)].msg);
  }
  while (s->replies < s->count) {
    WaitPort(reply);
    // Several replies can arrive under one signal, so the port is emptied before the next
    // WaitPort.
    while (Message* m = GetMsg(reply)) {
      if (m->mn_Node.ln_Type != NT_REPLYMSG || reinterpret_cast<numbered*>(m)->n != s->replies) s->inorder = false;
      s->replies++;
    }
  }
  DeleteMsgPort(reply);
  return 0;
}

TEST_F(signals, MessagesCrossTasksInOrderAndComeBack) {
  MsgPort* port = CreateMsgPort();
  ASSERT_NE(port, nullptr);
  sender s{port, 300};
  Process* proc = startproc("sender", senderentry, &s);
  ASSERT_NE(proc, nullptr);
  for (int expect = 0; expect < s.count;) {
    Message* head = WaitPort(port);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(GetMsg(port), head) << "WaitPort leaves the head on the port";
    EXPECT_EQ(reinterpret_cast<numbered*>(head)->n, expect++);
    EXPECT_EQ(head->mn_Node.ln_Type, NT_MESSAGE);
    // The last use of the message: once replied, it belongs to the sender, which may free it.
    ReplyMsg(head);
  }
  EXPECT_EQ(platform::waitprocess(proc), 0);
  EXPECT_TRUE(s.inorder);
  EXPECT_EQ(GetMsg(port), nullptr);
  DeleteMsgPort(port);
}

TEST_F(signals, HandBuiltPortOnAnExistingBit) {
  // As a caller's code builds it: on the stack, on Ctrl-C's bit, with no registration.
  MsgPort port{};
  port.mp_Node.ln_Type = NT_MSGPORT;
  port.mp_Flags = PA_SIGNAL;
  port.mp_SigBit = SIGBREAKB_CTRL_C;
  port.mp_SigTask = FindTask(nullptr);
  // A zeroed list is not a valid empty one, so its head and tail have to be linked before PutMsg
  // appends to it.
  NewList(&port.mp_MsgList);
  Message m{};
  m.mn_Length = sizeof m;
  PutMsg(&port, &m);
  // Changing no bits makes SetSignal a plain read, showing that PutMsg raised the port's bit.
  EXPECT_EQ(SetSignal(0, 0) & SIGBREAKF_CTRL_C, ULONG(SIGBREAKF_CTRL_C));
  EXPECT_EQ(GetMsg(&port), &m);
  // A reply to no port only marks the message.
  ReplyMsg(&m);
  EXPECT_EQ(m.mn_Node.ln_Type, NT_FREEMSG);
  EXPECT_EQ(GetMsg(&port), nullptr);
  EXPECT_EQ(GetMsg(nullptr), nullptr);
  PutMsg(nullptr, &m);
  ReplyMsg(nullptr);
}

TEST_F(signals, PublicPortsByName) {
  MsgPort* a = CreateMsgPort();
  MsgPort* b = CreateMsgPort();
  a->mp_Node.ln_Name = "TEST_A";
  b->mp_Node.ln_Name = "TEST_B";
  AddPort(a);
  AddPort(b);
  EXPECT_EQ(FindPort("TEST_A"), a);
  EXPECT_EQ(FindPort("TEST_B"), b);
  EXPECT_EQ(FindPort("test_a"), nullptr) << "names are exact";
  EXPECT_EQ(FindPort(nullptr), nullptr);
  RemPort(a);
  EXPECT_EQ(FindPort("TEST_A"), nullptr);
  RemPort(a);  // twice is harmless
  RemPort(b);
  DeleteMsgPort(a);
  DeleteMsgPort(b);
}

// Under Forbid, Wait gives the lock up: the process can take Forbid itself and answer.
struct forbidder {
  Task* parent;
  std::atomic<int> inside{0};
};

// Can get past Forbid only while the parent sleeps in Wait. It signals with Forbid still held, so
// the parent resumes after Permit.
LONG forbidentry(APTR a, APTR) {
  auto* f = static_cast<forbidder*>(a);
  Forbid();
  f->inside++;
  Signal(f->parent, SIGBREAKF_CTRL_D);
  Permit();
  return 0;
}

TEST_F(signals, WaitUnderForbidLetsOthersIn) {
  forbidder f{FindTask(nullptr)};
  Forbid();
  Forbid();  // nested: Wait gives up both levels and takes both back
  Process* proc = startproc("forbidder", forbidentry, &f);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(Wait(SIGBREAKF_CTRL_D), ULONG(SIGBREAKF_CTRL_D));
  EXPECT_EQ(f.inside.load(), 1);
  Permit();
  Permit();
  Permit();  // one too many is ignored
  EXPECT_EQ(platform::waitprocess(proc), 0);

  // An idle scope (a host join) under Forbid gives it up the same way.
  Forbid();
  std::thread other([] {
    Forbid();
    Permit();
  });
  // The thread needs Forbid to finish, so a bare join with Forbid held would never return.
  platform::idle([&] { other.join(); });
  Permit();
}

// FindTask(name) + Signal under Forbid, against a process that ends meanwhile.
LONG waitforctrlc(APTR, APTR) {
  Wait(SIGBREAKF_CTRL_C);
  return 3;
}

TEST_F(signals, FindTaskByNameAndCtrlC) {
  Process* proc = startproc("Corvid.1", waitforctrlc, nullptr);
  ASSERT_NE(proc, nullptr);
  // Held over both lookup and signal, so the task cannot vanish in between. If Ctrl-C arrives
  // before the process waits, the bit stays pending.
  Forbid();
  Task* t = FindTask("Corvid.1");
  EXPECT_EQ(t, &proc->pr_Task);
  if (t) Signal(t, SIGBREAKF_CTRL_C);
  Permit();
  EXPECT_EQ(platform::waitprocess(proc), 3);
  EXPECT_EQ(FindTask("Corvid.1"), nullptr) << "an ended process is off the list";
  EXPECT_EQ(FindTask("Corvid.2"), nullptr);
  EXPECT_EQ(FindTask(nullptr), FindTask(nullptr));
}

TEST_F(signals, HostThreadsAreAdoptedAsTasks) {
  Task* mine = FindTask(nullptr);
  Task* theirs = nullptr;
  std::thread th([&] {
    theirs = FindTask(nullptr);
    Signal(mine, SIGBREAKF_CTRL_E);
    Wait(SIGBREAKF_CTRL_F);
  });
  // The thread stores its task pointer before it signals, so the pointer may be read after this.
  // The thread then sleeps until Ctrl-F, which keeps its task alive for the checks.
  Wait(SIGBREAKF_CTRL_E);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirs->tc_Node.ln_Type, NT_TASK);
  Signal(theirs, SIGBREAKF_CTRL_F);
  platform::idle([&] { th.join(); });
}

}  // namespace
