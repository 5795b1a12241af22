// The picture class as the picture loader drives it: make, lay out, read the attributes,
// read the pixels, dispose.
#include <gtest/gtest.h>

#include "platform/datatypes/datatypes.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/imageencode.h"
#include "tests/platform/datatypes/fixtures.h"
#include "tests/platform/dos/tempsysroot.h"

using namespace platform;
using namespace fixtures;

namespace {

// Layout, attributes and pixel reads are tried on a deep picture and a palette picture, then each
// way of being refused. An object that loads is disposed in the test that made it.
class PictureClass : public tempsysroot {};

// Only the address and length of b go into the tags, so the tests keep the vector alive until the
// object is disposed. A refused source gives null.
Object* frommemory(const bytes& b, bool alpha = true) {
  return NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, b.data(), DTA_SourceSize, b.size(),
                     DTA_GroupID, GID_PICTURE, PDTA_DestMode, PMODE_V43, PDTA_AlphaChannel, alpha ? TRUE : FALSE);
}

// The fields start at 1 so that an expected 0 shows the call really wrote it. For alpha the start
// value equals TRUE, so there answered, the count of attributes filled in, has to show that it was
// written.
struct attrs {
  IPTR mask = 1, bitmap = 1, cregs = 1, numcolors = 1, header = 1, alpha = 1;
  ULONG answered = 0;
  explicit attrs(Object* o) {
    // The values are a snapshot taken at construction. After a layout a new attrs must be made,
    // since an older one still holds the earlier bitmap value.
    answered = GetDTAttrs(o, PDTA_MaskPlane, &mask, PDTA_BitMap, &bitmap, PDTA_CRegs, &cregs, PDTA_NumColors, &numcolors,
                          PDTA_BitMapHeader, &header, PDTA_AlphaChannel, &alpha);
  }
  BitMap* bm() const { return reinterpret_cast<BitMap*>(bitmap); }
  const BitMapHeader* bmh() const { return reinterpret_cast<const BitMapHeader*>(header); }
};

// The filler 0xDEADBEEF makes pixels that were not written stand out in a comparison. The modulo w
// * 4 is the row length in bytes with no padding, so the result is packed row after row.
std::vector<uint32_t> readpixels(Object* o, ULONG w, ULONG h, IPTR* result = nullptr) {
  std::vector<uint32_t> px(size_t(w) * h, 0xDEADBEEF);
  IPTR r = DoMethod(o, PDTM_READPIXELARRAY, px.data(), PBPAFMT_ARGB, w * 4, 0, 0, w, h);
  if (result) *result = r;
  return px;
}

