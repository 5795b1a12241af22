// The virtual clock. Its state and the event queue live under the scheduler lock, together
// with the task accounting that the autoadvance mode reads: "every task waits" and "jump to the
// next event" are decided in one step.
#include <chrono>
#include <ctime>
#include <map>
#include <thread>

#include "platform/exec/kernel.h"
#include "platform/timer/clock.h"

namespace platform {
namespace {

using steady = std::chrono::steady_clock;

struct event {
  uint64_t id;
  std::function<void()> fn;
};

struct clockstate {
  clockmode mode = clockmode::real;
  uint64_t offset = 0;        // the clock's value at `base` (real) or its value (manual, autoadvance)
  steady::time_point base = steady::now();
  int64_t wallbase = 0;       // walltime() at clock 0
  bool wallset = false;
  std::multimap<uint64_t, event> events;
  std::map<uint64_t, std::multimap<uint64_t, event>::iterator> byid;
  uint64_t nextid = 1;
  bool ticker = false;
  bool firing = false;  // an event runs outside the lock
};

clockstate& clk() {
  static clockstate* c = new clockstate;
  return *c;
}

uint64_t realnow_locked() {
  auto d = std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - clk().base).count();
  return clk().offset + uint64_t(d < 0 ? 0 : d);
}

// Microseconds since 1978-01-01 local time, from the host.
int64_t hostwall() {
  using namespace std::chrono;
  int64_t us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  int64_t gmtoff = local.tm_gmtoff;
  constexpr int64_t unixto1978 = 252460800;  // seconds from 1970-01-01 to 1978-01-01
  return us + (gmtoff - unixto1978) * 1000000;
}

bool shouldjump_locked() {
  kernelstate& k = kernel();
  return clk().mode == clockmode::autoadvance && !clk().events.empty() && k.holds == 0 && k.waiting >= k.live &&
         !clk().firing;
}

// Pops the earliest event when it is due now (or, jumping, at all); runs it with the lock
// released. Returns false when nothing ran.
bool fireone(std::unique_lock<std::mutex>& lk, uint64_t limit) {
  clockstate& c = clk();
  if (c.events.empty()) return false;
  auto it = c.events.begin();
  if (it->first > limit) return false;
  if (c.mode != clockmode::real && it->first > c.offset) c.offset = it->first;
  event ev = std::move(it->second);
  c.byid.erase(ev.id);
  c.events.erase(it);
  c.firing = true;
  lk.unlock();
  try {
    ev.fn();
  } catch (...) {
    // an event that throws is over; the clock goes on
  }
  lk.lock();
  c.firing = false;
  kernel().tickercv.notify_all();
  return true;
}

void tickerloop() {
  std::unique_lock<std::mutex> lk(kernel().schedlock);
  clockstate& c = clk();
  for (;;) {
    if (c.events.empty() || c.firing) {
      kernel().tickercv.wait(lk);
      continue;
    }
    if (c.mode == clockmode::real) {
      uint64_t due = c.events.begin()->first;
      uint64_t t = realnow_locked();
      if (due <= t) {
        fireone(lk, t);
        continue;
      }
      kernel().tickercv.wait_for(lk, std::chrono::microseconds(due - t));
      continue;
    }
    // manual and autoadvance: events already due fire at once; in autoadvance later ones
    // when every task waits.
    if (c.events.begin()->first <= c.offset) {
      fireone(lk, c.offset);
      continue;
    }
    if (shouldjump_locked()) {
      fireone(lk, UINT64_MAX);
      continue;
    }
    kernel().tickercv.wait(lk);
  }
}

void startticker_locked() {
  if (clk().ticker) return;
  clk().ticker = true;
  std::thread(tickerloop).detach();
}

}  // namespace

uint64_t now_locked() { return clk().mode == clockmode::real ? realnow_locked() : clk().offset; }

uint64_t schedule_locked(uint64_t when, std::function<void()> fn) {
  clockstate& c = clk();
  uint64_t id = c.nextid++;
  auto it = c.events.emplace(when, event{id, std::move(fn)});
  c.byid[id] = it;
  startticker_locked();
  kernel().tickercv.notify_all();
  return id;
}

bool cancel_locked(uint64_t id) {
  clockstate& c = clk();
  auto it = c.byid.find(id);
  if (it == c.byid.end()) return false;
  c.events.erase(it->second);
  c.byid.erase(it);
  return true;
}

void clockreset() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  clockstate& c = clk();
  c.events.clear();
  c.byid.clear();
  c.offset = 0;
  c.base = steady::now();
  c.wallset = false;
  kernel().tickercv.notify_all();
}

void setclockmode(clockmode mode) {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  clockstate& c = clk();
  uint64_t t = now_locked();
  c.mode = mode;
  c.offset = t;
  c.base = steady::now();
  kernel().tickercv.notify_all();
}

clockmode getclockmode() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  return clk().mode;
}

uint64_t now() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  return now_locked();
}

void advance(uint64_t microseconds) {
  std::unique_lock<std::mutex> lk(kernel().schedlock);
  clockstate& c = clk();
  if (c.mode == clockmode::real) return;
  uint64_t target = microseconds > UINT64_MAX - c.offset ? UINT64_MAX : c.offset + microseconds;
  for (;;) {
    kernel().tickercv.wait(lk, [&] { return !c.firing; });  // one event at a time, in time order
    if (!fireone(lk, target)) break;
  }
  if (c.offset < target) c.offset = target;
  kernel().tickercv.notify_all();
}

uint64_t nextwakeup() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  return clk().events.empty() ? UINT64_MAX : clk().events.begin()->first;
}

int64_t walltime() {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  clockstate& c = clk();
  if (!c.wallset) {
    c.wallbase = hostwall() - int64_t(now_locked());
    c.wallset = true;
  }
  return c.wallbase + int64_t(now_locked());
}

void setwalltime(int64_t microsecondsSince1978) {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  clockstate& c = clk();
  c.wallbase = microsecondsSince1978 - int64_t(now_locked());
  c.wallset = true;
}

uint64_t scheduleat(uint64_t when, std::function<void()> fn) {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  return schedule_locked(when, std::move(fn));
}

bool cancelevent(uint64_t id) {
  std::lock_guard<std::mutex> g(kernel().schedlock);
  return cancel_locked(id);
}

}  // namespace platform
