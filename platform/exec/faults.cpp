/*
 * Keeps a process-wide table of named points, each with a call counter and a threshold, behind one
 * mutex. Arming writes an entry and raises an atomic flag; faultpoint reads that flag first and
 * takes the mutex only when it is set. Disarming the last entry lowers the flag again.
 */
#include "platform/exec/faults.h"

#include <atomic>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct armedpoint {
  uint64_t calls = 0;
  uint64_t failat = 0;  // 0: never
  bool onward = false;
};

struct faulttable {
  std::mutex lock;
  std::map<std::string, armedpoint, std::less<>> points;
  std::atomic<bool> any{false};
};

faulttable& table() {
  static faulttable t;
  return t;
}

}  // namespace

bool faultpoint(const char* name) {
  faulttable& t = table();
  if (!t.any.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.points.find(std::string_view(name));
  if (it == t.points.end()) return false;
  armedpoint& p = it->second;
  // Counted before the comparison, so the first call after arming is number 1: with failat 3,
  // calls 1 and 2 pass and call 3 fails.
  p.calls++;
  if (p.failat == 0) return false;
  if (p.onward) return p.calls >= p.failat;
  return p.calls == p.failat;
}

static void arm(const std::string& name, uint64_t n, bool onward) {
  faulttable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // Arming again replaces the whole entry, so its count restarts at 0.
  t.points[name] = armedpoint{0, n, onward};
  t.any.store(true, std::memory_order_release);
}

void failnth(const std::string& name, uint64_t n) { arm(name, n, false); }
void failfrom(const std::string& name, uint64_t n) { arm(name, n, true); }

void failnever(const std::string& name) {
  faulttable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  t.points.erase(name);
  t.any.store(!t.points.empty(), std::memory_order_release);
}

void clearfaults() {
  faulttable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  t.points.clear();
  t.any.store(false, std::memory_order_release);
}

uint64_t faultcount(const std::string& name) {
  faulttable& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.points.find(name);
  return it == t.points.end() ? 0 : it->second.calls;
}

}  // namespace platform
