// The shape of a drawing operation and the generators that make it (pure functions, no canvas).
//
// A shape is four parallel arrays of points in canvas pixels: x, y and the speed and pressure
// recorded with each point (0 where a generator makes points of its own). The arrays grow as a
// shape needs; a generator never writes past `limit` points (shapelimit() of the canvas size):
// a recorded stroke is cut there, a circle or spline takes coarser steps. So a shape is bounded by
// the picture's size, not by a fixed capacity, and no input can make one without bound.
//
//   linepoints          the drag start and the current point
//   rectanglepoints     five corners, the first again, sorted so x1 <= x2 and y1 <= y2
//   ellipsepoints       outline from the top, clockwise; the angular step follows the larger
//                       radius so a flat ellipse keeps its shape; a radius of 0 gives one point
//   penpoints           the recorded points (plus the current one), closed when filled
//   splinepoints        a clamped or periodic B-spline through the recorded control points
//   arrowoutline        one of seven arrow styles from tip to tail
//
// Failures: none raised here except std::bad_alloc from the arrays, which the canvas's
// dispatcher turns into "MEM". Not thread-safe per shape; no shared state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/exec/types.h"

// One recorded input point (the canvas's point list holds these in stroke order).
struct strokepoint {
  LONG x, y;
  LONG speed;     // pixels per 100 ms when the point was recorded
  LONG pressure;  // 0..255
};

struct shapepoints {
  std::vector<LONG> x, y, speed, pressure;
  LONG count() const { return LONG(x.size()); }
  void clear() { x.clear(); y.clear(); speed.clear(); pressure.clear(); }
  void add(LONG px, LONG py, LONG s = 0, LONG p = 0) {
    x.push_back(px); y.push_back(py); speed.push_back(s); pressure.push_back(p);
  }
};

// The point limit of one shape on a canvas of width x height: never below 8,000 and never above
// what the picture's pixels (plus a margin for outlines that run around it) can use.
LONG shapelimit(LONG canvaswidth, LONG canvasheight);

// Each generator replaces the shape's points (count 0 first).
void singlepoint(shapepoints& s, LONG x, LONG y, LONG speed, LONG pressure);
void linepoints(shapepoints& s, LONG x1, LONG y1, LONG x2, LONG y2);
void rectanglepoints(shapepoints& s, LONG x1, LONG y1, LONG x2, LONG y2);
// cx, cy the centre; negative radii are taken as their size.
void ellipsepoints(shapepoints& s, LONG cx, LONG cy, LONG rx, LONG ry, LONG limit);
// The radii of a Circle (both the drag's length) or an Ellipse (the drag's width and height).
void circleradius(LONG startx, LONG starty, LONG x, LONG y, bool circle, LONG* rx, LONG* ry);
// The angular step of an outline of radius r (2 sin(1 / r) / 2, at most 5.0; radius 0 gives 5.0).
float ellipsestep(LONG r);
// The recorded points, then the current point when given, then the first point again when filled.
void penpoints(shapepoints& s, const std::vector<strokepoint>& list, const strokepoint* current, bool filled, LONG limit);

// Spline settings are clamped to order 1..16 and 1..64 samples per segment; the sample count is
// lowered so that the curve stays within limit points. pending is the pointer position.
void splinepoints(shapepoints& s, const std::vector<strokepoint>& list, LONG pendingx, LONG pendingy, LONG order,
                  LONG samples, bool filled, LONG limit);
// The j-th knot of the spline's knot vector (uniform; clamped at both ends unless closed).
LONG splineknot(bool closed, LONG n, LONG k, LONG j);

// Arrow types 0..6 (any other type: the head only). Nothing is written when tip equals tail, so
// the shape keeps its previous points. f is the head's half size (size + 1), size half the shaft.
void arrowoutline(shapepoints& s, LONG tipx, LONG tipy, LONG tailx, LONG taily, LONG type, double f, double size);
