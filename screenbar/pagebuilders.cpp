/*
 * Builds the gadgets of a settings page as MUI objects and hands each one, or NULL, to the caller.
 * Containers go through makegroup, which takes over its children whether or not the group itself
 * can be made, so builder calls can be nested without checking each child. The popup fields
 * likewise dispose their parts when the whole cannot be built, and clear the string pointer they
 * give out where they have one. Gadgets of the program's own classes find their class through
 * classof in the current global block and come back as NULL when it is absent.
 */
#include "screenbar/pagebuilders.h"

#include <vector>

#include "frame/builders.h"
#include "frame/catalog.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "platform/asl/asl.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "screenbar/prefslider.h"
#include "widgets/colour.h"
#include "widgets/opacitybar.h"

namespace {

constexpr ULONG MUIA_Rectangle_Brightness = 0x80429E96;  // the shade of a ruler line
constexpr ULONG MUIA_String_Frame = MUIA_Frame;

// Takes the tags by value because it appends the closing TAG_DONE itself. The children belong to
// the group from here on: they are added one by one after creation, or disposed if there is no
// group, so a caller must not dispose them again.
Object* makegroup(std::vector<TagItem> tags, std::initializer_list<Object*> children) {
  tags.push_back({TAG_DONE, 0});
  Object* g = MUI_NewObjectA(MUIC_Group, tags.data());
  for (Object* c : children) {
    // A builder that failed leaves a NULL in the list; the group is then made without that child.
    if (!c) continue;
    if (g)
      DoMethod(g, OM_ADDMEMBER, IPTR(c));
    else
      MUI_DisposeObject(c);
  }
  return g;
}

// The member pointer picks which class to read from the global block. The result is NULL without a
// global block or while that class is not made, so callers test it before they touch mcc_Class.
MUI_CustomClass* classof(MUI_CustomClass* globalblock::*field) {
  globalblock* g = currentglobal();
  return g ? g->*field : nullptr;
}

// Stacks tiny text lines in a framed group. Each pair holds the default text and its catalog
// number; a pair with a null text, such as {nullptr, 0}, becomes a horizontal bar instead. Lines
// that cannot be made are skipped, so the help may be shorter but still appears.
Object* helplines(std::initializer_list<std::pair<const char*, LONG>> lines) {
  std::vector<Object*> objs;
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_Background, MUII_GroupBack, TAG_DONE);
  for (const auto& l : lines) {
    Object* o = l.first ? tinytext(getcatstr(l.first, l.second)) : MUI_MakeObject(MUIO_HBar, 2);
    if (!o) continue;
    if (g)
      DoMethod(g, OM_ADDMEMBER, IPTR(o));
    else
      MUI_DisposeObject(o);
  }
  return g;
}

}  // namespace

// The direction comes first in the list and the caller's tags follow it; makegroup adds the
// terminator.
Object* pagegroup(bool horiz, std::initializer_list<Object*> children, std::initializer_list<TagItem> tags) {
  std::vector<TagItem> t{{MUIA_Group_Horiz, IPTR(horiz)}};
  t.insert(t.end(), tags.begin(), tags.end());
  return makegroup(t, children);
}

Object* pagecolumns(LONG columns, std::initializer_list<Object*> children, std::initializer_list<TagItem> tags) {
  std::vector<TagItem> t{{MUIA_Group_Columns, IPTR(columns)}};
  t.insert(t.end(), tags.begin(), tags.end());
  return makegroup(t, children);
}

// Without a title the tag becomes TAG_IGNORE, which makes MUI skip that pair, so one tag list
// serves both the titled and the untitled section.
Object* section(std::initializer_list<Object*> children, bool horiz, CONST_STRPTR title) {
  return makegroup({{MUIA_Group_Horiz, IPTR(horiz)}, {MUIA_Frame, MUIV_Frame_Group}, {MUIA_Background, MUII_GroupBack},
                    {title ? MUIA_FrameTitle : TAG_IGNORE, IPTR(title)}},
                   children);
}

Object* pagelabel(CONST_STRPTR text, CONST_STRPTR width) { return rowlabel(text, width); }

