// Builders of the editor's gadgets.
#include "editor/shell/guibuilders.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/canvas/brush.h"
#include "editor/shell/iconstrip.h"
#include "frame/builders.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "platform/asl/asl.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "widgets/colour.h"
#include "widgets/iconbutton.h"
#include "widgets/press.h"

// Builds the editor's MUI gadgets from tag lists, and keeps the memory that some of them go on
// pointing to. Most builders pass through textobject, iconobject or sliderobject, which add the
// shared tags, then the caller's extras, then TAG_DONE. Icon cells used by later swaps, and inline
// pictures with their texts, come from ownedalloc, which chains each block to an ownedblocks list
// until freeowned releases them together. An owner must therefore outlast the objects built with
// it. Composite builders nest new objects directly as children and rely on MUI to refuse a group
// with a NULL child.
struct ownedblock {
  ownedblock* next;
  alignas(16) unsigned char data[1];
};

// With an owner the result points inside a block, past its link, so it must not be given to
// taskfree; freeowned releases it. Without an owner it is a plain taskalloc block.
void* ownedalloc(ownedblocks* owner, size_t size) {
  if (!owner) return taskalloc(size);
  // The alignment puts data at offset 16, so a request for 10 bytes allocates 26. Using sizeof
  // instead would also count the placeholder byte and its padding.
  auto* b = static_cast<ownedblock*>(taskalloc(offsetof(ownedblock, data) + size));
  if (!b) return nullptr;
  b->next = owner->head;
  owner->head = b;
  return b->data;
}

// Every pointer handed out for this owner is dead afterwards, so objects that still show its cells
// or pictures must be gone first.
void freeowned(ownedblocks* owner) {
  if (!owner) return;
  for (ownedblock* b = owner->head; b;) {
    // The link lies in the block about to be freed, so it is read first.
    ownedblock* next = b->next;
    taskfree(b);
    b = next;
  }
  // The emptied list can be used again, and a second call finds nothing to free.
  owner->head = nullptr;
}

namespace {

// A NULL text becomes an empty one, and font 0 leaves the font tag out, so the object keeps MUI's
// default. With minmax the object is fixed at the size of its text and does not stretch with the
// layout.
Object* textobject(CONST_STRPTR pre, CONST_STRPTR text, LONG font, bool minmax, std::vector<TagItem> extra = {}) {
  std::vector<TagItem> tags = {{MUIA_Text_PreParse, IPTR(pre)}, {MUIA_Text_Contents, IPTR(text ? text : "")}};
  if (font) tags.push_back({MUIA_Font, IPTR(font)});
  if (minmax) {
    tags.push_back({MUIA_Text_SetMin, TRUE});
    tags.push_back({MUIA_Text_SetMax, TRUE});
  }
  tags.insert(tags.end(), extra.begin(), extra.end());
  tags.push_back({TAG_DONE, 0});
  return MUI_NewObjectA(MUIC_Text, tags.data());
}

// A cell record that outlives the button: notifications carry its address for ever.
const iconcell* lastingcell(const argbimage* strip, LONG icon, ownedblocks* owner) {
  // A notification stores just the address of the cell, so a local variable would not do here.
  // Without an owner the cell comes from rtalloc. The result is NULL when memory runs out.
  auto* c = static_cast<iconcell*>(owner ? ownedalloc(owner, sizeof(iconcell)) : rtalloc(sizeof(iconcell)));
  if (c) *c = iconstripcell(strip ? strip->pixels : nullptr, icon);
  return c;
}

Object* iconobject(MUI_CustomClass* cls, const argbimage* strip, LONG icon, bool framed, std::vector<TagItem> extra) {
  if (!cls) return nullptr;
  // This cell lives on the stack and its address is good only until the return, so the class has
  // to take what it needs while the object is being made. Swapped icons use lastingcell instead.
  iconcell cell = iconstripcell(strip ? strip->pixels : nullptr, icon);
  std::vector<TagItem> tags = {{MUIA_InnerLeft, 0},         {MUIA_InnerRight, 0},
                               {MUIA_InnerTop, 0},          {MUIA_InnerBottom, 0},
                               {MUIA_DoubleBuffer, TRUE},   {MUIA_ICONBUTTON_CELL, IPTR(&cell)}};
  if (framed) {
    tags.push_back({MUIA_Frame, IPTR(MUIV_Frame_Button)});
    tags.push_back({MUIA_Background, IPTR(MUII_ButtonBack)});
  } else {
    tags.push_back({MUIA_Frame, IPTR(MUIV_Frame_None)});
    tags.push_back({MUIA_Background, IPTR("")});
  }
  tags.insert(tags.end(), extra.begin(), extra.end());
  tags.push_back({TAG_DONE, 0});
  return NewObjectA(cls->mcc_Class, nullptr, tags.data());
}

// On `attr` becoming `value`, the button shows `icon`.
void swapon(Object* button, ULONG attr, IPTR value, const argbimage* strip, LONG icon, ownedblocks* owner) {
  // Without a button no memory is taken, and without memory for the cell no swap is added: the
  // button then keeps the icon it has.
  const iconcell* cell = button ? lastingcell(strip, icon, owner) : nullptr;
  if (cell) DoMethod(button, MUIM_Notify, attr, value, MUIV_Notify_Self, 3, MUIM_Set, MUIA_ICONBUTTON_CELL, IPTR(cell));
}

Object* sliderobject(LONG min, LONG max, LONG def, std::vector<TagItem> extra = {}) {
  std::vector<TagItem> tags = {{MUIA_Numeric_Min, IPTR(min)}, {MUIA_Numeric_Max, IPTR(max)}, {MUIA_Numeric_Default, IPTR(def)}};
  tags.insert(tags.end(), extra.begin(), extra.end());
  tags.push_back({TAG_DONE, 0});
  return MUI_NewObjectA(MUIC_Slider, tags.data());
}

}  // namespace

