#include "imaging/pictureload.h"

#include <algorithm>

#include "imaging/imagememory.h"
#include "platform/datatypes/datatypes.h"
#include "platform/exec/exec.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr uint64_t maxside = 32767;
constexpr ULONG tablepens = 256;  // the colour table always holds three values for 256 pens

struct loadsource {
  CONST_APTR source;
  ULONG size;
};

Object* newpictureobject(const loadsource& s) {
  if (s.size == 0)
    return NewDTObject(const_cast<APTR>(s.source), DTA_SourceType, DTST_FILE, DTA_GroupID, GID_PICTURE, PDTA_DestMode,
                       PMODE_V43, PDTA_AlphaChannel, TRUE);
  return NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, s.source, DTA_SourceSize, s.size,
                     DTA_GroupID, GID_PICTURE, PDTA_DestMode, PMODE_V43, PDTA_AlphaChannel, TRUE);
}

// The pens of one row of a planar bitmap; line has room for width + 1 bytes.
void readline(BitMap* bitmap, LONG y, ULONG width, UBYTE* line) {
  RastPort rp, temprp;
  InitRastPort(&rp);
  rp.BitMap = bitmap;
  temprp = rp;
  ReadPixelLine8(&rp, 0, y, width, line, &temprp);
}

struct pictureattrs {
  IPTR mask = 0, bitmap = 0, cregs = 0, numcolors = 0, header = 0, alpha = 0;
};

// Fills image from the laid-out object; false when the pixels cannot be read.
bool readpicture(Object* o, const pictureattrs& a, argbimage* image) {
  auto* bitmap = reinterpret_cast<BitMap*>(a.bitmap);
  const ULONG width = ULONG(image->width), height = ULONG(image->height);
  const bool palette = GetBitMapAttr(bitmap, BMA_DEPTH) <= 8;
  const auto* cregs = reinterpret_cast<const ULONG*>(a.cregs);
  // Pens beyond what the picture defines (all of them without a table) have no colour.
  const ULONG defined = cregs ? std::min<ULONG>(ULONG(a.numcolors), tablepens) : 0;
  uint32_t* pixels = image->pixels;

  if (!palette) {
    if (!DoMethod(o, PDTM_READPIXELARRAY, pixels, PBPAFMT_ARGB, width * 4, 0, 0, width, height)) return false;
    if (!a.alpha)
      for (uint64_t i = 0, n = uint64_t(width) * height; i < n; i++) pixels[i] |= 0xFF000000u;
    if (!a.mask) return true;
  }

  // A line of pens and a line of mask values, each with the spare byte the line read may use.
  const uint64_t linebytes = uint64_t(width) + 1;
  auto* pens = static_cast<UBYTE*>(imaging::imagealloc(2 * linebytes, true, "AllocVec"));
  if (!pens) return false;
  UBYTE* maskline = pens + linebytes;
  // The mask read as eight identical planes: each pixel reads 0 or 255, its alpha.
  BitMap maskmap;
  InitBitMap(&maskmap, 8, LONG(GetBitMapAttr(bitmap, BMA_WIDTH)), LONG(GetBitMapAttr(bitmap, BMA_HEIGHT)));
  std::fill(std::begin(maskmap.Planes), std::end(maskmap.Planes), reinterpret_cast<PLANEPTR>(a.mask));

  for (ULONG y = 0; y < height; y++) {
    uint32_t* row = pixels + uint64_t(y) * width;
    if (palette) {
      readline(bitmap, LONG(y), width, pens);
      for (ULONG x = 0; x < width; x++) {
        const ULONG p = pens[x];
        row[x] = p < defined ? 0xFF000000u | (cregs[3 * p] & 0xFF) << 16 | (cregs[3 * p + 1] & 0xFF) << 8 |
                                   (cregs[3 * p + 2] & 0xFF)
                             : 0;
      }
    }
    if (!a.mask) continue;
    readline(&maskmap, LONG(y), width, maskline);
    for (ULONG x = 0; x < width; x++)
      if (!palette || pens[x] < defined) row[x] = (row[x] & 0x00FFFFFFu) | ULONG(maskline[x]) << 24;
  }
  imaging::imagefree(pens);
  return true;
}

void setflags(argbimage* image) {
  const uint64_t n = uint64_t(image->width) * uint64_t(image->height);
  for (uint64_t i = 0; i < n && !(image->translucent && image->transparent); i++) {
    uint32_t alpha = image->pixels[i] >> 24;
    if (alpha < 255) image->translucent = -1;
    if (alpha == 0) image->transparent = -1;
  }
}

argbimage* load(const loadsource& s) {
  if (!s.source) return nullptr;
  Library* datatypes = OpenLibrary("datatypes.library", 0);
  if (!datatypes) return nullptr;
  argbimage* image = nullptr;
  Object* o = newpictureobject(s);
  if (o) {
    DoMethod(o, DTM_PROCLAYOUT, nullptr, TRUE);
    pictureattrs a;
    GetDTAttrs(o, PDTA_MaskPlane, &a.mask, PDTA_BitMap, &a.bitmap, PDTA_CRegs, &a.cregs, PDTA_NumColors, &a.numcolors,
               PDTA_BitMapHeader, &a.header, PDTA_AlphaChannel, &a.alpha);
    auto* bitmap = reinterpret_cast<BitMap*>(a.bitmap);
    const auto* header = reinterpret_cast<const BitMapHeader*>(a.header);
    // The header's size must fit the bitmap that holds the pixels (and the mask beside it).
    uint64_t width = header ? header->bmh_Width : 0, height = header ? header->bmh_Height : 0;
    if (bitmap && width >= 1 && height >= 1 && width <= maxside && height <= maxside &&
        width <= GetBitMapAttr(bitmap, BMA_WIDTH) && height <= GetBitMapAttr(bitmap, BMA_HEIGHT)) {
      image = newimage(LONG(width), LONG(height));
      if (image && (!image->pixels || !readpicture(o, a, image))) {
        freepicture(image);
        image = nullptr;
      }
      if (image) setflags(image);
    }
    DisposeDTObject(o);
  }
  CloseLibrary(datatypes);
  return image;
}

}  // namespace

argbimage* loadpicture(CONST_APTR source, ULONG size) { return load({source, size}); }
argbimage* loadpicturefile(CONST_STRPTR path) { return loadpicture(path, 0); }
argbimage* loadpicturemem(CONST_APTR buffer, ULONG size) { return loadpicture(buffer, size); }
