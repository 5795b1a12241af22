// The screenbar module, as the frame and the host's protocol see it. One include for the lot.
//
// Button     sbarclass (sbarclass.h): the host's button object; its instance sbarinstance
//            (sbarinstance.h) holds the settings, the grab job, the menu, ports and broker.
// Settings   the 67 settings with their IDs (settingids.h), defaults, limits and load order;
//            issettingid, settingdefault, applysetting, readsetting, registersetting (settings.h).
// Protocol   the status port on the status channel, the bar signal, the button's cleanup,
//            sounds, the desktop command over ARexx, the grab processes a bar stops at its end
//            (statusport.h).
// Menu       the pop-up menu, valuepairclass items, per-screen submenus, actions (menu.h).
// Grabs      startgrab fills the grab job and starts the grab process; attrvalue (grabstart.h).
// Hotkeys    the commodity broker and its eight filters (hotkeys.h).
// Page       the settings page and its hook (settingspage.h), its builders (pagebuilders.h) and
//            prefsliderclass (prefslider.h).
//
// The classes made at start-up by the frame (frame/startup.cpp), each NULL when MUI refuses:
#pragma once

#include "platform/intuition/boopsi.h"

struct MUI_CustomClass;

MUI_CustomClass* makevaluepairclass();
MUI_CustomClass* makeprefsliderclass();
// The button class, public under the module's name, made last.
MUI_CustomClass* makebuttonclass(Library* base);
// The opening's end: desktop commands whose reply never came are let go of (frame's cleanup).
void closescreenbar();
