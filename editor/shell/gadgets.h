// The editor's five small gadget classes. The editor makes them at its creation and deletes them
// with itself (each make call returns NULL when the class cannot be made; each free takes NULL).
//
//   unitstringclass   a NumericString.mcc field that shows a typed value clamped to its range
//                     as soon as Return acknowledges it (MUIM_UNITSTRING_ACKNOWLEDGE)
//   numformatclass    a Slider.mui (or Numericbutton.mui) whose number reads as a word or a zoom
//                     step: MUIA_NUMFORMAT_MODE 0 "Auto" at 0, 1 "Centered" at 0, 2 the zoom
//                     percentage of the step, anything else the plain number
//   patternlistclass  a List.mui of line patterns, each shown by name and a preview strip; its
//                     entries are built from a patternsource (editor/shell/linepatterns.h)
//   brushpreviewclass an Area.mui that shows one brush centred, over MUI's background or a
//                     checkerboard
//   brushentryclass   one brush of the palette: a button group showing the brush's label, with a
//                     context menu of its own (Remove, Clone, Save As ..., Copy to clipboard)
//
// Entries of patternlistclass come from the list's pool and are freed with the list.
#pragma once

#include "editor/canvas/brush.h"
#include "platform/mui/mui.h"

constexpr ULONG MUIM_UNITSTRING_ACKNOWLEDGE = 0x8005A6AA;
constexpr ULONG MUIA_NUMFORMAT_MODE = 0x80050600;
constexpr ULONG MUIA_BRUSHPREVIEW_BRUSH = 0x800E5A9F;
constexpr ULONG MUIA_BRUSHPREVIEW_CHECKER = 0x800E5AA0;
constexpr ULONG MUIA_BRUSHENTRY_BRUSH = 0x800E549F;
constexpr ULONG MUIA_BRUSHENTRY_EDITOR = 0x800E54A0;

constexpr LONG NUMFORMAT_AUTO = 0;
constexpr LONG NUMFORMAT_CENTERED = 1;
constexpr LONG NUMFORMAT_ZOOM = 2;

// The line pattern entry that patternlistclass keeps.
struct brushthumbrecord;
struct patternentry {
  char name[42];               // at most 30 characters
  brushthumbrecord* preview;   // the pattern twice, five times enlarged, or NULL
  char* display;               // "\eA[...]" of the preview, or NULL
  UBYTE pattern[256];
  LONG last;
};

MUI_CustomClass* makeunitstringclass();
// superclass: "Slider.mui" or "Numericbutton.mui" (the same dispatcher serves both).
MUI_CustomClass* makenumformatclass(ClassID superclass);
MUI_CustomClass* makepatternlistclass();
MUI_CustomClass* makebrushpreviewclass();
MUI_CustomClass* makebrushentryclass();
void freegadgetclass(MUI_CustomClass* mcc);
