// intuition: what tells a live view that a screen's picture changed, and the composed read.
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuitionstate.h"

namespace platform::ipriv {

void changed(Screen* scr) {
  auto& s = st();
  if (s.changed && scr) s.changed(scr);
}

}  // namespace platform::ipriv

namespace platform {

using namespace ipriv;

std::vector<ULONG> screenpixels(Screen* s, LONG x, LONG y, LONG w, LONG h) {
  std::vector<ULONG> out;
  if (!s || w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 28)) return out;
  out.assign(size_t(w) * size_t(h), 0);
  ReadPixelArray(out.data(), 0, 0, w * 4, &s->RastPort, x, y, w, h, RECTFMT_ARGB);
  return out;
}

void setdisplaychanged(std::function<void(Screen*)> fn) {
  guard g(st().lock);
  st().changed = std::move(fn);
}

}  // namespace platform