// The extra tags come before the children, and the children keep their order. MUI makes no group
// when a child is NULL and disposes of the other children itself, so callers can nest builders and
// check just the outermost result.
Object* makegroup(bool horiz, std::initializer_list<Object*> kids, std::vector<TagItem> extra) {
  std::vector<TagItem> tags = {{MUIA_Group_Horiz, IPTR(horiz)}};
  tags.insert(tags.end(), extra.begin(), extra.end());
  for (Object* k : kids) tags.push_back({MUIA_Group_Child, IPTR(k)});
  tags.push_back({TAG_DONE, 0});
  return MUI_NewObjectA(MUIC_Group, tags.data());
}

Object* centreboldtext(CONST_STRPTR text) { return textobject("\033c\033b", text, MUIV_Font_Tiny, true); }
Object* righttext(CONST_STRPTR text) { return textobject("\033r", text, MUIV_Font_Tiny, true); }
Object* lefttext(CONST_STRPTR text) { return textobject("\033l", text, MUIV_Font_Tiny, true); }
Object* leftboldtext(CONST_STRPTR text) { return textobject("\033l\033b", text, MUIV_Font_Fixed, true); }
// The text starts empty but is as wide as its longest value, so changing numbers do not shift the
// layout. Double buffering keeps frequent updates from flickering.
Object* argbtext() {
  return textobject("\033c", "", MUIV_Font_Fixed, false, {{MUIA_FixWidthTxt, IPTR("255,255,255,255")}, {MUIA_DoubleBuffer, TRUE}});
}
Object* hexcolourtext() {
  return textobject("\033c", "", MUIV_Font_Fixed, false, {{MUIA_FixWidthTxt, IPTR("$00000000")}, {MUIA_DoubleBuffer, TRUE}});
}
// Weight 0 keeps the label from taking spare width. Labels given the same fixwidth text come out
// equally wide, so the gadgets beside them line up.
Object* labeltext(CONST_STRPTR text, CONST_STRPTR fixwidth) {
  std::vector<TagItem> extra = {{MUIA_Weight, 0}};
  if (fixwidth) extra.push_back({MUIA_FixWidthTxt, IPTR(fixwidth)});
  return textobject("\033r", text, 0, false, extra);
}
// A NULL object is ignored and NULL contents clear the text.
void settext(Object* text, CONST_STRPTR contents) {
  if (text) SetAttrs(text, MUIA_NoNotify, TRUE, MUIA_Text_Contents, IPTR(contents ? contents : ""), TAG_DONE);
}

