#include <cstring>
#include <vector>

#include "fuzz/decodefuzz.h"

namespace {

uint32_t crc32of(const uint8_t* p, size_t n) {
  static uint32_t table[256] = {};
  if (!table[1])
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

// Mutated chunks would nearly all fail their CRC and stop at the first chunk; the CRCs are
// made good first, so that the fuzzer's changes reach the chunks' contents and the pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> fixed(data, data + size);
  for (size_t at = 8; at + 12 <= size;) {
    uint64_t len = uint64_t(fixed[at]) << 24 | fixed[at + 1] << 16 | fixed[at + 2] << 8 | fixed[at + 3];
    if (at + 12 + len > size) break;
    uint32_t c = crc32of(fixed.data() + at + 4, size_t(len) + 4);
    for (int i = 0; i < 4; i++) fixed[at + 8 + len + i] = uint8_t(c >> (24 - 8 * i));
    at += 12 + size_t(len);
  }
  return fuzzdecode(platform::decodepng, fixed.data(), size);
}
