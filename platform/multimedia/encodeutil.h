// Pieces shared by the encoders.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/multimedia/imageencode.h"

namespace platform::encutil {

constexpr uint32_t maxside = 32767;
constexpr uint64_t maxoutput = uint64_t(1) << 32;  // no format here can say more

// Reserves room under the fault point; false when memory is refused.
bool reserve(std::vector<uint8_t>& v, uint64_t n);

inline void put32(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v >> 24)), o.push_back(uint8_t(v >> 16)), o.push_back(uint8_t(v >> 8)), o.push_back(uint8_t(v));
}
inline void put16(std::vector<uint8_t>& o, uint32_t v) { o.push_back(uint8_t(v >> 8)), o.push_back(uint8_t(v)); }

// ByteRun1 (PackBits) of one row, appended to `out`.
void packbyterun1(const uint8_t* src, size_t n, std::vector<uint8_t>& out);

// A row of ARGB words as bytes R,G,B,A (alpha) or R,G,B.
inline void rowbytes(const uint32_t* px, uint32_t w, bool alpha, uint8_t* dst) {
  for (uint32_t x = 0; x < w; x++) {
    uint32_t p = px[x];
    *dst++ = uint8_t(p >> 16), *dst++ = uint8_t(p >> 8), *dst++ = uint8_t(p);
    if (alpha) *dst++ = uint8_t(p >> 24);
  }
}

encodeerror encodepng(const uint32_t* px, uint32_t w, uint32_t h, int level, std::vector<uint8_t>& out);
encodeerror encodejpeg(const uint32_t* px, uint32_t w, uint32_t h, int quality, std::vector<uint8_t>& out);
encodeerror encodetiff(const uint32_t* px, uint32_t w, uint32_t h, int compression, std::vector<uint8_t>& out);

}  // namespace platform::encutil
