// Our BMP reader: core, version 3, 4 and 5 headers; 1/4/8 bits as palette pictures (plain,
// RLE4, RLE8), 16/24/32 bits as deep pictures (plain or bit fields).
#include <algorithm>

#include "platform/datatypes/decodeutil.h"
#include "platform/datatypes/picturedecode.h"

namespace platform {

using namespace dtutil;

namespace {

// Decodes a BMP file held in memory into either a palette picture (pens plus colours) or a deep
// picture of ARGB words. The entry point clears the output and hands over to bmp, which checks the
// headers and size limits before it allocates pixels. Depths up to 8 bits then go through the
// palette and either unrle or plain row unpacking, while 16, 24 and 32 bits go through one
// bitfield per channel. Each step reports a decodeerror, and finish empties the output on any
// failure, so a half-filled picture does not reach the caller.
struct bitfield {
  uint32_t mask = 0, shift = 0, bits = 0;
  // Finds the lowest set bit as shift, then the run of ones above it as bits: 0x03E0 gives shift
  // 5, bits 5. The test for 32 stops the scan when the run reaches the top bit, and a zero mask
  // leaves bits 0, which callers read as "no such channel".
  void set(uint32_t m) {
    mask = m;
    shift = bits = 0;
    if (!m) return;
    while (!((m >> shift) & 1)) shift++;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) bits++;
  }
  // Scales a channel to 0..255. Wider fields keep their top 8 bits; narrower ones are stretched so
  // that the maximum maps to 255: with 5 bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
  uint32_t get(uint32_t v) const {
    if (!bits) return 0;
    uint32_t x = (v & mask) >> shift;
    if (bits >= 8) return x >> (bits - 8);
    return x * 255 / ((1u << bits) - 1);
  }
};

enum { bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3, bi_alphabitfields = 6 };

// RLE8/RLE4 into `pens` (width*height), rows bottom-up as stored; pixels the stream skips keep
// pen 0. With no pens it only walks the stream, to find whether it is whole: a run, a delta, an
// end of line or an early end of the bitmap covers many pixels with a few bytes, so the picture's
// memory is taken only once the stream has shown it reaches the end.
decodeerror unrle(const uint8_t* src, size_t n, uint32_t bpp, uint32_t width, uint32_t height, uint8_t* pens) {
  uint64_t x = 0, y = 0;
  size_t i = 0;
  auto put = [&](uint32_t pen) {
    if (pens && x < width && y < height) pens[size_t((height - 1 - y) * width + x)] = uint8_t(pen);
    x++;
  };
  while (y < height) {
    if (i + 2 > n) return decodeerror::truncated;
    uint32_t count = src[i], value = src[i + 1];
    i += 2;
    if (count) {
      if (!pens) {
        x += std::min<uint64_t>(count, x < width ? width - x : 0);
        continue;
      }
      for (uint32_t k = 0; k < count && x < width; k++)
        put(bpp == 8 ? value : (k & 1 ? value & 15 : value >> 4));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0, y++;
    } else if (value == 1) {  // end of bitmap
      return decodeerror::none;
    } else if (value == 2) {  // delta
      if (i + 2 > n) return decodeerror::truncated;
      x += src[i], y += src[i + 1];
      i += 2;
    } else {  // absolute run of `value` pixels, padded to 16 bits
      size_t bytes = bpp == 8 ? value : (value + 1) / 2;
      if (i + bytes > n) return decodeerror::truncated;
      if (pens)
        for (uint32_t k = 0; k < value; k++)
          put(bpp == 8 ? src[i + k] : (k & 1 ? src[i + k / 2] & 15 : src[i + k / 2] >> 4));
      else
        x += value;
      i += bytes + (bytes & 1);
    }
  }
  return decodeerror::none;
}

decodeerror bmp(const uint8_t* d, size_t size, decodedpicture& out, const decodelimits& lim) {
  if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M') return size >= 2 && d[0] == 'B' && d[1] == 'M' ? decodeerror::truncated : decodeerror::unknownformat;
  uint64_t offset = le32(d + 10);
  uint32_t hsize = le32(d + 14);
  const uint8_t* h = d + 14;
  if (hsize != 12 && hsize != 40 && hsize != 52 && hsize != 56 && hsize != 64 && hsize != 108 && hsize != 124)
    return decodeerror::malformed;
  if (14 + uint64_t(hsize) > size) return decodeerror::truncated;
  int64_t w, hh;
  uint32_t planes, bpp, compression = bi_rgb, clrused = 0;
  if (hsize == 12) {
    w = le16(h + 4), hh = int16_t(le16(h + 6)), planes = le16(h + 8), bpp = le16(h + 10);
  } else {
    w = int32_t(le32(h + 4)), hh = int32_t(le32(h + 8)), planes = le16(h + 12), bpp = le16(h + 14);
    compression = le32(h + 16), clrused = le32(h + 32);
  }
  bool topdown = hh < 0;
  if (topdown) hh = -hh;
  if (w <= 0 || hh <= 0 || planes != 1) return decodeerror::malformed;
  if (decodeerror e = checkdims(uint64_t(w), uint64_t(hh), lim); e != decodeerror::none) return e;
  uint32_t width = uint32_t(w), height = uint32_t(hh);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return decodeerror::unsupported;
  if (compression == bi_rle8 && bpp != 8) return decodeerror::malformed;
  if (compression == bi_rle4 && bpp != 4) return decodeerror::malformed;
  if ((compression == bi_bitfields || compression == bi_alphabitfields) && bpp != 16 && bpp != 32) return decodeerror::malformed;
  if (compression != bi_rgb && compression != bi_rle8 && compression != bi_rle4 && compression != bi_bitfields &&
      compression != bi_alphabitfields)
    return decodeerror::unsupported;
  if (topdown && (compression == bi_rle8 || compression == bi_rle4)) return decodeerror::malformed;

  // Bit fields: in the header from version 4 on, after a version 3 header otherwise.
  uint64_t after = 14 + uint64_t(hsize);
  bitfield rf, gf, bf, af;
  if (compression == bi_bitfields || compression == bi_alphabitfields) {
    // A 52-byte header holds the colour masks but not the alpha one: alpha bit fields put it
    // in the four bytes after the header, which must be there.
    uint32_t masks[4] = {0, 0, 0, 0};
    const uint32_t wanted = compression == bi_alphabitfields || hsize >= 56 ? 4 : 3;
    const uint32_t inheader = hsize >= 56 ? 4 : hsize >= 52 ? 3 : 0;
    for (uint32_t i = 0; i < inheader; i++) masks[i] = le32(h + 40 + 4 * i);
    if (wanted > inheader) {
      uint64_t need = 4 * uint64_t(wanted - inheader);
      if (after + need > size) return decodeerror::truncated;
      for (uint32_t i = inheader; i < wanted; i++) masks[i] = le32(d + after + 4 * (i - inheader));
      after += need;
    }
    rf.set(masks[0]), gf.set(masks[1]), bf.set(masks[2]);
    if (wanted == 4) af.set(masks[3]);
    if (!rf.bits || !gf.bits || !bf.bits) return decodeerror::malformed;
  } else if (bpp == 16) {
    rf.set(0x7C00), gf.set(0x03E0), bf.set(0x001F);
  } else if (bpp >= 24) {
    rf.set(0xFF0000), gf.set(0xFF00), bf.set(0xFF);
  }

  if (offset >= size) return decodeerror::truncated;
  const uint8_t* pix = d + offset;
  uint64_t avail = size - offset;

  if (bpp <= 8) {
    uint32_t entry = hsize == 12 ? 3 : 4;
    uint64_t ncolors = clrused ? clrused : (1u << bpp);
    if (ncolors > 256) return decodeerror::malformed;
    // The palette sits between the header and the pixels; a shorter gap holds fewer entries.
    uint64_t room = offset > after ? (offset - after) / entry : 0;
    ncolors = std::min(ncolors, room);
    if (after + ncolors * entry > size) return decodeerror::truncated;
    // The pixels must be there before the picture's memory is taken.
    bool rle = compression == bi_rle8 || compression == bi_rle4;
    uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
    if (rle) {
      if (decodeerror e = unrle(pix, avail, bpp, width, height, nullptr); e != decodeerror::none) return e;
    } else if (stride * height > avail) {
      return decodeerror::truncated;
    }
    if (decodeerror e = makepalette(out, width, height, bpp, false); e != decodeerror::none) return e;
    for (uint64_t i = 0; i < ncolors; i++) {
      const uint8_t* c = d + after + i * entry;
      out.colors[i] = uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
    }
    out.numcolors = uint32_t(ncolors);
    if (rle) return unrle(pix, avail, bpp, width, height, out.pens.data());
    for (uint32_t y = 0; y < height; y++) {
      const uint8_t* row = pix + stride * (topdown ? y : height - 1 - y);
      uint8_t* dst = out.pens.data() + size_t(y) * width;
      for (uint32_t x = 0; x < width; x++) {
        uint32_t bitpos = x * bpp;
        dst[x] = uint8_t((row[bitpos >> 3] >> (8 - bpp - (bitpos & 7))) & ((1u << bpp) - 1));
      }
    }
    return decodeerror::none;
  }

  uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
  if (stride * height > avail) return decodeerror::truncated;
  if (decodeerror e = makedeep(out, width, height, af.bits ? 32 : 24, af.bits != 0); e != decodeerror::none) return e;
  uint32_t bytes = bpp / 8;
  for (uint32_t y = 0; y < height; y++) {
    const uint8_t* row = pix + stride * (topdown ? y : height - 1 - y);
    uint32_t* dst = out.argb.data() + size_t(y) * width;
    for (uint32_t x = 0; x < width; x++) {
      const uint8_t* p = row + size_t(x) * bytes;
      uint32_t v = bytes == 2 ? le16(p) : bytes == 3 ? uint32_t(p[0] | p[1] << 8 | p[2] << 16) : le32(p);
      dst[x] = argbpixel(af.bits ? af.get(v) : 255, rf.get(v), gf.get(v), bf.get(v));
    }
  }
  return decodeerror::none;
}

}  // namespace

decodeerror decodebmp(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  // Cleared before the null test, so an earlier picture never survives a failed call.
  out.clear();
  if (!data) return decodeerror::unknownformat;
  return finish(out, bmp(data, size, out, limits));
}

}  // namespace platform
