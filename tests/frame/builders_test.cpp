// The GUI object builders: each makes its class with its attributes (read back with get, or seen
// in the sizes it asks for), refuses what it cannot make, and checklabel hands out its label.
#include "frame/builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mui/area.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/application.h"
#include "platform/mui/menu.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/support/platformtest.h"

namespace {

// Makes objects with the builders, hands them to keep() for disposal in TearDown, and reads their
// attributes or asks for their smallest and largest sizes. Objects that get a parent are left to
// that parent, so only the topmost one is kept. Other tests arm a fault in NewObject to see what a
// builder does when MUI gives it nothing, and clear the fault before they go on.
class builders : public platformtest {
 protected:
  void TearDown() override {
    for (Object* o : made) MUI_DisposeObject(o);
    platformtest::TearDown();
  }
  // Passes NULL through unrecorded, so a failed builder shows up in the test's own assertion.
  // Never keep an object that has a parent or that the test disposes of itself, as TearDown would
  // dispose of it a second time.
  Object* keep(Object* o) {
    if (o) made.push_back(o);
    return o;
  }
  static IPTR get(Object* o, ULONG attr) {
    // If GetAttr does not know the attribute it leaves this marker in place, so the comparison
    // fails instead of passing as a plausible 0.
    IPTR v = 0xDEAD;
    GetAttr(attr, o, &v);
    return v;
  }
  // A NULL string reads as "", so a text that was never set and an empty one look the same here.
  static std::string gettext(Object* o, ULONG attr) {
    IPTR v = 0;
    GetAttr(attr, o, &v);
    return v ? reinterpret_cast<const char*>(v) : "";
  }
  // Compares class pointers, so an object of a subclass does not count as a match.
  static bool classis(Object* o, const char* name) { return OCLASS(o) == MUI_GetClass(name); }
  // Returns the children in the group's own order, which the checklabel test relies on to tell the
  // box from the label. A group that gives no list yields an empty vector.
  static std::vector<Object*> children(Object* group) {
    std::vector<Object*> v;
    IPTR list = 0;
    GetAttr(MUIA_Group_ChildList, group, &list);
    if (!list) return v;
    // NextObject moves this cursor on with each call and returns NULL at the end of the list.
    APTR state = reinterpret_cast<MinList*>(list)->mlh_Head;
    while (Object* child = NextObject(&state)) v.push_back(child);
    return v;
  }
  std::vector<Object*> made;
};

TEST_F(builders, SpacesAndBars) {
  struct row {
    const char* name;
    Object* obj;
    IPTR hbar, vbar, weight, fixwidth, fixheight;
    bool nospacing;  // no inner spacing: shrinks to nothing
  };
  // The builders run while the table is being filled, so the objects exist, and are kept, before
  // the first check. The order matters too: the checks after the loop pick rows 0 and 1 by index.
  const row rows[] = {
      {"space", keep(space(30)), FALSE, FALSE, 30, 0, 0, true},
      {"space2", keep(space2(5)), TRUE, FALSE, 5, 0, 0, true},
      {"vbar", keep(vbar(7)), FALSE, TRUE, 7, 0, 0, false},
      {"vspacefixed", keep(vspacefixed(12)), FALSE, FALSE, 0, 0, 12, false},
      {"hspacefixed", keep(hspacefixed(9)), FALSE, FALSE, 0, 9, 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.obj, nullptr);
    EXPECT_TRUE(classis(r.obj, MUIC_Rectangle));
    EXPECT_EQ(get(r.obj, MUIA_Rectangle_HBar), r.hbar);
    EXPECT_EQ(get(r.obj, MUIA_Rectangle_VBar), r.vbar);
    EXPECT_EQ(get(r.obj, MUIA_Weight), r.weight);
    EXPECT_EQ(get(r.obj, MUIA_FixWidth), r.fixwidth);
    EXPECT_EQ(get(r.obj, MUIA_FixHeight), r.fixheight);
    MUI_MinMax mm = platform::mui::askminmax(r.obj);
    // A fixed size of 0 means the builder set none, and the limits are then not compared.
    // hspacefixed(9) must report 9 as both its smallest and its largest width.
    if (r.fixwidth) {
      EXPECT_TRUE(mm.MinWidth == WORD(r.fixwidth) && mm.MaxWidth == WORD(r.fixwidth));
    }
    if (r.fixheight) {
      EXPECT_TRUE(mm.MinHeight == WORD(r.fixheight) && mm.MaxHeight == WORD(r.fixheight));
    }
    if (r.nospacing) {
      EXPECT_EQ(mm.MinWidth, 0);  // (a bar line keeps its own height)
    }
  }
  // The flag is what tells space from space2 apart from the bar: only the first turns the selected
  // look off.
  EXPECT_EQ(get(rows[0].obj, MUIA_ShowSelState), IPTR(FALSE));
  EXPECT_EQ(get(rows[1].obj, MUIA_ShowSelState), IPTR(TRUE));
}

TEST_F(builders, FixedTextWidthsFollowTheirText) {
  Object* narrow = keep(spacerfixtext("ii"));
  Object* wide = keep(spacerfixtext("WWWWWWWW"));
  ASSERT_TRUE(narrow && wide);
  EXPECT_EQ(get(wide, MUIA_Weight), 0u);
  MUI_MinMax n = platform::mui::askminmax(narrow), w = platform::mui::askminmax(wide);
  // Equal limits mean the layout can neither stretch nor squeeze the spacer, whatever room is left
  // over.
  EXPECT_EQ(w.MinWidth, w.MaxWidth);
  EXPECT_GT(w.MinWidth, n.MinWidth);

  // rowlabel without a fixed-width text sizes itself to its contents; with one, to that text.
  Object* bycontents = keep(rowlabel("Format", nullptr));
  // The label shows "x" but must be as wide as "Format", so its width can be compared with that of
  // the label showing "Format" itself.
  Object* sametext = keep(rowlabel("x", "Format"));
  Object* longer = keep(rowlabel("Format and more", nullptr));
  ASSERT_TRUE(bycontents && sametext && longer);
  MUI_MinMax a = platform::mui::askminmax(bycontents), b = platform::mui::askminmax(sametext),
             c = platform::mui::askminmax(longer);
  EXPECT_GT(c.MinWidth, a.MinWidth);
  EXPECT_NEAR(b.MinWidth, a.MinWidth, 1);  // the fixed text is measured plain, the label bold
  EXPECT_EQ(b.MaxWidth, b.MinWidth);
}

TEST_F(builders, TextObjectsCarryTheirAttributes) {
  struct row {
    const char* name;
    Object* obj;
    // Text engine codes put before the contents: ESC c centres, ESC r aligns right, ESC l aligns
    // left and ESC b sets bold.
    const char* preparse;
    IPTR weight;  // 0xDEAD: not set, the class's default
    IPTR frame, inputmode;
  };
  const row rows[] = {
      {"framedtextbutton", keep(framedtextbutton("Grab", 40)), "\033c", 40, MUIV_Frame_Button, MUIV_InputMode_RelVerify},
      {"textbutton", keep(textbutton("Grab")), "\033c", 0xDEAD, MUIV_Frame_None, MUIV_InputMode_RelVerify},
      {"rowlabel", keep(rowlabel("Grab", nullptr)), "\033r\033b", 0, MUIV_Frame_None, MUIV_InputMode_None},
      {"columntitle", keep(columntitle("Grab", nullptr)), "\033c\033w\033b", 0xDEAD, MUIV_Frame_None, MUIV_InputMode_None},
      {"righttitle", keep(righttitle("Grab", "Wider text")), "\033r\033w\033b", 0xDEAD, MUIV_Frame_None,
       MUIV_InputMode_None},
      {"tinytext", keep(tinytext("Grab")), "", 0xDEAD, MUIV_Frame_None, MUIV_InputMode_None},
      {"centredlabel", keep(centredlabel("Grab")), "\033c", 0, MUIV_Frame_None, MUIV_InputMode_None},
      {"leftlabel", keep(leftlabel("Grab")), "\033l", 0, MUIV_Frame_None, MUIV_InputMode_None},
  };
  // Read from a plain text object rather than written down, so the rows that set no weight follow
  // whatever the class uses by default.
  IPTR defaultweight = get(keep(MUI_NewObject(MUIC_Text, TAG_DONE)), MUIA_Weight);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.obj, nullptr);
    EXPECT_TRUE(classis(r.obj, MUIC_Text));
    EXPECT_EQ(gettext(r.obj, MUIA_Text_Contents), "Grab");
    EXPECT_EQ(gettext(r.obj, MUIA_Text_PreParse), r.preparse);
    EXPECT_EQ(get(r.obj, MUIA_Weight), r.weight == 0xDEAD ? defaultweight : r.weight);
    EXPECT_EQ(get(r.obj, MUIA_Frame), r.frame);
    EXPECT_EQ(get(r.obj, MUIA_InputMode), IPTR(r.inputmode));
  }
  EXPECT_EQ(get(rows[0].obj, MUIA_Background), IPTR(MUII_ButtonBack));
  // textbutton: no spacing, no frame, fixed to its text.
  MUI_MinMax mm = platform::mui::askminmax(rows[1].obj);
  // Smallest and largest width agree, so the button cannot grow beyond its text.
  EXPECT_EQ(mm.MinWidth, mm.MaxWidth);
  EXPECT_EQ(mm.MinWidth, platform::mui::askminmax(keep(MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Grab",
                                                                      MUIA_Frame, MUIV_Frame_None, MUIA_InnerLeft, 0,
                                                                      MUIA_InnerRight, 0)))
                             .MinWidth);
}

