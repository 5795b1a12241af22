// prefsliderclass: the settings page's slider, showing its value as "-Off-" for 0 or the number
// (mode 0), as the delay name of its index (mode 1; indexes beyond the eleven names show the
// nearest one), or as a percentage (mode 2). Not made when its 40-character text cannot be had.
#pragma once

#include "platform/intuition/boopsi.h"

struct IClass;

constexpr ULONG MUIA_PREFSLIDER_MODE = 0x80050600;  // I

IPTR prefsliderdispatcher(IClass* cl, Object* obj, Msg msg);
ULONG prefsliderinstancesize();
