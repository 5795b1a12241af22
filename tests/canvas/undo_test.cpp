// The undo history's edges: the byte budget, an empty history, the wide change count, flushing
// through the requester, and RESET.
#include "canvasfixture.h"

using namespace canvastest;

namespace {

class Undo : public canvasfixture {};

// Reads the row the list gadget itself shows as active, not the canvas's own undopos, so a test
// can compare the two and catch one moving without the other.
IPTR listactive(canvasinstance* c) { return get(c->undolist, MUIA_List_Active); }

TEST_F(Undo, TheBudgetDropsTheOldestAndKeepsTheBase) {
  // Each Clear Layer of a 100 x 100 layer keeps 40,000 bytes of pixels.
  ASSERT_NE(makeshown(100, 100, MUIA_CANVAS_WIDTH, 100, MUIA_CANVAS_HEIGHT, 100, MUIA_CANVAS_UNDOBUDGET, 130000),
            nullptr);
  // The instance pointer gives direct access to undobytes, undopos and the list, which the tests
  // check beside the public attributes.
  canvasinstance* c = inst();
  EXPECT_EQ(SIPTR(get(canvas, MUIA_CANVAS_UNDOBUDGET)), 130000);
  newlayer(0, solid(100, 100, 0xFF0000FF), 100, 100);
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  // Three clears take 120,000 bytes and fit the budget of 130,000; a fourth would make 160,000. So
  // the fourth and fifth clears each push out the oldest clear, while the base at index 0 stays.
  for (int i = 0; i < 5; i++) DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, 0);
  EXPECT_LE(c->undobytes, 130000);
  EXPECT_EQ(undoentries(), 4) << "base and the three newest clears";
  EXPECT_EQ(getundo(c, 0)->type, UNDO_CREATED);
  for (LONG i = 1; i < 4; i++) EXPECT_EQ(getundo(c, i)->type, UNDO_CLEARLAYER);
  EXPECT_EQ(c->undopos, 3);
  EXPECT_EQ(LONG(listactive(c)), 3) << "the list and the canvas agree on the current position";
  // One clear done, two undone, then a lower budget: the done one goes first (its change stays
  // in the picture), then the undone ones from the newest down, never leaving a gap to redo over.
  set(canvas, MUIA_CANVAS_UNDOPOS, 1);
  set(canvas, MUIA_CANVAS_UNDOBUDGET, 50000);
  // Before this the history holds the base, one done clear and two undone ones, 120,000 bytes.
  // Dropping the done clear leaves 80,000, dropping the newest undone one leaves 40,000, which
  // fits 50,000. The base and one clear that can still be redone remain.
  EXPECT_EQ(undoentries(), 2);
  // The position falls from 1 to 0 because the entry it stood on is gone; the remaining clear now
  // has index 1 and is still undone.
  EXPECT_EQ(c->undopos, 0);
  EXPECT_EQ(LONG(listactive(c)), 0);
  EXPECT_TRUE(getundo(c, 1)->undone);
  EXPECT_EQ(flatten(100, 100), solid(100, 100, 0)) << "the dropped clear stays in the picture";
  DoMethod(canvas, MUIM_CANVAS_REDO);
  EXPECT_EQ(c->undopos, 1);
  EXPECT_EQ(LONG(listactive(c)), 1);
}

TEST_F(Undo, AnEmptyHistoryBeepsAndLooksNothingUp) {
  // With undo disabled at creation not even the base entry is recorded, so the count starts at 0
  // and not at 1.
  ASSERT_NE(makeshown(20, 20, MUIA_CANVAS_WIDTH, 20, MUIA_CANVAS_HEIGHT, 20, MUIA_CANVAS_UNDOENABLED, FALSE), nullptr);
  EXPECT_EQ(undoentries(), 0);
  newlayer(0, solid(20, 20, 0xFF00FF00), 20, 20);
  set(canvas, MUIA_CANVAS_ACTIVELAYER, 0);
  DoMethod(canvas, MUIM_CANVAS_CLEARLAYER, CLEARLAYER_ACTIVE);
  EXPECT_EQ(undoentries(), 0) << "the change happened without a record";
  EXPECT_EQ(flatten(20, 20), solid(20, 20, 0));
  // The beep count is a running total, so the test compares against a value taken just before. The
  // three calls that follow, one undo and two position changes, must add one beep each.
  ULONG beeps = platform::totalbeeps();
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  set(canvas, MUIA_CANVAS_UNDOPOS, 0);
  set(canvas, MUIA_CANVAS_UNDOPOS, -2);
  EXPECT_EQ(platform::totalbeeps(), beeps + 3);
  DoMethod(canvas, MUIM_CANVAS_FLUSHUNDO, 1);
  EXPECT_TRUE(platform::mui::requests().empty()) << "nothing to flush, nothing asked";
}

