#include "imaging/pngencode.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "frame/errorcode.h"
#include "imaging/imagememory.h"
#include "platform/exec/faults.h"
#include "platform/zlib/zlib.h"

using imaging::imagealloc;
using imaging::imagefree;

namespace {

constexpr LONG maxside = 32767;

inline void put32(UBYTE* p, uint32_t v) {
  p[0] = UBYTE(v >> 24);
  p[1] = UBYTE(v >> 16);
  p[2] = UBYTE(v >> 8);
  p[3] = UBYTE(v);
}

// Writes length, type and data (already at p + 8) and the CRC; returns the bytes written.
size_t closechunk(UBYTE* p, const char* type, size_t datalength) {
  put32(p, uint32_t(datalength));
  std::memcpy(p + 4, type, 4);
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes at most 4 GiB a call; chunks stay below 2^31.
  crc = crc32(crc, p + 4, uInt(datalength + 4));
  put32(p + 8 + datalength, uint32_t(crc));
  return datalength + 12;
}

// Rows of filter byte 0 and R, G, B (, A) bytes. Four planes that are the bytes of native
// ARGB words (what pngargb gives) are read a word at a time.
void fillraw(UBYTE* raw, LONG width, LONG height, const UBYTE* red, const UBYTE* green, const UBYTE* blue,
             const UBYTE* alpha, LONG step) {
  // Only with alpha: then all four bytes of every word are channel bytes the caller gave.
  const bool little = std::endian::native == std::endian::little;
  const UBYTE* word = little ? blue : alpha;
  const bool words = alpha && step == 4 &&
                     (little ? (green == blue + 1 && red == blue + 2 && alpha == blue + 3)
                             : (red == alpha + 1 && green == alpha + 2 && blue == alpha + 3));
  UBYTE* r = raw;
  uint64_t at = 0;  // channel offset of the current pixel, in 64 bits
  for (LONG y = 0; y < height; y++) {
    *r++ = 0;  // filter None
    if (words) {
      const UBYTE* row = word + at;
      for (LONG x = 0; x < width; x++) {
        uint32_t v;
        std::memcpy(&v, row + 4 * int64_t(x), 4);
        const uint32_t rgba = (v << 8) | (v >> 24);  // 0xRRGGBBAA
        const uint32_t out = little ? __builtin_bswap32(rgba) : rgba;
        std::memcpy(r + 4 * int64_t(x), &out, 4);
      }
      r += 4 * int64_t(width);
      at += uint64_t(width) * 4;
    } else if (alpha) {
      for (LONG x = 0; x < width; x++, at += step, r += 4) {
        r[0] = red[at];
        r[1] = green[at];
        r[2] = blue[at];
        r[3] = alpha[at];
      }
    } else {
      for (LONG x = 0; x < width; x++, at += step, r += 3) {
        r[0] = red[at];
        r[1] = green[at];
        r[2] = blue[at];
      }
    }
  }
}

}  // namespace

namespace imaging {

UBYTE* pngencodechunked(LONG width, LONG height, const UBYTE* red, const UBYTE* green, const UBYTE* blue,
                        const UBYTE* alpha, LONG step, LONG level, LONG transparent, size_t* length, ULONG* error,
                        uint64_t maxchunk) {
  ULONG code = 0;
  UBYTE* raw = nullptr;
  UBYTE* out = nullptr;
  size_t written = 0;
  Library* zbase = nullptr;  // open only for this call
  if (length) *length = 0;
  try {
    if (width < 1 || height < 1 || width > maxside || height > maxside || !red || !green || !blue || step < 1 ||
        maxchunk < 1 || maxchunk > 0x7FFFFFFF)
      raisecode(errorcode("CODC"));
    if (!(zbase = openzlib())) raisecode(errorcode("LIB"));

    const int channels = alpha ? 4 : 3;
    const uint64_t rowbytes = uint64_t(width) * channels + 1;
    const uint64_t rawsize = rowbytes * uint64_t(height);
    raw = static_cast<UBYTE*>(imagealloc(rawsize, false, "AllocVec"));
    if (!raw) raisecode(errorcode("MEM"));
    fillraw(raw, width, height, red, green, blue, alpha, step);

    // Room for the stream however badly it compresses, plus the fixed chunks and one chunk
    // frame for every piece of a split IDAT.
    const uint64_t bound = compressBound(uLong(rawsize));
    const uint64_t pieces = bound / maxchunk + 1;
    const uint64_t outsize = 8 + 25 + 18 + bound + pieces * 12 + 12;
    out = static_cast<UBYTE*>(imagealloc(outsize, false, "AllocVec"));
    if (!out) raisecode(errorcode("MEM"));

    static constexpr UBYTE signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::memcpy(out, signature, 8);
    written = 8;
    UBYTE* ihdr = out + written + 8;
    put32(ihdr, uint32_t(width));
    put32(ihdr + 4, uint32_t(height));
    ihdr[8] = 8;
    ihdr[9] = alpha ? 6 : 2;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    written += closechunk(out + written, "IHDR", 13);

    if (transparent >= 0 && !alpha) {  // the format allows a transparent colour only without alpha
      UBYTE* t = out + written + 8;
      const UBYTE rgb[3] = {UBYTE(transparent >> 16), UBYTE(transparent >> 8), UBYTE(transparent)};
      for (int i = 0; i < 3; i++) {
        t[2 * i] = 0;
        t[2 * i + 1] = rgb[i];
      }
      written += closechunk(out + written, "tRNS", 6);
    }

    // Compress behind the first IDAT frame, then open up the frames of further pieces from
    // the back so that no byte is moved twice.
    UBYTE* idat = out + written;
    uLongf zlength = uLongf(outsize - written - pieces * 12 - 12);
    int z = compress2(idat + 8, &zlength, raw, uLong(rawsize), level);
    imagefree(raw);
    raw = nullptr;
    if (z == Z_MEM_ERROR) raisecode(errorcode("MEM"));
    if (z != Z_OK) raisecode(errorcode("CODC"));
    const uint64_t stream = zlength;
    const uint64_t count = stream == 0 ? 1 : (stream + maxchunk - 1) / maxchunk;
    for (uint64_t i = count; i-- > 1;) {
      const uint64_t offset = i * maxchunk, size = std::min<uint64_t>(maxchunk, stream - offset);
      std::memmove(idat + offset + 12 * i + 8, idat + 8 + offset, size);
    }
    for (uint64_t i = 0; i < count; i++) {
      const uint64_t offset = i * maxchunk, size = std::min<uint64_t>(maxchunk, stream - offset);
      written += closechunk(idat + offset + 12 * i, "IDAT", size_t(size));
    }
    written += closechunk(out + written, "IEND", 0);
  } catch (const raisederror& e) {
    code = e.code;
  }
  imagefree(raw);
  if (zbase) CloseLibrary(zbase);
  if (code) {
    imagefree(out);
    if (error) *error = code;
    return nullptr;
  }
  if (error) *error = 0;
  if (length) *length = written;
  return out;
}

}  // namespace imaging

UBYTE* pngencode(LONG width, LONG height, const UBYTE* red, const UBYTE* green, const UBYTE* blue, const UBYTE* alpha,
                 LONG step, LONG level, LONG transparent, size_t* length, ULONG* error) {
  return imaging::pngencodechunked(width, height, red, green, blue, alpha, step, level, transparent, length, error,
                                   0x7FFFFFFF);
}

void pngfree(UBYTE* buffer) { imagefree(buffer); }
