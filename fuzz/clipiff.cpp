// The clipboard's IFF readers: FTXT text and ILBM pictures held as byte clips. The text is
// never read beyond the clip; a picture record's size matches its sides.
#include <string>
#include <vector>

#include "platform/clipboard/clipstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<UBYTE> bytes(data, data + size);
  std::string text;
  if (platform::ftxttext(bytes, text) && text.size() > size) __builtin_trap();
  platform::clip::unitclip u;
  platform::clip::holdbytes(u, std::move(bytes), 1);
  if (const platform::clipimage* im = platform::clip::bytesasimage(u)) {
    if (im->width <= 0 || im->height <= 0 || im->bytes.size() != uint64_t(im->width) * uint64_t(im->height) * 4 ||
        im->size != im->bytes.size())
      __builtin_trap();
    volatile UBYTE sum = 0;
    for (UBYTE b : im->bytes) sum = sum + b;
  }
  return 0;
}
