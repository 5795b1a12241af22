// Tasks (host threads), signals, Forbid/Permit, semaphores and processes.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/exec/kernel.h"
#include "platform/timer/clock.h"
#include "platform/dos/sysroot.h"
#include "platform/utility/utility.h"

namespace platform {

// Gives host threads a task identity and builds signals, Forbid, semaphores and processes on top
// of it. A thread finds its task through currentstate, which adopts an unknown thread on first
// use. Sleeping goes through blocktask_locked and is ended by wake_locked, both under
// kernel().schedlock, which also guards the counts of live and waiting tasks that the clock works
// from. Forbid is a separate lock, given up in full before a task sleeps and taken again
// afterwards. A process runs in processthread until its entry returns, and tasks_shutdown closes a
// boot by raising the generation.
kernelstate& kernel() {
  static kernelstate* k = new kernelstate;  // never destroyed: threads may outlive static destruction
  return *k;
}

namespace {

// ---- Forbid: a recursive lock that sleeping gives up.
struct forbidstate {
  // Held just while owner and depth are read or changed. Being in Forbid means depth is above
  // zero, so a task can stay in Forbid across many calls without holding this mutex.
  std::mutex m;
  std::condition_variable cv;
  std::thread::id owner;
  int depth = 0;
};
forbidstate& forbid() {
  static forbidstate* f = new forbidstate;
  return *f;
}

// ---- Tasks.
struct taskregistry {
  List tasks;  // every live task (guarded by Forbid)
  std::vector<std::shared_ptr<taskstate>> all;  // every task of this boot, kept until shutdown (guarded by schedlock)
  taskregistry() { NewList(&tasks); }
};
taskregistry& registry() {
  static taskregistry* r = new taskregistry;
  return *r;
}

// The calling thread's task; reset when the generation changes (a new boot).
struct threadtask {
  std::shared_ptr<taskstate> ts;
  ~threadtask();
};
thread_local threadtask current;

void droptask(taskstate* ts) {
  // Off the task list (under Forbid) and out of the clock's accounting.
  Forbid();
  // A null ln_Succ marks a node that is on no list. The links are cleared after removal so that a
  // later check does not remove the node twice.
  if (ts->task->tc_Node.ln_Succ) Remove(&ts->task->tc_Node);
  ts->task->tc_Node.ln_Succ = ts->task->tc_Node.ln_Pred = nullptr;
  ts->task->tc_State = TS_REMOVED;
  Permit();
  std::lock_guard<std::mutex> g(kernel().schedlock);
  // The counted and live flags record what this task added to the totals, so each total is lowered
  // at most once per task.
  if (ts->counted) kernel().waiting--;
  ts->counted = false;
  if (ts->live) kernel().live--;
  ts->live = false;
  kernel().tickercv.notify_all();
}

threadtask::~threadtask() {
  // This runs at thread exit and retires adopted tasks. A process does its own accounting in
  // processthread and clears the pointer before its thread ends.
  if (ts && !ts->process) {
    bool same;
    {
      std::lock_guard<std::mutex> g(kernel().schedlock);
      // After a shutdown the Task record of an earlier boot has been deleted, so droptask may not
      // touch it. The result is kept in a local because droptask takes schedlock itself.
      same = ts->generation == kernel().generation && ts->live;
    }
    if (same) droptask(ts.get());
  }
}

std::shared_ptr<taskstate> maketask(bool process) {
  auto ts = std::make_shared<taskstate>();
  // blocktask_locked gets a raw pointer and uses self to make a weak reference for its timer.
  ts->self = ts;
  ts->process = process;
  Task* t;
  if (process) {
    auto* p = new Process{};
    t = &p->pr_Task;
  } else {
    t = reinterpret_cast<Task*>(new Process{});  // one record type for all; adopted tasks are NT_TASK
  }
  t->tc_Node.ln_Type = process ? NT_PROCESS : NT_TASK;
  // The low sixteen signal bits start out taken, which leaves bits 16 to 31 for AllocSignal.
  t->tc_SigAlloc = 0xFFFF;
  t->tc_State = TS_RUN;
  t->tc_Private = ts.get();
  ts->task = t;
  return ts;
}

void addtask(const std::shared_ptr<taskstate>& ts) {
  {
    std::lock_guard<std::mutex> g(kernel().schedlock);
    ts->generation = kernel().generation;
    ts->live = true;
    kernel().live++;
    registry().all.push_back(ts);
  }
  // Forbid is entered after schedlock has been released. Signal is called inside Forbid and then
  // takes schedlock, so the opposite order here could deadlock.
  Forbid();
  AddTail(&registry().tasks, &ts->task->tc_Node);
  Permit();
}

void freetaskrecord(taskstate* ts) {
  // The cast holds for adopted tasks too, because maketask allocates a Process record for both
  // kinds.
  delete reinterpret_cast<Process*>(ts->task);
  ts->task = nullptr;
}

}  // namespace

// Returns the cached task while it belongs to the present generation, and otherwise registers a
// fresh adopted one. It takes schedlock, so callers must look up their task before they lock it.
taskstate* currentstate() {
  taskstate* ts = current.ts.get();
  if (ts) {
    std::lock_guard<std::mutex> g(kernel().schedlock);
    if (ts->generation == kernel().generation && (ts->live || ts->process)) return ts;
  }
  auto fresh = maketask(false);
  addtask(fresh);
  current.ts = fresh;
  return fresh.get();
}

// Makes the task's share of kernel().waiting either one or zero. A task that sleeps inside an idle
// scope still counts once: when the sleep ends, idledepth keeps the share at one until the scope
// is left.
void recount_locked(taskstate* ts) {
  bool should = ts->live && (ts->waiting || ts->idledepth > 0);
  if (should != ts->counted) {
    kernel().waiting += should ? 1 : -1;
    ts->counted = should;
  }
  kernel().tickercv.notify_all();
}

// Clearing waiting under schedlock is what ends the loop in blocktask_locked; the notify alone
// would not. A task that is not waiting is left alone, so a repeated wake does no harm.
void wake_locked(taskstate* ts) {
  if (!ts->waiting) return;
  ts->waiting = false;
  // Recounted by the waker and not by the woken thread, so the clock sees the task as busy before
  // that thread gets to run.
  recount_locked(ts);
  ts->cv.notify_all();
}

// Gives up the whole nesting at once and returns its depth for forbidreacquire. From depth 3 it
// returns 3, and the later call restores 3. A caller that does not hold Forbid gets 0, which makes
// the later call do nothing.
int forbidrelease() {
  forbidstate& f = forbid();
  std::lock_guard<std::mutex> g(f.m);
  if (f.owner != std::this_thread::get_id() || f.depth == 0) return 0;
  int depth = f.depth;
  f.depth = 0;
  f.owner = std::thread::id();
  f.cv.notify_one();
  return depth;
}

void forbidreacquire(int depth) {
  if (depth == 0) return;
  forbidstate& f = forbid();
  std::unique_lock<std::mutex> g(f.m);
  f.cv.wait(g, [&] { return f.depth == 0; });
  f.owner = std::this_thread::get_id();
  f.depth = depth;
}

// Sleeps until wake_locked or the deadline and returns false on a timeout. The caller holds
// schedlock through lk on entry and again on return, and has given up Forbid, since the task that
// should wake it may need Forbid first. UINT64_MAX sets no timer.
bool blocktask_locked(std::unique_lock<std::mutex>& lk, taskstate* ts, uint64_t deadline) {
  // Numbers this sleep. A timer that fires late finds a different waitserial and so cannot time
  // out a later sleep of the same task.
  uint64_t serial = ++ts->waitserial;
  ts->timedout = false;
  ts->waiting = true;
  recount_locked(ts);
  uint64_t ev = 0;
  if (deadline != UINT64_MAX) {
    // The weak reference lets the timer outlive the task without keeping it alive.
    std::weak_ptr<taskstate> weak = ts->self;
    ev = schedule_locked(deadline, [weak, serial] {
      if (auto s = weak.lock()) {
        // The callback locks schedlock itself, so it has to be run with that lock free.
        std::lock_guard<std::mutex> g(kernel().schedlock);
        if (s->waiting && s->waitserial == serial) {
          s->timedout = true;
          wake_locked(s.get());
        }
      }
    });
  }
  while (ts->waiting) ts->cv.wait(lk);
  if (ev) cancel_locked(ev);
  return !ts->timedout;
}

// ---- idle scopes: host blocking calls that count as waiting.
void enteridle() {
  taskstate* ts = currentstate();
  int held = 0;
  {
    std::lock_guard<std::mutex> g(kernel().schedlock);
    // Inner scopes just count. The outermost one changes the waiting count and gives up Forbid.
    if (ts->idledepth++ > 0) return;
    recount_locked(ts);
  }
  held = forbidrelease();  // like a Wait, an idle scope gives Forbid up
  std::lock_guard<std::mutex> g(kernel().schedlock);
  ts->idleforbid = held;
}

void leaveidle() {
  taskstate* ts = currentstate();
  int held = 0;
  {
    std::lock_guard<std::mutex> g(kernel().schedlock);
    // An unmatched call and the end of an inner scope both stop here, leaving Forbid and the
    // counts as they are.
    if (ts->idledepth == 0 || --ts->idledepth > 0) return;
    recount_locked(ts);
    held = ts->idleforbid;
    ts->idleforbid = 0;
  }
  // May block until another task leaves Forbid, so schedlock has been released by now.
  forbidreacquire(held);
}

void clockhold() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  kernel().holds++;
}

