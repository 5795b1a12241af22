// The List's own input inside a Listview: clicks, double clicks, multi-select, keys, the wheel
// and keeping the active entry in view, driven through the window's input path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/list.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/timer/clock.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class ListInput : public platformtest {
 protected:
  // A listview of n entries "e0".."e<n-1>" in a window of the given height (so that only a few
  // rows show when n is large), with a notification on Active and DoubleClick for the trace.
  void build(int n, LONG height, IPTR multiselect = MUIV_Listview_MultiSelect_None, bool chain = true) {
    for (int i = 0; i < n; ++i) names.push_back("e" + std::to_string(i));
    list = MUI_NewObject(MUIC_List, TAG_DONE);
    lv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_Listview_Input, TRUE, MUIA_Listview_MultiSelect,
                       multiselect, MUIA_CycleChain, chain, TAG_DONE);
    ASSERT_NE(lv, nullptr);
    for (const std::string& s : names) DoMethod(lv, MUIM_List_InsertSingle, s.c_str(), MUIV_List_Insert_Bottom);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 160, MUIA_Window_Height, height,
                        MUIA_Window_RootObject, lv, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(get(win, MUIA_Window_Open));
    for (Object* o : {list, lv})
      for (ULONG attr : {MUIA_List_Active, MUIA_Listview_DoubleClick})
        DoMethod(o, MUIM_Notify, attr, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
    fh = _font(list)->tf_YSize;
  }
  void TearDown() override {
    MUI_DisposeObject(win);
    EXPECT_EQ(muiobjects(), 0u);
    platformtest::TearDown();
  }

  // A point on the shown row (0 = the top row of the view), from the list's inner box.
  LONG rowx() const { return _mleft(list) + 3; }
  LONG rowy(LONG shownrow) const { return _mtop(list) + shownrow * fh + fh / 2; }
  void clickrow(LONG shownrow, UWORD qualifier = 0) {
    sendevent(win, IDCMP_MOUSEBUTTONS, SELECTDOWN, rowx(), rowy(shownrow), qualifier);
    sendevent(win, IDCMP_MOUSEBUTTONS, SELECTUP, rowx(), rowy(shownrow), qualifier);
  }
  // The notified values of attr since the last call.
  std::vector<IPTR> notified(ULONG attr) {
    std::vector<IPTR> out;
    for (const notifyevent& e : trace.events())
      if (e.attr == attr) out.push_back(e.value);
    trace.clear();
    return out;
  }
  std::vector<LONG> selection() {
    std::vector<LONG> out;
    LONG pos = MUIV_List_NextSelected_Start;
    for (DoMethod(lv, MUIM_List_NextSelected, &pos); pos != MUIV_List_NextSelected_End;
         DoMethod(lv, MUIM_List_NextSelected, &pos))
      out.push_back(pos);
    return out;
  }
  LONG active() { return LONG(get(lv, MUIA_List_Active)); }
  LONG first() { return LONG(get(lv, MUIA_List_First)); }

  std::vector<std::string> names;
  Object *list = nullptr, *lv = nullptr, *win = nullptr;
  LONG fh = 0;
  notifytrace trace;
};

TEST_F(ListInput, AClickSelectsTheRowAndBelowTheLastEntrySelectsNothing) {
  build(3, 200);
  ASSERT_GT(_mheight(list), 5 * fh) << "room below the entries";
  clickrow(2);
  EXPECT_EQ(active(), 2);
  EXPECT_EQ(notified(MUIA_List_Active), (std::vector<IPTR>{2}));
  EXPECT_EQ(get(win, MUIA_Window_ActiveObject), IPTR(lv)) << "a click makes the listview active";
  clickrow(1);
  EXPECT_EQ(notified(MUIA_List_Active), (std::vector<IPTR>{1}));
  clickrow(4);  // empty space under the last entry
  EXPECT_EQ(active(), 1);
  EXPECT_TRUE(notified(MUIA_List_Active).empty());
  // Outside the list nothing happens; a disabled listview ignores clicks.
  sendevent(win, IDCMP_MOUSEBUTTONS, SELECTDOWN, _mleft(list) - 1, rowy(0));
  set(lv, MUIA_Disabled, TRUE);
  clickrow(0);
  EXPECT_EQ(active(), 1);
  EXPECT_TRUE(notified(MUIA_List_Active).empty());
}

