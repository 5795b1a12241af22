/*
 * Builds the small MUI objects that windows are put together from: spacers, bars, buttons, labels,
 * fields and menu items. Nothing is kept between calls; the caller receives a new object and
 * places it in a group or menu. The private helpers hold the tag lists that several builders
 * share, and TAG_IGNORE switches off a tag that one of them does not want. Most text builders
 * return NULL for a NULL text before making anything, while stringgadget and the menu builders
 * pass theirs on unchecked. Only checklabel combines several objects and wires them.
 */
#include "frame/builders.h"

#include "platform/mui/area.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/menu.h"
#include "platform/mui/text.h"

namespace {

constexpr CONST_STRPTR NOBACKGROUND = "";  // a background spec of nothing: the parent's shows through

// With the default fixtag the first pair is ignored and the weight alone governs the size.
// vbar(0), for instance, yields a bar with weight 0 and no fixed dimension.
Object* rectangle(LONG weight, ULONG bartag, LONG bar, ULONG fixtag = TAG_IGNORE, IPTR fix = 0) {
  return MUI_NewObject(MUIC_Rectangle, fixtag, fix, bartag, bar, MUIA_Weight, weight);
}

// The selection tag works in reverse: showsel leaves MUI's default alone, and only without it is
// MUIA_ShowSelState set to FALSE, so the spacer does not change its look inside a selected group.
Object* nospacing(ULONG bartag, LONG bar, LONG weight, bool showsel) {
  return MUI_NewObject(MUIC_Rectangle, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                       showsel ? TAG_IGNORE : MUIA_ShowSelState, FALSE, MUIA_Weight, weight, bartag, bar);
}

// Both optional tags turn into TAG_IGNORE when not wanted. noweight means that a weight of 0 is
// set, not that the weight is left out.
Object* boldtitle(CONST_STRPTR text, CONST_STRPTR preparse, CONST_STRPTR fixwidthtext, bool noweight) {
  if (!text) return nullptr;
  return MUI_NewObject(MUIC_Text, MUIA_Text_Contents, text, MUIA_Text_PreParse, preparse,
                       noweight ? MUIA_Weight : TAG_IGNORE, 0, fixwidthtext ? MUIA_FixWidthTxt : TAG_IGNORE,
                       fixwidthtext);
}

Object* label(CONST_STRPTR text, ULONG flags) {
  if (!text) return nullptr;
  return MUI_MakeObject(MUIO_Label, text, flags);
}

}  // namespace

Object* space(LONG weight) { return nospacing(MUIA_Rectangle_HBar, FALSE, weight, false); }
Object* space2(LONG weight) { return nospacing(MUIA_Rectangle_HBar, TRUE, weight, true); }
Object* vbar(LONG weight) { return rectangle(weight, MUIA_Rectangle_VBar, TRUE); }
// The cast through SIPTR keeps the sign when the LONG is widened to a tag value.
Object* vspacefixed(LONG height) { return rectangle(0, MUIA_Rectangle_HBar, FALSE, MUIA_FixHeight, IPTR(SIPTR(height))); }
Object* hspacefixed(LONG width) { return rectangle(0, MUIA_Rectangle_HBar, FALSE, MUIA_FixWidth, IPTR(SIPTR(width))); }

Object* spacerfixtext(CONST_STRPTR text) {
  if (!text) return nullptr;
  return rectangle(0, MUIA_Rectangle_HBar, FALSE, MUIA_FixWidthTxt, IPTR(text));
}

Object* framedtextbutton(CONST_STRPTR text, LONG weight) {
  if (!text) return nullptr;
  return MUI_NewObject(MUIC_Text, MUIA_Frame, MUIV_Frame_Button, MUIA_Weight, weight, MUIA_Background, MUII_ButtonBack,
                       MUIA_Font, MUIV_Font_Button, MUIA_Text_Contents, text, MUIA_Text_PreParse, "\033c",
                       MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Text_Copy, TRUE);
}

