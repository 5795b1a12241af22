// MUIM_PAINTCLASS_BRUSHOP: the current brush scaled, mirrored, rotated, grown, shrunk, cloned,
// cropped or made another size. Picture brushes are rebuilt through the resampler and the
// rotation; generated brushes are generated again at the new size.
#include <algorithm>
#include <cstring>

#include "editor/canvas/canvas.h"
#include "editor/canvas/drawmodes.h"
#include "editor/canvas/textbrush.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "editor/shell/sizing.h"
#include "frame/runtime.h"
#include "imaging/imagememory.h"
#include "imaging/rotate.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/group.h"

namespace {

// Maps the cycle gadget's position to the resampler's filter number. The numbers skip 3, so the
// position cannot be passed on directly.
const LONG scalefilters[6] = {-1, 0, 1, 2, 4, 5};

LONG scalefilter(paintdata* d) { return scalefilters[std::clamp<LONG>(cycleactive(d->scalecycle), 0, 5)]; }

// The sizes an operation asks for; FALSE when the operation is no scaling one.
bool newsize(LONG op, const IPTR* w, const brushrecord* b, LONG* nw, LONG* nh, LONG* ns) {
  const LONG bw = b->width, bh = b->height, s = b->size;
  // Doubling in 64 bits and then capping keeps a large side from overflowing LONG.
  auto dbl = [](LONG v) { return LONG(std::min<int64_t>(int64_t(v) * 2, EDITORSIZEMAX)); };
  switch (op) {
    // Picture brushes use the width and height, generated ones only the size. Operations that
    // change one side alone keep the size, so scalebrush leaves a generated brush as it is.
    case 0: *nw = dbl(bw), *nh = dbl(bh), *ns = dbl(s); return true;
    case 1: *nw = dbl(bw), *nh = bh, *ns = s; return true;
    case 2: *nw = bw, *nh = dbl(bh), *ns = s; return true;
    // Halving truncates: 5 becomes 2, and 1 becomes 0, which scalebrush refuses.
    case 3: *nw = bw / 2, *nh = bh / 2, *ns = s / 2; return true;
    case 4: *nw = bw / 2, *nh = bh, *ns = s; return true;
    case 5: *nw = bw, *nh = bh / 2, *ns = s; return true;
    case 17:
      // Both sides grow or neither does: 127 x 40 becomes 128 x 41, while 128 x 40 stays.
      if (std::max(bw, bh) < 128) *nw = bw + 1, *nh = bh + 1;
      else *nw = bw, *nh = bh;
      *ns = std::min<LONG>(s + 1, 128);
      return true;
    case 18:
      // Testing the shorter side keeps both above zero: 5 x 1 stays 5 x 1 instead of becoming 4 x
      // 0.
      if (std::min(bw, bh) > 1) *nw = bw - 1, *nh = bh - 1;
      else *nw = bw, *nh = bh;
      *ns = std::max<LONG>(s - 1, 1);
      return true;
    case 19:
      *ns = std::clamp<LONG>(LONG(SIPTR(w[2])), 0, EDITORSIZEMAX);
      *nw = std::clamp<LONG>(LONG(SIPTR(w[3])), 0, EDITORSIZEMAX);
      *nh = std::clamp<LONG>(LONG(SIPTR(w[4])), 0, EDITORSIZEMAX);
      debugline("%ld %ld %ld\n", LONG(*ns), LONG(*nw), LONG(*nh));
      return true;
    default: return false;
  }
}

// Picture brushes are resampled into a new brush that replaces b. Generated ones are made again
// from kind and size, which keeps their edges sharp, and b itself is neither changed nor replaced.
void scalebrush(paintdata* d, brushrecord* b, LONG nw, LONG nh, LONG ns) {
  if (b->kind == BRUSHKIND_IMAGE) {
    if (nw <= 0 || nh <= 0) return;
    brushrecord* fresh = newbrush(nw, nh, 0, BRUSHKIND_IMAGE, nullptr);
    if (!fresh) return;
    if (!scaleargb(b->pixels, 0, 0, b->width * 4, b->width, b->height, fresh->pixels, nw * 4, nw, nh, scalefilter(d))) {
      freebrush(fresh);
      return;
    }
    // newbrush makes no thumbnail, so it has to be made once the pixels are in place and before
    // the brush is handed over.
    rethumbbrush(fresh);
    replacebrush(d, b, fresh);
    return;
  }
  if (ns <= 0 || ns == b->size) return;
  brushrecord* fresh = generatedbrush(b->kind, ns);
  if (!fresh) return;
  // The editor keeps one generated result at a time. The previous one may be the brush in use, so
  // it is freed only after the selection has moved to the new one.
  brushrecord* previous = d->operationbrush;
  d->operationbrush = fresh;
  selectbrush(d, fresh);
  if (previous && previous != fresh) freebrush(previous);
}

// A copy of the pixels' non-clear box; the box through x, y, w, h. NULL for an empty picture.
uint32_t* croppedcopy(const brushrecord* b, LONG* x, LONG* y, LONG* w, LONG* h, bool* own) {
  *w = b->width;
  *h = b->height;
  autocropbox(b->pixels, w, h, x, y);
  *own = false;
  if (*x < 0 || *y < 0 || *w <= 0 || *h <= 0) return nullptr;
  // When nothing can be cropped the brush's own pixels are returned with own FALSE, and the caller
  // must not free them.
  if (*w == b->width && *h == b->height) return b->pixels;
  auto* out = static_cast<uint32_t*>(scratchalloc(uint64_t(*w + 1) * uint64_t(*h + 1), 4));
  if (!out) return nullptr;
  for (LONG r = 0; r < *h; ++r) std::memcpy(out + size_t(r) * *w, b->pixels + size_t(*y + r) * b->width + *x, size_t(*w) * 4);
  *own = true;
  return out;
}

// Crops, rotates and crops again, so that clear borders do not pile up when a brush is rotated
// repeatedly. The result is a picture brush whatever b was, since a turned shape can no longer be
// regenerated from kind and size.
void rotatebrush(paintdata* d, brushrecord* b, double angle, bool exact) {
  LONG x, y, bw, bh;
  bool own = false;
  uint32_t* src = croppedcopy(b, &x, &y, &bw, &bh, &own);
  debugline("shape %ld x %ld, cropped %ld, %ld, %ld x %ld\n", LONG(b->width), LONG(b->height), x, y, bw, bh);
  if (!src) {
    DisplayBeep(nullptr);
    return;
  }
  // The quarter and half turns interpolate regardless of the checkbox; only free angles follow it.
  const BOOL interpolate = exact ? TRUE : BOOL(checkstate(d->smoothrotate));
  rotatedbuffer r = rotateargb(src, bw, bh, angle, 0x00000000, interpolate);
  if (own) scratchfree(src);
  if (!r.pixels) return;
  LONG rx, ry, rw = r.width, rh = r.height;
  autocropbox(r.pixels, &rw, &rh, &rx, &ry);
  if (rx < 0 || ry < 0 || rw <= 0 || rh <= 0) {  // nothing left to show: keep the brush
    scratchfree(r.pixels);
    DisplayBeep(nullptr);
    return;
  }
  brushrecord* fresh = newbrush(rw, rh, 0, BRUSHKIND_IMAGE, nullptr);
  if (fresh) {
    for (LONG row = 0; row < rh; ++row)
      std::memcpy(fresh->pixels + size_t(row) * rw, r.pixels + size_t(ry + row) * r.width + rx, size_t(rw) * 4);
    rethumbbrush(fresh);
  }
  // The rotated buffer is released on both paths. Without a new brush the old one stays in use.
  scratchfree(r.pixels);
  if (fresh) replacebrush(d, b, fresh);
}

void flipbrush(paintdata* d, brushrecord* b, bool x) {
  brushrecord* fresh = clonebrush(b);
  if (!fresh) return;
  // A generated brush becomes a picture here. If it kept its kind, the next scaling would generate
  // the shape again and lose the flip.
  fresh->kind = BRUSHKIND_IMAGE;
  fresh->size = 0;
  if (x) mirrorrows(fresh->pixels, fresh->width * 4, fresh->width, fresh->height);
  else fliprows(fresh->pixels, fresh->width * 4, fresh->width, fresh->height);
  rethumbbrush(fresh);
  replacebrush(d, b, fresh);
}

// Stamps the brush's alpha in the first colour at the nine offsets from (0, 0) to (2, 2), which
// surrounds the shape by one pixel: a single pixel becomes a 3 x 3 block.
void growbrush(paintdata* d, brushrecord* b) {
  const LONG w = b->width + 2, h = b->height + 2;
  brushrecord* fresh = newbrush(w, h, 0, BRUSHKIND_IMAGE, nullptr);
  if (!fresh) return;
  const uint32_t rgb = colourvalue(d->colour1) & 0xFFFFFF;
  for (LONG oy = 0; oy <= 2; ++oy)
    for (LONG ox = 0; ox <= 2; ++ox)
      blendalphamask(b->pixels, b->width * 4, fresh->pixels, w * 4, ox, oy, b->width, b->height, rgb);
  // The original goes back on top at (1, 1), the middle offset. Pixels that are 0 are skipped so
  // that the outline shows through.
  for (LONG y = 0; y < b->height; ++y)
    for (LONG x = 0; x < b->width; ++x)
      if (const uint32_t p = b->pixels[size_t(y) * b->width + x]) fresh->pixels[size_t(y + 1) * w + x + 1] = p;
  rethumbbrush(fresh);
  replacebrush(d, b, fresh);
}

void shrinkbrush(paintdata* d, brushrecord* b) {
  // Both sides lose two pixels, so anything under 3 would leave no picture.
  if (b->width < 3 || b->height < 3) return;
  auto* copy = static_cast<uint32_t*>(scratchalloc(uint64_t(b->width + 1) * uint64_t(b->height + 1), 4));
  if (!copy) return;
  // The outline step works on a copy, so b is unchanged if the new brush cannot be made.
  std::memcpy(copy, b->pixels, size_t(b->width) * size_t(b->height) * 4);
  outlinebrush(copy, b->width, b->height);
  const LONG w = b->width - 2, h = b->height - 2;
  brushrecord* fresh = newbrush(w, h, 0, BRUSHKIND_IMAGE, nullptr);
  if (fresh) {
    // Skips the outermost row and column on every side: a 7 x 5 brush gives 5 x 3, read from (1,
    // 1) on.
    for (LONG y = 0; y < h; ++y) std::memcpy(fresh->pixels + size_t(y) * w, copy + size_t(y + 1) * b->width + 1, size_t(w) * 4);
    rethumbbrush(fresh);
  }
  scratchfree(copy);
  if (fresh) replacebrush(d, b, fresh);
}

void clonetopalette(paintdata* d, brushrecord* b) {
  brushrecord* fresh = clonebrush(b);
  if (!fresh || !d->userbrushgroup) {
    freebrush(fresh);
    return;
  }
  // MUI requires children to be added to a displayed group between InitChange and ExitChange, so
  // the failure check waits until the group is closed again.
  DoMethod(d->userbrushgroup, MUIM_Group_InitChange);
  Object* entry = addbrushentry(d, d->userbrushgroup, fresh);
  DoMethod(d->userbrushgroup, MUIM_Group_ExitChange);
  if (!entry) {
    freebrush(fresh);
    return;
  }
  pressentry(entry);
}

void cropbrush(paintdata* d, brushrecord* b) {
  LONG x, y, w = b->width, h = b->height;
  autocropbox(b->pixels, &w, &h, &x, &y);
  brushrecord* fresh = nullptr;
  if (x < 0 || y < 0 || w <= 0 || h <= 0) {
    fresh = newbrush(1, 1, 0, BRUSHKIND_IMAGE, nullptr);  // every pixel clear: one clear pixel
  } else if (w < b->width || h < b->height) {
    fresh = newbrush(w, h, 0, BRUSHKIND_IMAGE, nullptr);
    if (fresh)
      for (LONG r = 0; r < h; ++r)
        std::memcpy(fresh->pixels + size_t(r) * w, b->pixels + size_t(y + r) * b->width + x, size_t(w) * 4);
  }
  if (!fresh) return;
  rethumbbrush(fresh);
  replacebrush(d, b, fresh);
}

}  // namespace

