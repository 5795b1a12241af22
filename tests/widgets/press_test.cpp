// The press states of the editor's buttons, driven through the window's input path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/colour.h"
#include "widgets/press.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

// Each test drives a button of a freshly made press class with pointer input and compares the
// notifications, in order, with an expected list. button() makes the object, listens on its four
// press attributes and opens the window; seen() then turns a trace into short texts. A test that
// needs a second button disposes of the application and clears app first, because show()
// overwrites app and win.
class press : public widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    area = makepressareaclass();
    ASSERT_NE(area, nullptr);
  }
  // The order matters: the objects go first, since freepressclass refuses a class that still has
  // one, and the module closes last. Clearing app keeps the base TearDown from disposing of it a
  // second time.
  void TearDown() override {
    if (app) MUI_DisposeObject(app);
    app = nullptr;
    EXPECT_TRUE(freepressclass(area));
    widgets::TearDown();
  }
  // A 40 x 20 button at the window's left, with room beside it to leave it.
  Object* button(LONG rmbmode, LONG lmbmode, ULONG tag = TAG_IGNORE, IPTR value = 0, ULONG tag2 = TAG_IGNORE,
                 IPTR value2 = 0) {
    // Unused tag slots hold TAG_IGNORE, which is skipped, so the list still runs on to TAG_DONE.
    obj = NewObject(area->mcc_Class, nullptr, MUIA_PRESS_RMBMODE, rmbmode, MUIA_PRESS_LMBMODE, lmbmode, MUIA_FixWidth,
                    40, MUIA_FixHeight, 20, tag, value, tag2, value2, TAG_DONE);
    EXPECT_NE(obj, nullptr);
    for (ULONG attr : {MUIA_PRESS_RMB, MUIA_PRESS_RMBHELD, MUIA_PRESS_LMB, MUIA_PRESS_LMBHELD}) listen(obj, attr);
    // The row is 100 pixels wide, so x = 80 is off the button but still inside the window.
    show(row({obj, MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 60, MUIA_FixHeight, 20, TAG_DONE)}));
    return obj;
  }
  // The notifications seen, as "RMB=1" texts.
  static std::vector<std::string> seen(const notifytrace& t, Object* o) {
    std::vector<std::string> out;
    for (const notifyevent& e : t.events()) {
      // Keeps only the calls made by button()'s listeners, leaving out other objects and other
      // methods.
      if (e.source != o || e.method() != MUIM_NoNotifySet) continue;
      // The last name is the fallback for whatever is not one of the first three, which holds
      // because button() listens on just these four attributes.
      const char* name = e.attr == MUIA_PRESS_RMB       ? "RMB"
                         : e.attr == MUIA_PRESS_RMBHELD ? "RMBHELD"
                         : e.attr == MUIA_PRESS_LMB     ? "LMB"
                                                        : "LMBHELD";
      out.push_back(std::string(name) + "=" + std::to_string(e.value));
    }
    return out;
  }
  using list = std::vector<std::string>;
  MUI_CustomClass* area = nullptr;
  Object* obj = nullptr;
};

TEST_F(press, AHoldFollowsThePointerAndReleasedInsideClicksOnce) {
  button(PRESSMODE_HOLD, PRESSMODE_NONE);
  notifytrace t;
  rightpress(win, 10, 10);
  EXPECT_EQ(get(obj, MUIA_Selected), IPTR(TRUE)) << "looks pressed while held over it";
  moveto(win, 80, 10);
  EXPECT_EQ(get(obj, MUIA_Selected), IPTR(FALSE));
  moveto(win, 20, 10);
  rightrelease(win, 20, 10);
  // Press gives RMBHELD=1 and RMB=1, leaving RMB=0, coming back RMB=1, and the release inside
  // RMBHELD=0 and then RMB=0. The notified fall of RMBHELD is what marks a click.
  EXPECT_EQ(seen(t, obj), (list{"RMBHELD=1", "RMB=1", "RMB=0", "RMB=1", "RMBHELD=0", "RMB=0"}));
  EXPECT_EQ(get(obj, MUIA_Selected), IPTR(FALSE));
}

