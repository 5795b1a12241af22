// Layers: insert positions, names, refusals, flattening with GETIMAGE, clearing, opacity and
// visibility, and the Add Layer and Clear Layer records undone and redone to the same pixels.
#include "canvasfixture.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/faults.h"

using namespace canvastest;

namespace {

// Adds nothing to canvasfixture; the name only groups the tests. Googletest builds a new fixture
// object for each TEST_F, so the record counts below start from that test's own canvas. Tests that
// use make() run without graphics, so layers keep their pixels pending; those that compare pixels
// use makeshown().
class Layers : public canvasfixture {};

// Walks the indices from 0 until getlayer returns null, so the names run from the top layer down
// to the bottom one.
std::vector<std::string> names(canvasinstance* c) {
  std::vector<std::string> v;
  for (LONG i = 0; canvaslayer* l = getlayer(c, i); i++) v.push_back(l->name);
  return v;
}

TEST_F(Layers, InsertPositionsAndNames) {
  ASSERT_NE(make(MUIA_CANVAS_WIDTH, 20, MUIA_CANVAS_HEIGHT, 10), nullptr);
  canvasinstance* c = inst();
  EXPECT_EQ(LONG(DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, "A")), 0);
  EXPECT_EQ(LONG(DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, "B")), 0);
  EXPECT_EQ(names(c), (std::vector<std::string>{"B", "A"})) << "the second at the top";
  // -1 puts the layer under all others: with B and A at 0 and 1, C gets 2 and D gets 3.
  EXPECT_EQ(LONG(DoMethod(canvas, MUIM_CANVAS_ADDLAYER, -1, "C")), 2);
  EXPECT_EQ(LONG(DoMethod(canvas, MUIM_CANVAS_ADDLAYER, -1, "D")), 3);
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 2);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ACTIVELAYER)), 2);
  // With C active at 2, below it is 3, which pushes D to 4. LAYERPOS_ACTIVE then takes index 2
  // itself and moves C, E and D down by one, and a null name becomes "New Layer".
  EXPECT_EQ(LONG(DoMethod(canvas, MUIM_CANVAS_ADDLAYER, LAYERPOS_BELOWACTIVE, "E")), 3);
  EXPECT_EQ(LONG(DoMethod(canvas, MUIM_CANVAS_ADDLAYER, LAYERPOS_ACTIVE, nullptr)), 2);
  EXPECT_EQ(names(c), (std::vector<std::string>{"B", "A", "New Layer", "C", "E", "D"}));
  DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, "0123456789012345678901234567890123456789");
  EXPECT_EQ(std::string(getlayer(c, 0)->name), "01234567890123456789012345678901") << "cut at 32";
  canvaslayer* l = getlayer(c, 0);
  EXPECT_EQ(l->width, 20);
  EXPECT_EQ(l->height, 10);
  EXPECT_EQ(l->opacity, 255);
  EXPECT_TRUE(l->visible);
  EXPECT_EQ(layerindex(c, l), 0);
  // The base record and seven layers, A, B, C, D, E, New Layer and the one with the cut name, make
  // 8.
  EXPECT_EQ(undoentries(), 8) << "one Add Layer record per layer after the base";
}

TEST_F(Layers, RefusalsLoseNothing) {
  ASSERT_NE(make(MUIA_CANVAS_WIDTH, 8, MUIA_CANVAS_HEIGHT, 8), nullptr);
  auto px = solid(4, 4, 0xFF112233);
  EXPECT_EQ(LONG(SIPTR(DoMethod(canvas, MUIM_CANVAS_NEWLAYER, 0, "Empty", px.data(), 0, 0, 0))), -1);
  // px holds only 16 pixels, so a 40000 by 2 request has to be turned down before any pixel is
  // read.
  EXPECT_EQ(LONG(SIPTR(DoMethod(canvas, MUIM_CANVAS_NEWLAYER, 0, "Wide", px.data(), 40000, 2, 0))), -1);
  // The copy of the grabbed pixels cannot be had: refused, never a transparent layer.
  platform::failnth("AllocPooled", 2);
  EXPECT_EQ(newlayer(0, px, 4, 4), -1);
  platform::clearfaults();
  // Checked once after all three refusals: none of them may leave a layer in the list or a record
  // in the history, so only the base counts.
  EXPECT_EQ(layercount(inst()), 0);
  EXPECT_EQ(undoentries(), 1);
  EXPECT_EQ(newlayer(0, px, 4, 4), 0);
  EXPECT_NE(getlayer(inst(), 0)->pending, nullptr) << "kept until Setup gives it graphics";
}

