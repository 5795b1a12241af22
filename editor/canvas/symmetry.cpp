/*
 * Turns one generated shape into the list of polygons that is actually drawn. symmetryshape clears
 * the list, then opens one record per copy with newpolygon and fills it through the local put,
 * which writes the points and widens the extent in the same step. The extent becomes the caller's
 * box only after the last copy. Because the vectors are shared and may move when they grow, points
 * are addressed by index, never by a kept pointer.
 */
#include "editor/canvas/symmetry.h"

#include <algorithm>
#include <cmath>

namespace {
// Copies far outside the canvas are kept, but within a range where no sum overflows.
LONG held(int64_t v) { return LONG(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); }
// The value is clamped while still a double, because converting one outside the integer's range is
// undefined.
LONG held(double v) { return held(int64_t(std::clamp(v, -1e10, 1e10))); }
}  // namespace

LONG polygonlist::largest() const {
  LONG m = 0;
  for (size_t i = 0; i + 1 < start.size(); i++) m = std::max(m, start[i + 1] - start[i]);
  return m;
}

// The old end mark is the new record's first index: with start {0, 5} and n = 3 it returns 5 and
// leaves {0, 5, 8}. The caller must then fill those points.
LONG polygonlist::newpolygon(LONG n) {
  const LONG first = start.back();
  const size_t end = size_t(first) + size_t(n);
  x.resize(end);
  y.resize(end);
  speed.resize(end);
  pressure.resize(end);
  start.push_back(LONG(end));
  return first;
}

// r must not point into this same list, since growing the vectors can move the storage it refers
// to.
void polygonlist::appendrecord(const polycopy& r, LONG dx, LONG dy, bool floorzero) {
  const LONG b = newpolygon(r.count);
  for (LONG i = 0; i < r.count; i++) {
    LONG px = held(int64_t(r.x[i]) + dx), py = held(int64_t(r.y[i]) + dy);
    if (floorzero) {
      px = std::max<LONG>(px, 0);
      py = std::max<LONG>(py, 0);
    }
    x[size_t(b + i)] = px;
    y[size_t(b + i)] = py;
    speed[size_t(b + i)] = r.speed[i];
    pressure[size_t(b + i)] = r.pressure[i];
  }
}

void symmetryshape(polygonlist& list, const shapepoints& shape, const symmetrysettings& st, LONG canvaswidth,
                   LONG canvasheight, LONG handlex, LONG handley, shapebox* box) {
  list.clear();
  const LONG n = shape.count();
  if (n <= 0) return;
  LONG minx = canvaswidth, miny = canvasheight, maxx = -1, maxy = -1;
  auto put = [&](LONG at, LONG i, LONG px, LONG py) {
    list.x[size_t(at)] = px;
    list.y[size_t(at)] = py;
    list.speed[size_t(at)] = shape.speed[size_t(i)];
    list.pressure[size_t(at)] = shape.pressure[size_t(i)];
    minx = std::min(minx, px);
    miny = std::min(miny, py);
    maxx = std::max(maxx, px);
    maxy = std::max(maxy, py);
  };
  if (!st.on) {
    const LONG b = list.newpolygon(n);
    for (LONG i = 0; i < n; i++) put(b + i, i, shape.x[size_t(i)], shape.y[size_t(i)]);
  } else if (st.kind == 0) {
    const LONG copies = std::clamp<LONG>(st.copies, 1, 180);
    const double step = 360.0 / copies;
    std::vector<double> dx(static_cast<size_t>(n)), dy(static_cast<size_t>(n));
    for (LONG i = 0; i < n; i++) {
      dx[size_t(i)] = double(shape.x[size_t(i)]) - st.centrex;
      dy[size_t(i)] = double(shape.y[size_t(i)]) - st.centrey;
    }
    // Rotated offsets are kept relative to the centre, so the mirror image needs only the sign of
    // x changed.
    std::vector<LONG> rx(static_cast<size_t>(n)), ry(static_cast<size_t>(n));
    double angle = 0.0;
    for (LONG c = 0; c < copies; c++, angle += step) {
      const float radians = float(angle) * 0.017453292f;
      const double ca = std::cos(double(radians)), sa = std::sin(double(radians));
      for (LONG i = 0; i < n; i++) {
        rx[size_t(i)] = held(std::round(dx[size_t(i)] * ca - dy[size_t(i)] * sa));
        ry[size_t(i)] = held(std::round(dx[size_t(i)] * sa + dy[size_t(i)] * ca));
      }
      LONG b = list.newpolygon(n);
      for (LONG i = 0; i < n; i++)
        put(b + i, i, held(int64_t(st.centrex) + rx[size_t(i)]), held(int64_t(st.centrey) + ry[size_t(i)]));
      if (st.mirror) {
        b = list.newpolygon(n);
        for (LONG i = 0; i < n; i++)
          put(b + i, i, held(int64_t(st.centrex) - rx[size_t(i)]), held(int64_t(st.centrey) + ry[size_t(i)]));
      }
    }
  } else {
    const LONG tw = std::max(st.tilewidth, TILE_MIN), th = std::max(st.tileheight, TILE_MIN);
    const LONG x0 = shape.x[0], y0 = shape.y[0];
    // Stepping back by whole tiles keeps the original among the copies: x0 = 100 and tw = 32 give
    // 100 - 5 * 32 = -60, then -28, 4, 36, 68, 100.
    const int64_t ox = int64_t(x0) - (int64_t(x0) / tw + 2) * tw, oy = int64_t(y0) - (int64_t(y0) / th + 2) * th;
    for (int64_t ty = oy; ty <= int64_t(canvasheight) + th; ty += th) {
      for (int64_t tx = ox; tx <= int64_t(canvaswidth) + tw; tx += tw) {
        const LONG b = list.newpolygon(n);
        for (LONG i = 0; i < n; i++)
          put(b + i, i, held(int64_t(shape.x[size_t(i)]) - x0 + tx), held(int64_t(shape.y[size_t(i)]) - y0 + ty));
      }
    }
  }
  if (maxx < 0 && maxy < 0 && list.records() == 0) return;
  // 64-bit sums keep the widening from overflowing. Copies wholly off the canvas leave x2 < x1 or
  // y2 < y1, which shapebox::empty reports.
  box->x1 = LONG(std::max<int64_t>(int64_t(minx) - handlex - 1, 0));
  box->y1 = LONG(std::max<int64_t>(int64_t(miny) - handley - 1, 0));
  box->x2 = LONG(std::min<int64_t>(int64_t(maxx) + handlex + 1, canvaswidth - 1));
  box->y2 = LONG(std::min<int64_t>(int64_t(maxy) + handley + 1, canvasheight - 1));
}
