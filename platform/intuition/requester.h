// intuition's easy requester window (internal to intuition; the test API is in intuition.h).
#pragma once

#include <string>

#include "platform/intuition/intuition.h"

namespace platform {

// Whether an unscripted requester opens its window: a driver is installed, or the live desktop
// turned requesters on and the process is not under tests.
bool requesterwindowwanted();
// Shows the requester on parent's screen (or the default public screen) and waits, modal on the
// calling task, for the answer. FALSE when the window could not open (answer untouched).
bool runrequesterwindow(Window* parent, const std::string& title, const std::string& body,
                        const std::string& gadgetformat, LONG& answer);
void resetrequesters();

}  // namespace platform
