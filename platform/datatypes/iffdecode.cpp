// Our readers for the two IFF picture forms: ILBM (planar, palette or deep) and DEEP (chunky).
#include <algorithm>

#include "platform/datatypes/decodeutil.h"
#include "platform/datatypes/picturedecode.h"

namespace platform {

using namespace dtutil;

namespace {

// Reads the two IFF picture forms from memory, ILBM with its bitplanes and DEEP with its packed
// pixel elements. For both, iffform splits the file into chunks, the reader checks the header
// chunks and the size limits, and readbody copies or unpacks the body into a buffer of exactly the
// computed size. The pixel loops index that buffer without further bounds checks, so the size
// formula and the bit addressing must change together. ILBM yields a palette picture, or a deep
// one for 24 and 32 planes and for HAM; DEEP always yields a deep one.
struct chunk {
  uint32_t id = 0;
  // Points into the caller's file data, not a copy, so a chunk is usable only as long as that
  // buffer lives.
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // Tells a missing chunk from one that exists with size 0.
  bool present = false;
};

// Walks the chunks of a FORM of the given type; fails when a chunk claims more bytes than
// the file holds (a short final BODY is reported by the caller, which knows what it needs).
struct iffform {
  std::vector<chunk> chunks;
  decodeerror parse(const uint8_t* data, size_t size, uint32_t formtype) {
    // The length test comes first, as the two reads behind it need 12 bytes.
    if (size < 12 || be32(data) != MAKEID('F', 'O', 'R', 'M') || be32(data + 8) != formtype)
      return decodeerror::unknownformat;
    uint64_t formsize = be32(data + 4);
    // Bytes after the FORM are ignored, and a FORM that claims more than the file holds is cut to
    // the file.
    uint64_t end = std::min<uint64_t>(size, 8 + formsize);
    uint64_t at = 12;
    while (at + 8 <= end) {
      chunk c;
      c.id = be32(data + at);
      uint64_t n = be32(data + at + 4);
      c.data = data + at + 8;
      c.present = true;
      if (at + 8 + n > end) {
        // Only the last chunk may run short: keep what is there and let the reader decide.
        c.size = uint32_t(end - at - 8);
        // parse still succeeds here; the readers notice the loss by comparing c.size with what
        // they need.
        chunks.push_back(c);
        truncatedlast = true;
        break;
      }
      c.size = uint32_t(n);
      chunks.push_back(c);
      // Chunks start on even offsets: one with 5 data bytes advances by 8 + 5 + 1 = 14.
      at += 8 + n + (n & 1);
    }
    return decodeerror::none;
  }
  // With duplicates the first chunk in file order wins. A missing one comes back with present
  // false and a null pointer, so test present before touching data.
  chunk find(uint32_t id) const {
    for (const chunk& c : chunks)
      if (c.id == id) return c;
    return {};
  }
  bool truncatedlast = false;
  static constexpr uint32_t MAKEID(char a, char b, char c, char d) {
    // Same byte order as be32, so IDs compare directly with words read from the file. The uint8_t
    // casts keep a negative char from spreading its sign into the other bytes.
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
  }
};

constexpr uint32_t ID_BMHD = iffform::MAKEID('B', 'M', 'H', 'D');
constexpr uint32_t ID_CMAP = iffform::MAKEID('C', 'M', 'A', 'P');
constexpr uint32_t ID_CAMG = iffform::MAKEID('C', 'A', 'M', 'G');
constexpr uint32_t ID_BODY = iffform::MAKEID('B', 'O', 'D', 'Y');
constexpr uint32_t ID_DGBL = iffform::MAKEID('D', 'G', 'B', 'L');
constexpr uint32_t ID_DPEL = iffform::MAKEID('D', 'P', 'E', 'L');
constexpr uint32_t ID_DBOD = iffform::MAKEID('D', 'B', 'O', 'D');

// ByteRun1 into exactly `n` bytes of `dst`; runs may cross row ends. False when the source
// ends first.
bool unpackbyterun1(const uint8_t* src, size_t srcsize, uint8_t* dst, size_t n) {
  size_t in = 0, outn = 0;
  while (outn < n) {
    if (in >= srcsize) return false;
    // The control byte is signed: 2 copies the next 3 bytes, -2 (0xFE) repeats the next byte 1 + 2
    // = 3 times, and -128 does nothing.
    int8_t c = int8_t(src[in++]);
    if (c >= 0) {
      size_t len = size_t(c) + 1;
      // The whole literal run must be in the source, even if only part of it still fits the
      // output.
      if (in + len > srcsize) return false;
      len = std::min(len, n - outn);
      std::memcpy(dst + outn, src + in, len);
      in += size_t(c) + 1;
      outn += len;
    } else if (c != -128) {
      if (in >= srcsize) return false;
      // Clipping to the space left keeps an overlong last run from writing past dst.
      size_t len = std::min(size_t(1 - c), n - outn);
      std::memset(dst + outn, src[in++], len);
      outn += len;
    }
  }
  return true;
}

// Unpacks or copies a body of `n` bytes; the caller already checked n against the limits.
decodeerror readbody(const chunk& body, bool compressed, std::vector<uint8_t>& buf, uint64_t n) {
  if (!body.present) return decodeerror::malformed;
  if (!allocate(buf, n, uint8_t(0))) return decodeerror::nomemory;
  if (compressed) return unpackbyterun1(body.data, body.size, buf.data(), buf.size()) ? decodeerror::none : decodeerror::truncated;
  // A longer body is accepted and its extra bytes are ignored.
  if (body.size < n) return decodeerror::truncated;
  std::memcpy(buf.data(), body.data, n);
  return decodeerror::none;
}

decodeerror ilbm(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& lim) {
  iffform form;
  if (decodeerror e = form.parse(data, size, iffform::MAKEID('I', 'L', 'B', 'M')); e != decodeerror::none) return e;
  chunk bmhd = form.find(ID_BMHD);
  if (!bmhd.present || bmhd.size < 20) return bmhd.present ? decodeerror::truncated : decodeerror::malformed;
  uint32_t w = be16(bmhd.data), h = be16(bmhd.data + 2);
  uint32_t planes = bmhd.data[8], masking = bmhd.data[9], compression = bmhd.data[10];
  uint32_t transparent = be16(bmhd.data + 12);
  if (decodeerror e = checkdims(w, h, lim); e != decodeerror::none) return e;
  if (compression > 1) return decodeerror::unsupported;
  if (masking > 3) return decodeerror::malformed;
  uint32_t camg = 0;
  if (chunk c = form.find(ID_CAMG); c.present && c.size >= 4) camg = be32(c.data);
  // The HAM flag counts only with 6 or 8 planes; with other plane counts it is ignored and the
  // picture is read by its depth. HAM also takes precedence over the half-bright flag.
  bool ham = (camg & 0x800) && (planes == 6 || planes == 8);
  bool ehb = (camg & 0x80) && planes == 6 && !ham;
  bool deep = planes == 24 || planes == 32;
  if (planes == 0 || (planes > 8 && !deep)) return decodeerror::unsupported;

  // Each plane row is padded to 16 bits: 17 pixels take (17 + 15) / 16 * 2 = 4 bytes.
  uint64_t rowbytes = (uint64_t(w) + 15) / 16 * 2;
  bool hasmaskplane = masking == 1;
  // A mask plane is stored as one more plane row after the picture's planes in every line, so it
  // counts towards the body size and the row step.
  uint64_t rowplanes = planes + (hasmaskplane ? 1 : 0);
  uint64_t bodysize = rowbytes * rowplanes * h;
  std::vector<uint8_t> body;
  if (decodeerror e = readbody(form.find(ID_BODY), compression == 1, body, bodysize); e != decodeerror::none) return e;

  // Colour map: entries beyond what the file gives stay black; all-low-nibbles-zero maps
  // from 4-bit hardware are widened to the full range.
  uint32_t cmap[256] = {};
  uint32_t ncolors = 0;
  if (chunk c = form.find(ID_CMAP); c.present) {
    ncolors = std::min<uint32_t>(c.size / 3, 256);
    // One low nibble that is not zero anywhere in the map turns the widening off for all entries.
    bool fournibble = ncolors > 0;
    for (uint32_t i = 0; i < ncolors * 3; i++)
      if (c.data[i] & 0x0F) fournibble = false;
    for (uint32_t i = 0; i < ncolors; i++) {
      uint32_t r = c.data[3 * i], g = c.data[3 * i + 1], b = c.data[3 * i + 2];
      // Copies the high nibble down, so 0xF0 becomes 0xFF and 0xA0 becomes 0xAA.
      if (fournibble) r |= r >> 4, g |= g >> 4, b |= b >> 4;
      cmap[i] = r << 16 | g << 8 | b;
    }
  }
  if (ehb) {
    // Pens 32..63 are the first 32 at half brightness. The mask removes bits shifted in from the
    // neighbouring channel: 0xFF8040 shifts to 0x7FC020 and ends as 0x7F4020. This runs after the
    // widening, so it halves the final colours.
    for (uint32_t i = 0; i < 32; i++) cmap[32 + i] = (cmap[i] >> 1) & 0x7F7F7F;
    ncolors = 64;
  }

  auto bit = [&](uint64_t y, uint64_t plane, uint64_t x) -> uint32_t {
    // Lines hold their plane rows one after another, and the leftmost pixel is bit 7 of its byte.
    return (body[(y * rowplanes + plane) * rowbytes + (x >> 3)] >> (7 - (x & 7))) & 1;
  };
  // Plane number planes is the row behind the last picture plane, so call this only when
  // hasmaskplane is set.
  auto maskbit = [&](uint64_t y, uint64_t x) -> bool { return bit(y, planes, x); };

  if (deep || ham) {
    bool alpha = planes == 32 || hasmaskplane;
    if (decodeerror e = makedeep(out, w, h, deep ? planes : 24, alpha); e != decodeerror::none) return e;
    for (uint32_t y = 0; y < h; y++) {
      // HAM pixels may change one channel of the pixel to their left, so each line starts afresh
      // from colour 0.
      uint32_t r = (cmap[0] >> 16) & 0xFF, g = (cmap[0] >> 8) & 0xFF, b = cmap[0] & 0xFF;
      for (uint32_t x = 0; x < w; x++) {
        uint32_t v = 0;
        for (uint32_t p = 0; p < planes; p++) v |= bit(y, p, x) << p;
        uint32_t a = 255;
        if (deep) {
          // Planes 0 to 7 carry red, lowest bit first, then green, blue and, with 32 planes,
          // alpha.
          r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
          if (planes == 32) a = v >> 24;
        } else {
          // The top two bits choose the action and the rest is the value. In HAM6, v = 0x2A gives
          // ctl 2 and val 10, so red becomes 0xAA.
          uint32_t vbits = planes - 2, ctl = v >> vbits, val = v & ((1u << vbits) - 1);
          // HAM6 widens 4 bits by repetition; HAM8 replaces the top 6 bits.
          uint32_t c8 = planes == 6 ? (val << 4 | val) : (val << 2);
          // HAM8 has only 6 value bits, so the channel's two low bits carry over from the previous
          // pixel.
          auto keep = [&](uint32_t old) { return planes == 6 ? c8 : (c8 | (old & 3)); };
          switch (ctl) {
            case 0: r = (cmap[val] >> 16) & 0xFF, g = (cmap[val] >> 8) & 0xFF, b = cmap[val] & 0xFF; break;
            case 1: b = keep(b); break;
            case 2: r = keep(r); break;
            default: g = keep(g); break;
          }
        }
        // A clear mask bit overrides the alpha from the planes too.
        if (hasmaskplane && !maskbit(y, x)) a = 0;
        out.argb[size_t(y) * w + x] = argbpixel(a, r, g, b);
      }
    }
    return decodeerror::none;
  }

  // Masking 3 is accepted but produces no mask, so the picture comes out opaque.
  bool withmask = hasmaskplane || masking == 2;
  if (decodeerror e = makepalette(out, w, h, planes, withmask); e != decodeerror::none) return e;
  std::copy(cmap, cmap + 256, out.colors.begin());
  out.numcolors = ncolors;
  for (uint32_t y = 0; y < h; y++) {
    for (uint32_t x = 0; x < w; x++) {
      uint32_t v = 0;
      for (uint32_t p = 0; p < planes; p++) v |= bit(y, p, x) << p;
      size_t i = size_t(y) * w + x;
      out.pens[i] = uint8_t(v);
      if (hasmaskplane) out.mask[i] = maskbit(y, x);
      else if (masking == 2) out.mask[i] = v != transparent;
    }
  }
  return decodeerror::none;
}

// DEEP element types we use; the others (CMYK, Z buffer, keys) are skipped.
enum { el_red = 1, el_green = 2, el_blue = 3, el_alpha = 4, el_mask = 9, el_opacity = 11 };

decodeerror deep(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& lim) {
  iffform form;
  if (decodeerror e = form.parse(data, size, iffform::MAKEID('D', 'E', 'E', 'P')); e != decodeerror::none) return e;
  chunk dgbl = form.find(ID_DGBL), dpel = form.find(ID_DPEL);
  if (!dgbl.present || !dpel.present) return decodeerror::malformed;
  if (dgbl.size < 8 || dpel.size < 4) return decodeerror::truncated;
  uint32_t w = be16(dgbl.data), h = be16(dgbl.data + 2), compression = be16(dgbl.data + 4);
  if (decodeerror e = checkdims(w, h, lim); e != decodeerror::none) return e;
  if (compression > 1) return decodeerror::unsupported;
  uint32_t nel = be32(dpel.data);
  // The cap on the element count, with at most 16 bits each, bounds a pixel at 32 bytes.
  if (nel == 0 || nel > 16) return decodeerror::malformed;
  if (dpel.size < 4 + 4 * uint64_t(nel)) return decodeerror::truncated;
  struct element { uint32_t type, bits; };
  std::vector<element> els;
  uint32_t pixelbits = 0;
  bool have[16] = {};
  for (uint32_t i = 0; i < nel; i++) {
    element e{be16(dpel.data + 4 + 4 * i), be16(dpel.data + 6 + 4 * i)};
    if (e.bits == 0 || e.bits > 16) return decodeerror::unsupported;
    // Types from 16 up are not recorded, which keeps the index inside the array; their bits still
    // count towards the pixel size.
    if (e.type < 16) have[e.type] = true;
    pixelbits += e.bits;
    els.push_back(e);
  }
  if (!have[el_red] || !have[el_green] || !have[el_blue]) return decodeerror::unsupported;
  // Only whole-byte pixels are handled: 5 + 6 + 5 bits make 2 bytes, while 5 + 5 + 5 is refused.
  if (pixelbits % 8) return decodeerror::unsupported;
  uint64_t bodysize = uint64_t(pixelbits / 8) * w * h;
  std::vector<uint8_t> body;
  if (decodeerror e = readbody(form.find(ID_DBOD), compression == 1, body, bodysize); e != decodeerror::none) return e;
  bool alpha = have[el_alpha] || have[el_mask] || have[el_opacity];
  if (decodeerror e = makedeep(out, w, h, alpha ? 32 : 24, alpha); e != decodeerror::none) return e;
  // Runs on through the whole picture, since rows follow each other without padding.
  uint64_t bitpos = 0;
  for (size_t i = 0; i < out.argb.size(); i++) {
    uint32_t c[16] = {};
    c[el_alpha] = 255;
    bool masked = false;
    for (const element& e : els) {
      uint32_t v = 0;
      // Bits are taken highest first. Elements that are not used must be read as well, or the
      // later ones would start at the wrong bit.
      for (uint32_t k = 0; k < e.bits; k++, bitpos++) v = v << 1 | ((body[bitpos >> 3] >> (7 - (bitpos & 7))) & 1);
      // Brings each element to 8 bits: a 10-bit 1023 becomes 1023 >> 2 = 255, and a 5-bit 31
      // becomes 31 * 255 / 31 = 255.
      uint32_t v8 = e.bits >= 8 ? v >> (e.bits - 8) : v * 255 / ((1u << e.bits) - 1);
      // A zero mask element makes the pixel fully transparent whatever its alpha. Alpha and
      // opacity share one slot, so the later one in the file's element order counts.
      if (e.type == el_mask) masked = v == 0;
      else if (e.type == el_opacity) c[el_alpha] = v8;
      else if (e.type < 16) c[e.type] = v8;
    }
    out.argb[i] = argbpixel(masked ? 0 : c[el_alpha], c[el_red], c[el_green], c[el_blue]);
  }
  return decodeerror::none;
}

}  // namespace

decodeerror decodeilbm(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data) return decodeerror::unknownformat;
  return finish(out, ilbm(data, size, out, limits));
}

decodeerror decodedeep(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data) return decodeerror::unknownformat;
  // An ILBM file ends here as unknownformat, because parse compares the form type.
  return finish(out, deep(data, size, out, limits));
}

}  // namespace platform
