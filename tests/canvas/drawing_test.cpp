// The drawing engine on a live canvas, driven through MUIM_CANVAS_INPUT with scripted events:
// every tool's commit and undo, draw modes on a layer smaller than the box, symmetry, repeat,
// line patterns, erasing, fill, draw-shape, previews and the modes.
#include <functional>
#include <string>

#include "canvasfixture.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/drawengine.h"
#include "editor/canvas/drawmodes.h"
#include "editor/canvas/undo.h"
#include "platform/cybergraphics/cybergraphics.h"

using namespace canvastest;

namespace {

// Draws on a canvas in a headless window and checks the layer pixels, the undo records and the
// instance state that result. A typical test calls start, sets the tool and its options, takes a
// snapshot, sends a press, moves and a release, then compares the pixels and undoes the step. Some
// tests send the events straight to the input method, others move the platform's pointer and run
// the application's input loop. Loops that call start again close the window at the end of each
// round, because start replaces the fixture's canvas pointer.
constexpr LONG W = 40, H = 30;
// A drawn 255 comes out as 254, hence 0xFE for red, and nothing of the white underneath is left in
// green and blue. Expected colours elsewhere in these tests follow the same step.
constexpr uint32_t WHITE = 0xFFFFFFFFu, RED = 0xFFFE0000u;  // red over white through the 255/256 step

// Holds the event helpers and the pixel readers. The layer width stored in lw is what turns a
// point into an index, so a test that builds its canvas without start must set lw itself before it
// calls at.
class Drawing : public canvasfixture {
 public:  // the scripts of the tool table drive these
  // A shown canvas with one opaque white layer, colour red, draw mode Colour.
  void start(LONG w = W, LONG h = H, uint32_t fill = WHITE, LONG layerw = 0, LONG layerh = 0) {
    ASSERT_NE(makeshown(w, h, MUIA_CANVAS_WIDTH, w, MUIA_CANVAS_HEIGHT, h, MUIA_CANVAS_COLOUR1, 0xFF0000,
                        MUIA_CANVAS_DRAWMODE, DRAWMODE_COLOUR),
              nullptr);
    cw = w;
    ch = h;
    // A layer size of 0 means as large as the canvas. start(20, 16, WHITE, 8, 6) therefore gives
    // an 8 x 6 layer on a 20 x 16 canvas.
    lw = layerw ? layerw : w;
    lh = layerh ? layerh : h;
    // Index 0 is the topmost layer, so the layer added here is the one made active next.
    newlayer(LAYERPOS_TOP, solid(lw, lh, fill), lw, lh);
    set(canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  }
  // The qualifier comes last here so that it can default to 0, but the method takes it before the
  // coordinates.
  void input(LONG cls, LONG code, LONG x, LONG y, LONG qualifier = 0) {
    DoMethod(canvas, MUIM_CANVAS_INPUT, cls, code, qualifier, x, y);
  }
  // The release codes are the press codes with 0x80 added: 0x68 and 0xE8 for the left button, 0x69
  // and 0xE9 for the right.
  void press(LONG x, LONG y) { input(8, 0x68, x, y); }
  void release(LONG x, LONG y) { input(8, 0xE8, x, y); }
  void rpress(LONG x, LONG y) { input(8, 0x69, x, y); }
  void rrelease(LONG x, LONG y) { input(8, 0xE9, x, y); }
  void move(LONG x, LONG y) { input(16, 0, x, y); }
  // Sent after the last event of a script. It is not what ends a stroke: the polygon test finds
  // strokestate at 0 before calling it.
  void done() { input(-1, 0, 0, 0); }
  void drag(LONG x1, LONG y1, LONG x2, LONG y2) {
    press(x1, y1);
    // The end point arrives as a move before the release, so the tool has already followed the
    // pointer there when the button goes up.
    move(x2, y2);
    release(x2, y2);
    done();
  }
  // Leaves out both the move and done, so that several clicks in a row can build one polygon or
  // spline.
  void click(LONG x, LONG y) {
    press(x, y);
    release(x, y);
  }
  std::vector<uint32_t> layerpixels(LONG index = 0) {
    canvaslayer* l = getlayer(inst(), index);
    // The filler colour is one that no test draws, so a pixel the read leaves untouched shows up
    // as a mismatch.
    std::vector<uint32_t> px(size_t(l->width) * size_t(l->height), 0xDEADBEEF);
    // Reads the layer's own bitmap and not the window, so a preview does not appear in the result.
    // The row length is given in bytes, four per pixel.
    ReadPixelArray(px.data(), 0, 0, l->width * 4, l->rastport, 0, 0, l->width, l->height, RECTFMT_ARGB);
    return px;
  }
  // There is no range check, and the index is right only for a picture that is lw pixels wide.
  uint32_t at(const std::vector<uint32_t>& px, LONG x, LONG y) const { return px[size_t(y) * size_t(lw) + size_t(x)]; }
  int changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) const {
    int n = 0;
    // Both pictures must have the same size, since the length of the first one bounds the loop.
    for (size_t i = 0; i < before.size(); i++) n += before[i] != after[i];
    return n;
  }
  LONG cw = 0, ch = 0, lw = 0, lh = 0;
};

struct pixel {
  LONG x, y;
  bool painted;
};

// The pixel list names points that must be painted and points that must stay as they were, so a
// shape that is too large fails like one that is too small. The script gets the fixture as an
// argument, which lets the lambdas do without captures.
struct toolcase {
  const char* what;
  LONG tool;
  bool filled;
  std::function<void(Drawing&)> script;
  std::vector<pixel> pixels;
  int count;  // changed pixels; -1: not checked
};

TEST_F(Drawing, EveryToolCommitsItsShapeAndUndoRestoresThePicture) {
  // The counts follow from the geometry. The pen covers x 2 to 10, 9 pixels; the line has one
  // pixel for each x from 0 to 10, 11 in all. The rectangle is 11 x 6, so its outline has 2 * 11 +
  // 2 * 4 = 30 pixels and its filled form 66. The circle's drag of 3 across and 4 down gives the
  // radius 5, so it passes through (20, 10) and (25, 15). The polygon's last click is 2 and 3
  // pixels from its start and closes it. The arrow leaves its middle line white.
  const toolcase cases[] = {
      {"dot click", TOOL_DOT, false, [](Drawing& d) { d.drag(5, 5, 5, 5); }, {{5, 5, true}}, 1},
      {"dot stroke: every point but the last", TOOL_DOT, false,
       [](Drawing& d) { d.press(2, 2); d.move(4, 2); d.move(6, 2); d.release(6, 2); d.done(); },
       {{2, 2, true}, {4, 2, true}, {6, 2, false}, {3, 2, false}}, 2},
      {"pen", TOOL_PEN, false, [](Drawing& d) { d.press(2, 2); d.move(10, 2); d.release(10, 2); d.done(); },
       {{2, 2, true}, {10, 2, true}, {6, 2, true}, {6, 3, false}}, 9},
      {"line", TOOL_LINE, false, [](Drawing& d) { d.drag(0, 0, 10, 5); }, {{0, 0, true}, {10, 5, true}, {0, 5, false}}, 11},
      {"rectangle", TOOL_RECTANGLE, false, [](Drawing& d) { d.drag(15, 10, 5, 5); },
       {{5, 5, true}, {15, 10, true}, {10, 7, false}}, 30},
      {"filled rectangle", TOOL_RECTANGLE, true, [](Drawing& d) { d.drag(5, 5, 15, 10); },
       {{5, 5, true}, {10, 7, true}, {16, 7, false}}, 66},
      {"circle", TOOL_CIRCLE, false, [](Drawing& d) { d.drag(20, 15, 23, 19); },
       {{20, 10, true}, {20, 20, true}, {15, 15, true}, {25, 15, true}, {20, 15, false}}, -1},
      {"filled ellipse", TOOL_ELLIPSE, true, [](Drawing& d) { d.drag(20, 15, 30, 20); },
       {{20, 15, true}, {10, 15, true}, {30, 15, true}, {20, 9, false}}, -1},
      {"polygon closed by a click near its start", TOOL_POLYGON, false,
       [](Drawing& d) { d.click(5, 5); d.click(25, 5); d.click(25, 25); d.click(7, 8); d.done(); },
       {{15, 5, true}, {25, 15, true}, {15, 15, true}, {20, 10, false}}, -1},
      {"spline through its ends", TOOL_SPLINE, false,
       [](Drawing& d) {
         // Two left clicks set points, and the right press adds the end and finishes the curve.
         // That right button does not erase here: the end point is expected in red.
         d.click(2, 2);
         d.move(30, 2);
         d.click(30, 2);
         d.move(30, 25);
         d.rpress(30, 25);
         d.rrelease(30, 25);
         d.done();
       },
       {{2, 2, true}, {30, 25, true}}, -1},
      {"arrow", TOOL_ARROW, false, [](Drawing& d) { d.drag(5, 15, 35, 15); },
       {{35, 15, true}, {5, 20, true}, {5, 10, true}, {20, 15, false}}, -1},
  };
  for (const toolcase& c : cases) {
    start();
    set(canvas, MUIA_CANVAS_TOOL, c.tool);
    set(canvas, MUIA_CANVAS_FILLED, c.filled);
    // Taken after start and the settings, so that the later comparison shows the stroke alone. The
    // undo count is relative for the same reason, as a new canvas already has records.
    const auto before = layerpixels();
    const LONG entries = undoentries();
    c.script(*this);
    const auto after = layerpixels();
    for (const pixel& p : c.pixels)
      EXPECT_EQ(at(after, p.x, p.y), p.painted ? RED : WHITE) << c.what << " at " << p.x << "," << p.y;
    if (c.count >= 0) EXPECT_EQ(changed(before, after), c.count) << c.what;
    // Also covers the rows whose exact count is not checked: a script that draws nothing fails
    // here.
    EXPECT_GT(changed(before, after), 0) << c.what;
    EXPECT_EQ(undoentries(), entries + 1) << c.what;
    EXPECT_FALSE(get(canvas, MUIA_CANVAS_NOREPEAT)) << c.what;
    DoMethod(canvas, MUIM_CANVAS_UNDO);
    EXPECT_EQ(layerpixels(), before) << c.what << ": undo";
    // Disposes of the window and the canvas together, and clears the pointers for the next row.
    closewindow();
  }
}

TEST_F(Drawing, DescriptionsNameTheToolAndFilling) {
  start();
  set(canvas, MUIA_CANVAS_TOOL, TOOL_LINE);
  drag(1, 1, 5, 5);
  // Records run from oldest to newest, so the last index is the stroke just made. The description
  // is the tool's name, with the filling put in front when it is set.
  EXPECT_STREQ(getundo(inst(), undoentries() - 1)->description, "Line");
  set(canvas, MUIA_CANVAS_TOOL, TOOL_RECTANGLE);
  set(canvas, MUIA_CANVAS_FILLED, TRUE);
  drag(1, 1, 5, 5);
  EXPECT_STREQ(getundo(inst(), undoentries() - 1)->description, "Filled Rectangle");
}

TEST_F(Drawing, PolygonAddsPointsUntilAClickNearItsStart) {
  start(120, 120);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_POLYGON);
  click(10, 10);
  click(100, 10);
  click(100, 100);
  click(16, 10);  // 6 pixels away: a fourth point
  // strokestate is 1 while a left-button stroke is open, 2 for a right-button one and 0 when none
  // is running.
  EXPECT_EQ(inst()->strokestate, 1);
  EXPECT_EQ(inst()->engine->points.size(), 4u);
  // With 4 across and 3 down the click is exactly 5 pixels from the start at (10, 10), so the
  // limit itself still closes the shape.
  click(14, 13);  // within 5: commits
  EXPECT_EQ(inst()->strokestate, 0);
  done();
}

