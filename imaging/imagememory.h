// The one allocator of the imaging code: heap memory behind a named failure-injection point,
// so tests can fail any allocation. Sizes are 64-bit and checked before anything is allocated.
//
// imagealloc(bytes, clear, faultname): NULL for 0 bytes, for more than the address space can
// hold, when the fault point fires and when the heap fails; it raises nothing. Pictures,
// scratch and encoder buffers ask the point "AllocVec"; the resampler's tables "CreatePool".
// scratchalloc(count, elementsize): a cleared block of count elements, count x size computed
// and checked in 64 bits (NULL for a zero count or size, an overflowing product, no memory);
// point "AllocVec". Every block, from either call, is freed with imagefree (alias scratchfree);
// NULL is accepted. Buffers the routines hand back to their callers are freed the same way.
//
// Plain heap rather than exec's AllocVec: that one takes 32-bit sizes and stops at 2 GiB, below
// what a 32767 x 32767 picture needs.
#pragma once

#include <cstdint>

namespace imaging {

void* imagealloc(uint64_t bytes, bool clear, const char* faultname);
void imagefree(void* memory);

}  // namespace imaging

void* scratchalloc(uint64_t count, uint64_t elementsize);
inline void scratchfree(void* block) { imaging::imagefree(block); }

// A block that frees itself at the end of a scope (the routines' scratch).
template <typename T>
class scratchblock {
 public:
  explicit scratchblock(uint64_t count) : p_(static_cast<T*>(scratchalloc(count, sizeof(T)))) {}
  ~scratchblock() { scratchfree(p_); }
  scratchblock(const scratchblock&) = delete;
  scratchblock& operator=(const scratchblock&) = delete;
  T* get() const { return p_; }
  T& operator[](uint64_t i) const { return p_[i]; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_;
};
