// The host's side of the module: load it through the platform loader and query its class.
#pragma once

namespace host {

// Opens Kestrel.sbar, asks its class query for selector 0, prints what it got and closes it.
// False when the module did not open or gave no class.
bool reportmodule();

}  // namespace host
