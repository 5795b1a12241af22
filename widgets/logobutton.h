// The picture button of the settings page and of the preview's information window: a plain
// Bodychunk.mui button (no class of ours) showing the module's badge, 62 x 31 pixels in 32
// colours (colour 1 transparent), relverify. Its owner attaches MUIA_Pressed FALSE to what it
// does (the settings page opens KESTRELWEBPAGE through openurl). NULL when MUI cannot make it.
#pragma once

#include "platform/intuition/boopsi.h"

// The module's web page: the one place the address is set.
constexpr const char* KESTRELWEBPAGE = "https://kestrel.example.org/";

constexpr LONG LOGOWIDTH = 62;
constexpr LONG LOGOHEIGHT = 31;
constexpr LONG LOGODEPTH = 5;

Object* makelogobutton();

// The badge's colour number at (x, y) (for tests).
LONG logopen(LONG x, LONG y);
