// The format-text parser, the dispatch, and our own writers for IFF ILBM, IFF DEEP,
// SunRaster and raw pixels.
#include "platform/multimedia/imageencode.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/exec/faults.h"
#include "platform/multimedia/encodeutil.h"

namespace platform {

const char* encodeerrorname(encodeerror e) {
  switch (e) {
    case encodeerror::none: return "none";
    case encodeerror::badsize: return "bad size";
    case encodeerror::nomemory: return "no memory";
    case encodeerror::codec: return "codec failure";
  }
  return "?";
}

namespace {

// Only `a` is folded to upper case, so `b` must be given in capitals or it can never match.
bool sameword(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (std::toupper(uint8_t(a[i])) != b[i]) return false;
  return true;
}

// A decimal number without sign or junk, within [lo, hi].
bool number(std::string_view v, int lo, int hi, int& out) {
  // Nine digits at most keep n below 1000000000, so the sum cannot overflow an int. Leading zeros
  // pass: "007" gives 7.
  if (v.empty() || v.size() > 9) return false;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < lo || n > hi) return false;
  out = n;
  return true;
}

// The index here is cast to rawformat by the parser and picks the row of `orders` in raw(), so all
// three must keep the same order.
const char* const rawnames[] = {"RGB24", "BGR24", "ARGB32", "RGBA32", "ABGR32", "BGRA32"};

}  // namespace

// Reads a format name and at most one KEY=value word, as in "JPEG COMPRESSION=75". Letter case
// does not matter, but a space around '=' splits the word and is refused. The result is built in a
// local spec, so `out` is unchanged when parsing fails.
bool parseencoderspec(const char* text, encoderspec& out) {
  if (!text) return false;
  std::string_view s(text);
  auto next = [&](std::string_view& word) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return false;
    size_t e = s.find_first_of(" \t\r\n", b);
    word = s.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
    s = e == std::string_view::npos ? std::string_view() : s.substr(e);
    return true;
  };
  std::string_view name;
  if (!next(name)) return false;
  encoderspec spec;
  const char* key;
  if (sameword(name, "PNG")) spec.format = imageformat::png, spec.level = 6, key = "COMPRESSION";
  else if (sameword(name, "JPEG")) spec.format = imageformat::jpeg, spec.level = 90, key = "COMPRESSION";
  else if (sameword(name, "TIFF")) spec.format = imageformat::tiff, spec.level = 0, key = "COMPRESSION";
  else if (sameword(name, "IFFILBM")) spec.format = imageformat::ilbm, key = "BPP";
  else if (sameword(name, "IFFDEEP")) spec.format = imageformat::deep, key = "BPP";
  else if (sameword(name, "SUNRASTER")) spec.format = imageformat::sunraster, key = "BPP";
  else if (sameword(name, "RAWVIDEO")) spec.format = imageformat::raw, key = "FORMAT";
  else return false;
  bool seen = false;
  std::string_view pair;
  while (next(pair)) {
    size_t eq = pair.find('=');
    // Each format accepts one key only; a second pair fails even if it repeats the first.
    if (eq == std::string_view::npos || seen || !sameword(pair.substr(0, eq), key)) return false;
    seen = true;
    std::string_view v = pair.substr(eq + 1);
    switch (spec.format) {
      case imageformat::png: if (!number(v, 0, 9, spec.level)) return false; break;
      case imageformat::jpeg: if (!number(v, 1, 100, spec.level)) return false; break;
      case imageformat::tiff: if (!number(v, 0, 4, spec.level)) return false; break;
      case imageformat::raw: {
        bool found = false;
        for (int i = 0; i < 6; i++)
          if (sameword(v, rawnames[i])) spec.raw = rawformat(i), found = true;
        if (!found) return false;
        break;
      }
      default:
        // The range check alone would let 25 to 31 through, and the writers handle only 3 or 4
        // bytes per pixel.
        if (!number(v, 24, 32, spec.bpp) || (spec.bpp != 24 && spec.bpp != 32)) return false;
    }
  }
  out = spec;
  return true;
}

namespace encutil {

// Only capacity changes here, not size; the writers append with push_back afterwards. The limit is
// tested before the vector is asked, so an oversized request never reaches the allocator.
bool reserve(std::vector<uint8_t>& v, uint64_t n) {
  if (faultpoint("EncoderAlloc")) return false;
  if (n > maxoutput) return false;
  try {
    v.reserve(size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A run of 3 to 128 equal bytes becomes the count byte 1 - run and the value; other bytes are
// copied behind a count byte of length - 1. For A A A B C the output is FE A 01 B C. A pair stays
// in the literal, since coding it as a run would save nothing there.
void packbyterun1(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && src[i + run] == src[i]) run++;
    if (run >= 3) {
      out.push_back(uint8_t(int8_t(1 - int(run))));
      out.push_back(src[i]);
      i += run;
      continue;
    }
    // A literal stretch ends where a run of three begins.
    size_t start = i;
    // The first pass always advances: a run of three at `start` would have been taken above. So
    // the length is 1 to 128 and the count byte 0 to 127.
    while (i < n && i - start < 128) {
      if (i + 2 < n && src[i] == src[i + 1] && src[i] == src[i + 2]) break;
      i++;
    }
    out.push_back(uint8_t(i - start - 1));
    out.insert(out.end(), src + start, src + i);
  }
}

}  // namespace encutil

using namespace encutil;

namespace {

// Packs four characters with the first in the top byte, so put32 writes them in reading order:
// "FORM" is 0x464F524D.
constexpr uint32_t id(const char* s) { return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]); }

