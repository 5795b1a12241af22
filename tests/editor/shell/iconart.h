// The editor's icon strip as drawn by our own code (see iconart.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace iconart {
constexpr int STRIPWIDTH = 1464, STRIPHEIGHT = 48;
// 1464 x 48 native ARGB pixels, the same on every run.
std::vector<uint32_t> drawiconstrip();
}  // namespace iconart
