// Serial numbers of screens and windows.
#include <atomic>

#include "platform/intuition/intuition.h"

namespace platform {

ULONG newobjectserial() {
  static std::atomic<ULONG> last{0};
  ULONG n = last.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n == 0) n = last.fetch_add(1, std::memory_order_relaxed) + 1;  // after a wrap, skip 0
  return n;
}

}  // namespace platform
