// intuition.library as a built-in library; its base is the IntuitionBase of intuition.h.
#include "platform/intuition/intuition.h"

namespace platform { void intuitionsetup(Library* base); }

namespace {
struct registration {
  registration() {
    platform::addbuiltinlibrary("intuition.library", 50, 1, sizeof(IntuitionBase), platform::intuitionsetup);
  }
} registered;
}  // namespace
