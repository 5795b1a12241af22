/*
 * Expands a format string character by character and pushes the result through a callback, so one
 * parser serves fixed buffers, growing strings and other consumers. RawDoFmt parses a conversion,
 * takes its slot from the argument array and hands the converted text to field, which adds sign
 * and padding. formatinto and formattext supply putbounded and putstring as callbacks; both stop
 * storing at the first 0 character, whether it comes from %c or is the final terminator.
 */
#include "platform/exec/rawdofmt.h"

#include <cstring>

namespace {

constexpr unsigned maxfield = 4096;

struct sink {
  PUTCHPROC putch;
  APTR data;
  void put(char c) const {
    if (putch) putch(UBYTE(c), data);
  }
  void pad(char c, unsigned n) const {
    while (n--) put(c);
  }
};

// Moves p past the digits and clamps after each one, so a long run cannot overflow v: "99999" goes
// 9, 99, 999, 4096, 4096. Without digits the result is 0 and p stays put.
unsigned readnumber(const char*& p) {
  unsigned v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + unsigned(*p++ - '0');
    if (v > maxfield) v = maxfield;
  }
  return v;
}

// Puts out body (prefix first, e.g. a minus sign) in a field.
void field(const sink& out, const char* prefix, const char* body, size_t length, unsigned width, bool left, bool zero) {
  size_t total = std::strlen(prefix) + length;
  unsigned fill = total < width ? unsigned(width - total) : 0;
  if (!left && !zero) out.pad(' ', fill);
  for (const char* p = prefix; *p; ++p) out.put(*p);
  // Zeros go between prefix and body: -42 in "%06d" has total 3 and fill 3 and gives "-00042".
  // With "-" set the zero flag has no effect.
  if (!left && zero) out.pad('0', fill);
  for (size_t i = 0; i < length; ++i) out.put(body[i]);
  if (left) out.pad(' ', fill);
}

}  // namespace

APTR RawDoFmt(CONST_STRPTR fmt, APTR args, PUTCHPROC putch, APTR putchdata) {
  sink out{putch, putchdata};
  const IPTR* arg = static_cast<const IPTR*>(args);
  // Null args yields 0 for each conversion, and RawDoFmt then returns null.
  auto next = [&]() -> IPTR { return arg ? *arg++ : 0; };
  for (const char* p = fmt; p && *p;) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    const char* start = p++;
    bool left = false, zero = false;
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else break;
    }
    unsigned width = readnumber(p);
    bool limited = false;
    unsigned limit = 0;
    if (*p == '.') {
      ++p;
      limited = true;
      limit = readnumber(p);
    }
    if (*p == 'l') ++p;
    char type = *p;
    if (type) ++p;
    char digits[24];
    switch (type) {
      case '%':
        out.put('%');
        break;
      case 's': {
        const char* s = reinterpret_cast<const char*>(next());
        if (!s) s = "";
        size_t n = limited ? strnlen(s, limit) : std::strlen(s);
        field(out, "", s, n, width, left, zero);
        break;
      }
      case 'c': {
        char c = char(UBYTE(next()));
        field(out, "", &c, 1, width, left, zero);
        break;
      }
      case 'd':
      case 'u':
      case 'x':
      case 'X': {
        IPTR slot = next();
        ULONG raw = ULONG(slot);
        bool negative = type == 'd' && LONG(raw) < 0;
        // Widened before negating, so -2147483648 becomes 2147483648 without overflow.
        uint64_t v = negative ? uint64_t(-int64_t(LONG(raw))) : raw;
        unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
        // A slot whose upper half is neither 0 nor the sign of the lower one cannot hold a
        // 32-bit number: it is an address (as in "\033A[%08lx]"), and is printed whole.
        uint64_t upper = uint64_t(slot) >> 31 >> 1;
        // 0xFFFFFFFF80000000 is a sign-extended LONG and prints as 80000000; 0x00007F1200001000
        // has upper half 0x7F12 and prints whole.
        if (base == 16 && sizeof(IPTR) > 4 && upper != 0 && upper != (raw & 0x80000000u ? 0xFFFFFFFFu : 0u))
          v = uint64_t(slot);
        char* e = digits + sizeof digits;
        char* b = e;
        // Digits are written backwards from the end of the array; testing v after the division
        // makes 0 print as "0".
        do {
          *--b = "0123456789ABCDEF"[v % base];
          v /= base;
        } while (v);
        field(out, negative ? "-" : "", b, size_t(e - b), width, left, zero);
        break;
      }
      default:
        // Not a conversion: copy it as it stands.
        for (const char* q = start; q < p; ++q) out.put(*q);
        break;
    }
  }
  out.put(0);
  return const_cast<IPTR*>(arg);
}

namespace platform {

namespace {

struct bounded {
  STRPTR buffer;
  ULONG size;
  ULONG length;
  bool ended;
};

void putbounded(UBYTE c, APTR data) {
  auto* b = static_cast<bounded*>(data);
  if (b->ended) return;
  if (c == 0) {
    b->ended = true;
    return;
  }
  // The + 1 keeps room for the terminator formatinto writes: size 4 stores three characters.
  if (b->length + 1 < b->size) b->buffer[b->length++] = char(c);
}

void putstring(UBYTE c, APTR data) {
  auto* s = static_cast<std::pair<std::string, bool>*>(data);
  if (s->second) return;
  if (c == 0) s->second = true;
  else s->first += char(c);
}

}  // namespace

ULONG formatinto(STRPTR buffer, ULONG size, CONST_STRPTR fmt, const IPTR* args) {
  if (!buffer || size == 0) return 0;
  bounded b{buffer, size, 0, false};
  RawDoFmt(fmt, const_cast<IPTR*>(args), putbounded, &b);
  buffer[b.length] = 0;
  return b.length;
}

std::string formattext(CONST_STRPTR fmt, const IPTR* args) {
  std::pair<std::string, bool> s{"", false};
  RawDoFmt(fmt, const_cast<IPTR*>(args), putstring, &s);
  return s.first;
}

}  // namespace platform
