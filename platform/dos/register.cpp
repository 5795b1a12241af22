// dos.library as a built-in library: OpenLibrary finds it. Its calls are plain functions
// (dos.h); the base carries no state of its own.
#include "platform/exec/exec.h"

namespace {
struct registration {
  registration() { platform::addbuiltinlibrary("dos.library", 50, 1); }
} registered;
}  // namespace
