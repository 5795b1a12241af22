// The editor driven as a person would: tool buttons, strokes on the canvas, the Undo and Redo
// buttons, the zoom buttons, brushes from grabs, files, the clipboard and text, the hotkeys and
// the tool windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/canvas/canvasdata.h"
#include "editor/canvas/navview.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/paintclass.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/runtime.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/widgets/widgetfixture.h"
#include "platform/clipboard/clipboard.h"
#include "platform/commodities/commodities.h"
#include "platform/dos/dos.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/mui/menu.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/text.h"
#include "widgets/colour.h"
#include "widgets/dial.h"

namespace {

using namespace platform::mui;

class drive : public widgettest::widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    cls = makepaintclass();
    ASSERT_TRUE(cls);
    for (LONG y = 0; y < H; ++y)
      for (LONG x = 0; x < W; ++x) picture.push_back(0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8);
  }
  void TearDown() override {
    if (app) MUI_DisposeObject(app);
    app = win = nullptr;
    freepaintclass(cls);
    widgets::TearDown();
  }
  // The editor in a window of its own (an app window, as the preview's is, when asked).
  Object* open(bool appwindow = false) {
    e = NewObject(cls->mcc_Class, nullptr, MUIA_PAINTCLASS_PIXELS, IPTR(picture.data()), MUIA_PAINTCLASS_WIDTH, W,
                  MUIA_PAINTCLASS_HEIGHT, H, MUIA_PAINTCLASS_DATADIR, IPTR("T:"), TAG_DONE);
    if (!e) return nullptr;
    if (appwindow) {
      win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_LeftEdge, 0, MUIA_Window_TopEdge, 0,
                          MUIA_Window_AppWindow, TRUE, MUIA_Window_RootObject, IPTR(e), TAG_DONE);
      app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, IPTR(win), TAG_DONE);
      set(win, MUIA_Window_Open, TRUE);
    } else {
      show(e);
    }
    d = INST_DATA<paintdata>(cls->mcc_Class, e);
    return e;
  }
  std::vector<uint32_t> image(LONG which = GETIMAGE_ALL) {
    std::vector<uint32_t> out(size_t(W + 1) * (H + 1));
    LONG w = W, h = H;
    DoMethod(e, MUIM_PAINTCLASS_GETIMAGE, IPTR(which), IPTR(out.data()), IPTR(&w), IPTR(&h), 0);
    out.resize(size_t(W) * H);
    return out;
  }
  // The window point over the picture's middle (shown at 100% from its top left corner).
  LONG midx() { return boxof(d->canvas).left + W / 2; }
  LONG midy() { return boxof(d->canvas).top + H / 2; }
  // A stroke across the middle of the picture, in window coordinates.
  void stroke(LONG dx = 6, LONG dy = 4) {
    const LONG cx = midx(), cy = midy();
    press(win, cx - dx, cy - dy);
    moveto(win, cx, cy);
    moveto(win, cx + dx, cy + dy);
    release(win, cx + dx, cy + dy);
  }
  // The first object below root whose text is the given one (buttons made of a text).
  static Object* findtext(Object* root, const char* text) {
    if (!root) return nullptr;
    const IPTR t = get(root, MUIA_Text_Contents);
    if (t && std::string(reinterpret_cast<const char*>(t)) == text) return root;
    for (Object* k : children(root))
      if (Object* f = findtext(k, text)) return f;
    return nullptr;
  }
  static Object* rootof(Object* window) { return reinterpret_cast<Object*>(get(window, MUIA_Window_RootObject)); }
  size_t userbrushes() { return children(d->userbrushgroup).size(); }
  // A hotkey as the input stream gives it, then the editor's input round.
  void hotkey(UWORD code, UWORD qualifier = 0) {
    platform::cxkey(code, qualifier);
    platform::cxkey(code, qualifier, true);
    ULONG sigs = d->hotkeyhandler.ihn_Signals;
    DoMethod(app, MUIM_Application_NewInput, IPTR(&sigs));
  }
  static std::vector<uint32_t> pixelsof(const brushrecord* b) {
    std::vector<uint32_t> out;
    for (LONG y = 0; y < b->height; ++y)
      for (LONG x = 0; x < b->width; ++x) out.push_back(b->pixels[size_t(y) * b->width + x]);
    return out;
  }
  // An image brush made from pixels through the clipboard key, the way a person pastes one.
  brushrecord* pasted(LONG w, LONG h, const std::vector<uint32_t>& px) {
    EXPECT_TRUE(WriteClipImage(0, CLIPTAG_Width, w, CLIPTAG_Height, h, CLIPTAG_Data, IPTR(px.data()), CLIPTAG_Format,
                               CLIPFMT_ARGB, TAG_DONE));
    hotkey(0x34, IEQUALIFIER_CONTROL);  // control v
    return d->currentbrush;
  }
  static constexpr LONG W = 120, H = 90;
  MUI_CustomClass* cls = nullptr;
  std::vector<uint32_t> picture;
  Object* e = nullptr;
  paintdata* d = nullptr;
};


