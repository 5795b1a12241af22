// diskfont.library: fonts from disk by name and size, on top of graphics' FreeType font core.
//
// OpenDiskFont takes a TextAttr whose ta_Name is "Family.font" or "Family" (a trailing " Bold" or
// " Italic" in the family asks for that style, so "Lux Bold.font" is the bold face of "Lux"), a
// ta_YSize of 1..1000 pixels and an FSF_ style. Splitting a "Family/size" text is the caller's job.
// Families are found through fontconfig; a family the system does not know gives NULL (there is no
// fallback to another face), and so do NULL, an empty name, size 0 or a size above 1000 (the caller
// may double a user's size for anti-aliasing: the cap keeps that from reaching the engine).
// A few family names of the desktop are aliases of installed families (see setfontalias); tf_Name
// is then the installed family's. A name holding "/" fails: splitting off a size is the caller's job.
// Every success opens the font once more (tf_Accessors); close with CloseFont. Thread-safe.
// Metrics: tf_YSize is the size asked for, tf_Baseline the baseline row, TextLength the sum of the
// advances (graphics.h). The built-in library "diskfont.library" (version 50) is what OpenLibrary
// finds; tests may make it absent like any library.
#pragma once

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"

TextFont* OpenDiskFont(const TextAttr* ta);

namespace platform {

constexpr UWORD maxfontsize = 1000;

// Maps a family name (case-insensitive, without ".font") to an installed family; an empty target
// removes the alias. The defaults come back at every boot.
void setfontalias(const char* family, const char* target);

}  // namespace platform
