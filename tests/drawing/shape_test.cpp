// Shape generators, splines, arrows and symmetry: the points each tool makes.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "editor/canvas/shape.h"
#include "editor/canvas/symmetry.h"

namespace {

using pts = std::vector<std::pair<LONG, LONG>>;

pts points(const shapepoints& s) {
  pts p;
  for (LONG i = 0; i < s.count(); i++) p.push_back({s.x[size_t(i)], s.y[size_t(i)]});
  return p;
}

pts records(const polygonlist& l) {
  pts p;
  for (LONG r = 0; r < l.records(); r++) {
    polycopy rec = l.record(r);
    for (LONG i = 0; i < rec.count; i++) p.push_back({rec.x[i], rec.y[i]});
  }
  return p;
}

TEST(Shapes, RectangleSortsItsCorners) {
  shapepoints s;
  rectanglepoints(s, 50, 40, 10, 20);
  EXPECT_EQ(points(s), (pts{{10, 20}, {50, 20}, {50, 40}, {10, 40}, {10, 20}}));
}

TEST(Shapes, CircleAndEllipseOutlines) {
  shapepoints s;
  LONG rx, ry;
  circleradius(100, 100, 103, 104, true, &rx, &ry);
  EXPECT_EQ(rx, 5);
  EXPECT_EQ(ry, 5);
  ellipsepoints(s, 100, 100, rx, ry, 8000);
  ASSERT_GT(s.count(), 8);
  EXPECT_EQ(points(s)[0], (std::pair<LONG, LONG>{100, 95}));

  circleradius(100, 100, 130, 110, false, &rx, &ry);
  ellipsepoints(s, 100, 100, rx, ry, 8000);
  EXPECT_EQ(points(s)[0], (std::pair<LONG, LONG>{100, 90}));
  LONG maxx = 0, minx = 1000;
  for (auto [x, y] : points(s)) { maxx = std::max(maxx, x); minx = std::min(minx, x); }
  EXPECT_EQ(maxx, 130);
  EXPECT_EQ(minx, 70);
}

TEST(Shapes, AFlatEllipseStepsByItsLongerRadius) {
  // With the step of the short radius, a 200 x 2 ellipse had a handful of points and drew a
  // diamond; neighbouring points must lie about a pixel apart along the long axis.
  shapepoints s;
  ellipsepoints(s, 0, 0, 200, 2, 8000);
  for (LONG i = 1; i < s.count(); i++) EXPECT_LE(std::abs(s.x[size_t(i)] - s.x[size_t(i) - 1]), 2) << i;
  // A radius of 0 is a single point, not an endless loop or a division by zero.
  ellipsepoints(s, 7, 8, 0, 0, 8000);
  EXPECT_EQ(points(s), (pts{{7, 8}}));
}

TEST(Shapes, AHugeCircleStaysWithinTheLimit) {
  shapepoints s;
  ellipsepoints(s, 0, 0, 2000000000, 2000000000, 20000);
  EXPECT_LE(s.count(), 20000);
  EXPECT_GT(s.count(), 1000);
  // A circle bigger than the old 8,000-point store keeps one point per pixel.
  ellipsepoints(s, 0, 0, 3000, 3000, shapelimit(8000, 8000));
  EXPECT_GT(s.count(), 18000);
}

TEST(Shapes, PenAndPolygonPointsCloseWhenFilled) {
  const std::vector<strokepoint> list{{0, 0, 1, 2}, {10, 0, 3, 4}, {10, 10, 5, 6}};
  shapepoints s;
  penpoints(s, list, nullptr, true, 8000);
  EXPECT_EQ(points(s), (pts{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_EQ(s.speed[3], 1);
  EXPECT_EQ(s.pressure[3], 2);
  const std::vector<strokepoint> poly{{0, 0, 0, 0}, {20, 0, 0, 0}};
  const strokepoint cur{20, 20, 0, 0};
  penpoints(s, poly, &cur, false, 8000);
  EXPECT_EQ(s.count(), 3);
  penpoints(s, poly, &cur, true, 8000);
  EXPECT_EQ(points(s), (pts{{0, 0}, {20, 0}, {20, 20}, {0, 0}}));
}

TEST(Spline, ClampedCurveRunsFromFirstToPendingPoint) {
  const std::vector<strokepoint> list{{0, 0, 0, 0}, {100, 0, 0, 0}};
  shapepoints s;
  splinepoints(s, list, 100, 100, 2, 10, false, 8000);
  ASSERT_EQ(s.count(), 21);
  EXPECT_EQ(points(s).front(), (std::pair<LONG, LONG>{0, 0}));
  EXPECT_EQ(points(s).back(), (std::pair<LONG, LONG>{100, 100}));
  // The pending point near the start snaps onto it and the curve returns there exactly.
  splinepoints(s, list, 2, 1, 2, 10, false, 8000);
  EXPECT_EQ(points(s).back(), (std::pair<LONG, LONG>{0, 0}));
  // No recorded point: every curve point is the pending point.
  splinepoints(s, {}, 5, 6, 2, 10, false, 8000);
  ASSERT_GT(s.count(), 0);
  for (auto p : points(s)) EXPECT_EQ(p, (std::pair<LONG, LONG>{5, 6}));
}

TEST(Spline, SettingsThatDivideOrLoopAreClampedAndTheCurveIsCapped) {
  std::vector<strokepoint> list;
  for (LONG i = 0; i < 2000; i++) list.push_back({i, (i % 2) * 50, 0, 0});
  shapepoints s;
  splinepoints(s, list, 3000, 0, 0, 0, false, 8000);  // order 0 and 0 samples
  EXPECT_GT(s.count(), 1);
  splinepoints(s, list, 3000, 0, 100, 1000, true, 8000);
  EXPECT_LE(s.count(), 8000);
  EXPECT_GT(s.count(), 1000);
  EXPECT_EQ(splineknot(false, 5, 2, 1), 0);
  EXPECT_EQ(splineknot(false, 5, 2, 4), 2);
  EXPECT_EQ(splineknot(false, 5, 2, 7), 3);
  EXPECT_EQ(splineknot(true, 5, 2, 7), 7);
}

TEST(Arrow, OutlinesOfTheTypes) {
  shapepoints s;
  arrowoutline(s, 100, 0, 0, 0, 0, 6.0, 5.0);
  EXPECT_EQ(points(s), (pts{{100, 0}, {88, -12}, {88, -5}, {0, -5}, {0, 5}, {88, 5}, {88, 12}, {100, 0}}));
  arrowoutline(s, 100, 0, 0, 0, 2, 6.0, 5.0);
  EXPECT_EQ(s.count(), 7);
  EXPECT_EQ(points(s)[3], (std::pair<LONG, LONG>{0, 0}));
  const LONG counts[] = {8, 8, 7, 9, 11, 6, 10, 6};
  for (LONG t = 0; t < 8; t++) {
    arrowoutline(s, 100, 0, 0, 0, t, 6.0, 5.0);
    EXPECT_EQ(s.count(), counts[t]) << "type " << t;
  }
  // Tip on the tail: nothing is written, the shape keeps what it had.
  rectanglepoints(s, 0, 0, 1, 1);
  arrowoutline(s, 3, 3, 3, 3, 0, 6.0, 5.0);
  EXPECT_EQ(s.count(), 5);
}

TEST(Symmetry, PointCyclicMirrorAndTile) {
  shapepoints one;
  singlepoint(one, 110, 100, 0, 0);
  polygonlist l;
  shapebox box{300, 300, -1, -1};
  symmetrysettings st{true, 0, 0, 4, 100, 100, 64, 64};
  symmetryshape(l, one, st, 300, 300, 0, 0, &box);
  EXPECT_EQ(records(l), (pts{{110, 100}, {100, 110}, {90, 100}, {100, 90}}));
  st.mirror = 1;
  symmetryshape(l, one, st, 300, 300, 0, 0, &box);
  EXPECT_EQ(records(l), (pts{{110, 100}, {90, 100}, {100, 110}, {100, 110}, {90, 100}, {110, 100}, {100, 90},
                             {100, 90}}));
  st.copies = 1;
  symmetryshape(l, one, st, 300, 300, 0, 0, &box);
  EXPECT_EQ(records(l), (pts{{110, 100}, {90, 100}}));

  singlepoint(one, 100, 40, 0, 0);
  symmetrysettings tile{true, 1, 0, 8, 0, 0, 64, 64};
  symmetryshape(l, one, tile, 200, 100, 0, 0, &box);
  pts r = records(l);
  EXPECT_EQ(r[0], (std::pair<LONG, LONG>{-92, -88}));
  EXPECT_EQ(r[1], (std::pair<LONG, LONG>{-28, -88}));
  EXPECT_NE(std::find(r.begin(), r.end(), std::pair<LONG, LONG>{100, 40}), r.end());
  // A tile of 0 (it divides) is raised, not a crash.
  tile.tilewidth = tile.tileheight = 0;
  symmetryshape(l, one, tile, 200, 100, 0, 0, &box);
  EXPECT_GT(l.records(), 1);
}

TEST(Symmetry, BoxWidensByTheHandleAndClamps) {
  shapepoints line;
  linepoints(line, 0, 0, 10, 5);
  polygonlist l;
  shapebox box{300, 300, -1, -1};
  symmetryshape(l, line, symmetrysettings{false, 0, 0, 1, 0, 0, 64, 64}, 300, 300, 2, 2, &box);
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.y1, 0);
  EXPECT_EQ(box.x2, 13);
  EXPECT_EQ(box.y2, 8);
  shapepoints none;
  shapebox empty{300, 300, -1, -1};
  symmetryshape(l, none, symmetrysettings{false, 0, 0, 1, 0, 0, 64, 64}, 300, 300, 2, 2, &empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(l.records(), 0);
}

}  // namespace