TEST_F(Layers, FlattenAndTheirUndoRoundTrip) {
  ASSERT_NE(makeshown(40, 30, MUIA_CANVAS_WIDTH, 40, MUIA_CANVAS_HEIGHT, 30), nullptr);
  canvasinstance* c = inst();
  auto bottom = solid(40, 30, 0xFF0000FF);
  // Transparent apart from an opaque red square at x 10 to 19 and y 5 to 14, so one flattened
  // picture shows both layers: index 0 lies outside the square, and 5 * 40 + 10 = 210 is its first
  // pixel.
  std::vector<uint32_t> top(40 * 30, 0x00000000);
  for (int y = 5; y < 15; y++)
    for (int x = 10; x < 20; x++) top[size_t(y) * 40 + x] = 0xFFFF0000;
  ASSERT_EQ(newlayer(LAYERPOS_BOTTOM, bottom, 40, 30, "Grab"), 0);
  ASSERT_EQ(newlayer(LAYERPOS_TOP, top, 40, 30, "Marks"), 0);
  auto both = flatten(40, 30);
  EXPECT_EQ(both[0], 0xFF0000FFu);
  EXPECT_EQ(both[5 * 40 + 10], 0xFFFF0000u);

  // Undo the second NEWLAYER: the layer leaves the list but lives on in its record.
  canvaslayer* marks = getlayer(c, 0);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(layercount(c), 1);
  EXPECT_TRUE(marks->detached);
  EXPECT_EQ(flatten(40, 30), bottom);
  DoMethod(canvas, MUIM_CANVAS_REDO);
  EXPECT_EQ(layerindex(c, marks), 0) << "back at the same position";
  EXPECT_EQ(flatten(40, 30), both);

  // Clear all: one entry with sub-records; one undo restores both layers.
  DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, CLEARLAYER_ALL);
  // The base, two NEWLAYER records and a single one for the clear, although it empties two layers.
  // The clear is therefore index 3.
  EXPECT_EQ(undoentries(), 4);
  undorecord* r = getundo(c, 3);
  EXPECT_EQ(r->type, UNDO_CLEARLAYER);
  EXPECT_FALSE(IsMinListEmpty(&r->subrecords));
  EXPECT_EQ(flatten(40, 30), solid(40, 30, 0));
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(flatten(40, 30), both);
  DoMethod(canvas, MUIM_CANVAS_REDO);
  EXPECT_EQ(flatten(40, 30), solid(40, 30, 0));
  // Leaves both layers filled again, as the opacity and visibility checks need, with the clear
  // still waiting to be redone.
  DoMethod(canvas, MUIM_CANVAS_UNDO);

  // Opacity and visibility count when composing (the editor's layer panel sets the record).
  marks->opacity = 0;
  EXPECT_EQ(flatten(40, 30), bottom);
  // Opacity is put back first, so that only the hidden state can account for the missing square.
  marks->opacity = 255;
  marks->visible = FALSE;
  EXPECT_EQ(flatten(40, 30), bottom);
  marks->visible = TRUE;

  // Undo back to the base: the picture is empty, the records still hold both layers.
  set(canvas, MUIA_CANVAS_UNDOPOS, 0);
  // Setting the position steps over several records at once: going from 2 to 0 takes both layers
  // out.
  EXPECT_EQ(layercount(c), 0);
  // An unsigned count taken below zero would wrap to a huge value, so this bound catches one
  // decrement too many.
  EXPECT_EQ(get(canvas, MUIA_CANVAS_CHANGES) < 1000u, true);
  set(canvas, MUIA_CANVAS_UNDOPOS, 3);
  // Position 3 is the last of the four records, so both layers are added and then cleared again on
  // the way.
  EXPECT_EQ(flatten(40, 30), solid(40, 30, 0));
}

