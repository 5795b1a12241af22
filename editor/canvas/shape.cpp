/*
 * Turns drag ends, radii and recorded strokes into point lists for the rasteriser. A generator
 * clears the shape it is given and appends to it, so one shape object can be reused; arrowoutline
 * alone may return before clearing. Ellipses take their angular step from ellipsestep, while
 * splines build a list of control points and have deboor evaluate each sample on the knots from
 * splineknot. Computed curve and arrow coordinates pass through clampcoord, whereas recorded
 * points are copied as they stand.
 */
#include "editor/canvas/shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG roundl(double v) { return LONG(std::lround(v)); }

// A coordinate kept where the arithmetic of the generators cannot overflow (far outside any
// canvas; drawing clips anyway).
constexpr int64_t COORDLIMIT = int64_t(1) << 28;
LONG clampcoord(int64_t v) { return LONG(std::clamp<int64_t>(v, -COORDLIMIT, COORDLIMIT)); }

}  // namespace

// Computed in 64 bits so that large sizes cannot overflow. 320 x 200 gives 64,000 + 8 * 520 =
// 68,160; 10 x 10 gives 260, which is raised to 8,000.
LONG shapelimit(LONG canvaswidth, LONG canvasheight) {
  const int64_t w = std::max<LONG>(canvaswidth, 1), h = std::max<LONG>(canvasheight, 1);
  const int64_t pixels = w * h + 8 * (w + h);
  return LONG(std::clamp<int64_t>(pixels, 8000, int64_t(1) << 28));
}

void singlepoint(shapepoints& s, LONG x, LONG y, LONG speed, LONG pressure) {
  s.clear();
  s.add(x, y, speed, pressure);
}

void linepoints(shapepoints& s, LONG x1, LONG y1, LONG x2, LONG y2) {
  s.clear();
  s.add(x1, y1);
  s.add(x2, y2);
}

void rectanglepoints(shapepoints& s, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  s.clear();
  s.add(x1, y1);
  s.add(x2, y1);
  s.add(x2, y2);
  s.add(x1, y2);
  s.add(x1, y1);
}

// A step of about 1 / r radians moves roughly one pixel along the outline: r = 100 gives about
// 0.01, or 629 points, and r = 1 gives 0.84, or 8 points.
float ellipsestep(LONG r) {
  if (r <= 0) return 5.0f;
  const float step = 2.0f * std::sin(1.0f / float(r)) / 2.0f;
  return std::min(step, 5.0f);
}

// A drag of 3 across and 4 down gives radius 5 for a circle, but radii 3 and 4 for an ellipse. The
// squares are summed as doubles, so long drags do not overflow.
void circleradius(LONG startx, LONG starty, LONG x, LONG y, bool circle, LONG* rx, LONG* ry) {
  const int64_t dx = std::llabs(int64_t(x) - startx), dy = std::llabs(int64_t(y) - starty);
  if (circle) {
    const LONG r = clampcoord(int64_t(std::llround(std::sqrt(double(dx) * dx + double(dy) * dy))));
    *rx = *ry = r;
  } else {
    *rx = clampcoord(dx);
    *ry = clampcoord(dy);
  }
}

void ellipsepoints(shapepoints& s, LONG cx, LONG cy, LONG rx, LONG ry, LONG limit) {
  s.clear();
  rx = std::abs(rx);
  ry = std::abs(ry);
  // Only two zero radii collapse to a point; with one zero radius the loop runs back and forth
  // along a straight line.
  if (rx == 0 && ry == 0) {
    s.add(cx, cy);
    return;
  }
  // One point per pixel along the longer axis; a radius far beyond the picture takes coarser
  // steps so that the outline stays within the limit.
  float step = ellipsestep(std::max(rx, ry));
  // With limit 8,000 the step is at least 6.2831855 / 7,999, about 0.000785. The floor of 8 keeps
  // the divisor positive for tiny limits.
  const float minstep = 6.2831855f / float(std::max<LONG>(limit - 1, 8));
  if (step < minstep) step = minstep;
  // Three quarters of a turn, where the cosine is 0 and the sine -1: the first point is (cx, cy -
  // ry), the top, as y grows downwards.
  float phase = 4.712389f, t = 0.0f;
  // The start point is not repeated at the end. The count test still holds the limit if rounding
  // in the summed steps would allow one point more.
  while (t < 6.2831855f && s.count() < limit) {
    s.add(clampcoord(int64_t(cx) + roundl(rx * std::cos(double(phase)))),
          clampcoord(int64_t(cy) + roundl(ry * std::sin(double(phase)))));
    t += step;
    phase += step;
  }
}

