// Image encoders behind the multimedia framework's encoder chain: a picture of native
// 0xAARRGGBB words (rows width words apart) becomes the bytes of a picture file.
//
// The encoder is chosen by a format text, the format name followed by KEY=VALUE
// pairs, as the save step writes them:
//   "PNG COMPRESSION=0..9"         zlib level; always RGBA, 8 bits per channel
//   "JPEG COMPRESSION=1..100"      the quality (higher is better); baseline JFIF, alpha dropped
//   "TIFF COMPRESSION=0..4"        none, PackBits, LZW, Deflate (tag 8), JPEG (tag 7);
//                                  RGBA with ExtraSamples 2 (unassociated), RGB for JPEG
//   "IFFILBM BPP=24|32"            FORM ILBM, ByteRun1, planes R0-7 G0-7 B0-7 [A0-7]
//   "IFFDEEP BPP=24|32"            FORM DEEP, uncompressed chunky R,G,B[,A], rows unpadded
//   "SUNRASTER BPP=24|32"          type 3 (RGB order; 32 bits as X=alpha,R,G,B), rows padded to 16 bits
//   "RAWVIDEO FORMAT=RGB24|BGR24|ARGB32|RGBA32|ABGR32|BGRA32"   headerless, no row padding
// Names and keys are matched without regard to case; an unknown name, an unknown key, a
// repeated key or a value out of range is refused (the chain reports "CODC"). A missing
// parameter takes the default: PNG 6, JPEG 90, TIFF none, 24 bits, ARGB32.
//
// Limits: width and height 1..32767; the output must fit the format's 32-bit sizes.
// Memory is asked for through platform::faultpoint("EncoderAlloc"). Stateless, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

enum class imageformat { png, jpeg, tiff, ilbm, deep, sunraster, raw };
enum class rawformat { rgb24, bgr24, argb32, rgba32, abgr32, bgra32 };

struct encoderspec {
  imageformat format = imageformat::png;
  int level = 6;   // PNG zlib level, JPEG quality, TIFF compression number (0..4)
  int bpp = 24;    // ILBM, DEEP, SunRaster: 24 or 32
  rawformat raw = rawformat::argb32;
};

// False when the text names no encoder we have or carries a bad parameter.
bool parseencoderspec(const char* text, encoderspec& out);

enum class encodeerror { none, badsize, nomemory, codec };
const char* encodeerrorname(encodeerror e);

// Encodes into `out` (replaced). On failure `out` is empty.
encodeerror encodepixels(const encoderspec& spec, const uint32_t* pixels, uint32_t width, uint32_t height,
                         std::vector<uint8_t>& out);

// The two PNG paths (the same file layout): libpng, and our own chunk writer over libdeflate.
// encodepixels uses ours, in strips (see pngencode.cpp).
encodeerror encodepnglibpng(const uint32_t* pixels, uint32_t width, uint32_t height, int level, std::vector<uint8_t>& out);
encodeerror encodepnglibdeflate(const uint32_t* pixels, uint32_t width, uint32_t height, int level, std::vector<uint8_t>& out);
// Our writer with the rows cut into `strips` strips (0: by size, at least 256 KB of filtered rows
// each and up to four per core), taken in turn by up to 16 threads, filtered and compressed in
// parallel and joined into one zlib stream; encodepnglibdeflate is one strip. Each strip takes
// its memory on its own thread; a refusal on any of them fails the file.
encodeerror encodepngstrips(const uint32_t* pixels, uint32_t width, uint32_t height, int level, unsigned strips,
                            std::vector<uint8_t>& out);

}  // namespace platform
