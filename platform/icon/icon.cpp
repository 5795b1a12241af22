// icon.library: reading and writing our two-file icons.
#include "platform/icon/icon.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/datatypes/picturedecode.h"
#include "platform/dos/dos.h"
#include "platform/dos/doserrors.h"
#include "platform/dos/hostfile.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/imageencode.h"

namespace {

constexpr size_t maxinfobytes = 64 * 1024;
constexpr size_t maxtooltypes = 256;
constexpr size_t maxtooltypelength = 1023;
// This caps the size of the encoded picture file as read from disk, 67,108,864 bytes, not the size
// of the decoded pixels.
constexpr size_t maximagebytes = 64u << 20;

// Missing and bad stay apart because an icon may lack one of its two files, while a file that is
// there but can't be read fails the whole icon.
enum class readresult { ok, missing, bad };

// A FIFO, device or drawer in an icon's place is refused before any blocking read.
readresult readfile(const std::string& host, size_t limit, std::vector<uint8_t>& out) {
  switch (platform::readregularfile(host, limit, out)) {
    case platform::regularread::ok: return readresult::ok;
    case platform::regularread::missing: return readresult::missing;
    default: return readresult::bad;
  }
}

// An empty result stands for both a path that doesn't resolve and the nil device, so callers that
// write must test for it before they open anything.
std::string hostof(const std::string& path) {
  platform::resolvedpath r = platform::resolve(path.c_str());
  return r.ok && !r.nil ? r.host : "";
}

// On false, out may already hold the lines parsed so far, so the caller must drop it. The length
// limit applies to the raw line, before trimming, so trailing blanks and a CR count towards the
// 1023.
bool parsetooltypes(const std::vector<uint8_t>& bytes, std::vector<std::string>& out) {
  std::string line;
  auto flush = [&]() {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) out.push_back(line);
    line.clear();
    // The count is checked after the push: the 256th tool type passes and the 257th makes the
    // parse fail. Blank lines add nothing and so don't count.
    return out.size() <= maxtooltypes;
  };
  for (uint8_t c : bytes) {
    if (c == 0) return false;  // text only
    if (c == '\n') {
      if (!flush()) return false;
      continue;
    }
    line.push_back(char(c));
    if (line.size() > maxtooltypelength) return false;
  }
  // Takes a last line that has no newline; after a final newline the line is empty and nothing is
  // added.
  return flush();
}

// Header, pointer array and strings share one block, so a single FreeVec releases them. For the
// tools "A=1" and "B" that is sizeof(DiskObject), three pointers (the last one NULL) and 4 + 2
// bytes of text. The bitmap is a separate allocation. NULL means that memory ran out, with nothing
// left allocated.
DiskObject* build(const std::vector<std::string>& tools, const platform::decodedpicture* pic) {
  size_t bytes = sizeof(DiskObject) + (tools.size() + 1) * sizeof(STRPTR);
  for (const std::string& t : tools) bytes += t.size() + 1;
  // MEMF_CLEAR does real work here: it supplies the NULL that ends the tool type array, and the
  // NULL image and zero sizes of an icon without a picture.
  auto* block = static_cast<UBYTE*>(AllocVec(ULONG(bytes), MEMF_CLEAR));
  if (!block) return nullptr;
  auto* d = reinterpret_cast<DiskObject*>(block);
  d->do_Magic = WB_DISKMAGIC;
  d->do_Version = WB_DISKVERSION;
  d->do_Type = WBPROJECT;
  d->do_CurrentX = d->do_CurrentY = LONG(0x80000000);  // no position
  d->do_ToolTypes = reinterpret_cast<STRPTR*>(block + sizeof(DiskObject));
  char* text = reinterpret_cast<char*>(d->do_ToolTypes + tools.size() + 1);
  for (size_t i = 0; i < tools.size(); i++) {
    std::memcpy(text, tools[i].c_str(), tools[i].size() + 1);
    d->do_ToolTypes[i] = text;
    text += tools[i].size() + 1;
  }
  if (pic) {
    BitMap* bm = AllocBitMap(LONG(pic->width), LONG(pic->height), 32, BMF_CLEAR, nullptr);
    if (!bm) {
      FreeVec(block);
      return nullptr;
    }
    for (uint32_t y = 0; y < pic->height; y++)
      for (uint32_t x = 0; x < pic->width; x++) {
        size_t i = size_t(y) * pic->width + x;
        uint32_t c;
        // Palette colours get their alpha forced to opaque, so 0x112233 becomes 0xFF112233, and a
        // zero in the mask then makes the pixel fully transparent. Pictures without a palette keep
        // their own alpha.
        if (pic->palette) {
          c = 0xFF000000u | pic->colors[pic->pens[i]];
          if (!pic->mask.empty() && !pic->mask[i]) c = 0;
        } else {
          c = pic->argb[i];
        }
        // The source is packed by width but the bitmap by its stride, which may be larger: with
        // width 24 and stride 32, pixel (3, 2) moves from index 51 to 67.
        bm->pixels[size_t(y) * bm->stride + x] = c;
      }
    d->do_Image = bm;
    d->do_ImageWidth = LONG(pic->width);
    d->do_ImageHeight = LONG(pic->height);
  }
  return d;
}