// Each tool from the toolbox changes the picture; the Undo button takes the change back and the
// Redo button brings it again.
TEST_F(drive, ToolsDrawAndTheUndoAndRedoButtonsTakeItBack) {
  ASSERT_TRUE(open());
  EXPECT_EQ(get(d->gadgets[18], MUIA_Disabled), 1u) << "nothing to undo yet";
  set(e, MUIA_PAINTCLASS_COLOUR1, 0xFF0000FF);
  const struct {
    LONG gadget, tool;
  } tools[] = {{0, TOOL_DOT},        {1, TOOL_PEN},        {3, TOOL_LINE},    {8, TOOL_RECTANGLE},
               {9, TOOL_RECTANGLE},  {10, TOOL_CIRCLE},    {11, TOOL_CIRCLE}, {12, TOOL_ELLIPSE},
               {13, TOOL_ELLIPSE},   {14, TOOL_ARROW},     {15, TOOL_FILL}};
  LONG n = 0;
  for (const auto& t : tools) {
    SCOPED_TRACE(t.gadget);
    ASSERT_TRUE(d->gadgets[t.gadget]);
    click(d->gadgets[t.gadget]);
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(t.tool));
    set(e, MUIA_PAINTCLASS_COLOUR1, 0xFF0000FF | uint32_t(n * 20) << 16);  // each tool its own colour
    const std::vector<uint32_t> before = image();
    stroke(6 + n, 4 + n);
    ++n;
    const std::vector<uint32_t> after = image();
    EXPECT_NE(after, before) << "the tool drew nothing";
    EXPECT_EQ(get(d->gadgets[18], MUIA_Disabled), 0u);
    click(d->gadgets[18]);
    EXPECT_EQ(image(), before) << "Undo";
    EXPECT_EQ(get(d->gadgets[19], MUIA_Disabled), 0u);
    click(d->gadgets[19]);
    EXPECT_EQ(image(), after) << "Redo";
  }
}

// Polygon and spline take their points one press at a time.
TEST_F(drive, MultiPointToolsDraw) {
  ASSERT_TRUE(open());
  for (LONG g : {4, 6}) {
    SCOPED_TRACE(g);
    click(d->gadgets[g]);
    const std::vector<uint32_t> before = image();
    const LONG cx = midx(), cy = midy();
    press(win, cx - 10, cy - 10);
    release(win, cx - 10, cy - 10);
    moveto(win, cx + 10, cy - 5);
    press(win, cx + 10, cy - 5);
    release(win, cx + 10, cy - 5);
    moveto(win, cx, cy + 10);
    press(win, cx, cy + 10);
    release(win, cx, cy + 10);
    rightpress(win, cx, cy + 10);
    rightrelease(win, cx, cy + 10);
    EXPECT_NE(image(), before);
  }
}

// Layers through the canvas's methods: a stroke on an upper layer leaves the picture's layer as
// it was; the composed picture shows both.
TEST_F(drive, StrokesGoToTheActiveLayer) {
  ASSERT_TRUE(open());
  DoMethod(d->canvas, MUIM_CANVAS_ADDLAYER, IPTR(LAYERPOS_TOP), IPTR("B"));
  set(d->canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  click(d->gadgets[8]);
  stroke();
  const std::vector<uint32_t> top = image(GETIMAGE_ACTIVE);
  EXPECT_NE(top, std::vector<uint32_t>(top.size(), 0u)) << "the new layer holds the stroke";
  set(d->canvas, MUIA_CANVAS_ACTIVELAYER, 1);
  EXPECT_EQ(image(GETIMAGE_ACTIVE), picture) << "the picture's layer is untouched";
  EXPECT_NE(image(), picture);
}

// The zoom buttons beside the zoom field step the canvas's zoom, and the field and list follow.
TEST_F(drive, ZoomButtonsStepTheZoom) {
  ASSERT_TRUE(open());
  std::vector<Object*> row = children(_parent(d->zoompop));
  Object *zoomout = nullptr, *zoomin = nullptr;
  for (size_t i = 1; i + 1 < row.size(); ++i)
    if (row[i] == d->zoompop) zoomout = row[i - 1], zoomin = row[i + 1];
  ASSERT_TRUE(zoomout && zoomin);
  const IPTR start = get(d->canvas, MUIA_CANVAS_ZOOMINDEX);
  click(zoomin);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_ZOOMINDEX), start + 1);
  EXPECT_EQ(get(d->zoombutton, MUIA_Numeric_Value), start + 1);
  click(zoomout);
  click(zoomout);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_ZOOMINDEX), start - 1);
  EXPECT_EQ(get(d->zoomlist, MUIA_List_Active), start - 1);
  set(d->canvas, MUIA_CANVAS_ZOOMINDEX, 0);
  click(zoomout);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_ZOOMINDEX), 0u) << "no step below the first";
  set(e, MUIA_PAINTCLASS_NAVZOOM, 200);
  EXPECT_EQ(get(e, MUIA_PAINTCLASS_NAVZOOM), 200u);
}