TEST_F(Drawing, FillFillsTheRegionOnlyWhenFilledIsSet) {
  start();
  // A black square outline from (5, 5) to (15, 15).
  set(canvas, MUIA_CANVAS_COLOUR1, 0x000000);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_RECTANGLE);
  drag(5, 5, 15, 15);
  set(canvas, MUIA_CANVAS_COLOUR1, 0xFF0000);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_FILL);
  // The outline is already in this snapshot, so the undo at the end has to take back the fill and
  // leave the square standing.
  const auto before = layerpixels();
  drag(10, 10, 10, 10);
  EXPECT_EQ(layerpixels(), before) << "Filled clear changes nothing";
  set(canvas, MUIA_CANVAS_FILLED, TRUE);
  drag(10, 10, 10, 10);
  const auto after = layerpixels();
  EXPECT_EQ(at(after, 10, 10), RED);
  EXPECT_EQ(at(after, 6, 6), RED);
  EXPECT_EQ(at(after, 5, 5), before[5 * W + 5]) << "the outline stays";
  EXPECT_EQ(at(after, 20, 20), WHITE) << "outside the outline";
  // The outline runs from 5 to 15, which leaves 6 to 14 inside it: 9 pixels each way, 81 in all.
  EXPECT_EQ(changed(before, after), 9 * 9);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(layerpixels(), before);
}

