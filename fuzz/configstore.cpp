// The config store's files (ENV: and ENVARC:): any text parses, and what the store writes back
// parses to the same items and writes the same text again.
#include <string>

#include "platform/screenbar/configstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::screenbar::configstore;
  configstore a;
  a.parse(std::string(reinterpret_cast<const char*>(data), size));
  std::string text = a.format();
  configstore b;
  b.parse(text);
  if (b.skippedlines() != 0 || b.ids() != a.ids() || b.format() != text) __builtin_trap();
  for (ULONG id : a.ids()) {
    const auto* x = a.find(id);
    const auto* y = b.find(id);
    if (!x || !y || x->text != y->text || x->number != y->number || x->value != y->value) __builtin_trap();
  }
  return 0;
}