TEST_F(Layers, ClearingUndoneThenDrawingDropsTheRedoBranch) {
  ASSERT_NE(makeshown(16, 16, MUIA_CANVAS_WIDTH, 16, MUIA_CANVAS_HEIGHT, 16), nullptr);
  newlayer(0, solid(16, 16, 0xFF00FF00), 16, 16);
  DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, CLEARLAYER_ACTIVE);
  EXPECT_EQ(undoentries(), 2) << "no active layer yet: nothing cleared, no record";
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, CLEARLAYER_ACTIVE);
  EXPECT_EQ(undoentries(), 3);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  EXPECT_EQ(flatten(16, 16), solid(16, 16, 0xFF00FF00));
  // The earlier clear is undone but still listed, so the entries go from 3 to 2 when it is dropped
  // and back to 3 with the new record. The count alone would look the same if nothing had
  // happened, which is why the redo below must beep.
  DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, 0);
  EXPECT_EQ(undoentries(), 3) << "the undone record was dropped, the new one took its place";
  ULONG beeps = platform::totalbeeps();
  DoMethod(canvas, MUIM_CANVAS_REDO);
  EXPECT_EQ(platform::totalbeeps(), beeps + 1) << "nothing to redo";
}

TEST_F(Layers, GetImageCopiesTheOverlapAndWritesItBack) {
  ASSERT_NE(makeshown(30, 20, MUIA_CANVAS_WIDTH, 30, MUIA_CANVAS_HEIGHT, 20), nullptr);
  newlayer(-1, solid(30, 20, 0x80FFFFFF), 30, 20);
  newlayer(0, solid(30, 20, 0xFF405060), 30, 20);
  LONG w = 0, h = 0;
  // The buffer is 50 by 10 and the canvas 30 by 20, so the overlap is 30 by 10 and that size is
  // written back. Row 0 ends its copy at index 29, and the next row starts at 50.
  auto wide = flatten(50, 10, &w, &h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(wide[0], 0xFF405060u) << "an opaque top layer is the picture";
  EXPECT_EQ(wide[29], 0xFF405060u);
  EXPECT_EQ(wide[30], 0xDEADBEEFu) << "rows are the caller's width apart; the rest untouched";
  // An empty selection beeps and leaves the buffer.
  ULONG beeps = platform::totalbeeps();
  // Prefilled with 7 so that any write by the refused call, even of transparent zeros, would show.
  std::vector<uint32_t> buf(4, 7);
  LONG bw = 2, bh = 2;
  DoMethod(canvas, MUIM_CANVAS_GETIMAGE, GETIMAGE_SELECTED, buf.data(), &bw, &bh, FALSE);
  EXPECT_EQ(platform::totalbeeps(), beeps + 1);
  EXPECT_EQ(buf, std::vector<uint32_t>(4, 7));
}

TEST_F(Layers, GetImageWithRemoveFlushesTheHistoryThatPointsToTheLayers) {
  ASSERT_NE(makeshown(24, 24, MUIA_CANVAS_WIDTH, 24, MUIA_CANVAS_HEIGHT, 24), nullptr);
  newlayer(-1, solid(24, 24, 0xFF102030), 24, 24);
  newlayer(0, solid(24, 24, 0x00000000), 24, 24);
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, CLEARLAYER_ALL);  // records holding both layers' pixels
  DoMethod(canvas, MUIM_CANVAS_UNDO);                         // one undone, one detachable
  DoMethod(canvas, MUIM_CANVAS_UNDO);                         // the second layer is detached now
  // The history now holds four records, the base, two layers and the clear, with the last two
  // undone. The bottom layer is in the list and the other is held by its record alone, so the
  // flush has to deal with both kinds.
  ASSERT_EQ(layercount(inst()), 1);
  std::vector<uint32_t> out(24 * 24);
  LONG w = 24, h = 24;
  DoMethod(canvas, MUIM_CANVAS_GETIMAGE, GETIMAGE_ALL, out.data(), &w, &h, TRUE);
  EXPECT_EQ(out, solid(24, 24, 0xFF102030));
  EXPECT_EQ(layercount(inst()), 0);
  EXPECT_EQ(undoentries(), 1) << "only the base is left; no record points to a freed layer";
  ULONG beeps = platform::totalbeeps();
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  DoMethod(canvas, MUIM_CANVAS_REDO);
  EXPECT_EQ(platform::totalbeeps(), beeps + 2);
}