TEST_F(Drawing, FillThresholdReachesNearColours) {
  std::vector<uint32_t> px = solid(W, H, 0xFF808080u);
  for (LONG x = 20; x < W; x++)
    for (LONG y = 0; y < H; y++) px[size_t(y * W + x)] = 0xFF8C8C86u;  // 12, 12, 6 away: average 10
  // Built without start because the layer needs two colours. The layer size is then stored by hand
  // for the pixel lookup.
  ASSERT_NE(makeshown(W, H, MUIA_CANVAS_WIDTH, W, MUIA_CANVAS_HEIGHT, H, MUIA_CANVAS_TOOL, TOOL_FILL,
                      MUIA_CANVAS_FILLED, TRUE, MUIA_CANVAS_FILLTHRESHOLD, 10),
            nullptr);
  lw = W;
  lh = H;
  newlayer(LAYERPOS_TOP, px, W, H);
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  drag(2, 2, 2, 2);
  const auto after = layerpixels();
  // Only a change is checked, as this test sets no colour of its own. The difference of 10 equals
  // the threshold and is still reached.
  EXPECT_NE(at(after, 30, 10), 0xFF8C8C86u);
  set(canvas, MUIA_CANVAS_FILLTHRESHOLD, 9);
  // Brings the two greys back first. Otherwise the second fill would start from a picture that the
  // first one had already made uniform.
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  drag(2, 2, 2, 2);
  EXPECT_EQ(at(layerpixels(), 30, 10), 0xFF8C8C86u);
}

TEST_F(Drawing, DrawModesThroughTheMaskOnALayerSmallerThanTheBox) {
  // An 8 x 6 gradient layer on a 20 x 16 canvas; a filled rectangle over the whole canvas.
  for (LONG mode = 0; mode < DRAWMODECOUNT; mode++) {
    start(20, 16, WHITE, 8, 6);
    canvaslayer* l = getlayer(inst(), 0);
    std::vector<uint32_t> gradient(48);
    // The largest step is 47 * 5 = 235, so red and blue stay within a byte, and no two pixels are
    // the same. A result shifted by one pixel or row would not match.
    for (LONG i = 0; i < 48; i++) gradient[size_t(i)] = 0xFF000000u | uint32_t(i * 5) << 16 | uint32_t(255 - i * 5);
    // Goes straight into the bitmap without an undo record; 32 is the row length in bytes for 8
    // pixels. The undo below still returns the gradient, so the commit saves what the layer holds
    // when the stroke is drawn.
    WritePixelArray(gradient.data(), 0, 0, 32, l->rastport, 0, 0, 8, 6, RECTFMT_ARGB);
    set(canvas, MUIA_CANVAS_DRAWMODE, mode);
    set(canvas, MUIA_CANVAS_TOOL, TOOL_RECTANGLE);
    set(canvas, MUIA_CANVAS_FILLED, TRUE);
    // Covers the whole 20 x 16 canvas, so most of the shape lies outside the layer and has to be
    // cut off.
    drag(0, 0, 19, 15);
    const auto after = layerpixels();
    std::vector<uint32_t> expected = gradient;
    if (mode == DRAWMODE_CLEAR || mode == DRAWMODE_ERASER) {
      // Both modes clear the alpha and leave the colour bits in place, so the gradient's red and
      // blue are still expected.
      for (uint32_t& p : expected) p &= 0x00FFFFFFu;
    } else {
      // Unavailable does not stroke: only the fill, whose top edge covers no row.
      std::vector<UBYTE> full(48, 0xFF);
      // The mask has one byte per pixel, so its first 8 bytes are the top row.
      if (mode == DRAWMODE_UNAVAILABLE) std::fill_n(full.begin(), 8, 0);
      // Starts from its initial state, like the generator of a canvas that has not drawn yet. A
      // used one could give other random values than the canvas did.
      grainrandom fresh;
      drawmodeparams p{mode, previewcolourof(inst()), 32, 32, 5, false, 2, 16, &fresh};
      // The expected picture comes from the drawing function itself, run on a plain copy with a
      // hand-made mask. What is compared is how the canvas builds the mask, cuts it to the layer
      // and passes its settings, not the formula of each mode.
      applydrawmodearea(expected.data(), 8, 8, 6, full.data(), 8, p);
    }
    EXPECT_EQ(after, expected) << "draw mode " << mode;
    DoMethod(canvas, MUIM_CANVAS_UNDO);
    EXPECT_EQ(layerpixels(), gradient) << "draw mode " << mode << ": undo";
    closewindow();
  }
}

TEST_F(Drawing, EraserClearsEveryVisibleLayerInOneStep) {
  start();
  newlayer(LAYERPOS_TOP, solid(W, H, 0xFF00FF00u), W, H);
  newlayer(LAYERPOS_TOP, solid(W, H, 0xFF0000FFu), W, H);
  // Each new top layer pushes the others down, so index 0 is now the blue one, 1 the green one and
  // 2 the white one from start.
  canvaslayer* hidden = getlayer(inst(), 0);
  hidden->visible = FALSE;
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 1);
  set(canvas, MUIA_CANVAS_DRAWMODE, DRAWMODE_ERASER);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_DOT);
  const LONG entries = undoentries();
  drag(3, 3, 3, 3);
  // Only the alpha is checked, because erasing keeps the colour bits.
  EXPECT_EQ(at(layerpixels(1), 3, 3) >> 24, 0u);
  EXPECT_EQ(at(layerpixels(2), 3, 3) >> 24, 0u);
  EXPECT_EQ(at(layerpixels(0), 3, 3), 0xFF0000FFu) << "the hidden layer is left alone";
  // Two layers changed but one record was added, so a single undo has to bring both back.
  EXPECT_EQ(undoentries(), entries + 1);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(at(layerpixels(1), 3, 3), 0xFF00FF00u);
  EXPECT_EQ(at(layerpixels(2), 3, 3), WHITE);
}

