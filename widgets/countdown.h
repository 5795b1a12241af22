// countdownclass: the big animated number of the countdown window. It shows the current count in
// a large font with a small two-digit number (what is left of the second, in hundredths) to its
// right, fades its white background out as the second runs and lets the previous count zoom out
// and fade while the new one stands.
//
//   MUIA_COUNTDOWN_TEXT (S G): the count text, cut to 5 characters. Each set renders it with the
//     big font into the other of the two count slots, which becomes the current one; the slot
//     before keeps the previous count.
//   MUIM_COUNTDOWN_UPDATE {fade, percent}: fade 0..255 is the previous count's zoom-out, percent
//     0..100 the progress of the second; renders clamp(100 - percent, 0, 99) into the small slot
//     and redraws.
// The fonts ("Bitstream Vera Sans" 63 and 30) are opened at MUIM_Show and closed at MUIM_Hide,
// which also forgets them: a text set while no font is open leaves its slot empty, and an empty
// slot draws nothing.
//
// rendertextargb: renders a text with the big or small font into a slot as a coverage picture
// (black, the coverage in the alpha). No font, an empty text, a size that does not fit or a
// bitmap or slot picture that cannot be had: the slot is left empty (no picture, size 0 x 0).
// openfontspec: "Name/size" (".font" added unless the name holds it; no "/" or one at the very
// start: size 8) opened through diskfont with style and flags 0. NULL for NULL or "", a size of
// 0, below 0 or above what diskfont takes, and a font that does not open. Reads at most 130
// characters of the text; writes nothing but its own copy.
#pragma once

#include <cstdint>

#include "platform/intuition/boopsi.h"

constexpr ULONG MUIA_COUNTDOWN_TEXT = 0x800E5272;
constexpr ULONG MUIM_COUNTDOWN_UPDATE = 0x800E5273;

struct MUIP_COUNTDOWN_UPDATE {
  STACKED ULONG MethodID;
  STACKED LONG fade;
  STACKED LONG percent;
};

struct TextFont;

struct countdowndata {
  char text[6];
  LONG slotwidth[3];
  LONG slotheight[3];
  uint32_t* slotpixels[3];  // 0 and 1 take turns for the count, 2 is the small number
  LONG current;             // the slot of the current count, 0 or 1; starts at 1
  TextFont* bigfont;
  TextFont* smallfont;
  LONG bigopened, smallopened;
  LONG fade;
  double fadefraction;
  LONG percent;
};

constexpr LONG COUNTDOWNSMALLSLOT = 2;
constexpr LONG COUNTDOWNSPECLENGTH = 130;

struct MUI_CustomClass;
MUI_CustomClass* makecountdownclass();
void rendertextargb(countdowndata* d, const char* text, LONG slot, BOOL small);
TextFont* openfontspec(const char* spec);
