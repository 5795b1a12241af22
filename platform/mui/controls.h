// The gadget classes: Numeric.mui and Slider.mui, String.mui, Cycle.mui, Gauge.mui, Image.mui, and
// MUI_MakeObjectA.
//
// Numeric.mui: MUIA_Numeric_Value is clamped to Min..Max on every set and then change-only (an
// unchanged value notifies nothing); setting Min or Max clamps the value again (notified when it
// moves). Increase/Decrease {n} clamp at the limits. MUIM_Numeric_Stringify {value} returns the
// shown text: Format with "%ld"/"%d"/"%lu" replaced by the value and "%%" by "%" (no other
// conversions: the format is never handed to printf), valid until the next Stringify of the
// object. Subclasses override Stringify; the shown text always comes from it.
// ValueToScale {smin, smax} and ScaleToValue {smin, smax, scale} are rounded linear maps:
//   ValueToScale = smin + ((v - min)(smax - smin) + (max - min)/2) / (max - min); smin when max = min
//   ScaleToValue = min + ((s - smin)(max - min) + (smax - smin)/2) / (smax - smin), clamped;
//                  min when smax = smin
// (integer division truncating toward zero, computed in 64 bits).
// A plain Numeric object (not one of a subclass) shows its Stringify text centred in its box.
// Slider.mui: a Numeric with a track; a left press or a held move sets the value from the pointer
// (ScaleToValue over the inner width or height).
// String.mui: Contents (copied, cut to MaxLen - 1 characters; every set notifies), MaxLen
// (counting the terminator, default 80), Accept/Reject character sets, Integer (the leading
// [-]digits of the contents; setting it writes the number), Acknowledge (every set; Return sets it
// to the contents), BufferPos. Typing edits at the cursor: each accepted character is one set of
// Contents. A click makes the string the window's active object; the window sends typed keys to it.
// A multi-line string (MUIA_String_MultiLine, Textinput.mcc) holds "\n" between its lines: Return
// inserts one (no Acknowledge, and never AdvanceOnCR), backspace at a line's start joins it to the
// one before, cursor up/down move to the line above/below keeping the column where the line is
// long enough (the column is kept over several moves; at the first/last line they do nothing),
// Home/End go to the start/end of the line; it draws one row per line with the cursor on its row,
// scrolled so that the cursor's line shows; it is 1 line high at least, 3 by default.
// Cycle.mui: Entries (NULL-ended texts), Active (change-only, clamped; MUIV_Cycle_Active_Next and
// _Prev wrap). A release on the gadget moves to the next entry.
// Gauge.mui: Current, Max, InfoText ("%ld" becomes Current, as Numeric formats), Horiz, and
// MUIA_Gauge_Font, a font text ("Bitstream Vera Sans/20", copied) that the gauge shows its text in
// and sizes its height by (MUIA_Font, when given as well, wins; a text that does not open gives the
// default font, see area.h).
// Image.mui: Spec (a MUII_* number or "6:n" text), FreeVert/FreeHoriz; a square of the font's
// height showing the built-in image (drawimagespec in text.h; checkmarks and radio buttons show
// MUIA_Selected).
#pragma once

#include <string>

#include "platform/mui/area.h"
#include "platform/mui/mui.h"

constexpr const char* MUIC_Numeric = "Numeric.mui";
constexpr const char* MUIC_Slider = "Slider.mui";
constexpr const char* MUIC_String = "String.mui";
constexpr const char* MUIC_Cycle = "Cycle.mui";
constexpr const char* MUIC_Gauge = "Gauge.mui";
constexpr const char* MUIC_Image = "Image.mui";

constexpr ULONG MUIA_Numeric_Default = 0x804263E8;
constexpr ULONG MUIA_Numeric_Format = 0x804263E9;
constexpr ULONG MUIA_Numeric_Max = 0x8042D78A;
constexpr ULONG MUIA_Numeric_Min = 0x8042E404;
constexpr ULONG MUIA_Numeric_Reverse = 0x8042F2A0;
constexpr ULONG MUIA_Numeric_Value = 0x8042AE3A;
constexpr ULONG MUIM_Numeric_Decrease = 0x80424AD7;      // {amount}
constexpr ULONG MUIM_Numeric_Increase = 0x80426E52;      // {amount}
constexpr ULONG MUIM_Numeric_ScaleToValue = 0x8042032C;  // {smin, smax, scale}
constexpr ULONG MUIM_Numeric_SetDefault = 0x8042AB0A;    // {}
constexpr ULONG MUIM_Numeric_Stringify = 0x80424891;     // {value}: STRPTR
constexpr ULONG MUIM_Numeric_ValueToScale = 0x80423E49;  // {smin, smax}

