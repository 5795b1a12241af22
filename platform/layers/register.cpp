// layers.library as a built-in library.
#include "platform/exec/exec.h"

namespace {
struct registration {
  registration() { platform::addbuiltinlibrary("layers.library", 37, 1); }
} registered;
}  // namespace