TEST_F(Drawing, RightButtonErasesAndTheDrawModeComesBack) {
  start();
  set(canvas, MUIA_CANVAS_TOOL, TOOL_LINE);
  rpress(2, 2);
  move(12, 2);
  rrelease(12, 2);
  done();
  const auto px = layerpixels();
  // The erased row is transparent while the one below it is still white, so the right button
  // erased the line and nothing beside it.
  EXPECT_EQ(at(px, 7, 2) >> 24, 0u);
  EXPECT_EQ(at(px, 7, 3), WHITE);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_DRAWMODE)), DRAWMODE_COLOUR);
  // A right-button polygon does not end on release; a double right click ends it.
  set(canvas, MUIA_CANVAS_TOOL, TOOL_POLYGON);
  rpress(5, 10);
  rrelease(5, 10);
  EXPECT_EQ(inst()->strokestate, 2);
  rpress(20, 10);
  rrelease(20, 10);
  // The first press adds a point, and a second one at the same place, with no release between
  // them, ends the polygon.
  rpress(20, 20);
  rpress(20, 20);  // the second press of a double click
  rrelease(20, 20);
  done();
  EXPECT_EQ(inst()->strokestate, 0);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_DRAWMODE)), DRAWMODE_COLOUR);
}

TEST_F(Drawing, SymmetryOfEveryKind) {
  struct symcase {
    const char* what;
    LONG kind, mirror, copies;
    std::vector<pixel> pixels;
  };
  // The centre is (20, 15) and the click 5 pixels to its right. Four copies are a quarter turn
  // apart and land below, left and above; the mirrored case adds only (15, 15). With tiles the
  // click repeats every 8 pixels: x 25 gives 1 and 33, y 15 gives 7 and 23.
  const symcase cases[] = {
      {"point, 4 copies", 0, 0, 4, {{25, 15, true}, {20, 20, true}, {15, 15, true}, {20, 10, true}, {25, 16, false}}},
      {"point, mirrored", 0, 1, 1, {{25, 15, true}, {15, 15, true}, {20, 20, false}}},
      {"tiles of 8", 1, 0, 8, {{25, 15, true}, {1, 7, true}, {33, 23, true}, {26, 15, false}}},
  };
  for (const symcase& c : cases) {
    start();
    set(canvas, MUIA_CANVAS_SYMMETRY, TRUE);
    set(canvas, MUIA_CANVAS_SYMMETRYKIND, c.kind);
    set(canvas, MUIA_CANVAS_SYMMETRYMIRROR, c.mirror);
    set(canvas, MUIA_CANVAS_SYMMETRYCOUNT, c.copies);
    set(canvas, MUIA_CANVAS_TILEWIDTH, 8);
    set(canvas, MUIA_CANVAS_TILEHEIGHT, 8);
    // The centre is written straight into the instance and has to be there before the stroke
    // begins.
    inst()->symx = 20;
    inst()->symy = 15;
    set(canvas, MUIA_CANVAS_TOOL, TOOL_DOT);
    const auto before = layerpixels();
    drag(25, 15, 25, 15);
    const auto after = layerpixels();
    for (const pixel& p : c.pixels) EXPECT_EQ(at(after, p.x, p.y), p.painted ? RED : WHITE) << c.what << " " << p.x << "," << p.y;
    DoMethod(canvas, MUIM_CANVAS_UNDO);
    EXPECT_EQ(layerpixels(), before) << c.what;
    closewindow();
  }
}

TEST_F(Drawing, RepeatDrawsTheLastOperationAgainFilledCirclesIncluded) {
  start();
  // Empties the serial text, so that the message found below must come from this call. A canvas
  // and its layer have records too, but no drawing to repeat.
  platform::clearserial();
  DoMethod(canvas, MUIM_CANVAS_REPEATLASTDRAWOP, 0);
  EXPECT_NE(platform::serialtext().find("repeatlastdrawop() no entries!"), std::string::npos);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_CIRCLE);
  set(canvas, MUIA_CANVAS_FILLED, TRUE);
  const auto blank = layerpixels();
  drag(20, 15, 26, 15);
  const auto drawn = layerpixels();
  EXPECT_EQ(at(drawn, 20, 15), RED);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  ASSERT_EQ(layerpixels(), blank);
  set(canvas, MUIA_CANVAS_FILLED, FALSE);  // the recorded filled flag counts
  // The undone circle is still counted here. The first repeat takes its place and the second adds
  // a record, which makes one more and not two.
  const LONG entries = undoentries();
  DoMethod(canvas, MUIM_CANVAS_REPEATLASTDRAWOP, 0);
  EXPECT_EQ(layerpixels(), drawn) << "a filled circle has no input points and still repeats";
  DoMethod(canvas, MUIM_CANVAS_REPEATLASTDRAWOP, 0);
  EXPECT_EQ(undoentries(), entries + 1) << "two repeats, two records; the undone commit is dropped";
  EXPECT_EQ(getundo(inst(), undoentries() - 1)->type, UNDO_REPEAT);
  EXPECT_EQ(getundo(inst(), undoentries() - 2)->type, UNDO_REPEAT);
  // The repeat drew a filled circle from its record while the attribute was off, and must leave
  // the attribute as it found it.
  EXPECT_FALSE(get(canvas, MUIA_CANVAS_FILLED));
  // The current colour instead of the recorded one (flag 4).
  set(canvas, MUIA_CANVAS_COLOUR1, 0x0000FF);
  const auto red = layerpixels();
  DoMethod(canvas, MUIM_CANVAS_REPEATLASTDRAWOP, 4);
  // The blue of 0xFF becomes 0xFE through the usual step, which shows that the new colour was used
  // and not the recorded red.
  EXPECT_EQ(at(layerpixels(), 20, 15) & 0xFFu, 0xFEu);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(layerpixels(), red) << "a repeat undoes like any commit";
}

TEST_F(Drawing, LinePatternStampsEverySecondStep) {
  start();
  const UBYTE dash[] = {1, 0};
  // The number is the last index and not the length, so 1 stands for two steps. The pen starts
  // with step 0 at x 2, stamps there, skips x 3 and goes on in turn, which paints the even
  // columns.
  DoMethod(canvas, MUIM_CANVAS_SETPATTERN, dash, 1);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_PEN);
  press(2, 2);
  move(12, 2);
  release(12, 2);
  done();
  const auto px = layerpixels();
  for (LONG x = 2; x <= 12; x++) EXPECT_EQ(at(px, x, 2), (x % 2 == 0) ? RED : WHITE) << x;
  // Last index 0 is the single stamping step, whatever the bytes hold; a long pattern is kept.
  const UBYTE zero[] = {0};
  DoMethod(canvas, MUIM_CANVAS_SETPATTERN, zero, 0);
  EXPECT_EQ(inst()->patternlast, 0);
  // The byte passed was 0 but 1 is stored, as a pattern whose only step did not stamp would draw
  // nothing.
  EXPECT_EQ(inst()->pattern[0], 1);
  // The last index of 39999 is more than a signed 16-bit number can hold.
  std::vector<UBYTE> longone(40000, 1);
  DoMethod(canvas, MUIM_CANVAS_SETPATTERN, longone.data(), 39999);
  EXPECT_EQ(inst()->patternlast, 39999);
}