TEST_F(ListInput, TwoClicksOnOneEntryWithinTheIntervalAreADoubleClick) {
  build(5, 200);
  platform::setdoubleclickinterval(400000);
  struct step {
    LONG row;
    uint64_t wait;  // virtual microseconds before this click
    bool doubleclick;
  };
  const step steps[] = {
      {1, 0, false},       {1, 400000, true},   // exactly the interval
      {1, 10, false},      // a third click starts over
      {1, 400001, false},  // too late: but it starts a new pair
      {1, 1000, true},
      {2, 1000, false},    {3, 1000, false},   // another entry in between
      {3, 0, true},
  };
  int i = 0;
  for (const step& s : steps) {
    platform::advance(s.wait);
    clickrow(s.row);
    EXPECT_EQ(notified(MUIA_Listview_DoubleClick), s.doubleclick ? std::vector<IPTR>{TRUE} : std::vector<IPTR>{})
        << "step " << i;
    EXPECT_EQ(active(), s.row) << "step " << i;
    ++i;
  }
  // The list's contents changing between the clicks breaks the pair.
  clickrow(0);
  DoMethod(lv, MUIM_List_InsertSingle, "new", MUIV_List_Insert_Top);
  clickrow(0);
  EXPECT_TRUE(notified(MUIA_Listview_DoubleClick).empty());
}

TEST_F(ListInput, ShiftClicksBuildASelectionThatNextSelectedReports) {
  build(6, 200, MUIV_Listview_MultiSelect_Default);
  clickrow(1);
  EXPECT_EQ(selection(), (std::vector<LONG>{1})) << "no selection: the active entry";
  clickrow(3, IEQUALIFIER_LSHIFT);
  clickrow(4, IEQUALIFIER_RSHIFT);
  EXPECT_EQ(selection(), (std::vector<LONG>{1, 3, 4}));
  EXPECT_EQ(active(), 4);
  // Shown: the active row in the fill colour, the other selected rows in a colour of their own.
  auto at = [&](LONG row) { return pixel(win, _mright(list) - 1, rowy(row)); };
  EXPECT_EQ(at(4), LOOK_FILL);
  EXPECT_NE(at(1), at(2)) << "a selected row stands out";
  EXPECT_NE(at(1), LOOK_FILL);
  EXPECT_EQ(at(1), at(3));
  clickrow(3, IEQUALIFIER_LSHIFT);  // toggles out
  EXPECT_EQ(selection(), (std::vector<LONG>{1, 4}));
  clickrow(0);  // a plain click starts again
  EXPECT_EQ(selection(), (std::vector<LONG>{0}));
}

TEST_F(ListInput, WithoutMultiSelectShiftOnlyMovesTheActiveEntry) {
  build(6, 200);
  clickrow(1);
  clickrow(3, IEQUALIFIER_LSHIFT);
  EXPECT_EQ(selection(), (std::vector<LONG>{3}));
}

TEST_F(ListInput, KeysMoveTheActiveEntryStopAtBothEndsAndKeepItInView) {
  build(20, 5 * 15);
  const LONG rows = LONG(get(lv, MUIA_List_Visible));
  ASSERT_GE(rows, 3);
  ASSERT_LT(rows, 20);
  set(win, MUIA_Window_ActiveObject, IPTR(lv));
  trace.clear();
  rawkey(win, RAWKEY_DOWN);
  EXPECT_EQ(active(), 0) << "from no entry Down takes the first";
  rawkey(win, RAWKEY_UP);
  EXPECT_EQ(active(), 0);
  EXPECT_EQ(notified(MUIA_List_Active), (std::vector<IPTR>{0, 0})) << "Up at the top stays and still notifies";
  for (LONG i = 0; i < rows; ++i) rawkey(win, RAWKEY_DOWN);
  EXPECT_EQ(active(), rows);
  EXPECT_EQ(first(), 1) << "one row past the view scrolls by one";
  rawkey(win, RAWKEY_END);
  EXPECT_EQ(active(), 19);
  EXPECT_EQ(first(), 20 - rows);
  trace.clear();
  rawkey(win, RAWKEY_DOWN);
  EXPECT_EQ(notified(MUIA_List_Active), (std::vector<IPTR>{19})) << "Down at the end stays and notifies";
  rawkey(win, RAWKEY_PAGEUP);
  EXPECT_EQ(active(), 19 - (rows - 1));
  EXPECT_EQ(first(), 20 - rows) << "still in view: no scroll";
  rawkey(win, RAWKEY_HOME);
  EXPECT_EQ(active(), 0);
  EXPECT_EQ(first(), 0);
  // Return double-clicks the active entry.
  key(win, 13);
  key(win, 13, IEQUALIFIER_REPEAT);  // held: no second double click
  EXPECT_EQ(notified(MUIA_Listview_DoubleClick), (std::vector<IPTR>{TRUE}));

  // A click on a shown row after scrolling picks the entry drawn there.
  rawkey(win, RAWKEY_END);
  clickrow(0);
  EXPECT_EQ(active(), 20 - rows);

  // Not the active object: the keys are not the list's.
  set(win, MUIA_Window_ActiveObject, 0);
  rawkey(win, RAWKEY_UP);
  EXPECT_EQ(active(), 20 - rows);
}

