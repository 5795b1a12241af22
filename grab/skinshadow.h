// Window shadows of the screen's skin, measured from the skin's shadow images.
//
// windowshadowsize fills out[4] = left, top, right, bottom: for each side the window has a shadow
// on, the largest size of its three images (height for top and bottom, width for left and right)
// in the skin drawer, named "WindowShadow" + edge + "Active"/"Borderless" variants + the skin's
// file extension, the most specific name that loads winning. All 0 without a layer, a window,
// a skin, or images; an image that does not load changes nothing.
//
// skinfileext reads the extension from the drawer's "SkinConfig" (the first line whose upper-cased
// text begins with FILEEXTENSION; the value after the first blank or tab at or after its 14th
// character, leading control characters and blanks skipped, line feed and carriage return
// dropped, upper-cased, at most 15 characters). ext (16 bytes) stays empty when the file is
// missing, has no such line, or no blank or tab follows the key.
//
// imagesize: TRUE and the picture's size when the file loads, FALSE and -1, -1 otherwise.
#pragma once

#include "platform/intuition/intuition.h"
#include "platform/layers/layers.h"

constexpr size_t SKINEXTSIZE = 16;

void windowshadowsize(Layer* layer, LONG out[4]);
void skinfileext(CONST_STRPTR skindrawer, STRPTR ext);
BOOL imagesize(CONST_STRPTR path, LONG* width, LONG* height);
