// The editor's small gadget classes through the headless driver.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/shell/brushes.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/linepatterns.h"
#include "editor/shell/paintids.h"
#include "platform/dos/sysroot.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/list.h"
#include "platform/mui/menu.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/widgets/widgetfixture.h"

namespace {

using namespace platform::mui;

// Fixture for gadget tests that create their own MUI classes. A test registers a class through
// keep() and uses it freely; teardown then releases the classes in the one order that works, after
// the objects made from them.
class gadgets : public widgettest::widgets {
 protected:
  void TearDown() override {
    // Disposing the application also disposes its windows and the gadgets inside them. That has to
    // come before the class loop, because a class cannot be removed while instances of it still
    // exist.
    if (app) MUI_DisposeObject(app);
    app = win = nullptr;
    for (MUI_CustomClass* c : classes) freegadgetclass(c);
    widgets::TearDown();
  }
  // Uses EXPECT rather than ASSERT because an ASSERT can only return from a void function, and
  // this one hands the class back to the caller.
  MUI_CustomClass* keep(MUI_CustomClass* c) {
    EXPECT_NE(c, nullptr);
    classes.push_back(c);
    return c;
  }
  std::vector<MUI_CustomClass*> classes;
};

// Copies the text into a std::string, so the comparisons are by content and don't depend on how
// long the object keeps its buffer.
std::string stringify(Object* o, LONG v) { return reinterpret_cast<const char*>(DoMethod(o, MUIM_Numeric_Stringify, v)); }

TEST_F(gadgets, NumberFormatsReadAsWordsAndZoomSteps) {
  MUI_CustomClass* slider = keep(makenumformatclass(MUIC_Slider));
  MUI_CustomClass* button = keep(makenumformatclass(MUIC_Numericbutton));
  // The maximum of 32 matches the last zoom step tested below, so the value 40 is past the end of
  // both the range and the steps.
  Object* zoom = NewObject(button->mcc_Class, nullptr, MUIA_NUMFORMAT_MODE, NUMFORMAT_ZOOM, MUIA_Numeric_Max, 32, TAG_DONE);
  Object* autom = NewObject(slider->mcc_Class, nullptr, MUIA_NUMFORMAT_MODE, NUMFORMAT_AUTO, TAG_DONE);
  Object* centred = NewObject(slider->mcc_Class, nullptr, MUIA_NUMFORMAT_MODE, NUMFORMAT_CENTERED, TAG_DONE);
  Object* plain = NewObject(slider->mcc_Class, nullptr, TAG_DONE);
  ASSERT_TRUE(zoom && autom && centred && plain);
  EXPECT_EQ(stringify(zoom, 12), "100%");
  EXPECT_EQ(stringify(zoom, 0), "5%");
  EXPECT_EQ(stringify(zoom, 32), "8000%");
  EXPECT_EQ(stringify(zoom, 40), "8000%") << "beyond the last step";
  // In this mode only the zero reads as a word here; 3 stays a plain number. The slider without a
  // mode prints zero as "0".
  EXPECT_EQ(stringify(autom, 0), "Auto");
  EXPECT_EQ(stringify(autom, 3), "3");
  EXPECT_EQ(stringify(centred, 0), "Centered");
  EXPECT_EQ(stringify(plain, 0), "0");
  // These objects were never put in a window, so disposing the application would not reach them.
  // They must go before teardown frees their classes.
  for (Object* o : {zoom, autom, centred, plain}) MUI_DisposeObject(o);
}

TEST_F(gadgets, UnitFieldShowsATypedValueClamped) {
  MUI_CustomClass* unit = keep(makeunitstringclass());
  // MUIA_String_MaxLen counts the terminating zero, so 5 leaves room for four characters and "500"
  // fits without being cut.
  Object* field = NewObject(unit->mcc_Class, nullptr, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 5,
                            MUIA_String_MaxLen, 5, TAG_DONE);
  ASSERT_TRUE(field);
  show(field);
  set(win, MUIA_Window_ActiveObject, IPTR(field));
  set(field, MUIA_String_Contents, IPTR("500"));
  // Return commits the typed text, which is why the field was made the active object first. 500
  // exceeds the maximum of 100, so both the numeric value and the visible text must become 100.
  ASSERT_TRUE(key(win, 13));
  EXPECT_EQ(get(field, MUIA_Numeric_Value), 100u);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(field, MUIA_String_Contents)), "100");
}

