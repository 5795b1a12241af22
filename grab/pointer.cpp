/*
 * Turns a pointer icon into an ARGB picture and blends it into a grab. drawpointer gets a
 * temporary record from loadpointer, composites its pixels and frees it before returning.
 * loadpointer allocates the record and lets loadpointerimage fill it, so record and pixels are two
 * allocations that freepointer releases together.
 */
#include "grab/pointer.h"

#include <cstring>

#include "frame/runtime.h"
#include "imaging/composite.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graphics.h"
#include "platform/icon/icon.h"

namespace {

LONG tooltypenumber(DiskObject* icon, CONST_STRPTR name) {
  STRPTR v = FindToolType(icon->do_ToolTypes, name);
  LONG n = 0;
  if (v) StrToLong(v, &n);
  return n;
}

}  // namespace

// Out-of-range types are clamped before the look-up: -3 gives "Normal" and 20 gives "SelectLink".
CONST_STRPTR pointertypename(LONG type) {
  static constexpr CONST_STRPTR names[] = {
      "Normal",         "Busy",           nullptr,          "Dot",
      "Working",        "Help",           "Aiming",         "SelectText",
      "Handwriting",    "NotAvailable",   "VerticalResize", "HorizontalResize",
      "DiagonalResize2", "DiagonalResize1", "Move",          "AlternativeChoice",
      "SelectLink"};
  return names[type < 0 ? 0 : type > 16 ? 16 : type];
}

// The record is written only once everything has succeeded, so the same record can be passed in
// again after a failure.
BOOL loadpointerimage(CONST_STRPTR drawer, CONST_STRPTR name, pointerimage* record) {
  char path[512];
  std::strncpy(path, drawer ? drawer : "", sizeof path - 1);
  path[sizeof path - 1] = 0;
  if (!AddPart(path, name, sizeof path)) return FALSE;
  BitMap* bm = nullptr;
  LONG w = 0, h = 0;
  DiskObject* icon = GetIconTags(path, ICONGETA_ImageBitMap, IPTR(&bm), ICONGETA_ImageWidth, IPTR(&w),
                                 ICONGETA_ImageHeight, IPTR(&h), TAG_DONE);
  if (!icon) return FALSE;
  BOOL ok = FALSE;
  // The upper limit keeps both sizes within the record's WORD fields.
  if (bm && w > 0 && h > 0 && w <= 32767 && h <= 32767) {
    // One spare column and row are allocated, but rows are packed at w * 4 bytes: a 32 x 32 icon
    // takes 33 * 4 * 33 = 4356 bytes and its rows start 128 bytes apart.
    const uint64_t bytes = uint64_t(w + 1) * 4 * uint64_t(h + 1);
    auto* pixels = static_cast<uint32_t*>(taskalloc(bytes));
    if (pixels) {
      RastPort rp;
      InitRastPort(&rp);
      rp.BitMap = bm;
      ReadPixelArray(pixels, 0, 0, w * 4, &rp, 0, 0, w, h, RECTFMT_ARGB);
      record->pixels = pixels;
      record->width = WORD(w);
      record->height = WORD(h);
      record->hotx = WORD(tooltypenumber(icon, "HOTSPOTX"));
      record->hoty = WORD(tooltypenumber(icon, "HOTSPOTY"));
      ok = TRUE;
    }
  }
  FreeDiskObject(icon);
  return ok;
}

pointerimage* loadpointer(CONST_STRPTR drawer, LONG type) {
  CONST_STRPTR name = pointertypename(type);
  if (!name) return nullptr;
  auto* p = static_cast<pointerimage*>(taskalloc(sizeof(pointerimage)));
  if (!p) return nullptr;
  if (loadpointerimage(drawer, name, p) || loadpointerimage(drawer, "Normal", p)) return p;
  // Neither attempt stored a pixel buffer, so the record is all there is to release.
  taskfree(p);
  return nullptr;
}

void freepointer(pointerimage* p) {
  if (!p) return;
  // The pixels go first, as the record holds the pointer to them.
  taskfree(p->pixels);
  taskfree(p);
}

void drawpointer(const grabjob* job, uint32_t* pixels, LONG width, LONG height) {
  pointerimage* p = loadpointer(job->pointerdrawer, job->pointertype);
  if (!p) return;
  // With the mouse at 3 and a hot spot of 5 the left edge is -2, so composite must accept
  // positions outside the picture.
  composite(p->pixels, 0, 0, LONG(p->width) * 4, pixels, LONG(int64_t(job->mousex) - p->hotx),
            LONG(int64_t(job->mousey) - p->hoty), width, height, p->width, p->height, job->pointeropacity);
  freepointer(p);
}
