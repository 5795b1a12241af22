// Memory of the pixel routines (filler, rotation, blurs, discs): cleared heap blocks whose size
// is computed and checked in 64 bits before anything is allocated.
//
// scratchalloc returns NULL for a count or element size of 0, for a product that overflows or
// exceeds what the address space can hold, and when the allocation fails; it raises nothing.
// Tests make it fail through the fault point "ImagingAlloc". Blocks are freed with scratchfree
// (NULL is accepted); buffers the routines hand back to their caller are freed the same way.
#pragma once

#include <cstdint>

void* scratchalloc(uint64_t count, uint64_t elementsize);
void scratchfree(void* block);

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