// Closes a chunk begun at `at` (its size field at at+4) and pads it to an even length.
void endchunk(std::vector<uint8_t>& o, size_t at) {
  // The size leaves out the 8 header bytes and the pad byte: 5 data bytes store 5, and one zero
  // follows.
  uint32_t n = uint32_t(o.size() - at - 8);
  for (int k = 0; k < 4; k++) o[at + 4 + k] = uint8_t(n >> (24 - 8 * k));
  if (n & 1) o.push_back(0);
}
size_t beginchunk(std::vector<uint8_t>& o, uint32_t chunkid) {
  size_t at = o.size();
  put32(o, chunkid);
  put32(o, 0);
  return at;
}

encodeerror ilbm(const uint32_t* px, uint32_t w, uint32_t h, int bpp, std::vector<uint8_t>& o) {
  uint64_t rowbytes = (uint64_t(w) + 15) / 16 * 2;
  // Each plane row can grow by one count byte per 128 literals. The bound keeps the 32-bit chunk
  // sizes from wrapping: 32767 x 32767 at 32 planes gives 4330486784 and is refused.
  uint64_t worst = 64 + uint64_t(bpp) * h * (rowbytes + rowbytes / 128 + 2);
  if (worst > 0xFFFFFFF0u) return encodeerror::badsize;
  // The smaller figure is an estimate, not a bound. The vector may still grow later, and
  // encodepixels catches a bad_alloc from that.
  if (!reserve(o, std::min<uint64_t>(worst, uint64_t(w) * h * 4 + 4096))) return encodeerror::nomemory;
  std::vector<uint8_t> plane;
  try {
    plane.resize(size_t(rowbytes));
  } catch (const std::bad_alloc&) {
    return encodeerror::nomemory;
  }
  put32(o, id("FORM"));
  put32(o, 0);
  put32(o, id("ILBM"));
  size_t bmhd = beginchunk(o, id("BMHD"));
  put16(o, w), put16(o, h), put16(o, 0), put16(o, 0);
  o.push_back(uint8_t(bpp)), o.push_back(0), o.push_back(1), o.push_back(0);  // planes, no mask, ByteRun1
  put16(o, 0);
  o.push_back(1), o.push_back(1);  // square pixels
  put16(o, w), put16(o, h);
  endchunk(o, bmhd);
  size_t body = beginchunk(o, id("BODY"));
  // Plane order per row: R0..R7, G0..G7, B0..B7, A0..A7 (bit 0 of each channel first).
  static const int channelshift[4] = {16, 8, 0, 24};
  for (uint32_t y = 0; y < h; y++) {
    const uint32_t* row = px + size_t(y) * w;
    for (int p = 0; p < bpp; p++) {
      // Plane 9, for example, takes channelshift[1] + 1 = 9, which is bit 1 of green.
      int shift = channelshift[p / 8] + p % 8;
      // The loop below only sets bits, so the last plane must be wiped first; this also keeps the
      // padding up to the 16-pixel boundary zero.
      std::fill(plane.begin(), plane.end(), 0);
      for (uint32_t x = 0; x < w; x++)
        if ((row[x] >> shift) & 1) plane[x >> 3] |= uint8_t(0x80 >> (x & 7));
      packbyterun1(plane.data(), plane.size(), o);
    }
  }
  endchunk(o, body);
  // Taken after endchunk, so the FORM size counts the pad byte of BODY as well.
  uint32_t form = uint32_t(o.size() - 8);
  for (int k = 0; k < 4; k++) o[4 + k] = uint8_t(form >> (24 - 8 * k));
  return encodeerror::none;
}

encodeerror deep(const uint32_t* px, uint32_t w, uint32_t h, int bpp, std::vector<uint8_t>& o) {
  uint32_t n = bpp / 8;
  // 64 covers all headers: 12 for FORM, 16 for DGBL, up to 28 for DPEL and 8 for DBOD. With 24
  // bits DPEL is 4 shorter, which leaves room for the pad byte.
  uint64_t total = 64 + uint64_t(w) * h * n;
  if (total > 0xFFFFFFF0u) return encodeerror::badsize;
  if (!reserve(o, total)) return encodeerror::nomemory;
  put32(o, id("FORM"));
  put32(o, 0);
  put32(o, id("DEEP"));
  size_t dgbl = beginchunk(o, id("DGBL"));
  put16(o, w), put16(o, h), put16(o, 0);  // no compression
  o.push_back(1), o.push_back(1);
  endchunk(o, dgbl);
  size_t dpel = beginchunk(o, id("DPEL"));
  put32(o, n);
  for (uint32_t e = 1; e <= n; e++) put16(o, e), put16(o, 8);  // RED 1, GREEN 2, BLUE 3, ALPHA 4
  endchunk(o, dpel);
  size_t dbod = beginchunk(o, id("DBOD"));
  for (size_t i = 0; i < size_t(w) * h; i++) {
    uint32_t p = px[i];
    o.push_back(uint8_t(p >> 16)), o.push_back(uint8_t(p >> 8)), o.push_back(uint8_t(p));
    if (n == 4) o.push_back(uint8_t(p >> 24));
  }
  endchunk(o, dbod);
  uint32_t form = uint32_t(o.size() - 8);
  for (int k = 0; k < 4; k++) o[4 + k] = uint8_t(form >> (24 - 8 * k));
  return encodeerror::none;
}

