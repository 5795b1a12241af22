// openfontspec (see countdown.h).
#include <cstdint>
#include <cstring>

#include "platform/diskfont/diskfont.h"
#include "widgets/countdown.h"

// Opens the disk font named by a "name/size" text: "topaz/11" asks for topaz.font at 11, and a
// name without a slash gets size 8. An empty text or a size outside 1 to platform::maxfontsize
// gives NULL.
TextFont* openfontspec(const char* spec) {
  if (!spec || !*spec) return nullptr;
  char name[COUNTDOWNSPECLENGTH + 6];  // the copy and a ".font" to add
  const size_t length = strnlen(spec, COUNTDOWNSPECLENGTH);
  std::memcpy(name, spec, length);
  name[length] = 0;
  int64_t size = 8;
  char* slash = std::strchr(name, '/');
  if (slash && slash != name) {
    *slash = 0;
    size = 0;
    const char* p = slash + 1;
    const bool negative = *p == '-';
    if (negative) ++p;
    // Stops once the limit is passed, so a long row of digits cannot overflow size.
    for (; *p >= '0' && *p <= '9' && size <= platform::maxfontsize; ++p) size = size * 10 + (*p - '0');
    if (negative) size = -size;
  }
  if (size <= 0 || size > platform::maxfontsize) return nullptr;
  if (!std::strstr(name, ".font")) std::strcat(name, ".font");
  const TextAttr ta{name, UWORD(size), 0, 0};
  return OpenDiskFont(&ta);
}
