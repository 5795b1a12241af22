// Brush constructors.
#include "editor/shell/brushes.h"

#include <cstdio>
#include <cstring>

#include "editor/shell/sizing.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "imaging/argbimage.h"
#include "imaging/imagememory.h"
#include "imaging/resample.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"

namespace {

// The parameters are 64 bits wide so that a computed side such as 2r + 1 can be tested before it
// is narrowed to LONG.
bool sizeok(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= EDITORSIZEMAX && h <= EDITORSIZEMAX; }

// The spare row and column are counted in the allocation only; rows stay packed at w pixels. A 16
// x 16 picture gets 17 * 17 * 4 = 1156 bytes.
uint32_t* pixelbuffer(int64_t w, int64_t h) {
  if (!sizeok(w, h)) return nullptr;
  return static_cast<uint32_t*>(imaging::imagealloc(uint64_t(w + 1) * uint64_t(h + 1) * 4, true, "AllocVec"));
}

resamplecache* sharedcache() {
  globalblock* g = currentglobal();
  return g ? &g->scalecache : nullptr;
}

// A d x d picture drawn by `paint` into a 32-bit bitmap cleared to 0x00000000 and read back.
template <typename F>
uint32_t* drawnpixels(LONG d, F paint) {
  BitMap* bm = AllocBitMap(d, d, 32, BMF_CLEAR, nullptr);
  if (!bm) return nullptr;
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = bm;
  // With pen mode off, RPTAG_FgColor is taken as an ARGB value rather than a pen number, so the
  // background can be fully clear and the shape opaque black.
  SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0x00000000, TAG_DONE);
  RectFill(&rp, 0, 0, d - 1, d - 1);
  SetRPAttrs(&rp, RPTAG_FgColor, 0xFF000000, TAG_DONE);
  uint32_t* out = nullptr;
  // The result buffer is made only after painting succeeded. If either step fails, out stays NULL
  // and the bitmap is still freed.
  if (paint(rp)) {
    out = pixelbuffer(d, d);
    if (out) ReadPixelArray(out, 0, 0, d * 4, &rp, 0, 0, d, d, RECTFMT_ARGB);
  }
  FreeBitMap(bm);
  return out;
}

// A thumbnail that cannot be made does not fail the brush: it is returned with an empty label.
brushrecord* withthumb(brushrecord* b) {
  if (b) rethumbbrush(b);
  return b;
}

}  // namespace

// These index the order in which makebuiltinbrushes fills its slots: squares 1, 8 and 16 are 0, 3
// and 6; round brushes of radius 2, 4 and 7 are 8, 10 and 13; and 18, 25 and 32 are the slash,
// backslash and X of side 11. Changing a size list there changes what these entries mean.
const LONG quickpalettebrushes[9] = {0, 8, 10, 13, 3, 6, 18, 25, 32};

// Ownership of the given pixels passes only on success. When this returns NULL the caller still
// owns them and must free them, as generated and clonebrush do.
brushrecord* newbrush(LONG width, LONG height, LONG size, LONG kind, uint32_t* pixels) {
  if (!sizeok(width, height)) return nullptr;
  auto* b = static_cast<brushrecord*>(imaging::imagealloc(sizeof(brushrecord), true, "AllocVec"));
  if (!b) return nullptr;
  if (!pixels && !(pixels = pixelbuffer(width, height))) {
    imaging::imagefree(b);
    return nullptr;
  }
  b->width = width;
  b->height = height;
  // Halving truncates, so sides of 4 and 5 both put the handle at 2.
  b->handlex = width / 2;
  b->handley = height / 2;
  b->kind = kind;
  b->size = size;
  b->pixels = pixels;
  return b;
}

void freebrush(brushrecord* brush) {
  // Follows the next chain, so a brush that should go alone must be unlinked first. The next
  // pointer is read before its record is freed, and the walk stops at defaultbrush.
  while (brush && brush != &defaultbrush) {
    brushrecord* next = brush->next;
    imaging::imagefree(brush->pixels);
    freebrushthumb(brush->thumbnail);
    imaging::imagefree(brush);
    brush = next;
  }
}

uint32_t* squarepixels(LONG n) {
  uint32_t* p = pixelbuffer(n, n);
  if (!p) return nullptr;
  for (LONG y = 0; y < n; ++y)
    for (LONG x = 0; x < n; ++x) p[size_t(y) * n + x] = 0xFF000000;
  return p;
}