void clockrelease() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  // A release without a hold is ignored, which keeps the count from going below zero.
  if (kernel().holds > 0) kernel().holds--;
  kernel().tickercv.notify_all();
}

// Returns the signals of mask that have arrived and consumes them; 0 means that the deadline came
// first. With an empty mask it is a plain delay.
ULONG waituntil(uint64_t deadline, ULONG mask) {
  taskstate* ts = currentstate();
  Task* t = ts->task;
  int held = forbidrelease();
  ULONG got;
  {
    std::unique_lock<std::mutex> lk(kernel().schedlock);
    // The test and the step into waiting happen under the lock that Signal takes to set its bits,
    // so a signal cannot arrive unnoticed between them.
    if (!(t->tc_SigRecvd & mask) && deadline > now_locked()) {
      // tc_SigWait and TS_WAIT tell Signal that this sleep may be ended by a signal. Sleeps for a
      // semaphore or a process do not set them.
      t->tc_SigWait = mask;
      t->tc_State = TS_WAIT;
      blocktask_locked(lk, ts, deadline);
      t->tc_State = TS_RUN;
      t->tc_SigWait = 0;
    }
    got = t->tc_SigRecvd & mask;
    // With mask 0x3000 and 0x5000 received, got is 0x1000 and 0x4000 stays pending for a later
    // wait.
    t->tc_SigRecvd &= ~got;
  }
  forbidreacquire(held);
  return got;
}

