// cybergraphics.library as a built-in library: OpenLibrary finds it (tests may mark it absent),
// shutdown resets the free video memory, the display mode and the call record.
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"

namespace {
struct registration {
  registration() {
    platform::addbuiltinlibrary("cybergraphics.library", 41, 1);
    platform::atshutdown([] { platform::resetcybergraphics(); });
  }
} registered;
}  // namespace