TEST_F(press, AHoldReleasedOutsideEndsSilentlyAndKeepsASelectedToolSelected) {
  for (LONG wasselected : {FALSE, TRUE}) {
    SCOPED_TRACE(wasselected);
    button(PRESSMODE_HOLD, PRESSMODE_NONE, MUIA_Selected, wasselected);
    // Fixes the state the press starts from without a notification; the last check of the turn
    // expects the same state back.
    nnset(obj, MUIA_Selected, wasselected);
    notifytrace t;
    rightpress(win, 10, 10);
    moveto(win, 80, 10);
    rightrelease(win, 80, 10);
    // Leaving drops RMB, the release outside sets it FALSE once more; RMBHELD falls unseen: no click.
    EXPECT_EQ(seen(t, obj), (list{"RMBHELD=1", "RMB=1", "RMB=0", "RMB=0"}));
    // The fall of RMBHELD is not notified here, so reading the attribute is the only way to see
    // that the hold has ended.
    EXPECT_EQ(get(obj, MUIA_PRESS_RMBHELD), IPTR(FALSE));
    EXPECT_EQ(get(obj, MUIA_PRESS_RMB), IPTR(FALSE));
    EXPECT_EQ(get(obj, MUIA_Selected), IPTR(wasselected));
    MUI_DisposeObject(app);
    app = nullptr;
  }
}

TEST_F(press, SetAndToggleModesActOnPressesOnly) {
  struct {
    LONG mode;
    list events;
    IPTR last;
  } const rows[] = {
      {PRESSMODE_SET, {"RMB=1", "RMB=1", "RMB=1"}, TRUE},
      {PRESSMODE_TOGGLE, {"RMB=1", "RMB=0", "RMB=1"}, TRUE},
  };
  for (const auto& r : rows) {
    button(r.mode, PRESSMODE_NONE);
    notifytrace t;
    for (int i = 0; i < 3; i++) {
      rightpress(win, 10, 10);
      rightrelease(win, 10, 10);
    }
    EXPECT_EQ(seen(t, obj), r.events) << r.mode;
    EXPECT_EQ(get(obj, MUIA_PRESS_RMB), r.last);
    EXPECT_EQ(get(obj, MUIA_Selected), r.last) << "the selected look follows";
    MUI_DisposeObject(app);
    app = nullptr;
  }
}

TEST_F(press, TheLeftButtonActsOnlyOnASelectedObjectThatEnablesIt) {
  // A toggle tool: once selected, further left clicks flip LMB and are eaten (the tool stays
  // selected); unselected, the click is the superclass's (here: the toggle input mode).
  button(PRESSMODE_NONE, PRESSMODE_TOGGLE, MUIA_PRESS_LMBENABLE, TRUE, MUIA_InputMode, MUIV_InputMode_Toggle);
  notifytrace t;
  // This click only selects the tool through the toggle input mode, so no LMB event is expected
  // yet.
  click(obj);
  EXPECT_EQ(get(obj, MUIA_Selected), IPTR(TRUE));
  EXPECT_TRUE(seen(t, obj).empty());
  // Two clicks flip LMB on and off again. Had they reached the superclass, the first would have
  // unselected the tool.
  click(obj);
  click(obj);
  EXPECT_EQ(seen(t, obj), (list{"LMB=1", "LMB=0"}));
  EXPECT_EQ(get(obj, MUIA_Selected), IPTR(TRUE));
  MUI_DisposeObject(app);
  app = nullptr;

  button(PRESSMODE_NONE, PRESSMODE_TOGGLE, MUIA_InputMode, MUIV_InputMode_Toggle);  // not enabled
  notifytrace t2;
  click(obj);
  // Without MUIA_PRESS_LMBENABLE both clicks go to the toggle input mode, which selects and then
  // unselects the object.
  click(obj);
  EXPECT_TRUE(seen(t2, obj).empty());
  EXPECT_EQ(get(obj, MUIA_Selected), IPTR(FALSE));
}

TEST_F(press, ALeftHoldEndsLikeTheRightOne) {
  button(PRESSMODE_NONE, PRESSMODE_HOLD, MUIA_PRESS_LMBENABLE, TRUE, MUIA_Selected, TRUE);
  notifytrace t;
  // The qualified name is needed: inside these tests a bare press means the fixture class, which
  // hides the function.
  platform::mui::press(win, 10, 10);
  moveto(win, 80, 10);
  moveto(win, 10, 10);
  release(win, 10, 10);
  EXPECT_EQ(seen(t, obj), (list{"LMBHELD=1", "LMB=1", "LMB=0", "LMB=1", "LMBHELD=0", "LMB=0"}));
  // Drops the first hold's events so that the second list holds only the release outside.
  t.clear();
  platform::mui::press(win, 10, 10);
  moveto(win, 80, 10);
  release(win, 80, 10);
  EXPECT_EQ(seen(t, obj), (list{"LMBHELD=1", "LMB=1", "LMB=0", "LMB=0"}));
  EXPECT_EQ(get(obj, MUIA_PRESS_LMBHELD), IPTR(FALSE));
}