ULONG waitfor(uint64_t microseconds, ULONG mask) {
  uint64_t t = now();
  // The overflow test comes before the addition. A sum that would overflow becomes UINT64_MAX - 1,
  // which is still a deadline, whereas UINT64_MAX means no deadline at all.
  uint64_t deadline = microseconds > UINT64_MAX - t ? UINT64_MAX - 1 : t + microseconds;
  return waituntil(deadline, mask);
}

LONG waitprocess(Process* process) {
  if (!process || !process->pr_Task.tc_Private) return -1;
  taskstate* target = process->pr_Task.tc_Private;
  taskstate* ts = currentstate();
  if (ts == target) return -1;
  int held = forbidrelease();
  LONG code;
  {
    std::unique_lock<std::mutex> lk(kernel().schedlock);
    // processthread looks for this pointer when the target ends. It is set under the lock that
    // guards ended, so the end cannot slip in between the test and the sleep.
    ts->joining = target;
    while (!target->ended) blocktask_locked(lk, ts, UINT64_MAX);
    ts->joining = nullptr;
    code = target->exitcode;
  }
  forbidreacquire(held);
  return code;
}

bool processended(const Process* process) {
  if (!process) return true;
  std::lock_guard<std::mutex> g(kernel().schedlock);
  // Compares addresses without reading through the pointer, so a stale one is not dereferenced.
  for (auto& s : registry().all)
    if (s->process && s->task == &process->pr_Task) return s->ended;
  return true;  // not one of ours (any more)
}