// SetMax together with weight 0 keeps the object at the width of its text, so the gadgets beside
// it get the spare room.
Object* pagetext(CONST_STRPTR text) {
  return MUI_NewObject(MUIC_Text, MUIA_Text_Contents, IPTR(text), MUIA_Text_SetMax, TRUE, MUIA_Weight, 0, TAG_DONE);
}

// MUI keeps the pointer to the entries and does not copy them: the array must end with NULL and
// outlive the gadget, as the static one in effectcycle does.
Object* pagecycle(const CONST_STRPTR* entries, LONG active) {
  return MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, IPTR(entries), MUIA_Cycle_Active, active, MUIA_CycleChain, 1,
                       TAG_DONE);
}

// The start value is also the numeric default, so resetting the slider brings back the value it
// was built with. The mode tag is read once, in the class's OM_NEW, and decides how the value is
// written out.
Object* prefslider(LONG mode, LONG min, LONG max, LONG value) {
  MUI_CustomClass* c = classof(&globalblock::prefsliderclass);
  if (!c) return nullptr;
  return NewObject(c->mcc_Class, nullptr, MUIA_PREFSLIDER_MODE, mode, MUIA_Numeric_Min, min, MUIA_Numeric_Max, max,
                   MUIA_Numeric_Value, value, MUIA_Numeric_Default, value, MUIA_CycleChain, 1, TAG_DONE);
}

// MUI counts the terminating zero in MUIA_String_MaxLen, hence the extra one: a setting of 255
// characters needs 256. The other text fields here do the same.
Object* hotkeygadget(LONG maxchars) {
  return MUI_NewObject(MUIC_Keyadjust, MUIA_CycleChain, 1, MUIA_Keyadjust_AllowMultipleKeys, FALSE, MUIA_Frame,
                       MUIV_Frame_String, MUIA_String_MaxLen, maxchars + 1, TAG_DONE);
}

// A text object acting as a button: RelVerify makes it report a press and its release like a
// button, and the preparse code centres the label.
Object* helpbutton() {
  return MUI_NewObject(MUIC_Text, MUIA_Weight, 50, MUIA_Background, MUII_ButtonBack, MUIA_Frame, MUIV_Frame_Button,
                       MUIA_Font, MUIV_Font_Tiny, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Text_PreParse,
                       IPTR("\33c"), MUIA_Text_Contents, IPTR(getcatstr("Help", 0x3D)), TAG_DONE);
}

// Both lists name the same variables in the same order; the newline form only puts the \n line and
// a bar on top. A variable added to one has to be added to the other too. The doubled backslash
// shows the two characters \n rather than breaking the line.
Object* variablelist(bool newline) {
  if (newline)
    return helplines({{"\\n - Newline", 0x3F}, {nullptr, 0}, {"%v - Program Version", 0x40},
                      {"%f - Filename of the kestrel", 0x41}, {"%p - Filepath of the kestrel", 0x42},
                      {"%fp - Path/Filename of the kestrel", 0x43}, {"%rw - Width of the kestrel", 0x44},
                      {"%rh - Height of the kestrel", 0x45}, {"%t - Localised Grab Type (Screen, Window, Circle, etc.)", 0x33},
                      {"%g - English Grab Type (Screen, Window, Circle, etc.)", 0x34}, {"%st - Screen Title if present", 0x46},
                      {"%wt - Window Title if present", 0x47}, {nullptr, 0}, {"%y - Year (4 Digits)", 0x35},
                      {"%m - Month with leading zero", 0x36}, {"%d - Day with leading zero", 0x37}, {nullptr, 0},
                      {"%H - Hour with leading zero", 0x38}, {"%M - Minutes with leading zero", 0x39},
                      {"%S - Seconds with leading zero", 0x3A}, {nullptr, 0}, {"%D - Same as %d.%m.%y (01.01.1970)", 0x48},
                      {"%T - Same as %H:%M:%S (12:00:00)", 0x49}});
  return helplines({{"%v - Program Version", 0x40}, {"%f - Filename of the kestrel", 0x41},
                    {"%p - Filepath of the kestrel", 0x42}, {"%fp - Path/Filename of the kestrel", 0x43},
                    {"%rw - Width of the kestrel", 0x44}, {"%rh - Height of the kestrel", 0x45},
                    {"%t - Localised Grab Type (Screen, Window, Circle, etc.)", 0x33},
                    {"%g - English Grab Type (Screen, Window, Circle, etc.)", 0x34}, {"%st - Screen Title if present", 0x46},
                    {"%wt - Window Title if present", 0x47}, {nullptr, 0}, {"%y - Year (4 Digits)", 0x35},
                    {"%m - Month with leading zero", 0x36}, {"%d - Day with leading zero", 0x37}, {nullptr, 0},
                    {"%H - Hour with leading zero", 0x38}, {"%M - Minutes with leading zero", 0x39},
                    {"%S - Seconds with leading zero", 0x3A}, {nullptr, 0}, {"%D - Same as %d.%m.%y (01.01.1970)", 0x48},
                    {"%T - Same as %H:%M:%S (12:00:00)", 0x49}});
}

