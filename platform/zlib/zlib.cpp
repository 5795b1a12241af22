/*
 * Registers z.library as a built-in during static initialisation and opens it.
 */
#include "platform/zlib/zlib.h"

namespace {
struct registration {
  registration() { platform::addbuiltinlibrary(ZLIBNAME, 3, 1); }
} registered;
}  // namespace

Library* openzlib() { return OpenLibrary(ZLIBNAME, ZLIBVERSION); }