TEST_F(builders, ChecklabelTogglesAsOneAndHandsOutItsLabel) {
  Object* label = nullptr;
  Object* group = keep(checklabel("Show pointer", &label));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(classis(group, MUIC_Group));
  EXPECT_EQ(get(group, MUIA_InputMode), IPTR(MUIV_InputMode_Toggle));
  // Neither the group nor its image takes on the selected look; the state shows in the check mark
  // alone.
  EXPECT_EQ(get(group, MUIA_ShowSelState), IPTR(FALSE));
  // Puts the group in the window's keyboard cycle, so it can be reached without the mouse.
  EXPECT_EQ(get(group, MUIA_CycleChain), 1u);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(gettext(label, MUIA_Text_Contents), "Show pointer");
  EXPECT_EQ(gettext(label, MUIA_Text_PreParse), "\033l");
  std::vector<Object*> kids = children(group);
  ASSERT_FALSE(kids.empty());
  // The label handed out is the very object in the group, placed after the box, and not a copy.
  // The group owns it, so it must not be disposed of separately.
  EXPECT_EQ(kids.back(), label);
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_TRUE(classis(kids[0], MUIC_Image));
  EXPECT_EQ(get(kids[0], MUIA_Image_Spec), IPTR(MUII_CheckMark));
  EXPECT_EQ(get(kids[0], MUIA_Frame), IPTR(MUIV_Frame_ImageButton));
  EXPECT_EQ(get(kids[0], MUIA_ShowSelState), IPTR(FALSE));
  // The whole group toggles; its parts have no input of their own.
  EXPECT_EQ(get(kids[0], MUIA_InputMode), IPTR(MUIV_InputMode_None));
  EXPECT_EQ(get(label, MUIA_InputMode), IPTR(MUIV_InputMode_None));

  // Without an address for the label the group is made all the same, label included.
  Object* second = keep(checklabel("Sound", nullptr));
  ASSERT_NE(second, nullptr);
  std::vector<Object*> secondkids = children(second);
  ASSERT_EQ(secondkids.size(), 2u);
  EXPECT_TRUE(classis(secondkids[1], MUIC_Text));
  EXPECT_EQ(gettext(secondkids[1], MUIA_Text_Contents), "Sound");
}

