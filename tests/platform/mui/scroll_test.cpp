#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/timer/clock.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Scrolling : public platformtest {};

constexpr LONG S = MUI_SCROLLER_SIZE;

// 300 x 200 contents in a 100 x 80 window, the scrollers inside the group or in the window's border.
struct scrollwindow {
  Object *big, *virt, *scroll, *win, *vprop = nullptr, *hprop = nullptr;
  explicit scrollwindow(bool inborder = false) {
    big = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 300, MUIA_FixHeight, 200, TAG_DONE);
    virt = MUI_NewObject(MUIC_Virtgroup, MUIA_Group_Child, big, TAG_DONE);
    scroll = MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_Contents, virt, MUIA_Scrollgroup_UseWinBorder, inborder,
                           TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 100, MUIA_Window_Height, 80,
                        MUIA_Window_RootObject, scroll, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
    // The props: the second child of the first row, and the second child of the group.
    std::vector<Object*> k = children(scroll);
    if (k.size() == 2) {
      hprop = k[1];
      std::vector<Object*> row = children(k[0]);
      if (row.size() == 2) vprop = row[1];
    }
  }
  ~scrollwindow() { MUI_DisposeObject(win); }
};

TEST_F(Scrolling, ScrollersFollowTheVirtualGroupAndDriveIt) {
  // Inside the group the scrollers take room from the contents; in the border they take it from
  // the window, and the contents get the whole group.
  struct layout {
    bool inborder;
    box scroll, vprop, hprop;
    LONG shownw, shownh;
  };
  const layout layouts[] = {
      {false, {0, 0, 100, 80}, {100 - S, 0, S, 80 - S}, {0, 80 - S, 100, S}, 100 - S, 80 - S},
      {true, {0, 0, 100 - S, 80 - S}, {100 - S, 0, S, 80 - S}, {0, 80 - S, 100 - S, S}, 100 - S, 80 - S},
  };
  for (const layout& l : layouts) {
    scrollwindow w(l.inborder);
    ASSERT_TRUE(w.vprop && w.hprop);
    EXPECT_EQ(get(w.scroll, MUIA_Scrollgroup_Contents), IPTR(w.virt));
    EXPECT_EQ(isborderprop(w.vprop), l.inborder);
    EXPECT_EQ(boxof(w.scroll), l.scroll) << l.inborder;
    EXPECT_EQ(boxof(w.vprop), l.vprop) << l.inborder;
    EXPECT_EQ(boxof(w.hprop), l.hprop) << l.inborder;
    EXPECT_EQ(boxof(w.virt), (box{0, 0, l.shownw, l.shownh})) << l.inborder;
    EXPECT_EQ(get(w.vprop, MUIA_Prop_Entries), 200u);
    EXPECT_EQ(get(w.vprop, MUIA_Prop_Visible), IPTR(l.shownh));
    EXPECT_EQ(get(w.hprop, MUIA_Prop_Entries), 300u);
    EXPECT_EQ(get(w.hprop, MUIA_Prop_Visible), IPTR(l.shownw));
    // Scrolling the group moves the scroller; moving the scroller scrolls the group; both clamp.
    struct step {
      Object* scrollwindow::*target;
      ULONG attr;
      IPTR value;
      LONG left, top;
    };
    const step steps[] = {
        {&scrollwindow::virt, MUIA_Virtgroup_Top, 50, 0, 50},
        {&scrollwindow::vprop, MUIA_Prop_First, 1000, 0, 200 - l.shownh},
        {&scrollwindow::hprop, MUIA_Prop_First, 100, 100, 200 - l.shownh},
        {&scrollwindow::virt, MUIA_Virtgroup_Left, 999, 300 - l.shownw, 200 - l.shownh},
    };
    for (const step& s : steps) {
      set(w.*s.target, s.attr, s.value);
      EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), IPTR(s.left));
      EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Top), IPTR(s.top));
      EXPECT_EQ(get(w.hprop, MUIA_Prop_First), IPTR(s.left));
      EXPECT_EQ(get(w.vprop, MUIA_Prop_First), IPTR(s.top));
      EXPECT_EQ(boxof(w.big), (box{-s.left, -s.top, 300, 200}));
    }
    // The arrows step the contents by a line of the default font.
    set(w.virt, MUIA_Virtgroup_Top, 0);
    const box v = boxof(w.vprop);
    press(w.win, v.left + S / 2, v.top + v.height - S / 2);
    release(w.win, v.left + S / 2, v.top + v.height - S / 2);
    EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Top), IPTR(platform::defaultfont()->tf_YSize)) << l.inborder;
  }
}

