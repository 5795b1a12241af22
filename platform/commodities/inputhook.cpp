// Puts the brokers in front of intuition on the input stream, at every boot. The input stream's
// handler list lives in intuition's part of the platform; until that part is linked in, the
// reference below stays unresolved (weak) and events reach the brokers only through cxofferevent.
#include "platform/commodities/commodities.h"
#include "platform/exec/boot.h"

namespace platform {
int addinputhandler(int priority, inputhandler fn) __attribute__((weak));
}

namespace {

constexpr int commoditiespriority = 50;  // above every handler of ours; intuition comes after all handlers

[[maybe_unused]] const bool registered = [] {
  platform::atboot([] {
    if (&platform::addinputhandler) platform::addinputhandler(commoditiespriority, [](InputEvent& ev) { return platform::cxofferevent(ev); });
  });
  return true;
}();

}  // namespace
