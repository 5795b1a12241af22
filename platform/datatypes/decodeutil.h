// Shared pieces of the decoders: size checks, capped allocation, big/little-endian reads.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/datatypes/picturedecode.h"
#include "platform/exec/faults.h"

namespace platform::dtutil {

// Width and height in range and the pixel count under the cap, all in 64 bits.
inline decodeerror checkdims(uint64_t w, uint64_t h, const decodelimits& lim) {
  if (w == 0 || h == 0) return decodeerror::malformed;
  if (w > lim.maxside || h > lim.maxside) return decodeerror::toolarge;
  if (w * h > lim.maxpixels) return decodeerror::toolarge;
  return decodeerror::none;
}

// Resizes a vector under the fault point; false when memory is refused.
template <class V>
bool allocate(V& v, uint64_t n, typename V::value_type fill = {}) {
  if (faultpoint("PictureAlloc")) return false;
  if (n > (uint64_t(1) << 34) / sizeof(typename V::value_type)) return false;
  try {
    v.assign(size_t(n), fill);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Grows a picture's buffer to at least `need` (of `total`) elements of `fill`, doubling so that
// rows arriving one by one cost linear time; the fault point is asked on the first growth only.
// The new buffer is exactly as large as asked (a plain resize may double past `total`).
template <class V>
bool growrows(V& v, uint64_t need, uint64_t total, bool first, typename V::value_type fill) {
  if (first && faultpoint("PictureAlloc")) return false;
  uint64_t n = std::min(total, std::max(need, uint64_t(v.size()) * 2));
  if (n > (uint64_t(1) << 34) / sizeof(typename V::value_type)) return false;
  try {
    v.reserve(size_t(n));
    v.resize(size_t(n), fill);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Gives a buffer's memory back (clear() keeps it).
template <class V>
void release(V& v) {
  V().swap(v);
}

// Sets up `out` as a deep picture with its pixel buffer.
inline decodeerror makedeep(decodedpicture& out, uint32_t w, uint32_t h, uint32_t depth, bool alpha) {
  out.clear();
  out.width = w;
  out.height = h;
  out.depth = depth;
  out.hasalpha = alpha;
  if (!allocate(out.argb, uint64_t(w) * h, 0xFF000000u)) {
    out.clear();
    return decodeerror::nomemory;
  }
  return decodeerror::none;
}

// Sets up `out` as a palette picture: 256 black registers, pens, and the mask when asked.
inline decodeerror makepalette(decodedpicture& out, uint32_t w, uint32_t h, uint32_t depth, bool withmask) {
  out.clear();
  out.width = w;
  out.height = h;
  out.depth = depth;
  out.palette = true;
  if (!allocate(out.colors, 256, 0u) || !allocate(out.pens, uint64_t(w) * h, uint8_t(0)) ||
      (withmask && !allocate(out.mask, uint64_t(w) * h, uint8_t(1)))) {
    out.clear();
    return decodeerror::nomemory;
  }
  return decodeerror::none;
}

inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }

inline uint32_t argbpixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Finishes a decode: on failure `out` is left empty.
inline decodeerror finish(decodedpicture& out, decodeerror e) {
  if (e != decodeerror::none) out.clear();
  return e;
}

}  // namespace platform::dtutil