// A button without frame, padding or background. SetMin and SetMax pin its width to the text, so
// it does not stretch in a row.
Object* textbutton(CONST_STRPTR text) {
  if (!text) return nullptr;
  return MUI_NewObject(MUIC_Text, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                       MUIA_Frame, MUIV_Frame_None, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Background,
                       NOBACKGROUND, MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax, TRUE, MUIA_Text_PreParse, "\033c",
                       MUIA_Text_Contents, text);
}

Object* stringgadget(CONST_STRPTR contents, LONG maxlen) {
  return MUI_NewObject(MUIC_String, MUIA_CycleChain, 1, MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, maxlen,
                       MUIA_String_Contents, contents);
}

// The class has to understand both the string and the numeric attributes. Only digits are
// accepted, so a negative number cannot be typed even if min is below zero.
Object* numstringfield(MUI_CustomClass* mcc, LONG value, LONG min, LONG max) {
  if (!mcc) return nullptr;
  return NewObject(mcc->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_String, MUIA_String_Accept, "0123456879",
                   MUIA_Numeric_Value, value, MUIA_Numeric_Min, min, MUIA_Numeric_Max, max);
}

// The click is handled by the surrounding group, so the text works as well as the box. Image and
// text have no input mode of their own, and MUIA_ShowSelState is off on all three so that only the
// tick shows the state.
Object* checklabel(CONST_STRPTR text, Object** labelout) {
  if (!text) return nullptr;
  Object* image = MUI_NewObject(MUIC_Image, MUIA_Frame, MUIV_Frame_ImageButton, MUIA_Image_Spec, MUII_CheckMark,
                                MUIA_Image_FreeVert, TRUE, MUIA_Background, MUII_ButtonBack, MUIA_ShowSelState, FALSE);
  Object* text_ = MUI_NewObject(MUIC_Text, MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax, TRUE, MUIA_Text_Contents, text,
                                MUIA_Text_PreParse, "\033l", MUIA_ShowSelState, FALSE, MUIA_Text_Copy, TRUE);
  Object* group = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Background, NOBACKGROUND, MUIA_InputMode,
                                MUIV_InputMode_Toggle, MUIA_ShowSelState, FALSE, MUIA_CycleChain, 1, MUIA_Group_Child,
                                image, MUIA_Group_Child, text_);
  if (!group) {
    // Our Group.mui adopts its children only once it is made.
    MUI_DisposeObject(image);
    MUI_DisposeObject(text_);
    return nullptr;
  }
  // The box shows the group's state: a tick set by a click, by the program or by the host.
  DoMethod(group, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, image, 3, MUIM_Set, MUIA_Selected, MUIV_TriggerValue);
  // Written on success only; after a NULL return the caller's pointer still has its former value.
  if (labelout) *labelout = text_;
  return group;
}

Object* rowlabel(CONST_STRPTR text, CONST_STRPTR fixwidthtext) { return boldtitle(text, "\033r\033b", fixwidthtext, true); }
Object* columntitle(CONST_STRPTR text, CONST_STRPTR fixwidthtext) {
  return boldtitle(text, "\033c\033w\033b", fixwidthtext, false);
}
Object* righttitle(CONST_STRPTR text, CONST_STRPTR fixwidthtext) {
  return boldtitle(text, "\033r\033w\033b", fixwidthtext, false);
}

Object* tinytext(CONST_STRPTR text) {
  if (!text) return nullptr;
  return MUI_NewObject(MUIC_Text, MUIA_Font, MUIV_Font_Tiny, MUIA_Text_Contents, text);
}

Object* centredlabel(CONST_STRPTR text) { return label(text, MUIO_Label_Centered); }
Object* leftlabel(CONST_STRPTR text) { return label(text, MUIO_Label_LeftAligned); }

// MUIA_Menuitem_CopyStrings makes the item keep its own copy of the title, so the caller's text
// need not outlive the call.
Object* menuitem(CONST_STRPTR title, IPTR userdata) {
  return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, title, MUIA_Menuitem_CopyStrings, TRUE, MUIA_UserData,
                       userdata);
}

// Checkit gives the item a tick and Toggle lets each selection flip it; without Toggle, selecting
// a ticked item would not clear it.
Object* checkmenuitem(CONST_STRPTR title) {
  return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, title, MUIA_Menuitem_CopyStrings, TRUE,
                       MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Toggle, TRUE);
}
