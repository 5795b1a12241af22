// The bytes this test program holds through operator new, for tests that bound the memory a
// decode takes: reset() marks the level held now, peak() is the most held at once since then
// beyond that level. Every form of plain and array new and delete in the program goes through
// it (allocmeter.cpp replaces them), so a decoder's buffers are counted whatever it calls.
#pragma once

#include <cstdint>

namespace allocmeter {

void reset();
uint64_t peak();

}  // namespace allocmeter