void penpoints(shapepoints& s, const std::vector<strokepoint>& list, const strokepoint* current, bool filled, LONG limit) {
  s.clear();
  // Room for the current and closing points is set aside first, so a long stroke loses its later
  // recorded points and not its end: limit 8,000 with both leaves 7,998.
  const LONG room = std::max<LONG>(limit - (current ? 1 : 0) - (filled ? 1 : 0), 0);
  const size_t n = std::min<size_t>(list.size(), size_t(room));
  for (size_t i = 0; i < n; i++) s.add(list[i].x, list[i].y, list[i].speed, list[i].pressure);
  if (current) s.add(current->x, current->y, current->speed, current->pressure);
  if (filled && s.count() > 0) {
    // With no recorded points the only point is the current one, which is then added twice.
    if (!list.empty())
      s.add(list[0].x, list[0].y, list[0].speed, list[0].pressure);
    else
      s.add(s.x[0], s.y[0], s.speed[0], s.pressure[0]);
  }
}

// For n = 6 control points and degree k = 3 the clamped knots are 0 0 0 0 1 2 3 3 3 3; the repeats
// pin the curve to its first and last control points. A closed curve has evenly spaced knots
// instead.
LONG splineknot(bool closed, LONG n, LONG k, LONG j) {
  if (closed) return j;
  if (j <= k) return 0;
  if (j <= n) return j - k;
  return n - k;
}

namespace {

constexpr LONG MAXORDER = 16;

// The curve point at t on segment r (control points P[r - k] .. P[r]).
void deboor(const std::vector<double>& px, const std::vector<double>& py, LONG n, LONG k, LONG r, bool closed,
            double t, LONG* x, LONG* y) {
  // Sized for the largest degree, so k must not exceed MAXORDER; splinepoints clamps it.
  double ax[MAXORDER + 1], ay[MAXORDER + 1];
  for (LONG i = 0; i <= k; i++) {
    ax[i] = px[size_t(r - k + i)];
    ay[i] = py[size_t(r - k + i)];
  }
  for (LONG q = 1; q <= k; q++) {
    // Runs downwards because entry a - 1 must still hold the value of the previous round when it
    // is blended into entry a.
    for (LONG i = r; i >= r - k + q; i--) {
      const double ta = splineknot(closed, n, k, i), tb = splineknot(closed, n, k, i + k + 1 - q);
      // Equal knots would divide by zero; the point stays as it is.
      if (ta == tb) continue;
      const LONG a = i - (r - k);
      ax[a] = (ax[a] * (t - ta) + ax[a - 1] * (tb - t)) / (tb - ta);
      ay[a] = (ay[a] * (t - ta) + ay[a - 1] * (tb - t)) / (tb - ta);
    }
  }
  *x = clampcoord(std::llround(ax[k]));
  *y = clampcoord(std::llround(ay[k]));
}

}  // namespace