Object* iconbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icon, LONG inputmode, LONG rmbmode) {
  return iconobject(cls, strip, icon, true, {{MUIA_InputMode, IPTR(inputmode)}, {MUIA_PRESS_RMBMODE, IPTR(rmbmode)}});
}
Object* plainiconbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icon, LONG inputmode, LONG rmbmode) {
  return iconobject(cls, strip, icon, false, {{MUIA_InputMode, IPTR(inputmode)}, {MUIA_PRESS_RMBMODE, IPTR(rmbmode)}});
}
// Immediate mode selects the button at the press and never deselects it by a click; the radio rule
// set up in buildpalettes has to do that.
Object* toolbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icon, LONG tool, LONG filled, LONG rmbmode) {
  return iconobject(cls, strip, icon, true,
                    {{MUIA_InputMode, IPTR(MUIV_InputMode_Immediate)}, {MUIA_ICONBUTTON_TOOL, IPTR(tool)},
                     {MUIA_ICONBUTTON_FILLED, IPTR(filled)}, {MUIA_PRESS_RMBMODE, IPTR(rmbmode)}});
}
Object* arrowtoolbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icona, LONG iconb, LONG tool, LONG filled,
                        ownedblocks* owner) {
  Object* b = iconobject(cls, strip, icona, true,
                         {{MUIA_InputMode, IPTR(MUIV_InputMode_Immediate)}, {MUIA_ICONBUTTON_TOOL, IPTR(tool)},
                          {MUIA_ICONBUTTON_FILLED, IPTR(filled)}, {MUIA_PRESS_RMBMODE, IPTR(PRESSMODE_TOGGLE)},
                          {MUIA_PRESS_LMBMODE, IPTR(PRESSMODE_TOGGLE)}, {MUIA_PRESS_LMBENABLE, TRUE}});
  // With filled 1, a press state of 0 shows icona and 1 shows iconb; with filled 0 it is the other
  // way round. As wireeditor sets FILLED to the opposite of the press state, icona always goes
  // with the starting filled value. This needs filled to be 0 or 1.
  swapon(b, MUIA_PRESS_LMB, IPTR(1 - filled), strip, icona, owner);
  swapon(b, MUIA_PRESS_LMB, IPTR(filled), strip, iconb, owner);
  return b;
}
Object* filltoolbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icona, LONG iconb, LONG tool,
                       ownedblocks* owner) {
  Object* b = iconobject(cls, strip, icona, true,
                         {{MUIA_InputMode, IPTR(MUIV_InputMode_Immediate)}, {MUIA_ICONBUTTON_TOOL, IPTR(tool)},
                          {MUIA_ICONBUTTON_FILLED, 1}, {MUIA_PRESS_RMBMODE, IPTR(PRESSMODE_HOLD)},
                          {MUIA_PRESS_LMBMODE, IPTR(PRESSMODE_TOGGLE)}, {MUIA_PRESS_LMBENABLE, TRUE}});
  // The arrow button's rule with filled fixed at 1: press state FALSE means filled and icona, TRUE
  // means unfilled and iconb. The right button is in hold mode here, not toggle.
  swapon(b, MUIA_PRESS_LMB, FALSE, strip, icona, owner);
  swapon(b, MUIA_PRESS_LMB, TRUE, strip, iconb, owner);
  return b;
}
Object* grabbrushbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icona, LONG iconb, LONG rmbmode,
                        ownedblocks* owner) {
  Object* b = iconobject(cls, strip, icona, true,
                         {{MUIA_InputMode, IPTR(MUIV_InputMode_Toggle)}, {MUIA_PRESS_RMBMODE, IPTR(rmbmode)}});
  // The icon follows the right button's state, while the left button toggles MUIA_Selected; the
  // two are independent, so the picture does not tell whether the button is selected.
  swapon(b, MUIA_PRESS_RMB, FALSE, strip, icona, owner);
  swapon(b, MUIA_PRESS_RMB, TRUE, strip, iconb, owner);
  return b;
}

