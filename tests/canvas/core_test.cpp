// The canvas class core: creation with its defaults and clamps, attribute round trips, the
// brush and tool rules, quiet, and what waits for the window.
#include "canvasfixture.h"

using namespace canvastest;

namespace {

// Checks attributes and instance fields of a canvas, without a window where that is enough and in
// an open one where redraws or the clock matter. The tests make a canvas through the fixture, set
// attributes or call methods, and compare what get returns or what the instance holds. The fixture
// disposes of the canvas it still points to, so a test that makes several in turn has to clear up
// between them.
class Canvas : public canvasfixture {};

TEST_F(Canvas, CreationClampsSizesAndStartsWithTheBaseRecord) {
  struct sizecase {
    LONG w, h, gotw, goth;
  };
  // Each dimension is clamped to at least 1 on its own: 0 x -4 becomes 1 x 1, while -1 x 7 keeps
  // its valid height and becomes 1 x 7.
  for (const sizecase& s : {sizecase{0, -4, 1, 1}, sizecase{640, 480, 640, 480}, sizecase{-1, 7, 1, 7}}) {
    ASSERT_NE(make(MUIA_CANVAS_WIDTH, s.w, MUIA_CANVAS_HEIGHT, s.h), nullptr);
    EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_WIDTH)), s.gotw);
    EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_HEIGHT)), s.goth);
    EXPECT_EQ(undoentries(), 1) << "the Project Created record";
    EXPECT_EQ(getundo(inst(), 0)->type, UNDO_CREATED);
    EXPECT_EQ(layercount(inst()), 0);
    EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOMINDEX)), 12);
    EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOM)), 100);
    // Compared by address: with no brush given, the canvas points at the shared default record.
    EXPECT_EQ(reinterpret_cast<const brushrecord*>(get(canvas, MUIA_CANVAS_BRUSH)), &defaultbrush);
    // The next make overwrites the pointer, so this canvas must go now. Clearing it keeps TearDown
    // from disposing of it a second time.
    DisposeObject(canvas);
    canvas = nullptr;
  }
}

TEST_F(Canvas, SetValuesAreClampedAndColoursMadeOpaque) {
  ASSERT_NE(make(MUIA_CANVAS_WIDTH, 120, MUIA_CANVAS_HEIGHT, 90, MUIA_CANVAS_SYMMETRYCOUNT, 0), nullptr);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_SYMMETRYCOUNT)), 1) << "clamped in OM_NEW as well";
  struct setcase {
    ULONG attr;
    // Negative inputs travel as very large unsigned numbers. That IPTR(-1) ends at 0 and not at
    // the upper limit of 255 shows that the clamp reads the value as signed.
    IPTR value, expect;
  };
  const setcase cases[] = {
      {MUIA_CANVAS_SYMMETRYCOUNT, 0, 1},
      {MUIA_CANVAS_SYMMETRYCOUNT, 500, 180},
      {MUIA_CANVAS_SYMMETRYKIND, 7, 1},
      {MUIA_CANVAS_SYMMETRYMIRROR, IPTR(-3), 0},
      {MUIA_CANVAS_COLOUR2OPACITY, 999, 255},
      {MUIA_CANVAS_COLOUR2OPACITY, IPTR(-1), 0},
      {MUIA_CANVAS_COLOUR1, 0x00123456, 0xFF123456},
      {MUIA_CANVAS_COLOUR2, 0x7F00FF00, 0xFF00FF00},
      {MUIA_CANVAS_CHECKCOLOUR1, 0x00ABCDEF, 0xFFABCDEF},
      {MUIA_CANVAS_BACKGROUND, 9, 3},
      {MUIA_CANVAS_NAVWIDTH, 300, 120},
      {MUIA_CANVAS_NAVHEIGHT, 50, 50},
      {MUIA_CANVAS_SHAPESIZE2, 33, 33},
      {MUIA_CANVAS_BRUSHSIZESPEED, 44, 44},
      {MUIA_CANVAS_GRAIN, 7, 7},
  };
  for (const setcase& c : cases) {
    set(canvas, c.attr, c.value);
    EXPECT_EQ(get(canvas, c.attr), c.expect) << std::hex << c.attr;
  }
  // The modifier groups keep their own fields apart.
  EXPECT_EQ(get(canvas, MUIA_CANVAS_SHAPESIZE1), 5u);
  // The table set only BRUSHSIZESPEED, so the size still has its starting value.
  EXPECT_EQ(get(canvas, MUIA_CANVAS_BRUSHSIZE), 150u);
  EXPECT_EQ(get(canvas, MUIA_CANVAS_SHAPEOPACITYSPEED), 25u);
}

