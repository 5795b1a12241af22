// A clip in the other interface's form: image records as IFF ILBM pictures for device readers,
// ILBM byte clips as image records for the library, and text between the host's UTF-8 and the
// ISO-8859-1 of FTXT clips.
#include <algorithm>
#include <new>

#include "platform/clipboard/clipstore.h"
#include "platform/datatypes/picturedecode.h"
#include "platform/multimedia/imageencode.h"

namespace platform::clip {

const std::vector<UBYTE>* imageasiff(unitclip& u) {
  if (u.kind != clipkind::image) return nullptr;
  if (u.iffmade) return &u.iff;
  const clipimage& im = u.image;
  if (im.format != CLIPFMT_ARGB || im.width < 1 || im.width > 32767 || im.height < 1 || im.height > 32767)
    return nullptr;
  uint64_t count = uint64_t(im.width) * uint64_t(im.height);
  if (count * 4 > maxclipbytes || im.size != count * 4 || im.bytes.size() < count * 4) return nullptr;
  std::vector<uint8_t> out;
  try {
    std::vector<uint32_t> px(static_cast<size_t>(count));
    std::memcpy(px.data(), im.bytes.data(), size_t(count) * 4);
    encoderspec spec;
    spec.format = imageformat::ilbm;
    spec.bpp = std::all_of(px.begin(), px.end(), [](uint32_t p) { return p >> 24 == 0xFF; }) ? 24 : 32;
    if (encodepixels(spec, px.data(), uint32_t(im.width), uint32_t(im.height), out) != encodeerror::none)
      return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (out.size() > maxclipbytes) return nullptr;
  u.iff = std::move(out);
  u.iffmade = true;
  return &u.iff;
}

const clipimage* bytesasimage(unitclip& u) {
  if (u.kind != clipkind::bytes || u.decoded == unitclip::decode::none) return nullptr;
  if (u.decoded == unitclip::decode::image) return &u.decodedimage;
  const std::vector<UBYTE>& b = u.bytes;
  if (b.size() < 12 || std::memcmp(b.data(), "FORM", 4) != 0 || std::memcmp(b.data() + 8, "ILBM", 4) != 0) {
    u.decoded = unitclip::decode::none;
    return nullptr;
  }
  decodedpicture pic;
  decodelimits limits;
  limits.maxpixels = maxclipbytes / 4;
  decodeerror e = decodeilbm(b.data(), b.size(), pic, limits);
  if (e == decodeerror::nomemory) return nullptr;  // may work next time
  if (e != decodeerror::none) {
    u.decoded = unitclip::decode::none;
    return nullptr;
  }
  clipimage im;
  try {
    std::vector<uint32_t> px = pic.palette ? pictureargb(pic) : std::move(pic.argb);
    im.bytes.resize(px.size() * 4);
    std::memcpy(im.bytes.data(), px.data(), im.bytes.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  im.width = LONG(pic.width);
  im.height = LONG(pic.height);
  im.size = ULONG(im.bytes.size());
  im.format = CLIPFMT_ARGB;
  u.decodedimage = std::move(im);
  u.decoded = unitclip::decode::image;
  return &u.decodedimage;
}

}  // namespace platform::clip

namespace platform {

std::string latin1fromutf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = uint8_t(s[i]);
    if (c < 0x80) {
      out.push_back(char(c));
      i++;
      continue;
    }
    // A sequence's length and the range of its second byte (which rules out overlong forms,
    // surrogates and code points above U+10FFFF); the later bytes are 80..BF.
    size_t len = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    size_t k = 1;
    for (; k < len && i + k < s.size(); k++) {
      auto d = uint8_t(s[i + k]);
      if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) break;
      cp = cp << 6 | (d & 0x3F);
    }
    if (len && k == len) {
      out.push_back(cp <= 0xFF ? char(cp) : '?');
      i += len;
    } else {
      out.push_back('?');  // one mark for each broken piece, which the next byte may follow
      i += std::max<size_t>(k, 1);
    }
  }
  return out;
}

std::string utf8fromlatin1(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char ch : s) {
    auto c = uint8_t(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(char(0xC0 | c >> 6));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::vector<UBYTE> ftxtclip(std::string_view text) {
  std::vector<UBYTE> v;
  uint64_t l = text.size(), total = 20 + l + (l & 1);
  if (total > maxclipbytes) return v;
  v.reserve(size_t(total));
  auto be = [&](uint64_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(UBYTE(x >> s));
  };
  v.insert(v.end(), {'F', 'O', 'R', 'M'});
  be(total - 8);
  v.insert(v.end(), {'F', 'T', 'X', 'T', 'C', 'H', 'R', 'S'});
  be(l);
  v.insert(v.end(), text.begin(), text.end());
  if (l & 1) v.push_back(0);
  return v;
}

bool pastehosttext(const std::string& utf8) {
  std::string text = latin1fromutf8(utf8);
  clip::store& s = clip::state();
  std::lock_guard g(s.lock);
  // The host still holds what it held when we last looked, or what we handed it ourselves: a
  // newer desktop clip (an image, say) must not give way to it.
  if (s.hosttext && *s.hosttext == utf8) return false;
  clip::unitclip& u = clip::unitof(PRIMARY_CLIP);
  std::string current;
  if (text.empty() || (u.kind == clip::clipkind::bytes && ftxttext(u.bytes, current) && current == text)) {
    s.hosttext = utf8;  // no text to paste, or unit 0 holds it already
    return false;
  }
  std::vector<UBYTE> bytes = ftxtclip(text);
  if (bytes.empty() || !clip::commit(PRIMARY_CLIP, bytes, ++s.lastid)) return false;
  s.hosttext = utf8;
  return true;
}

}  // namespace platform
