// A skin's SkinConfig file: any text gives an extension of at most 15 upper-case characters
// without line ends, read from RAM:fz/SkinConfig.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzzroot.h"
#include "grab/skinshadow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = fuzzroot();
  std::filesystem::create_directories(root + "/RAM/fz");
  std::ofstream(root + "/RAM/fz/SkinConfig", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  char ext[SKINEXTSIZE + 8];
  std::memset(ext, 0x55, sizeof ext);
  skinfileext("RAM:fz", ext);
  size_t n = strnlen(ext, sizeof ext);
  if (n >= SKINEXTSIZE) __builtin_trap();
  for (size_t i = 0; i < n; i++)
    if (ext[i] == '\n' || ext[i] == '\r' || (ext[i] >= 'a' && ext[i] <= 'z')) __builtin_trap();
  for (size_t i = SKINEXTSIZE; i < sizeof ext; i++)
    if (ext[i] != 0x55) __builtin_trap();
  return 0;
}
