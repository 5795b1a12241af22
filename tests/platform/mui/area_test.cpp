/*
 * Exercises the area, group and window behaviour of the MUI layer by building small object trees,
 * opening them in borderless windows, and checking boxes, pixels and notifications. The input
 * tests send presses, moves and releases through the window and compare the recorded Selected and
 * Pressed changes, or the log of a probe class, with the expected order. That probe hooks an event
 * handler node into the window between Setup and Cleanup and appends its name to a shared log,
 * which has to be cleared before a run. The layout tests compare exact boxes, and the drawing
 * tests read back pixels. Windows own their trees, so disposing the window has to come before a
 * custom class is deleted or the live objects are counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Area : public platformtest {};

// A window of w x h holding root, opened.
Object* openwindow(Object* root, LONG w, LONG h) {
  // Without a border the root's box starts at 0,0 and fills the window, so the tests can use the
  // same numbers for window coordinates and for object boxes.
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, root, MUIA_Window_Width, w,
                              MUIA_Window_Height, h, TAG_DONE);
  // Opening triggers setup, layout and show, so boxes and pixels mean something only after this.
  // When creation fails the null goes back to the caller, which has to check it before sending
  // input.
  if (win) set(win, MUIA_Window_Open, TRUE);
  return win;
}

Object* button(LONG mode, LONG w = 40, LONG h = 20) {
  return MUI_NewObject(MUIC_Rectangle, MUIA_InputMode, mode, MUIA_FixWidth, w, MUIA_FixHeight, h, TAG_DONE);
}

// "Selected=1 Pressed=1 ..." for the Selected/Pressed notifications of a trace.
std::string states(const notifytrace& t) {
  // Each event turns into a letter, its value and a space: Selected going to 1 and then Pressed
  // going to 1 gives "S1 P1 ". Events for other attributes are left out, so only the order of
  // these two matters.
  std::string out;
  for (const notifyevent& e : t.events()) {
    if (e.attr == MUIA_Selected) out += "S" + std::to_string(e.value) + " ";
    if (e.attr == MUIA_Pressed) out += "P" + std::to_string(e.value) + " ";
  }
  return out;
}

// Asks for a notification on every change of the two input attributes. The 3 counts the words that
// follow it (method, attribute, value), and the action only sets TAG_USER on the object itself,
// which states() ignores.
void watch(Object* o) {
  DoMethod(o, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  DoMethod(o, MUIM_Notify, MUIA_Pressed, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
}

TEST_F(Area, InputModesFollowThePointer) {
  struct step {
    char what;  // p press, r release, m move
    LONG x, y;
  };
  // One row of the table: the steps are played in order and the whole trace must equal expect. For
  // "out and in", the press gives S1 P1, leaving gives S0, coming back S1, and the release inside
  // S0 P0. Pressed holds while the pointer is away; only Selected follows it.
  struct scenario {
    const char* name;
    LONG mode;
    std::vector<step> steps;
    const char* expect;
  };
  // The button sits at 0,0 40x20 in a window of the same size; (100, 100) is outside.
  const std::vector<scenario> cases = {
      {"relverify click", MUIV_InputMode_RelVerify, {{'p', 5, 5}, {'r', 5, 5}}, "S1 P1 S0 P0 "},
      {"relverify out and in", MUIV_InputMode_RelVerify,
       {{'p', 5, 5}, {'m', 100, 100}, {'m', 6, 6}, {'r', 6, 6}}, "S1 P1 S0 S1 S0 P0 "},
      {"relverify released outside", MUIV_InputMode_RelVerify, {{'p', 5, 5}, {'m', 100, 100}, {'r', 100, 100}},
       "S1 P1 S0 "},
      {"relverify outside without a move", MUIV_InputMode_RelVerify, {{'p', 5, 5}, {'r', 100, 100}}, "S1 P1 S0 "},
      {"immediate", MUIV_InputMode_Immediate, {{'p', 5, 5}, {'r', 5, 5}, {'p', 5, 5}}, "S1 "},
      {"toggle", MUIV_InputMode_Toggle, {{'p', 5, 5}, {'r', 5, 5}, {'p', 5, 5}}, "S1 S0 "},
      {"no mode", MUIV_InputMode_None, {{'p', 5, 5}, {'r', 5, 5}}, ""},
      {"press outside", MUIV_InputMode_RelVerify, {{'p', 100, 100}, {'r', 5, 5}}, ""},
  };
  for (const scenario& c : cases) {
    // A new button and window for each case, because some modes leave state behind: the immediate
    // case ends with Selected still 1, which would swallow the first S1 of a case that reused the
    // button.
    Object* b = button(c.mode);
    Object* win = openwindow(b, 40, 20);
    ASSERT_TRUE(win);
    watch(b);
    // Started after the window is open and the notifications are in place, so the trace holds only
    // what the steps cause.
    notifytrace trace;
    for (const step& s : c.steps) {
      if (s.what == 'p') press(win, s.x, s.y);
      if (s.what == 'r') release(win, s.x, s.y);
      if (s.what == 'm') moveto(win, s.x, s.y);
    }
    EXPECT_EQ(states(trace), c.expect) << c.name;
    // Checked apart from the trace, because a RelVerify release outside the button ends with "S1
    // P1 S0 " and no P0: Pressed has to drop to 0 there without a notification.
    EXPECT_EQ(get(b, MUIA_Pressed), 0u) << c.name;
    MUI_DisposeObject(win);
  }
}

TEST_F(Area, DisabledObjectsIgnoreInputButNotSets) {
  Object* b = button(MUIV_InputMode_Toggle);
  Object* win = openwindow(b, 40, 20);
  set(b, MUIA_Disabled, TRUE);
  // Input and attribute sets share one trace: it must still be empty after the click, and hold a
  // single S1 after the two sets.
  watch(b);
  notifytrace trace;
  press(win, 5, 5);
  release(win, 5, 5);
  EXPECT_EQ(states(trace), "");
  set(b, MUIA_Selected, TRUE);
  set(b, MUIA_Selected, TRUE);  // change-only: no second notification
  EXPECT_EQ(states(trace), "S1 ");
  MUI_DisposeObject(win);
}

// A probe over Area.mui with an event handler node: EAT says whether it eats left presses, REMOVE
// names a node it removes from the window while handling an event. Every call logs its name.
constexpr ULONG P_EAT = TAG_USER | 0x4401, P_PRI = TAG_USER | 0x4402, P_NAME = TAG_USER | 0x4403,
                P_REMOVE = TAG_USER | 0x4404;
// Log shared by all probes, in the order their handlers ran. It outlives a single test, so each
// use clears it just before the presses it wants to see.
std::vector<std::string> handled;

// Instance data of the probe. The window is handed the address of the embedded node, so the node
// must be taken off the window before the object goes. OM_NEW does not fill in remove and so
// relies on instance data starting out zeroed.
struct probedata {
  MUI_EventHandlerNode node;
  bool eat;
  const char* name;
  MUI_EventHandlerNode* remove;
};

// Dispatcher of the probe class. Cases that break out of the switch go on to the superclass at the
// end; those that return have either called it already or, like HandleEvent, keep the event to
// themselves.
IPTR probedispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // The superclass has to create the object first: during OM_NEW obj is not yet an instance,
      // so the instance data may only be reached through the returned o.
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = INST_DATA<probedata>(cl, o);
      const TagItem* t = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->eat = GetTagData(P_EAT, FALSE, t) != 0;
      // Only the pointer is kept, so the name has to outlive the object; the tests pass string
      // literals.
      d->name = reinterpret_cast<const char*>(GetTagData(P_NAME, IPTR("?"), t));
      d->node.ehn_Priority = BYTE(GetTagData(P_PRI, 0, t));
      d->node.ehn_Object = o;
      d->node.ehn_Events = IDCMP_MOUSEBUTTONS;
      return IPTR(o);
    }
    case OM_SET:
      // Stores the node if the tag is there and then breaks, so that the superclass still sees the
      // other attributes of the same call.
      if (auto* r = FindTagItem(P_REMOVE, reinterpret_cast<opSet*>(msg)->ops_AttrList))
        INST_DATA<probedata>(cl, obj)->remove = reinterpret_cast<MUI_EventHandlerNode*>(r->ti_Data);
      break;
    case MUIM_Setup:
      // The superclass goes first because _win(obj) is valid only once the object is set up. If it
      // fails, no handler is added and there is nothing to undo.
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      DoMethod(_win(obj), MUIM_Window_AddEventHandler, &INST_DATA<probedata>(cl, obj)->node);
      return TRUE;
    case MUIM_Cleanup:
      // The reverse order of Setup: the node comes off while _win(obj) still works, and only then
      // does the superclass clean up.
      DoMethod(_win(obj), MUIM_Window_RemEventHandler, &INST_DATA<probedata>(cl, obj)->node);
      break;
    case MUIM_HandleEvent: {
      auto* d = INST_DATA<probedata>(cl, obj);
      // Logged before anything else, so a handler that eats the event or removes a node still
      // shows up in the log.
      handled.push_back(d->name);
      // Repeated on each event as long as remove is set, so the window must accept the removal of
      // a node that is no longer on its list.
      if (d->remove) DoMethod(_win(obj), MUIM_Window_RemEventHandler, d->remove);
      return d->eat ? MUI_EventHandlerRC_Eat : 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

// The class must be the one o was made from, since it determines where in the object the probe's
// data lies.
MUI_EventHandlerNode* nodeof(MUI_CustomClass* mcc, Object* o) {
  return &INST_DATA<probedata>(mcc->mcc_Class, o)->node;
}

TEST_F(Area, EventHandlersRunByPriorityAndEatingStopsTheRest) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(probedata), probedispatch);
  ASSERT_TRUE(mcc);
  // The same four probes run twice, and only the eat flag of "mid-b" changes.
  for (bool eat : {false, true}) {
    handled.clear();
    Object* low = NewObject(mcc->mcc_Class, nullptr, P_NAME, "low0", P_PRI, 0, MUIA_FixWidth, 10, MUIA_FixHeight, 10, TAG_DONE);
    // Shares priority 1 with "mid-b" and precedes it in the group, so the expected log also fixes
    // the order among equals: the one added first runs first.
    Object* first = NewObject(mcc->mcc_Class, nullptr, P_NAME, "mid-a", P_PRI, 1, MUIA_FixWidth, 10, MUIA_FixHeight, 10, TAG_DONE);
    Object* eater = NewObject(mcc->mcc_Class, nullptr, P_NAME, "mid-b", P_PRI, 1, P_EAT, eat,
                              MUIA_InputMode, MUIV_InputMode_Toggle, MUIA_FixWidth, 10, MUIA_FixHeight, 10, TAG_DONE);
    Object* high = NewObject(mcc->mcc_Class, nullptr, P_NAME, "high", P_PRI, 10, MUIA_FixWidth, 10, MUIA_FixHeight, 10, TAG_DONE);
    Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, low,
                              MUIA_Group_Child, first, MUIA_Group_Child, eater, MUIA_Group_Child, high, TAG_DONE);
    Object* win = openwindow(g, 40, 10);
    ASSERT_TRUE(win);
    // Four cells of 10 with no spacing put the third child at x 20 to 29, so x = 25 hits it. The
    // handlers of the other three run as well, since they are not bound to the pointer's position.
    press(win, 25, 5);  // over the eater, which is a toggle
    const std::vector<std::string> all = {"high", "mid-a", "mid-b", "low0"};
    const std::vector<std::string> eaten = {"high", "mid-a", "mid-b"};
    EXPECT_EQ(handled, eat ? eaten : all);
    EXPECT_EQ(get(eater, MUIA_Selected), eat ? 0u : 1u) << "the built-in stage runs only when nobody ate";
    MUI_DisposeObject(win);
  }
  // A class can be deleted only when no object of it is left, so this also shows that disposing
  // the windows took the probes along.
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

TEST_F(Area, HandlersRemovedDuringDispatchAreSkippedAndSetupRepeats) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(probedata), probedispatch);
  Object* a = NewObject(mcc->mcc_Class, nullptr, P_NAME, "a", P_PRI, 5, TAG_DONE);
  Object* b = NewObject(mcc->mcc_Class, nullptr, P_NAME, "b", P_PRI, 0, TAG_DONE);
  Object* win = openwindow(MUI_NewObject(MUIC_Group, MUIA_Group_Child, a, MUIA_Group_Child, b, TAG_DONE), 20, 20);
  // With priority 5, "a" runs before "b" and takes its node away in the middle of the first press.
  // "b" must be skipped at once, not just from the next press on.
  SetAttrs(a, P_REMOVE, nodeof(mcc, b), TAG_DONE);
  handled.clear();
  press(win, 1, 1);
  press(win, 1, 1);
  EXPECT_EQ(handled, (std::vector<std::string>{"a", "a"}));
  // Only the node of "a" remains. That of "b" stays off until its next Setup adds it again.
  EXPECT_EQ(eventhandlers(win).size(), 1u);
  // Closing and opening again cleans up and sets up again: the nodes come back once each.
  set(win, MUIA_Window_Open, FALSE);
  EXPECT_TRUE(eventhandlers(win).empty());
  set(win, MUIA_Window_Open, TRUE);
  EXPECT_EQ(eventhandlers(win).size(), 2u);
  MUI_DisposeObject(win);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

TEST_F(Area, NestedGroupsShareSpaceByWeightWithinFixedSizes) {
  // A horizontal row of 300 x 100: a fixed 50-wide box, a weight-100 and a weight-200 space, with
  // spacing 0; below it, in a vertical group, a fixed 20-high bar.
  Object* fixed = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 50, TAG_DONE);
  Object* w1 = MUI_NewObject(MUIC_Rectangle, MUIA_Weight, 100, TAG_DONE);
  Object* w2 = MUI_NewObject(MUIC_Rectangle, MUIA_Weight, 200, TAG_DONE);
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, fixed,
                              MUIA_Group_Child, w1, MUIA_Group_Child, nullptr, MUIA_Group_Child, w2, TAG_DONE);
  Object* bar = MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 20, MUIA_Frame, MUIV_Frame_Button, TAG_DONE);
  Object* col = MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 4, MUIA_Group_Child, row, MUIA_Group_Child, bar, TAG_DONE);
  ASSERT_TRUE(col);
  // The row was given four child tags, one of them null, and must still be created with the three
  // real children.
  EXPECT_EQ(children(row).size(), 3u) << "a NULL child is dropped";
  Object* win = openwindow(col, 300, 100);
  ASSERT_TRUE(win);
  // The bar is 20 inner + 2 x (1 border + 1 inner spacing) high: 24; the row gets 100 - 4 - 24.
  EXPECT_EQ(boxof(row), (box{0, 0, 300, 72}));
  EXPECT_EQ(boxof(fixed), (box{0, 0, 50, 72}));
  EXPECT_EQ(boxof(w1), (box{50, 0, 83, 72}));
  // The fixed box leaves 250 of 300. Weight 100 of 300 gets 250 * 100 / 300 = 83, rounded down,
  // and the last cell takes the remaining 167, so the row ends exactly at 133 + 167 = 300.
  EXPECT_EQ(boxof(w2), (box{133, 0, 167, 72}));
  EXPECT_EQ(boxof(bar), (box{0, 76, 300, 24}));
  // Sideways, frame and inner spacing take 3 pixels, against 2 above and below, so the two
  // directions have to be computed separately.
  EXPECT_EQ(_mleft(bar), 3);
  EXPECT_EQ(_mheight(bar), 20);
  MUI_DisposeObject(win);
}

TEST_F(Area, CellsAtTheirLimitsLeaveTheRestToTheOthers) {
  // An even share of 60 is 30 each: below the first cell's minimum of 32 and above the second's
  // fixed 12. The fixed one keeps 12 and the first gets all the rest, not just its minimum.
  Object* grows = MUI_NewObject(MUIC_Rectangle, MUIA_InnerTop, 16, MUIA_InnerBottom, 16, TAG_DONE);
  Object* fixed = MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 12, TAG_DONE);
  Object* col = MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, MUIA_Group_Child, grows, MUIA_Group_Child, fixed,
                              TAG_DONE);
  Object* win = openwindow(col, 20, 60);
  ASSERT_TRUE(win);
  // 60 - 12 = 48. Holding both cells to their limits in a single pass would hand out 32 + 12 and
  // leave 16 rows unused, so the share has to be worked out again once the fixed cell is settled.
  EXPECT_EQ(boxof(grows), (box{0, 0, 20, 48}));
  EXPECT_EQ(boxof(fixed), (box{0, 48, 20, 12}));
  MUI_DisposeObject(win);
}

TEST_F(Area, GroupSizesAddUpAndColumnsAlign) {
  Object* a = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 10, MUIA_FixHeight, 5, TAG_DONE);
  Object* b = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 30, MUIA_FixHeight, 5, TAG_DONE);
  Object* c = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 20, MUIA_FixHeight, 8, TAG_DONE);
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, MUIA_Group_Spacing, 2, MUIA_Group_Child, a,
                            MUIA_Group_Child, b, MUIA_Group_Child, c, TAG_DONE);
  // Deliberately too small, so that the size read back is the group's own minimum.
  Object* win = openwindow(g, 1, 1);
  ASSERT_TRUE(win);
  // Columns of 20 and 30 plus 2; rows of 5 and 8 plus 2. A 1x1 window grows to the minimum.
  EXPECT_EQ(get(win, MUIA_Window_Width), 52u);
  EXPECT_EQ(get(win, MUIA_Window_Height), 15u);
  // The children fill row by row: a and b make the first row, c starts the second. b therefore
  // begins after the 20-wide first column and the spacing of 2, at 22.
  EXPECT_EQ(boxof(b), (box{22, 0, 30, 5}));
  EXPECT_EQ(boxof(c), (box{0, 7, 20, 8}));
  // a is 10 wide in a column that c makes 20 wide, and is centred in it: (20 - 10) / 2 = 5.
  EXPECT_EQ(boxof(a), (box{5, 0, 10, 5}));
  MUI_DisposeObject(win);
}

TEST_F(Area, PageGroupsShowOnlyTheActivePage) {
  Object* p0 = MUI_NewObject(MUIC_Rectangle, MUIA_Background, "2:ff000000,00000000,00000000", TAG_DONE);
  Object* p1 = MUI_NewObject(MUIC_Rectangle, MUIA_Background, "2:00000000,ff000000,00000000", TAG_DONE);
  Object* pages = MUI_NewObject(MUIC_Group, MUIA_Group_PageMode, TRUE, MUIA_Group_Child, p0, MUIA_Group_Child, p1,
                                TAG_DONE);
  Object* win = openwindow(pages, 20, 20);
  ASSERT_TRUE(win);
  EXPECT_TRUE(_flags(p0) & MADF_SHOWN);
  EXPECT_FALSE(_flags(p1) & MADF_SHOWN);
  EXPECT_TRUE(_flags(p1) & MADF_SETUP) << "hidden pages are set up too";
  EXPECT_EQ(pixel(win, 10, 10), 0xFFFF0000u);
  DoMethod(pages, MUIM_Notify, MUIA_Group_ActivePage, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  set(pages, MUIA_Group_ActivePage, 1);
  set(pages, MUIA_Group_ActivePage, 1);  // change-only
  set(pages, MUIA_Group_ActivePage, 7);  // clamped to the last page: unchanged
  // Of the three sets only the first changes the page, from 0 to 1. The 7 is clamped to 1 before
  // the comparison and so counts as no change.
  EXPECT_EQ(trace.events().size(), 1u);
  EXPECT_FALSE(_flags(p0) & MADF_SHOWN);
  EXPECT_TRUE(_flags(p1) & MADF_SHOWN);
  EXPECT_EQ(pixel(win, 10, 10), 0xFF00FF00u);
  EXPECT_EQ(boxof(p1), (box{0, 0, 20, 20}));
  MUI_DisposeObject(win);
}

TEST_F(Area, DrawingFramesBackgroundsAndRedrawOnlyWhenShown) {
  Object* r = MUI_NewObject(MUIC_Rectangle, MUIA_Frame, MUIV_Frame_Button, MUIA_Background,
                            "2:12345678,9abcdef0,00000000", TAG_DONE);
  // Each component has 32 bits, of which the top byte counts: 12345678 gives 12, 9abcdef0 gives 9a
  // and 00000000 gives 00, with full alpha put in front.
  EXPECT_EQ(mui_backgroundcolour(IPTR("2:12345678,9abcdef0,00000000")), 0xFF129A00u);
  EXPECT_EQ(mui_backgroundcolour(IPTR("")), 0u);
  EXPECT_EQ(mui_backgroundcolour(IPTR("7:1|a0a0a0|eeeeee")), 0xFFA0A0A0u);
  MUI_Redraw(r, MADF_DRAWOBJECT);  // not shown: nothing happens (and nothing crashes)
  Object* win = openwindow(r, 30, 20);
  ASSERT_TRUE(win);
  // The button frame looks raised: light at the top left corner, dark at the bottom right one.
  EXPECT_EQ(pixel(win, 0, 0), LOOK_SHINE);
  EXPECT_EQ(pixel(win, 29, 19), LOOK_SHADOW);
  EXPECT_EQ(pixel(win, 15, 10), 0xFF129A00u);
  set(r, MUIA_Background, IPTR("2:00000000,00000000,ffffffff"));
  EXPECT_EQ(pixel(win, 15, 10), 0xFF0000FFu) << "a new background redraws a shown object";
  // Clipping confines drawing to the box given.
  APTR clip = MUI_AddClipping(_renderinfo(r), 10, 5, 5, 5);
  ASSERT_TRUE(clip);
  // Asks for the whole window, while the clip lets through only x 10 to 14 and y 5 to 9. The point
  // (12, 7) lies inside; (15, 10) is the first one past the clip in both directions, so a box one
  // pixel too large would show.
  fillrect(_rp(r), 0, 0, 30, 20, 0xFF000000);
  MUI_RemoveClipping(_renderinfo(r), clip);
  EXPECT_EQ(pixel(win, 12, 7), 0xFF000000u);
  EXPECT_EQ(pixel(win, 15, 10), 0xFF0000FFu);
  fillrect(_rp(r), 0, 0, 30, 20, 0xFF000000);
  EXPECT_EQ(pixel(win, 15, 10), 0xFF000000u) << "the clip is gone after removal";
  set(win, MUIA_Window_Open, FALSE);
  // A closed window leaves its objects without a RastPort, so drawing code may use _rp only while
  // the object is shown.
  EXPECT_EQ(_rp(r), nullptr);
  MUI_DisposeObject(win);
  // Disposing the window must take its whole tree along; any object left over would be counted
  // here.
  EXPECT_EQ(muiobjects(), 0u);
}

// A frame title takes a band as high as the font at the top, is drawn across the frame's top
// line, and widens the object to hold it; without a frame a title is not shown.
TEST_F(Area, FrameTitlesSitOnTheTopLineAndWidenTheirFrame) {
  const char* title = "Image Saving";
  Object* inner = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 20, MUIA_FixHeight, 10, TAG_DONE);
  Object* titled = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_FrameTitle, title, MUIA_Background,
                                 "2:00000000,00000000,ffffffff", MUIA_Group_Child, inner, TAG_DONE);
  Object* plain = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_None, MUIA_FrameTitle, title, MUIA_Group_Child,
                                MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 20, MUIA_FixHeight, 10, TAG_DONE), TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, titled, MUIA_Group_Child, plain, TAG_DONE);
  Object* win = openwindow(root, 300, 120);
  ASSERT_TRUE(win);
  const LONG fh = _font(titled) ? _font(titled)->tf_YSize : 8;
  // The top frame line runs inside the title band, so it adds no row of its own here.
  EXPECT_EQ(_addtop(titled), fh + 1) << "the title band and the inner spacing";
  // Top and bottom together: the band and one row of spacing above, one row of spacing and the
  // frame line below.
  EXPECT_EQ(_subheight(titled), fh + 1 + 1 + 1);
  EXPECT_EQ(_addtop(plain), 0) << "no frame, no title band";
  RastPort measure;
  InitRastPort(&measure);
  SetFont(&measure, _font(titled));
  // The child is only 20 wide, so the minimum width has to come from the title. The 12 is the
  // number of characters in it, and the text is measured with the object's own font.
  EXPECT_GT(_minwidth(titled), LONG(TextLength(&measure, title, 12))) << "as wide as its title at least";
  const LONG l = _left(titled), t = _top(titled), w = _width(titled), line = t + fh / 2;
  // Column l + 2 lies left of the centred title, where the letters do not interrupt the line. For
  // a font 8 high the line is at row t + 4.
  EXPECT_EQ(pixel(win, l + 2, line), LOOK_SHINE) << "the top line runs through the band's middle";
  EXPECT_NE(pixel(win, l + 2, t), LOOK_SHINE) << "above it, the background of the window";
  size_t ink = 0;  // the title's letters, centred over the line
  for (LONG y = t; y < t + fh; y++)
    for (LONG x = l + w / 2 - 20; x < l + w / 2 + 20; x++) ink += pixel(win, x, y) == LOOK_TEXT;
  // A lower bound, not an exact number, because the count of letter pixels depends on the font.
  EXPECT_GT(ink, 20u);
  EXPECT_EQ(pixel(win, _mleft(titled) + 1, _mtop(titled) + 1), 0xFF0000FFu) << "the contents below the band";
  set(win, MUIA_Window_Open, FALSE);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

// A disabled group takes its children with it: the checkmark and the radio draw their marks in
// the ghost pen and take no clicks, until the group is enabled again.
TEST_F(Area, ADisabledGroupGreysAndStillsItsChildren) {
  static const char* entries[] = {"One", "Two", nullptr};
  Object* check = MUI_MakeObject(MUIO_Checkmark, nullptr);
  Object* radio = MUI_NewObject(MUIC_Radio, MUIA_Radio_Entries, entries, TAG_DONE);
  Object* inner = MUI_NewObject(MUIC_Group, MUIA_Group_Child, radio, TAG_DONE);
  Object* group = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, check, MUIA_Group_Child, inner,
                                TAG_DONE);
  Object* win = openwindow(group, 200, 60);
  ASSERT_TRUE(win);
  set(check, MUIA_Selected, TRUE);
  // Counts the pixels of exactly one colour in the object's box, so a mark can be compared before
  // and after by size without knowing its shape.
  auto count = [&](Object* o, ULONG colour) {
    size_t n = 0;
    for (LONG y = _top(o); y < _top(o) + _height(o); y++)
      for (LONG x = _left(o); x < _left(o) + _width(o); x++) n += pixel(win, x, y) == colour;
    return n;
  };
  // Taken while the group is still enabled, as the reference for the ghosted marks and for the
  // state after enabling again.
  const size_t checkink = count(check, LOOK_TEXT), radioink = count(radio, LOOK_TEXT);
  // With a count of 0 the comparisons below would hold even if nothing were drawn, so the test
  // stops here in that case.
  ASSERT_GT(checkink, 0u);
  ASSERT_GT(radioink, 0u);
  set(group, MUIA_Disabled, TRUE);
  for (Object* o : {check, inner, radio}) EXPECT_EQ(get(o, MUIA_Disabled), IPTR(TRUE)) << "down to the grandchild";
  EXPECT_EQ(count(check, LOOK_TEXT), 0u);
  EXPECT_EQ(count(check, LOOK_GHOST), checkink) << "the same mark in the ghost pen";
  EXPECT_EQ(count(radio, LOOK_TEXT), 0u) << "marks and labels";
  // The middle of the checkmark, where a click would toggle it if it were enabled. It is selected
  // at this point, so a click that got through would show as FALSE.
  press(win, _left(check) + _width(check) / 2, _top(check) + _height(check) / 2);
  release(win, _left(check) + _width(check) / 2, _top(check) + _height(check) / 2);
  EXPECT_EQ(get(check, MUIA_Selected), IPTR(TRUE)) << "a disabled checkmark takes no click";
  set(group, MUIA_Disabled, FALSE);
  EXPECT_EQ(get(radio, MUIA_Disabled), IPTR(FALSE));
  EXPECT_EQ(count(check, LOOK_TEXT), checkink);
  EXPECT_EQ(count(radio, LOOK_TEXT), radioink);
  set(win, MUIA_Window_Open, FALSE);
  MUI_DisposeObject(win);
  // Made disabled: the children are disabled from the start.
  Object* kid = MUI_MakeObject(MUIO_Checkmark, nullptr);
  Object* made = MUI_NewObject(MUIC_Group, MUIA_Disabled, TRUE, MUIA_Group_Child, kid, TAG_DONE);
  // Here no set follows the creation and no window is opened, so the state must reach the child
  // while the group is being built.
  EXPECT_EQ(get(kid, MUIA_Disabled), IPTR(TRUE));
  MUI_DisposeObject(made);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