TEST_F(Scrolling, DraggingTheKnobScrollsAndTheTrackPages) {
  scrollwindow w;
  ASSERT_TRUE(w.hprop);
  const box h = boxof(w.hprop);
  // The track is the scroller less its two arrows; the knob shows 88 of 300.
  const LONG track = h.width - 2 * S, knob = track * 88 / 300, range = 300 - 88;
  // Take the knob in its middle and carry it to the track's end, off the track and back.
  press(w.win, h.left + knob / 2, h.top + 4);
  EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), 0u) << "taking the knob does not move it";
  moveto(w.win, h.left + knob / 2 + (track - knob), h.top + 4);
  EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), IPTR(range));
  moveto(w.win, h.left + knob / 2 + (track - knob) / 2, h.top + 30);  // off the scroller: still dragging
  const LONG mid = LONG(get(w.virt, MUIA_Virtgroup_Left));
  EXPECT_NEAR(mid, range / 2, 4);
  release(w.win, h.left, h.top + 4);
  EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), 0u);
  moveto(w.win, h.left + track - 1, h.top + 4);  // released: no more dragging
  EXPECT_EQ(get(w.virt, MUIA_Virtgroup_Left), 0u);
  // A press on the track beyond the knob pages by Visible; before it, back; clamped at both ends.
  const LONG pages[] = {88, 176, range, range};
  for (LONG expect : pages) {
    press(w.win, h.left + track - 1, h.top + 4);
    release(w.win, h.left + track - 1, h.top + 4);
    EXPECT_EQ(get(w.hprop, MUIA_Prop_First), IPTR(expect));
  }
  press(w.win, h.left, h.top + 4);
  release(w.win, h.left, h.top + 4);
  EXPECT_EQ(get(w.hprop, MUIA_Prop_First), IPTR(range - 88));
  // The knob is drawn raised on a grey track.
  set(w.hprop, MUIA_Prop_First, 0);
  EXPECT_EQ(pixel(w.win, h.left, h.top), LOOK_SHINE);
  EXPECT_EQ(pixel(w.win, h.left + track - 1, h.top + 4), LOOK_GHOST);
}

// A window with border scrollers: its root is a group holding a filler and the props.
struct borderwindow {
  Object *app = nullptr, *win = nullptr, *root = nullptr, *filler = nullptr;
  std::vector<Object*> props;
  borderwindow(std::vector<LONG> sides, LONG width, LONG height, bool framed = false, bool rightattr = false) {
    filler = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, filler, TAG_DONE);
    for (LONG side : sides) {
      props.push_back(MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, side, TAG_DONE));
      DoMethod(root, OM_ADDMEMBER, props.back());
    }
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, !framed, MUIA_Window_Title, framed ? "Scrollers" : nullptr,
                        MUIA_Window_Width, width, MUIA_Window_Height, height, MUIA_Window_UseRightBorderScroller,
                        rightattr, MUIA_Window_RootObject, root, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
  }
  ~borderwindow() { MUI_DisposeObject(app); }
  // The inner area's top-left in the rastport (the intuition window's own borders).
  LONG offx() const {
    auto* w = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
    return w && !get(win, MUIA_Window_Borderless) ? w->BorderLeft : 0;
  }
  LONG offy() const {
    auto* w = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
    return w && !get(win, MUIA_Window_Borderless) ? w->BorderTop : 0;
  }
};