// The system's pointer drawer is made the first time an icon in it is asked for and it is missing.
void makepointersonfirstuse(const char* name) {
  // The trailing slash limits the match to names inside the drawer; the drawer's own name, or a
  // longer name that merely starts the same way, doesn't trigger it.
  const std::string prefix = std::string(platform::defaultpointerdrawer) + "/";
  if (strncasecmp(name, prefix.c_str(), prefix.size()) != 0) return;
  std::string host = hostof(platform::defaultpointerdrawer);
  std::error_code ec;
  // Only the drawer is tested, so a single icon deleted from an existing drawer is not made again.
  // The result is ignored because the caller's read that follows reports a missing icon itself.
  if (!host.empty() && !std::filesystem::exists(host, ec)) platform::makedefaultpointers();
}

}  // namespace

DiskObject* GetDiskObject(CONST_STRPTR name) { return GetIconTagList(name, nullptr); }

DiskObject* GetIconTagList(CONST_STRPTR name, const TagItem* tags) {
  if (!name || !*name || std::strlen(name) > 1024) {
    SetIoErr(ERROR_OBJECT_NOT_FOUND);
    return nullptr;
  }
  if (platform::faultpoint("GetDiskObject")) {
    SetIoErr(ERROR_NO_FREE_STORE);
    return nullptr;
  }
  // Must run before the reads below, or the first request for a system pointer would find no
  // files.
  makepointersonfirstuse(name);
  std::vector<uint8_t> info, image;
  readresult ri = readfile(hostof(std::string(name) + ".info"), maxinfobytes, info);
  readresult rp = readfile(hostof(std::string(name) + ".png"), maximagebytes, image);
  if (ri == readresult::missing && rp == readresult::missing) {
    SetIoErr(ERROR_OBJECT_NOT_FOUND);
    return nullptr;
  }
  std::vector<std::string> tools;
  platform::decodedpicture pic;
  // The order matters: parsing and decoding run only on files that were read, and a failure on the
  // left skips the costly decode. A missing file is not bad, so an .info alone gives tool types
  // and no image.
  bool bad = ri == readresult::bad || rp == readresult::bad || (ri == readresult::ok && !parsetooltypes(info, tools)) ||
             (rp == readresult::ok && platform::decodepicture(image.data(), image.size(), pic) != platform::decodeerror::none);
  if (bad) {
    SetIoErr(ERROR_OBJECT_WRONG_TYPE);
    return nullptr;
  }
  DiskObject* d = build(tools, rp == readresult::ok ? &pic : nullptr);
  if (!d) {
    SetIoErr(ERROR_NO_FREE_STORE);
    return nullptr;
  }
  // The tag targets are written only once the object is complete; on every failure above, the
  // caller's variables keep their old values.
  if (auto* p = reinterpret_cast<BitMap**>(GetTagData(ICONGETA_ImageBitMap, 0, tags))) *p = d->do_Image;
  if (auto* p = reinterpret_cast<LONG*>(GetTagData(ICONGETA_ImageWidth, 0, tags))) *p = d->do_ImageWidth;
  if (auto* p = reinterpret_cast<LONG*>(GetTagData(ICONGETA_ImageHeight, 0, tags))) *p = d->do_ImageHeight;
  return d;
}

