// Commodities input descriptions: any text parses or is refused, and a refusal leaves a
// description that matches nothing.
#include <string>

#include "platform/commodities/commodities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;
  IX ix{};
  LONG rc = ParseIX(text.c_str(), &ix);
  if (rc != 0 && (rc != -1 || ix.ix_Class != IX_NOMATCH)) __builtin_trap();
  return 0;
}
