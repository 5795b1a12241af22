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