// Uses a plain text in place of the string gadget, with the help button opening the list. The
// popup is made only when all three parts exist; otherwise they are disposed here and NULL goes
// back.
Object* scripthelp() {
  Object* text = MUI_NewObject(MUIC_Text, MUIA_Font, MUIV_Font_Tiny, MUIA_Text_Contents,
                               IPTR(getcatstr("Specify a script that is executed after grabbing.", 0x31)), TAG_DONE);
  Object* button = helpbutton();
  Object* list = variablelist(false);
  Object* pop = text && button && list ? MUI_NewObject(MUIC_Popobject, MUIA_Popstring_String, IPTR(text), MUIA_Popstring_Button,
                                                       IPTR(button), MUIA_Popobject_Object, IPTR(list), TAG_DONE)
                                       : nullptr;
  if (!pop)
    for (Object* o : {text, button, list}) MUI_DisposeObject(o);
  return pop;
}

namespace {
// Owns string and panel from the call on, also when it fails. A caller that has already given the
// string out must therefore clear that pointer on a NULL result, as templatepopup and
// overlaytextpopup do.
Object* popwith(Object* string, Object* panel) {
  Object* button = MUI_MakeObject(MUIO_PopButton, MUII_PopUp);
  Object* pop = string && button && panel ? MUI_NewObject(MUIC_Popobject, MUIA_Popstring_String, IPTR(string),
                                                          MUIA_Popstring_Button, IPTR(button), MUIA_Popobject_Object,
                                                          IPTR(panel), TAG_DONE)
                                          : nullptr;
  if (!pop)
    for (Object* o : {string, button, panel}) MUI_DisposeObject(o);
  return pop;
}

// The type is the ASL requester number: 0 opens a file requester, 1 a font requester. Title and
// drawers-only are left out through TAG_IGNORE when not wanted.
Object* popasl(Object** out, LONG maxchars, LONG image, LONG type, CONST_STRPTR title, bool drawers) {
  Object* string = stringgadget("", maxchars + 1);
  Object* button = MUI_MakeObject(MUIO_PopButton, image);
  Object* pop = string && button ? MUI_NewObject(MUIC_Popasl, MUIA_Popstring_String, IPTR(string), MUIA_Popstring_Button,
                                                 IPTR(button), MUIA_Popasl_Type, type,
                                                 title ? ASLFR_TitleText : TAG_IGNORE, IPTR(title),
                                                 drawers ? ASLFR_DrawersOnly : TAG_IGNORE, TRUE, TAG_DONE)
                                 : nullptr;
  if (!pop) {
    MUI_DisposeObject(string);
    MUI_DisposeObject(button);
    // The string has just been disposed, so the caller gets NULL through out and not a dangling
    // pointer.
    string = nullptr;
  }
  if (out) *out = string;
  return pop;
}
}  // namespace

