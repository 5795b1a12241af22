// Replaces the program's operator new and delete (all the unaligned forms, so that every pair
// stays matched under the sanitizers) with malloc and free plus a count of the bytes held.
#include "tests/platform/datatypes/allocmeter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> held{0}, top{0}, base{0};

void* take(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) return nullptr;
  const int64_t size = int64_t(malloc_usable_size(p));
  const int64_t now = held.fetch_add(size) + size;
  int64_t t = top.load();
  while (now > t && !top.compare_exchange_weak(t, now)) {
  }
  return p;
}

void give(void* p) {
  if (!p) return;
  held.fetch_sub(int64_t(malloc_usable_size(p)));
  std::free(p);
}

}  // namespace

namespace allocmeter {

void reset() {
  base = held.load();
  top = base.load();
}

uint64_t peak() { return uint64_t(top.load() - base.load()); }

}  // namespace allocmeter

void* operator new(size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return take(n); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
