// The 3 x 3 position grid: one cell pressed at any time, clamped sets, clicks.
#include <gtest/gtest.h>

#include "widgets/position.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

// Every test starts from a shown grid with its nine cells in hand and a listener on its value. A
// selection can then be checked in three places that must agree: the grid's MUIA_POSITION_VALUE,
// the cells' MUIA_Selected and the mark in their MUIA_UserData. The grid belongs to the
// application once shown, so the base TearDown disposes of it.
class position : public widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    grid = NewObject(g->positionclass->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(grid, nullptr);
    show(grid);
    // The grid holds one inner group, which holds the cells; a cell's index in that group is the
    // value it stands for.
    const std::vector<Object*> inner = children(grid);
    ASSERT_EQ(inner.size(), 1u);
    cells = children(inner[0]);
    ASSERT_EQ(cells.size(), 9u);
    // notified() counts only the MUIM_NoNotifySet calls a listener makes, so without this one the
    // counts below would stay 0.
    listen(grid, MUIA_POSITION_VALUE);
  }
  // The cells shown pressed, and the ones marked as holding the selection.
  std::vector<int> pressed() const {
    std::vector<int> out;
    for (int i = 0; i < 9; i++)
      if (get(cells[i], MUIA_Selected)) out.push_back(i);
    return out;
  }
  std::vector<int> marked() const {
    std::vector<int> out;
    for (int i = 0; i < 9; i++)
      if (get(cells[i], MUIA_UserData) == 1) out.push_back(i);
    return out;
  }
  Object* grid = nullptr;
  std::vector<Object*> cells;
};

TEST_F(position, StartsAtTheTopLeftCell) {
  EXPECT_EQ(get(grid, MUIA_POSITION_VALUE), 0u);
  EXPECT_EQ(pressed(), std::vector<int>{0});
  EXPECT_EQ(marked(), std::vector<int>{0});
}

TEST_F(position, SetsAreClampedShownAndNotifiedWithTheClampedValue) {
  struct {
    // The row {8, 8} follows one that already left 8, and still expects one notification: a set
    // notifies even when the value stays the same.
    LONG set, value;
  } const rows[] = {{4, 4}, {-3, 0}, {12, 8}, {8, 8}, {7, 7}};
  for (const auto& r : rows) {
    notifytrace trace;
    set(grid, MUIA_POSITION_VALUE, IPTR(SIPTR(r.set)));
    EXPECT_EQ(get(grid, MUIA_POSITION_VALUE), IPTR(r.value)) << r.set;
    EXPECT_EQ(pressed(), std::vector<int>{int(r.value)}) << r.set;
    EXPECT_EQ(marked(), std::vector<int>{int(r.value)}) << r.set;
    ASSERT_EQ(notified(trace, grid, MUIA_POSITION_VALUE), 1u) << r.set;
    for (const notifyevent& e : trace.events())
      if (e.source == grid) EXPECT_EQ(e.value, IPTR(r.value));
    // The cells' own notifications stayed quiet.
    for (const notifyevent& e : trace.events()) EXPECT_EQ(e.attr == MUIA_Selected, false);
  }
}

TEST_F(position, AClickMovesTheSelectionAndAClickOnTheSelectedCellChangesNothing) {
  ASSERT_TRUE(click(cells[7]));
  EXPECT_EQ(get(grid, MUIA_POSITION_VALUE), 7u);
  EXPECT_EQ(pressed(), std::vector<int>{7});
  EXPECT_EQ(marked(), std::vector<int>{7});
  ASSERT_TRUE(click(cells[2]));
  EXPECT_EQ(get(grid, MUIA_POSITION_VALUE), 2u);
  EXPECT_EQ(pressed(), std::vector<int>{2});
  // Started after cell 2 was selected, so the trace covers the repeated click alone. Unlike a set
  // to the same value, it must notify nothing.
  notifytrace trace;
  ASSERT_TRUE(click(cells[2]));
  EXPECT_EQ(get(grid, MUIA_POSITION_VALUE), 2u);
  EXPECT_EQ(pressed(), std::vector<int>{2});
  EXPECT_EQ(notified(trace, grid, MUIA_POSITION_VALUE), 0u);
}

TEST_F(position, CellsAreSquaresOfTheBigFontWithoutSpacing) {
  const LONG side = _font(cells[0])->tf_YSize;
  EXPECT_EQ(side, 17);
  for (int i = 0; i < 9; i++) {
    const box b = boxof(cells[i]);
    EXPECT_EQ(b.width, side) << i;
    EXPECT_EQ(b.height, side) << i;
    // Row by row, three to a row: cell 5 lies at column 2, row 1, so 34 pixels right and 17 down
    // from cell 0.
    EXPECT_EQ(b.left - boxof(cells[0]).left, (i % 3) * side) << i;
    EXPECT_EQ(b.top - boxof(cells[0]).top, (i / 3) * side) << i;
  }
  EXPECT_EQ(_mwidth(children(grid)[0]), 3 * side);
  EXPECT_EQ(_mheight(children(grid)[0]), 3 * side);
}

TEST_F(position, EveryGridHasItsOwnCellClassForItsLife) {
  // This grid never enters a window, so the test has to dispose of it itself.
  Object* second = NewObject(g->positionclass->mcc_Class, nullptr, TAG_DONE);
  ASSERT_NE(second, nullptr);
  IClass* mine = OCLASS(cells[0]);
  IClass* theirs = OCLASS(children(children(second)[0])[0]);
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(mine->cl_Super, MUI_GetClass(MUIC_Rectangle));
  // Counted while both grids live; the drop by one shows that the cell class goes with its grid.
  const ULONG before = MUI_GetClass(MUIC_Rectangle)->cl_SubclassCount;
  MUI_DisposeObject(second);
  EXPECT_EQ(MUI_GetClass(MUIC_Rectangle)->cl_SubclassCount, before - 1);
}

}  // namespace
