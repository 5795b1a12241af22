// The module's data drawer: the files the build ships (the project's data/ folder, copied beside
// the host program) are put into SYS:Data/Screenbar/Kestrel when the system root lacks them. A
// file the person already has there is never replaced. Each file is written to a temporary name
// and renamed into place, so a failed copy leaves nothing half-written.
#pragma once

#include <string>

namespace host {

// Copies the regular files below `from` (a host folder, with its sub-folders as sub-drawers) that
// SYS:Data/Screenbar/Kestrel lacks; the number copied, or -1 when the drawer could not be made or a copy failed (files copied before
// the failure stay). An empty or missing `from` copies nothing.
int installdatadrawer(const std::string& from);

}  // namespace host