// The %D and %T lines differ from those in variablelist: here date and time are described without
// dots and colons, so the two help texts cannot be shared.
Object* templatepopup(Object** string, LONG maxchars) {
  Object* s = stringgadget("", maxchars + 1);
  if (string) *string = s;
  Object* panel = helplines({{"%n - Gets replaced by Sequential Number", 0x32},
                             {"%x - Is replaced by the filetype suffix (without the dot) of the selected image format for saving", 0xCE},
                             {nullptr, 0}, {"%t - Localised Grab Type (Screen, Window, Circle, etc.)", 0x33},
                             {"%g - English Grab Type (Screen, Window, Circle, etc.)", 0x34}, {nullptr, 0},
                             {"%y - Year (4 Digits)", 0x35}, {"%m - Month with leading zero", 0x36},
                             {"%d - Day with leading zero", 0x37}, {nullptr, 0}, {"%H - Hour with leading zero", 0x38},
                             {"%M - Minutes with leading zero", 0x39}, {"%S - Seconds with leading zero", 0x3A},
                             {nullptr, 0}, {"%D - Same as %y%m%d (yyyymmdd)", 0x3B}, {"%T - Same as %H%M%S (HHMMSS)", 0x3C}});
  Object* pop = popwith(s, panel);
  // popwith has disposed the string by now, so the pointer stored above must not stay with the
  // caller.
  if (!pop && string) *string = nullptr;
  return pop;
}

Object* overlaytextpopup(Object** string, LONG maxchars) {
  Object* s = stringgadget("", maxchars + 1);
  if (string) *string = s;
  Object* pop = popwith(s, variablelist(true));
  if (!pop && string) *string = nullptr;
  return pop;
}

// Pairs a slider with a thin bar that mirrors it. If the bar's class is absent, makegroup drops
// the NULL and the slider stands alone.
Object* opacityslider(Object** slider) {
  Object* s = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 100,
                            MUIA_Numeric_Default, 100, MUIA_Numeric_Format, IPTR(getcatstr("\33oOpacity %ld%%", 0x4A)),
                            MUIA_Frame, MUIV_Frame_None, MUIA_CycleChain, 1, TAG_DONE);
  MUI_CustomClass* c = classof(&globalblock::opacitybarclass);
  Object* bar = c ? NewObject(c->mcc_Class, nullptr, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 100,
                              MUIA_Numeric_Default, 100, MUIA_FixHeight, 3, MUIA_FillArea, FALSE, TAG_DONE)
                  : nullptr;
  // The 3 counts the words after it: MUIM_Set, the attribute and the value. Each slider change is
  // copied to the bar this way; both start at 100, so they agree before the first change.
  if (s && bar) DoMethod(s, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, IPTR(bar), 3, MUIM_Set, MUIA_Numeric_Value, MUIV_TriggerValue);
  Object* g = makegroup({{MUIA_Group_Spacing, 0}, {MUIA_Frame, MUIV_Frame_Slider}, {MUIA_Background, 36}}, {s, bar});
  // When the group fails, makegroup has disposed the slider, so the pointer is given out only with
  // a group.
  if (slider) *slider = g ? s : nullptr;
  return g;
}

// Type 1 asks for the font requester; the file builders below pass 0.
Object* fontpopasl(Object** string, LONG maxchars) { return popasl(string, maxchars, MUII_PopUp, 1, nullptr, false); }

Object* imagepopasl(Object** string, LONG maxchars) {
  return popasl(string, maxchars, MUII_PopFile, 0, getcatstr("Select an Image", 0x4B), false);
}

// The drawer flag picks the button image and also limits the requester to drawers, so the two
// always match.
Object* filefield(Object** string, CONST_STRPTR title, LONG maxchars, bool drawer) {
  return popasl(string, maxchars, drawer ? MUII_PopDrawer : MUII_PopFile, 0, title, drawer);
}

Object* effectcycle() {
  static const CONST_STRPTR effects[] = {"aZ", "\33P[f0f0f0]\33p[505050]\33taZ", "\33P[f0f0f0]\33p[505050]\33saZ",
                                         "\33P[f0f0f0]\33p[505050]\33BaZ", nullptr};
  // Active 1 selects the second entry, counting from 0.
  return pagecycle(effects, 1);
}

Object* positiongrid() {
  MUI_CustomClass* c = classof(&globalblock::positionclass);
  return c ? NewObjectA(c->mcc_Class, nullptr, nullptr) : nullptr;
}

Object* colourbutton(CONST_STRPTR fixwidthtext) {
  MUI_CustomClass* c = classof(&globalblock::colourpopupclass);
  if (!c) return nullptr;
  return NewObject(c->mcc_Class, nullptr, fixwidthtext ? MUIA_FixWidthTxt : TAG_IGNORE, IPTR(fixwidthtext), TAG_DONE);
}

