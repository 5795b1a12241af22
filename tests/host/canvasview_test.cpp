// The host's canvas on a grab of the desktop: the grab is the canvas's first layer, shown 1:1,
// and the zoom slider and border scrollers drive the view.
#include "host/canvasview.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/canvas/canvas.h"
#include "frame/library.h"
#include "host/desktop.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/muidriver.h"
#include "tests/support/platformtest.h"

namespace {

class hostcanvas : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    platform::addresident(&kestrelresident);
  }
};

TEST_F(hostcanvas, TheDesktopGrabIsTheFirstLayer) {
  platform::screenoptions so;
  so.width = 640;
  so.height = 400;
  host::desktop d;
  ASSERT_TRUE(host::opendesktop(so, d));
  std::vector<uint32_t> before(640 * 400);
  ReadPixelArray(before.data(), 0, 0, 640 * 4, &d.screen->RastPort, 0, 0, 640, 400, RECTFMT_ARGB);
  {
    auto v = host::startcanvasview(d.screen);
    ASSERT_NE(v, nullptr) << serial();
    EXPECT_EQ(v->width, 640);
    std::vector<uint32_t> layer(640 * 400);
    LONG w = 640, h = 400;
    DoMethod(v->canvas, MUIM_CANVAS_GETIMAGE, GETIMAGE_ALL, layer.data(), &w, &h, FALSE);
    EXPECT_EQ(layer, before) << "the layer holds the screen as it was grabbed";
    EXPECT_EQ(LONG(platform::mui::get(v->canvas, MUIA_CANVAS_ACTIVELAYER)), 0);
    // The canvas shows the grab at 100 % (the window lies over part of the screen now).
    const LONG x0 = _mleft(v->canvas), y0 = _mtop(v->canvas);
    EXPECT_EQ(platform::mui::pixel(v->window, x0 + 3, y0 + 5), before[5 * 640 + 3]);
    platform::mui::set(v->zoom, MUIA_Numeric_Value, 14);  // 200 %
    EXPECT_EQ(LONG(platform::mui::get(v->canvas, MUIA_CANVAS_ZOOM)), 200);
    platform::mui::set(v->hscroll, MUIA_Prop_First, 40);
    EXPECT_EQ(LONG(platform::mui::get(v->canvas, MUIA_CANVAS_LEFT)), 40);
    v->inputround();
    EXPECT_EQ(LONG(platform::mui::get(v->hscroll, MUIA_Prop_Visible)),
              LONG(platform::mui::get(v->canvas, MUIA_CANVAS_VISWIDTH)));
    const LONG top = LONG(platform::mui::get(v->canvas, MUIA_CANVAS_TOP));
    EXPECT_EQ(platform::mui::pixel(v->window, x0 + 7, y0 + 9), before[size_t(top + 4) * 640 + 40 + 3]);
  }
  host::closedesktop(d);
}

}  // namespace
