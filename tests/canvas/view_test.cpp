// Zoom steps, the view geometry and scroll clamping, coordinate mapping at every step, and the
// navigator's rectangle and title.
#include <cstring>

#include "canvasfixture.h"
#include "editor/canvas/view.h"

using namespace canvastest;

namespace {

class View : public canvasfixture {};

TEST(Zoom, StepsHelpersAndTheEndMarker) {
  EXPECT_EQ(zoomlevels[ZOOMSTEPS], ZOOMLEVELS_END);
  EXPECT_EQ(zoomlevel(12), 100);
  EXPECT_EQ(zoomlevel(15), 300);
  EXPECT_EQ(zoomlevel(40), 8000) << "clamped, never past the table";
  EXPECT_EQ(zoomlevel(-3), 5);
  struct indexcase {
    LONG percent, index;
  };
  // Listed steps, the ends, and the nearest step in between (lower on a tie).
  for (const indexcase& c : {indexcase{100, 12}, indexcase{3, 0}, indexcase{5, 0}, indexcase{9000, 32},
                             indexcase{8000, 32}, indexcase{120, 12}, indexcase{130, 13}, indexcase{125, 12},
                             indexcase{6000, 30}, indexcase{0, 0}, indexcase{-50, 0}, indexcase{67, 11}}) {
    EXPECT_EQ(zoomindex(c.percent), c.index) << c.percent << " %";
  }
  for (LONG i = 0; i < ZOOMSTEPS; i++) EXPECT_EQ(zoomindex(zoomlevels[i]), i);
  EXPECT_EQ(zoomunscale(-7, 200), -3) << "truncated toward zero";
  EXPECT_EQ(zoomunscale(5, 0), 500) << "a zoom of 0 counts as 1 %";
}

TEST_F(View, ClampCentreAndZoomAroundTheMiddle) {
  ASSERT_NE(makeshown(200, 100, MUIA_CANVAS_WIDTH, 500, MUIA_CANVAS_HEIGHT, 400), nullptr);
  canvasinstance* c = inst();
  EXPECT_EQ(c->viewwidth, 200);
  set(canvas, MUIA_CANVAS_LEFT, 1000);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_LEFT)), 300);
  set(canvas, MUIA_CANVAS_LEFT, -5);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_LEFT)), 0);
  set(canvas, MUIA_CANVAS_TOP, 299);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_TOP)), 299);
  set(canvas, MUIA_CANVAS_TOP, 301);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_TOP)), 300);
  set(canvas, MUIA_CANVAS_ZOOMINDEX, 40);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOMINDEX)), 32);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOM)), 8000);
  set(canvas, MUIA_CANVAS_ZOOM, 180);  // between 150 and 200: the nearer, not the largest step
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOM)), 200);
  set(canvas, MUIA_CANVAS_ZOOMTOFIT, TRUE);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOM)), 100);
  // A hide and show keeps the fit flag.
  set(win, MUIA_Window_Open, FALSE);
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_TRUE(get(canvas, MUIA_CANVAS_ZOOMTOFIT));
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOM)), 100);
}

TEST_F(View, ZoomKeepsTheCentreAndCentringOffsets) {
  ASSERT_NE(makeshown(400, 300, MUIA_CANVAS_WIDTH, 2000, MUIA_CANVAS_HEIGHT, 300), nullptr);
  canvasinstance* c = inst();
  set(canvas, MUIA_CANVAS_LEFT, 100);
  set(canvas, MUIA_CANVAS_ZOOMINDEX, 14);
  EXPECT_EQ(c->viswidth, 200);
  EXPECT_EQ(c->left, 200);
  closewindow();
  ASSERT_NE(makeshown(400, 300, MUIA_CANVAS_WIDTH, 100, MUIA_CANVAS_HEIGHT, 100), nullptr);
  c = inst();
  set(canvas, MUIA_CANVAS_ZOOMINDEX, 10);  // 50 %
  set(canvas, MUIA_CANVAS_CENTRE, TRUE);
  EXPECT_EQ(c->viswidth, 100);
  EXPECT_EQ(c->zoomwidth, 50);
  EXPECT_EQ(c->zoomheight, 50);
  EXPECT_EQ(c->offsetx, 175);
  EXPECT_EQ(c->offsety, 125);
  // The border is the view less that square.
  LONG area = 0;
  for (const RegionRectangle* r = c->border->RegionRectangle; r; r = r->Next)
    area += (r->bounds.MaxX - r->bounds.MinX + 1) * (r->bounds.MaxY - r->bounds.MinY + 1);
  EXPECT_EQ(area, 400 * 300 - 50 * 50);
}

