// The screenbar host protocol: the IDs a bar module's class answers and the messages the host
// sends it. A module hands the host one class (its external-class query, selector 0); the host
// makes one object of it per bar, places it in the screen's title bar and talks to it only
// through these IDs, MUI's own methods (Setup .. Cleanup) and the configuration items of
// MUIM_GetConfigItem / MUIM_UpdateConfig (platform/mui/application.h).
//
// The bar signal: the host task owns one signal bit for all bars. Each bar's screen answers it as
// SA_SCREENBARSIGNAL (a bit number, not a mask; intuition.h); the module hangs its ports on that
// bit and the host sends MUIM_SCREENBAR_SIGNAL to every bar object when the bit arrives.
//
// MENUOPEN and MENUCLOSED are sent by the button to itself around its pop-up menu. Our host does
// not lock the bar for them: they reach Area, which ignores them; tests observe them through a
// subclass of their own.
#pragma once

#include "platform/exec/types.h"
#include "platform/intuition/boopsi.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"

// ---- attributes the host gets from a bar object ----------------------------------------------
constexpr ULONG MUIA_SCREENBAR_NAME = 0xFECF0BBA;       // G: the display name (the host copies it)
constexpr ULONG MUIA_SCREENBAR_PREFSIMAGE = 0xFECF0BBB; // G: a new picture object; the host disposes it

// ---- methods ---------------------------------------------------------------------------------
constexpr ULONG MUIM_SCREENBAR_SETTINGSPAGE = 0xFECF0BCC;    // host -> bar {id}: the page's root or NULL
constexpr ULONG MUIM_SCREENBAR_ISSETTING = 0xFECF0BCD;       // host -> bar {cfgid}: -1 known, 0 not
constexpr ULONG MUIM_SCREENBAR_SETTINGDEFAULT = 0xFECF0BCE;  // host -> bar {cfgid}: number or text, else 0
constexpr ULONG MUIM_SCREENBAR_MENUOPEN = 0xFECF0BD0;        // bar -> itself, before its menu opens
constexpr ULONG MUIM_SCREENBAR_MENUCLOSED = 0xFECF0BD1;      // bar -> itself, after its menu closed
constexpr ULONG MUIM_SCREENBAR_SIGNAL = 0xFECF0BD2;          // host -> every bar {id}: the bar signal came; 0
constexpr ULONG MUIM_SCREENBAR_SETTINGCHANGED = MUIM_UpdateConfig;  // host -> every bar {cfgid}

// The host's number of the bar a message concerns travels as its id word.
struct MUIP_Screenbar_SettingsPage {
  STACKED ULONG MethodID;
  STACKED IPTR id;
};
struct MUIP_Screenbar_Signal {
  STACKED ULONG MethodID;
  STACKED IPTR id;
};
struct MUIP_Screenbar_IsSetting {
  STACKED ULONG MethodID;
  STACKED ULONG cfgid;
};
struct MUIP_Screenbar_SettingDefault {
  STACKED ULONG MethodID;
  STACKED ULONG cfgid;
};
struct MUIP_Screenbar_SettingChanged {
  STACKED ULONG MethodID;
  STACKED ULONG cfgid;
};
// The menu messages carry nothing but their ID.
struct MUIP_Screenbar_Menu {
  STACKED ULONG MethodID;
};
struct MUIP_GetConfigItem {
  STACKED ULONG MethodID;
  STACKED ULONG cfgid;
  STACKED IPTR* storage;
};
