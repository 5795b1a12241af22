/*
 * Heap blocks for the imaging code: scratchalloc works out a byte count and hands it to
 * imagealloc, which makes the actual request.
 */
#include "imaging/imagememory.h"

#include <cstdlib>

#include "platform/exec/faults.h"

namespace imaging {

void* imagealloc(uint64_t bytes, bool clear, const char* faultname) {
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  if (faultname && platform::faultpoint(faultname)) return nullptr;
  return clear ? std::calloc(1, size_t(bytes)) : std::malloc(size_t(bytes));
}

void imagefree(void* memory) { std::free(memory); }

}  // namespace imaging

void* scratchalloc(uint64_t count, uint64_t elementsize) {
  if (count == 0 || elementsize == 0) return nullptr;
  // Dividing tests the product before it can wrap; the zero check above keeps the divisor valid.
  if (count > UINT64_MAX / elementsize) return nullptr;
  return imaging::imagealloc(count * elementsize, true, "AllocVec");
}