TEST_F(Canvas, FillToolKeepsTheBrushButReplacesTheSavedOne) {
  ASSERT_NE(make(MUIA_CANVAS_WIDTH, 10, MUIA_CANVAS_HEIGHT, 10), nullptr);
  brushrecord a = defaultbrush, b = defaultbrush;
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&a));
  // The canvas keeps the caller's pointer and makes no copy, so a brush record must live as long
  // as it is in use.
  EXPECT_EQ(inst()->brush, &a);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_FILL);
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&b));
  // While the fill tool is active, a new brush goes to savedbrush alone and waits there for the
  // next tool change.
  EXPECT_EQ(inst()->brush, &a);
  EXPECT_EQ(inst()->savedbrush, &b);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_PEN);  // changing the tool restores the saved brush
  EXPECT_EQ(inst()->brush, &b);
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(0));
  EXPECT_EQ(inst()->brush, &defaultbrush);
  EXPECT_EQ(DoMethod(canvas, MUIM_CANVAS_NOP), 0u);
}

TEST_F(Canvas, QuietDropsFullRedrawsAndClearingItRedrawsOnce) {
  ASSERT_NE(makeshown(64, 48, MUIA_CANVAS_WIDTH, 64, MUIA_CANVAS_HEIGHT, 48, MUIA_CANVAS_BACKGROUND, 1), nullptr);
  canvasinstance* c = inst();
  // Lowered by hand, so that a raised flag further down can only come from the calls made here.
  c->fullredraw = FALSE;
  set(canvas, MUIA_CANVAS_QUIET, FALSE);
  EXPECT_FALSE(c->fullredraw) << "clearing an unset quiet flag does nothing";
  set(canvas, MUIA_CANVAS_QUIET, TRUE);
  DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, "Quiet");
  EXPECT_TRUE(c->fullredraw == FALSE) << "a full-redraw request is dropped while quiet";
  set(canvas, MUIA_CANVAS_QUIET, FALSE);
  EXPECT_FALSE(c->fullredraw) << "the redraw that follows has run";
}

TEST_F(Canvas, TwoCanvasesKeepTheirOwnClockBase) {
  ASSERT_NE(makeshown(32, 32, MUIA_CANVAS_WIDTH, 32, MUIA_CANVAS_HEIGHT, 32), nullptr);
  uint64_t first = inst()->eclockbase;
  // The base moves by a thousandth of this step: 1500000 here gives the difference of 1500 checked
  // below.
  platform::advance(1500000);
  Object* other = NewObject(mcc->mcc_Class, nullptr, MUIA_CANVAS_WIDTH, 8, MUIA_CANVAS_HEIGHT, 8, TAG_DONE);
  Object* w2 = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, other, TAG_DONE);
  DoMethod(app, OM_ADDMEMBER, w2);
  set(w2, MUIA_Window_Open, TRUE);
  uint64_t second = canvasof(mcc->mcc_Class, other)->eclockbase;
  EXPECT_EQ(second - first, 1500u);
  EXPECT_EQ(inst()->eclockbase, first) << "opening another canvas leaves this one's base alone";
  set(w2, MUIA_Window_Open, FALSE);
  DoMethod(app, OM_REMMEMBER, w2);
  // Once removed from the application, the window is no longer disposed of with it, so that
  // happens here and takes its root canvas along.
  MUI_DisposeObject(w2);
}

TEST_F(Canvas, WindowAndScreenHandlersWaitForSetup) {
  ASSERT_NE(make(MUIA_CANVAS_WIDTH, 16, MUIA_CANVAS_HEIGHT, 16), nullptr);
  // None of these may touch a window or a screen that is not there.
  set(canvas, MUIA_CANVAS_TOOL, TOOL_LINE);
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&defaultbrush));
  set(canvas, MUIA_CANVAS_BACKGROUND, 2);
  set(canvas, MUIA_CANVAS_CHECKSIZE, 4);
  EXPECT_EQ(inst()->backgroundbm, nullptr) << "no background before Setup";
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_TOOL)), TOOL_LINE);
}

}  // namespace
