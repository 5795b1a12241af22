// Internal to the platform: the scheduler state shared by exec's tasks and the virtual clock.
// One lock (schedlock) guards every task's signal bits, the waiting accounting that the
// autoadvance clock reads, and the clock's event queue.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/exec/exec.h"

namespace platform {

struct taskstate {
  Task* task = nullptr;  // the record (a Process for processes)
  std::weak_ptr<taskstate> self;
  bool process = false;
  std::condition_variable cv;
  bool waiting = false;  // blocked in a wait that someone else ends
  int idledepth = 0;     // inside idle() scopes
  int idleforbid = 0;    // the Forbid depth the outermost idle() scope gave up
  bool counted = false;  // counted in kernel().waiting
  bool live = false;     // counted in kernel().live
  uint64_t waitserial = 0;
  bool timedout = false;
  bool granted = false;  // a semaphore was handed over
  taskstate* joining = nullptr;  // the process waitprocess waits for
  bool ended = false;    // the process's entry has returned
  LONG exitcode = 0;
  uint64_t generation = 0;
  std::string name;  // storage of ln_Name for processes
  std::string currentdirname;  // the starter's current directory, taken over at start
  std::string commandname;  // storage of the CLI's command name (length byte first)
  CommandLineInterface cli{};
  LONG (*entry)(APTR, APTR) = nullptr;
  APTR arg1 = nullptr, arg2 = nullptr;
};

struct kernelstate {
  std::mutex schedlock;
  std::condition_variable tickercv;
  int live = 0;     // tasks that count for the autoadvance clock
  int waiting = 0;  // of them, those waiting
  int holds = 0;    // clockhold()s
  uint64_t generation = 1;  // bumped at every boot and shutdown
};

kernelstate& kernel();

// Under schedlock: recount a task after its waiting/idle state changed, and wake the ticker.
void recount_locked(taskstate* ts);
// Under schedlock: ends a task's wait (signal, timeout, semaphore hand-over, join).
void wake_locked(taskstate* ts);
// The calling thread's task state, adopting the thread when needed.
taskstate* currentstate();
// Forbid given up across a sleep: the depth held by the calling thread (0 when none).
int forbidrelease();
void forbidreacquire(int depth);
// Blocks the current task (lk holds schedlock) until ts->waiting is cleared by someone, or
// the deadline (UINT64_MAX: none) passes. Returns false on timeout.
bool blocktask_locked(std::unique_lock<std::mutex>& lk, taskstate* ts, uint64_t deadline);

// Frees a signal bit of any task (a port deleted by another task than its owner).
void freesignalof(Task* task, LONG bit);
std::mutex& messagelock();
bool takefromport_locked(MsgPort* port, Message* message);

// The clock, under schedlock.
uint64_t now_locked();
uint64_t schedule_locked(uint64_t when, std::function<void()> fn);
bool cancel_locked(uint64_t id);
void clockreset();  // at boot and shutdown: drops every event, time back to 0

// Boot-time pieces of the other files.
void tasks_shutdown();     // Ctrl-C and join processes, drop adopted tasks
void libraries_shutdown(); // expunge libraries and devices, unload files
void ports_shutdown();     // forget the public port list
void serial_shutdown();
std::string findlibraryfile(const std::string& name);  // host path in LIBS:, "" when none

}  // namespace platform
