// A skin drawer of our own: SkinConfig and the window shadow images.
#include <filesystem>
#include <fstream>

#include "platform/dos/sysroot.h"
#include "platform/intuition/intuition.h"
#include "platform/multimedia/imageencode.h"

namespace platform {

bool makeskindrawer(const char* syspath, LONG top, LONG left, LONG right, LONG bottom, const char* extension,
                    bool crlf) {
  if (!syspath || !extension || top < 0 || left < 0 || right < 0 || bottom < 0 || top > 256 || left > 256 ||
      right > 256 || bottom > 256)
    return false;
  resolvedpath r = resolve(syspath);
  if (!r.ok || r.nil) return false;
  std::error_code ec;
  std::filesystem::create_directories(r.host, ec);
  if (ec) return false;
  {
    std::ofstream cfg(r.host + "/SkinConfig", std::ios::binary);
    const char* eol = crlf ? "\r\n" : "\n";
    cfg << "; window shadows of the Kestrel skin" << eol << "FILEEXTENSION " << extension << eol;
    if (!cfg) return false;
  }
  // Each side has three pieces; the shadow's depth runs across them: height for top and bottom
  // pieces, width for left and right ones. Alpha falls off linearly away from the window.
  struct side {
    const char* name;
    LONG size;
    bool horizontal;  // top/bottom: the depth is the height
    bool awayispositive;
  };
  const side sides[] = {{"T", top, true, false}, {"B", bottom, true, true}, {"L", left, false, false},
                        {"R", right, false, true}};
  const char* top3[] = {"TL", "TM", "TR"}, *bottom3[] = {"BL", "BM", "BR"}, *left3[] = {"LT", "LM", "LB"},
              *right3[] = {"RT", "RM", "RB"};
  const char** pieces[] = {top3, bottom3, left3, right3};
  for (int s = 0; s < 4; s++) {
    const side& sd = sides[s];
    if (sd.size <= 0) continue;
    LONG w = sd.horizontal ? 16 : sd.size, h = sd.horizontal ? sd.size : 16;
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (LONG y = 0; y < h; y++)
      for (LONG x = 0; x < w; x++) {
        LONG d = sd.horizontal ? (sd.awayispositive ? y : h - 1 - y) : (sd.awayispositive ? x : w - 1 - x);
        uint32_t a = uint32_t(96 * (sd.size - d) / (sd.size + 1));
        px[size_t(y) * w + x] = a << 24;
      }
    std::vector<uint8_t> png;
    encoderspec spec;
    if (encodepixels(spec, px.data(), uint32_t(w), uint32_t(h), png) != encodeerror::none) return false;
    for (int p = 0; p < 3; p++) {
      std::ofstream f(r.host + "/WindowShadow" + pieces[s][p] + extension, std::ios::binary);
      f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
      if (!f) return false;
    }
  }
  return true;
}

}  // namespace platform
