// Format sniffing and the conversions shared by every decoder.
#include "platform/datatypes/picturedecode.h"

#include <cstring>

#include "platform/datatypes/decodeutil.h"

namespace platform {

// The strings are literals, so callers must not free them. A value outside the enum gives "?".
const char* decodeerrorname(decodeerror e) {
  switch (e) {
    case decodeerror::none: return "none";
    case decodeerror::unknownformat: return "unknown format";
    case decodeerror::truncated: return "truncated";
    case decodeerror::malformed: return "malformed";
    case decodeerror::toolarge: return "too large";
    case decodeerror::unsupported: return "unsupported";
    case decodeerror::nomemory: return "no memory";
  }
  return "?";
}

decodeerror decodepicture(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data || size < 4) return decodeerror::unknownformat;
  // The length test comes before the compare, so a short file simply does not match: "WEBP" at
  // offset 8 needs at least 12 bytes.
  auto starts = [&](const char* magic, size_t at = 0) {
    size_t n = std::strlen(magic);
    return size >= at + n && std::memcmp(data + at, magic, n) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return decodepng(data, size, out, limits);
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodejpeg(data, size, out, limits);
  if (starts("GIF87a") || starts("GIF89a")) return decodegif(data, size, out, limits);
  if (starts("II*") || starts("MM\0*")) return decodetiff(data, size, out, limits);  // "II*\0": the NUL ends the text
  if (starts("BM")) return decodebmp(data, size, out, limits);
  // RIFF and FORM are containers: a 4-byte id, a 4-byte length, then the type at offset 8 that
  // picks the decoder.
  if (starts("RIFF") && starts("WEBP", 8)) return decodewebp(data, size, out, limits);
  if (starts("FORM") && starts("ILBM", 8)) return decodeilbm(data, size, out, limits);
  if (starts("FORM") && starts("DEEP", 8)) return decodedeep(data, size, out, limits);
  return decodeerror::unknownformat;
}

// Deep pixels are returned as stored, alpha included. For pens, register 0x00FF8000 becomes
// 0xFFFF8000 where opaque and stays 0x00FF8000 where the mask is 0, so clear pixels keep their
// colour. A pen is one byte, so it cannot index past the 256 registers.
std::vector<uint32_t> pictureargb(const decodedpicture& pic) {
  if (!pic.palette) return pic.argb;
  std::vector<uint32_t> px(pic.pens.size());
  for (size_t i = 0; i < px.size(); i++) {
    uint32_t a = pic.mask.empty() || pic.mask[i] ? 0xFF000000u : 0;
    px[i] = a | (pic.colors[pic.pens[i]] & 0xFFFFFF);
  }
  return px;
}

}  // namespace platform