int runningprocesses() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  int n = 0;
  for (auto& s : registry().all)
    if (s->process && !s->ended) n++;
  return n;
}

void tasks_shutdown() {
  // Ask the processes to stop, then wait for them (a bounded real-time wait).
  std::vector<Task*> running;
  Forbid();
  for (Node* n = registry().tasks.lh_Head; n->ln_Succ; n = n->ln_Succ)
    if (n->ln_Type == NT_PROCESS) running.push_back(reinterpret_cast<Task*>(n));
  // Forbid is still held here. An ending process needs Forbid to leave the list, so the collected
  // tasks stay listed while they are signalled.
  for (Task* t : running) Signal(t, SIGBREAKF_CTRL_C);
  Permit();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  {
    // Wait as an idle task so that autoadvance lets the processes finish their waits.
    enteridle();
    std::unique_lock<std::mutex> lk(kernel().schedlock);
    auto pending = [] {
      for (auto& s : registry().all)
        if (s->process && !s->ended) return true;
      return false;
    };
    while (pending() && std::chrono::steady_clock::now() < until) {
      // The lock must be free during the pause, or the processes could not record their end.
      lk.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lk.lock();
    }
    bool left = pending();
    lk.unlock();
    leaveidle();
    if (left) std::fprintf(stderr, "platform: processes still running at shutdown are left behind\n");
  }
  // Drop every adopted task and free the ended processes' records.
  std::vector<std::shared_ptr<taskstate>> all;
  {
    std::lock_guard<std::mutex> g(kernel().schedlock);
    // The list is moved out so that the loops below can walk it while droptask takes schedlock
    // itself.
    all.swap(registry().all);
  }
  for (auto& s : all)
    if (!s->process && s->live) droptask(s.get());
  std::vector<std::shared_ptr<taskstate>> keep;
  for (auto& s : all) {
    if (s->process && !s->ended) {
      keep.push_back(s);  // still running: its thread owns it
      continue;
    }
    if (!s->process && s.get() == current.ts.get()) continue;  // freed with the thread-local below
    freetaskrecord(s.get());
  }
  {
    std::lock_guard<std::mutex> g(kernel().schedlock);
    registry().all = keep;
    // With a new generation, currentstate in a surviving host thread adopts that thread afresh and
    // does not return a task whose record was deleted above.
    kernel().generation++;
    kernel().live = 0;
    kernel().waiting = 0;
    for (auto& s : keep) {
      // A kept process is carried into the new generation, so its thread goes on using its own
      // task.
      s->generation = kernel().generation;
      s->counted = false;
      s->live = true;
      kernel().live++;
    }
  }
  if (current.ts) {
    freetaskrecord(current.ts.get());
    current.ts.reset();
  }
  Forbid();
  NewList(&registry().tasks);
  for (auto& s : keep) AddTail(&registry().tasks, &s->task->tc_Node);
  Permit();
}

}  // namespace platform

using platform::kernel;
using platform::taskstate;

// ---- Forbid/Permit.
void Forbid() {
  auto& f = platform::forbid();
  std::unique_lock<std::mutex> g(f.m);
  auto me = std::this_thread::get_id();
  if (f.depth > 0 && f.owner == me) {
    f.depth++;
    return;
  }
  // The predicate covers spurious wakeups and another thread getting in first. The owner itself
  // never comes here, since its calls nest above.
  f.cv.wait(g, [&] { return f.depth == 0; });
  f.owner = me;
  f.depth = 1;
}