// The grab brush button, then a drag on the canvas: the dragged box becomes the current brush,
// a picture brush in the user palette, and the button comes up again.
TEST_F(drive, GrabbedBoxBecomesTheBrush) {
  ASSERT_TRUE(open());
  const size_t before = userbrushes();
  click(d->gadgets[22]);
  EXPECT_EQ(get(d->gadgets[22], MUIA_Selected), 1u);
  const box b = boxof(d->canvas);
  const LONG x0 = b.left + 10, y0 = b.top + 8;
  moveto(win, x0, y0);
  const LONG px = LONG(std::stol(reinterpret_cast<const char*>(get(d->xtext, MUIA_Text_Contents))));
  const LONG py = LONG(std::stol(reinterpret_cast<const char*>(get(d->ytext, MUIA_Text_Contents))));
  press(win, x0, y0);
  moveto(win, x0 + 5, y0 + 3);
  moveto(win, x0 + 11, y0 + 7);
  release(win, x0 + 11, y0 + 7);
  EXPECT_EQ(userbrushes(), before + 1);
  const brushrecord* grabbed = d->currentbrush;
  ASSERT_TRUE(grabbed);
  EXPECT_EQ(grabbed->kind, BRUSHKIND_IMAGE);
  EXPECT_GE(grabbed->width, 11);
  EXPECT_GE(grabbed->height, 7);
  // The grab keeps a clear one-pixel margin around the box.
  EXPECT_EQ(grabbed->pixels[0], 0u);
  EXPECT_EQ(grabbed->pixels[grabbed->width + 1], picture[size_t(py) * W + px]);
  EXPECT_EQ(get(d->gadgets[22], MUIA_Selected), 0u);
  EXPECT_EQ(get(d->drawmodecycle, MUIA_Cycle_Active), IPTR(DRAWMODE_BRUSH));
}

// A brush saved as PNG reads back the same; a file that is no picture is refused; a save that
// fails leaves the old file whole; a removed brush leaves the palette and the canvas.
TEST_F(drive, BrushFilesRoundTrip) {
  ASSERT_TRUE(open());
  std::vector<uint32_t> px = {0xFFFF0000, 0x80FFFFFF, 0x00000000, 0xFF00FF00, 0xFF0000FF, 0x40102030};
  brushrecord* b = pasted(3, 2, px);
  ASSERT_TRUE(b && b->width == 3 && b->height == 2);
  ASSERT_EQ(DoMethod(e, MUIM_PAINTCLASS_SAVEBRUSH, 0, IPTR("T:brush.png")), 1u);
  const size_t n = userbrushes();
  ASSERT_EQ(DoMethod(e, MUIM_PAINTCLASS_LOADBRUSH, IPTR("T:brush.png")), 1u);
  EXPECT_EQ(userbrushes(), n + 1);
  ASSERT_NE(d->currentbrush, b);
  ASSERT_EQ(d->currentbrush->width, 3);
  ASSERT_EQ(d->currentbrush->height, 2);
  std::vector<uint32_t> back = pixelsof(d->currentbrush);
  for (size_t i = 0; i < px.size(); ++i)
    if ((px[i] >> 24) == 0) back[i] &= 0xFF000000u, px[i] = 0;  // a clear pixel's colour is free
  EXPECT_EQ(back, px);

  // Refused: no picture, or no file at all.
  BPTR fh = Open("T:junk.png", MODE_NEWFILE);
  ASSERT_TRUE(fh);
  Write(fh, "not a picture", 13);
  Close(fh);
  for (const char* path : {"T:junk.png", "T:nothing-here.png"}) {
    SCOPED_TRACE(path);
    const ULONG beeps = platform::totalbeeps();
    EXPECT_EQ(DoMethod(e, MUIM_PAINTCLASS_LOADBRUSH, IPTR(path)), 0u);
    EXPECT_EQ(platform::totalbeeps(), beeps + 1);
    EXPECT_EQ(userbrushes(), n + 1);
  }

  // A failed save: reported, and the old file is as it was.
  auto bytes = [](const char* path) {
    std::vector<UBYTE> out;
    if (BPTR f = Open(path, MODE_OLDFILE)) {
      UBYTE buf[4096];
      for (LONG got; (got = Read(f, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + got);
      Close(f);
    }
    return out;
  };
  const std::vector<UBYTE> old = bytes("T:brush.png");
  ASSERT_FALSE(old.empty());
  pasted(2, 2, {1, 2, 3, 4});
  for (const char* point : {"Write", "Open"}) {
    SCOPED_TRACE(point);
    const ULONG beeps = platform::totalbeeps();
    platform::failnth(point, 1);
    EXPECT_EQ(DoMethod(e, MUIM_PAINTCLASS_SAVEBRUSH, 0, IPTR("T:brush.png")), 0u);
    platform::clearfaults();
    EXPECT_EQ(platform::totalbeeps(), beeps + 1);
    EXPECT_EQ(bytes("T:brush.png"), old);
    EXPECT_FALSE(Lock("T:brush.png.part", ACCESS_READ)) << "no part file is left";
  }
  EXPECT_EQ(DoMethod(e, MUIM_PAINTCLASS_SAVEBRUSH, 0, IPTR("T:no/such/drawer/brush.png")), 0u);

  // Remove: the entry goes, the canvas and the editor no longer hold the brush.
  brushrecord* gone = d->currentbrush;
  const size_t count = userbrushes();
  DoMethod(e, MUIM_PAINTCLASS_REMOVEBRUSH, 0);
  EXPECT_EQ(userbrushes(), count - 1);
  EXPECT_NE(d->currentbrush, gone);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_BRUSH), IPTR(d->currentbrush));
  EXPECT_EQ(get(e, MUIA_PAINTCLASS_BRUSH), IPTR(d->currentbrush));
}

