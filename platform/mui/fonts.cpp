// MUI's font specs (see area.h): the fonts that MUIA_Font's MUIV_Font_* values stand for.
#include "platform/diskfont/diskfont.h"
#include "platform/mui/area.h"
#include "platform/mui/muiclass.h"

namespace platform::mui {

namespace {

struct fontchoice {
  LONG spec;
  const char* name;
  UWORD size;
};

// Normal, List and Button are the system default font (13 pixels); the others open their own.
const fontchoice choices[] = {
    {MUIV_Font_Tiny, "DejaVu Sans.font", 10},
    {MUIV_Font_Fixed, "DejaVu Sans Mono.font", 13},
    {MUIV_Font_Title, "DejaVu Sans Bold.font", 13},
    {MUIV_Font_Big, "DejaVu Sans.font", 17},
};

}  // namespace

TextFont* openmuifont(LONG spec) {
  for (const fontchoice& c : choices) {
    if (c.spec != spec) continue;
    const TextAttr ta{c.name, c.size, 0, 0};
    return OpenDiskFont(&ta);
  }
  return nullptr;
}

}  // namespace platform::mui
