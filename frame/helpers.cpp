/*
 * Stateless helpers: two rewrite a caller's textbuffer and return that same pointer, so calls can
 * be chained, while the others work on plain values, memory or string arrays.
 */
#include "frame/helpers.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "frame/errorcode.h"
#include "platform/exec/exec.h"

textbuffer* strreplace(textbuffer* dest, CONST_STRPTR src, CONST_STRPTR find, CONST_STRPTR repl) {
  if (!dest || !dest->text || !src || !find || !find[0]) return dest;
  if (!repl) repl = "";
  // A private copy, so that the source may be the destination itself.
  size_t srclen = std::strlen(src);
  char* copy = srclen < 0x7FFFFFFF ? static_cast<char*>(AllocVec(ULONG(srclen + 1), MEMF_ANY)) : nullptr;
  // Raised before dest is cleared, so a failed allocation leaves its old text intact.
  if (!copy) raisecode(errorcode("MEM"));
  std::memcpy(copy, src, srclen + 1);

  size_t findlen = std::strlen(find);
  textclear(dest);
  const char* rest = copy;
  while (dest->length < dest->capacity) {
    const char* hit = std::strstr(rest, find);
    if (!hit) break;
    textappendn(dest, rest, size_t(hit - rest));
    textappend(dest, repl);
    // Resumes behind the whole match, so matches never overlap: "aaa" with "aa" replaced by "b"
    // gives "ba".
    rest = hit + findlen;
  }
  textappend(dest, rest);
  FreeVec(copy);
  return dest;
}

float fastsqrt(float x) {
  if (!(x > 0.0f)) return 0.0f;  // 0, negative, NaN
  uint32_t b = std::bit_cast<uint32_t>(x);
  // Halving and negating the exponent bits estimates 1/sqrt(x); the next line refines it, and
  // multiplying by x gives the root: for 4, about 4 * 0.5 = 2.
  float y = std::bit_cast<float>(uint32_t(0x5F375A86u - (b >> 1)));
  y = y * (1.5f - 0.5f * x * y * y);
  return x * y;
}

textbuffer* chomp(textbuffer* buf) {
  if (!buf || !buf->text) return buf;
  textsync(buf);
  size_t len = buf->length;
  while (len > 0 && (buf->text[len - 1] == 10 || buf->text[len - 1] == 13)) len--;
  buf->text[len] = 0;
  buf->length = UWORD(len);
  return buf;
}

LONG fillbytes(APTR addr, ULONG value, LONG count) {
  if (addr && count > 0) std::memset(addr, int(value & 0xFF), size_t(count));
  return 0;
}

CONST_STRPTR longeststring(const CONST_STRPTR* texts) {
  if (!texts) return nullptr;
  CONST_STRPTR best = "";
  size_t bestlen = 0;
  for (; *texts; texts++) {
    const size_t len = std::strlen(*texts);
    // Starting from length 0, empty entries never replace the initial "".
    if (len > bestlen) best = *texts, bestlen = len;
  }
  return best;
}
