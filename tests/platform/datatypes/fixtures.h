// Small byte builders for hand-made picture fixtures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

using bytes = std::vector<uint8_t>;

// Highest byte first: 0x12345678 becomes 12 34 56 78.
inline void be32(bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
// Keeps just the low 16 bits; 40000 becomes 9C 40.
inline void be16(bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }
inline void le32(bytes& b, uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}
inline void le16(bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
// The two vectors must be different objects, because inserting a vector's own range into itself is
// undefined.
inline void append(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct chunk {
  // Written as it stands, so it must have four characters.
  std::string id;
  bytes data;
};

// FORM <type> with the chunks, each padded to an even length; `formsize` overrides the size.
inline bytes iff(const char* type, const std::vector<chunk>& chunks, int64_t formsize = -1) {
  bytes body;
  for (const chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    // The recorded length leaves out the padding byte, as IFF requires.
    be32(body, uint32_t(c.data.size()));
    append(body, c.data);
    if (c.data.size() & 1) body.push_back(0);
  }
  bytes out{'F', 'O', 'R', 'M'};
  // The size counts the four type characters and everything after them, but not FORM and the size
  // field itself.
  be32(out, formsize >= 0 ? uint32_t(formsize) : uint32_t(body.size() + 4));
  out.insert(out.end(), type, type + 4);
  append(out, body);
  return out;
}

// BMHD: width, height, planes, masking, compression, transparent colour.
inline bytes bmhd(uint32_t w, uint32_t h, uint8_t planes, uint8_t masking = 0, uint8_t compression = 0, uint16_t transparent = 0) {
  bytes b;
  // The fields written here add up to the 20 bytes of a full BMHD.
  be16(b, w), be16(b, h), be16(b, 0), be16(b, 0);
  b.push_back(planes), b.push_back(masking), b.push_back(compression), b.push_back(0);
  be16(b, transparent);
  b.push_back(1), b.push_back(1);
  be16(b, w), be16(b, h);
  return b;
}

// For chunks whose whole content is one number, such as CAMG.
inline bytes be32bytes(uint32_t v) {
  bytes b;
  be32(b, v);
  return b;
}

}  // namespace fixtures
