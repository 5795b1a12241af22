#include "imaging/scratchmem.h"

#include <cstdlib>
#include <limits>

#include "platform/exec/faults.h"

void* scratchalloc(uint64_t count, uint64_t elementsize) {
  if (count == 0 || elementsize == 0) return nullptr;
  // Half the address space at most: no size_t or ptrdiff_t arithmetic on the block can wrap.
  const uint64_t limit = uint64_t(std::numeric_limits<std::ptrdiff_t>::max()) / 2;
  if (count > limit / elementsize) return nullptr;
  if (platform::faultpoint("ImagingAlloc")) return nullptr;
  return std::calloc(size_t(count), size_t(elementsize));
}

void scratchfree(void* block) { std::free(block); }