TEST_F(PictureClass, DeepPictureFromMemory) {
  // The first pixel has colour under zero alpha. Reading it back as 0x00112233 shows that colour
  // is not multiplied by alpha on the way.
  std::vector<uint32_t> px = {0x00112233, 0x80445566, 0xFF778899, 0xFFAABBCC, 0x10DDEEFF, 0xFF000000};
  encoderspec spec;
  ASSERT_TRUE(parseencoderspec("PNG COMPRESSION=6", spec));
  bytes png;
  ASSERT_EQ(encodepixels(spec, px.data(), 3, 2, png), encodeerror::none);
  ULONG before = boopsiobjectcount();
  Object* o = frommemory(png);
  ASSERT_TRUE(o);
  EXPECT_EQ(attrs(o).bitmap, 0u) << "no bitmap before layout";
  EXPECT_TRUE(DoMethod(o, DTM_PROCLAYOUT, nullptr, TRUE));
  attrs a(o);
  EXPECT_EQ(a.answered, 6u);
  ASSERT_TRUE(a.bm());
  // A picture of depth 32 carries its colour and alpha in the pixels, so it reports neither a mask
  // plane nor colour registers.
  EXPECT_EQ(GetBitMapAttr(a.bm(), BMA_DEPTH), 32u);
  EXPECT_EQ(a.mask, 0u);
  EXPECT_EQ(a.cregs, 0u);
  EXPECT_EQ(a.alpha, IPTR(TRUE));
  EXPECT_EQ(a.bmh()->bmh_Width, 3);
  EXPECT_EQ(a.bmh()->bmh_Height, 2);
  // The stride counts pixels, not bytes: stride + 1 is column 1 of row 1, which is px[3 + 1].
  EXPECT_EQ(a.bm()->pixels[a.bm()->stride + 1], 0x10DDEEFFu);
  EXPECT_EQ(readpixels(o, 3, 2), px);

  // A sub-rectangle with a wider modulo leaves the padding alone.
  std::vector<uint32_t> sub(2 * 3, 7);
  // The modulo of 12 bytes is three pixels while only two are copied per row from column 1. Slots
  // 2 and 5 therefore keep their 7.
  EXPECT_TRUE(DoMethod(o, PDTM_READPIXELARRAY, sub.data(), PBPAFMT_ARGB, 3 * 4, 1, 0, 2, 2));
  EXPECT_EQ(sub, (std::vector<uint32_t>{0x80445566, 0xFF778899, 7, 0x10DDEEFF, 0xFF000000, 7}));
  // Out of the picture, another format, a short modulo: refused, nothing written.
  std::vector<uint32_t> untouched(6, 7);
  // Column 1 plus width 3 ends at 4, past the picture's width of 3.
  EXPECT_FALSE(DoMethod(o, PDTM_READPIXELARRAY, untouched.data(), PBPAFMT_ARGB, 12, 1, 0, 3, 2));
  EXPECT_FALSE(DoMethod(o, PDTM_READPIXELARRAY, untouched.data(), 0, 12, 0, 0, 3, 2));
  // A row of three pixels needs 12 bytes, so a modulo of 8 would make rows overlap.
  EXPECT_FALSE(DoMethod(o, PDTM_READPIXELARRAY, untouched.data(), PBPAFMT_ARGB, 8, 0, 0, 3, 2));
  // Row 0xFFFFFFFF plus height 2 wraps to 1 in 32 bits, which looks like it lies inside the
  // picture. The bounds check must refuse it all the same.
  EXPECT_FALSE(DoMethod(o, PDTM_READPIXELARRAY, untouched.data(), PBPAFMT_ARGB, 12, 0, 0xFFFFFFFF, 3, 2));
  EXPECT_EQ(untouched, std::vector<uint32_t>(6, 7));
  DisposeDTObject(o);

  // Without the alpha request the picture reads opaque and says it has no alpha.
  o = frommemory(png, false);
  ASSERT_TRUE(o);
  EXPECT_EQ(attrs(o).alpha, IPTR(FALSE));
  // No layout has run on this object, so pixels can be read without one. Alpha 0x00 is read as
  // 0xFF while the colour 112233 stays.
  EXPECT_EQ(readpixels(o, 3, 2)[0], 0xFF112233u);
  DisposeDTObject(o);
  EXPECT_EQ(boopsiobjectcount(), before);
}

