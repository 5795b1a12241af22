// Our emblem, drawn in code (see demo.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/multimedia/imageencode.h"
#include "platform/mui/demo.h"

namespace platform::mui {

namespace {

// Distance from p to the segment a-b.
double segdist(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

// What covers the point (x, y) of the unit square: 0 nothing, 1 the disc, 2 its rim, 3 the bird.
int layer(double x, double y) {
  const double dx = x - 0.5, dy = y - 0.5, r = std::sqrt(dx * dx + dy * dy);
  if (r > 0.47) return 0;
  // A bird gliding: two swept wings meeting at a small body, over the disc.
  const double w = 0.045;
  if (segdist(x, y, 0.16, 0.40, 0.34, 0.50) < w || segdist(x, y, 0.34, 0.50, 0.50, 0.56) < w ||
      segdist(x, y, 0.50, 0.56, 0.66, 0.50) < w || segdist(x, y, 0.66, 0.50, 0.84, 0.40) < w ||
      segdist(x, y, 0.50, 0.52, 0.50, 0.68) < w * 1.2)
    return 3;
  return r > 0.42 ? 2 : 1;
}

}  // namespace

std::vector<ULONG> drawemblem(LONG size) {
  std::vector<ULONG> px;
  if (size <= 0 || size > 1024) return px;
  px.assign(size_t(size) * size_t(size), 0);
  constexpr int ss = 4;  // 4 x 4 samples a pixel
  for (LONG y = 0; y < size; ++y)
    for (LONG x = 0; x < size; ++x) {
      double a = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          const double u = (x + (sx + 0.5) / ss) / size, v = (y + (sy + 0.5) / ss) / size;
          double cr, cg, cb;
          switch (layer(u, v)) {
            case 0: continue;
            case 1:  // the sky, lighter towards the top
              cr = 40 + 60 * (1 - v), cg = 90 + 80 * (1 - v), cb = 170 + 70 * (1 - v);
              break;
            case 2: cr = 20, cg = 45, cb = 100; break;
            default: cr = 250, cg = 245, cb = 235; break;
          }
          a += 1, r += cr, g += cg, b += cb;
        }
      if (a == 0) continue;
      const auto byte = [](double v) { return ULONG(std::clamp(std::lround(v), 0L, 255L)); };
      px[size_t(y) * size_t(size) + size_t(x)] =
          byte(255.0 * a / (ss * ss)) << 24 | byte(r / a) << 16 | byte(g / a) << 8 | byte(b / a);
    }
  return px;
}

BOOL writeemblempng(const char* path, LONG size) {
  const std::vector<ULONG> px = drawemblem(size);
  if (!path || px.empty()) return FALSE;
  encoderspec spec;
  spec.level = 9;
  std::vector<uint8_t> bytes;
  if (encodepixels(spec, reinterpret_cast<const uint32_t*>(px.data()), uint32_t(size), uint32_t(size), bytes) !=
      encodeerror::none)
    return FALSE;
  BPTR fh = Open(path, MODE_NEWFILE);
  if (!fh) return FALSE;
  const bool written = Write(fh, bytes.data(), LONG(bytes.size())) == LONG(bytes.size());
  const bool closed = Close(fh);
  if (!written || !closed) {
    DeleteFile(path);  // no half-written picture stays behind
    return FALSE;
  }
  return TRUE;
}

}  // namespace platform::mui
