// The desktop's screenbar: the module's button in the title bar of the desktop screen.
#pragma once

#include <memory>

#include "platform/screenbar/sbarhost.h"

namespace host {

// Opens Kestrel.sbar, reads the saved configuration items (ENVARC:Kestrel.sbar.config, copied to
// ENV: as a system start does, so that items only used in an earlier run are gone) and places one
// bar on the default public screen. Prints what it did; NULL when the
// module does not open, answers no class or its bar cannot be made. Destroying the host disposes
// the bar before the module closes.
std::unique_ptr<platform::screenbar::sbarhost> startscreenbar();

}  // namespace host