TEST_F(Layers, GetImageBeforeSetupKeepsTheLayersAndTheBuffer) {
  ASSERT_NE(make(MUIA_CANVAS_WIDTH, 8, MUIA_CANVAS_HEIGHT, 8), nullptr);
  newlayer(0, solid(8, 8, 0xFFABCDEF), 8, 8);
  std::vector<uint32_t> out(64, 5);
  LONG w = 8, h = 8;
  // The TRUE asks for removal as well. The layers must not be freed for a picture the caller never
  // received, and the 5s in the buffer show that it was not written.
  DoMethod(canvas, MUIM_CANVAS_GETIMAGE, GETIMAGE_ALL, out.data(), &w, &h, TRUE);
  EXPECT_EQ(out, std::vector<uint32_t>(64, 5));
  EXPECT_EQ(layercount(inst()), 1) << "without a composite nothing is flattened, so nothing is removed";
}

TEST_F(Layers, MoreThan256LayersAreFlattenedWithoutOverrun) {
  // Undo is off, so adding 300 layers makes no records and only the layer list is under test.
  ASSERT_NE(makeshown(4, 4, MUIA_CANVAS_WIDTH, 4, MUIA_CANVAS_HEIGHT, 4, MUIA_CANVAS_UNDOENABLED, FALSE), nullptr);
  newlayer(-1, solid(4, 4, 0xFF000080), 4, 4);  // the bottom: position 299 in the end
  for (int i = 0; i < 299; i++) DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, nullptr);
  getlayer(inst(), 0)->visible = TRUE;
  std::vector<uint32_t> out(16, 1);
  LONG w = 4, h = 4;
  // Only layers at positions that were flattened are removed, 0 to 255, so 44 stay and the bottom
  // one is among them. The buffer starts at 1, so zeros prove that it was written.
  DoMethod(canvas, MUIM_CANVAS_GETIMAGE, GETIMAGE_ALL, out.data(), &w, &h, TRUE);
  EXPECT_EQ(out, solid(4, 4, 0)) << "the first 256 positions only: the bottom layer is not among them";
  EXPECT_EQ(layercount(inst()), 300 - 256);
}

}  // namespace

namespace {

// What a layer panel and a history panel would show.
TEST_F(Layers, TheListsDisplayLayersAndRecords) {
  ASSERT_NE(makeshown(20, 20, MUIA_CANVAS_WIDTH, 20, MUIA_CANVAS_HEIGHT, 20, MUIA_CANVAS_ONTEXT, "Shown"), nullptr);
  canvasinstance* c = inst();
  newlayer(0, solid(20, 20, 0xFF000000), 20, 20, "Grab");
  canvaslayer* l = getlayer(c, 0);
  l->opacity = 128;
  // The display method fills one text pointer per column. An entry left null would break the
  // std::string built from it below, so unused columns must get an empty string.
  const char* cols[7] = {};
  DoMethod(c->layerlist, MUIM_List_Display, l, cols);
  // The first text is the one given as MUIA_CANVAS_ONTEXT, and opacity 128 of 255 is 50.2 percent,
  // shown without its fraction.
  const std::vector<std::string> want = {"Shown", "Grab", "0,0", "20x20", "50%", "", ""};
  for (int i = 0; i < 7; i++) EXPECT_EQ(std::string(cols[i]), want[size_t(i)]) << i;
  l->locked = TRUE;
  l->visible = FALSE;
  DoMethod(c->layerlist, MUIM_List_Display, l, cols);
  EXPECT_STREQ(cols[0], "Off");
  EXPECT_STREQ(cols[1], "\033bGrab") << "a locked layer in bold";
  EXPECT_STREQ(cols[5], "Locked");

  DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, CLEARLAYER_ALL);
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  const char* ucols[3] = {};
  // Index 0 is the base, 1 the added layer and 2 the clear just undone, so one record still in
  // force and one undone are displayed.
  DoMethod(c->undolist, MUIM_List_Display, getundo(c, 1), ucols);
  EXPECT_STREQ(ucols[0], "Add Layer");
  EXPECT_STREQ(ucols[1], "");
  DoMethod(c->undolist, MUIM_List_Display, getundo(c, 2), ucols);
  EXPECT_STREQ(ucols[0], "\033P[909090]Clear Layer") << "undone: dimmed";
  EXPECT_STREQ(ucols[1], "");
  // The context menu's one item flushes (after asking).
  platform::mui::scriptrequest(1);
  // The menu is built and answered by direct method calls, with no pointer involved. The reply to
  // the requester has to be queued beforehand, because the choice asks at once.
  Object* strip = reinterpret_cast<Object*>(DoMethod(c->undolist, MUIM_ContextMenuBuild, 0, 0));
  ASSERT_NE(strip, nullptr);
  Object* item = platform::mui::findudata(strip, 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(DoMethod(c->undolist, MUIM_ContextMenuChoice, item), 1u);
  EXPECT_EQ(undoentries(), 1);
}

}  // namespace

