// The editor's small arithmetic.
#include "editor/shell/sizing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/exec/exec.h"

namespace {
LONG capsize(int64_t v) { return LONG(std::clamp<int64_t>(v, 0, EDITORSIZEMAX)); }
}  // namespace

void aspectfit(LONG brushwidth, LONG brushheight, LONG* width, LONG* height, BOOL keep) {
  if (!keep || brushwidth <= 0 || brushheight <= 0) return;
  const float r = float(brushheight) / float(brushwidth);
  // Equal asks take the second branch, so the height stays. With a 40 x 20 brush r is 0.5: an ask
  // of 100 x 60 becomes 100 x 50, and 60 x 100 becomes 200 x 100.
  if (*width > *height)
    *height = capsize(std::lround(double(*width) * r));
  else
    *width = capsize(std::lround(double(*height) / r));
}

LONG percentsize(LONG x, LONG percent) {
  const int64_t v = int64_t(x) * percent / 100;
  // With x = 200, a percent of 50 gives 100 and -25 gives 200 - 50 = 150; from -100 down the cap
  // holds the result at 0.
  return capsize(percent >= 0 ? v : int64_t(x) + v);
}

LONG patternscale(LONG kind, LONG width, LONG height) {
  const int64_t k = kind == 6 ? (int64_t(width) + height) / 4 : width;
  return LONG(std::clamp<int64_t>(k, 1, PATTERNSTRETCHMAX));
}

UBYTE* stretchpattern(const UBYTE* bytes, LONG last, LONG k, LONG* newlast) {
  if (!bytes || last < 0) return nullptr;
  const int64_t steps = int64_t(last) + 1;
  k = LONG(std::clamp<int64_t>(k, 1, std::max<int64_t>(1, PATTERNSTRETCHMAX / steps)));
  const int64_t total = steps * k;
  auto* out = static_cast<UBYTE*>(AllocVec(ULONG(total + 31), MEMF_CLEAR));
  if (!out) return nullptr;
  for (int64_t i = 0; i < steps; ++i) {
    // Testing for the last index first keeps bytes[i + 1] inside the pattern. {7, 7, 0} with k = 2
    // becomes {7, 7, 7, 0, 0, 0}; the zeros after a lone byte come from MEMF_CLEAR.
    const bool alone = i == last || bytes[i + 1] == 0;
    out[i * k] = bytes[i];
    if (!alone) std::memset(out + i * k, bytes[i], size_t(k));
  }
  *newlast = LONG(total - 1);
  return out;
}

void fontsizestep(CONST_STRPTR font, LONG step, STRPTR out, ULONG capacity) {
  if (!out || capacity == 0) return;
  const char* text = font ? font : "";
  const char* slash = std::strchr(text, '/');
  const size_t namelen = slash ? size_t(slash - text) : std::strlen(text);
  int64_t size = 8;  // no number after the slash
  if (slash && slash[1] >= '0' && slash[1] <= '9') {
    size = 0;
    // The loop ends once size has passed EDITORSIZEMAX, so a long run of digits cannot overflow;
    // the clamp below brings it into range.
    for (const char* p = slash + 1; *p >= '0' && *p <= '9' && size <= EDITORSIZEMAX; ++p) size = size * 10 + (*p - '0');
  }
  const int64_t next = std::clamp<int64_t>(size + step, 3, EDITORSIZEMAX);
  std::snprintf(out, capacity, "%.*s/%ld", int(std::min<size_t>(namelen, capacity)), text, long(next));
}

const LONG* quicksizes(LONG kind) {
  static const LONG solid[4] = {1, 2, 5, 8};
  static const LONG lines[4] = {4, 6, 8, 12};
  if (kind == 1 || kind == 2) return solid;
  if (kind >= 3 && kind <= 5) return lines;
  return nullptr;
}

BOOL symmetrypreset(LONG p, LONG* copies, BOOL* mirror) {
  static const LONG table[16] = {1, 2, 3, 4, 5, 6, 8, 12, 2, 3, 4, 5, 6, 8, 12, 16};
  // The outputs stay untouched for a bad p. Presets 0..7 mirror: 3 gives four mirrored copies, 11
  // gives five unmirrored ones.
  if (p < 0 || p > 15) return FALSE;
  *copies = table[p];
  *mirror = p < 8;
  return TRUE;
}
