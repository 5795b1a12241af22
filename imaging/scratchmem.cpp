#include "imaging/scratchmem.h"

#include "imaging/imagememory.h"

void* scratchalloc(uint64_t count, uint64_t elementsize) {
  if (count == 0 || elementsize == 0) return nullptr;
  if (count > UINT64_MAX / elementsize) return nullptr;
  return imaging::imagealloc(count * elementsize, true, "AllocVec");
}

void scratchfree(void* block) { imaging::imagefree(block); }