TEST_F(builders, ClickingTheLabelTicksTheBox) {
  Object* label = nullptr;
  // Not passed to keep(): the window takes it as its root object and will dispose of it.
  Object* box = checklabel("Show pointer", &label);
  ASSERT_TRUE(box && label);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, box, TAG_DONE);
  // Keeping the application is enough, since disposing of it takes the window, the group and the
  // group's children along.
  Object* app = keep(MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE));
  ASSERT_NE(app, nullptr);
  // The window has to be open before the clicks, because its objects get a place on the screen
  // only then.
  platform::mui::set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  EXPECT_EQ(get(box, MUIA_Selected), IPTR(FALSE));
  // The click lands on the label but the state is read from the group, which is the object that
  // handles the input.
  EXPECT_TRUE(platform::mui::click(label));
  EXPECT_EQ(get(box, MUIA_Selected), IPTR(TRUE));
  EXPECT_TRUE(platform::mui::click(label));
  EXPECT_EQ(get(box, MUIA_Selected), IPTR(FALSE));
  // The box shows the state however it was set (the host loads settings into the group).
  Object* image = children(box).front();
  platform::mui::set(box, MUIA_Selected, TRUE);
  // The state was set on the group alone, so finding it in the image shows that the group passes
  // it on, in both directions.
  EXPECT_EQ(get(image, MUIA_Selected), IPTR(TRUE));
  platform::mui::set(box, MUIA_Selected, FALSE);
  EXPECT_EQ(get(image, MUIA_Selected), IPTR(FALSE));
  platform::mui::set(win, MUIA_Window_Open, FALSE);
}