TEST_F(gadgets, PatternListEntriesAndTheirPreviews) {
  MUI_CustomClass* cls = keep(makepatternlistclass());
  Object* list = NewObject(cls->mcc_Class, nullptr, TAG_DONE);
  ASSERT_TRUE(list);
  const UBYTE bytes[] = {1, 0, 0, 1};
  // The last number is the index of the final pattern byte, not a count: four bytes give 3.
  patternsource src{"Dash", bytes, 3};
  DoMethod(list, MUIM_List_InsertSingle, IPTR(&src), MUIV_List_Insert_Bottom);
  patternentry* e = nullptr;
  DoMethod(list, MUIM_List_GetEntry, 0, IPTR(&e));
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->name, "Dash");
  EXPECT_EQ(e->last, 3);
  ASSERT_TRUE(e->preview);
  EXPECT_EQ(e->preview->width, 40);
  EXPECT_EQ(e->preview->height, 5);
  std::string row;  // the top row of the preview at the middle of each 5-pixel cell
  // Samples x = 2, 7, ... 37, eight cells in a 40-pixel row. The pattern 1, 0, 0, 1 repeated twice
  // gives "#..##..#", with opaque black standing for a set byte.
  for (LONG x = 2; x < 40; x += 5) row += e->preview->pixels[x] == 0xFF000000 ? '#' : '.';
  EXPECT_EQ(row, "#..##..#") << "the pattern twice";
  EXPECT_EQ(std::strncmp(e->display, "\033A[", 3), 0);
  const char* cols[2] = {};
  DoMethod(list, MUIM_List_Display, IPTR(e), IPTR(cols));
  EXPECT_STREQ(cols[0], "Dash");
  // Compares pointers, not text: the second column must be the entry's own string, so it is valid
  // only as long as the entry is.
  EXPECT_EQ(cols[1], e->display);
  // A null entry is how a MUI list asks for its title row, so the display hook has to cope with
  // it.
  DoMethod(list, MUIM_List_Display, 0, IPTR(cols));
  EXPECT_STREQ(cols[0], "");

  // Two pattern lines around a line starting with a semicolon, which is not counted. The second
  // has a comma and extra spaces before its name, and the name must still come out as "Two". The
  // stream is a temporary, so the file is closed before it is loaded.
  std::ofstream(platform::hostpath("T:") + "/pats") << "LINEPATTERN=\"# \" One\n; no\nLINEPATTERN=\"##  \",  Two\n";
  char pathtext[512];
  set(list, MUIA_List_Active, 0);
  EXPECT_EQ(loadlinepatterns(list, nullptr, pathtext, "T:pats"), 2);
  EXPECT_EQ(get(list, MUIA_List_Entries), 2u) << "a load replaces what the list held";
  EXPECT_EQ(get(list, MUIA_List_Active), 0u);
  // Fetches the entry again because the load replaced the one e pointed to.
  DoMethod(list, MUIM_List_GetEntry, 1, IPTR(&e));
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->name, "Two");
  // last is an index, so the end of the range is last + 1. "##  " becomes 1, 1, 0, 0: a hash is a
  // set byte and a space a clear one.
  EXPECT_EQ(std::vector<UBYTE>(e->pattern, e->pattern + e->last + 1), (std::vector<UBYTE>{1, 1, 0, 0}));
  EXPECT_EQ(loadlinepatterns(list, nullptr, pathtext, "T:gone"), -1);
  EXPECT_EQ(get(list, MUIA_List_Entries), 2u) << "a missing file leaves the list";
  MUI_DisposeObject(list);
}

TEST_F(gadgets, BrushPreviewDrawsTheBrushCentredOverTheChecker) {
  MUI_CustomClass* cls = keep(makebrushpreviewclass());
  brushrecord* b = squarebrush(4);
  ASSERT_TRUE(b);
  // Makes the first pixel red while the others stay black, so the checks below can tell where the
  // brush's top-left corner lands.
  b->pixels[0] = 0xFFFF0000;
  Object* preview = NewObject(cls->mcc_Class, nullptr, MUIA_BRUSHPREVIEW_BRUSH, IPTR(b), MUIA_BRUSHPREVIEW_CHECKER, TRUE,
                              MUIA_FixWidth, 40, MUIA_FixHeight, 40, TAG_DONE);
  ASSERT_TRUE(preview);
  show(preview);
  // The inner box without frame and spacing; the pixel positions below are relative to it.
  const box in{_mleft(preview), _mtop(preview), _mwidth(preview), _mheight(preview)};
  ASSERT_EQ(in.width, 40);
  EXPECT_EQ(pixel(in.left, in.top), 0xFF202020u) << "the top-left square is dark";
  // Moving 16 pixels along either axis from the dark corner reaches a light square.
  EXPECT_EQ(pixel(in.left + 16, in.top), 0xFF808080u);
  EXPECT_EQ(pixel(in.left, in.top + 16), 0xFF808080u);
  // A 4-pixel brush in a 40-pixel box starts at (40 - 4) / 2 = 18 and ends at 21, the black pixel
  // checked next.
  EXPECT_EQ(pixel(in.left + 18, in.top + 18), 0xFFFF0000u) << "the brush's first pixel at the centre";
  EXPECT_EQ(pixel(in.left + 21, in.top + 21), 0xFF000000u);
  EXPECT_EQ(get(preview, MUIA_BRUSHPREVIEW_BRUSH), IPTR(b));
  set(preview, MUIA_BRUSHPREVIEW_BRUSH, 0);
  // The preview holds the caller's brush pointer, not a copy, so the gadget goes before the brush
  // is freed. Clearing app and win afterwards keeps teardown from disposing them a second time.
  MUI_DisposeObject(app);
  app = win = nullptr;
  freebrush(b);
}