uint32_t* roundpixels(LONG r) {
  const int64_t d = 2 * int64_t(r) + 1;
  if (r < 1 || !sizeok(d, d)) return nullptr;
  // The picture is d = 2r + 1 pixels wide so that the circle has a true centre pixel: radius 3
  // gives a 7 x 7 picture centred on (3, 3).
  return drawnpixels(LONG(d), [&](RastPort& rp) {
    // The area fill's own buffers, as the system sizes them for a brush.
    constexpr LONG VECTORS = 10000;
    // InitArea needs five bytes for each vector, hence 50000 for VECTORS = 10000; the two numbers
    // must change together.
    void* vectors = imaging::imagealloc(50000, true, "AllocVec");
    // One bit per pixel, with rows rounded up to 16-bit words: d = 7 takes 2 bytes a row, d = 17
    // takes 4.
    void* raster = imaging::imagealloc(uint64_t((d + 15) / 16 * 2) * uint64_t(d), true, "AllocVec");
    bool ok = vectors && raster;
    if (ok) {
      AreaInfo ai;
      TmpRas tr;
      InitArea(&ai, vectors, VECTORS);
      InitTmpRas(&tr, raster, LONG((d + 15) / 16 * 2 * d));
      rp.AreaInfo = &ai;
      rp.TmpRas = &tr;
      // AreaEllipse only records the shape and AreaEnd fills it. Both return 0 on success.
      ok = AreaEllipse(&rp, r, r, r, r) == 0 && AreaEnd(&rp) == 0;
      // The area records live on this stack frame and their buffers are freed next, while
      // drawnpixels goes on using the RastPort, so the pointers must be detached here.
      rp.AreaInfo = nullptr;
      rp.TmpRas = nullptr;
    }
    imaging::imagefree(vectors);
    imaging::imagefree(raster);
    return ok;
  });
}

uint32_t* linepixels(LONG n, LONG variant) {
  if (n < 1) return nullptr;
  return drawnpixels(n, [&](RastPort& rp) {
    // The bits are independent, so variant 3 draws both diagonals and gives the X.
    if (variant & 1) {
      Move(&rp, n - 1, 0);
      Draw(&rp, 0, n - 1);
    }
    if (variant & 2) {
      Move(&rp, 0, 0);
      Draw(&rp, n - 1, n - 1);
    }
    return true;
  });
}

namespace {
// Takes over pixels whatever happens: they end up in the brush or are freed here. NULL is passed
// through, so the constructors below need no check of their own.
brushrecord* generated(uint32_t* pixels, LONG side, LONG size, LONG kind) {
  if (!pixels) return nullptr;
  brushrecord* b = newbrush(side, side, size, kind, pixels);
  if (!b) {
    imaging::imagefree(pixels);
    return nullptr;
  }
  return withthumb(b);
}
}  // namespace

brushrecord* squarebrush(LONG n) { return generated(squarepixels(n), n, n, BRUSHKIND_SQUARE); }
brushrecord* roundbrush(LONG r) { return generated(roundpixels(r), 2 * r + 1, r, BRUSHKIND_ROUND); }
brushrecord* linebrush(LONG n, LONG variant, LONG kind) { return generated(linepixels(n, variant), n, n, kind); }

brushrecord* generatedbrush(LONG kind, LONG size) {
  switch (kind) {
    case BRUSHKIND_ROUND: return roundbrush(size);
    case BRUSHKIND_SQUARE: return squarebrush(size);
    case BRUSHKIND_X: return linebrush(size, 3, BRUSHKIND_X);
    case BRUSHKIND_SLASH: return linebrush(size, 1, BRUSHKIND_SLASH);
    case BRUSHKIND_BACKSLASH: return linebrush(size, 2, BRUSHKIND_BACKSLASH);
    default: return nullptr;
  }
}

brushrecord* pixelbrush(const uint32_t* pixels, LONG width, LONG height, LONG size, LONG kind) {
  brushrecord* b = newbrush(width, height, size, kind, nullptr);
  if (!b) return nullptr;
  // newbrush has already checked the size, so the copy stays inside both buffers. The caller keeps
  // its pixels.
  if (pixels)
    for (LONG y = 0; y < height; ++y) std::memcpy(b->pixels + size_t(y) * width, pixels + size_t(y) * width, size_t(width) * 4);
  return withthumb(b);
}

brushrecord* clonebrush(const brushrecord* brush) {
  if (!brush || !brush->pixels) return nullptr;
  uint32_t* pixels = pixelbuffer(brush->width, brush->height);
  if (!pixels) return nullptr;
  std::memcpy(pixels, brush->pixels, size_t(brush->width) * size_t(brush->height) * 4);
  brushrecord* b = newbrush(brush->width, brush->height, brush->size, brush->kind, pixels);
  if (!b) {
    imaging::imagefree(pixels);
    return nullptr;
  }
  // The thumbnail is copied rather than resampled. The label must still be written anew, because
  // it holds the address of the thumbnail and the old text would name the original's. Without a
  // thumbnail the copy keeps the empty label of a new record.
  if (const brushthumbrecord* t = brush->thumbnail) {
    const size_t bytes = size_t(t->width + 1) * 4 * size_t(t->height + 1) + 20;
    b->thumbnail = static_cast<brushthumbrecord*>(imaging::imagealloc(bytes, true, "AllocVec"));
    if (b->thumbnail) {
      b->thumbnail->width = t->width;
      b->thumbnail->height = t->height;
      std::memcpy(b->thumbnail->pixels, t->pixels, size_t(t->width) * size_t(t->height) * 4);
      setbrushlabel(b);
    }
  }
  return b;
}