void Permit() {
  auto& f = platform::forbid();
  std::lock_guard<std::mutex> g(f.m);
  // A call from a thread that does not hold Forbid is ignored.
  if (f.depth == 0 || f.owner != std::this_thread::get_id()) return;
  if (--f.depth == 0) {
    f.owner = std::thread::id();
    f.cv.notify_one();
  }
}

// ---- Tasks.
Task* FindTask(CONST_STRPTR name) {
  if (!name) return platform::currentstate()->task;
  Task* found = nullptr;
  // Covers just the search. A caller that goes on to use the found task needs its own Forbid
  // around both steps, and this one then nests inside it.
  Forbid();
  Node* n = FindName(&platform::registry().tasks, name);
  if (n) found = reinterpret_cast<Task*>(n);
  Permit();
  return found;
}

BYTE SetTaskPri(Task* task, LONG priority) {
  if (!task) return 0;
  BYTE old = task->tc_Node.ln_Pri;
  // Clamped before narrowing: 200 becomes 127, where a bare cast would wrap to a negative
  // priority.
  task->tc_Node.ln_Pri = BYTE(std::clamp<LONG>(priority, -128, 127));
  return old;
}

// ---- Signals.
BYTE AllocSignal(LONG signalNum) {
  Task* t = FindTask(nullptr);
  if (platform::faultpoint("AllocSignal")) return -1;
  std::lock_guard<std::mutex> g(kernel().schedlock);
  if (signalNum < 0) {
    // Searches downwards, so a task with no allocations gets 31 and then 30.
    for (int b = 31; b >= 16; b--)
      if (!(t->tc_SigAlloc & (1u << b))) {
        signalNum = b;
        break;
      }
    if (signalNum < 0) return -1;
  } else if (signalNum > 31 || (t->tc_SigAlloc & (1u << signalNum))) {
    return -1;
  }
  t->tc_SigAlloc |= 1u << signalNum;
  // Drops an arrival left from an earlier use of the bit, which would otherwise end the first Wait
  // on it at once.
  t->tc_SigRecvd &= ~(1u << signalNum);
  return BYTE(signalNum);
}

void platform::freesignalof(Task* t, LONG signalNum) {
  if (!t || signalNum < 16 || signalNum > 31) return;  // -1 and the system's bits are not freed
  std::lock_guard<std::mutex> g(kernel().schedlock);
  t->tc_SigAlloc &= ~(1u << signalNum);
}

void FreeSignal(LONG signalNum) { platform::freesignalof(FindTask(nullptr), signalNum); }

ULONG SetSignal(ULONG newSignals, ULONG signalMask) {
  Task* t = FindTask(nullptr);
  std::lock_guard<std::mutex> g(kernel().schedlock);
  ULONG old = t->tc_SigRecvd;
  // Changes just the bits in signalMask. From 0x3000 with mask 0x1000 and no new signals, 0x2000
  // remains and 0x3000 is returned. A mask of 0 merely reads.
  t->tc_SigRecvd = (old & ~signalMask) | (newSignals & signalMask);
  return old;
}

void Signal(Task* task, ULONG signals) {
  if (!task) return;
  std::lock_guard<std::mutex> g(kernel().schedlock);
  task->tc_SigRecvd |= signals;
  taskstate* ts = task->tc_Private;
  // A task asleep for a semaphore or a process is not woken. The bit stays in tc_SigRecvd, where
  // its next waituntil finds it.
  if (ts && ts->waiting && task->tc_State == TS_WAIT && (task->tc_SigRecvd & task->tc_SigWait))
    platform::wake_locked(ts);
}

ULONG Wait(ULONG signalSet) {
  // No signal could end a wait on an empty set, so it returns at once.
  if (signalSet == 0) return 0;
  return platform::waituntil(UINT64_MAX, signalSet);
}

