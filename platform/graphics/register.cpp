// graphics.library as a built-in library: OpenLibrary finds it, shutdown resets its state.
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/graphics/graphics.h"

namespace {
struct registration {
  registration() {
    platform::addbuiltinlibrary("graphics.library", 50, 1);
    platform::atshutdown([] { platform::resetgraphics(); });
  }
} registered;
}  // namespace