STRPTR iconimagetext(const argbimage* strip, LONG icon, CONST_STRPTR prefix, CONST_STRPTR suffix, LONG insetx,
                     LONG insety, ownedblocks* owner) {
  // The inset is cut from both sides: an inset of 2 makes the picture 4 pixels narrower than the
  // cell.
  const LONG w = ICONCELLSIZE - 2 * insetx, h = ICONCELLSIZE - 2 * insety;
  auto copysuffix = [&]() -> STRPTR {
    if (!suffix) return nullptr;
    auto* s = static_cast<STRPTR>(ownedalloc(owner, std::strlen(suffix) + 1));
    if (s) std::strcpy(s, suffix);
    return s;
  };
  // Without a usable strip, or with insets that leave no pixel, the text is the bare suffix,
  // without prefix or picture, or NULL when there is no suffix.
  if (!strip || !strip->pixels || w < 1 || h < 1) return copysuffix();
  // The spare row and column plus 20 bytes make room for the record's header. At 20 x 20 this is
  // 21 * 4 * 21 + 20 = 1784 bytes, of which the pixels take 1600; even at 1 x 1 there are 32 bytes
  // beyond the single pixel.
  auto* t = static_cast<brushthumbrecord*>(ownedalloc(owner, size_t(w + 1) * 4 * size_t(h + 1) + 20));
  if (!t) return copysuffix();
  t->width = w;
  t->height = h;
  // Cells are numbered along the rows: icon ICONSTRIPCOLUMNS is column 0 of row 1. The number must
  // name a cell inside the strip, since the copy below reads straight from this position.
  const LONG cx = ICONCELLSIZE * (icon % ICONSTRIPCOLUMNS) + insetx, cy = ICONCELLSIZE * (icon / ICONSTRIPCOLUMNS) + insety;
  // Copied row by row because the strides differ: a strip row is strip->width pixels long, while
  // the picture's rows are packed at w pixels of 4 bytes.
  for (LONG y = 0; y < h; ++y)
    std::memcpy(t->pixels + size_t(y) * w, strip->pixels + size_t(cy + y) * strip->width + cx, size_t(w) * 4);
  // The 2 for a missing prefix is the length of the default "\033c". The 32 covers the picture
  // code, which takes 12 characters with an eight-digit address and 20 with sixteen digits. A
  // suffix adds its length, the space before it and one spare.
  const size_t capacity = 32 + (suffix ? std::strlen(suffix) + 2 : 0) + (prefix ? std::strlen(prefix) : 2);
  auto* s = static_cast<STRPTR>(ownedalloc(owner, capacity + 1));
  if (!s) {
    // Without an owner t is the start of its own block and can be freed here; with one it points
    // inside a block that is still on the owner's list.
    if (!owner) taskfree(t);  // an owner frees its blocks itself
    return nullptr;
  }
  // The text holds the picture's address in hex, not its pixels, so the picture must live as long
  // as any object shows this text or a copy of it.
  std::snprintf(s, capacity + 1, "%s\033A[%08lx]%s%s", prefix ? prefix : "\033c",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)), suffix ? " " : "", suffix ? suffix : "");
  return s;
}

// Acts as a button without a frame, reporting a click when the mouse is released over it. MUI
// copies the text itself, but the picture it names still belongs to the owner.
Object* icontext(const argbimage* strip, LONG icon, LONG insetx, LONG insety, ownedblocks* owner) {
  return MUI_NewObject(MUIC_Text, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                       MUIA_Frame, MUIV_Frame_None, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Text_SetMin, TRUE,
                       MUIA_Text_SetMax, TRUE, MUIA_Text_Contents,
                       IPTR(iconimagetext(strip, icon, nullptr, nullptr, insetx, insety, owner)), TAG_DONE);
}

Object* icontextpair(const argbimage* strip, LONG iconoff, LONG iconon, LONG insetx, LONG insety, ownedblocks* owner) {
  // The pages take no input themselves, so a click anywhere on the picture reaches the surrounding
  // group.
  auto page = [&](LONG icon) {
    return MUI_NewObject(MUIC_Text, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                         MUIA_Frame, MUIV_Frame_None, MUIA_InputMode, MUIV_InputMode_None, MUIA_ShowSelState, FALSE,
                         MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax, TRUE, MUIA_Text_Contents,
                         IPTR(iconimagetext(strip, icon, nullptr, nullptr, insetx, insety, owner)), TAG_DONE);
  };
  // The order of the children matters: page 0 must be the off icon and page 1 the on icon. The
  // selected look is switched off because the change of picture already shows the state.
  Object* g = MUI_NewObject(MUIC_Group, MUIA_Group_PageMode, TRUE, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop,
                            0, MUIA_InnerBottom, 0, MUIA_Frame, MUIV_Frame_None, MUIA_InputMode, MUIV_InputMode_Toggle,
                            MUIA_ShowSelState, FALSE, MUIA_Group_Child, IPTR(page(iconoff)), MUIA_Group_Child,
                            IPTR(page(iconon)), TAG_DONE);
  // MUIA_Selected doubles as the page number: FALSE is page 0, TRUE is page 1.
  if (g) DoMethod(g, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, MUIA_Group_ActivePage,
                  MUIV_TriggerValue);
  return g;
}