TEST_F(Undo, TheChangeCountIsWide) {
  ASSERT_NE(makeshown(10, 10, MUIA_CANVAS_WIDTH, 10, MUIA_CANVAS_HEIGHT, 10), nullptr);
  // 2 to the power of 40 needs more than 32 bits, so a count cut to 32 bits anywhere between set
  // and get would come back wrong.
  const SIPTR big = SIPTR(1) << 40;
  set(canvas, MUIA_CANVAS_CHANGES, IPTR(big));
  DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, nullptr);
  EXPECT_EQ(SIPTR(get(canvas, MUIA_CANVAS_CHANGES)), big + 2) << "made and pushed: two";
  DoMethod(canvas, MUIM_CANVAS_UNDO);
  // Undo takes back one of the two counts, not both. The redo further down adds one again, which
  // carries 0x7FFFFFFF to 0x80000000.
  EXPECT_EQ(SIPTR(get(canvas, MUIA_CANVAS_CHANGES)), big + 1);
  set(canvas, MUIA_CANVAS_CHANGES, IPTR(SIPTR(0x7FFFFFFF)));
  DoMethod(canvas, MUIM_CANVAS_REDO);
  EXPECT_EQ(SIPTR(get(canvas, MUIA_CANVAS_CHANGES)), SIPTR(0x80000000LL)) << "no wrap at 32 bits";
}

TEST_F(Undo, FlushAsksFirstAndKeepsTheBase) {
  ASSERT_NE(makeshown(10, 10, MUIA_CANVAS_WIDTH, 10, MUIA_CANVAS_HEIGHT, 10), nullptr);
  canvasinstance* c = inst();
  DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, nullptr);
  DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, nullptr);
  // The answer must be scripted before the flush, because the request is answered inside that
  // call.
  platform::mui::scriptrequest(0);  // Cancel
  DoMethod(canvas, MUIM_CANVAS_FLUSHUNDO, 1);
  // After Cancel the base and the two added layers are still recorded.
  EXPECT_EQ(undoentries(), 3);
  platform::mui::scriptrequest(1);  // Yes
  DoMethod(canvas, MUIM_CANVAS_FLUSHUNDO, 1);
  EXPECT_EQ(undoentries(), 1);
  EXPECT_EQ(c->undopos, 0);
  EXPECT_EQ(layercount(c), 2) << "flushing keeps the picture";
  auto asked = platform::mui::requests();
  ASSERT_EQ(asked.size(), 2u);
  // In a MUI request the underscore marks the shortcut key and the asterisk the default button, so
  // Return picks Cancel. Cancel is the last button and therefore answers 0.
  EXPECT_EQ(asked[0].gadgets, "_Yes|*_Cancel");
  EXPECT_EQ(asked[0].text, "Do you really want to flush the complete Undo History?");
}

TEST_F(Undo, ResetStartsOverAtTheNewSize) {
  ASSERT_NE(makeshown(50, 50, MUIA_CANVAS_WIDTH, 30, MUIA_CANVAS_HEIGHT, 30), nullptr);
  canvasinstance* c = inst();
  DoMethod(canvas, MUIM_CANVAS_ADDLAYER, 0, nullptr);
  set(canvas, MUIA_CANVAS_ZOOMINDEX, 14);
  DoMethod(canvas, MUIM_CANVAS_RESET, 70, 60, TRUE);
  EXPECT_EQ(layercount(c), 0);
  EXPECT_EQ(undoentries(), 1);
  EXPECT_EQ(SIPTR(get(canvas, MUIA_CANVAS_CHANGES)), 0);
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_WIDTH)), 70);
  // Step 12 is 100 %. The zoom was moved to step 14 before the reset, so this shows that the reset
  // puts it back.
  EXPECT_EQ(LONG(get(canvas, MUIA_CANVAS_ZOOMINDEX)), 12);
  // The symmetry centre follows the new width: 70 / 2 = 35.
  EXPECT_EQ(c->symx, 35);
  EXPECT_EQ(LONG(GetBitMapAttr(c->composite, BMA_WIDTH)), 70);
  // A layer of the full new size has to come back whole from flatten, which would fail if drawing
  // still worked with the old 30 x 30 size.
  newlayer(0, solid(70, 60, 0xFF123456), 70, 60);
  EXPECT_EQ(flatten(70, 60), solid(70, 60, 0xFF123456));
}

}  // namespace