void FreeDiskObject(DiskObject* d) {
  if (!d) return;
  // The bitmap pointer lives inside the block, so the image has to go before the block does.
  FreeBitMap(d->do_Image);
  FreeVec(d);
}

STRPTR FindToolType(STRPTR const* array, CONST_STRPTR typeName) {
  if (!array || !typeName) return nullptr;
  size_t n = std::strlen(typeName);
  for (; *array; array++) {
    const char* t = *array;
    // Equal prefixes are not enough; the character after them decides. "HOTSPOT" matches the start
    // of "HOTSPOTX=4" but is followed by 'X', so the search goes on, while "HOTSPOTX" returns "4".
    // The first match wins, and the result points into the array's own string, so it lives no
    // longer than that string.
    if (strncasecmp(t, typeName, n) != 0) continue;
    if (t[n] == '=') return const_cast<STRPTR>(t + n + 1);
    if (t[n] == 0) return const_cast<STRPTR>(t + n);
  }
  return nullptr;
}

BOOL MatchToolValue(CONST_STRPTR typeString, CONST_STRPTR value) {
  if (!typeString || !value) return FALSE;
  size_t n = std::strlen(value);
  for (const char* p = typeString;;) {
    const char* bar = std::strchr(p, '|');
    size_t len = bar ? size_t(bar - p) : std::strlen(p);
    // Comparing lengths first keeps "b" from matching "bc" in "a|bc". An empty value matches an
    // empty segment, as in "a||b", and a value that contains '|' can never match.
    if (len == n && strncasecmp(p, value, n) == 0) return TRUE;
    if (!bar) return FALSE;
    p = bar + 1;
  }
}

namespace platform {

bool writeicon(const char* path, const uint32_t* argb, uint32_t width, uint32_t height,
               const std::vector<std::string>& tooltypes) {
  if (!path) return false;
  std::string info = hostof(std::string(path) + ".info"), png = hostof(std::string(path) + ".png");
  if (info.empty() || png.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(info).parent_path(), ec);
  std::ofstream t(info, std::ios::binary | std::ios::trunc);
  for (const std::string& s : tooltypes) t << s << '\n';
  if (!t) return false;
  // Without pixels only the tool types are written, and a .png already there stays as it is.
  if (!argb) return true;
  std::vector<uint8_t> bytes;
  // Encoding finishes in memory before the .png is opened, so a failed encode doesn't truncate an
  // existing image. The .info has already been replaced by then.
  if (encodepnglibpng(argb, width, height, 6, bytes) != encodeerror::none) return false;
  std::ofstream p(png, std::ios::binary | std::ios::trunc);
  p.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(p);
}

const char* pointername(int type) {
  static const char* const names[17] = {"Normal",         "Busy",           "",
                                        "Dot",            "Working",        "Help",
                                        "Aiming",         "SelectText",     "Handwriting",
                                        "NotAvailable",   "VerticalResize", "HorizontalResize",
                                        "DiagonalResize2", "DiagonalResize1", "Move",
                                        "AlternativeChoice", "SelectLink"};
  return type >= 0 && type <= 16 ? names[type] : "";
}

namespace {

// The pointer artwork: black-outlined white shapes on a 24 x 24 canvas.
struct canvas {
  static constexpr int n = 24;
  // Pixels are ARGB, row by row, and start at zero, so whatever no shape touches stays
  // transparent.
  uint32_t px[n * n] = {};
  void dot(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < n && y < n) px[y * n + x] = c;
  }
  void line(int x0, int y0, int x1, int y1) {  // a white line with a black rim
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // The whole rim is drawn before any white; in a single pass, each point's 3 x 3 black square
    // would cover the white point before it.
    for (int pass = 0; pass < 2; pass++)
      for (int i = 0; i <= steps; i++) {
        // The steps follow the longer axis, so the line has no gaps: (8, 5) to (11, 2) takes 3
        // steps through (9, 4) and (10, 3). A single point has zero steps, hence the guard against
        // dividing by zero.
        int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
        if (pass == 0) {
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) dot(x + dx, y + dy, 0xFF000000);
        } else {
          dot(x, y, 0xFFFFFFFF);
        }
      }
  }
  void arrow() {
    for (int y = 0; y < 16; y++)
      for (int x = 0; x <= y / 2 + 1 && x < 10; x++) dot(x, y, (x == 0 || x == y / 2 + 1 || y == 15) ? 0xFF000000 : 0xFFFFFFFF);
    line(4, 14, 7, 20);
  }
  void ring(int cx, int cy, int r) {
    // Three degrees at radius 8 is about 0.4 pixels, so neighbouring samples fall on the same or
    // adjoining pixels and the circle closes.
    for (int a = 0; a < 360; a += 3) {
      double t = a * 3.14159265 / 180;
      int x = cx + int(std::lround(r * std::cos(t))), y = cy + int(std::lround(r * std::sin(t)));
      line(x, y, x, y);
    }
  }
};

}  // namespace

