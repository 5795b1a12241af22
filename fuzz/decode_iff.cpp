#include "fuzz/decodefuzz.h"

// Both IFF forms: ILBM and DEEP share the chunk walker and ByteRun1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdecode(platform::decodeilbm, data, size);
  return fuzzdecode(platform::decodedeep, data, size);
}