// ---- Semaphores.
void InitSemaphore(SignalSemaphore* s) {
  if (!s) return;
  std::memset(s, 0, sizeof *s);
  s->ss_Link.ln_Type = NT_SIGNALSEM;
  NewMinList(&s->ss_WaitQueue);
  // The count is holds plus waiters minus one: -1 when free, 0 with one hold, 1 when a second task
  // queues.
  s->ss_QueueCount = -1;
}

void ObtainSemaphore(SignalSemaphore* s) {
  if (!s) return;
  taskstate* ts = platform::currentstate();
  Task* me = ts->task;
  std::unique_lock<std::mutex> lk(kernel().schedlock);
  if (!s->ss_Owner || s->ss_Owner == me) {
    s->ss_Owner = me;
    s->ss_NestCount++;
    s->ss_QueueCount++;
    return;
  }
  // The request lives on this thread's stack. That works because the function does not return
  // before granted is set, and ReleaseSemaphore has unlinked the request by then.
  SemaphoreRequest req{};
  req.sr_Waiter = me;
  ts->granted = false;
  if (!s->ss_WaitQueue.mlh_TailPred) NewMinList(&s->ss_WaitQueue);  // a cleared record never initialised
  AddTailMinList(&s->ss_WaitQueue, &req.sr_Link);
  s->ss_QueueCount++;
  // schedlock is dropped before the Forbid lock is touched. The request is already queued, so a
  // grant may come in this gap; granted then stays true and the loop below does not sleep.
  lk.unlock();
  int held = platform::forbidrelease();
  lk.lock();
  while (!ts->granted) platform::blocktask_locked(lk, ts, UINT64_MAX);
  lk.unlock();
  platform::forbidreacquire(held);
}

// Shared requests are treated as exclusive ones, so two readers wait for each other.
void ObtainSemaphoreShared(SignalSemaphore* s) { ObtainSemaphore(s); }

ULONG AttemptSemaphore(SignalSemaphore* s) {
  if (!s) return FALSE;
  Task* me = FindTask(nullptr);
  std::lock_guard<std::mutex> g(kernel().schedlock);
  // Fails without queueing if another task owns the semaphore. The owner itself nests.
  if (s->ss_Owner && s->ss_Owner != me) return FALSE;
  s->ss_Owner = me;
  s->ss_NestCount++;
  s->ss_QueueCount++;
  return TRUE;
}

void ReleaseSemaphore(SignalSemaphore* s) {
  if (!s) return;
  Task* me = FindTask(nullptr);
  std::lock_guard<std::mutex> g(kernel().schedlock);
  if (s->ss_Owner != me || s->ss_NestCount <= 0) return;
  s->ss_QueueCount--;
  if (--s->ss_NestCount > 0) return;
  s->ss_Owner = nullptr;
  // Ownership passes straight to the longest-waiting task under the lock, so no other task can
  // take the semaphore before the woken one runs.
  if (MinNode* n = RemHeadMinList(&s->ss_WaitQueue)) {
    auto* req = reinterpret_cast<SemaphoreRequest*>(n);
    Task* next = req->sr_Waiter;
    s->ss_Owner = next;
    s->ss_NestCount = 1;
    taskstate* nts = next->tc_Private;
    nts->granted = true;
    platform::wake_locked(nts);
  }
}

namespace {
List& semaphorelist() {
  static List* l = [] {
    auto* list = new List;
    NewList(list);
    return list;
  }();
  return *l;
}
}  // namespace

void AddSemaphore(SignalSemaphore* s) {
  if (!s) return;
  // InitSemaphore clears the whole record, so the caller's name and priority are saved and put
  // back.
  CONST_STRPTR name = s->ss_Link.ln_Name;
  BYTE pri = s->ss_Link.ln_Pri;
  InitSemaphore(s);
  s->ss_Link.ln_Name = name;
  s->ss_Link.ln_Pri = pri;
  Forbid();
  Enqueue(&semaphorelist(), &s->ss_Link);
  Permit();
}