Object* brushlabelbutton(const brushrecord* brush) {
  // The text is fixed at its own size, and the stretching spaces around it, left and right here
  // and above and below in the outer group, keep it centred however large the button grows. A NULL
  // brush gives an empty label.
  Object* text = MUI_NewObject(MUIC_Text, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                               MUIA_Text_PreParse, IPTR("\033c"), MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax, TRUE,
                               MUIA_Text_Contents, IPTR(brush ? brush->label : ""), TAG_DONE);
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child,
                              IPTR(MUI_MakeObject(MUIO_HSpace, 0)), MUIA_Group_Child, IPTR(text), MUIA_Group_Child,
                              IPTR(MUI_MakeObject(MUIO_HSpace, 0)), TAG_DONE);
  return MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, MUIA_Frame, MUIV_Frame_Button, MUIA_Background,
                       MUII_ButtonBack, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Group_Child,
                       IPTR(MUI_MakeObject(MUIO_VSpace, 0)), MUIA_Group_Child, IPTR(row), MUIA_Group_Child,
                       IPTR(MUI_MakeObject(MUIO_VSpace, 0)), TAG_DONE);
}

Object* slidergadget(LONG min, LONG max, LONG def) { return sliderobject(min, max, def); }
Object* newslider(LONG min, LONG max, LONG def) { return sliderobject(min, max, def); }
Object* tinyslider(LONG min, LONG max, LONG def) { return sliderobject(min, max, def, {{MUIA_Font, IPTR(MUIV_Font_Tiny)}}); }

namespace {
Object* sliderwithbar(LONG min, LONG max, LONG def, CONST_STRPTR format, LONG barmin, LONG barmax, LONG bardef,
                      Object** out) {
  globalblock* g = currentglobal();
  // The slider has no frame of its own because the group below draws one around slider and bar, so
  // they look like one gadget.
  Object* slider = sliderobject(min, max, def, {{MUIA_Frame, IPTR(MUIV_Frame_None)}, {MUIA_Numeric_Format, IPTR(format)}});
  Object* bar = g && g->opacitybarclass
                    ? NewObject(g->opacitybarclass->mcc_Class, nullptr, MUIA_FillArea, FALSE, MUIA_FixHeight, 3,
                                MUIA_Numeric_Min, barmin, MUIA_Numeric_Max, barmax, MUIA_Numeric_Default, bardef,
                                MUIA_Numeric_Value, bardef, TAG_DONE)
                    : nullptr;
  // The link runs one way, from slider to bar, and silently. The value is copied unscaled, so the
  // bar's range must contain the slider's.
  if (slider && bar)
    DoMethod(slider, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, IPTR(bar), 3, MUIM_NoNotifySet,
             MUIA_Numeric_Value, MUIV_TriggerValue);
  if (out) *out = slider;
  return MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, MUIA_Frame, MUIV_Frame_Slider, MUIA_Background,
                       MUII_SliderBack, MUIA_Group_Child, IPTR(slider), MUIA_Group_Child, IPTR(bar), TAG_DONE);
}
}  // namespace

// Slider and bar share one range, so the bar is empty at min and full at max.
Object* valueslider(LONG min, LONG max, LONG def, Object** out) {
  return sliderwithbar(min, max, def, "\033o%ld", min, max, def, out);
}
// The slider starts at 1 but the bar's range starts at 0, so 1 % still shows as one hundredth of
// the bar; with a range from 1 it would look empty.
Object* percentslider(Object** out) { return sliderwithbar(1, 100, 100, "\033o%ld%%", 0, 100, 100, out); }

