/*
 * Drives a mixed set of MUI classes by way of attributes, methods and simulated input, then
 * compares values, boxes and single pixels with exact expectations. Each test builds its objects,
 * mostly as a tree under a window that has to be opened before layout, presses or pixels mean
 * anything, and then disposes the outermost owner, which frees its children. Several tests finish
 * by expecting a live object count of zero, so an object left out of a disposed tree fails them.
 * Pop-up parts also need their window to belong to an application, so those trees are rooted one
 * level higher.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/multimedia/imageencode.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class MoreClasses : public platformtest {};

// String attributes come back as a pointer packed in an IPTR. It works for a plain String and for
// a NumericString alike.
const char* contents(Object* s) { return reinterpret_cast<const char*>(get(s, MUIA_String_Contents)); }

TEST_F(MoreClasses, NumericStringParsesClampsAndShowsTheValue) {
  Object* n = MUI_NewObject(MUIC_NumericString, MUIA_Numeric_Min, 1, MUIA_Numeric_Max, 1280, MUIA_Numeric_Value, 64,
                            MUIA_String_MaxLen, 6, MUIA_String_Accept, "-0123456789", TAG_DONE);
  ASSERT_TRUE(n);
  EXPECT_STREQ(contents(n), "64");
  // The action is a dummy set of TAG_USER on the object itself, 3 being the number of parameters
  // that follow. It is there so that value changes produce notifications for the trace to collect.
  DoMethod(n, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  struct step {
    const char* typed;
    LONG value;
    const char* shown;
  };
  // The steps share one object, so their order matters: 5000 clamps to the maximum 1280, "12-5" is
  // read up to the inner minus, and -3 clamps to the minimum 1. The empty entry then leaves both
  // the value at 1 and the field blank.
  const std::vector<step> steps = {
      {"5000", 1280, "1280"}, {"12-5", 12, "12"}, {"-3", 1, "1"}, {"", 1, ""}, {"77", 77, "77"},
  };
  for (const step& s : steps) {
    set(n, MUIA_String_Contents, IPTR(""));
    // The field was emptied first, so the old text cannot mix with the new. The value is checked
    // only after enter.
    type(n, s.typed);
    enter(n);
    EXPECT_EQ(LONG(get(n, MUIA_Numeric_Value)), s.value) << s.typed;
    EXPECT_STREQ(contents(n), s.shown) << s.typed;
  }
  std::vector<IPTR> seen;
  for (const notifyevent& e : trace.events())
    if (e.attr == MUIA_Numeric_Value) seen.push_back(e.value);
  // Five entries give four events because the empty one leaves 1 in place. The list also shows
  // that clearing the field between steps does not itself change the value, or extra entries would
  // appear.
  EXPECT_EQ(seen, (std::vector<IPTR>{1280, 12, 1, 77})) << "unchanged values notify nothing";
  MUI_DisposeObject(n);
}

TEST_F(MoreClasses, RegisterRadioPropAndPopobject) {
  const char* titles[] = {"General", "Keys", nullptr};
  Object* p0 = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
  Object* p1 = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
  Object* reg = MUI_NewObject(MUIC_Register, MUIA_Register_Titles, titles, MUIA_Group_Child, p0, MUIA_Group_Child, p1,
                              TAG_DONE);
  const char* kinds[] = {"Mirror", "Rotate", "Both", nullptr};
  Object* radio = MUI_NewObject(MUIC_Radio, MUIA_Radio_Entries, kinds, TAG_DONE);
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Child, reg, MUIA_Group_Child, radio, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 200, MUIA_Window_Height,
                              150, MUIA_Window_RootObject, g, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  EXPECT_TRUE(_flags(p0) & MADF_SHOWN);
  // With two titles, three quarters of the width falls in the right half, and 2 pixels down is
  // still inside the title row.
  press(win, _left(reg) + _width(reg) * 3 / 4, _top(reg) + 2);  // the second title
  EXPECT_EQ(get(reg, MUIA_Group_ActivePage), 1u);
  EXPECT_TRUE(_flags(p1) & MADF_SHOWN);
  EXPECT_FALSE(_flags(p0) & MADF_SHOWN);
  const LONG fh = _font(radio)->tf_YSize;
  // Entries are one font height apart, so 2 * fh + 1 is just inside the third row, index 2.
  press(win, _mleft(radio) + 2, _mtop(radio) + 2 * fh + 1);
  EXPECT_EQ(get(radio, MUIA_Radio_Active), 2u);

  Object* prop = MUI_NewObject(MUIC_Prop, MUIA_Prop_Entries, 100, MUIA_Prop_Visible, 30, TAG_DONE);
  set(prop, MUIA_Prop_First, 90);
  // With 30 of 100 entries visible the last valid first entry is 100 - 30 = 70, so 90 is clamped.
  EXPECT_EQ(get(prop, MUIA_Prop_First), 70u);
  MUI_DisposeObject(prop);

  // Pop-up hooks: the open hook may refuse; the close hook runs only on a successful close.
  static int strobj = 0, objstr = 0;
  // These are static because a lambda that captures nothing can still use them, and only such a
  // lambda converts to the plain function pointer a hook entry needs.
  static bool allow = false;
  Hook open{}, close{};
  open.h_Entry = reinterpret_cast<HOOKFUNC>(+[](Hook*, APTR, APTR) -> IPTR { ++strobj; return allow; });
  close.h_Entry = reinterpret_cast<HOOKFUNC>(+[](Hook*, APTR, APTR) -> IPTR { ++objstr; return 0; });
  Object* pop = MUI_NewObject(MUIC_Popobject, MUIA_Popstring_String, MUI_NewObject(MUIC_String, TAG_DONE),
                              MUIA_Popstring_Button, MUI_MakeObject(MUIO_PopButton, MUII_PopUp), MUIA_Popobject_Object,
                              MUI_NewObject(MUIC_Rectangle, TAG_DONE), MUIA_Popobject_StrObjHook, &open,
                              MUIA_Popobject_ObjStrHook, &close, TAG_DONE);
  ASSERT_TRUE(pop);
  // A pop-up opens only where it is shown: in an open window of an application.
  EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open));
  EXPECT_EQ(strobj, 0) << "not shown: the hook is not asked";
  Object* popwin = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, pop, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, popwin, TAG_DONE);
  set(popwin, MUIA_Window_Open, TRUE);
  // Now the pop-up is shown, so the open hook is asked for the first time and refuses while allow
  // is false.
  EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open));
  EXPECT_FALSE(popopen(pop));
  allow = true;
  set(reinterpret_cast<Object*>(get(pop, MUIA_Popstring_Button)), MUIA_Pressed, TRUE);
  set(reinterpret_cast<Object*>(get(pop, MUIA_Popstring_Button)), MUIA_Pressed, FALSE);  // a release opens
  EXPECT_TRUE(popopen(pop));
  // Closing with FALSE still closes the pop-up but must skip the close hook.
  DoMethod(pop, MUIM_Popstring_Close, FALSE);
  EXPECT_EQ(objstr, 0);
  DoMethod(pop, MUIM_Popstring_Open);
  DoMethod(pop, MUIM_Popstring_Close, TRUE);
  EXPECT_EQ(objstr, 1);
  // The three calls are the refused open, the one from the button and the final reopen. The
  // attempt before the window was open is not counted.
  EXPECT_EQ(strobj, 3);
  // This frees popwin and pop with it, while the two hooks on the stack that pop refers to still
  // exist.
  MUI_DisposeObject(app);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

TEST_F(MoreClasses, VirtualGroupsShowAWindowOntoLargerContents) {
  // The contents are far larger than the 50 x 60 window, and their solid red lets the pixel checks
  // tell them from the scrollers.
  Object* big = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 300, MUIA_FixHeight, 200, MUIA_Background,
                              "2:ff000000,00000000,00000000", TAG_DONE);
  Object* virt = MUI_NewObject(MUIC_Virtgroup, MUIA_Group_Child, big, TAG_DONE);
  Object* scroll = MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_Contents, virt, MUIA_Scrollgroup_UseWinBorder,
                                 FALSE, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 50, MUIA_Window_Height,
                              60, MUIA_Window_RootObject, scroll, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  EXPECT_EQ(get(win, MUIA_Window_Width), 50u) << "a virtual group does not force its contents' size";
  EXPECT_EQ(boxof(big), (box{0, 0, 300, 200}));
  set(virt, MUIA_Virtgroup_Left, 20);
  // Scrolling moves the child's box by the negative offset and leaves its size alone.
  EXPECT_EQ(boxof(big), (box{-20, 0, 300, 200}));
  // The scrollers take MUI_SCROLLER_SIZE pixels at the right and bottom, so the visible area ends
  // one pixel before 50 and 60 minus that size. This pixel and the one to its right pin the edge
  // exactly.
  EXPECT_EQ(pixel(win, 50 - MUI_SCROLLER_SIZE - 1, 60 - MUI_SCROLLER_SIZE - 1), 0xFFFF0000u)
      << "the last contents pixel left of and above the scrollers";
  EXPECT_NE(pixel(win, 50 - MUI_SCROLLER_SIZE, 60 - MUI_SCROLLER_SIZE - 1), 0xFFFF0000u) << "the scroller's edge";
  MUI_DisposeObject(win);
}

}  // namespace

namespace {

TEST_F(MoreClasses, ThinClassesKeepTheirValues) {
  // Coloradjust: the whole colour and the 32-bit components stay in step, alpha included.
  Object* ca = MUI_NewObject(MUIC_Coloradjust, MUIA_Coloradjust_ARGB, 0x80123456, TAG_DONE);
  ASSERT_TRUE(ca);
  // The attribute yields a pointer to three components, red, green and blue. Each byte is repeated
  // to fill 32 bits, so 0x12 becomes 0x12121212.
  const ULONG* rgb = reinterpret_cast<const ULONG*>(get(ca, MUIA_Coloradjust_RGB));
  EXPECT_EQ(rgb[0], 0x12121212u);
  EXPECT_EQ(rgb[2], 0x56565656u);
  const ULONG next[3] = {0xFF000000, 0x00000000, 0x7F000000};
  set(ca, MUIA_Coloradjust_RGB, IPTR(next));
  // The top byte of each component is taken, giving FF, 00 and 7F. The components carry no alpha,
  // so the earlier 0x80 stays.
  EXPECT_EQ(ULONG(get(ca, MUIA_Coloradjust_ARGB)), 0x80FF007Fu);
  MUI_DisposeObject(ca);

  // Keyadjust: the key is the string's contents.
  Object* key = MUI_NewObject(MUIC_Keyadjust, MUIA_Keyadjust_Key, "ctrl alt g", MUIA_Keyadjust_AllowMultipleKeys, FALSE,
                              TAG_DONE);
  EXPECT_STREQ(reinterpret_cast<const char*>(get(key, MUIA_String_Contents)), "ctrl alt g");
  set(key, MUIA_Keyadjust_Key, IPTR("f12"));
  EXPECT_STREQ(reinterpret_cast<const char*>(get(key, MUIA_String_Contents)), "f12");
  EXPECT_STREQ(reinterpret_cast<const char*>(get(key, MUIA_Keyadjust_Key)), "f12");

  // Mccprefs records the registered gadgets.
  Object* prefs = MUI_NewObject(MUIC_Mccprefs, MUIA_Group_Child, key, TAG_DONE);
  DoMethod(prefs, MUIM_Mccprefs_RegisterGadget, key, 0x1234, 3, 0, MUIA_Keyadjust_Key, 0);
  const std::vector<gadgetregistration> r = registered(prefs);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].gadget, key);
  EXPECT_EQ(r[0].cfgid, 0x1234u);
  EXPECT_EQ(r[0].attr, MUIA_Keyadjust_Key);
  // key became a group child of prefs, so it is freed here as well.
  MUI_DisposeObject(prefs);

  // Poplist and Popasl write their answers into the string part.
  const char* sizes[] = {"320", "640", "1024", nullptr};
  Object* ps = MUI_NewObject(MUIC_String, MUIA_String_MaxLen, 6, TAG_DONE);
  Object* pl = MUI_NewObject(MUIC_Poplist, MUIA_Popstring_String, ps, MUIA_Popstring_Button,
                             MUI_MakeObject(MUIO_PopButton, MUII_PopUp), MUIA_Poplist_Array, sizes, TAG_DONE);
  EXPECT_FALSE(poplistchoose(pl, 2)) << "not shown in a window";
  Object* plwin = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, pl, TAG_DONE);
  Object* plapp = MUI_NewObject(MUIC_Application, MUIA_Application_Window, plwin, TAG_DONE);
  set(plwin, MUIA_Window_Open, TRUE);
  EXPECT_TRUE(poplistchoose(pl, 2));
  EXPECT_STREQ(contents(ps), "1024");
  // Index 3 is the terminating null pointer, not an entry, so the choice is refused.
  EXPECT_FALSE(poplistchoose(pl, 3));
  Object* as = MUI_NewObject(MUIC_String, TAG_DONE);
  Object* pa = MUI_NewObject(MUIC_Popasl, MUIA_Popstring_String, as, MUIA_Popasl_Type, 0, TAG_DONE);
  // Two answers are queued and used in order, one for each open below: the first supplies a path,
  // the second acts as a cancel. Unlike the list above, this pop-up is opened without being in a
  // window.
  scriptasl("Work:Grabs");
  scriptasl("");
  EXPECT_TRUE(DoMethod(pa, MUIM_Popstring_Open));
  EXPECT_STREQ(contents(as), "Work:Grabs");
  EXPECT_FALSE(DoMethod(pa, MUIM_Popstring_Open)) << "a cancelled requester changes nothing";
  EXPECT_STREQ(contents(as), "Work:Grabs");
  MUI_DisposeObject(plapp);
  MUI_DisposeObject(pa);

  // Bodychunk: a 2 x 1 body of depth 2 (pens 1 and 2) through its colour table, pen 1 transparent.
  static const UBYTE body[] = {0x80, 0x00, 0x40, 0x00};  // plane 0: x=0, plane 1: x=1
  // Three values per pen: pen 0 is black, pen 1 red and pen 2 green. Red would show at x=0 if
  // transparency were ignored.
  static const ULONG colours[] = {0, 0, 0, 0xFF000000, 0, 0, 0, 0xFF000000, 0};
  // Each plane's row is padded to 16 bits, so a 2 pixel row takes two bytes per plane and the
  // second plane starts at the third byte.
  Object* pic = MUI_NewObject(MUIC_Bodychunk, MUIA_Bodychunk_Body, body, MUIA_Bodychunk_Depth, 2, MUIA_Bitmap_Width, 2,
                              MUIA_Bitmap_Height, 1, MUIA_Bitmap_SourceColors, colours, MUIA_Bodychunk_Masking, 2,
                              MUIA_Bitmap_Transparent, 1, MUIA_FixWidth, 2, MUIA_FixHeight, 1, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, pic, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  // No window size is given, so it comes from the picture's fixed width.
  ASSERT_EQ(get(win, MUIA_Window_Width), 2u);
  EXPECT_EQ(pixel(win, 0, 0), mui_backgroundcolour(MUII_WindowBack)) << "the transparent pen leaves the background";
  EXPECT_EQ(pixel(win, 1, 0), 0xFF00FF00u);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace

namespace {

class Dtpic : public platformtest {};

// A picture file shows at its own size with its alpha over the background; a missing one is an
// empty box.
TEST_F(Dtpic, LoadsThePictureAndDrawsItWithAlpha) {
  // ARGB, top row first: opaque red and half-transparent blue, then opaque green and fully
  // transparent.
  const uint32_t px[4] = {0xFFFF0000, 0x800000FF, 0xFF00FF00, 0x00000000};
  std::vector<uint8_t> png;
  ASSERT_EQ(platform::encodepnglibpng(px, 2, 2, 6, png), platform::encodeerror::none);
  ASSERT_TRUE(writefile("SYS:Data/pic.png", std::string(png.begin(), png.end())));
  Object* pic = MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, "SYS:Data/pic.png", TAG_DONE);
  Object* missing = MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, "SYS:Data/none.png", TAG_DONE);
  // A missing file must not fail the creation; the object exists and simply takes no width.
  ASSERT_TRUE(pic && missing);
  // A white background makes the blended results predictable.
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Background, "2:ffffffff,ffffffff,ffffffff",
                            MUIA_Group_Child, pic, MUIA_Group_Child, missing, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, g, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  EXPECT_EQ(_width(pic), 2);
  EXPECT_EQ(_height(pic), 2);
  EXPECT_EQ(_width(missing), 0);
  const LONG l = _mleft(pic), t = _mtop(pic);
  EXPECT_EQ(pixel(win, l, t), 0xFFFF0000u);
  EXPECT_EQ(pixel(win, l, t + 1), 0xFF00FF00u);
  EXPECT_EQ(pixel(win, l + 1, t + 1), 0xFFFFFFFFu) << "the transparent pixel shows the background";
  const ULONG half = pixel(win, l + 1, t);
  // Alpha 0x80 is 128 of 255. Blue is full in both picture and background, so it stays 255, while
  // red comes only from the white: 255 * 127 / 255 = 127 = 0x7F. The tolerances allow for rounding
  // in the blend.
  EXPECT_NEAR(int(half & 0xFF), 0xFF, 1);
  EXPECT_NEAR(int((half >> 16) & 0xFF), 0x7F, 2) << std::hex << half << ": half blue over white";
  EXPECT_STREQ(reinterpret_cast<const char*>(get(pic, MUIA_Dtpic_Name)), "SYS:Data/pic.png");
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
