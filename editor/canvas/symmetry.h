// Symmetry: the shape's points copied into the polygon list, one record per copy, and the box of
// everything that will be drawn.
//
// Kinds: symmetry off (one record, the shape itself); point symmetry around a centre with c
// copies (1..180), cyclic or with mirror images (2c records: a copy, its mirror across the
// vertical line through the centre, the next rotation, ...); tile symmetry, the shape repeated
// over a grid of tw x th tiles from two tiles above and left of the canvas to one past its far
// edges, row by row. The records share one flat point store, so a list of many small copies
// costs no allocation per copy.
//
// The box is the copies' extent widened by the brush handle plus one, clamped to the canvas; it
// stays at the caller's preset (canvas width, canvas height, -1, -1) when nothing was made.
// Tile sizes below TILE_MIN are raised to it: they divide, and smaller tiles would make a record
// for nearly every pixel of the canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/canvas/shape.h"
#include "platform/exec/types.h"

constexpr LONG TILE_MIN = 4;

struct polycopy {
  LONG count;
  const LONG* x;
  const LONG* y;
  const LONG* speed;
  const LONG* pressure;
};

struct polygonlist {
  std::vector<LONG> x, y, speed, pressure;  // every record's points, one after another
  std::vector<LONG> start;                  // first point of each record; the last entry ends the list

  polygonlist() { start.push_back(0); }
  LONG records() const { return LONG(start.size()) - 1; }
  polycopy record(LONG i) const {
    const LONG b = start[size_t(i)], e = start[size_t(i) + 1];
    return {e - b, x.data() + b, y.data() + b, speed.data() + b, pressure.data() + b};
  }
  // The largest record's point count (the polygon filler's capacity comes from it).
  LONG largest() const;
  void clear() { x.clear(); y.clear(); speed.clear(); pressure.clear(); start.assign(1, 0); }
  // Appends a record of n points; returns the index of its first point.
  LONG newpolygon(LONG n);
  void appendrecord(const polycopy& r, LONG dx, LONG dy, bool floorzero);
};

struct symmetrysettings {
  bool on;
  LONG kind;    // 0 point, 1 tile
  LONG mirror;  // 0 cyclic, 1 mirror
  LONG copies;  // 1..180
  LONG centrex, centrey;
  LONG tilewidth, tileheight;
};

struct shapebox {
  LONG x1, y1, x2, y2;
  bool empty() const { return x2 < x1 || y2 < y1; }
};

// Rebuilds list from the n points of shape. handle is the current brush's handle.
void symmetryshape(polygonlist& list, const shapepoints& shape, const symmetrysettings& settings, LONG canvaswidth,
                   LONG canvasheight, LONG handlex, LONG handley, shapebox* box);
