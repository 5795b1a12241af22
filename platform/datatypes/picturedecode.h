// Picture decoders behind the datatypes picture class: a picture file held in memory becomes
// either a deep picture (native 0xAARRGGBB words) or a palette picture (colour registers,
// one pen per pixel, an optional 1-bit mask).
//
// Formats: PNG (libpng), JPEG (libjpeg-turbo), GIF (giflib, first frame), TIFF (libtiff,
// first directory), WebP (libwebp, still pictures), and our own readers for BMP, IFF ILBM
// (1-8 planes, EHB, HAM6/HAM8, 24 and 32 planes, mask plane or transparent colour,
// ByteRun1) and IFF DEEP (uncompressed or run-length, RGB/RGBA elements of 1-16 bits).
//
// Hardening: every size in a header is checked against the bytes present before it is used;
// width and height above the limit (32767) are refused, as are pictures whose pixel count
// passes `maxpixels`, and every size is computed in 64 bits first. A malformed, truncated
// or unsupported file gives an error code and leaves `out` empty; no decoder reads past
// `size` bytes. Allocations ask platform::faultpoint("PictureAlloc") first.
//
// Memory follows the data: PNG refuses rows its deflate stream cannot hold, JPEG takes rows as
// they arrive, GIF keeps the frame's rows as they decode (never more than its LZW data can give)
// and takes the screen's canvas only once the frame is whole, and a run-length BMP walks its
// stream to the end before it takes the pens. A small file can still describe a large picture
// (a small frame on a large screen, a run-length bitmap that ends early): it then gets it.
//
// Stateless and thread-safe: several tasks may decode at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

enum class decodeerror {
  none,
  unknownformat,  // not a picture format we read
  truncated,      // the data ends before the picture does
  malformed,      // a header or the compressed data is inconsistent
  toolarge,       // width, height or pixel count above the limits
  unsupported,    // a valid file using a variant we do not read (animation, CMYK TIFF codec...)
  nomemory,
};
const char* decodeerrorname(decodeerror e);

struct decodelimits {
  uint32_t maxside = 32767;
  uint64_t maxpixels = uint64_t(1) << 26;  // 64 Mpixel: 256 MiB of ARGB
};

struct decodedpicture {
  uint32_t width = 0, height = 0;
  uint32_t depth = 0;    // bits per pixel: 1..8 for palette pictures, 24 or 32 for deep ones
  bool palette = false;  // palette picture: colors/pens/mask; else argb
  bool hasalpha = false; // deep picture whose alpha channel carries information

  std::vector<uint32_t> argb;    // deep: width*height pixels 0xAARRGGBB, straight alpha

  std::vector<uint32_t> colors;  // palette: always 256 registers 0x00RRGGBB; unused ones black
  uint32_t numcolors = 0;        // palette: registers the file defined
  std::vector<uint8_t> pens;     // palette: width*height pens
  std::vector<uint8_t> mask;     // palette: empty, or width*height bytes, 1 = opaque, 0 = clear

  void clear() { *this = decodedpicture(); }
};

// Sniffs the format from the first bytes and runs its decoder.
decodeerror decodepicture(const uint8_t* data, size_t size, decodedpicture& out,
                          const decodelimits& limits = {});

decodeerror decodepng(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});
decodeerror decodejpeg(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});
decodeerror decodegif(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});
decodeerror decodetiff(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});
decodeerror decodebmp(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});
decodeerror decodewebp(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});
decodeerror decodeilbm(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});
decodeerror decodedeep(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits = {});

// The picture as width*height ARGB words, whatever its kind (what a READPIXELARRAY in ARGB
// answers): palette pens through the registers, opaque, then the mask applied.
std::vector<uint32_t> pictureargb(const decodedpicture& pic);

}  // namespace platform
