// One libFuzzer entry per decoder family: decode, and on success walk the result so that
// a size the decoder got wrong shows up under ASan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/datatypes/picturedecode.h"

inline int fuzzdecode(platform::decodeerror (*decode)(const uint8_t*, size_t, platform::decodedpicture&,
                                                      const platform::decodelimits&),
                      const uint8_t* data, size_t size) {
  platform::decodelimits limits;
  limits.maxpixels = uint64_t(1) << 22;  // keep single runs fast; the caps themselves are tested
  platform::decodedpicture pic;
  if (decode(data, size, pic, limits) != platform::decodeerror::none) {
    if (!pic.argb.empty() || !pic.pens.empty()) __builtin_trap();  // a refusal leaves nothing behind
    return 0;
  }
  uint64_t n = uint64_t(pic.width) * pic.height;
  if (pic.palette ? pic.pens.size() != n || pic.colors.size() != 256 || (!pic.mask.empty() && pic.mask.size() != n)
                  : pic.argb.size() != n)
    __builtin_trap();
  volatile uint32_t sum = 0;
  for (uint32_t p : platform::pictureargb(pic)) sum = sum + p;
  return 0;
}