TEST_F(ListInput, TheWheelScrollsAndAutoVisibleFollowsProgrammaticMoves) {
  build(20, 5 * 15, MUIV_Listview_MultiSelect_None, false);
  const LONG rows = LONG(get(lv, MUIA_List_Visible));
  set(lv, MUIA_List_Active, 2);
  auto wheel = [&](UWORD code, LONG x, LONG y) { sendevent(win, IDCMP_RAWKEY, code, x, y); };
  wheel(RAWKEY_WHEEL_DOWN, rowx(), rowy(0));
  EXPECT_EQ(first(), 3);
  EXPECT_EQ(active(), 2) << "the wheel scrolls, the active entry stays";
  for (int i = 0; i < 10; ++i) wheel(RAWKEY_WHEEL_DOWN, rowx(), rowy(0));
  EXPECT_EQ(first(), 20 - rows) << "no further than the last page";
  wheel(RAWKEY_WHEEL_UP, rowx(), rowy(0));
  EXPECT_EQ(first(), 20 - rows - 3);
  wheel(RAWKEY_WHEEL_UP, 500, 500);  // outside the listview
  EXPECT_EQ(first(), 20 - rows - 3);

  // Programmatic moves scroll only with AutoVisible.
  set(lv, MUIA_List_First, 0);
  set(lv, MUIA_List_Active, 15);
  EXPECT_EQ(first(), 0);
  set(lv, MUIA_List_AutoVisible, TRUE);  // through the listview
  set(lv, MUIA_List_Active, 15);
  EXPECT_EQ(first(), 15 - rows + 1);
  set(lv, MUIA_List_Active, 1);
  EXPECT_EQ(first(), 1);
}

// asl's requesters now use the list's behaviour: the size list of the font requester takes
// clicks too (see tests/platform/asl), and cursor keys reach a list from a window whose
// keyboard is elsewhere through listkey.
TEST_F(ListInput, ListkeyRunsTheListsKeysFromOutside) {
  build(4, 200);
  IntuiMessage im{};
  im.Class = IDCMP_RAWKEY;
  im.Code = RAWKEY_DOWN;
  EXPECT_TRUE(listkey(lv, &im));
  EXPECT_TRUE(listkey(lv, &im));
  EXPECT_EQ(active(), 1);
  im.Code = RAWKEY_LEFT;
  EXPECT_FALSE(listkey(lv, &im)) << "not a list key";
  EXPECT_FALSE(listkey(nullptr, &im));
  set(lv, MUIA_Disabled, TRUE);
  im.Code = RAWKEY_DOWN;
  EXPECT_FALSE(listkey(lv, &im));
  EXPECT_EQ(active(), 1);
}

}  // namespace

// A column's PREPARSE text aligns what the column shows; listrows keeps the Display texts.
class ListFormat : public platformtest {};

TEST_F(ListFormat, PreparseAlignsTheColumnText) {
  struct row {
    const char* format;
    int third;  // 0 left, 1 centre, 2 right: where the text's first pixel lies
  } rows[] = {{"", 0}, {"D=0 BAR", 0}, {"PREPARSE=\033r", 2}, {"W=0 D=0 PREPARSE=\033r", 2}, {"P=\033c", 1},
              {"XP=\033r", 0}};
  for (const row& r : rows) {
    Object* list = MUI_NewObject(MUIC_List, MUIA_List_Format, r.format, TAG_DONE);
    Object* lv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, TAG_DONE);
    DoMethod(lv, MUIM_List_InsertSingle, "ii", MUIV_List_Insert_Bottom);
    Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 300, MUIA_Window_Height,
                                60, MUIA_Window_RootObject, lv, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(get(win, MUIA_Window_Open)) << r.format;
    const LONG fh = _font(list)->tf_YSize, top = _mtop(list);
    LONG firstx = -1;
    for (LONG x = _mleft(list); x <= _mright(list) && firstx < 0; ++x)
      for (LONG y = top; y < top + fh; ++y)
        if (pixel(win, x, y) == 0xFF000000u) {
          firstx = x;
          break;
        }
    ASSERT_GE(firstx, 0) << r.format << ": the text shows";
    const int third = int(3 * (firstx - _mleft(list)) / _mwidth(list));
    EXPECT_EQ(third, r.third) << r.format;
    EXPECT_EQ(listrows(lv), std::vector<std::string>{"ii"}) << r.format;
    MUI_DisposeObject(win);
  }
}
