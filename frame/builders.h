// Builders for the small MUI objects every window repeats: fillers, bars, labels, buttons,
// string and numeric fields, checkmarks with their label, menu items.
//
// Each builder makes one object with a fixed attribute set and returns it, or NULL when MUI cannot
// make it (an unknown class, no memory, a NULL text where a text is needed). The caller adds it to
// a group, which then owns it. The builders keep their tag lists on the stack and touch no shared
// state, so any task may build windows at the same time.
//
// checklabel is a horizontal toggle group of a checkmark image and a text label: clicking the text
// ticks the box. It stores the label object at `label` when that is given and the group was made;
// a child MUI cannot make is left out and the group is still made.
// centredlabel and leftlabel are MUI's standard labels (MUI_MakeObjectA, MUIO_Label).
#pragma once

#include "platform/mui/mui.h"

struct MUI_CustomClass;

Object* space(LONG weight);         // an empty filler
Object* space2(LONG weight);        // a filler with a horizontal bar line
Object* vbar(LONG weight);          // a vertical bar line
Object* vspacefixed(LONG height);   // a fixed-height gap
Object* hspacefixed(LONG width);    // a fixed-width gap
Object* spacerfixtext(CONST_STRPTR text);  // an invisible box as wide as the text
Object* framedtextbutton(CONST_STRPTR text, LONG weight);
Object* textbutton(CONST_STRPTR text);     // a frameless, backgroundless text button
Object* stringgadget(CONST_STRPTR contents, LONG maxlen);
Object* numstringfield(MUI_CustomClass* mcc, LONG value, LONG min, LONG max);
Object* checklabel(CONST_STRPTR text, Object** label);
Object* rowlabel(CONST_STRPTR text, CONST_STRPTR fixwidthtext);     // right-aligned, bold
Object* columntitle(CONST_STRPTR text, CONST_STRPTR fixwidthtext);  // centred, bold
Object* righttitle(CONST_STRPTR text, CONST_STRPTR fixwidthtext);   // right-aligned, bold
Object* tinytext(CONST_STRPTR text);
Object* centredlabel(CONST_STRPTR text);
Object* leftlabel(CONST_STRPTR text);
Object* menuitem(CONST_STRPTR title, IPTR userdata);
Object* checkmenuitem(CONST_STRPTR title);

// MUI IDs of the classes above that our MUI headers do not carry yet (String, Numeric, Image,
// Menuitem, the label maker); they are MUI's own numbers.
namespace builderids {
constexpr ULONG MUIA_String_Accept = 0x8042E3E1;
constexpr ULONG MUIA_String_Contents = 0x80428FFD;
constexpr ULONG MUIA_String_MaxLen = 0x80424984;
constexpr ULONG MUIA_Numeric_Max = 0x8042D78A;
constexpr ULONG MUIA_Numeric_Min = 0x8042E404;
constexpr ULONG MUIA_Numeric_Value = 0x8042AE3A;
constexpr ULONG MUIA_Image_FreeVert = 0x8042EA28;
constexpr ULONG MUIA_Image_Spec = 0x804233D5;
constexpr ULONG MUIA_Menuitem_Checkit = 0x8042BC18;
constexpr ULONG MUIA_Menuitem_CopyStrings = 0x8042DC1B;
constexpr ULONG MUIA_Menuitem_Title = 0x804218BE;
constexpr ULONG MUIA_Menuitem_Toggle = 0x80424D5C;
constexpr ULONG MUIO_Label = 1;
constexpr ULONG MUIO_Label_LeftAligned = 0x400;
constexpr ULONG MUIO_Label_Centered = 0x800;
}  // namespace builderids