TEST_F(Scrolling, BorderPropsTakeTheirStripOfTheWindow) {
  constexpr LONG L = MUIV_Prop_UseWinBorder_Left, R = MUIV_Prop_UseWinBorder_Right, B = MUIV_Prop_UseWinBorder_Bottom;
  struct placement {
    const char* name;
    std::vector<LONG> sides;
    bool framed, rightattr;
    box root;                // relative to the inner area's top-left
    std::vector<box> props;  // likewise
  };
  const placement placements[] = {
      {"right", {R}, false, false, {0, 0, 120 - S, 100}, {{120 - S, 0, S, 100}}},
      {"bottom", {B}, false, false, {0, 0, 120, 100 - S}, {{0, 100 - S, 120, S}}},
      {"both", {R, B}, false, false, {0, 0, 120 - S, 100 - S}, {{120 - S, 0, S, 100 - S}, {0, 100 - S, 120 - S, S}}},
      {"left", {L}, false, false, {S, 0, 120 - S, 100}, {{0, 0, S, 100}}},
      {"framed both", {B, R}, true, false, {0, 0, 120 - S, 100 - S}, {{0, 100 - S, 120 - S, S}, {120 - S, 0, S, 100 - S}}},
      {"window asks, no prop", {}, false, true, {0, 0, 120 - S, 100}, {}},
      {"no border", {}, false, false, {0, 0, 120, 100}, {}},
  };
  for (const placement& p : placements) {
    borderwindow w(p.sides, 120, 100, p.framed, p.rightattr);
    ASSERT_EQ(get(w.win, MUIA_Window_Open), 1u) << p.name;
    const LONG ox = w.offx(), oy = w.offy();
    if (p.framed) {
      EXPECT_GT(oy, 0) << "a framed window has a title bar";
    }
    EXPECT_EQ(get(w.win, MUIA_Window_Width), 120u) << p.name;
    auto at = [&](box b) { return box{b.left + ox, b.top + oy, b.width, b.height}; };
    EXPECT_EQ(boxof(w.root), at(p.root)) << p.name;
    EXPECT_EQ(boxof(w.filler), at(p.root)) << p.name << ": the props take no room in the group";
    for (size_t i = 0; i < p.props.size(); ++i) {
      const box b = at(p.props[i]);
      EXPECT_EQ(boxof(w.props[i]), b) << p.name << " prop " << i;
      EXPECT_TRUE(isborderprop(w.props[i]));
      EXPECT_EQ(get(w.props[i], MUIA_Prop_Horiz), IPTR(p.sides[i] == B)) << p.name;
      // It draws there: the track is grey beyond the knob, the far arrow a raised button.
      SetAttrs(w.props[i], MUIA_Prop_Entries, 10, MUIA_Prop_Visible, 2, TAG_DONE);
      EXPECT_EQ(pixel(w.win, b.left + b.width / 2 - (p.sides[i] == B ? b.width / 4 : 0),
                      b.top + b.height / 2 - (p.sides[i] == B ? 0 : b.height / 4)),
                LOOK_GHOST)
          << p.name;
      EXPECT_EQ(pixel(w.win, b.left + b.width - 1, b.top + b.height - 1), LOOK_SHADOW) << p.name;
      // And it takes the mouse there: a click on the far arrow steps it on.
      press(w.win, b.left + b.width - 2, b.top + b.height - 2);
      release(w.win, b.left + b.width - 2, b.top + b.height - 2);
      EXPECT_EQ(get(w.props[i], MUIA_Prop_First), 1u) << p.name;
    }
  }
  // Without a size of its own the window takes the root's default and adds the strips.
  Object* rect = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 50, MUIA_FixHeight, 40, TAG_DONE);
  Object* prop = MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Bottom, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, rect, MUIA_Group_Child, prop, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, root, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(get(win, MUIA_Window_Width), 50u);
  EXPECT_EQ(get(win, MUIA_Window_Height), IPTR(40 + S));
  EXPECT_EQ(boxof(prop), (box{0, 40, 50, S}));
  // Closing and opening again puts it back; taking it out of the tree frees its strip.
  set(win, MUIA_Window_Open, FALSE);
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(boxof(prop), (box{0, 40, 50, S}));
  DoMethod(root, OM_REMMEMBER, prop);
  EXPECT_EQ(boxof(root), (box{0, 0, 50, 40 + S}));
  MUI_DisposeObject(prop);
  // One disposed while its window is open leaves nothing behind in the window either.
  prop = MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Right, TAG_DONE);
  DoMethod(root, OM_ADDMEMBER, prop);
  const size_t handlers = eventhandlers(win).size();
  MUI_DisposeObject(prop);
  EXPECT_EQ(eventhandlers(win).size(), handlers - 1);
  press(win, 49, 10);
  release(win, 49, 10);
  set(win, MUIA_Window_Open, FALSE);
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(boxof(root), (box{0, 0, 50, 40})) << "no strip left; the window fits the root's maximum again";
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

