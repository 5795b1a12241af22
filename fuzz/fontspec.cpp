// Font specifications ("Name/size", from the settings): any text either opens a font of a size
// diskfont takes or gives none, and reads nothing past its terminator.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/diskfont/diskfont.h"
#include "platform/graphics/graphics.h"
#include "widgets/countdown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back(0);
  if (TextFont* f = openfontspec(text.data())) {
    if (f->tf_YSize == 0 || f->tf_YSize > platform::maxfontsize) __builtin_trap();
    CloseFont(f);
  }
  return 0;
}
