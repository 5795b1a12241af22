// The serial debug output and its capture.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/exec/exec.h"
#include "platform/exec/kernel.h"
#include "platform/exec/rawdofmt.h"
#include "platform/exec/serial.h"

namespace platform {
namespace {

// lock guards the text, the mirror flags and nextid; observerlock guards observers. Where both are
// held, observerlock is taken first, so code holding lock must not ask for observerlock.
struct serialstate {
  std::mutex lock;
  std::string capture;
  std::string partial;  // the line being written
  bool mirror = false;
  bool mirrordefault = false;  // KESTREL_SERIAL
  uint64_t nextid = 1;
  std::map<uint64_t, std::function<void(const std::string&)>> observers;
  std::mutex observerlock;  // held while observers run, so removal waits for a running one
  serialstate() {
    const char* e = std::getenv("KESTREL_SERIAL");
    mirror = mirrordefault = e && *e && std::strcmp(e, "0") != 0;
  }
};

serialstate& serial() {
  // Never freed, so a thread still writing during static destruction finds it intact.
  static serialstate* s = new serialstate;
  return *s;
}

// Completes lines across calls: with "x" in partial, writing "ab\ncd" delivers "xab" and leaves
// "cd" in partial.
void write(const char* text, size_t length) {
  serialstate& s = serial();
  std::vector<std::string> lines;
  bool mirror;
  {
    std::lock_guard<std::mutex> g(s.lock);
    s.capture.append(text, length);
    for (size_t i = 0; i < length; i++) {
      if (text[i] == '\n') {
        lines.push_back(std::move(s.partial));
        s.partial.clear();
      } else {
        s.partial.push_back(text[i]);
      }
    }
    mirror = s.mirror;
  }
  // The flag was copied under lock, so slow stderr output does not hold up other users of the
  // capture.
  if (mirror) {
    std::fwrite(text, 1, length, stderr);
    std::fflush(stderr);
  }
  if (lines.empty()) return;
  // An observer must not add or remove observers: this mutex is not recursive, and it stays held
  // until the last observer has returned.
  std::lock_guard<std::mutex> g(s.observerlock);
  for (auto& [id, fn] : s.observers)
    for (auto& line : lines) fn(line);
}

}  // namespace

std::string serialtext() {
  std::lock_guard<std::mutex> g(serial().lock);
  return serial().capture;
}

std::vector<std::string> seriallines() {
  std::string text = serialtext();
  std::vector<std::string> out;
  size_t start = 0;
  // "a\nb" gives "a" and "b"; a final "\n" adds no empty line, while "\n\n" gives two empty ones.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

void clearserial() {
  std::lock_guard<std::mutex> g(serial().lock);
  serial().capture.clear();
  // Without this the next completed line would begin with text from before the clear.
  serial().partial.clear();
}

void setserialmirror(bool tostderr) {
  std::lock_guard<std::mutex> g(serial().lock);
  serial().mirror = tostderr;
}

uint64_t addserialobserver(std::function<void(const std::string&)> observer) {
  std::lock_guard<std::mutex> g(serial().observerlock);
  uint64_t id;
  {
    std::lock_guard<std::mutex> g2(serial().lock);
    id = serial().nextid++;
  }
  serial().observers[id] = std::move(observer);
  return id;
}

void removeserialobserver(uint64_t id) {
  std::lock_guard<std::mutex> g(serial().observerlock);
  serial().observers.erase(id);
}

void serial_shutdown() {
  clearserial();
  {
    std::lock_guard<std::mutex> g(serial().lock);
    // Puts back the environment's choice, undoing any setserialmirror call.
    serial().mirror = serial().mirrordefault;
  }
  std::lock_guard<std::mutex> g(serial().observerlock);
  serial().observers.clear();
}

}  // namespace platform

void KPutStr(CONST_STRPTR text) {
  if (text) platform::write(text, std::strlen(text));
}

void KPutChar(LONG character) {
  char c = char(character);
  platform::write(&c, 1);
}

// kprintf reads C varargs into the formatter's argument slots: a pointer for %s, a 32-bit
// LONG/ULONG (passed as int) for every other conversion that takes an argument.
void kprintf(CONST_STRPTR format, ...) {
  if (!format) return;
  std::vector<IPTR> slots;
  va_list ap;
  va_start(ap, format);
  // Walks the format ahead of RawDoFmt to learn the type of each vararg. The order of slots must
  // match the order in which RawDoFmt takes them, so a new conversion has to be added in both
  // places. "%%" and unknown types add no slot.
  for (const char* p = format; *p; p++) {
    if (*p != '%') continue;
    p++;
    while (*p && std::strchr("-0123456789.", *p)) p++;
    if (*p == 'l') p++;
    if (!*p) break;
    if (*p == 's')
      slots.push_back(reinterpret_cast<IPTR>(va_arg(ap, const char*)));
    else if (std::strchr("duxXc", *p))
      slots.push_back(IPTR(ULONG(va_arg(ap, int))));
  }
  va_end(ap);
  // Keeps the vector non-empty, so a format without arguments still passes a real array.
  slots.push_back(0);
  std::string text = platform::formattext(format, slots.data());
  platform::write(text.data(), text.size());
}

void KPrintFArgs(CONST_STRPTR format, const IPTR* args) {
  if (!format) return;
  std::string text = platform::formattext(format, args);
  platform::write(text.data(), text.size());
}
