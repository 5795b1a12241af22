// The Listview's scroller: it follows the list silently, moving it scrolls the list, and it takes
// room only while the entries do not all fit. Driven through the window's input path.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/classes.h"
#include "platform/mui/list.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class ListScroll : public platformtest {
 protected:
  // A listview of n entries in a window of the given height, with notifications on the list's
  // First for the trace (the Listview itself installs the one on the scroller's First).
  void build(int n, LONG height, IPTR scrollerpos = MUIV_Listview_ScrollerPos_Default) {
    list = MUI_NewObject(MUIC_List, TAG_DONE);
    lv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_Listview_ScrollerPos, scrollerpos,
                       MUIA_CycleChain, TRUE, TAG_DONE);
    ASSERT_NE(lv, nullptr);
    insert(n);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 160, MUIA_Window_Height, height,
                        MUIA_Window_RootObject, lv, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(get(win, MUIA_Window_Open));
    DoMethod(list, MUIM_Notify, MUIA_List_First, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
    for (Object* c : children(lv))
      if (c != list) prop = c;
    trace.clear();
  }
  void insert(int n) {
    for (int i = 0; i < n; ++i) {
      names.push_back("e" + std::to_string(names.size()));
      DoMethod(lv, MUIM_List_InsertSingle, names.back().c_str(), MUIV_List_Insert_Bottom);
    }
  }
  void TearDown() override {
    MUI_DisposeObject(win);
    EXPECT_EQ(muiobjects(), 0u);
    platformtest::TearDown();
  }

  // The notified values of attr on obj since the last call (any attr's events are dropped).
  std::vector<IPTR> notified(Object* obj, ULONG attr) {
    std::vector<IPTR> out;
    for (const notifyevent& e : trace.events())
      if (e.source == obj && e.attr == attr) out.push_back(e.value);
    return out;
  }
  std::vector<IPTR> listfirsts() { return notified(list, MUIA_List_First); }
  std::vector<IPTR> propfirsts() { return notified(prop, MUIA_Prop_First); }

  LONG first() { return LONG(get(lv, MUIA_List_First)); }
  LONG rows() { return LONG(get(lv, MUIA_List_Visible)); }
  // The scroller agrees with the list.
  void expectfollows(const char* what) {
    EXPECT_EQ(get(prop, MUIA_Prop_Entries), get(lv, MUIA_List_Entries)) << what;
    EXPECT_EQ(get(prop, MUIA_Prop_Visible), get(lv, MUIA_List_Visible)) << what;
    EXPECT_EQ(get(prop, MUIA_Prop_First), get(lv, MUIA_List_First)) << what;
  }

  // Points on the scroller (window coordinates): the arrows sit at its bottom, the track above.
  LONG propx() const { return _mleft(prop) + _mwidth(prop) / 2; }
  LONG arrowlen() const { return std::min<LONG>(_mwidth(prop), _mheight(prop) / 3); }
  LONG tracklen() const { return _mheight(prop) - 2 * arrowlen(); }
  LONG uparrowy() const { return _mtop(prop) + tracklen() + arrowlen() / 2; }
  LONG downarrowy() const { return _mtop(prop) + tracklen() + arrowlen() + arrowlen() / 2; }
  void clickat(LONG x, LONG y) {
    sendevent(win, IDCMP_MOUSEBUTTONS, SELECTDOWN, x, y);
    sendevent(win, IDCMP_MOUSEBUTTONS, SELECTUP, x, y);
  }

  std::deque<std::string> names;  // stable: the list keeps pointers to the texts
  Object *list = nullptr, *lv = nullptr, *win = nullptr, *prop = nullptr;
  notifytrace trace;
};

TEST_F(ListScroll, TheScrollerFollowsKeysTheWheelSetsAndInsertsWithoutNotifying) {
  build(20, 75);
  ASSERT_NE(prop, nullptr);
  ASSERT_GE(rows(), 3);
  ASSERT_LT(rows(), 20);
  expectfollows("after opening");

  set(win, MUIA_Window_ActiveObject, IPTR(lv));
  rawkey(win, RAWKEY_END);
  EXPECT_EQ(first(), 20 - rows());
  expectfollows("End");
  rawkey(win, RAWKEY_HOME);
  EXPECT_EQ(first(), 0);
  expectfollows("Home");

  sendevent(win, IDCMP_RAWKEY, RAWKEY_WHEEL_DOWN, _mleft(list) + 3, _mtop(list) + 3);
  EXPECT_EQ(first(), 3);
  expectfollows("wheel");
  EXPECT_EQ(listfirsts(), (std::vector<IPTR>{3})) << "the wheel is a user scroll: First notifies";

  trace.clear();
  set(lv, MUIA_List_First, 5);
  expectfollows("a programmatic First");
  insert(15);
  EXPECT_EQ(get(prop, MUIA_Prop_Entries), 35u);
  expectfollows("inserting");
  DoMethod(lv, MUIM_List_Remove, MUIV_List_Remove_Last);
  expectfollows("removing");
  EXPECT_EQ(listfirsts(), (std::vector<IPTR>{5})) << "one notification for the one set";
  EXPECT_TRUE(propfirsts().empty()) << "the list sets the scroller silently";
}