// The clipboard keys: a picture brush copied and pasted back is the same; a clip whose record
// does not describe its bytes, or of another format, or empty, is refused.
TEST_F(drive, ClipboardKeysCopyAndPastePictureBrushes) {
  ASSERT_TRUE(open());
  brushrecord* b = pasted(2, 3, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(b && b->width == 2 && b->height == 3);
  EXPECT_EQ(pixelsof(b), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  platform::clearclip(0);
  hotkey(0x33, IEQUALIFIER_CONTROL);  // control c
  platform::clipimage clip;
  ASSERT_TRUE(platform::getclipimage(0, clip));
  EXPECT_EQ(clip.width, 2);
  EXPECT_EQ(clip.height, 3);
  const size_t n = userbrushes();
  hotkey(0x34, IEQUALIFIER_CONTROL);
  EXPECT_EQ(userbrushes(), n + 1);
  EXPECT_EQ(pixelsof(d->currentbrush), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));

  const std::vector<UBYTE> twelve(12, 0xFF);
  const platform::clipimage bad[] = {
      {2, 2, 16, CLIPFMT_ARGB, twelve},         // fewer bytes than the size says
      {2, 2, 12, CLIPFMT_ARGB, twelve},         // a size that is not width x height x 4
      {0, 3, 12, CLIPFMT_ARGB, twelve},         // no width
      {3, 1, 12, CLIPFMT_ARGB + 1, twelve},     // another format
      {70000, 1, 12, CLIPFMT_ARGB, twelve},     // beyond the picture limit
  };
  for (const platform::clipimage& c : bad) {
    SCOPED_TRACE(c.width);
    platform::setclipimage(0, c);
    brushrecord* current = d->currentbrush;
    hotkey(0x34, IEQUALIFIER_CONTROL);
    EXPECT_EQ(userbrushes(), n + 1);
    EXPECT_EQ(d->currentbrush, current);
  }

  // A generated brush is no picture: copying it beeps and leaves the clip.
  selectbrush(d, d->builtin[0]);
  const ULONG beeps = platform::totalbeeps();
  hotkey(0x33, IEQUALIFIER_CONTROL);
  EXPECT_EQ(platform::totalbeeps(), beeps + 1);
}

// The Text Creation window's "Create Brush" button makes a picture brush of the text.
TEST_F(drive, TextCreationMakesABrush) {
  ASSERT_TRUE(open());
  click(d->gadgets[42]);
  ASSERT_EQ(get(d->textwindow, MUIA_Window_Open), 1u);
  Object* create = findtext(rootof(d->textwindow), "Create Brush");
  ASSERT_TRUE(create);
  const size_t n = userbrushes();
  click(create);
  EXPECT_EQ(userbrushes(), n + 1);
  ASSERT_TRUE(d->currentbrush);
  EXPECT_EQ(d->currentbrush->kind, BRUSHKIND_IMAGE);
  EXPECT_GT(d->currentbrush->width, 8);
  EXPECT_EQ(get(d->drawmodecycle, MUIA_Cycle_Active), IPTR(DRAWMODE_BRUSH));
  // The new brush relays the main window out: the tool windows stay open through it.
  set(d->brusheswindow, MUIA_Window_Open, TRUE);
  click(create);
  EXPECT_EQ(userbrushes(), n + 2);
  EXPECT_EQ(get(d->textwindow, MUIA_Window_Open), 1u);
  EXPECT_EQ(get(d->brusheswindow, MUIA_Window_Open), 1u);
}

// The brush operations on picture brushes: sizes as asked, and the cases that must change nothing.
TEST_F(drive, BrushOperations) {
  ASSERT_TRUE(open());
  // A 6 x 4 brush with a clear border around a 4 x 2 opaque middle.
  std::vector<uint32_t> px(24, 0);
  for (LONG y = 1; y < 3; ++y)
    for (LONG x = 1; x < 5; ++x) px[size_t(y) * 6 + x] = 0xFF203040;
  const struct {
    LONG op;
    LONG w, h;
  } ops[] = {{0, 12, 8}, {1, 12, 4}, {2, 6, 8}, {3, 3, 2}, {4, 3, 4}, {5, 6, 2},
             {14, 8, 6}, {15, 4, 2}, {20, 4, 2}, {10, 2, 4}, {12, 4, 2}, {17, 7, 5}, {18, 5, 3}};  // rotations crop first
  for (const auto& o : ops) {
    SCOPED_TRACE(o.op);
    pasted(6, 4, px);
    DoMethod(e, MUIM_PAINTCLASS_BRUSHOP, IPTR(o.op), 0, 0, 0);
    ASSERT_TRUE(d->currentbrush);
    EXPECT_EQ(d->currentbrush->width, o.w);
    EXPECT_EQ(d->currentbrush->height, o.h);
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_BRUSH), IPTR(d->currentbrush));
  }
  // Op 19 with nothing asked keeps the brush as it is.
  brushrecord* b = pasted(6, 4, px);
  DoMethod(e, MUIM_PAINTCLASS_BRUSHOP, 19, 0, 0, 0);
  EXPECT_EQ(d->currentbrush, b);
  DoMethod(e, MUIM_PAINTCLASS_BRUSHOP, 19, 0, 10, 5);
  EXPECT_EQ(d->currentbrush->width, 10);
  EXPECT_EQ(d->currentbrush->height, 5);
  // Rotating a brush with nothing to show beeps and keeps it.
  for (LONG op : {8, 10, 13}) {
    SCOPED_TRACE(op);
    brushrecord* clear = pasted(4, 4, std::vector<uint32_t>(16, 0));
    const ULONG beeps = platform::totalbeeps();
    DoMethod(e, MUIM_PAINTCLASS_BRUSHOP, IPTR(op), 30);
    EXPECT_EQ(platform::totalbeeps(), beeps + 1);
    EXPECT_EQ(d->currentbrush, clear);
  }
  // Doubling stops at the size cap.
  pasted(1, 1, {0xFFFFFFFF});
  for (int i = 0; i < 20; ++i) DoMethod(e, MUIM_PAINTCLASS_BRUSHOP, 1, 0, 0, 0);
  EXPECT_LE(d->currentbrush->width, 32767);
  EXPECT_EQ(d->currentbrush->height, 1);
}