void RemSemaphore(SignalSemaphore* s) {
  if (!s) return;
  Forbid();
  Remove(&s->ss_Link);
  s->ss_Link.ln_Succ = s->ss_Link.ln_Pred = nullptr;
  Permit();
}

SignalSemaphore* FindSemaphore(CONST_STRPTR name) {
  Forbid();
  auto* s = reinterpret_cast<SignalSemaphore*>(FindName(&semaphorelist(), name));
  Permit();
  return s;
}

// ---- Processes.
namespace {

struct threadstart {
  std::shared_ptr<taskstate> ts;
};

void* processthread(void* arg) {
  // The thread owns the start record from here on. CreateNewProc deletes it itself when no thread
  // was started.
  std::unique_ptr<threadstart> start(static_cast<threadstart*>(arg));
  std::shared_ptr<taskstate> ts = start->ts;
  platform::current.ts = ts;
  platform::setcurrentdir(ts->currentdirname);
  LONG code = -1;
  // An exception leaving the thread function would terminate the whole program, so it is turned
  // into exit code -1.
  try {
    code = ts->entry(ts->arg1, ts->arg2);
  } catch (...) {
    code = -1;
  }
  auto* p = reinterpret_cast<Process*>(ts->task);
  p->pr_ExitCode = code;
  // Off the task list first, so that FindTask+Signal under Forbid never sees an ended task.
  Forbid();
  if (p->pr_Task.tc_Node.ln_Succ) Remove(&p->pr_Task.tc_Node);
  p->pr_Task.tc_Node.ln_Succ = p->pr_Task.tc_Node.ln_Pred = nullptr;
  p->pr_Task.tc_State = TS_REMOVED;
  Permit();
  {
    std::lock_guard<std::mutex> g(kernel().schedlock);
    // Written together with ended under schedlock; waitprocess reads the code once it has seen
    // ended.
    ts->exitcode = code;
    ts->ended = true;
    if (ts->counted) kernel().waiting--;
    ts->counted = false;
    if (ts->live) kernel().live--;
    ts->live = false;
    for (auto& s : platform::registry().all)
      if (s->joining == ts.get()) platform::wake_locked(s.get());
    kernel().tickercv.notify_all();
  }
  platform::current.ts.reset();
  return nullptr;
}

}  // namespace