// The knob in a right border scroller with a 100-pixel track (the window is 124 high: two arrows).
TEST_F(Scrolling, TheKnobShowsFirstAndVisibleOfEntries) {
  borderwindow w({MUIV_Prop_UseWinBorder_Right}, 60, 100 + 2 * S);
  Object* prop = w.props[0];
  const box b = boxof(prop);
  ASSERT_EQ(b.height, 100 + 2 * S);
  // The knob's extent, read down the middle of the track.
  auto knob = [&]() {
    LONG top = -1, bottom = -1;
    for (LONG y = b.top; y < b.top + 100; ++y)
      if (pixel(w.win, b.left + b.width / 2, y) != LOOK_GHOST) {
        if (top < 0) top = y - b.top;
        bottom = y - b.top;
      }
    return std::pair<LONG, LONG>{top, top < 0 ? 0 : bottom - top + 1};
  };
  // The canvas's scrollers start at 1/1/1 and are then set without notification.
  EXPECT_EQ(get(prop, MUIA_Prop_First), 0u) << "First 1 of 1 entry clamps to 0";
  EXPECT_EQ(knob(), (std::pair<LONG, LONG>{0, 100}));
  notifytrace trace;
  DoMethod(prop, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, w.filler, 3, MUIM_Set, MUIA_UserData, MUIV_TriggerValue);
  struct knobcase {
    LONG entries, visible, first;
    LONG top, length, clamped;
  };
  const knobcase cases[] = {
      {200, 50, 0, 0, 25, 0},      {200, 50, 150, 75, 25, 150},  {200, 50, 75, 37, 25, 75},
      {200, 50, 999, 75, 25, 150}, {1000, 1, 999, 94, 6, 999},   {10, 20, 5, 0, 100, 0},
      {300, 100, 100, 33, 33, 100}, {1, 1, 1, 0, 100, 0},
  };
  for (const knobcase& c : cases) {
    SetAttrs(prop, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, c.entries, MUIA_Prop_Visible, c.visible, MUIA_Prop_First,
             c.first, TAG_DONE);
    EXPECT_EQ(get(prop, MUIA_Prop_First), IPTR(c.clamped)) << c.entries << "/" << c.visible << "/" << c.first;
    EXPECT_EQ(knob(), (std::pair<LONG, LONG>{c.top, c.length})) << c.entries << "/" << c.visible << "/" << c.first;
  }
  EXPECT_TRUE(trace.events().empty()) << "silenced sets notify nothing";
  EXPECT_EQ(get(w.filler, MUIA_UserData), 0u);
  // An ordinary set notifies First with its clamped value.
  SetAttrs(prop, MUIA_Prop_Entries, 200, MUIA_Prop_Visible, 50, TAG_DONE);
  set(prop, MUIA_Prop_First, 500);
  EXPECT_EQ(get(w.filler, MUIA_UserData), 150u);
  EXPECT_EQ(knob(), (std::pair<LONG, LONG>{75, 25}));
}

