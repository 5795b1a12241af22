// Failure injection for tests. Every platform call that can fail for want of a resource
// (an allocation, a signal bit, a library or device open, a process start) asks
// faultpoint("Name") first and fails as it would for real when that returns true.
//
//   failnth("AllocVec", 3);        // the third AllocVec from now fails, the others succeed
//   failfrom("AllocBitMap", 1);    // every AllocBitMap from now on fails
//   failnever("AllocVec");         // disarm one point; clearfaults() disarms all
//
// Points are counted process-wide and are thread-safe. Unarmed points cost one atomic load.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// True when this call at the named point is to fail.
bool faultpoint(const char* name);

void failnth(const std::string& name, uint64_t n);  // the n-th call (1 = the next) fails once
void failfrom(const std::string& name, uint64_t n); // the n-th and every later call fails
void failnever(const std::string& name);
void clearfaults();

// How often a point has been asked since it was last armed or cleared (armed points only
// count; arm with failnth(name, 0) to count without failing).
uint64_t faultcount(const std::string& name);

}  // namespace platform
