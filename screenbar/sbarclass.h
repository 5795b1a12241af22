// sbarclass: the screenbar button, the module's one public class (the class query hands it to
// the host). One object per bar: a small image button in the screen's title bar that draws one
// frame of a five-frame strip scaled to the bar's height, brightens while the pointer is over
// an opaque pixel and opens the module's pop-up menu on a click. It owns the running module in
// the host's task: the settings, the grab job, the menu, the status port and sample player, and
// the hotkey broker.
//
// Frames of the strip, from the top: 0 normal, 1 selected, 2 disabled, 3 hover, 4 hover and
// selected. Without a loadable strip the button shows the letter "C" and is as wide as the bar
// is high.
//
// Lifetime: OM_NEW -> Setup (status port, sample player, broker, all settings) -> Show (scaled
// strip, event handler) -> Hide -> Cleanup (ports, player, broker) -> ... -> OM_DISPOSE, which
// stops every grab process the button started (Ctrl-C, then waits up to about ten seconds).
// Setup/Cleanup may repeat; a running grab keeps its status channel across them.
#pragma once

#include "platform/intuition/boopsi.h"
#include "platform/mui/area.h"

struct argbimage;
struct IClass;

constexpr ULONG MUIA_SBAR_IMAGE = 0x800E5001;  // SG: the button's strip file; setting it loads it
constexpr ULONG MUIA_SBAR_HOVER = 0x800E5002;  // ISG: the pointer is over an opaque pixel
constexpr ULONG MUIM_SBAR_POPUP = 0x800F2009;  // {}: opens the pop-up menu below the button

constexpr const char* SBAR_DEFAULTIMAGE = "SYS:Data/Screenbar/Kestrel/KestrelButton.png";
constexpr const char* SBAR_PREFSIMAGE = "SYS:Data/Screenbar/Kestrel/Prefs.png";
constexpr const char* SBAR_DISPLAYNAME = "Kestrel";
constexpr int SBAR_FRAMES = 5;
// How long disposal waits for the grab processes it stopped: attempts of 5 ticks each.
constexpr int SBAR_STOPATTEMPTS = 101;

IPTR sbardispatcher(IClass* cl, Object* obj, Msg msg);
ULONG sbarinstancesize();

// A strip of n frames scaled frame by frame (box kernel) to frames of w x h, stacked; the flags
// of the strip are kept. NULL for negative sizes, a size of 0, a strip without pixels, nothing
// to scale (w and h the strip's own sizes) or no memory.
argbimage* scaleframestrip(const argbimage* strip, LONG w, LONG h, LONG n);