encodeerror sunraster(const uint32_t* px, uint32_t w, uint32_t h, int bpp, std::vector<uint8_t>& o) {
  // Rows are padded to an even length: 3 pixels at 24 bits take 9 bytes and are stored as 10. The
  // padding written after each row must agree with this, since `length` goes into the header
  // first.
  uint64_t rowbytes = (uint64_t(w) * (bpp / 8) + 1) & ~uint64_t(1);
  uint64_t length = rowbytes * h;
  if (length > 0xFFFFFFF0u - 32) return encodeerror::badsize;
  if (!reserve(o, 32 + length)) return encodeerror::nomemory;
  put32(o, 0x59A66A95), put32(o, w), put32(o, h), put32(o, uint32_t(bpp));
  put32(o, uint32_t(length)), put32(o, 3), put32(o, 0), put32(o, 0);  // type 3: RGB order
  for (uint32_t y = 0; y < h; y++) {
    size_t start = o.size();
    for (uint32_t x = 0; x < w; x++) {
      uint32_t p = px[size_t(y) * w + x];
      if (bpp == 32) o.push_back(uint8_t(p >> 24));
      o.push_back(uint8_t(p >> 16)), o.push_back(uint8_t(p >> 8)), o.push_back(uint8_t(p));
    }
    if ((o.size() - start) & 1) o.push_back(0);
  }
  return encodeerror::none;
}

encodeerror raw(const uint32_t* px, uint32_t w, uint32_t h, rawformat f, std::vector<uint8_t>& o) {
  // Byte order per pixel as shifts of the ARGB word.
  static const int orders[6][4] = {{16, 8, 0, -1}, {0, 8, 16, -1}, {24, 16, 8, 0}, {16, 8, 0, 24}, {24, 0, 8, 16}, {0, 8, 16, 24}};
  const int* ord = orders[int(f)];
  // A shift of -1 marks a three-byte format, and n then stops the loop before that entry is used.
  uint32_t n = ord[3] < 0 ? 3 : 4;
  if (!reserve(o, uint64_t(w) * h * n)) return encodeerror::nomemory;
  for (size_t i = 0; i < size_t(w) * h; i++)
    for (uint32_t k = 0; k < n; k++) o.push_back(uint8_t(px[i] >> ord[k]));
  return encodeerror::none;
}

}  // namespace

// Checks the spec again, because a caller may fill one without the parser. The side limit also
// lets width and height fit the 16-bit fields of the IFF headers. On any failure `out` comes back
// empty, so a partly written image is never passed on.
encodeerror encodepixels(const encoderspec& spec, const uint32_t* pixels, uint32_t width, uint32_t height,
                         std::vector<uint8_t>& out) {
  out.clear();
  if (!pixels || width == 0 || height == 0 || width > maxside || height > maxside) return encodeerror::badsize;
  bool deepbpp = spec.bpp == 24 || spec.bpp == 32;
  switch (spec.format) {
    case imageformat::png: if (spec.level < 0 || spec.level > 9) return encodeerror::codec; break;
    case imageformat::jpeg: if (spec.level < 1 || spec.level > 100) return encodeerror::codec; break;
    case imageformat::tiff: if (spec.level < 0 || spec.level > 4) return encodeerror::codec; break;
    case imageformat::raw: if (int(spec.raw) < 0 || int(spec.raw) > 5) return encodeerror::codec; break;
    default: if (!deepbpp) return encodeerror::codec;
  }
  encodeerror e;
  try {
    switch (spec.format) {
      case imageformat::png: e = encodepng(pixels, width, height, spec.level, out); break;
      case imageformat::jpeg: e = encodejpeg(pixels, width, height, spec.level, out); break;
      case imageformat::tiff: e = encodetiff(pixels, width, height, spec.level, out); break;
      case imageformat::ilbm: e = ilbm(pixels, width, height, spec.bpp, out); break;
      case imageformat::deep: e = deep(pixels, width, height, spec.bpp, out); break;
      case imageformat::sunraster: e = sunraster(pixels, width, height, spec.bpp, out); break;
      case imageformat::raw: e = raw(pixels, width, height, spec.raw, out); break;
      default: e = encodeerror::codec;
    }
  } catch (const std::bad_alloc&) {
    e = encodeerror::nomemory;
  }
  if (e != encodeerror::none) {
    out.clear();
    out.shrink_to_fit();
  }
  return e;
}

}  // namespace platform
