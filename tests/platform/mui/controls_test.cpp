/*
 * Checks how the controls hold, format and announce their values when changed by method calls or
 * by simulated pointer and key events. Controls that need events sit in an opened borderless
 * window. Where notifications matter, watch() registers one on the control, a notifytrace records
 * what follows, and values() picks one attribute's events out of it, so an expected vector states
 * which changes were announced and in what order. Watching and tracing must both start before the
 * changes they are to see.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Controls : public platformtest {};

// Keeps the order and any repeats, so a set that should be silent shows up as an extra element.
std::vector<IPTR> values(const notifytrace& t, ULONG attr) {
  std::vector<IPTR> out;
  for (const notifyevent& e : t.events())
    if (e.attr == attr) out.push_back(e.value);
  return out;
}

// The action only has to exist for the notification to be registered: it sets the bare TAG_USER to
// 0 on the object itself, which no test here reads. The 3 counts the parameters behind it
// (MUIM_Set, TAG_USER, 0) and must change with them.
void watch(Object* o, ULONG attr) {
  DoMethod(o, MUIM_Notify, attr, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
}

TEST_F(Controls, NumericClampsIsChangeOnlyAndFormats) {
  Object* n = MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 255, MUIA_Numeric_Value, 300,
                            MUIA_Numeric_Format, "\033oOpacity %ld%%", TAG_DONE);
  ASSERT_TRUE(n);
  // The limits hold at creation too: the initial 300 is already 255 here, which is why the set to
  // 1000 below counts as no change.
  EXPECT_EQ(get(n, MUIA_Numeric_Value), 255u);
  EXPECT_EQ(numerictext(n), "\033oOpacity 255%");
  watch(n, MUIA_Numeric_Value);
  notifytrace trace;
  set(n, MUIA_Numeric_Value, 1000);  // clamps to 255: unchanged, silent
  set(n, MUIA_Numeric_Value, 10);
  set(n, MUIA_Numeric_Value, IPTR(-5));  // notified with the clamped value
  DoMethod(n, MUIM_Numeric_Decrease, 3);  // at the limit: silent
  DoMethod(n, MUIM_Numeric_Increase, 300);
  // Five changes leave three events: 10, then -5 raised to 0, then 0 + 300 cut to 255.
  EXPECT_EQ(values(trace, MUIA_Numeric_Value), (std::vector<IPTR>{10, 0, 255}));
  set(n, MUIA_Numeric_Max, 100);  // the value follows the new limit, notified
  // The trace still holds the three earlier events, so only the newest is compared.
  EXPECT_EQ(values(trace, MUIA_Numeric_Value).back(), 100u);
  EXPECT_EQ(formatvalue("%s %n %ld", 7), "%s %n 7") << "only the value conversions are expanded";
  MUI_DisposeObject(n);
}

TEST_F(Controls, NumericScaleFormulasAreRoundedLinear) {
  struct tcase {
    LONG min, max, value, smin, smax;
    LONG scale;  // ValueToScale
  };
  // The result is smin + (value - min) * (smax - smin) / (max - min), rounded to nearest with
  // halves going up: 128 * 99 / 255 = 49.7 gives 50, and 10 + 75 * 10 / 100 = 17.5 gives 18. An
  // empty value range (5..5) would divide by zero and yields smin instead.
  const std::vector<tcase> v2s = {
      {0, 255, 0, 0, 99, 0},   {0, 255, 255, 0, 99, 99}, {0, 255, 128, 0, 99, 50},
      {0, 360, 90, 0, 360, 90}, {-10, 10, 0, 0, 100, 50}, {5, 5, 5, 3, 9, 3},
      {0, 100, 1, 0, 2, 0},     {0, 100, 75, 10, 20, 18},
  };
  for (const tcase& c : v2s) {
    Object* n = MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Min, c.min, MUIA_Numeric_Max, c.max, MUIA_Numeric_Value,
                              c.value, TAG_DONE);
    EXPECT_EQ(LONG(DoMethod(n, MUIM_Numeric_ValueToScale, c.smin, c.smax)), c.scale)
        << c.min << ".." << c.max << " v " << c.value;
    MUI_DisposeObject(n);
  }
  struct scase {
    LONG min, max, smin, smax, scale, value;
  };
  // The inverse mapping, rounded the same way: 50 * 255 / 99 = 128.8 gives 129. It does not
  // exactly undo the table above, where 128 became 50. A scale outside its range is clamped first
  // (20 counts as 10, -3 as 0), and an empty scale (4..4) yields min.
  const std::vector<scase> s2v = {
      {0, 255, 0, 99, 0, 0},   {0, 255, 0, 99, 99, 255}, {0, 255, 0, 99, 50, 129},
      {0, 360, 0, 360, 45, 45}, {0, 100, 0, 10, 20, 100}, {0, 100, 0, 10, -3, 0},
      {7, 9, 4, 4, 4, 7},
  };
  for (const scase& c : s2v) {
    Object* n = MUI_NewObject(MUIC_Numeric, MUIA_Numeric_Min, c.min, MUIA_Numeric_Max, c.max, TAG_DONE);
    EXPECT_EQ(LONG(DoMethod(n, MUIM_Numeric_ScaleToValue, c.smin, c.smax, c.scale)), c.value)
        << c.min << ".." << c.max << " s " << c.scale;
    MUI_DisposeObject(n);
  }
}

TEST_F(Controls, SliderFollowsThePointer) {
  Object* s = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100, MUIA_Frame, MUIV_Frame_None,
                            TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, s, MUIA_Window_Width, 101, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  // With 101 pixels for the values 0 to 100, each pixel is one value, so x = 50 means 50. The
  // positions below rest on this width.
  ASSERT_EQ(_mwidth(s), 101);
  press(win, 50, 2);
  EXPECT_EQ(get(s, MUIA_Numeric_Value), 50u);
  // Far beyond the right edge at x = 100: the drag goes on outside the object and the value stops
  // at the maximum.
  moveto(win, 200, 2);
  EXPECT_EQ(get(s, MUIA_Numeric_Value), 100u);
  release(win, 200, 2);
  moveto(win, 10, 2);
  EXPECT_EQ(get(s, MUIA_Numeric_Value), 100u) << "moves after the release change nothing";
  MUI_DisposeObject(win);
}

TEST_F(Controls, StringTypingFiltersCutsAndAcknowledges) {
  Object* s = MUI_NewObject(MUIC_String, MUIA_String_MaxLen, 5, MUIA_String_Accept, "-0123456879", TAG_DONE);
  Object* other = MUI_NewObject(MUIC_String, TAG_DONE);
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Child, s, MUIA_Group_Child, other, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, g, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  watch(s, MUIA_String_Contents);
  watch(s, MUIA_String_Acknowledge);
  notifytrace trace;
  type(s, "12a345");  // "a" is not accepted; MaxLen 5 holds 4 characters
  EXPECT_STREQ(reinterpret_cast<const char*>(get(s, MUIA_String_Contents)), "1234");
  // The refused "a" and the "5" that no longer fits leave no event.
  EXPECT_EQ(values(trace, MUIA_String_Contents).size(), 4u) << "one set per accepted character";
  enter(s);
  enter(s);
  ASSERT_EQ(values(trace, MUIA_String_Acknowledge).size(), 2u) << "Acknowledge notifies every time";
  // The event's value is a pointer to text, so it is read before the contents change below.
  EXPECT_STREQ(reinterpret_cast<const char*>(values(trace, MUIA_String_Acknowledge)[0]), "1234");
  EXPECT_EQ(get(s, MUIA_String_Integer), 1234u);
  set(s, MUIA_String_Contents, IPTR("-12-5"));
  // Reading "-12-5" stops at the second minus. The cast brings back the sign, since get() returns
  // an unsigned value.
  EXPECT_EQ(LONG(get(s, MUIA_String_Integer)), -12) << "the leading [-]digits count";
  set(s, MUIA_String_Integer, 77);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(s, MUIA_String_Contents)), "77");
  // A click makes the other string active; keys typed into the window reach it.
  click(other);
  EXPECT_EQ(get(win, MUIA_Window_ActiveObject), IPTR(other));
  sendevent(win, IDCMP_VANILLAKEY, 'h', 0, 0);
  sendevent(win, IDCMP_VANILLAKEY, 'i', 0, 0);
  // Code 8 is backspace: it removes the "i" and leaves "h".
  sendevent(win, IDCMP_VANILLAKEY, 8, 0, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(other, MUIA_String_Contents)), "h");
  // The window owns the group and the group both strings, so this one call must bring the object
  // count to zero.
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

TEST_F(Controls, CycleGaugeImageAndMadeObjects) {
  const char* entries[] = {"None", "Velocity", "Pressure", nullptr};
  Object* c = MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, entries, TAG_DONE);
  Object* gauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max, 10, MUIA_Gauge_InfoText,
                                "%ld Seconds", TAG_DONE);
  Object* check = MUI_MakeObject(MUIO_Checkmark, nullptr);
  Object* label = MUI_MakeObject(MUIO_Label, "Size", MUIO_Label_Centered);
  Object* space = MUI_MakeObject(MUIO_HSpace, 0);
  // A label without text is refused rather than made empty.
  EXPECT_EQ(MUI_MakeObject(MUIO_Label, nullptr, 0), nullptr);
  ASSERT_TRUE(c && gauge && check && label && space);
  // MUIO_Label_Centered turns into an escape sequence in front of the text.
  EXPECT_EQ(shownraw(label), "\033cSize");
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Child, c, MUIA_Group_Child, gauge, MUIA_Group_Child, check,
                            MUIA_Group_Child, label, MUIA_Group_Child, space, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, g, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  watch(c, MUIA_Cycle_Active);
  notifytrace trace;
  click(c);
  click(c);
  click(c);  // wraps
  set(c, MUIA_Cycle_Active, 0);  // unchanged: silent
  set(c, MUIA_Cycle_Active, 9);  // clamped to the last
  EXPECT_EQ(values(trace, MUIA_Cycle_Active), (std::vector<IPTR>{1, 2, 0, 2}));
  set(gauge, MUIA_Gauge_Current, 4);
  // The %ld stands for the current value itself, 4, not for its 40 percent share of the maximum
  // 10.
  EXPECT_EQ(gaugetext(gauge), "4 Seconds");
  click(check);
  EXPECT_EQ(get(check, MUIA_Selected), 1u);
  click(check);
  EXPECT_EQ(get(check, MUIA_Selected), 0u);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
