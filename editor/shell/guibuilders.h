// Builders of the editor's gadgets: texts, icon buttons from the icon strip, sliders and
// numeric entries, the font field and colour fields, with the editor's fixed look.
//
// Each returns the new object (or, for iconimagetext, a text) and NULL when MUI cannot make it.
// Icon builders take the editor's iconbuttonclass and its decoded icon strip (1464 x 48). The
// records that must outlive the call (the cells that icon swaps carry, inline icon pictures and
// their texts) go into the caller's ownedblocks, freed with it (the editor frees its own at its
// disposal, so previews opened one after another do not pile them up); without one they live as
// long as the opening.
#pragma once

#include <initializer_list>
#include <vector>

#include "imaging/argbimage.h"
#include "platform/mui/mui.h"

struct brushrecord;
struct MUI_CustomClass;

// Blocks that live as long as their owner; freeowned frees them all.
struct ownedblock;
struct ownedblocks {
  ownedblock* head = nullptr;
};
void* ownedalloc(ownedblocks* owner, size_t size);  // cleared; NULL without memory
void freeowned(ownedblocks* owner);

// ---- groups ----
// A group of the children in order (a row when horiz), with extra tags first.
Object* makegroup(bool horiz, std::initializer_list<Object*> kids, std::vector<TagItem> extra = {});

// ---- texts ----
Object* centreboldtext(CONST_STRPTR text);  // "\ec\eb", tiny font
Object* righttext(CONST_STRPTR text);       // "\er", tiny font
Object* lefttext(CONST_STRPTR text);        // "\el", tiny font
Object* leftboldtext(CONST_STRPTR text);    // "\el\eb", fixed font
Object* argbtext();                          // "255,255,255,255" wide, fixed font
Object* hexcolourtext();                     // "$00000000" wide, fixed font
Object* labeltext(CONST_STRPTR text, CONST_STRPTR fixwidth);  // "\er", weight 0
void settext(Object* text, CONST_STRPTR contents);           // without notification

// ---- icons ----
Object* iconbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icon, LONG inputmode, LONG rmbmode);
Object* plainiconbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icon, LONG inputmode, LONG rmbmode);
Object* toolbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icon, LONG tool, LONG filled, LONG rmbmode);
Object* arrowtoolbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icona, LONG iconb, LONG tool, LONG filled,
                        ownedblocks* owner = nullptr);
Object* filltoolbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icona, LONG iconb, LONG tool,
                       ownedblocks* owner = nullptr);
Object* grabbrushbutton(MUI_CustomClass* cls, const argbimage* strip, LONG icona, LONG iconb, LONG rmbmode,
                        ownedblocks* owner = nullptr);
// "prefix\eA[address] suffix": the cell shrunk by the insets as an inline picture. From the
// owner (or the opening); NULL without memory (then a copy of the suffix, when there is one).
STRPTR iconimagetext(const argbimage* strip, LONG icon, CONST_STRPTR prefix, CONST_STRPTR suffix, LONG insetx,
                     LONG insety, ownedblocks* owner = nullptr);
Object* icontext(const argbimage* strip, LONG icon, LONG insetx, LONG insety, ownedblocks* owner = nullptr);
Object* icontextpair(const argbimage* strip, LONG iconoff, LONG iconon, LONG insetx, LONG insety,
                     ownedblocks* owner = nullptr);
Object* brushlabelbutton(const brushrecord* brush);

// ---- numbers ----
Object* slidergadget(LONG min, LONG max, LONG def);
Object* newslider(LONG min, LONG max, LONG def);
Object* tinyslider(LONG min, LONG max, LONG def);
// A slider with an opacity bar under it; the slider is stored through out.
Object* valueslider(LONG min, LONG max, LONG def, Object** out);
Object* percentslider(Object** out);  // 1..100 %, default 100
// A unit field with the unit's text and two repeat buttons; the field through out.
Object* numentryrow(MUI_CustomClass* unitclass, Object** out, CONST_STRPTR unit, LONG value, LONG min, LONG max);

// ---- others ----
Object* fontfield(CONST_STRPTR font, Object** out);  // a Popasl font field; the pop object through out
Object* colourfield(CONST_STRPTR fixwidth);