// Each BODY row holds plane 0, plane 1 and the mask, two bytes apiece. Row 0 has 0x50 (0101) and
// 0x30 (0011), giving pens 0 1 2 3, and mask 0x70 (0111), which clears the first pixel.
TEST_F(PictureClass, PalettePictureWithMaskFromFile) {
  // 4 x 2, two planes and a mask plane: pens 0 1 2 3 / 3 2 1 0, pixel (0,0) masked out.
  bytes ilbm = iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 1)},
                            {"CMAP", {0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00, 0x66, 0x00, 0x00, 0x00, 0x99}},
                            {"BODY", {0x50, 0, 0x30, 0, 0x70, 0, 0xA0, 0, 0xC0, 0, 0xF0, 0}}});
  hostfile("SYS/Brush.iff", std::string(ilbm.begin(), ilbm.end()));
  Object* o = NewDTObject((APTR) "SYS:brush.iff", DTA_SourceType, DTST_FILE, DTA_GroupID, GID_PICTURE, PDTA_DestMode,
                          PMODE_V43, PDTA_AlphaChannel, TRUE);
  ASSERT_TRUE(o);
  ASSERT_TRUE(DoMethod(o, DTM_PROCLAYOUT, nullptr, TRUE));
  attrs a(o);
  ASSERT_TRUE(a.bm());
  EXPECT_EQ(GetBitMapAttr(a.bm(), BMA_DEPTH), 2u);
  EXPECT_EQ(a.numcolors, 4u);
  EXPECT_EQ(a.alpha, IPTR(FALSE));
  auto* cregs = reinterpret_cast<const ULONG*>(a.cregs);
  // A register is three ULONGs, red, green and blue, with the 8-bit value repeated in all four
  // bytes: 0x33 becomes 0x33333333. Index 3 * pen + 2 is the blue of that pen.
  EXPECT_EQ(cregs[3 * 1 + 0], 0x33333333u);
  EXPECT_EQ(cregs[3 * 3 + 2], 0x99999999u);
  // CMAP names four pens only, yet index 766 must be readable and zero.
  EXPECT_EQ(cregs[3 * 255 + 1], 0u) << "every pen has a register";
  // The planes hold the pens; the mask plane has the bitmap's rows.
  EXPECT_EQ(a.bm()->Planes[0][0], 0x50);
  EXPECT_EQ(a.bm()->Planes[1][a.bm()->BytesPerRow], 0xC0);
  auto* mask = reinterpret_cast<const UBYTE*>(a.mask);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask[0], 0x70);
  EXPECT_EQ(mask[a.bm()->BytesPerRow], 0xF0);
  std::vector<uint32_t> px = readpixels(o, 4, 2);
  // The first and last pixels are both pen 0. The mask alone makes the first 0x00000000 and the
  // last an opaque black, even though the alpha attribute is FALSE.
  EXPECT_EQ(px, (std::vector<uint32_t>{0x00000000, 0xFF330000, 0xFF006600, 0xFF000099, 0xFF000099, 0xFF006600, 0xFF330000,
                                       0xFF000000}));
  DisposeDTObject(o);
}

TEST_F(PictureClass, RefusalsGiveNull) {
  bytes junk = {'j', 'u', 'n', 'k', 0, 1, 2, 3};
  EXPECT_FALSE(frommemory(junk));
  EXPECT_FALSE(NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, junk.data(), DTA_SourceSize, 0));
  EXPECT_FALSE(NewDTObject((APTR) "SYS:missing.png", DTA_SourceType, DTST_FILE, DTA_GroupID, GID_PICTURE));
  EXPECT_FALSE(NewDTObject(nullptr, DTA_SourceType, DTST_FILE));
  EXPECT_FALSE(NewDTObject(nullptr, DTA_SourceType, 99));
  std::vector<uint32_t> px = {0xFF102030};
  encoderspec spec;
  bytes png;
  ASSERT_EQ(encodepixels(spec, px.data(), 1, 1, png), encodeerror::none);
  // The same bytes load further down as a picture, so the group id is what causes this refusal.
  EXPECT_FALSE(NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, png.data(), DTA_SourceSize, png.size(),
                           DTA_GroupID, MAKE_ID('s', 'o', 'u', 'n')));
  hostfile("SYS/corrupt.png", std::string(png.begin(), png.begin() + 20));
  EXPECT_FALSE(NewDTObject((APTR) "SYS:corrupt.png", DTA_SourceType, DTST_FILE));

  clearfaults();
  // The fault hits one call only: the first frommemory fails and the next, with the same bytes,
  // succeeds.
  failnth("NewDTObject", 1);
  EXPECT_FALSE(frommemory(png));
  Object* o = frommemory(png);
  ASSERT_TRUE(o);
  failnth("AllocBitMap", 1);
  EXPECT_FALSE(DoMethod(o, DTM_PROCLAYOUT, nullptr, TRUE));
  // A failed layout leaves the object alive and without a bitmap, which is what lets the caller
  // try again.
  EXPECT_EQ(attrs(o).bitmap, 0u);
  EXPECT_TRUE(DoMethod(o, DTM_PROCLAYOUT, nullptr, TRUE)) << "a later layout may succeed";
  clearfaults();
  DisposeDTObject(o);
  DisposeDTObject(nullptr);
  IPTR dummy = 5;
  EXPECT_EQ(GetDTAttrs(nullptr, PDTA_BitMap, &dummy), 0u);
  // With no object nothing is answered and the caller's variable keeps its value.
  EXPECT_EQ(dummy, 5u);
}

}  // namespace