// The editor's hotkeys while its window is active: "s" takes the spline tool, F3 the tint mode;
// none while a string gadget takes the typing.
TEST_F(drive, HotkeysActWhileTheEditorIsActive) {
  ASSERT_TRUE(open());
  hotkey(0x21);  // s
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_SPLINE));
  EXPECT_EQ(get(d->gadgets[6], MUIA_Selected), 1u);
  hotkey(RAWKEY_F1 + 2);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_DRAWMODE), IPTR(DRAWMODE_TINT));
  hotkey(0x20);  // a: arrow
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_ARROW));

  // The window not active: nothing.
  set(win, MUIA_Window_Activate, FALSE);
  hotkey(0x21);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_ARROW));
  set(win, MUIA_Window_Activate, TRUE);

  // Typing into the Text Creation window's text field.
  click(d->gadgets[42]);
  ASSERT_EQ(get(d->textwindow, MUIA_Window_Open), 1u);
  set(d->textwindow, MUIA_Window_ActiveObject, IPTR(d->textinput));
  ASSERT_EQ(get(d->textwindow, MUIA_Window_ActiveObject), IPTR(d->textinput));
  set(d->textwindow, MUIA_Window_Activate, TRUE);
  hotkey(0x21);
  hotkey(RAWKEY_F1);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_ARROW)) << "s went to the text field";
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_DRAWMODE), IPTR(DRAWMODE_TINT));
  // The font field, and the Symmetry Options window's tile field, likewise.
  for (auto [window, field] : {std::pair{d->textwindow, d->fontstring}, std::pair{d->symmetrywindow, d->tilewidth}}) {
    ASSERT_TRUE(field);
    set(d->textwindow, MUIA_Window_ActiveObject, 0);
    set(window, MUIA_Window_Open, TRUE);
    set(window, MUIA_Window_ActiveObject, IPTR(field));
    hotkey(0x21);
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_ARROW));
    set(window, MUIA_Window_ActiveObject, 0);
  }
  hotkey(0x21);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_SPLINE));
}

// Symmetry presets: 7 is twelve mirrored copies, 15 sixteen turned ones; either switches
// symmetry on. The tile fields reach the canvas when acknowledged.
TEST_F(drive, SymmetryPresetsAndTiles) {
  ASSERT_TRUE(open());
  const struct {
    LONG preset, copies, mirror;
  } presets[] = {{7, 12, 1}, {15, 16, 0}, {0, 1, 1}, {8, 2, 0}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.preset);
    set(d->gadgets[21], MUIA_Selected, FALSE);
    set(e, MUIA_PAINTCLASS_SYMKIND, 1);
    set(d->gadgets[73 + p.preset], MUIA_Pressed, TRUE);
    set(d->gadgets[73 + p.preset], MUIA_Pressed, FALSE);
    EXPECT_EQ(get(e, MUIA_PAINTCLASS_SYMKIND), 0u);
    EXPECT_EQ(get(e, MUIA_PAINTCLASS_SYMMIRROR), IPTR(p.mirror));
    EXPECT_EQ(get(e, MUIA_PAINTCLASS_SYMCOUNT), IPTR(p.copies));
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_SYMMETRYCOUNT), IPTR(p.copies));
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_SYMMETRYMIRROR), IPTR(p.mirror));
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_SYMMETRY), 1u);
  }
  for (auto [field, attr] : {std::pair{d->tilewidth, MUIA_CANVAS_TILEWIDTH}, std::pair{d->tileheight, MUIA_CANVAS_TILEHEIGHT}}) {
    set(field, MUIA_String_Contents, IPTR("200"));
    set(field, MUIA_String_Acknowledge, IPTR("200"));
    EXPECT_EQ(get(d->canvas, attr), 200u);
  }
}

