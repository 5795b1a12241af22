/*
 * Feeds each fuzz input to the JPEG decoder through fuzzdecode.
 */
#include "fuzz/decodefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzdecode(platform::decodejpeg, data, size);
}
