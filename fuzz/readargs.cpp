// ReadArgs: a template and a line, split at the first NUL. On success every value is walked as
// its item's kind says (text, number pointer, NULL-ended word array), so a wrong pointer shows.
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  size_t cut = in.find('\0');
  if (cut == std::string::npos) return 0;
  // Only the first NUL splits the input, so the line may hold further NULs; CS_Length below counts
  // them in.
  std::string tmpl = in.substr(0, cut), line = in.substr(cut + 1) + "\n";
  if (tmpl.find('\0') != std::string::npos) return 0;
  std::vector<std::string> items;
  // Slot i of the array belongs to item i, so the split keeps empty items too: "A/K,,B" gives
  // three, and an empty template gives one.
  for (size_t p = 0;;) {
    size_t c = tmpl.find(',', p);
    items.push_back(tmpl.substr(p, c == std::string::npos ? std::string::npos : c - p));
    if (c == std::string::npos) break;
    p = c + 1;
  }
  std::vector<IPTR> array(items.size() + 1, 0);
  auto* rd = static_cast<RDArgs*>(AllocDosObject(DOS_RDARGS, nullptr));
  if (!rd) return 0;
  rd->RDA_Source.CS_Buffer = line.data();
  rd->RDA_Source.CS_Length = LONG(line.size());
  rd->RDA_Source.CS_CurChr = 0;
  if (ReadArgs(tmpl.c_str(), array.data(), rd)) {
    // volatile keeps the reads below from being optimised away, since nothing uses the sum.
    volatile size_t sum = 0;
    for (size_t i = 0; i < items.size(); i++) {
      if (!array[i]) continue;
      // An item without "/" makes find return npos; the min turns that into the item's size, so
      // substr gives "" instead of throwing.
      std::string mods = items[i].substr(std::min(items[i].find('/'), items[i].size()));
      for (char& c : mods) c = char(toupper(c));
      // Switches and toggles store a truth value, not a pointer, so their slot must not be
      // followed.
      if (mods.find("/S") != std::string::npos || mods.find("/T") != std::string::npos) continue;
      if (mods.find("/N") != std::string::npos) {
        sum = sum + size_t(*reinterpret_cast<LONG*>(array[i]));
      } else if (mods.find("/M") != std::string::npos) {
        for (auto** w = reinterpret_cast<STRPTR*>(array[i]); *w; w++) sum = sum + std::strlen(*w);
      } else {
        sum = sum + std::strlen(reinterpret_cast<const char*>(array[i]));
      }
    }
    FreeArgs(rd);
  }
  FreeDosObject(DOS_RDARGS, rd);
  return 0;
}