// The background direction: the dial runs 1..360, the slider and the field 0..360; 0 and 360
// are the same angle, and each follows the others without moving what the person holds.
TEST_F(drive, TextAngleGadgetsStayInStep) {
  ASSERT_TRUE(open());
  for (Object* g : {d->direction, d->angleslider, d->anglefield}) set(g, MUIA_Disabled, FALSE);
  const struct {
    Object* moved;
    LONG value, dial, slider, field;
  } cases[] = {
      {d->angleslider, 0, 360, 0, 0},     {d->angleslider, 360, 360, 360, 360}, {d->angleslider, 90, 90, 90, 90},
      {d->anglefield, 0, 360, 0, 0},      {d->anglefield, 360, 360, 360, 360},  {d->direction, 360, 360, 360, 360},
      {d->direction, 1, 1, 1, 1},         {d->anglefield, 45, 45, 45, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    set(c.moved, MUIA_Numeric_Value, IPTR(c.value));
    EXPECT_EQ(LONG(get(d->direction, MUIA_Numeric_Value)), c.dial);
    EXPECT_EQ(LONG(get(d->angleslider, MUIA_Numeric_Value)), c.slider);
    EXPECT_EQ(LONG(get(d->anglefield, MUIA_Numeric_Value)), c.field);
  }
}

// The resampler tables are the opening's: held while any editor lives, freed with the last.
TEST_F(drive, ScaleCacheIsHeldByTheEditorCount) {
  const LONG before = g->editors;
  Object* a = NewObject(cls->mcc_Class, nullptr, MUIA_PAINTCLASS_PIXELS, IPTR(picture.data()), MUIA_PAINTCLASS_WIDTH, W,
                        MUIA_PAINTCLASS_HEIGHT, H, TAG_DONE);
  Object* b = NewObject(cls->mcc_Class, nullptr, MUIA_PAINTCLASS_PIXELS, IPTR(picture.data()), MUIA_PAINTCLASS_WIDTH, W,
                        MUIA_PAINTCLASS_HEIGHT, H, TAG_DONE);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(g->editors, before + 2);
  MUI_DisposeObject(a);
  EXPECT_EQ(g->editors, before + 1);
  // The one left still scales through the cache.
  auto* db = INST_DATA<paintdata>(cls->mcc_Class, b);
  d = db;
  const uint32_t px[4] = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
  brushfrompixels(d, 2, 2, px);
  ASSERT_EQ(d->currentbrush->width, 2);
  set(d->scalecycle, MUIA_Cycle_Active, 4);
  DoMethod(b, MUIM_PAINTCLASS_BRUSHOP, 0, 0, 0, 0);
  EXPECT_EQ(d->currentbrush->width, 4);
  MUI_DisposeObject(b);
  EXPECT_EQ(g->editors, before);
}

// The context menu of a palette entry: Clone copies that entry's brush, whichever is current;
// Remove takes the entry away, and the current brush with it.
TEST_F(drive, EntryMenuClonesAndRemovesItsOwnBrush) {
  ASSERT_TRUE(open());
  pasted(2, 1, {0xFF112233, 0xFF445566});
  std::vector<Object*> entries = children(d->userbrushgroup);
  ASSERT_EQ(entries.size(), 1u);
  Object* first = entries[0];
  pasted(1, 2, {0xFF778899, 0xFFAABBCC});
  ASSERT_EQ(d->currentbrush->width, 1);
  auto choose = [&](Object* entry, IPTR which) {
    Object* item = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, IPTR("x"), MUIA_UserData, which, TAG_DONE);
    DoMethod(entry, MUIM_ContextMenuChoice, IPTR(item));
    MUI_DisposeObject(item);
  };
  choose(first, 2);
  entries = children(d->userbrushgroup);
  ASSERT_EQ(entries.size(), 3u);
  const auto* clone = reinterpret_cast<const brushrecord*>(get(entries[2], MUIA_BRUSHENTRY_BRUSH));
  ASSERT_TRUE(clone);
  EXPECT_EQ(pixelsof(clone), (std::vector<uint32_t>{0xFF112233, 0xFF445566}));
  EXPECT_EQ(d->currentbrush, clone);
  choose(entries[2], 1);
  EXPECT_EQ(children(d->userbrushgroup).size(), 2u);
  EXPECT_NE(d->currentbrush, clone);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_BRUSH), IPTR(d->currentbrush));
  // The canvas keeps no pointer to the removed brush: picking a colour and drawing are safe.
  click(d->gadgets[16]);
  click(d->gadgets[16]);
  click(d->gadgets[1]);
  stroke();
}

// Ten editors, each used (brushes pasted, made from text, operated on, zoomed) and disposed of:
// every block the editor took is given back.
TEST_F(drive, TenUsedEditorsLeaveNothingBehind) {
  uint64_t baseline = 0;
  for (int i = 0; i <= 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(open());
    pasted(3, 3, std::vector<uint32_t>(9, 0xFF00FF00));
    DoMethod(e, MUIM_PAINTCLASS_BRUSHOP, 0, 0, 0, 0);  // doubled: the operation brush
    selectbrush(d, d->builtin[2]);
    DoMethod(e, MUIM_PAINTCLASS_BRUSHOP, 17, 0, 0, 0);  // a generated brush made again
    click(d->gadgets[42]);                              // the text window and its preview
    set(d->canvas, MUIA_CANVAS_ZOOMINDEX, 14);
    click(d->gadgets[8]);
    stroke();
    MUI_DisposeObject(app);
    app = win = nullptr;
    if (i == 0) baseline = platform::livememoryblocks();
    else EXPECT_EQ(platform::livememoryblocks(), baseline);
  }
}