TEST_F(Drawing, DrawShapeFeedsTheToolAndRestoresItsSettings) {
  start();
  set(canvas, MUIA_CANVAS_TOOL, TOOL_DOT);
  // Coordinates come in pairs, and the count passed with them is of points, so 3 goes with six
  // numbers.
  const LONG rect[] = {5, 5, 15, 10, 30, 25};
  DoMethod(canvas, MUIM_CANVAS_DRAWSHAPE, TOOL_RECTANGLE, FALSE, 0x0000FF, 3, rect);
  auto px = layerpixels();
  EXPECT_EQ(at(px, 15, 10), 0xFF0000FEu) << "the first two points only";
  EXPECT_EQ(at(px, 30, 25), WHITE);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_TOOL)), TOOL_DOT);
  // The colour read back is the canvas's own red, made opaque when it was set, and not the blue
  // given to the call.
  EXPECT_EQ(ULONG(get(canvas, MUIA_CANVAS_COLOUR1)), 0xFFFF0000u);
  // The flag has to be down after the call, or the canvas would go on treating itself as fed by a
  // script.
  EXPECT_FALSE(inst()->synthetic);
  // One point for a polygon: nothing drawn, settings back, real input enabled again.
  const auto before = layerpixels();
  const LONG one[] = {3, 3};
  EXPECT_EQ(DoMethod(canvas, MUIM_CANVAS_DRAWSHAPE, TOOL_POLYGON, TRUE, 0x00FF00, 1, one), 0u);
  EXPECT_EQ(layerpixels(), before);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_TOOL)), TOOL_DOT);
  EXPECT_FALSE(get(canvas, MUIA_CANVAS_FILLED));
  EXPECT_FALSE(inst()->synthetic);
  // Points two billion pixels out: the line is clipped before it is walked.
  const LONG far[] = {-2000000000, -2000000000, 2000000000, 2000000000};
  DoMethod(canvas, MUIM_CANVAS_DRAWSHAPE, TOOL_LINE, FALSE, 0x00FF00, 2, far);
  px = layerpixels();
  // The line runs where x equals y, so on a 40 x 30 canvas its visible part goes from (0, 0) to
  // (29, 29). Both ends are checked, as clipping must not shift it.
  EXPECT_EQ(at(px, 0, 0), 0xFF00FE00u);
  EXPECT_EQ(at(px, 29, 29), 0xFF00FE00u);
  // A far circle stays bounded.
  const LONG circle[] = {20, 15, 2000000000, 15};
  DoMethod(canvas, MUIM_CANVAS_DRAWSHAPE, TOOL_CIRCLE, FALSE, 0x00FF00, 2, circle);
  // The radius is almost two billion, so the number of stored shape pixels has to depend on the
  // canvas size and not on the radius.
  EXPECT_LE(LONG(inst()->engine->shape.count()), shapelimit(W, H));
}

TEST_F(Drawing, PreviewFollowsTheDragAndLeavesNoTrace) {
  start();
  set(canvas, MUIA_CANVAS_TOOL, TOOL_RECTANGLE);
  // Read from the window before the press, as the reference for both the preview and its removal.
  const ULONG plain = shown(10, 5);
  press(5, 5);
  move(15, 10);
  EXPECT_NE(shown(10, 5), plain) << "the rectangle's top edge is previewed";
  EXPECT_EQ(at(layerpixels(), 10, 5), WHITE) << "the layer is not touched by the preview";
  // The right button cancels; the next draw removes the preview.
  rpress(15, 10);
  rrelease(15, 10);
  move(30, 25);
  done();
  // Forces the draw that takes the preview off. The move before it went to a new place, so a
  // stroke that was still running would show there.
  MUI_Redraw(canvas, MADF_DRAWUPDATE);
  EXPECT_EQ(shown(10, 5), plain);
  EXPECT_EQ(at(layerpixels(), 10, 5), WHITE);
}

TEST_F(Drawing, EveryDragToolShowsItsPreviewBeforeTheCommit) {
  struct previewcase {
    const char* what;
    LONG tool;
    bool filled;
    LONG x1, y1, x2, y2;  // the drag
    LONG px, py;          // a pixel of the shape
  };
  // Each sample point is on the shape that the drag makes. The rectangle's is on its right edge at
  // x 15, the circle's is its top, 5 above the centre at (20, 15), and the arrow's is its tip.
  const previewcase cases[] = {
      {"pen", TOOL_PEN, false, 2, 2, 12, 2, 7, 2},
      {"line", TOOL_LINE, false, 2, 2, 12, 12, 7, 7},
      {"rectangle", TOOL_RECTANGLE, false, 5, 5, 15, 10, 15, 8},
      {"filled rectangle", TOOL_RECTANGLE, true, 5, 5, 15, 10, 10, 8},
      {"circle", TOOL_CIRCLE, false, 20, 15, 25, 15, 20, 10},
      {"filled ellipse", TOOL_ELLIPSE, true, 20, 15, 30, 20, 20, 15},
      {"arrow", TOOL_ARROW, false, 5, 15, 35, 15, 35, 15},
  };
  for (const previewcase& c : cases) {
    start();
    set(canvas, MUIA_CANVAS_TOOL, c.tool);
    set(canvas, MUIA_CANVAS_FILLED, c.filled);
    const ULONG plain = shown(c.px, c.py);
    press(c.x1, c.y1);
    move(c.x2, c.y2);
    // The button is still down, so the window must show the shape while the layer stays white.
    EXPECT_NE(shown(c.px, c.py), plain) << c.what << ": previewed";
    EXPECT_EQ(at(layerpixels(), c.px, c.py), WHITE) << c.what << ": not drawn yet";
    release(c.x2, c.y2);
    done();
    EXPECT_EQ(at(layerpixels(), c.px, c.py), RED) << c.what << ": committed";
    closewindow();
  }
}