// Returns the popup, with the editable string through the pointer. The lists are static because
// the popup goes on using the array after this function returns.
Object* sizepoplist(LONG value, bool widths, Object** string, LONG maxchars) {
  static const CONST_STRPTR widthlist[] = {"320", "640", "800", "1024", "1280", "1440", "1600", "1920", "2048", nullptr};
  static const CONST_STRPTR heightlist[] = {"256", "480", "600", "768", "960", "1080", "1200", "1440", "1536", nullptr};
  // A LONG prints in at most 11 characters (-2147483648), so 12 leave room for the zero. The
  // gadget copies its contents, so the local buffer may end with the function.
  textbuf<12> text;
  textformat(&text, "%ld", value);
  // Accepts digits only, so a minus sign or a blank cannot be typed; the width is that of six
  // nines.
  Object* s = MUI_NewObject(MUIC_String, MUIA_Frame, MUIV_Frame_String, MUIA_String_Accept, IPTR("0123456879"),
                            MUIA_String_MaxLen, maxchars + 1, MUIA_String_Contents, IPTR(text.text), MUIA_FixWidthTxt,
                            IPTR("999999"), MUIA_CycleChain, 1, TAG_DONE);
  Object* button = MUI_MakeObject(MUIO_PopButton, MUII_PopUp);
  Object* pop = s && button ? MUI_NewObject(MUIC_Poplist, MUIA_Popstring_String, IPTR(s), MUIA_Popstring_Button, IPTR(button),
                                            MUIA_Poplist_Array, IPTR(widths ? widthlist : heightlist), TAG_DONE)
                            : nullptr;
  // Without the popup neither part has an owner, so both are disposed and the string pointer is
  // cleared before it is given out.
  if (!pop) {
    MUI_DisposeObject(s);
    MUI_DisposeObject(button);
    s = nullptr;
  }
  if (string) *string = s;
  return pop;
}

Object* rulerline(LONG shade) {
  return MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 1, MUIA_Weight, 1, MUIA_Rectangle_Brightness, IPTR(shade), TAG_DONE);
}

// Weight 0 keeps the bar from taking a share of the row, so the space objects beside it decide
// where it stands.
Object* tickbar(LONG height) {
  return MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, height, MUIA_Weight, 0, MUIA_Rectangle_VBar, TRUE, TAG_DONE);
}

Object* rulertext(CONST_STRPTR text) {
  return MUI_NewObject(MUIC_Text, MUIA_Font, MUIV_Font_Tiny, MUIA_Text_Contents, IPTR(text), MUIA_Text_SetMax, TRUE,
                       MUIA_Text_PreParse, IPTR("\33l"), TAG_DONE);
}

// The sign of place sets the tick above the text: negative puts it at the left edge, 0 in the
// middle between two equal spaces, positive at the right edge. The group spacing of 0 lets tick
// and text touch.
Object* rulerlabel(CONST_STRPTR text, LONG place) {
  Object* tick = place < 0 ? pagegroup(true, {tickbar(5), space(100)})
                 : place > 0 ? pagegroup(true, {space(100), tickbar(5)})
                             : pagegroup(true, {space(100), tickbar(5), space(100)});
  return pagegroup(false, {tick, rulertext(text)}, {{MUIA_Group_Spacing, 0}});
}

// A shorter tick without text, centred in its row; the space below fills the rest of the height.
Object* rulerticks() { return pagegroup(false, {pagegroup(true, {space(100), tickbar(3), space(100)}), space(100)}); }

Object* rawchannelbox(LONG channel) {
  static const char* const backs[4] = {"2:a0a0a0a0,a0a0a0a0,a0a0a0a0", "2:e8e8e8e8,40404040,40404040",
                                       "2:40404040,e8e8e8e8,40404040", "2:50505050,50505050,f8f8f8f8"};
  // Keeps the index inside the four backgrounds. The NULL for another channel is simply left out
  // when it is passed to a group.
  if (channel < 0 || channel > 3) return nullptr;
  return MUI_NewObject(MUIC_Text, MUIA_Font, MUIV_Font_Tiny, MUIA_Text_Contents, IPTR("\33c\33w\33p[000000]\33P[ffffff]8 Bit"),
                       MUIA_Background, IPTR(backs[channel]), TAG_DONE);
}