TEST_F(press, DisabledOrWithoutModesItIsItsSuperclass) {
  button(PRESSMODE_TOGGLE, PRESSMODE_NONE, MUIA_Disabled, TRUE);
  notifytrace t;
  rightpress(win, 10, 10);
  rightrelease(win, 10, 10);
  EXPECT_TRUE(seen(t, obj).empty());
  EXPECT_EQ(get(obj, MUIA_PRESS_RMB), IPTR(FALSE));
  bool node = false;
  // The handler node is expected even while the object is disabled; the disabled state alone keeps
  // the press from acting.
  for (MUI_EventHandlerNode* n : eventhandlers(win))
    if (n->ehn_Object == obj) {
      node = true;
      EXPECT_EQ(n->ehn_Priority, 1);
      EXPECT_EQ(n->ehn_Events, 0x40000018u);
    }
  EXPECT_TRUE(node);
  set(obj, MUIA_Disabled, FALSE);
  rightpress(win, 10, 10);
  // The same press that did nothing before now toggles RMB from FALSE to TRUE.
  EXPECT_EQ(get(obj, MUIA_PRESS_RMB), IPTR(TRUE));
  MUI_DisposeObject(app);
  app = nullptr;

  button(PRESSMODE_NONE, PRESSMODE_NONE);
  for (MUI_EventHandlerNode* n : eventhandlers(win)) EXPECT_NE(n->ehn_Object, obj) << "no node without a mode";
  set(win, MUIA_Window_Open, FALSE);
  for (MUI_EventHandlerNode* n : eventhandlers(win)) EXPECT_NE(n->ehn_Object, obj);
}

TEST_F(press, TheInsideTestMixesTheInnerOffsetWithTheBoxSize) {
  // A frame of 2 inner pixels each side: the inside runs from the inner left to inner left + box
  // width, so it reaches past the box's right edge and leaves out the frame on the left.
  button(PRESSMODE_SET, PRESSMODE_NONE, MUIA_InnerLeft, 4, MUIA_InnerTop, 3);
  const LONG L = _mleft(obj), T = _mtop(obj), W = _width(obj), H = _height(obj);
  ASSERT_EQ(L, _left(obj) + 4);
  struct {
    LONG x, y;
    IPTR rmb;
  } const rows[] = {{L + W, T + H, TRUE}, {L + W + 1, T, FALSE}, {L - 1, T + 1, FALSE}, {L, T - 1, FALSE},
                    {L, T, TRUE}};
  for (const auto& r : rows) {
    // Set mode never turns RMB off, so without this reset a row that misses would still read TRUE
    // from an earlier hit.
    nnset(obj, MUIA_PRESS_RMB, FALSE);
    rightpress(win, r.x, r.y);
    rightrelease(win, r.x, r.y);
    EXPECT_EQ(get(obj, MUIA_PRESS_RMB), r.rmb) << r.x << "," << r.y;
  }
}

TEST_F(press, ThePaletteSwatchHasTheSameStates) {
  MUI_CustomClass* swatch = makepressswatchclass();
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->mcc_Super, g->colourswatchclass->mcc_Class);
  Object* s = NewObject(swatch->mcc_Class, nullptr, MUIA_PRESS_RMBMODE, PRESSMODE_TOGGLE, MUIA_COLOURSWATCH_ARGB,
                        0xFF336699, MUIA_FixWidth, 30, MUIA_FixHeight, 20, TAG_DONE);
  ASSERT_NE(s, nullptr);
  show(s);
  rightpress(win, 5, 5);
  EXPECT_EQ(get(s, MUIA_PRESS_RMB), IPTR(TRUE));
  // The toggle must leave the swatch's own colour as it was.
  EXPECT_EQ(get(s, MUIA_COLOURSWATCH_ARGB), 0xFF336699u);
  // A refused call leaves the class usable: the same call succeeds below, once the application and
  // the swatch in it are gone.
  EXPECT_FALSE(freepressclass(swatch)) << "refused while its object lives";
  MUI_DisposeObject(app);
  app = nullptr;
  EXPECT_TRUE(freepressclass(swatch));
  // A null class counts as freed, so a caller need not check for one.
  EXPECT_TRUE(freepressclass(nullptr));
}

}  // namespace