TEST_F(Drawing, ModesEndWithTheirReportAndRestoreTheBrush) {
  start();
  // A copy with the same contents but its own address, so the pointer checks can tell it from the
  // default brush.
  brushrecord mine = defaultbrush;
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&mine));
  DoMethod(canvas, MUIM_CANVAS_PICKCOLOUR, 1);
  EXPECT_EQ(inst()->mode, CANVASMODE_PICKCOLOUR);
  EXPECT_EQ(inst()->brush, &defaultbrush);
  // The default brush is in use at this point. A restart that saved it as the user's brush would
  // lose the real one, which the check for mine below would show.
  DoMethod(canvas, MUIM_CANVAS_PICKCOLOUR, 1);  // ends the first, starts again
  DoMethod(canvas, MUIM_CANVAS_PICKCOLOUR, 0);
  EXPECT_EQ(inst()->mode, CANVASMODE_DRAW);
  EXPECT_EQ(inst()->brush, &mine);
  DoMethod(canvas, MUIM_CANVAS_GRABBRUSH, 1);
  // Asks for the other variant while a grab is running, and is ignored.
  DoMethod(canvas, MUIM_CANVAS_GRABBRUSH, 2);
  EXPECT_EQ(inst()->mode, CANVASMODE_GRABBRUSH);
  EXPECT_FALSE(inst()->grabvariant) << "a second start leaves the running grab alone";
  DoMethod(canvas, MUIM_CANVAS_GRABBRUSH, 0);
  EXPECT_EQ(inst()->mode, CANVASMODE_DRAW);
  // Place centre: the release sets the symmetry centre.
  DoMethod(canvas, MUIM_CANVAS_PLACECENTRE, 1);
  // A click is enough: the release sets the centre from the canvas position and ends the mode.
  click(7, 9);
  done();
  EXPECT_EQ(inst()->symx, 7);
  EXPECT_EQ(inst()->symy, 9);
  EXPECT_EQ(inst()->mode, CANVASMODE_DRAW);
  // Magnifier with filled set clears it.
  set(canvas, MUIA_CANVAS_FILLED, TRUE);
  DoMethod(canvas, MUIM_CANVAS_MAGNIFIER, 1);
  EXPECT_FALSE(get(canvas, MUIA_CANVAS_FILLED));
  DoMethod(canvas, MUIM_CANVAS_MAGNIFIER, 0);
  EXPECT_EQ(inst()->mode, CANVASMODE_DRAW);
}

TEST_F(Drawing, ImageBrushStampsItsOwnPixelsInBrushMode) {
  start();
  std::vector<uint32_t> pixels(4 * 4, 0xFF00FF00u);
  // The brush is 4 x 4 but its buffer has room for 5 x 5, one more each way, like the other brush
  // buffers in these tests. The 16 green pixels come first, and the rest are transparent.
  pixels.resize(5 * 5, 0);
  brushrecord img = defaultbrush;
  img.width = img.height = 4;
  // The handle is the brush pixel that sits on the pointer. With 2 and a click at 10, the stamp
  // covers 8 to 11, so (12, 12) stays white.
  img.handlex = img.handley = 2;
  img.kind = BRUSHKIND_IMAGE;
  img.size = 0;
  img.pixels = pixels.data();
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&img));
  set(canvas, MUIA_CANVAS_DRAWMODE, DRAWMODE_BRUSH);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_DOT);
  const auto before = layerpixels();
  drag(10, 10, 10, 10);
  const auto after = layerpixels();
  // Stamped into the scratch, then laid on the layer: the 255/256 step twice.
  EXPECT_EQ(at(after, 8, 8), 0xFF00FD00u);
  // Green drops from 255 to 254 in the first step and to 253, or 0xFD, in the second.
  EXPECT_EQ(at(after, 11, 11), 0xFF00FD00u);
  EXPECT_EQ(at(after, 12, 12), WHITE);
  EXPECT_EQ(changed(before, after), 16);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(layerpixels(), before);
}

}  // namespace

namespace {

TEST_F(Drawing, RealPointerEventsDrawAndTheLastColumnIsTheLastPixel) {
  start();
  Window* w = _window(canvas);
  ASSERT_TRUE(w);
  // The platform wants screen positions, so the window's edge and the canvas's inner offset are
  // added to the canvas point.
  auto to = [&](LONG x, LONG y) { platform::movepointer(w->LeftEdge + _mleft(canvas) + x, w->TopEdge + _mtop(canvas) + y); };
  // Runs the input loop a fixed number of times and does not wait for a signal, so a test cannot
  // hang here.
  auto pump = [&] {
    ULONG sigs = 0;
    for (int i = 0; i < 4; i++) DoMethod(app, MUIM_Application_NewInput, &sigs);
  };
  set(canvas, MUIA_CANVAS_TOOL, TOOL_LINE);
  to(2, 2);
  // Events take effect only when the loop runs. Pumping after every step makes the canvas see the
  // pointer at (2, 2) before the button goes down.
  pump();
  platform::pressbutton(IECODE_LBUTTON);
  pump();
  to(12, 2);
  pump();
  platform::releasebutton(IECODE_LBUTTON);
  pump();
  EXPECT_EQ(at(layerpixels(), 7, 2), RED);
}

TEST_F(Drawing, TheViewPixelPastThePictureMapsToItsLastPixel) {
  // A 30 x 20 picture in a 40 x 30 window: the view pixel just right of and below the picture
  // still counts as over it and maps to the last canvas pixel, never one past it.
  ASSERT_NE(makeshown(40, 30, MUIA_CANVAS_WIDTH, 30, MUIA_CANVAS_HEIGHT, 20, MUIA_CANVAS_TOOL, TOOL_DOT), nullptr);
  lw = 30;
  lh = 20;
  newlayer(LAYERPOS_TOP, solid(30, 20, WHITE), 30, 20);
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  Window* w = _window(canvas);
  ASSERT_TRUE(w);
  // Offset plus zoomed size is the first view pixel after the picture. At 100 percent that is 30
  // across and 20 down from its corner, while the last canvas pixel is (29, 19).
  const LONG ox = inst()->offsetx + inst()->zoomwidth, oy = inst()->offsety + inst()->zoomheight;
  platform::movepointer(w->LeftEdge + _mleft(canvas) + ox, w->TopEdge + _mtop(canvas) + oy);
  ULONG sigs = 0;
  for (int i = 0; i < 4; i++) DoMethod(app, MUIM_Application_NewInput, &sigs);
  EXPECT_EQ(inst()->curx, 29);
  EXPECT_EQ(inst()->cury, 19);
  platform::pressbutton(IECODE_LBUTTON);
  platform::releasebutton(IECODE_LBUTTON);
  for (int i = 0; i < 4; i++) DoMethod(app, MUIM_Application_NewInput, &sigs);
  // Drawing there must reach the last pixel too, not only report it as the current position.
  EXPECT_EQ(at(layerpixels(), 29, 19), 0xFFFE0000u);
}

TEST_F(Drawing, BrushResizeKeepsTheSavedBrushsProportionsWithShift) {
  start(120, 60);
  std::vector<uint32_t> pixels(21 * 11, 0xFF000000u);
  brushrecord img = defaultbrush;
  img.width = 20;
  img.height = 10;
  img.handlex = 10;
  img.handley = 5;
  img.kind = BRUSHKIND_IMAGE;
  img.pixels = pixels.data();
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&img));
  DoMethod(canvas, MUIM_CANVAS_BRUSHRESIZE, 1);
  EXPECT_EQ(inst()->brush, &defaultbrush);
  Window* w = _window(canvas);
  auto to = [&](LONG x, LONG y) { platform::movepointer(w->LeftEdge + _mleft(canvas) + x, w->TopEdge + _mtop(canvas) + y); };
  auto pump = [&] {
    ULONG sigs = 0;
    for (int i = 0; i < 4; i++) DoMethod(app, MUIM_Application_NewInput, &sigs);
  };
  to(10, 20);
  pump();
  // Shift is pressed before the button, so that it already counts when the drag starts.
  platform::presskey(0x60);  // left shift
  platform::pressbutton(IECODE_LBUTTON);
  pump();
  to(50, 20);
  pump();
  // The drag goes 40 pixels to the right and none down, so the width grows from 20 to 60. The
  // height follows from the 2 to 1 shape of the saved brush and becomes 30; without the ratio it
  // would have had no reason to change.
  EXPECT_EQ(inst()->resizewidth, 60);
  EXPECT_EQ(inst()->resizeheight, 30);
  platform::releasebutton(IECODE_LBUTTON);
  platform::releasekey(0x60);
  pump();
  EXPECT_EQ(inst()->mode, CANVASMODE_DRAW);
  EXPECT_EQ(inst()->brush, &img) << "the saved brush comes back";
}

