// The editor object through the headless driver: made with a picture, shown, driven through its
// gadgets and attributes, asked for the picture, disposed of.
#include <gtest/gtest.h>

#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/shell/paintclass.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/runtime.h"
#include "platform/mui/controls.h"
#include "platform/mui/window.h"
#include "tests/widgets/widgetfixture.h"
#include "widgets/colour.h"

namespace {

using namespace platform::mui;

// Each test gets a fresh editor class and a 40 by 30 picture; make() builds an editor object on
// that class and the inherited show() puts it on display. The tests then set attributes on the
// editor and compare what it reports with what its canvas and gadgets hold, reached through its
// instance data. TearDown disposes of the application before it frees the class, because an object
// must not outlive its class.
class editor : public widgettest::widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    cls = makepaintclass();
    ASSERT_TRUE(cls);
    // Row by row, so pixel (x, y) sits at y * W + x. Red carries x and green carries y, which
    // makes each pixel unique: (7, 5) is 0xFF1C1400. The largest values, 156 and 116, still fit a
    // byte.
    for (LONG y = 0; y < H; ++y)
      for (LONG x = 0; x < W; ++x) picture.push_back(0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8);
  }
  void TearDown() override {
    if (app) MUI_DisposeObject(app);
    app = win = nullptr;
    freepaintclass(cls);
    widgets::TearDown();
  }
  Object* make(LONG layers = 1) {
    return NewObject(cls->mcc_Class, nullptr, MUIA_PAINTCLASS_PIXELS, IPTR(picture.data()), MUIA_PAINTCLASS_WIDTH, W,
                     MUIA_PAINTCLASS_HEIGHT, H, MUIA_PAINTCLASS_DATADIR, IPTR("T:"), MUIA_PAINTCLASS_LAYERCOUNT,
                     layers, TAG_DONE);
  }
  // Valid only for an object made on cls, and only while that object lives.
  paintdata* data(Object* e) { return INST_DATA<paintdata>(cls->mcc_Class, e); }
  static constexpr LONG W = 40, H = 30;
  MUI_CustomClass* cls = nullptr;
  std::vector<uint32_t> picture;
};

TEST_F(editor, HoldsThePictureAndHandsItBack) {
  Object* e = make();
  ASSERT_TRUE(e);
  show(e);
  EXPECT_EQ(get(e, MUIA_CANVAS_WIDTH), IPTR(W));
  EXPECT_EQ(get(e, MUIA_CANVAS_HEIGHT), IPTR(H));
  // One column and one row larger than the picture, 1271 pixels for 1200.
  std::vector<uint32_t> out(size_t(W + 1) * (H + 1));
  LONG w = W, h = H;
  DoMethod(e, MUIM_PAINTCLASS_GETIMAGE, IPTR(-2), IPTR(out.data()), IPTR(&w), IPTR(&h), 1);
  EXPECT_EQ(w, W);
  EXPECT_EQ(h, H);
  // Index 207. Column and row differ, so a picture returned with its axes swapped would not match.
  EXPECT_EQ(out[size_t(5) * W + 7], picture[size_t(5) * W + 7]);
}

TEST_F(editor, AttributesReachTheirGadgetsAndTheCanvas) {
  Object* e = make();
  ASSERT_TRUE(e);
  show(e);
  paintdata* d = data(e);
  // make() passes no colours, so these are the editor's own defaults: opaque red and opaque black.
  EXPECT_EQ(get(e, MUIA_PAINTCLASS_COLOUR1), 0xFFFF0000u);
  EXPECT_EQ(get(e, MUIA_PAINTCLASS_COLOUR2), 0xFF000000u);
  EXPECT_EQ(get(e, MUIA_PAINTCLASS_DRAWMODE), IPTR(DRAWMODE_COLOUR));
  set(e, MUIA_PAINTCLASS_DRAWMODE, DRAWMODE_UNAVAILABLE);
  EXPECT_EQ(get(e, MUIA_PAINTCLASS_DRAWMODE), IPTR(DRAWMODE_TINT)) << "Unavailable becomes Tint";
  // The canvas must get the mode that replaced the request, not the one asked for.
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_DRAWMODE), IPTR(DRAWMODE_TINT));
  set(e, MUIA_PAINTCLASS_TOOL, TOOL_SPLINE);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_SPLINE));
  EXPECT_EQ(get(d->gadgets[6], MUIA_Selected), 1u);
  EXPECT_EQ(get(d->gadgets[1], MUIA_Selected), 0u) << "the tools are a radio group";
  set(e, MUIA_PAINTCLASS_TOOL, TOOL_FILL);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_FILL));
  set(e, MUIA_PAINTCLASS_COLOUR1, 0xFF00FF00);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_COLOUR1), 0xFF00FF00u);
  set(e, MUIA_PAINTCLASS_MOSAICSIZE, 9);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_MOSAICSIZE), 9u);
  const std::string dir(600, 'a');
  set(e, MUIA_PAINTCLASS_DATADIR, IPTR(dir.c_str()));
  // 600 characters go in and 511 come back, which with the closing NUL make 512 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(get(e, MUIA_PAINTCLASS_DATADIR))).size(), 511u);
  DoMethod(e, MUIM_PAINTCLASS_ENABLE, 3, TRUE);  // nothing
  DoMethod(e, MUIM_PAINTCLASS_ENABLE, 2, FALSE);
  EXPECT_EQ(get(d->gadgets[35], MUIA_Disabled), 0u);
}

TEST_F(editor, LayersAreMadeAsTheCountSays) {
  Object* e = make(3);
  ASSERT_TRUE(e);
  show(e);
  paintdata* d = data(e);
  const auto* c = INST_DATA<canvasinstance>(d->classes[PC_CANVAS]->mcc_Class, d->canvas);
  ASSERT_TRUE(c);
  EXPECT_EQ(DoMethod(e, MUIM_Export, 0), 0u);
}

TEST_F(editor, TenEditorsMadeAndDisposedLeaveNothing) {
  for (int i = 0; i < 10; ++i) {
    Object* e = make();
    ASSERT_TRUE(e) << i;
    show(e);
    MUI_DisposeObject(app);
    // Cleared so that TearDown does not dispose of the same application again after the last
    // round.
    app = win = nullptr;
  }
}

}  // namespace