void splinepoints(shapepoints& s, const std::vector<strokepoint>& list, LONG pendingx, LONG pendingy, LONG order,
                  LONG samples, bool filled, LONG limit) {
  s.clear();
  LONG k = std::clamp<LONG>(order, 1, MAXORDER);
  LONG per = std::clamp<LONG>(samples, 1, 64);
  bool closed = false;
  // Ending within 3 pixels of the first point snaps onto it, so the clamped curve meets its own
  // start; this takes precedence over the periodic form, even when filled.
  if (!list.empty() && std::labs(long(pendingx) - list[0].x) <= 3 && std::labs(long(pendingy) - list[0].y) <= 3) {
    pendingx = list[0].x;
    pendingy = list[0].y;
  } else if (filled) {
    closed = true;
  }
  // Control points: the recorded ones, the pending point k times (the curve ends on it), and for a
  // closed curve the first k again so that the periodic curve joins up.
  std::vector<double> px, py;
  px.reserve(list.size() + 2 * size_t(k));
  py.reserve(list.size() + 2 * size_t(k));
  for (const strokepoint& p : list) {
    px.push_back(p.x);
    py.push_back(p.y);
  }
  for (LONG i = 0; i < k; i++) {
    px.push_back(pendingx);
    py.push_back(pendingy);
  }
  if (closed) {
    const size_t base = px.size();
    for (LONG i = 0; i < k; i++) {
      px.push_back(px[size_t(i) % base]);
      py.push_back(py[size_t(i) % base]);
    }
  }
  const LONG n = LONG(px.size());
  if (n < 1) return;
  // The degree must stay below the number of control points so that at least one segment remains.
  // An empty list with order 1 leaves one point and degree 0, which gives the single point below.
  if (k >= n) k = n - 1;
  const LONG segments = n - k;
  if (segments < 1 || k < 1) {
    s.add(LONG(px[0]), LONG(py[0]));
    return;
  }
  // 200 segments at 64 samples would need 12,801 points; with limit 8,000 the rate drops to 7,999
  // / 200 = 39, giving 7,801.
  if (int64_t(per) * segments + 1 > limit) per = std::max<LONG>(1, LONG((int64_t(limit) - 1) / segments));
  const double t0 = splineknot(closed, n, k, k), t1 = splineknot(closed, n, k, n);
  // The segment index only moves forward, which works because t rises from sample to sample.
  LONG r = k;
  const int64_t total = int64_t(per) * segments;
  for (int64_t j = 0; j <= total; j++) {
    // The last sample takes t1 itself, so the curve's end does not depend on rounding.
    const double t = j < total ? t0 + double(j) / per : t1;
    while (r < n - 1 && t > t0 + double(r - k + 1)) r++;
    LONG x, y;
    deboor(px, py, n, k, r, closed, t, &x, &y);
    s.add(x, y);
  }
}

void arrowoutline(shapepoints& s, LONG tipx, LONG tipy, LONG tailx, LONG taily, LONG type, double f, double size) {
  if (tipx == tailx && tipy == taily) return;
  const double Ax = tipx, Ay = tipy, Bx = tailx, By = taily;
  const double len = std::sqrt((Bx - Ax) * (Bx - Ax) + (By - Ay) * (By - Ay));
  // Unit vector from tip to tail; the length cannot be 0 after the test above.
  const double ux = (Bx - Ax) / len, uy = (By - Ay) / len;
  // (a, b) is half the shaft width and (c, d) the head length, both laid along the arrow; (-b, a)
  // and (-d, c) are the same lengths turned sideways. Tip (0, 0), tail (100, 0), f = 3 and size =
  // 1 give head1 as (0, 0), (6, 6), (6, 1).
  const double a = ux * size, b = uy * size, c = ux * 2 * f, d = uy * 2 * f;
  s.clear();
  auto put = [&](double x, double y) { s.add(clampcoord(std::llround(x)), clampcoord(std::llround(y))); };
  auto head1 = [&] {
    put(Ax, Ay);
    put(Ax - d + c, Ay + c + d);
    put(Ax - b + c, Ay + a + d);
  };
  auto head2 = [&] {
    put(Ax + b + c, Ay - a + d);
    put(Ax + d + c, Ay - c + d);
    put(Ax, Ay);
  };
  switch (type) {
    // The halves of the head enclose the tail points, so the outline starts and ends at the tip.
    case 0: head1(); put(Bx - b, By + a); put(Bx + b, By - a); head2(); break;
    case 1: head1(); put(Bx - 2 * b, By + 2 * a); put(Bx + 2 * b, By - 2 * a); head2(); break;
    case 2: head1(); put(Bx, By); head2(); break;
    case 3:
      head1();
      put(Bx - b, By + a);
      put(Bx + uy - c / 2, By - ux - d / 2);
      put(Bx + b, By - a);
      head2();
      break;
    case 4:
      head1();
      put(Bx - b - c, By + a - d);
      put(Bx - d - c, By + c - d);
      put(Bx, By);
      put(Bx + d - c, By - c - d);
      put(Bx + b - c, By - a - d);
      head2();
      break;
    case 5:
      // Open strokes with no enclosed shaft: the path returns to the tip between the barbs, so
      // each line starts from there.
      put(Ax + d + c, Ay - c + d); put(Ax, Ay); put(Ax - d + c, Ay + c + d); put(Ax, Ay); put(Bx, By); put(Ax, Ay);
      break;
    case 6:
      put(Ax + d + c, Ay - c + d); put(Ax, Ay); put(Ax - d + c, Ay + c + d); put(Ax, Ay); put(Bx, By);
      put(Bx - d - c, By + c - d); put(Bx, By); put(Bx + d - c, By - c - d); put(Bx, By); put(Ax, Ay);
      break;
    default: head1(); head2(); break;
  }
}