Process* CreateNewProc(const TagItem* tags) {
  auto entry = reinterpret_cast<LONG (*)(APTR, APTR)>(GetTagData(NP_Entry, 0, tags));
  if (!entry) return nullptr;
  auto name = reinterpret_cast<CONST_STRPTR>(GetTagData(NP_Name, 0, tags));
  APTR arg1 = reinterpret_cast<APTR>(GetTagData(NP_Arg1, 0, tags));
  APTR arg2 = reinterpret_cast<APTR>(GetTagData(NP_Arg2, 0, tags));
  LONG priority = LONG(GetTagData(NP_Priority, 0, tags));
  // NP_PPCStackSize wins if both stack tags are given.
  ULONG stacksize = ULONG(GetTagData(NP_PPCStackSize, GetTagData(NP_StackSize, 0, tags), tags));
  bool cli = GetTagData(NP_Cli, FALSE, tags) != 0;
  auto commandname = reinterpret_cast<CONST_STRPTR>(GetTagData(NP_CommandName, 0, tags));
  APTR userdata = reinterpret_cast<APTR>(GetTagData(NP_UserData, 0, tags));
  // Presence is checked apart from the value, so an explicit null context is kept while a missing
  // tag inherits the starter's.
  bool contextgiven = FindTagItem(NP_Context, tags) != nullptr;
  APTR context = reinterpret_cast<APTR>(GetTagData(NP_Context, 0, tags));
  BPTR in = GetTagData(NP_Input, 0, tags), out = GetTagData(NP_Output, 0, tags), err = GetTagData(NP_Error, 0, tags);
  BPTR currentdir = GetTagData(NP_CurrentDir, 0, tags), homedir = GetTagData(NP_HomeDir, 0, tags);
  APTR windowptr = reinterpret_cast<APTR>(GetTagData(NP_WindowPtr, 0, tags));
  taskstate* starter = platform::currentstate();
  if (platform::faultpoint("CreateNewProc")) return nullptr;
  std::shared_ptr<taskstate> ts = platform::maketask(true);
  auto* p = reinterpret_cast<Process*>(ts->task);
  // The name is copied into the task state and ln_Name points at that copy, so the caller's string
  // need not outlive the call.
  ts->name = name ? name : "New Process";
  p->pr_Task.tc_Node.ln_Name = ts->name.c_str();
  p->pr_Task.tc_Node.ln_Pri = BYTE(std::clamp<LONG>(priority, -128, 127));
  p->pr_Task.tc_UserData = userdata;
  p->pr_Task.tc_Context = contextgiven ? context : starter->task->tc_Context;
  p->pr_Task.tc_SigAlloc |= 1u << SIGB_DOS;
  p->pr_MsgPort.mp_Node.ln_Type = NT_MSGPORT;
  p->pr_MsgPort.mp_Flags = PA_SIGNAL;
  p->pr_MsgPort.mp_SigBit = SIGB_DOS;
  p->pr_MsgPort.mp_SigTask = &p->pr_Task;
  NewList(&p->pr_MsgPort.mp_MsgList);
  p->pr_CIS = in;
  p->pr_COS = out;
  p->pr_CES = err;
  p->pr_CurrentDir = currentdir;
  p->pr_HomeDir = homedir;
  p->pr_WindowPtr = windowptr;
  p->pr_StackSize = stacksize ? stacksize : 16000;
  // Read here, in the starter's thread; processthread applies it in the new one.
  ts->currentdirname = platform::currentdir();
  if (cli) {
    std::string cmd = commandname ? commandname : "";
    if (cmd.size() > 255) cmd.resize(255);
    // Stored with a leading length byte: "dir" becomes 3, d, i, r. The cut at 255 makes the length
    // fit that byte.
    ts->commandname = std::string(1, char(cmd.size())) + cmd;
    ts->cli.cli_CommandName = MKBADDR(ts->commandname.data());
    ts->cli.cli_DefaultStack = LONG(p->pr_StackSize / 4);
    p->pr_CLI = MKBADDR(&ts->cli);
  }
  ts->entry = entry;
  ts->arg1 = arg1;
  ts->arg2 = arg2;

  platform::addtask(ts);  // counted before the thread runs, so autoadvance waits for it
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The host stack is four times the requested size but at least 1 MiB: the default 16000 gives
  // 64000, which is raised to 1048576.
  size_t stack = std::max<size_t>(size_t(p->pr_StackSize) * 4, 1u << 20);
  pthread_attr_setstacksize(&attr, stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  auto* start = new threadstart{ts};
  int rc = pthread_create(&thread, &attr, processthread, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    platform::droptask(ts.get());
    std::lock_guard<std::mutex> g(kernel().schedlock);
    // Marked as ended so that runningprocesses and shutdown do not wait for it. The record stays
    // registered until tasks_shutdown frees it.
    ts->ended = true;
    return nullptr;
  }
  return p;
}

Process* CreateNewProcTags(ULONG tag, ...) {
  std::vector<TagItem> tags;
  va_list ap;
  va_start(ap, tag);
  for (ULONG t = tag; t != TAG_DONE; t = va_arg(ap, ULONG)) {
    // The data is read at pointer width, so callers must pass each value as an IPTR and not as a
    // plain int.
    IPTR data = va_arg(ap, IPTR);
    tags.push_back(TagItem{t, data});
    // TAG_MORE carries a pointer to a further list and so ends the arguments here without a
    // TAG_DONE.
    if (t == TAG_MORE) break;
  }
  va_end(ap);
  tags.push_back(TagItem{TAG_DONE, 0});
  return CreateNewProc(tags.data());
}
