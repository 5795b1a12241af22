// Brushes through the clipboard.
#include "editor/shell/brushclip.h"

#include "editor/shell/brushes.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "imaging/imagememory.h"
#include "platform/clipboard/clipboard.h"

namespace {
constexpr ULONG CLIPUNIT = 0;
// Both entry points ask this before any clipboard call, since those calls go through the library
// base. A task without a global block counts as having no clipboard.
bool haveclipboard() {
  globalblock* g = currentglobal();
  return g && g->ClipboardBase;
}
}  // namespace

BOOL copybrushtoclip(const brushrecord* brush) {
  if (!brush || !brush->pixels || !haveclipboard()) return FALSE;
  return WriteClipImage(CLIPUNIT, CLIPTAG_Width, IPTR(brush->width), CLIPTAG_Height, IPTR(brush->height),
                        CLIPTAG_Data, IPTR(brush->pixels), CLIPTAG_Format, CLIPFMT_ARGB, TAG_DONE);
}

brushrecord* pastebrushfromclip() {
  if (!haveclipboard() || ClipType(CLIPUNIT) != CLIPTYPE_IMAGE) return nullptr;
  // The first read asks only for the clip's description, so that the size can be checked and a
  // buffer allocated before the second read fetches the pixels.
  ULONG width = 0, height = 0, size = 0, format = 0;
  if (!ReadClipImage(CLIPUNIT, CLIPTAG_Width, IPTR(&width), CLIPTAG_Height, IPTR(&height), CLIPTAG_Size, IPTR(&size),
                     CLIPTAG_Format, IPTR(&format), TAG_DONE))
    return nullptr;
  // A clip is outside input: its record must describe exactly the pixels it holds.
  if (format != CLIPFMT_ARGB || width < 1 || height < 1 || width > 32767 || height > 32767 ||
      uint64_t(size) != uint64_t(width) * height * 4)
    return nullptr;
  auto* pixels = static_cast<uint32_t*>(imaging::imagealloc(size, false, "AllocVec"));
  if (!pixels) return nullptr;
  brushrecord* b = nullptr;
  // pixelbrush copies into a buffer of its own, so the clip buffer is freed below whether the read
  // worked or not. A failed read leaves b NULL.
  if (ReadClipImage(CLIPUNIT, CLIPTAG_Size, IPTR(&size), CLIPTAG_Data, IPTR(pixels), TAG_DONE))
    b = pixelbrush(pixels, LONG(width), LONG(height), 0, BRUSHKIND_IMAGE);
  imaging::imagefree(pixels);
  return b;
}
