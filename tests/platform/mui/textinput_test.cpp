/*
 * Drives a text field of several lines with key presses and checks its contents, cursor,
 * notifications and pixels. The fixture opens a window with the field as its only object and makes
 * it the active one, because the keys are sent to the window and reach the field through it. The
 * tests then type, move the cursor and read the state back from the field's attributes or from the
 * screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/mui/classes.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

// A window whose only object is a Textinput, active.
class Textinput : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    ti = MUI_NewObject(MUIC_Textinput, MUIA_String_Contents, "", MUIA_Frame, MUIV_Frame_String, MUIA_CycleChain, TRUE,
                       TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 120, MUIA_Window_RootObject, ti,
                        TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
    set(win, MUIA_Window_ActiveObject, IPTR(ti));
  }
  void TearDown() override {
    // The field is the window's root object and is disposed of with it.
    MUI_DisposeObject(win);
    EXPECT_EQ(muiobjects(), 0u);
    platformtest::TearDown();
  }
  std::string text() { return reinterpret_cast<const char*>(get(ti, MUIA_String_Contents)); }
  // Counts from the start of the whole contents, line breaks included, and not from the start of
  // the current line.
  LONG pos() { return LONG(get(ti, MUIA_String_BufferPos)); }
  void typekeys(const char* keys) {
    // Return and Backspace are sent as codes 13 and 8. Other characters are sent as they are.
    for (const char* p = keys; *p; ++p) key(win, UWORD(*p == '\n' ? 13 : *p == '\b' ? 8 : *p));
  }

  Object *ti = nullptr, *win = nullptr;
};

// Global because the hook entry is a plain function pointer, so its lambda cannot capture
// anything. The test empties it before use.
std::vector<std::string> edits;  // the contents at each notification

TEST_F(Textinput, ReturnStartsALineAndEveryEditNotifies) {
  edits.clear();
  Hook record{};
  record.h_Entry = [](Hook*, APTR, APTR args) -> IPTR {
    // The arguments are the values after the hook in the notification, here just the new contents.
    // They are copied at once, since the field's text changes with the next key.
    edits.emplace_back(reinterpret_cast<const char*>(static_cast<IPTR*>(args)[0]));
    return 0;
  };
  DoMethod(ti, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook, &record,
           MUIV_TriggerValue);
  notifytrace trace;
  typekeys("ab\nc");
  EXPECT_EQ(text(), "ab\nc");
  EXPECT_EQ(get(win, MUIA_Window_ActiveObject), IPTR(ti)) << "Return neither acknowledges nor moves on";
  for (const notifyevent& e : trace.events()) EXPECT_NE(e.attr, MUIA_String_Acknowledge);
  EXPECT_EQ(edits, (std::vector<std::string>{"a", "ab", "ab\n", "ab\nc"}));
  // Backspace at a line's start joins it to the line before: one more edit.
  rawkey(win, RAWKEY_LEFT);
  // The cursor went left from 4 to 3, just before the c. Backspace removes the line break at 2, so
  // the cursor stops there. Moving left added no edit.
  typekeys("\b");
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(pos(), 2);
  EXPECT_EQ(edits, (std::vector<std::string>{"a", "ab", "ab\n", "ab\nc", "abc"}));
}

// The lines start at 0, 7 and 10, and the second one ends at 9. Column 5 is therefore 5 in the
// first line and 15 in the last.
TEST_F(Textinput, CursorUpAndDownKeepTheColumnWhereTheyCan) {
  set(ti, MUIA_String_Contents, IPTR("abcdef\nxy\n123456"));
  set(ti, MUIA_String_BufferPos, 5);  // line 0, column 5
  struct step {
    UWORD key;
    LONG pos;
  };
  // Up and Down aim for the column of the last sideways move, even after a shorter line. After
  // Home, Down and Right the cursor is at 11, column 1, so Up goes to 7 + 1 = 8.
  const std::vector<step> steps = {
      {RAWKEY_DOWN, 9},   // "xy" is shorter: its end
      {RAWKEY_DOWN, 15},  // back to column 5
      {RAWKEY_DOWN, 15},  // the last line: stays
      {RAWKEY_UP, 9},     {RAWKEY_UP, 5},  {RAWKEY_UP, 5},  // the first line: stays
      {RAWKEY_END, 6},    {RAWKEY_DOWN, 9}, {RAWKEY_HOME, 7}, {RAWKEY_DOWN, 10}, {RAWKEY_RIGHT, 11},
      {RAWKEY_UP, 8},  // a new column after a sideways move
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    rawkey(win, steps[i].key);
    EXPECT_EQ(pos(), steps[i].pos) << "step " << i;
  }
  // The walk ended at 8, between x and y, so the letter goes in there.
  typekeys("Z");
  EXPECT_EQ(text(), "abcdef\nxZy\n123456");
}

TEST_F(Textinput, DrawsOneRowPerLineWithTheCursorOnItsRow) {
  typekeys("x\nyy");
  const LONG fh = _font(ti)->tf_YSize;
  ASSERT_GE(_mheight(ti), 2 * fh);
  const ULONG back = mui_backgroundcolour(MUII_TextBack);
  // Counts the pixels of one text row, sorted by colour: the cursor's fill colour, and ink for all
  // that is neither this nor the background.
  auto band = [&](LONG row, int* ink, int* cursor) {
    *ink = *cursor = 0;
    for (LONG y = _mtop(ti) + row * fh; y < _mtop(ti) + (row + 1) * fh; ++y)
      for (LONG x = _mleft(ti); x <= _mright(ti); ++x) {
        const ULONG p = pixel(win, x, y);
        *cursor += p == LOOK_FILL;
        *ink += p != back && p != LOOK_FILL;
      }
  };
  int ink0, cursor0, ink1, cursor1;
  band(0, &ink0, &cursor0);
  band(1, &ink1, &cursor1);
  EXPECT_GT(ink0, 0);
  EXPECT_GT(ink1, ink0) << "\"yy\" on the second row";
  EXPECT_EQ(cursor0, 0);
  // The count equals the height of the font, so the cursor is one pixel wide on that row.
  EXPECT_EQ(cursor1, fh) << "a cursor one row high";
}

}  // namespace
