// The headless grab of the host (--grab screen --out DIR): the module's own grab of the desktop's
// screen, run through a grab process exactly as a hotkey would start it, without a display.
//
// runheadlessgrab opens the module (its resident must be registered), fills a grab job with the
// settings' defaults (PNG, "%tGrab_%D_%n.%x", numbered, no countdown, no iris, notifications on
// errors only), points the save drawer at DIR (a host folder, reached through a volume of its
// own, or a path of the system), starts the grab process on the screen and waits for it to end.
// It prints the saved file's host path on a line of its own and returns 0; 1 with a message on
// stderr when the mode is not "screen", the module does not open or no file was saved.
#pragma once

#include <string>

struct Screen;

namespace host {
int runheadlessgrab(Screen* screen, const std::string& mode, const std::string& outdir);
}
