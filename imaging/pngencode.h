// PNG encoder: a complete PNG file image in memory from separate 8-bit channel planes, with
// zlib (compress2 at the caller's level, crc32). Chunks: IHDR, tRNS (only for an RGB file
// with a transparent colour), IDAT, IEND; 8 bits per channel, colour type 6 (RGBA) when an
// alpha plane is given, else 2 (RGB); every row filter 0 (None).
//
// Channels: each pointer is the channel's first byte; every channel advances `step` bytes per
// pixel and rows follow without gap. For a buffer of native 0xAARRGGBB words use pngargb()
// below, which picks the byte of each channel for this machine.
//
// Failure: NULL with *error set, nothing left allocated: "LIB" when zlib cannot be had,
// "MEM" when a buffer cannot be allocated, "CODC" for a width or height outside 1..32767,
// missing colour planes, a step below 1 or a compression that fails (an invalid level
// among others). Free the result with pngfree.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/exec/types.h"

UBYTE* pngencode(LONG width, LONG height, const UBYTE* red, const UBYTE* green, const UBYTE* blue, const UBYTE* alpha,
                 LONG step, LONG level, LONG transparent, size_t* length, ULONG* error);
void pngfree(UBYTE* buffer);

// The channel planes of a packed buffer of native ARGB words (step 4).
struct pngplanes {
  const UBYTE *red, *green, *blue, *alpha;
};
inline pngplanes pngargb(const uint32_t* pixels) {
  const auto* b = reinterpret_cast<const UBYTE*>(pixels);
  if constexpr (std::endian::native == std::endian::big) return {b + 1, b + 2, b + 3, b};
  return {b + 2, b + 1, b, b + 3};
}

namespace imaging {
// pngencode with the IDAT data split into chunks of at most maxchunk bytes (pngencode uses
// the format's limit of 2^31 - 1); exposed for the encoder's tests.
UBYTE* pngencodechunked(LONG width, LONG height, const UBYTE* red, const UBYTE* green, const UBYTE* blue,
                        const UBYTE* alpha, LONG step, LONG level, LONG transparent, size_t* length, ULONG* error,
                        uint64_t maxchunk);
}  // namespace imaging
