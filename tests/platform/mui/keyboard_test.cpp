#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Keyboard : public platformtest {};

const char* contents(Object* s) { return reinterpret_cast<const char*>(get(s, MUIA_String_Contents)); }

Object* button(const char* label) {
  return MUI_NewObject(MUIC_Text, MUIA_Text_Contents, label, MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode,
                       MUIV_InputMode_RelVerify, MUIA_CycleChain, TRUE, TAG_DONE);
}

// A window of: string a (chained), a button (chained), a plain text (not chained), a disabled
// button (chained but skipped) and string b (chained).
struct chainwindow {
  Object *a, *ok, *plain, *off, *b, *win;
  chainwindow() {
    a = MUI_NewObject(MUIC_String, MUIA_CycleChain, TRUE, TAG_DONE);
    ok = button("OK");
    plain = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "label", TAG_DONE);
    off = button("Off");
    b = MUI_NewObject(MUIC_String, MUIA_CycleChain, TRUE, TAG_DONE);
    SetAttrs(off, MUIA_Disabled, TRUE, TAG_DONE);
    Object* inner = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, ok, MUIA_Group_Child, plain,
                                  MUIA_Group_Child, off, TAG_DONE);
    Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, a, MUIA_Group_Child, inner, MUIA_Group_Child, b,
                                 TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 200, MUIA_Window_RootObject,
                        root, TAG_DONE);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  }
  ~chainwindow() { MUI_DisposeObject(win); }
  Object* active() const { return reinterpret_cast<Object*>(get(win, MUIA_Window_ActiveObject)); }
};

TEST_F(Keyboard, TabAndShiftTabWalkTheCycleChainInWindowOrder) {
  chainwindow w;
  ASSERT_TRUE(get(w.win, MUIA_Window_Open));
  struct step {
    bool back;
    Object* chainwindow::*expect;
  };
  // From nothing active: Tab takes the first; forward wraps; the text and the disabled button
  // are never visited; Shift-Tab walks back and wraps too.
  const step steps[] = {{false, &chainwindow::a},  {false, &chainwindow::ok}, {false, &chainwindow::b},
                        {false, &chainwindow::a},  {true, &chainwindow::b},   {true, &chainwindow::ok},
                        {true, &chainwindow::a},   {true, &chainwindow::b}};
  int i = 0;
  for (const step& s : steps) {
    tab(w.win, s.back);
    EXPECT_EQ(w.active(), w.*s.expect) << "step " << i;
    ++i;
  }
  // Shift-Tab from nothing active takes the last.
  set(w.win, MUIA_Window_ActiveObject, 0);
  tab(w.win, true);
  EXPECT_EQ(w.active(), w.b);
  // Enabling the button puts it back in the chain.
  set(w.off, MUIA_Disabled, FALSE);
  set(w.win, MUIA_Window_ActiveObject, IPTR(w.ok));
  tab(w.win);
  EXPECT_EQ(w.active(), w.off);
}

TEST_F(Keyboard, TheActiveObjectIsOutlinedAndTheOutlineMoves) {
  chainwindow w;
  const box ok = boxof(w.ok), off = boxof(w.off);
  const ULONG before = pixel(w.win, ok.left, ok.top + ok.height / 2);
  EXPECT_NE(before, LOOK_ACTIVE);
  set(w.win, MUIA_Window_ActiveObject, IPTR(w.ok));
  EXPECT_EQ(pixel(w.win, ok.left, ok.top + ok.height / 2), LOOK_ACTIVE);
  EXPECT_EQ(pixel(w.win, ok.left + ok.width - 1, ok.top), LOOK_ACTIVE);
  // Redrawing the object (a press, a change) keeps the mark.
  MUI_Redraw(w.ok, MADF_DRAWOBJECT);
  EXPECT_EQ(pixel(w.win, ok.left, ok.top + ok.height / 2), LOOK_ACTIVE);
  set(w.off, MUIA_Disabled, FALSE);
  set(w.win, MUIA_Window_ActiveObject, IPTR(w.off));
  EXPECT_EQ(pixel(w.win, ok.left, ok.top + ok.height / 2), before) << "the old outline is gone";
  EXPECT_EQ(pixel(w.win, off.left, off.top + off.height / 2), LOOK_ACTIVE);
}