constexpr ULONG MUIA_Slider_Horiz = 0x8042FAD1;
constexpr ULONG MUIA_Slider_Quiet = 0x80420B26;

constexpr ULONG MUIA_String_Accept = 0x8042E3E1;
constexpr ULONG MUIA_String_Acknowledge = 0x8042026C;
constexpr ULONG MUIA_String_AdvanceOnCR = 0x804226DE;
constexpr ULONG MUIA_String_BufferPos = 0x80428B6C;
constexpr ULONG MUIA_String_Contents = 0x80428FFD;
constexpr ULONG MUIA_String_Integer = 0x80426E8A;
constexpr ULONG MUIA_String_MaxLen = 0x80424984;
constexpr ULONG MUIA_String_Reject = 0x8042179C;
constexpr ULONG MUIA_String_Secret = 0x80428769;
constexpr ULONG MUIA_String_MultiLine = 0x80DF0D01;  // IG (ours): Return starts a new line (Textinput.mcc)

constexpr ULONG MUIA_Cycle_Active = 0x80421788;
constexpr ULONG MUIA_Cycle_Entries = 0x80420629;
constexpr IPTR MUIV_Cycle_Active_Next = IPTR(-1);
constexpr IPTR MUIV_Cycle_Active_Prev = IPTR(-2);

constexpr ULONG MUIA_Gauge_Current = 0x8042F0DD;
constexpr ULONG MUIA_Gauge_Horiz = 0x804232DD;
constexpr ULONG MUIA_Gauge_InfoText = 0x8042BF15;
constexpr ULONG MUIA_Gauge_Max = 0x8042BCDB;
constexpr ULONG MUIA_Gauge_Font = 0x80423FC5;  // IG: a font text

constexpr ULONG MUIA_Image_FreeHoriz = 0x8042DA84;
constexpr ULONG MUIA_Image_FreeVert = 0x8042EA28;
constexpr ULONG MUIA_Image_Spec = 0x804233D5;

// MUI_MakeObjectA types and label flags.
constexpr ULONG MUIO_Label = 1;       // {text, flags}
constexpr ULONG MUIO_Button = 2;      // {text}
constexpr ULONG MUIO_Checkmark = 3;   // {text}
constexpr ULONG MUIO_Cycle = 4;       // {text, entries}
constexpr ULONG MUIO_Slider = 6;      // {text, min, max}
constexpr ULONG MUIO_String = 7;      // {text, maxlen}
constexpr ULONG MUIO_PopButton = 8;   // {image}
constexpr ULONG MUIO_HSpace = 9;      // {space}
constexpr ULONG MUIO_VSpace = 10;     // {space}
constexpr ULONG MUIO_HBar = 11;       // {space}
constexpr ULONG MUIO_VBar = 12;       // {space}
constexpr ULONG MUIO_Label_Centered = 0x800;
constexpr ULONG MUIO_Label_LeftAligned = 0x400;

// An object of a prepared kind, or NULL (unknown type, missing parameters). Labels are Text objects
// (right-aligned unless a flag says otherwise), spaces Rectangles of weight 0 or 1 (space 0) with
// the space as fixed size, buttons relverify Texts with a button frame, pop buttons relverify Images.
Object* MUI_MakeObjectA(ULONG type, IPTR* params);
template <typename... A>
Object* MUI_MakeObject(ULONG type, A... args) {
  IPTR p[] = {platform::boopsidetail::word(args)..., 0};
  return MUI_MakeObjectA(type, p);
}

namespace platform::mui {

// The text a Numeric shows (its Stringify of the current value).
std::string numerictext(Object* numeric);
// Types into a String at its cursor (filtered by Accept/Reject, cut at MaxLen - 1), one Contents
// set per character; "\b" deletes before the cursor. enter() presses Return (Acknowledge).
void type(Object* string, const char* text);
void enter(Object* string);
// The shown text of a gauge (InfoText with the value).
std::string gaugetext(Object* gauge);
// Format with %ld/%d/%lu and %% only (see above).
std::string formatvalue(const char* format, LONG value);

}  // namespace platform::mui
