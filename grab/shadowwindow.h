// shadowwindowclass: a Window.mui whose system window can have the skin's drop shadow on all
// four sides and an opacity (the top byte is the level; -1 is fully opaque).
//
// Made for each countdown or result window (makeshadowwindowclass) and deleted after it. Opening
// with the shadow set pushes two methods to the application so that shadow and opacity reach the
// system window right after it opened; setting either while the window is open passes it on.
#pragma once

#include "platform/mui/mui.h"

constexpr ULONG MUIA_SHADOWWINDOW_OPACITY = 0x00044677;  // ISG
constexpr ULONG MUIA_SHADOWWINDOW_SHADOW = 0x00044678;   // IS

MUI_CustomClass* makeshadowwindowclass();  // NULL when it cannot be made
