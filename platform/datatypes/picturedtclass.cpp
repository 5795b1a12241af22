// The picture class: a decoded picture behind the datatypes attributes and methods.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/datatypes/datatypes.h"
#include "platform/datatypes/picturedecode.h"
#include "platform/dos/hostfile.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"

namespace platform {

namespace {

// Serves picture objects from one state block each: creation reads and decodes the source in full
// and fills the header and colour registers, so a bad file fails there and not later. Layout then
// builds the bitmap and mask plane from the decoded pixels, while pixel reads go straight to those
// pixels and need no layout. The dispatcher routes each method to its handler and hands what it
// doesn't answer to the superclass. The entry points at the end wrap this class for callers.
constexpr uint64_t maxfilebytes = uint64_t(512) << 20;

// Owns the decoded pixels and everything laid out from them. Attribute reads hand out pointers
// into this block, so they last no longer than the object.
struct picturestate {
  decodedpicture pic;
  bool alphawanted = false;
  BitMapHeader header{};
  std::vector<ULONG> cregs;  // 3 x 256
  BitMap* bitmap = nullptr;
  PLANEPTR mask = nullptr;

  ~picturestate() { freelayout(); }
  void freelayout() {
    FreeBitMap(bitmap);
    bitmap = nullptr;
    // The raster is freed with the picture's dimensions, so pic must keep its size for as long as
    // a mask exists.
    if (mask) FreeRaster(mask, pic.width, pic.height);
    mask = nullptr;
  }
};

// The instance data is one pointer: the state holds C++ members.
struct pictureinst {
  picturestate* state;
};

// The whole file, bounded; the system path is resolved through the system root. Only a regular
// file is read: a FIFO or a device is refused before any blocking open or read.
bool readfile(CONST_STRPTR name, std::vector<uint8_t>& out) {
  return readregularfile(hostpath(name), maxfilebytes, out) == regularread::ok;
}

// Until the last step the state belongs to a unique_ptr, so each early return frees it and reports
// failure as 0.
IPTR picturenew(IClass* cl, Object* obj, opSet* msg) {
  const TagItem* tags = msg->ops_AttrList;
  if (GetTagData(DTA_GroupID, GID_PICTURE, tags) != GID_PICTURE) return 0;
  if (faultpoint("NewDTObject")) return 0;
  ULONG source = ULONG(GetTagData(DTA_SourceType, DTST_FILE, tags));
  std::unique_ptr<picturestate> st(new (std::nothrow) picturestate);
  if (!st) return 0;
  decodeerror e;
  if (source == DTST_MEMORY) {
    auto* data = reinterpret_cast<const uint8_t*>(GetTagData(DTA_SourceAddress, 0, tags));
    IPTR size = GetTagData(DTA_SourceSize, 0, tags);
    if (!data || !size) return 0;
    e = decodepicture(data, size, st->pic);
  } else if (source == DTST_FILE) {
    auto* name = reinterpret_cast<CONST_STRPTR>(GetTagData(DTA_Name, 0, tags));
    std::vector<uint8_t> bytes;
    if (!name || !readfile(name, bytes)) return 0;
    e = decodepicture(bytes.data(), bytes.size(), st->pic);
  } else {
    return 0;
  }
  if (e != decodeerror::none) return 0;
  st->alphawanted = GetTagData(PDTA_AlphaChannel, FALSE, tags) != 0;
  const decodedpicture& p = st->pic;
  BitMapHeader& h = st->header;
  h.bmh_Width = UWORD(p.width);
  h.bmh_Height = UWORD(p.height);
  h.bmh_Depth = UBYTE(p.depth);
  h.bmh_Masking = p.mask.empty() ? 0 : 1;
  h.bmh_XAspect = h.bmh_YAspect = 1;
  // Decoding ran with the default limits, whose longest side of 32767 is also the largest value a
  // signed 16-bit WORD holds.
  h.bmh_PageWidth = WORD(p.width);
  h.bmh_PageHeight = WORD(p.height);
  if (p.palette) {
    try {
      st->cregs.resize(3 * 256);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    // Each 8-bit gun is repeated through 32 bits, so full intensity stays full: register
    // 0x00123456 becomes 0x12121212, 0x34343434, 0x56565656.
    for (int i = 0; i < 256; i++)
      for (int c = 0; c < 3; c++) st->cregs[3 * i + c] = ((p.colors[i] >> (16 - 8 * c)) & 0xFF) * 0x01010101u;
  }
  // Instance data exists only in the object this call returns, so the state is attached to that
  // result and not to obj.
  IPTR o = DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  if (!o) return 0;
  INST_DATA<pictureinst>(cl, reinterpret_cast<Object*>(o))->state = st.release();
  return o;
}

IPTR pictureproclayout(picturestate* st) {
  // A repeated layout keeps the existing bitmap, so pointers already handed out stay valid.
  if (st->bitmap) return TRUE;
  const decodedpicture& p = st->pic;
  if (!p.palette) {
    st->bitmap = AllocBitMap(LONG(p.width), LONG(p.height), 32, BMF_CLEAR, nullptr);
    if (!st->bitmap) return 0;
    // Copied row by row because the bitmap's stride may differ from the picture's width in bytes.
    for (uint32_t y = 0; y < p.height; y++)
      std::memcpy(st->bitmap->pixels + size_t(y) * st->bitmap->stride, p.argb.data() + size_t(y) * p.width, size_t(p.width) * 4);
    return TRUE;
  }
  // The planes must start cleared, since the loop below only sets bits.
  st->bitmap = AllocBitMap(LONG(p.width), LONG(p.height), LONG(p.depth), BMF_CLEAR, nullptr);
  if (!st->bitmap) return 0;
  BitMap* bm = st->bitmap;
  for (uint32_t y = 0; y < p.height; y++)
    for (uint32_t x = 0; x < p.width; x++) {
      // Splits each pen across the planes, leftmost pixel in the top bit. Pen 5 at x = 10 goes to
      // byte 1 of its row with bit 0x20, set in planes 0 and 2. Pen bits at or above the depth are
      // dropped.
      uint32_t pen = p.pens[size_t(y) * p.width + x];
      size_t at = size_t(y) * bm->BytesPerRow + (x >> 3);
      UBYTE bit = UBYTE(0x80 >> (x & 7));
      for (uint32_t k = 0; k < p.depth; k++)
        if ((pen >> k) & 1) bm->Planes[k][at] |= bit;
    }
  if (!p.mask.empty()) {
    st->mask = AllocRaster(p.width, p.height);
    if (!st->mask) {
      // The bitmap goes too: if it stayed, the next layout would find it and report success
      // without a mask.
      st->freelayout();
      return 0;
    }
    for (uint32_t y = 0; y < p.height; y++)
      for (uint32_t x = 0; x < p.width; x++)
        if (p.mask[size_t(y) * p.width + x]) st->mask[size_t(y) * bm->BytesPerRow + (x >> 3)] |= UBYTE(0x80 >> (x & 7));
  }
  return TRUE;
}

IPTR picturereadpixels(picturestate* st, pdtBlitPixelArray* m) {
  const decodedpicture& p = st->pic;
  // Widened to 64 bits so that the sums in the bounds check cannot wrap. A rectangle partly
  // outside the picture is refused, not clipped, and the row modulo counts bytes.
  uint64_t l = m->pbpa_Left, t = m->pbpa_Top, w = m->pbpa_Width, h = m->pbpa_Height;
  if (!m->pbpa_PixelData || m->pbpa_PixelFormat != PBPAFMT_ARGB || w == 0 || h == 0 || l + w > p.width || t + h > p.height ||
      m->pbpa_PixelArrayMod < w * 4)
    return 0;
  // Alpha is passed on only for a deep picture that has it and whose creator asked for it; other
  // deep pixels are forced opaque.
  bool keepalpha = !p.palette && st->alphawanted && p.hasalpha;
  for (uint64_t y = 0; y < h; y++) {
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<UBYTE*>(m->pbpa_PixelData) + y * m->pbpa_PixelArrayMod);
    size_t row = size_t((t + y) * p.width + l);
    for (uint64_t x = 0; x < w; x++) {
      uint32_t px;
      if (p.palette) {
        // A masked-out pixel keeps its register colour and gets alpha 0. The table has 256
        // registers, so an 8-bit pen cannot index past it.
        px = (p.colors[p.pens[row + x]] & 0xFFFFFF) | (p.mask.empty() || p.mask[row + x] ? 0xFF000000u : 0);
      } else {
        px = p.argb[row + x];
        if (!keepalpha) px |= 0xFF000000u;
      }
      dst[x] = px;
    }
  }
  return TRUE;
}

// Returns false for an attribute it doesn't know, which sends the request on to the superclass.
// The bitmap and mask read as 0 until layout has run.
bool pictureget(picturestate* st, opGet* m) {
  IPTR v;
  switch (m->opg_AttrID) {
    case PDTA_BitMap: v = IPTR(st->bitmap); break;
    case PDTA_MaskPlane: v = IPTR(st->mask); break;
    case PDTA_CRegs: v = st->cregs.empty() ? 0 : IPTR(st->cregs.data()); break;
    case PDTA_NumColors: v = st->pic.palette ? st->pic.numcolors : 0; break;
    case PDTA_BitMapHeader: v = IPTR(&st->header); break;
    case PDTA_AlphaChannel: v = !st->pic.palette && st->pic.hasalpha && st->alphawanted ? TRUE : FALSE; break;
    case DTA_GroupID: v = GID_PICTURE; break;
    default: return false;
  }
  *m->opg_Storage = v;
  return true;
}

IPTR picturedispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return picturenew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE: {
      // The state goes first, while the instance data still exists; the superclass call after the
      // switch then disposes of the object itself.
      delete INST_DATA<pictureinst>(cl, obj)->state;
      INST_DATA<pictureinst>(cl, obj)->state = nullptr;
      break;
    }
    case OM_GET:
      if (pictureget(INST_DATA<pictureinst>(cl, obj)->state, reinterpret_cast<opGet*>(msg))) return TRUE;
      break;
    case DTM_PROCLAYOUT: return pictureproclayout(INST_DATA<pictureinst>(cl, obj)->state);
    case PDTM_READPIXELARRAY:
      return picturereadpixels(INST_DATA<pictureinst>(cl, obj)->state, reinterpret_cast<pdtBlitPixelArray*>(msg));
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

namespace {
void setupclass(Library*) { picturedtclass(); }
// The variable exists for its initialiser, which registers the library during static
// initialisation.
[[maybe_unused]] const bool registered = (addbuiltinlibrary("datatypes.library", 45, 0, sizeof(Library), setupclass), true);
}  // namespace

IClass* picturedtclass() {
  // Made under a lock and retried when a MakeClass failed (a failure injected in a test, say).
  static std::mutex lock;
  static IClass* cl = nullptr;
  std::lock_guard<std::mutex> g(lock);
  if (!cl) {
    cl = MakeClass("picture.datatype", "rootclass", nullptr, sizeof(pictureinst), 0, picturedispatch);
    if (cl) AddClass(cl);
  }
  return cl;
}

}  // namespace platform

Object* NewDTObjectA(APTR name, TagItem* attrs) {
  IClass* cl = platform::picturedtclass();
  if (!cl) return nullptr;
  // The name comes before the caller's chained tags, so it wins over a DTA_Name among them:
  // GetTagData takes the first match.
  TagItem tags[] = {{DTA_Name, IPTR(name)}, {TAG_MORE, IPTR(attrs)}};
  if (!attrs) tags[1] = {TAG_DONE, 0};
  return NewObjectA(cl, nullptr, tags);
}

void DisposeDTObject(Object* o) { DisposeObject(o); }

// Returns how many attributes were answered. Tags with a null storage pointer are skipped and not
// counted.
ULONG GetDTAttrsA(Object* o, TagItem* attrs) {
  if (!o) return 0;
  ULONG n = 0;
  TagItem* state = attrs;
  while (TagItem* t = NextTagItem(&state))
    if (t->ti_Data && GetAttr(t->ti_Tag, o, reinterpret_cast<IPTR*>(t->ti_Data))) n++;
  return n;
}
