// A skin drawer: its SkinConfig and a shadow image, from one input split at its first NUL. The
// extension read back is a C text of at most 15 characters; the image loads through the picture
// loader (any format) or is refused.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "grab/skinshadow.h"
#include "fuzz/fuzzroot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzplatform();
  static const std::string drawer = platform::resolve("RAM:").host + "/Skin";
  static const bool made = (std::filesystem::create_directories(drawer), true);
  (void)made;
  const char* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(data, 0, size);
  size_t configlen = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  std::filesystem::remove(drawer + "/SkinConfig");  // a new file, not one cut short and rewritten
  std::filesystem::remove(drawer + "/WindowShadowTL");
  std::ofstream(drawer + "/SkinConfig", std::ios::binary).write(text, std::streamsize(configlen));
  char ext[SKINEXTSIZE];
  std::memset(ext, 'x', sizeof ext);
  skinfileext("RAM:Skin", ext);
  if (!std::memchr(ext, 0, sizeof ext)) __builtin_trap();
  for (const char* c = ext; *c; c++)
    if (std::islower(static_cast<unsigned char>(*c)) || *c == '\n') __builtin_trap();
  if (nul) {
    std::ofstream(drawer + "/WindowShadowTL", std::ios::binary)
        .write(text + configlen + 1, std::streamsize(size - configlen - 1));
    LONG w = 0, h = 0;
    BOOL ok = imagesize("RAM:Skin/WindowShadowTL", &w, &h);
    if (ok ? w < 1 || h < 1 : w != -1 || h != -1) __builtin_trap();
  }
  return 0;
}