TEST_F(builders, NothingToShowMakesNothing) {
  // An address that is never followed, only compared: a builder that fails must leave the caller's
  // label pointer as it was.
  Object* label = reinterpret_cast<Object*>(0x1234);
  EXPECT_EQ(checklabel(nullptr, &label), nullptr);
  EXPECT_EQ(label, reinterpret_cast<Object*>(0x1234));
  EXPECT_EQ(spacerfixtext(nullptr), nullptr);
  EXPECT_EQ(framedtextbutton(nullptr, 1), nullptr);
  EXPECT_EQ(textbutton(nullptr), nullptr);
  EXPECT_EQ(rowlabel(nullptr, "x"), nullptr);
  EXPECT_EQ(columntitle(nullptr, nullptr), nullptr);
  EXPECT_EQ(righttitle(nullptr, nullptr), nullptr);
  EXPECT_EQ(tinytext(nullptr), nullptr);
  EXPECT_EQ(centredlabel(nullptr), nullptr);
  EXPECT_EQ(leftlabel(nullptr), nullptr);
  // Here the missing argument is the class to build on, not a text.
  EXPECT_EQ(numstringfield(nullptr, 1, 0, 9), nullptr);
  // MUI failing to make the object: NULL.
  platform::failnth("NewObject", 1);
  EXPECT_EQ(space(1), nullptr);
  // Armed again, because the first fault was used up by space().
  platform::failnth("NewObject", 1);
  EXPECT_EQ(tinytext("x"), nullptr);
  platform::clearfaults();
}

TEST_F(builders, ChecklabelWhoseGroupFailsLeavesNoChildBehind) {
  platform::failnth("NewObject", 0);  // count the objects one checklabel makes
  MUI_DisposeObject(checklabel("x", nullptr));
  // The count gives the position of the last object made. If it were 3, failing the third call
  // would let the image and the label be made and only the group fail.
  uint64_t objects = platform::faultcount("NewObject");
  platform::clearfaults();
  ASSERT_GE(objects, 2u);
  IClass* text = MUI_GetClass(MUIC_Text);
  // The number of living text objects before the attempt. A label left behind by the failed group
  // would leave it one higher afterwards.
  ULONG texts = text->cl_ObjectCount;
  Object* label = reinterpret_cast<Object*>(0x1234);
  platform::failnth("NewObject", objects);  // the group, made last
  EXPECT_EQ(checklabel("x", &label), nullptr);
  platform::clearfaults();
  EXPECT_EQ(text->cl_ObjectCount, texts);
  EXPECT_EQ(label, reinterpret_cast<Object*>(0x1234));
}

