// The desktop's screenbar: the module's button in the title bar of every screen that shows one.
#pragma once

#include <memory>
#include <vector>

#include "platform/screenbar/sbarhost.h"

namespace host {

// The screens that get a bar, in the order their bars are set up: the default public screen
// first (its bar gets the module's public status port), then every other open screen that shows
// a title bar, front to back. Screens without a title bar (SA_Quiet, SA_ShowTitle FALSE) are left
// out.
std::vector<Screen*> titlebarscreens();

// Opens Kestrel.sbar, reads the saved configuration items (ENVARC:Kestrel.sbar.config, copied to
// ENV: as a system start does, so that items only used in an earlier run are gone) and places one
// bar on each screen of titlebarscreens(), every one carrying the host's signal bit. Prints what
// it did; NULL when the module does not open, answers no class or the default screen's bar cannot
// be made (a bar that cannot be placed on another screen is left out and said so). Destroying
// the host disposes the bars before the module closes; it must go before the screens close.
std::unique_ptr<platform::screenbar::sbarhost> startscreenbar();

}  // namespace host
