// The icon reader: an icon's tool types (NAME.info) and image (NAME.png, any picture format),
// from one input split by its first two bytes (the length of the tool types). The icon read back
// is walked whole.
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/fuzzroot.h"
#include "platform/icon/icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = fuzzroot();
  if (size < 2) return 0;
  size_t infolen = std::min<size_t>(size - 2, size_t(data[0]) << 8 | data[1]);
  const char* info = reinterpret_cast<const char*>(data + 2);
  std::string ram = root + "/RAM/";
  std::filesystem::remove(ram + "fz.info");
  std::filesystem::remove(ram + "fz.png");
  if (infolen) std::ofstream(ram + "fz.info", std::ios::binary).write(info, std::streamsize(infolen));
  if (size - 2 > infolen)
    std::ofstream(ram + "fz.png", std::ios::binary).write(info + infolen, std::streamsize(size - 2 - infolen));
  DiskObject* d = GetDiskObject("RAM:fz");
  if (!d) return 0;
  volatile size_t sum = 0;
  for (STRPTR* t = d->do_ToolTypes; t && *t; t++) sum = sum + std::strlen(*t);
  if (BitMap* bm = d->do_Image) {
    if (bm->width != d->do_ImageWidth || bm->height != d->do_ImageHeight) __builtin_trap();
    for (LONG y = 0; y < bm->height; y++) sum = sum + bm->pixels[size_t(y) * bm->stride + size_t(bm->width - 1)];
  }
  FreeDiskObject(d);
  return 0;
}
