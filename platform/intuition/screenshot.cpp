// Screenshots of screens and windows as PNG files.
#include <cstdio>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "platform/multimedia/imageencode.h"

namespace platform {
namespace {

// Encodes the whole image in memory before the file is opened, so a failed encode leaves whatever
// stood at path untouched. px must hold w * h pixels, row after row.
bool writepng(const std::vector<ULONG>& px, LONG w, LONG h, const char* path) {
  if (!path || px.empty()) return false;
  encoderspec spec;
  spec.format = imageformat::png;
  spec.level = 3;
  std::vector<uint8_t> out;
  if (encodepixels(spec, reinterpret_cast<const uint32_t*>(px.data()), uint32_t(w), uint32_t(h), out) !=
      encodeerror::none)
    return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write, and a failing close counts too, since buffered
  // bytes may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool savescreenpng(Screen* s, const char* path, LONG x, LONG y, LONG w, LONG h) {
  if (!s) return false;
  // A zero or negative size selects the whole screen and drops the given x and y.
  if (w <= 0 || h <= 0) {
    x = y = 0;
    w = s->Width;
    h = s->Height;
  }
  return writepng(screenpixels(s, x, y, w, h), w, h, path);
}

bool savewindowpng(Window* win, const char* path) {
  LONG w, h;
  std::vector<ULONG> px;
  {
    // One hold of the lock covers the check, the size and the pixel copy; encoding and disk work
    // follow its release.
    ULONG lock = LockIBase(0);
    if (!win || !win->Open || !win->RPort) {
      UnlockIBase(lock);
      return false;
    }
    w = win->Width;
    h = win->Height;
    px.assign(size_t(w) * size_t(h), 0);
    ReadPixelArray(px.data(), 0, 0, w * 4, win->RPort, 0, 0, w, h, RECTFMT_ARGB);
    UnlockIBase(lock);
  }
  return writepng(px, w, h, path);
}

}  // namespace platform
