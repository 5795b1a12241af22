// openurl.library: URL_OpenA hands a URL to the system's opener.
//
// Every call with a URL is recorded (platform::openedurls). Only an http:// or https:// URL of
// printable ASCII without blanks, at most 4096 bytes, is accepted (TRUE); anything else gives
// FALSE and goes nowhere. When the host opener is switched on (the live desktop does; tests
// never), an accepted URL is passed to xdg-open as its one argument through posix_spawn (no
// shell), without waiting for it. Thread-safe.
#pragma once

#include <string>
#include <vector>

#include "platform/exec/types.h"
#include "platform/utility/utility.h"

BOOL URL_OpenA(CONST_STRPTR url, const TagItem* tags);

namespace platform {

std::vector<std::string> openedurls();  // every URL asked for since boot
void sethosturlopener(bool on);         // off at every boot
// Whether a URL may be handed to the host (the checks above).
bool urlallowed(const char* url);
// Starts the host's opener (xdg-open) with one argument, through posix_spawn (no shell), without
// waiting for it; FALSE when it could not be started.
bool spawnhostopener(const std::string& argument);

}  // namespace platform