// A numeric field class of the caller's: it keeps what it was made with.
struct numfield {
  // accept holds the pointer it was given, not a copy, so the string has to outlive the field.
  IPTR frame, accept, value, min, max;
};
// On OM_NEW the superclass goes first, because the instance data exists only once it has made the
// object; its failure is passed on as 0. Every other method goes straight to the superclass, and
// as the instance data owns nothing, disposal needs no step of its own.
IPTR numfielddispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_NEW) {
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
    if (!o) return 0;
    // The attributes of OM_NEW lie where opSet has them, so the message can be read as one. An
    // attribute that was not passed is stored as 0.
    const TagItem* t = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    *INST_DATA<numfield>(cl, o) = {GetTagData(MUIA_Frame, 0, t), GetTagData(MUIA_String_Accept, 0, t),
                                   GetTagData(MUIA_Numeric_Value, 0, t), GetTagData(MUIA_Numeric_Min, 0, t),
                                   GetTagData(MUIA_Numeric_Max, 0, t)};
    return IPTR(o);
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(builders, NumericFieldIsMadeOnTheGivenClass) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(numfield), numfielddispatch);
  ASSERT_NE(mcc, nullptr);
  // The arguments are the class, the value, the minimum and the maximum. The object is not kept,
  // because it has to be gone before its class is deleted below, well ahead of TearDown.
  Object* field = numstringfield(mcc, 250, 10, 4096);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(OCLASS(field), mcc->mcc_Class);
  const numfield& f = *INST_DATA<numfield>(mcc->mcc_Class, field);
  EXPECT_EQ(f.frame, IPTR(MUIV_Frame_String));
  EXPECT_STREQ(reinterpret_cast<const char*>(f.accept), "0123456879");
  EXPECT_EQ(f.value, 250u);
  EXPECT_EQ(f.min, 10u);
  EXPECT_EQ(f.max, 4096u);
  MUI_DisposeObject(field);
  // Deleting a class fails while it still has objects, so TRUE also confirms that the field was
  // disposed of.
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

TEST_F(builders, StringFieldsAndMenuItems) {
  Object* s = keep(stringgadget("RAM:", 256));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(classis(s, MUIC_String));
  EXPECT_EQ(gettext(s, MUIA_String_Contents), "RAM:");
  EXPECT_EQ(get(s, MUIA_String_MaxLen), 256u);
  EXPECT_EQ(get(s, MUIA_Frame), IPTR(MUIV_Frame_String));
  EXPECT_EQ(get(s, MUIA_CycleChain), 1u);

  // An array rather than a literal, because the test overwrites it after the item is made.
  char title[] = "Whole screen";
  Object* item = keep(menuitem(title, 7));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(classis(item, MUIC_Menuitem));
  title[0] = 'X';  // the item keeps a copy
  EXPECT_EQ(gettext(item, MUIA_Menuitem_Title), "Whole screen");
  EXPECT_EQ(get(item, MUIA_UserData), 7u);
  // A plain item has no check mark, while the one from checkmenuitem has it and switches it by
  // itself when chosen.
  EXPECT_EQ(get(item, MUIA_Menuitem_Checkit), IPTR(FALSE));
  Object* check = keep(checkmenuitem("Pointer"));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(gettext(check, MUIA_Menuitem_Title), "Pointer");
  EXPECT_EQ(get(check, MUIA_Menuitem_Checkit), IPTR(TRUE));
  EXPECT_EQ(get(check, MUIA_Menuitem_Toggle), IPTR(TRUE));
}

}  // namespace