TEST_F(Scrolling, ArrowsStepAndRepeatWhileHeld) {
  borderwindow w({MUIV_Prop_UseWinBorder_Right}, 60, 100 + 2 * S);
  Object* prop = w.props[0];
  SetAttrs(prop, MUIA_Prop_Entries, 40, MUIA_Prop_Visible, 10, TAG_DONE);
  DoMethod(prop, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, w.filler, 3, MUIM_Set, MUIA_UserData, MUIV_TriggerValue);
  const box b = boxof(prop);
  const LONG x = b.left + b.width / 2, up = b.top + 100 + S / 2, down = b.top + 100 + S + S / 2;
  auto click = [&](LONG y) {
    press(w.win, x, y);
    release(w.win, x, y);
  };
  // Clicks step by one, clamped to 0..Entries - Visible; each change notifies its value.
  click(down);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 1u);
  EXPECT_EQ(get(w.filler, MUIA_UserData), 1u);
  click(up);
  click(up);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 0u);
  set(w.filler, MUIA_UserData, 77);
  click(up);
  EXPECT_EQ(get(w.filler, MUIA_UserData), 77u) << "a step that cannot move notifies nothing";

  // Held: one step at the press, then one every repeat after the first delay; none while the
  // pointer is off the arrow; none after the release.
  press(w.win, x, down);
  const uint64_t tick = MUI_TIMER_REPEAT, start = platform::now();
  std::vector<LONG> seen;
  for (int i = 0; i < 10; ++i) {
    platform::advance(tick);
    inputround(w.app);
    seen.push_back(LONG(get(prop, MUIA_Prop_First)));
  }
  const LONG delayticks = LONG(MUI_TIMER_DELAY / MUI_TIMER_REPEAT);
  std::vector<LONG> expect;
  for (LONG i = 1; i <= 10; ++i) expect.push_back(i < delayticks ? 1 : 1 + i - delayticks + 1);
  EXPECT_EQ(seen, expect);
  EXPECT_EQ(platform::now() - start, 10 * tick);
  const LONG held = seen.back();
  moveto(w.win, x + 40, down);
  for (int i = 0; i < 4; ++i) platform::advance(tick), inputround(w.app);
  EXPECT_EQ(LONG(get(prop, MUIA_Prop_First)), held) << "paused off the arrow";
  moveto(w.win, x, down);
  platform::advance(tick);
  inputround(w.app);
  EXPECT_EQ(LONG(get(prop, MUIA_Prop_First)), held + 1) << "going on back on it";
  // Holding on runs into the end and stays there.
  for (int i = 0; i < 40; ++i) platform::advance(tick), inputround(w.app);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 30u);
  release(w.win, x, down);
  set(prop, MUIA_Prop_First, 10);
  for (int i = 0; i < 10; ++i) platform::advance(tick), inputround(w.app);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 10u) << "released: no more repeats";

  // A held track pages until the knob reaches the pointer.
  set(prop, MUIA_Prop_First, 0);
  const LONG knobat90 = b.top + 90;  // Visible 10 of 40: the knob is 25 long; First 30 puts it at 75
  press(w.win, x, knobat90);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 10u);
  for (int i = 0; i < 20; ++i) platform::advance(tick), inputround(w.app);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 30u);
  release(w.win, x, knobat90);
  press(w.win, x, b.top + 30);  // above the knob (75..99): pages back until the knob is under it
  for (int i = 0; i < 20; ++i) platform::advance(tick), inputround(w.app);
  release(w.win, x, b.top + 30);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 10u) << "First 10 puts the knob at 25..49, under the pointer";
}

TEST_F(Scrolling, ArrowsAreDrawnAndSinkWhileHeld) {
  borderwindow w({MUIV_Prop_UseWinBorder_Bottom}, 100 + 2 * S, 40);
  Object* prop = w.props[0];
  const box b = boxof(prop);
  const LONG left = b.left + 100, right = b.left + 100 + S;
  // Raised buttons with a dark arrow in the middle.
  for (LONG a : {left, right}) {
    EXPECT_EQ(pixel(w.win, a, b.top), LOOK_SHINE);
    EXPECT_EQ(pixel(w.win, a + S / 2, b.top + S / 2), LOOK_TEXT);
  }
  press(w.win, right + S / 2, b.top + S / 2);
  EXPECT_EQ(pixel(w.win, right, b.top), LOOK_SHADOW) << "sunk while held";
  EXPECT_EQ(pixel(w.win, left, b.top), LOOK_SHINE);
  moveto(w.win, right + S / 2, b.top - 20);
  EXPECT_EQ(pixel(w.win, right, b.top), LOOK_SHINE) << "raised again with the pointer off it";
  release(w.win, right + S / 2, b.top - 20);
  // Disabled, it ignores the mouse.
  SetAttrs(prop, MUIA_Prop_Entries, 10, MUIA_Prop_First, 0, TAG_DONE);
  set(prop, MUIA_Disabled, TRUE);
  press(w.win, right + S / 2, b.top + S / 2);
  release(w.win, right + S / 2, b.top + S / 2);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 0u);
}

}  // namespace
