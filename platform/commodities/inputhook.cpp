// Puts the brokers in front of intuition on the input stream, at every boot (the stream drops
// its handlers at shutdown).
#include "platform/commodities/commodities.h"
#include "platform/exec/boot.h"

namespace {

constexpr int commoditiespriority = 50;  // intuition itself comes after every handler

[[maybe_unused]] const bool registered = [] {
  platform::atboot([] {
    platform::addinputhandler(commoditiespriority, [](InputEvent& ev) { return platform::cxofferevent(ev); });
  });
  return true;
}();

}  // namespace