TEST_F(ListScroll, ArrowsPagingAndTheKnobScrollTheListOnceEach) {
  build(30, 75);
  ASSERT_NE(prop, nullptr);
  const LONG r = rows();
  ASSERT_GE(r, 3);
  ASSERT_GT(arrowlen(), 2);

  struct step {
    const char* what;
    LONG y;         // where on the scroller the click goes
    LONG expected;  // the list's First after it
  };
  const step steps[] = {
      {"down arrow", downarrowy(), 1},
      {"down arrow again", downarrowy(), 2},
      {"up arrow", uparrowy(), 1},
      {"the track below the knob pages", _mtop(prop) + tracklen() - 1, 1 + r},
      {"the track above the knob pages back", _mtop(prop), 1},
  };
  for (const step& s : steps) {
    trace.clear();
    clickat(propx(), s.y);
    EXPECT_EQ(first(), s.expected) << s.what;
    EXPECT_EQ(listfirsts(), (std::vector<IPTR>{IPTR(s.expected)})) << s.what << ": notified once, no bounce";
    EXPECT_EQ(propfirsts(), (std::vector<IPTR>{IPTR(s.expected)})) << s.what;
    expectfollows(s.what);
  }

  // Dragging the knob to the far end shows the last page; every move notifies once on each side.
  set(lv, MUIA_List_First, 0);
  trace.clear();
  sendevent(win, IDCMP_MOUSEBUTTONS, SELECTDOWN, propx(), _mtop(prop) + 1);
  for (LONG y = _mtop(prop) + 5; y < _mtop(prop) + tracklen() + 20; y += 5) moveto(win, propx(), y);
  sendevent(win, IDCMP_MOUSEBUTTONS, SELECTUP, propx(), _mtop(prop) + tracklen() + 20);
  EXPECT_EQ(first(), 30 - r);
  const std::vector<IPTR> moves = listfirsts();
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), IPTR(30 - r));
  EXPECT_EQ(moves, propfirsts()) << "each knob move sets First once";
  for (size_t i = 1; i < moves.size(); ++i) EXPECT_GT(moves[i], moves[i - 1]) << "no repeats";
  expectfollows("drag");

  // The scroller's clicks select nothing; a disabled listview's scroller takes no clicks.
  EXPECT_EQ(LONG(get(lv, MUIA_List_Active)), -1);
  set(lv, MUIA_Disabled, TRUE);
  clickat(propx(), uparrowy());
  EXPECT_EQ(first(), 30 - r);
  set(lv, MUIA_Disabled, FALSE);
  clickat(propx(), uparrowy());
  EXPECT_EQ(first(), 30 - r - 1);
}

TEST_F(ListScroll, TheScrollerTakesRoomOnlyWhenTheEntriesDoNotFit) {
  struct layoutcase {
    const char* what;
    int entries;
    IPTR pos;
    bool room;  // the scroller has width
    bool left;  // and sits left of the list
  };
  const layoutcase cases[] = {
      {"a list that fits", 3, MUIV_Listview_ScrollerPos_Default, false, false},
      {"too many entries", 30, MUIV_Listview_ScrollerPos_Default, true, false},
      {"at the right", 30, MUIV_Listview_ScrollerPos_Right, true, false},
      {"at the left", 30, MUIV_Listview_ScrollerPos_Left, true, true},
      {"none", 30, MUIV_Listview_ScrollerPos_None, false, false},
  };
  for (const layoutcase& c : cases) {
    SCOPED_TRACE(c.what);
    names.clear();
    prop = nullptr;
    build(c.entries, 75, c.pos);
    EXPECT_EQ(get(lv, MUIA_Listview_ScrollerPos), c.pos);
    if (c.pos == MUIV_Listview_ScrollerPos_None) {
      EXPECT_EQ(children(lv).size(), 1u) << "no scroller made";
      EXPECT_EQ(prop, nullptr);
    } else {
      ASSERT_NE(prop, nullptr);
      EXPECT_EQ(_width(prop) > 0, c.room);
      if (c.room) {
        EXPECT_EQ(_left(prop) < _left(list), c.left);
      }
    }
    if (!c.room) EXPECT_EQ(_width(list), _mwidth(lv)) << "the list has the whole width";
    else EXPECT_EQ(_width(list) + _width(prop), _mwidth(lv));
    MUI_DisposeObject(win);
    win = nullptr;
  }
}

TEST_F(ListScroll, EntriesThatStopFittingBringTheScrollerInAndOut) {
  build(2, 75);
  ASSERT_NE(prop, nullptr);
  const LONG whole = _width(list);
  EXPECT_EQ(_width(prop), 0);
  insert(rows());  // now more than fit
  EXPECT_GT(_width(prop), 0);
  EXPECT_EQ(_width(list) + _width(prop), whole);
  expectfollows("grown");
  // The scroller is drawn where it now stands (its track is not the list's background).
  EXPECT_NE(pixel(win, propx(), _mtop(prop) + tracklen() - 1), pixel(win, _mleft(list) + 2, _mbottom(list) - 1));
  DoMethod(lv, MUIM_List_Clear);
  EXPECT_EQ(_width(prop), 0);
  EXPECT_EQ(_width(list), whole);
  EXPECT_EQ(get(prop, MUIA_Prop_Entries), 0u);
}

}  // namespace