// Every step: the view pixel that shows a canvas pixel maps back to it, at both edges of the
// visible part and at the picture's last pixel after scrolling to the end.
TEST_F(View, EveryStepMapsViewToCanvasAndBack) {
  ASSERT_NE(makeshown(321, 203, MUIA_CANVAS_WIDTH, 3000, MUIA_CANVAS_HEIGHT, 2000), nullptr);
  canvasinstance* c = inst();
  for (LONG step = 0; step < ZOOMSTEPS; step++) {
    set(canvas, MUIA_CANVAS_ZOOMINDEX, step);
    set(canvas, MUIA_CANVAS_LEFT, 100000);
    set(canvas, MUIA_CANVAS_TOP, 100000);
    SCOPED_TRACE(zoomlevel(step));
    EXPECT_EQ(c->left + c->viswidth, 3000) << "scrolled to the right edge exactly";
    EXPECT_EQ(c->top + c->visheight, 2000);
    for (LONG px : {LONG(0), c->zoomwidth / 2, c->zoomwidth - 1}) {
      LONG x = canvasxof(c, px);
      EXPECT_GE(x, c->left);
      EXPECT_LT(x, c->left + c->viswidth);
      EXPECT_LE(objxof(c, x), px) << "the first view pixel of that canvas pixel";
      EXPECT_EQ(canvasxof(c, objxof(c, x)), x);
      if (zoomlevel(step) >= 100 && x > c->left) EXPECT_EQ(canvasxof(c, objxof(c, x) - 1), x - 1);
    }
    for (LONG py : {LONG(0), c->zoomheight - 1}) {
      LONG y = canvasyof(c, py);
      EXPECT_EQ(canvasyof(c, objyof(c, y)), y);
      EXPECT_LT(y, 2000);
    }
    EXPECT_EQ(canvasxof(c, 0), c->left);
    EXPECT_LE(canvasxof(c, c->zoomwidth - 1), 2999);
    EXPECT_TRUE(overpicture(c, c->zoomwidth, c->zoomheight));
    EXPECT_FALSE(overpicture(c, c->zoomwidth + 1 + c->offsetx, 0));
  }
}

TEST_F(View, NavigatorRectangleTitleAndClamp) {
  ASSERT_NE(makeshown(100, 100, MUIA_CANVAS_WIDTH, 1000, MUIA_CANVAS_HEIGHT, 800, MUIA_CANVAS_NAVZOOM, 0), nullptr);
  canvasinstance* c = inst();
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_NAVZOOM)), 5) << "step 0 given at creation becomes its percentage";
  DoMethod(canvas, MUIM_CANVAS_UPDATENAVIGATOR, 10, 20, 300, 300, 300);
  EXPECT_STREQ(c->navtitle, "Zoom: 300%, 10|20, 300 x 300");
  EXPECT_STREQ(reinterpret_cast<const char*>(get(c->navwindow, MUIA_Window_Title)), "Zoom: 300%, 10|20, 300 x 300");
  EXPECT_EQ(c->navviswidth, 100);
  EXPECT_EQ(c->navx, 10);
  EXPECT_EQ(c->navy, 20);
  struct clampcase {
    LONG x, y, nx, ny;
  };
  // Like the main view: never below 0, never past the right or bottom edge (not one short).
  for (const clampcase& k : {clampcase{-50, -1, 0, 0}, clampcase{900, 700, 900, 700}, clampcase{5000, 5000, 900, 700}}) {
    DoMethod(canvas, MUIM_CANVAS_UPDATENAVIGATOR, k.x, k.y, 300, 300, 300);
    EXPECT_EQ(c->navx, k.nx);
    EXPECT_EQ(c->navy, k.ny);
    EXPECT_EQ(LONG(get(c->navhscroll, MUIA_Prop_First)), k.nx);
  }
  set(canvas, MUIA_CANVAS_NAVZOOM, 0);  // a divisor: clamped, not a division by zero
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_NAVZOOM)), 5);
  EXPECT_EQ(c->navx, 0);
  EXPECT_EQ(c->navviswidth, 1000);
  DoMethod(canvas, MUIM_CANVAS_UPDATENAVIGATOR, 0, 0, 300, 300, -7);
  EXPECT_EQ(c->navviswidth, 1000);
}

}  // namespace
