// datatypes.library: picture objects from a file or from memory, decoded by the readers of
// picturedecode.h (PNG, JPEG, GIF, TIFF, BMP, WebP, IFF ILBM and DEEP).
//
// NewDTObjectA(name, tags) reads the source (DTST_FILE: a system path read through dos, at
// most 512 MB; DTST_MEMORY: DTA_SourceAddress/DTA_SourceSize, read during the call only) and
// decodes it. It gives NULL for a missing or unreadable file, for data that is no picture or
// is malformed or too large, for a DTA_GroupID other than GID_PICTURE, and when memory runs
// out (fault point "NewDTObject", and the decoders' "PictureAlloc").
//
// DTM_PROCLAYOUT builds the bitmap: a chunky ARGB32 bitmap (depth 32) for deep pictures, a
// planar one of the picture's depth (1..8) for palette pictures, plus the 1-bit mask plane
// (rows as the bitmap's) when the picture has one. Until then PDTA_BitMap reads NULL.
// Attributes (OM_GET / GetDTAttrs): PDTA_BitMap, PDTA_MaskPlane, PDTA_CRegs (three ULONGs per
// pen for all 256 pens, the 8-bit value replicated: 0x33 -> 0x33333333), PDTA_NumColors,
// PDTA_BitMapHeader (bmh_Width and bmh_Height first), PDTA_AlphaChannel (TRUE when the
// picture carries alpha and it was asked for), DTA_GroupID.
// PDTM_READPIXELARRAY copies a rectangle as PBPAFMT_ARGB: native 0xAARRGGBB words (as the
// graphics card's RECTFMT_ARGB), the modulo in bytes; palette pictures through their colours,
// opaque where the mask is set and 0 where it is clear; alpha 255 everywhere when alpha was not
// asked for. A rectangle outside the picture, another format, or a modulo below width x 4
// gives 0 and writes nothing.
// DisposeDTObject frees the bitmap, the mask plane and the colour table with the object.
//
// One object is used by one task at a time; objects are independent.
#pragma once

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/boopsi.h"
#include "platform/utility/utility.h"

constexpr Tag DTA_Dummy = 0x80001000;
constexpr Tag DTA_GroupID = 0x8000101F;
constexpr Tag DTA_SourceAddress = 0x80001027;
constexpr Tag DTA_SourceSize = 0x80001028;
constexpr Tag DTA_Name = 0x80001064;        // ours: NewDTObjectA passes its name through it
constexpr Tag DTA_SourceType = 0x80001065;
constexpr Tag PDTA_BitMapHeader = 0x800010C9;
constexpr Tag PDTA_BitMap = 0x800010CA;
constexpr Tag PDTA_CRegs = 0x800010CC;
constexpr Tag PDTA_NumColors = 0x800010D1;
constexpr Tag PDTA_DestMode = 0x800010FB;
constexpr Tag PDTA_AlphaChannel = 0x80001100;
constexpr Tag PDTA_MaskPlane = 0x80001102;

constexpr ULONG DTST_FILE = 2;
constexpr ULONG DTST_MEMORY = 5;
constexpr ULONG GID_PICTURE = MAKE_ID('p', 'i', 'c', 't');
constexpr ULONG PMODE_V43 = 1;

constexpr ULONG DTM_PROCLAYOUT = 0x602;
constexpr ULONG PDTM_READPIXELARRAY = 0x661;
constexpr ULONG PBPAFMT_ARGB = 2;

struct BitMapHeader {
  UWORD bmh_Width;
  UWORD bmh_Height;
  WORD bmh_Left;
  WORD bmh_Top;
  UBYTE bmh_Depth;
  UBYTE bmh_Masking;      // 0 none, 1 a mask plane
  UBYTE bmh_Compression;
  UBYTE bmh_Pad;
  UWORD bmh_Transparent;
  UBYTE bmh_XAspect;
  UBYTE bmh_YAspect;
  WORD bmh_PageWidth;
  WORD bmh_PageHeight;
};

struct gpLayout {
  STACKED ULONG MethodID;
  GadgetInfo* gpl_GInfo;
  STACKED ULONG gpl_Initial;
};

struct pdtBlitPixelArray {
  STACKED ULONG MethodID;
  APTR pbpa_PixelData;
  STACKED ULONG pbpa_PixelFormat;
  STACKED ULONG pbpa_PixelArrayMod;
  STACKED ULONG pbpa_Left;
  STACKED ULONG pbpa_Top;
  STACKED ULONG pbpa_Width;
  STACKED ULONG pbpa_Height;
};

Object* NewDTObjectA(APTR name, TagItem* attrs);
void DisposeDTObject(Object* o);  // NULL is harmless
// Reads each tag's attribute into the IPTR its data points at; the number answered.
ULONG GetDTAttrsA(Object* o, TagItem* attrs);

template <typename... A>
Object* NewDTObject(APTR name, A... args) {
  auto t = platform::boopsidetail::tags(args...);
  return NewDTObjectA(name, t.data());
}

template <typename... A>
ULONG GetDTAttrs(Object* o, A... args) {
  auto t = platform::boopsidetail::tags(args...);
  return GetDTAttrsA(o, t.data());
}

namespace platform {
// The picture class itself ("picture.datatype"), made on first use.
IClass* picturedtclass();
}  // namespace platform