// Stops at the first icon that can't be written and leaves the earlier ones in place.
bool makedefaultpointers(const char* drawer) {
  for (int type = 0; type <= 16; type++) {
    // Type 2 has an empty name, so there is no file to write for it.
    if (type == 2) continue;
    canvas c;
    // The hotspot defaults to the top left corner, which is the arrow's tip; the default case
    // below relies on that.
    int hx = 0, hy = 0;
    switch (type) {
      case 1: case 4: c.ring(11, 11, 8); hx = hy = 11; if (type == 4) c.arrow(); break;
      case 3: c.ring(11, 11, 2); hx = hy = 11; break;
      case 6: c.line(11, 2, 11, 20); c.line(2, 11, 20, 11); hx = hy = 11; break;
      case 7: c.line(11, 3, 11, 19); c.line(8, 3, 14, 3); c.line(8, 19, 14, 19); hx = 11; hy = 11; break;
      case 8: c.line(4, 19, 19, 4); hx = 4; hy = 19; break;
      case 9: c.ring(11, 11, 8); c.line(5, 5, 17, 17); hx = hy = 11; break;
      case 10: c.line(11, 2, 11, 20); c.line(8, 5, 11, 2); c.line(14, 5, 11, 2); c.line(8, 17, 11, 20); c.line(14, 17, 11, 20); hx = hy = 11; break;
      case 11: c.line(2, 11, 20, 11); c.line(5, 8, 2, 11); c.line(5, 14, 2, 11); c.line(17, 8, 20, 11); c.line(17, 14, 20, 11); hx = hy = 11; break;
      case 12: c.line(3, 19, 19, 3); hx = hy = 11; break;
      case 13: c.line(3, 3, 19, 19); hx = hy = 11; break;
      case 14: c.line(11, 2, 11, 20); c.line(2, 11, 20, 11); c.ring(11, 11, 4); hx = hy = 11; break;
      default:  // the arrow family: Normal, Help, AlternativeChoice, SelectLink
        c.arrow();
        if (type == 5) c.ring(17, 17, 3);
        if (type == 15) c.line(14, 14, 20, 14);
        if (type == 16) c.line(14, 18, 20, 12);
    }
    std::string path = std::string(drawer) + "/" + pointername(type);
    // The hotspot travels as tool types: type 8 is stored with "HOTSPOTX=4" and "HOTSPOTY=19",
    // which FindToolType can read back.
    if (!writeicon(path.c_str(), c.px, canvas::n, canvas::n,
                   {"HOTSPOTX=" + std::to_string(hx), "HOTSPOTY=" + std::to_string(hy)}))
      return false;
  }
  return true;
}

}  // namespace platform

namespace {

// The variable exists only so that its initializer runs during static initialization and registers
// the library.
[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("icon.library", 50, 1);
  return true;
}();

}  // namespace
