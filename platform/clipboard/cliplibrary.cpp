// clipboard.library: the type query and image clips on the clip store.
#include "platform/clipboard/clipstore.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"

using namespace platform::clip;

namespace {

[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("clipboard.library", 50, 1);
  return true;
}();

// Lets ReadClipImageA treat a tag the caller left out, which reads as 0, as a value not wanted.
template <typename T>
void put(T* p, T v) {
  if (p) *p = v;
}

}  // namespace

// Text is tried before a picture, as it is the cheaper test. The first query of an ILBM clip
// decodes it under the lock, and later queries use the kept result.
ULONG ClipType(ULONG unit) {
  if (unit > maxclipunit) return CLIPTYPE_NONE;
  std::lock_guard g(state().lock);
  unitclip& u = unitof(unit);
  switch (u.kind) {
    case clipkind::image: return CLIPTYPE_IMAGE;
    case clipkind::bytes: {
      std::string text;
      if (platform::ftxttext(u.bytes, text)) return CLIPTYPE_TEXT;
      return bytesasimage(u) ? CLIPTYPE_IMAGE : CLIPTYPE_DATA;
    }
    default: return CLIPTYPE_NONE;
  }
}

BOOL WriteClipImageA(ULONG unit, const TagItem* tags) {
  if (unit > maxclipunit || !tags) return FALSE;
  IPTR w = GetTagData(CLIPTAG_Width, 0, tags), h = GetTagData(CLIPTAG_Height, 0, tags);
  IPTR fmt = GetTagData(CLIPTAG_Format, CLIPFMT_ARGB, tags);
  auto* data = reinterpret_cast<const UBYTE*>(GetTagData(CLIPTAG_Data, 0, tags));
  // The checks run on the full IPTR values, before the narrowing to LONG, so a huge width cannot
  // wrap into the valid range.
  if (w < 1 || w > 32767 || h < 1 || h > 32767 || fmt != CLIPFMT_ARGB || !data) return FALSE;
  uint64_t size = uint64_t(w) * h * 4;
  // 8192 x 8192 pixels come to exactly 268435456 bytes, which is maxclipbytes and still accepted.
  if (size > maxclipbytes || platform::faultpoint("clipboard.image")) return FALSE;
  platform::clipimage image;
  image.width = LONG(w);
  image.height = LONG(h);
  image.size = ULONG(size);
  image.format = ULONG(fmt);
  // Copied before the lock is taken, so a large image does not hold up other users of the store.
  image.bytes.assign(data, data + size);
  std::lock_guard g(state().lock);
  unitclip& u = unitof(unit);
  holdimage(u, std::move(image), ++state().lastid);
  // Images live in memory only. Removing CLIPS:<unit> keeps the replaced byte clip from coming
  // back at the next boot.
  persist(unit, nullptr);
  return TRUE;
}

BOOL ReadClipImageA(ULONG unit, const TagItem* tags) {
  if (unit > maxclipunit || !tags) return FALSE;
  auto* sizep = reinterpret_cast<ULONG*>(GetTagData(CLIPTAG_Size, 0, tags));
  auto* buffer = reinterpret_cast<UBYTE*>(GetTagData(CLIPTAG_Data, 0, tags));
  std::lock_guard g(state().lock);
  unitclip& u = unitof(unit);
  const platform::clipimage* record = u.kind == clipkind::image ? &u.image : bytesasimage(u);
  if (!record) return FALSE;
  const platform::clipimage& im = *record;
  if (buffer) {
    // The caller's buffer is as large as *Size says; a clip that grew since is not copied.
    if (!sizep || im.size > *sizep || im.size > im.bytes.size()) return FALSE;
    // The size has been checked against both the caller's buffer and the bytes held, since a
    // planted record may claim more than it has.
    std::memcpy(buffer, im.bytes.data(), im.size);
  }
  // Outputs are stored only on success, so a failed read leaves the caller's variables as they
  // were.
  put(sizep, im.size);
  put(reinterpret_cast<ULONG*>(GetTagData(CLIPTAG_Width, 0, tags)), ULONG(im.width));
  put(reinterpret_cast<ULONG*>(GetTagData(CLIPTAG_Height, 0, tags)), ULONG(im.height));
  put(reinterpret_cast<ULONG*>(GetTagData(CLIPTAG_Format, 0, tags)), im.format);
  return TRUE;
}