TEST_F(Keyboard, ReturnAcknowledgesPressesTheActiveButtonOrTheDefaultObject) {
  chainwindow w;
  notifytrace trace;
  auto count = [&](Object* src, ULONG attr, IPTR value) {
    int n = 0;
    for (const notifyevent& e : trace.events())
      if (e.source == src && e.attr == attr && e.value == value) ++n;
    return n;
  };
  DoMethod(w.ok, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  DoMethod(w.a, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  // Typing into the active string, then Return: Acknowledge, and AdvanceOnCR moves on to the button.
  tab(w.win);
  for (char c : std::string("hi")) key(w.win, UWORD(c));
  EXPECT_STREQ(contents(w.a), "hi");
  key(w.win, 13);
  EXPECT_EQ(trace.events().empty(), false);
  int acks = 0;
  for (const notifyevent& e : trace.events())
    if (e.source == w.a && e.attr == MUIA_String_Acknowledge) ++acks;
  EXPECT_EQ(acks, 1);
  EXPECT_EQ(w.active(), w.ok);
  // Return on the active button presses it (a full release-verify click).
  key(w.win, 13);
  EXPECT_EQ(count(w.ok, MUIA_Pressed, FALSE), 1);
  EXPECT_FALSE(get(w.ok, MUIA_Selected));
  // No active object: Return presses the default object.
  set(w.win, MUIA_Window_ActiveObject, 0);
  set(w.win, MUIA_Window_DefaultObject, IPTR(w.ok));
  key(w.win, 13);
  EXPECT_EQ(count(w.ok, MUIA_Pressed, FALSE), 2);
  // A string as the default object becomes active instead; a string without AdvanceOnCR stays.
  set(w.win, MUIA_Window_DefaultObject, IPTR(w.b));
  set(w.win, MUIA_Window_ActiveObject, 0);
  key(w.win, 13);
  EXPECT_EQ(w.active(), w.b);
  set(w.b, MUIA_String_AdvanceOnCR, FALSE);
  key(w.win, 13);
  EXPECT_EQ(w.active(), w.b);
}

TEST_F(Keyboard, CursorKeysMoveTheStringCursorForTyping) {
  chainwindow w;
  set(w.win, MUIA_Window_ActiveObject, IPTR(w.a));
  for (char c : std::string("ace")) key(w.win, UWORD(c));
  struct edit {
    UWORD raw;
    char typed;
    const char* expect;
  };
  const edit edits[] = {{RAWKEY_LEFT, 'd', "acde"}, {RAWKEY_HOME, '>', ">acde"}, {RAWKEY_RIGHT, 'x', ">axcde"},
                        {RAWKEY_END, '!', ">axcde!"}, {RAWKEY_LEFT, 8, ">axcd!"}};
  for (const edit& e : edits) {
    rawkey(w.win, e.raw);
    key(w.win, UWORD(UBYTE(e.typed)));
    EXPECT_STREQ(contents(w.a), e.expect);
  }
  // Home at the start and End at the end stay put.
  rawkey(w.win, RAWKEY_HOME);
  rawkey(w.win, RAWKEY_LEFT);
  EXPECT_EQ(get(w.a, MUIA_String_BufferPos), 0u);
}

// Live: keys typed on the keyboard go through input and intuition to the MUI window's port, and
// the application's input loop hands them to the active string; Tab moves on.
TEST_F(Keyboard, TypedKeysReachTheLiveWindowThroughTheApplication) {
  Screen* scr = LockPubScreen(nullptr);  // MUI windows open on the default public screen
  ASSERT_TRUE(scr);
  ScreenToFront(scr);
  Object* a = MUI_NewObject(MUIC_String, MUIA_CycleChain, TRUE, TAG_DONE);
  Object* b = MUI_NewObject(MUIC_String, MUIA_CycleChain, TRUE, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, a, MUIA_Group_Child, b, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Keys", MUIA_Window_RootObject, root,
                              MUIA_Window_ActiveObject, a, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  ASSERT_TRUE(app);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_TRUE(get(win, MUIA_Window_Window)) << "an intuition window on the screen";
  Window* iw = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  EXPECT_EQ(iw->WScreen, scr);
  EXPECT_EQ(platform::intuitionbase()->ActiveWindow, iw);
  ULONG sigs = 0;
  platform::typetext("ab\tcd");
  DoMethod(app, MUIM_Application_NewInput, &sigs);
  EXPECT_STREQ(contents(a), "ab");
  EXPECT_STREQ(contents(b), "cd");
  EXPECT_EQ(get(win, MUIA_Window_ActiveObject), IPTR(b));
  MUI_DisposeObject(app);
  UnlockPubScreen(nullptr, scr);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