TEST_F(Drawing, BrushRotateAnglesAndWheelZoomSteps) {
  start(200, 200);
  brushrecord img = defaultbrush;
  std::vector<uint32_t> pixels(21 * 11, 0xFF000000u);
  img.width = 20;
  img.height = 10;
  img.kind = BRUSHKIND_IMAGE;
  img.pixels = pixels.data();
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&img));
  struct anglecase {
    LONG dx, dy, angle;
  };
  // The angle is taken from the press point to the pointer, with y growing downwards: right is 0,
  // straight down reads 89 and left is 180. The long distances leave the canvas on purpose and
  // must still count.
  for (const anglecase& a : {anglecase{0, 1000, 89}, anglecase{-1000, 0, 180}, anglecase{1000, 0, 0}}) {
    // The release ends the mode, so each angle has to start it again.
    DoMethod(canvas, MUIM_CANVAS_BRUSHROTATE, 1);
    press(100, 100);
    move(100 + a.dx, 100 + a.dy);
    EXPECT_EQ(LONG(inst()->rotateangle), a.angle) << a.dx << "," << a.dy;
    release(100 + a.dx, 100 + a.dy);
    done();
    EXPECT_EQ(inst()->mode, CANVASMODE_DRAW);
  }
  struct wheelcase {
    LONG from;
    UWORD code, qualifier;
    LONG to;
  };
  // Code 0x7A goes up and 0x7B down. Without a qualifier 12 goes to 14, but 13 goes down only to
  // 12; with qualifier 1 the step is one index. From 31 the step stops at 32, and at 32 nothing
  // moves.
  const wheelcase wheels[] = {{12, 0x7A, 0, 14}, {12, 0x7A, 1, 13}, {31, 0x7A, 0, 32}, {32, 0x7A, 0, 32},
                              {13, 0x7B, 0, 12}, {12, 0x7B, 1, 11}};
  for (const wheelcase& wc : wheels) {
    set(canvas, MUIA_CANVAS_ZOOMINDEX, wc.from);
    input(0x400, wc.code, 10, 10, wc.qualifier);
    done();
    EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOMINDEX)), wc.to) << wc.from << " " << wc.code << " " << wc.qualifier;
  }
}

}  // namespace

namespace {

// An editor stand-in that keeps what the canvas reports.
struct grabreport {
  // Starts at a value that is neither success (1) nor cancel (0), so a report that did not arrive
  // is noticed.
  IPTR ok = 99;
  std::vector<uint32_t> pixels;
  LONG w = 0, h = 0;
  int colourpicked = 0;
};
grabreport reported;
IPTR ownerdispatch(IClass* cl, Object* obj, Msg msg) {
  // Reads the message as an array of pointer-wide fields: the method in 0, the result in 1, the
  // pixels in 2, the width in 3 and the height in 4.
  const IPTR* m = reinterpret_cast<const IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_PAINTCLASS_BRUSHGRABBED:
      reported.ok = m[1];
      reported.w = LONG(m[3]);
      reported.h = LONG(m[4]);
      reported.pixels.clear();
      // Copies the pixels during the call, so the test does not depend on how long the sender
      // keeps them. With a null pointer the list stays empty.
      if (m[2]) reported.pixels.assign(reinterpret_cast<const uint32_t*>(m[2]),
                                       reinterpret_cast<const uint32_t*>(m[2]) + size_t(reported.w) * size_t(reported.h));
      return 0;
    case MUIM_PAINTCLASS_COLOURPICKED: reported.colourpicked++; return 0;
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

TEST_F(Drawing, GrabBrushCutsTheMaskedBoxFromALayerSmallerThanIt) {
  MUI_CustomClass* fake = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, 0, ownerdispatch);
  Object* owner = NewObject(fake->mcc_Class, nullptr, TAG_DONE);
  ASSERT_TRUE(owner);
  reported = grabreport{};
  start(40, 30, 0xFF336699u, 10, 8);  // a 10 x 8 layer on a 40 x 30 canvas
  set(canvas, MUIA_CANVAS_OWNER, IPTR(owner));
  set(canvas, MUIA_CANVAS_BRUSHOPACITY, 128);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_RECTANGLE);
  set(canvas, MUIA_CANVAS_FILLED, TRUE);
  DoMethod(canvas, MUIM_CANVAS_GRABBRUSH, 1);
  drag(2, 2, 30, 25);  // the box runs far past the layer's right and bottom edges
  EXPECT_EQ(reported.ok, 1u);
  // The shape's box (one pixel wider than the stroke) cut to the layer: x 1..9, y 1..7.
  EXPECT_EQ(reported.w, 9);
  EXPECT_EQ(reported.h, 7);
  ASSERT_EQ(reported.pixels.size(), 63u);
  EXPECT_EQ(reported.pixels[0], 0u) << "outside the mask";
  // Row 1, column 1 of the cut is layer point (2, 2), where the drag began. A full alpha at
  // opacity 128 becomes 0x80, and the colour is unchanged.
  EXPECT_EQ(reported.pixels[1 * 9 + 1], 0x80336699u) << "alpha weighted by the brush opacity";
  EXPECT_EQ(reported.pixels[6 * 9 + 8], 0x80336699u);
  EXPECT_EQ(inst()->mode, CANVASMODE_DRAW);
  // Cancelling a grab reports no pixels.
  DoMethod(canvas, MUIM_CANVAS_GRABBRUSH, 1);
  DoMethod(canvas, MUIM_CANVAS_GRABBRUSH, 0);
  EXPECT_EQ(reported.ok, 0u);
  // The canvas holds a pointer to the owner, so it goes first. The owner goes before its class,
  // because a class cannot be deleted while it has objects.
  closewindow();
  DisposeObject(owner);
  MUI_DeleteCustomClass(fake);
}

}  // namespace

