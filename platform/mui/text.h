// Text.mui and the text escape engine.
//
// A text object shows MUIA_Text_PreParse followed by MUIA_Text_Contents (both copied). The escape
// engine reads ESC (\033, written "\e") sequences:
//   \el \ec \er   left, centred, right alignment of this line and the following ones (default left)
//   \eb \ei \eu   bold, italic, underlined on;  \en  back to plain (styles, colours and effects)
//   \eP[rrggbb] \eP[aarrggbb]  the text colour (six digits: opaque)
//   \ep[rrggbb] \ep[aarrggbb]  the second colour: the colour of the effects below (it shows only
//                 with an effect; without \ep an outline is white and a shadow dark grey)
//   \et \es \eB   effects, until \en: \et an outline (the text drawn in the second colour one pixel
//                 around every glyph, then the text over it: 2 pixels wider); \es a shadow (the
//                 text in the second colour one pixel right and down: 1 pixel wider); \eB a bold
//                 shadow, two pixels deep (2 pixels wider). Disabled texts draw no effects.
//   \eI[spec]     an inline image ("6:n" built-in image n, see drawimagespec), a square of the
//                 font's height
//   \eA[hex]      an inline picture: the address of a record {w, h, 0, 0, w*h ARGB words}, drawn
//                 with its alpha over what is behind it; records wider or taller than 4096 draw nothing
//   \e-           the rest of the text is shown as it stands (no more escapes)
//   \e0..\e9, \ew, \eo and any other single character: parsed and ignored
// "\n" starts a new line. Malformed brackets (no "]") end the text there.
// Sizes: the widest line by the number of lines of the font (bold adds one pixel per run);
// MUIA_Text_SetMin TRUE (default) makes that width the minimum, SetMax TRUE the maximum
// (default FALSE: stretchable); the height is fixed unless SetVMax is FALSE. The text block is
// drawn centred vertically in the inner box.
#pragma once

#include <string>
#include <vector>

#include "platform/mui/area.h"

constexpr const char* MUIC_Text = "Text.mui";

constexpr ULONG MUIA_Text_Contents = 0x8042F8DC;  // ISG: every set notifies
constexpr ULONG MUIA_Text_HiChar = 0x804218FF;    // I: stored
constexpr ULONG MUIA_Text_PreParse = 0x8042566D;  // ISG
constexpr ULONG MUIA_Text_SetMax = 0x80424D0A;    // I
constexpr ULONG MUIA_Text_SetMin = 0x80424E10;    // I
constexpr ULONG MUIA_Text_SetVMax = 0x80420D8B;   // I
constexpr ULONG MUIA_Text_Copy = 0x80427727;      // I: accepted; the text is always copied

namespace platform::mui {

enum class textalign { left, centre, right };
enum class texteffect { none, outline, shadow, boldshadow };

struct textrun {
  std::string text;
  bool bold = false, italic = false, underline = false;
  ULONG colour = 0;         // 0: the default text colour
  ULONG colour2 = 0;        // \ep: the effect colour (0: the effect's default)
  texteffect effect = texteffect::none;
  std::string image;        // \eI[...] spec ("" when the run is text)
  IPTR picture = 0;         // \eA[...] address (0 when none)
};

struct textline {
  textalign align = textalign::left;
  std::vector<textrun> runs;
  std::string plain() const;
};

// Parses a text with escapes into lines of runs (see above).
std::vector<textline> parsetext(const char* s);
// The text as shown: escapes removed, lines joined with "\n" (images and pictures leave nothing).
std::string plaintext(const char* s);
// What a text object shows, resolved (PreParse and Contents), and raw.
std::string shownplain(Object* text);
std::string shownraw(Object* text);
// The inline images and pictures a text object shows, in order (runs with image or picture set).
std::vector<textrun> shownpictures(Object* text);

// Image specs: the number of "6:n" or "n" (0 for NULL), and the drawing of built-in image n into a
// box (the look Image.mui, \eI, Cycle and Radio share). The built-in images are vector glyphs in a
// square of the box's smaller side (at most 1024 pixels), centred, in the look's pens: 11 to 14
// arrows up, down, left and right (filled triangles; down and right are the exact mirror images of
// up and left in the same box), 15 the checkmark (a recessed white well, ticked when selected),
// 16 the radio button (a recessed ring, a dot when selected), 17 the cycle mark (an open ring with
// an arrowhead), 18 the pop-up button (a triangle over a bar), 19 pop file (a page with a folded
// corner), 20 pop drawer (a folder), 39 the pop-up arrow (a chevron pointing down). Any other
// number draws a plain raised bevel.
LONG imagespecnumber(const char* spec);
bool isbuiltinimage(LONG spec);
// ghost: a disabled object's look, the marks in the ghost pen instead of the text pen.
void drawimagespec(RastPort* rp, LONG spec, LONG l, LONG t, LONG w, LONG h, bool selected, bool ghost = false);

}  // namespace platform::mui
