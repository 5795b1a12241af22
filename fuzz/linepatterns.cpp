// Line pattern files, a line at a time: whatever the line, a pattern is at most 256 steps of 0 and
// 1, its name at most 30 characters, and nothing is read past the line.
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/shell/linepatterns.h"
#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  auto* rd = static_cast<RDArgs*>(AllocDosObject(DOS_RDARGS, nullptr));
  if (!rd) return 0;
  parsedpattern p;
  if (parselinepattern(line.c_str(), rd, &p)) {
    if (p.steps < 1 || p.steps > LINEPATTERNMAX) std::abort();
    for (LONG i = 0; i < p.steps; ++i)
      if (p.bytes[i] > 1) std::abort();
    if (std::strlen(p.name) > size_t(LINEPATTERNNAMEMAX)) std::abort();
  } else if (p.steps != 0) {
    std::abort();
  }
  FreeDosObject(DOS_RDARGS, rd);
  return 0;
}