namespace {

TEST_F(Drawing, TabletPressureReachesTheRecordedPoints) {
  start();
  Window* w = _window(canvas);
  ASSERT_TRUE(w);
  set(canvas, MUIA_CANVAS_TOOL, TOOL_PEN);
  const LONG sx = w->LeftEdge + _mleft(canvas), sy = w->TopEdge + _mtop(canvas);
  ULONG sigs = 0;
  auto pump = [&] {
    for (int i = 0; i < 4; i++) DoMethod(app, MUIM_Application_NewInput, &sigs);
  };
  // The pressure is passed shifted up by 23 bits, and the canvas reports the plain 200.
  platform::tablet(sx + 3, sy + 3, LONG(200) << 23);
  pump();
  EXPECT_EQ(inst()->pressure, 200);
  platform::pressbutton(IECODE_LBUTTON);
  pump();
  platform::tablet(sx + 9, sy + 3, LONG(100) << 23);
  pump();
  // The press recorded the first point and the second tablet move the next, each with the pressure
  // in force at that moment. The size is asserted because both are indexed below.
  ASSERT_EQ(inst()->engine->points.size(), 2u);
  EXPECT_EQ(inst()->engine->points[0].pressure, 200);
  EXPECT_EQ(inst()->engine->points[1].pressure, 100);
  platform::movepointer(sx + 12, sy + 3);  // no tablet data: the pressure stays
  pump();
  EXPECT_EQ(inst()->pressure, 100);
  platform::releasebutton(IECODE_LBUTTON);
  pump();
}

TEST_F(Drawing, RepeatWithALargerBrushGrowsTheBoxAndMovesThePoints) {
  start(60, 60);
  std::vector<uint32_t> small(5 * 5, 0xFF000000u), large(11 * 11, 0xFF000000u);
  brushrecord four = defaultbrush, ten = defaultbrush;
  four.width = four.height = 4;
  four.handlex = four.handley = 2;
  four.kind = BRUSHKIND_SQUARE;
  four.size = 4;
  four.pixels = small.data();
  ten.width = ten.height = 10;
  ten.handlex = ten.handley = 5;
  ten.kind = BRUSHKIND_SQUARE;
  ten.size = 10;
  ten.pixels = large.data();
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&four));
  set(canvas, MUIA_CANVAS_TOOL, TOOL_RECTANGLE);
  drag(20, 20, 40, 40);
  const undorecord* first = getundo(inst(), undoentries() - 1);
  // The numbers are copied before the repeats add records, so the comparison does not rely on the
  // old record staying where it is.
  const LONG x = first->x, y = first->y, rw = first->width, rh = first->height;
  set(canvas, MUIA_CANVAS_BRUSH, IPTR(&ten));
  DoMethod(canvas, MUIM_CANVAS_REPEATLASTDRAWOP, 2);
  const undorecord* again = getundo(inst(), undoentries() - 1);
  // The new brush is 10 wide and the recorded one 4. The box grows by that difference of 6 on each
  // side, so the width and the height gain 12.
  EXPECT_EQ(again->x, x - 6);
  EXPECT_EQ(again->y, y - 6);
  EXPECT_EQ(again->width, rw + 12);
  EXPECT_EQ(again->height, rh + 12);
  // The outline moved by (-3, -3), stamped 10 wide (handle 5): its left edge reaches x 12.
  const auto px = layerpixels();
  // The edge drawn at 20 moves to 17, and the handle of 5 puts the stamp's first column at 12.
  EXPECT_EQ(at(px, 12, 30), 0xFFFE0000u);
  EXPECT_EQ(at(px, 11, 30), WHITE);
  EXPECT_EQ(inst()->brush, &ten);
  // Without flag 2 the recorded 4 x 4 brush is used, even now that another one is current.
  DoMethod(canvas, MUIM_CANVAS_REPEATLASTDRAWOP, 0);
  const undorecord* third = getundo(inst(), undoentries() - 1);
  EXPECT_EQ(third->width, rw);
}

}  // namespace

namespace {

TEST_F(Drawing, QualifiersConstrainTheDrag) {
  struct qualcase {
    const char* what;
    UWORD qualifier;
    LONG endx, endy;  // where the line ends after a press at (2, 5) and a move to (12, 9)
  };
  // The move goes to (12, 9) in each case. Shift keeps the 5 from the press and gives (12, 5),
  // control keeps the 2 and gives (2, 9), alt copies y into x for (9, 9), and left command copies
  // x into y for (12, 12).
  const qualcase cases[] = {
      {"shift keeps y", 0x0001, 12, 5},
      {"control keeps x", 0x0008, 2, 9},
      {"alt puts x on y", 0x0010, 9, 9},
      {"left command puts y on x", 0x0040, 12, 12},
  };
  for (const qualcase& c : cases) {
    start();
    set(canvas, MUIA_CANVAS_TOOL, TOOL_LINE);
    press(2, 5);
    input(16, 0, 12, 9, c.qualifier);
    EXPECT_EQ(inst()->curx, c.endx) << c.what;
    EXPECT_EQ(inst()->cury, c.endy) << c.what;
    // The release carries the raw position (12, 9) again, so it needs the same qualifier, or the
    // line would end at the unconstrained point.
    input(8, 0xE8, 12, 9, c.qualifier);
    done();
    EXPECT_EQ(at(layerpixels(), c.endx, c.endy), RED) << c.what;
    closewindow();
  }
}

}  // namespace