namespace {

TEST_F(Layers, SetupAfterCleanupKeepsTheLayersGraphics) {
  ASSERT_NE(makeshown(16, 16, MUIA_CANVAS_WIDTH, 16, MUIA_CANVAS_HEIGHT, 16), nullptr);
  newlayer(0, solid(16, 16, 0xFF445566), 16, 16);
  canvaslayer* l = getlayer(inst(), 0);
  BitMap* bm = l->bitmap;
  set(win, MUIA_Window_Open, FALSE);
  EXPECT_EQ(inst()->composite, nullptr);
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(l->bitmap, bm) << "not made again";
  // The pointer alone would also match a new bitmap at the same address, so the pixels are checked
  // as well.
  EXPECT_EQ(flatten(16, 16), solid(16, 16, 0xFF445566));
}

// A pixel record's rectangle is clipped on every side, right and bottom included.
TEST_F(Layers, PixelRecordsClipToTheLayerOnEverySide) {
  ASSERT_NE(makeshown(20, 20, MUIA_CANVAS_WIDTH, 20, MUIA_CANVAS_HEIGHT, 20), nullptr);
  canvasinstance* c = inst();
  newlayer(0, solid(20, 20, 0xFF0000FF), 20, 20);
  canvaslayer* l = getlayer(c, 0);
  const uint64_t bad = platform::outofrangeblits();
  struct clipcase {
    LONG x, y, w, h, savedw, savedh;
  };
  // From 15, a width of 10 reaches 25 and is cut to 5. From -3 and -4, a size of 8 ends at 5 and
  // 4, so 5 by 4 stays. The third spans the whole layer and keeps 20 by 3. The last lies wholly
  // outside and saves nothing, yet still gets a record.
  for (const clipcase& k : {clipcase{15, 15, 10, 10, 5, 5}, clipcase{-3, -4, 8, 8, 5, 4}, clipcase{-5, 2, 40, 3, 20, 3},
                            clipcase{25, 0, 5, 5, 0, 0}}) {
    // pushundo saves the pixels as they are at that moment, so it must come before the drawing.
    undorecord* r = pushundo(c, UNDO_BITMAP, l, k.x, k.y, k.w, k.h, "Pen");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->saved ? LONG(GetBitMapAttr(r->saved, BMA_WIDTH)) : 0, k.savedw);
    EXPECT_EQ(r->saved ? LONG(GetBitMapAttr(r->saved, BMA_HEIGHT)) : 0, k.savedh);
    FillPixelArray(l->rastport, 0, 0, 20, 20, 0xFFFF0000);  // "the drawing"
    DoMethod(canvas, MUIM_CANVAS_UNDO);
    auto px = flatten(20, 20);
    for (LONG y = 0; y < 20; y++)
      for (LONG x = 0; x < 20; x++) {
        // Inside the rectangle the saved blue is back; outside it the red must stay, since the
        // record covers nothing else.
        bool inside = x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h;
        ASSERT_EQ(px[size_t(y) * 20 + x], inside ? 0xFF0000FFu : 0xFFFF0000u) << x << "," << y;
      }
    // The undo restored no more than the rectangle, so the layer is painted blue again for the
    // next case.
    FillPixelArray(l->rastport, 0, 0, 20, 20, 0xFF0000FF);
  }
  EXPECT_EQ(platform::outofrangeblits(), bad) << "no blit reached outside a bitmap";
  EXPECT_STREQ(getundo(c, undoentries() - 1)->description, "Pen");
}

}  // namespace