// The magnifier button, then a click on the canvas, opens the navigator there; its keys step its
// zoom in and out.
TEST_F(drive, NavigatorOpensZoomsAndDraws) {
  ASSERT_TRUE(open());
  const auto* c = INST_DATA<canvasinstance>(d->classes[PC_CANVAS]->mcc_Class, d->canvas);
  click(d->gadgets[20]);
  moveto(win, midx(), midy());
  press(win, midx(), midy());
  release(win, midx(), midy());
  ASSERT_TRUE(c->navwindow);
  ASSERT_EQ(get(c->navwindow, MUIA_Window_Open), 1u);
  const IPTR zoom = get(c->navview, MUIA_NAVVIEW_ZOOM);
  rawkey(c->navwindow, 0x1B);  // "]": one step in
  EXPECT_GT(get(c->navview, MUIA_NAVVIEW_ZOOM), zoom);
  rawkey(c->navwindow, 0x0B);  // "-": one step out
  EXPECT_EQ(get(c->navview, MUIA_NAVVIEW_ZOOM), zoom);
}

// A shadow cast at 0 degrees and one cast at 360 degrees are the same brush.
TEST_F(drive, TextBrushAtZeroAndAtFullCircleIsTheSame) {
  ASSERT_TRUE(open());
  click(d->gadgets[42]);
  Object* create = findtext(rootof(d->textwindow), "Create Brush");
  ASSERT_TRUE(create);
  set(d->textmode, MUIA_Cycle_Active, 3);  // "Smooth Shadow"
  set(d->distance, MUIA_Numeric_Value, 40);
  set(d->backopacity, MUIA_Numeric_Value, 100);
  set(d->backcolour, MUIA_COLOURSWATCH_ARGB, 0xFF000000);
  set(d->textcolour, MUIA_COLOURSWATCH_ARGB, 0xFFFFFFFF);
  std::vector<std::vector<uint32_t>> made;
  for (LONG angle : {0, 360}) {
    set(d->angleslider, MUIA_Numeric_Value, IPTR(angle));
    EXPECT_EQ(get(d->direction, MUIA_Numeric_Value), 360u);
    click(create);
    made.push_back(pixelsof(d->currentbrush));
  }
  EXPECT_EQ(made[0], made[1]);
  set(d->angleslider, MUIA_Numeric_Value, 90);
  click(create);
  EXPECT_NE(pixelsof(d->currentbrush), made[0]) << "another angle casts another shadow";
}

// The Resize pop-up: a percentage (negative ones shrink by that much), or a width and height kept
// in the brush's aspect; a size that comes out empty beeps and keeps the brush.
TEST_F(drive, ResizePopupSizesThePictureBrush) {
  ASSERT_TRUE(open());
  Object* go = findtext(reinterpret_cast<Object*>(get(d->resizepop, MUIA_Popobject_Object)), "Resize");
  ASSERT_TRUE(go);
  const struct {
    LONG percent, w, h;
    bool beep;
  } cases[] = {{50, 10, 5, false}, {-50, 10, 5, false}, {200, 40, 20, false}, {-100, 20, 10, true}, {-150, 20, 10, true},
               {0, 20, 10, true}};
  set(d->resizemode, MUIA_Cycle_Active, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    brushrecord* b = pasted(20, 10, std::vector<uint32_t>(200, 0xFF808080));
    set(d->resizepercent, MUIA_Numeric_Value, IPTR(SIPTR(c.percent)));
    const ULONG beeps = platform::totalbeeps();
    set(go, MUIA_Pressed, TRUE);
    set(go, MUIA_Pressed, FALSE);
    EXPECT_EQ(platform::totalbeeps(), beeps + (c.beep ? 1 : 0));
    if (c.beep) EXPECT_EQ(d->currentbrush, b);
    EXPECT_EQ(d->currentbrush->width, c.w);
    EXPECT_EQ(d->currentbrush->height, c.h);
  }
  // Absolute, with the aspect kept: the height follows the width typed.
  set(d->resizemode, MUIA_Cycle_Active, 0);
  set(d->resizekeep, MUIA_Selected, TRUE);
  pasted(20, 10, std::vector<uint32_t>(200, 0xFF808080));
  set(d->resizewidth, MUIA_Numeric_Value, 30);
  EXPECT_EQ(get(d->resizeheight, MUIA_Numeric_Value), 15u);
  set(go, MUIA_Pressed, TRUE);
  set(go, MUIA_Pressed, FALSE);
  EXPECT_EQ(d->currentbrush->width, 30);
  EXPECT_EQ(d->currentbrush->height, 15);
}

// A picture file dropped on the editor's window becomes one brush, also after the window has been
// laid out again (its drop notification is made once).
TEST_F(drive, DroppedPictureBecomesOneBrush) {
  ASSERT_TRUE(open(true));
  pasted(2, 2, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C});
  ASSERT_EQ(DoMethod(e, MUIM_PAINTCLASS_SAVEBRUSH, 0, IPTR("T:dropped.png")), 1u);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const size_t n = userbrushes();
    DoMethod(d->areagroup, MUIM_Group_InitChange);  // a relayout: Cleanup and Setup again
    DoMethod(d->areagroup, MUIM_Group_ExitChange);
    ASSERT_TRUE(dropfiles(win, {{"T:", "dropped.png"}}, midx(), midy()));
    platform::mui::inputround(app);
    EXPECT_EQ(userbrushes(), n + 1);
    EXPECT_EQ(pixelsof(d->currentbrush), (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}));
  }
  // And on the Brushes window.
  set(d->brusheswindow, MUIA_Window_Open, TRUE);
  const size_t n = userbrushes();
  ASSERT_TRUE(dropfiles(d->brusheswindow, {{"T:", "dropped.png"}}, 10, 10));
  platform::mui::inputround(app);
  EXPECT_EQ(userbrushes(), n + 1);
}