brushthumbrecord* brushthumb(const uint32_t* pixels, LONG width, LONG height, LONG maxwidth, LONG maxheight) {
  if (!pixels || !sizeok(width, height) || maxwidth < 1 || maxheight < 1) return nullptr;
  LONG tw = width, th = height;
  // The longer side takes the limit and the other follows in proportion: 64 x 16 within 16 x 16
  // becomes 16 x 4. A 400 x 2 brush would get height 0.08, truncated to 0, hence the minimum
  // below.
  if (width > maxwidth || height > maxheight) {
    if (width > height) {
      tw = maxwidth;
      th = LONG(double(height) * maxheight / width);
    } else {
      tw = LONG(double(width) * maxwidth / height);
      th = maxheight;
    }
    // A very long or very flat brush keeps a thumbnail of at least one pixel each way.
    if (tw < 1) tw = 1;
    if (th < 1) th = 1;
  }
  const uint64_t bytes = uint64_t(tw + 1) * 4 * uint64_t(th + 1) + 20;
  auto* t = static_cast<brushthumbrecord*>(imaging::imagealloc(bytes, true, "AllocVec"));
  if (!t) return nullptr;
  t->width = tw;
  t->height = th;
  // A picture that already fits is copied pixel for pixel, without passing through the filter.
  if (tw == width && th == height) {
    std::memcpy(t->pixels, pixels, size_t(width) * size_t(height) * 4);
  } else if (!resample32(pixels, 0, 0, width * 4, width, height, t->pixels, tw * 4, tw, th, KERNEL_BOX, sharedcache())) {
    imaging::imagefree(t);
    return nullptr;
  }
  return t;
}

void freebrushthumb(brushthumbrecord* thumb) { imaging::imagefree(thumb); }

void setbrushlabel(brushrecord* brush) {
  if (!brush) return;
  if (!brush->thumbnail) {
    brush->label[0] = 0;
    return;
  }
  std::snprintf(brush->label, sizeof brush->label, "\033c\033A[%08lx]",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(brush->thumbnail)));
}

// The old thumbnail is freed before the new one is made, so a text still showing the old label
// refers to freed memory until it is given the new one. On failure the thumbnail becomes NULL and
// the label empty.
void rethumbbrush(brushrecord* brush) {
  if (!brush) return;
  freebrushthumb(brush->thumbnail);
  brush->thumbnail = brushthumb(brush->pixels, brush->width, brush->height, THUMBNAILSIZE, THUMBNAILSIZE);
  setbrushlabel(brush);
}

BOOL makebuiltinbrushes(brushrecord** slots) {
  // Clearing all slots first lets freebuiltinbrushes run over a partly filled array.
  for (int i = 0; i < BUILTINBRUSHSLOTS; ++i) slots[i] = nullptr;
  static const LONG squares[] = {1, 2, 4, 8, 10, 12, 16};
  static const LONG lines[] = {2, 3, 5, 7, 11, 13, 15};
  static const LONG crosses[] = {3, 5, 7, 9, 11, 13, 15};
  int n = 0;
  // Each group has seven brushes, so the indices are fixed: squares 0-6, round 7-13, slashes
  // 14-20, backslashes 21-27 and crosses 28-34.
  for (LONG s : squares) slots[n++] = squarebrush(s);
  for (LONG r = 1; r <= 7; ++r) slots[n++] = roundbrush(r);
  for (LONG s : lines) slots[n++] = linebrush(s, 1, BRUSHKIND_SLASH);
  for (LONG s : lines) slots[n++] = linebrush(s, 2, BRUSHKIND_BACKSLASH);
  for (LONG s : crosses) slots[n++] = linebrush(s, 3, BRUSHKIND_X);
  for (int i = 0; i < BUILTINBRUSHCOUNT; ++i)
    if (!slots[i]) {
      freebuiltinbrushes(slots);
      return FALSE;
    }
  return TRUE;
}

void freebuiltinbrushes(brushrecord** slots) {
  for (int i = 0; i < BUILTINBRUSHSLOTS; ++i) {
    freebrush(slots[i]);
    // A cleared slot makes a second call harmless, since freebrush accepts NULL.
    slots[i] = nullptr;
  }
}
