// The serial debug output: every KPutStr/kprintf text is kept in a capture that tests read and
// clear, passed to observers line by line, and mirrored to stderr when asked (boot option, or
// KESTREL_SERIAL=1 in the environment). Thread-safe; observers run in the writing thread, with
// no platform lock held, and must not write to the serial output themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

std::string serialtext();                 // everything written since the last clear
std::vector<std::string> seriallines();   // the same split into lines (a last unfinished line included)
void clearserial();
void setserialmirror(bool tostderr);

// Observers see each completed line (without its "\n"). The id removes one; shutdown removes
// them all (and clears the capture).
uint64_t addserialobserver(std::function<void(const std::string& line)> observer);
void removeserialobserver(uint64_t id);

}  // namespace platform
