// MUI's font specs (see area.h): the fonts that MUIA_Font's MUIV_Font_* values and font texts
// stand for.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/diskfont/diskfont.h"
#include "platform/exec/exec.h"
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

bool splitfonttext(const char* text, std::string* name, UWORD* size) {
  if (!text || !*text) return false;
  std::string s(text, strnlen(text, maxfonttext));
  LONG ysize = 8;
  const size_t slash = s.find('/');
  if (slash != std::string::npos && slash > 0) {
    // The leading decimal digits (as the system reads sizes); none, or too many, open nothing.
    ysize = 0;
    for (size_t i = slash + 1; i < s.size() && s[i] >= '0' && s[i] <= '9' && ysize <= 100000; ++i)
      ysize = ysize * 10 + (s[i] - '0');
    s.resize(slash);
  }
  if (s.empty() || s[0] == '/' || ysize <= 0 || ysize > LONG(platform::maxfontsize)) return false;
  if (s.find(".font") == std::string::npos) s += ".font";
  *name = s;
  *size = UWORD(ysize);
  return true;
}

TextFont* openfonttext(const char* text) {
  std::string name;
  UWORD size = 0;
  if (!splitfonttext(text, &name, &size)) return nullptr;
  const TextAttr ta{name.c_str(), size, 0, 0};
  return OpenDiskFont(&ta);
}

void reportfontfallback(const char* text) {
  kprintf("MUI: the font \"%s\" does not open; the default font is used\n", text ? text : "");
}

}  // namespace platform::mui