// w is the method message: w[0] the method ID, w[1] the operation and the words from w[2] on its
// arguments. The result is 0 only when there is no current brush with pixels, even for a clone
// that names another brush.
IPTR brushop(paintdata* d, const IPTR* w) {
  brushrecord* b = d->currentbrush;
  if (!b || !b->pixels) return 0;
  const LONG op = LONG(w[1]);
  LONG nw = 0, nh = 0, ns = 0;
  if (newsize(op, w, b, &nw, &nh, &ns)) {
    // A zero from operation 19 means that value was not given. A picture needs both sides; a
    // generated brush needs only the size, and scalebrush ignores it when that is 0.
    if (op == 19 && ns == 0 && nw == 0 && nh == 0) return 1;  // nothing asked
    if (op == 19 && b->kind == BRUSHKIND_IMAGE && (nw == 0 || nh == 0)) return 1;
    scalebrush(d, b, nw, nh, ns);
    return 1;
  }
  switch (op) {
    case 6: flipbrush(d, b, true); break;
    case 7: flipbrush(d, b, false); break;
    case 8: rotatebrush(d, b, 45, false); break;
    case 9: rotatebrush(d, b, -45, false); break;
    case 10: rotatebrush(d, b, 90, true); break;
    case 11: rotatebrush(d, b, -90, true); break;
    case 12: rotatebrush(d, b, 180, true); break;
    case 13: rotatebrush(d, b, double(LONG(SIPTR(w[2]))), false); break;
    case 14: growbrush(d, b); break;
    case 15: shrinkbrush(d, b); break;
    // The palette menu names its brush in w[2]; zero there means the current brush.
    case 16: clonetopalette(d, w[2] ? reinterpret_cast<brushrecord*>(w[2]) : b); break;
    case 20: if (b->kind == BRUSHKIND_IMAGE) cropbrush(d, b); break;
    default: break;
  }
  return 1;
}
