// Allocation for the imaging code: plain heap memory behind a named failure-injection point,
// so tests can fail any allocation; sizes are 64-bit and 0 bytes is a failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// NULL on failure or when the fault point fires; cleared when clear is true.
void* imagealloc(uint64_t bytes, bool clear, const char* faultname);
void imagefree(void* memory);

}  // namespace imaging
