/*
 * Finds the region around a seed pixel as horizontal spans and turns spans into mask bytes or a
 * bounding box. floodfill chooses the match test once, from the mode and the threshold, and
 * scanfill is compiled for that test, so no mode is looked up per pixel. The spans use the
 * coordinates of the searched picture; spanstomask shifts them by an offset, while spanbox takes
 * them as they are.
 */
#include "editor/canvas/floodfill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

inline int dif(uint32_t a, uint32_t b, int shift) { return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)); }

struct exactcolour {
  uint32_t seed;
  // The mask drops alpha, so pixels that differ only in transparency match.
  bool operator()(uint32_t p) const { return ((p ^ seed) & 0xFFFFFFu) == 0; }
};
struct exactalpha {
  uint32_t seed;
  bool operator()(uint32_t p) const { return (p >> 24) == (seed >> 24); }
};
struct exactboth {
  uint32_t seed;
  bool operator()(uint32_t p) const { return p == seed; }
};
struct nearcolour {
  uint32_t seed;
  int t;
  // Differences of 10, 5 and 2 add up to 17, and 17 / 3 truncates to 5, which a threshold of 5
  // accepts.
  bool operator()(uint32_t p) const { return (dif(p, seed, 16) + dif(p, seed, 8) + dif(p, seed, 0)) / 3 <= t; }
};
struct nearalpha {
  uint32_t seed;
  int t;
  bool operator()(uint32_t p) const { return dif(p, seed, 24) <= t; }
};
struct nearboth {
  uint32_t seed;
  int t;
  bool operator()(uint32_t p) const {
    return (dif(p, seed, 24) + dif(p, seed, 16) + dif(p, seed, 8) + dif(p, seed, 0)) / 4 <= t;
  }
};

struct position {
  LONG x, y;
};

template <typename M>
void scanfill(const uint32_t* pixels, int64_t modulo, LONG width, LONG height, LONG sx, LONG sy, M match,
              std::vector<fillspan>& spans) {
  const int64_t w = width;
  std::unique_ptr<UBYTE[]> visited(new UBYTE[size_t(w) * size_t(height)]());
  std::vector<position> stack;
  stack.push_back({sx, sy});
  // Pushes the first pixel of every stretch of row ny between x1 and x2 that matches and is not
  // visited yet.
  auto look = [&](LONG ny, LONG x1, LONG x2) {
    const uint32_t* row = pixels + ny * modulo;
    const UBYTE* vis = visited.get() + ny * w;
    bool instretch = false;
    for (LONG x = x1; x <= x2; x++) {
      const bool ok = !vis[x] && match(row[x]);
      if (ok && !instretch) stack.push_back({x, ny});
      instretch = ok;
    }
  };
  while (!stack.empty()) {
    const position p = stack.back();
    stack.pop_back();
    const uint32_t* row = pixels + p.y * modulo;
    UBYTE* vis = visited.get() + p.y * w;
    // A pixel can be pushed from the row above and again from the row below, so it may have been
    // filled since.
    if (vis[p.x]) continue;
    // A pushed pixel is the start of a stretch only within its parent's range; the run itself may
    // reach further on both sides.
    LONG x1 = p.x;
    while (x1 > 0 && !vis[x1 - 1] && match(row[x1 - 1])) x1--;
    LONG x2 = p.x;
    while (x2 + 1 < width && !vis[x2 + 1] && match(row[x2 + 1])) x2++;
    std::memset(vis + x1, 1, size_t(x2 - x1 + 1));
    spans.push_back({p.y, x1, x2});
    // Both neighbours are searched, including the row this run was reached from, because this run
    // may stick out past its parent and touch new pixels there. The visited bytes stop the parent
    // from being found again.
    if (p.y > 0) look(p.y - 1, x1, x2);
    if (p.y + 1 < height) look(p.y + 1, x1, x2);
  }
}

}  // namespace

LONG floodfill(const uint32_t* pixels, LONG modulo, LONG width, LONG height, LONG seedx, LONG seedy, LONG threshold,
               LONG mode, std::vector<fillspan>& spans) {
  spans.clear();
  if (!pixels || width < 1 || height < 1) return 0;
  const LONG sx = std::clamp<LONG>(seedx, 0, width - 1), sy = std::clamp<LONG>(seedy, 0, height - 1);
  const uint32_t seed = pixels[int64_t(sy) * modulo + sx];
  const int t = int(std::clamp<LONG>(threshold, 0, 255));
  if (mode < 0 || mode > 2) mode = 0;
  // The seed always matches itself, so it is always the first span's pixel.
  if (t == 0) {
    // The near tests cannot stand in for the exact ones at threshold 0: a colour difference of 2
    // in total would pass, since 2 / 3 truncates to 0.
    if (mode == 0) scanfill(pixels, modulo, width, height, sx, sy, exactcolour{seed}, spans);
    else if (mode == 1) scanfill(pixels, modulo, width, height, sx, sy, exactalpha{seed}, spans);
    else scanfill(pixels, modulo, width, height, sx, sy, exactboth{seed}, spans);
  } else {
    if (mode == 0) scanfill(pixels, modulo, width, height, sx, sy, nearcolour{seed, t}, spans);
    else if (mode == 1) scanfill(pixels, modulo, width, height, sx, sy, nearalpha{seed, t}, spans);
    else scanfill(pixels, modulo, width, height, sx, sy, nearboth{seed, t}, spans);
  }
  return LONG(spans.size());
}

void spanstomask(UBYTE* mask, LONG width, LONG height, const std::vector<fillspan>& spans, LONG offsetx,
                 LONG offsety, UBYTE value) {
  if (!mask) return;
  for (const fillspan& s : spans) {
    // The offset is added in 64 bits, so a far shift cannot wrap round into the mask.
    const int64_t y = int64_t(s.y) + offsety;
    if (y < 0 || y >= height) continue;
    const int64_t a = std::max<int64_t>(int64_t(s.x1) + offsetx, 0);
    const int64_t b = std::min<int64_t>(int64_t(s.x2) + offsetx, width - 1);
    // A span moved wholly off one side ends up inverted: 95..110 moved by 10 in a mask 100 wide
    // gives 105..99.
    if (a > b) continue;
    std::memset(mask + y * width + a, value, size_t(b - a + 1));
  }
}

void spanbox(const std::vector<fillspan>& spans, LONG canvaswidth, LONG canvasheight, LONG* x1, LONG* y1, LONG* x2,
             LONG* y2) {
  // The left edge lies beyond the right one here, which marks the box as empty.
  if (spans.empty()) {
    *x1 = canvaswidth;
    *y1 = canvasheight;
    *x2 = *y2 = 0;
    return;
  }
  LONG a = spans[0].x1, b = spans[0].x2, c = spans[0].y, d = spans[0].y;
  for (const fillspan& s : spans) {
    a = std::min(a, s.x1);
    b = std::max(b, s.x2);
    c = std::min(c, s.y);
    d = std::max(d, s.y);
  }
  *x1 = std::max<LONG>(a, 0);
  *y1 = std::max<LONG>(c, 0);
  *x2 = std::min<LONG>(b, canvaswidth - 1);
  *y2 = std::min<LONG>(d, canvasheight - 1);
}