Object* numentryrow(MUI_CustomClass* unitclass, Object** out, CONST_STRPTR unit, LONG value, LONG min, LONG max) {
  // A minus sign is accepted only when min is negative. MUIA_String_MaxLen counts the closing zero
  // byte, so 5 allows four typed characters: 9999 or -999.
  Object* field = unitclass ? NewObject(unitclass->mcc_Class, nullptr, MUIA_Background, IPTR(""), MUIA_Frame,
                                        MUIV_Frame_None, MUIA_CycleChain, TRUE, MUIA_String_Accept,
                                        IPTR(min < 0 ? "-0123456879" : "0123456879"), MUIA_Numeric_Min, min,
                                        MUIA_Numeric_Max, max, MUIA_Numeric_Default, value, MUIA_Numeric_Value, value,
                                        MUIA_String_MaxLen, 5, TAG_DONE)
                            : nullptr;
  if (field && value == 0) {  // shows "0" at once
    // Going to max first makes the second call a real change from max to 0. That works only when
    // max is not 0 itself. Neither step is notified.
    SetAttrs(field, MUIA_NoNotify, TRUE, MUIA_Numeric_Value, max, TAG_DONE);
    SetAttrs(field, MUIA_NoNotify, TRUE, MUIA_Numeric_Value, 0, TAG_DONE);
  }
  Object* up = textbutton("\033I[6:11]");
  Object* down = textbutton("\033I[6:12]");
  // MUIA_Timer triggers at the press and then repeatedly while the button is held, so a click is
  // one step and holding keeps counting.
  if (field && up) DoMethod(up, MUIM_Notify, MUIA_Timer, MUIV_EveryTime, IPTR(field), 2, MUIM_Numeric_Increase, 1);
  if (field && down) DoMethod(down, MUIM_Notify, MUIA_Timer, MUIV_EveryTime, IPTR(field), 2, MUIM_Numeric_Decrease, 1);
  // Weight 1 against the unit text's 0 gives the spare width to the field. Without a unit class
  // the field is NULL, so this group fails and with it the whole row.
  Object* inner = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Weight, 1,
                                MUIA_Group_Child, IPTR(field), TAG_DONE);
  Object* unittext = MUI_NewObject(MUIC_Text, MUIA_Weight, 0, MUIA_Background, IPTR(""), MUIA_Frame, MUIV_Frame_None,
                                   MUIA_Text_Contents, IPTR(unit ? unit : ""), MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax,
                                   TRUE, TAG_DONE);
  if (out) *out = field;
  return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Background, MUII_TextBack,
                       MUIA_Frame, MUIV_Frame_Slider, MUIA_Group_Child, IPTR(inner), MUIA_Group_Child,
                       IPTR(hspacefixed(3)), MUIA_Group_Child, IPTR(unittext), MUIA_Group_Child, IPTR(hspacefixed(3)),
                       MUIA_Group_Child, IPTR(up), MUIA_Group_Child, IPTR(down), TAG_DONE);
}

Object* fontfield(CONST_STRPTR font, Object** out) {
  // Static because the requester opens when the user clicks the button, long after this call has
  // returned; a local array would be gone by then. The nullptr ends the list.
  static CONST_STRPTR const modes[] = {"", nullptr};
  Object* pop = MUI_NewObject(MUIC_Popasl, MUIA_Popstring_String, IPTR(stringgadget(font, 128)), MUIA_Popstring_Button,
                              IPTR(MUI_MakeObject(MUIO_PopButton, MUII_PopUp)), MUIA_Popasl_Type, ASL_FontRequest,
                              0x8008002E, 0, 0x8008002D, 0, 0x8008002C, 0, 0x8008002F, 1, 0x80080015, IPTR(modes),
                              MUIA_Popobject_Volatile, FALSE, TAG_DONE);
  if (out) *out = pop;
  return pop;
}

Object* colourfield(CONST_STRPTR fixwidth) {
  globalblock* g = currentglobal();
  // The popup class comes from the global block; without either there is no field, and a group
  // given this NULL as a child is not made.
  if (!g || !g->colourpopupclass) return nullptr;
  // A NULL fixwidth leaves the tag out altogether, so the class uses its own width.
  return fixwidth ? NewObject(g->colourpopupclass->mcc_Class, nullptr, MUIA_FixWidthTxt, IPTR(fixwidth), TAG_DONE)
                  : NewObject(g->colourpopupclass->mcc_Class, nullptr, TAG_DONE);
}