// An editor stand-in that records the methods an entry sends it.
std::vector<std::vector<IPTR>> sent;
IPTR recorder(IClass* cl, Object* obj, Msg msg) {
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_PAINTCLASS_REMOVEBRUSH: sent.push_back({w[0], w[1]}); return 0;  // {brush}
    case MUIM_PAINTCLASS_BRUSHOP:
    case MUIM_PAINTCLASS_SAVEBRUSH: sent.push_back({w[0], w[1], w[2]}); return 0;  // two words
    default: break;
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(gadgets, BrushEntryShowsItsLabelAndActsOnItsMenu) {
  MUI_CustomClass* cls = keep(makebrushentryclass());
  MUI_CustomClass* fake = keep(MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, 0, recorder));
  Object* editor = NewObject(fake->mcc_Class, nullptr, TAG_DONE);
  brushrecord* b = squarebrush(8);
  brushrecord* other = roundbrush(2);
  ASSERT_TRUE(editor && b && other);
  Object* entry = NewObject(cls->mcc_Class, nullptr, MUIA_BRUSHENTRY_BRUSH, IPTR(b), MUIA_BRUSHENTRY_EDITOR, IPTR(editor),
                            TAG_DONE);
  ASSERT_TRUE(entry);
  auto shown = [&] {
    for (Object* c : children(children(entry)[1]))
      if (const char* t = reinterpret_cast<const char*>(get(c, MUIA_Text_Contents))) return std::string(t);
    return std::string("<none>");
  };
  EXPECT_EQ(shown(), b->label);
  set(entry, MUIA_BRUSHENTRY_BRUSH, IPTR(other));
  EXPECT_EQ(shown(), other->label);
  EXPECT_EQ(get(entry, MUIA_BRUSHENTRY_BRUSH), IPTR(other));

  Object* strip = MUI_NewObject(MUIC_Menustrip, TAG_DONE);
  ASSERT_TRUE(strip);
  DoMethod(entry, MUIM_ContextMenuAdd, IPTR(strip));
  ASSERT_EQ(children(strip).size(), 1u);
  Object* menu = children(strip)[0];
  // The title follows the brush set last: roundbrush(2) measures 5 by 5, while the first brush was
  // made with squarebrush(8).
  EXPECT_STREQ(reinterpret_cast<const char*>(get(menu, MUIA_Menu_Title)), "5 x 5");
  const std::vector<Object*> items = children(menu);
  ASSERT_EQ(items.size(), 6u);
  // The record is a global, so it is emptied to count only what the menu choices send.
  sent.clear();
  // Each of the six items reports its choice as handled, but only three of them send the editor a
  // message.
  for (Object* item : items) EXPECT_TRUE(DoMethod(entry, MUIM_ContextMenuChoice, IPTR(item)));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (std::vector<IPTR>{MUIM_PAINTCLASS_REMOVEBRUSH, IPTR(other)}));
  EXPECT_EQ(sent[1][0], MUIM_PAINTCLASS_BRUSHOP);
  EXPECT_EQ(sent[1][1], IPTR(BRUSHOP_CLONE));
  EXPECT_EQ(sent[1][2], IPTR(other)) << "Clone copies the entry's own brush";
  EXPECT_EQ(sent[2], (std::vector<IPTR>{MUIM_PAINTCLASS_SAVEBRUSH, IPTR(other), 0}));
  // None of these belong to the application, so the test disposes them itself. The entry goes
  // before the editor and the brushes it points to.
  MUI_DisposeObject(strip);
  MUI_DisposeObject(entry);
  MUI_DisposeObject(editor);
  freebrush(b);
  freebrush(other);
}

}  // namespace
