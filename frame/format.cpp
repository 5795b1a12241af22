#include <mutex>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "platform/exec/exec.h"
#include "platform/exec/rawdofmt.h"

namespace {

// RawDoFmt's output into a text buffer, cut at its capacity.
struct bufferout {
  textbuffer* buf;
  size_t len;
};
void putintobuffer(UBYTE ch, APTR data) {
  auto* out = static_cast<bufferout*>(data);
  if (ch && out->len < out->buf->capacity) out->buf->text[out->len++] = char(ch);
}

}  // namespace

textbuffer* textformatv(textbuffer* buf, CONST_STRPTR fmt, const IPTR* args) {
  if (!buf || !buf->text) return buf;
  bufferout out{buf, 0};
  if (fmt) RawDoFmt(fmt, const_cast<IPTR*>(args), putintobuffer, &out);
  buf->text[out.len] = 0;
  buf->length = UWORD(out.len);
  return buf;
}

void debuglinev(CONST_STRPTR fmt, const IPTR* args) {
  globalblock* g = currentglobal();
  if (!fmt || !g) return;
  // One scratch per opening, shared by its processes: one line at a time.
  std::lock_guard lock(g->formatlock);
  ULONG len = platform::formatinto(g->formatscratch, FORMATSCRATCHSIZE - 1, fmt, args);
  if (len == 0 || g->formatscratch[len - 1] != '\n') g->formatscratch[len++] = '\n';
  g->formatscratch[len] = 0;
  KPutStr(g->formatscratch);
}