// The tool keys: each takes its toolbox button (shifted: the filled one); "u" and "U" are the
// Undo and Redo buttons.
TEST_F(drive, ToolKeysTakeTheirButtons) {
  ASSERT_TRUE(open());
  constexpr UWORD SHIFT = IEQUALIFIER_LSHIFT;
  const struct {
    UWORD code, qualifier;
    LONG gadget, tool, filled;
  } keys[] = {{0x22, 0, 1, TOOL_PEN, 0},         {0x22, SHIFT, 2, TOOL_PEN, 1},     {0x34, 0, 3, TOOL_LINE, 0},
              {0x19, 0, 4, TOOL_POLYGON, 0},     {0x19, SHIFT, 5, TOOL_POLYGON, 1}, {0x21, 0, 6, TOOL_SPLINE, 0},
              {0x21, SHIFT, 7, TOOL_SPLINE, 1},  {0x13, 0, 8, TOOL_RECTANGLE, 0},   {0x13, SHIFT, 9, TOOL_RECTANGLE, 1},
              {0x33, 0, 10, TOOL_CIRCLE, 0},     {0x33, SHIFT, 11, TOOL_CIRCLE, 1}, {0x12, 0, 12, TOOL_ELLIPSE, 0},
              {0x12, SHIFT, 13, TOOL_ELLIPSE, 1}, {0x23, 0, 15, TOOL_FILL, 1},      {0x20, 0, 14, TOOL_ARROW, 0}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.gadget);
    hotkey(k.code, k.qualifier);
    EXPECT_EQ(get(d->gadgets[k.gadget], MUIA_Selected), 1u);
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_TOOL), IPTR(k.tool));
    EXPECT_EQ(get(d->canvas, MUIA_CANVAS_FILLED), IPTR(k.filled));
  }
  hotkey(0x13);
  const std::vector<uint32_t> before = image();
  stroke();
  const std::vector<uint32_t> after = image();
  ASSERT_NE(after, before);
  hotkey(0x16);  // u
  EXPECT_EQ(image(), before);
  hotkey(0x16, SHIFT);  // U
  EXPECT_EQ(image(), after);
}

// The Text Creation window's font size buttons step the size in the font field.
TEST_F(drive, FontSizeButtonsStepTheFont) {
  ASSERT_TRUE(open());
  click(d->gadgets[42]);
  Object* up = findtext(rootof(d->textwindow), "\033I[6:11]");
  Object* down = findtext(rootof(d->textwindow), "\033I[6:12]");
  ASSERT_TRUE(up && down);
  const std::string start = reinterpret_cast<const char*>(get(d->fontstring, MUIA_String_Contents));
  ASSERT_EQ(start, "Lux Bold/24");
  click(up);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(d->fontstring, MUIA_String_Contents)), "Lux Bold/25");
  click(down);
  click(down);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(d->fontstring, MUIA_String_Contents)), "Lux Bold/23");
  set(d->fontstring, MUIA_String_Contents, IPTR("Lux Bold/99999999999"));
  click(up);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(d->fontstring, MUIA_String_Contents)), "Lux Bold/32767")
      << "capped as text brushes are";
}

// The pipette: a click on the picture takes its colour as colour 1 and lets the button up; the
// Repeat button draws the last shape again.
TEST_F(drive, PipetteAndRepeat) {
  ASSERT_TRUE(open());
  click(d->gadgets[16]);
  EXPECT_EQ(get(d->gadgets[16], MUIA_Selected), 1u);
  const box b = boxof(d->canvas);
  moveto(win, b.left + 30, b.top + 20);
  press(win, b.left + 30, b.top + 20);
  release(win, b.left + 30, b.top + 20);
  // The canvas reads the screen under the pointer: colour 1 becomes that, on both sides.
  Screen* screen = _screen(d->canvas);
  ASSERT_TRUE(screen);
  const IPTR seen = 0xFF000000u | ReadRGBPixel(&screen->RastPort, screen->MouseX, screen->MouseY);
  EXPECT_EQ(get(e, MUIA_PAINTCLASS_COLOUR1), seen);
  EXPECT_EQ(get(d->canvas, MUIA_CANVAS_COLOUR1), seen);
  EXPECT_NE(seen, 0xFFFF0000u);
  EXPECT_EQ(get(d->gadgets[16], MUIA_Selected), 0u);

  EXPECT_EQ(get(d->gadgets[35], MUIA_Disabled), 1u) << "nothing to repeat yet";
  click(d->gadgets[9]);
  stroke();
  EXPECT_EQ(get(d->gadgets[35], MUIA_Disabled), 0u);
  set(e, MUIA_PAINTCLASS_COLOUR1, 0xFF00FF00);
  const std::vector<uint32_t> before = image();
  click(d->gadgets[35]);
  EXPECT_EQ(image(), before) << "the shape again in its own colour";
  set(d->repeatitems[2], MUIA_Menuitem_Checked, TRUE);  // "Use Current Colour"
  click(d->gadgets[35]);
  EXPECT_NE(image(), before);
}

}  // namespace
