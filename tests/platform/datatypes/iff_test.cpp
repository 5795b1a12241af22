/*
 * Builds ILBM and DEEP pictures from chunks and checks their decoding down to single pens and
 * colours. The helpers in the fixtures header wrap the chunks in a FORM, while local ones produce
 * plane data and the DEEP header chunks. Most pictures are a few pixels in size, so each body byte
 * can be followed by hand. Good files cover palettes, masks, the two special ILBM colour modes,
 * true colour and run lengths. The rest checks the error for each kind of damage, the pixel limit
 * and failing allocations.
 */
#include <gtest/gtest.h>

#include "platform/datatypes/picturedecode.h"
#include "platform/exec/faults.h"
#include "tests/platform/datatypes/fixtures.h"

using namespace platform;
using namespace fixtures;

namespace {

// 4 x 2, two planes, a mask plane: pens 0 1 2 3 / 3 2 1 0, pixel (0,0) masked out.
const bytes twoplanebody = {0x50, 0, 0x30, 0, 0x70, 0, 0xA0, 0, 0xC0, 0, 0xF0, 0};
// Black, red, green and blue, three bytes each.
const bytes fourcolours = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};

TEST(Ilbm, PalettePictureWithMaskPlane) {
  for (int compressed = 0; compressed < 2; compressed++) {
    // Each row stores plane 0, plane 1 and the mask, and each of these fills a 16-bit word. In the
    // first row 0x50 is 0101 and 0x30 is 0011, which gives pens 0 1 2 3; the mask 0x70 is 0111 and
    // hides the first pixel.
    bytes body = twoplanebody;
    // A control byte n from 0 to 127 copies the next n + 1 bytes, so each 5 brings in the 6 bytes
    // of one row, running across its planes.
    if (compressed) body = {5, 0x50, 0, 0x30, 0, 0x70, 0, 5, 0xA0, 0, 0xC0, 0, 0xF0, 0};
    bytes file = iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 1, uint8_t(compressed))}, {"CMAP", fourcolours}, {"BODY", body}});
    decodedpicture pic;
    ASSERT_EQ(decodepicture(file.data(), file.size(), pic), decodeerror::none) << compressed;
    EXPECT_TRUE(pic.palette);
    EXPECT_EQ(pic.width, 4u);
    EXPECT_EQ(pic.height, 2u);
    EXPECT_EQ(pic.depth, 2u);
    EXPECT_EQ(pic.numcolors, 4u);
    EXPECT_EQ(pic.pens, (bytes{0, 1, 2, 3, 3, 2, 1, 0}));
    EXPECT_EQ(pic.mask, (bytes{0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(pic.colors[1], 0xFF0000u);
    EXPECT_EQ(pic.colors[3], 0x0000FFu);
    // Registers that the CMAP does not set must read as zero, not as leftovers.
    EXPECT_EQ(pic.colors[200], 0u);
    std::vector<uint32_t> argb = pictureargb(pic);
    // A masked pixel loses its colour too and becomes all zero.
    EXPECT_EQ(argb[0], 0x00000000u);
    EXPECT_EQ(argb[1], 0xFFFF0000u);
    EXPECT_EQ(argb[4], 0xFF0000FFu);
  }
}

// The control byte 0xFF is -1 when signed and means two copies of the next byte, here 16 set bits.
// Every pixel has the transparent pen, so the mask is zero throughout while the pens are kept.
TEST(Ilbm, ByteRun1RepeatAndTransparentColour) {
  // 16 x 1, one plane, all pens 1 packed as a run; pen 1 is the transparent colour.
  bytes file = iff("ILBM", {{"BMHD", bmhd(16, 1, 1, 2, 1, 1)}, {"CMAP", {0, 0, 0, 0x10, 0x20, 0x30}}, {"BODY", {0xFF, 0xFF}}});
  decodedpicture pic;
  ASSERT_EQ(decodeilbm(file.data(), file.size(), pic), decodeerror::none);
  EXPECT_EQ(pic.pens, bytes(16, 1));
  EXPECT_EQ(pic.mask, bytes(16, 0));
  // 0x10 0x20 0x30: low nibbles all zero, so a 4-bit map widened.
  EXPECT_EQ(pic.colors[1], 0x112233u);
}

// The CMAP holds 32 colours, and pens 32 to 63 repeat them at half brightness, which makes
// numcolors 64.
TEST(Ilbm, ExtraHalfbrite) {
  // 2 x 1, six planes, pens 1 and 33 (33 = 1 at half brightness).
  bytes cmap(32 * 3, 0);
  // The nonzero low nibbles of 0xC1 and 0xFE keep this from passing for a 4-bit map. Halving drops
  // the lowest bit: 80 C1 FE becomes 40 60 7F.
  cmap[3] = 0x80, cmap[4] = 0xC1, cmap[5] = 0xFE;
  // Plane 0 is set for both pixels and plane 5 for the second alone, so that one is 32 + 1.
  bytes body = {0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0};
  bytes file = iff("ILBM", {{"BMHD", bmhd(2, 1, 6)}, {"CAMG", be32bytes(0x80)}, {"CMAP", cmap}, {"BODY", body}});
  decodedpicture pic;
  ASSERT_EQ(decodeilbm(file.data(), file.size(), pic), decodeerror::none);
  ASSERT_TRUE(pic.palette);
  EXPECT_EQ(pic.pens, (bytes{1, 33}));
  EXPECT_EQ(pic.numcolors, 64u);
  EXPECT_EQ(pic.colors[33], 0x40607Fu);
}

TEST(Ilbm, Ham6HoldsAndModifies) {
  // Pixel values 000001 (pen 1), 01 1111 (blue := F), 11 1000 (green := 8).
  bytes cmap(16 * 3, 0);
  // Register 1 is pure red and the others are black, so any green or blue in the result comes from
  // a modifying pixel.
  cmap[3] = 0xFF;
  // Six planes of one word each. The middle pixel, bit 0x40, is set in planes 0 to 4 and reads
  // 011111; the third, bit 0x20, is set in planes 3 to 5 and reads 111000.
  bytes body = {0xC0, 0, 0x40, 0, 0x40, 0, 0x60, 0, 0x60, 0, 0x20, 0};
  bytes file = iff("ILBM", {{"BMHD", bmhd(3, 1, 6)}, {"CAMG", be32bytes(0x800)}, {"CMAP", cmap}, {"BODY", body}});
  decodedpicture pic;
  ASSERT_EQ(decodeilbm(file.data(), file.size(), pic), decodeerror::none);
  ASSERT_FALSE(pic.palette);
  // Each modifying pixel keeps the other two channels of its left neighbour, and its 4 bits are
  // doubled: F becomes FF and 8 becomes 88. The picture is true colour, because these colours need
  // not be in the CMAP.
  EXPECT_EQ(pic.argb, (std::vector<uint32_t>{0xFFFF0000, 0xFFFF00FF, 0xFFFF88FF}));
}

// One pixel of a 24- or 32-plane picture, plane by plane (bit 0 of red first).
bytes deepplanes(uint32_t argb, int planes) {
  // Planes 0 to 7 carry red, then follow green, blue and alpha, each from its lowest bit up. For
  // red 0x12 the planes 1 and 4 are set.
  static const int shifts[4] = {16, 8, 0, 24};
  bytes body;
  for (int p = 0; p < planes; p++) {
    // The single pixel sits in the top bit of its word; the second byte is padding.
    body.push_back(((argb >> (shifts[p / 8] + p % 8)) & 1) ? 0x80 : 0);
    body.push_back(0);
  }
  return body;
}

TEST(Ilbm, TrueColourPlanes) {
  bytes f24 = iff("ILBM", {{"BMHD", bmhd(1, 1, 24)}, {"BODY", deepplanes(0x80123456, 24)}});
  bytes f32 = iff("ILBM", {{"BMHD", bmhd(1, 1, 32)}, {"BODY", deepplanes(0x80123456, 32)}});
  // Used for both decodes, so the second also shows that depth and alpha are replaced and not
  // carried over.
  decodedpicture pic;
  ASSERT_EQ(decodeilbm(f24.data(), f24.size(), pic), decodeerror::none);
  EXPECT_EQ(pic.depth, 24u);
  EXPECT_FALSE(pic.hasalpha);
  // With 24 planes the 0x80 of the source never reaches the file, and alpha must be filled in as
  // opaque.
  EXPECT_EQ(pic.argb[0], 0xFF123456u);
  ASSERT_EQ(decodeilbm(f32.data(), f32.size(), pic), decodeerror::none);
  EXPECT_EQ(pic.depth, 32u);
  EXPECT_TRUE(pic.hasalpha);
  EXPECT_EQ(pic.argb[0], 0x80123456u);
}

// Shared by the ILBM and DEEP refusal tests.
struct refusal {
  const char* what;
  bytes file;
  decodeerror expected;
};

TEST(Ilbm, MalformedFilesAreRefused) {
  bytes good = iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 1)}, {"CMAP", fourcolours}, {"BODY", twoplanebody}});
  bytes cut = good;
  // BODY is the last chunk and has no padding, so the 3 missing bytes are picture data, while both
  // the FORM and the BODY length still count them.
  cut.resize(cut.size() - 3);
  // Some cases depend on exact lengths. Three rows of two planes and a mask need 18 bytes and the
  // body has 12. In the ByteRun1 case that ends early, control byte 5 promises 6 bytes and 3
  // follow. The FORM size of 4000 is written by the override while the file stays short.
  std::vector<refusal> cases = {
      {"no BMHD", iff("ILBM", {{"BODY", twoplanebody}}), decodeerror::malformed},
      {"short BMHD", iff("ILBM", {{"BMHD", bytes(10, 0)}, {"BODY", twoplanebody}}), decodeerror::truncated},
      {"no BODY", iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 1)}}), decodeerror::malformed},
      {"zero width", iff("ILBM", {{"BMHD", bmhd(0, 2, 2)}, {"BODY", twoplanebody}}), decodeerror::malformed},
      {"width above 32767", iff("ILBM", {{"BMHD", bmhd(40000, 1, 1)}, {"BODY", {}}}), decodeerror::toolarge},
      {"nine planes", iff("ILBM", {{"BMHD", bmhd(4, 2, 9)}, {"BODY", twoplanebody}}), decodeerror::unsupported},
      {"unknown compression", iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 0, 2)}, {"BODY", twoplanebody}}), decodeerror::unsupported},
      {"unknown masking", iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 7)}, {"BODY", twoplanebody}}), decodeerror::malformed},
      {"body too short", iff("ILBM", {{"BMHD", bmhd(4, 3, 2, 1)}, {"BODY", twoplanebody}}), decodeerror::truncated},
      {"file cut inside BODY", cut, decodeerror::truncated},
      {"ByteRun1 ends early", iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 1, 1)}, {"BODY", {5, 0x50, 0, 0x30}}}), decodeerror::truncated},
      {"ByteRun1 run without value", iff("ILBM", {{"BMHD", bmhd(16, 1, 1, 0, 1)}, {"BODY", {0xFF}}}), decodeerror::truncated},
      {"chunk longer than the file", iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 1)}}, 4000), decodeerror::malformed},
      {"not ILBM", iff("PBM ", {{"BMHD", bmhd(4, 2, 2)}}), decodeerror::unknownformat},
      {"only FORM", {'F', 'O', 'R', 'M'}, decodeerror::unknownformat},
  };
  for (const refusal& c : cases) {
    decodedpicture pic;
    EXPECT_EQ(decodeilbm(c.file.data(), c.file.size(), pic), c.expected) << c.what;
    EXPECT_TRUE(pic.pens.empty() && pic.argb.empty()) << c.what;
  }
}

TEST(Ilbm, PixelCapAndAllocationFailure) {
  bytes file = iff("ILBM", {{"BMHD", bmhd(4, 2, 2, 1)}, {"CMAP", fourcolours}, {"BODY", twoplanebody}});
  decodedpicture pic;
  decodelimits small;
  // The picture has 4 x 2 = 8 pixels, one more than this allows.
  small.maxpixels = 7;
  EXPECT_EQ(decodeilbm(file.data(), file.size(), pic, small), decodeerror::toolarge);
  clearfaults();
  failnth("PictureAlloc", 1);
  EXPECT_EQ(decodeilbm(file.data(), file.size(), pic), decodeerror::nomemory);
  EXPECT_TRUE(pic.pens.empty());
  // A later failure has to undo what the earlier allocations already set up and still report
  // nomemory.
  failnth("PictureAlloc", 3);  // body, registers, then the pens
  EXPECT_EQ(decodeilbm(file.data(), file.size(), pic), decodeerror::nomemory);
  clearfaults();
  // The same bytes decode once the fault is gone, so the failures before came from the allocations
  // and not from the file.
  EXPECT_EQ(decodeilbm(file.data(), file.size(), pic), decodeerror::none);
}

// The whole 8-byte DGBL: size and compression as 16-bit numbers, then two single bytes.
bytes dgbl(uint32_t w, uint32_t h, uint32_t compression) {
  bytes b;
  be16(b, w), be16(b, h), be16(b, compression);
  b.push_back(1), b.push_back(1);
  return b;
}
// A 32-bit count followed by a type and a bit width for each element. The count always matches the
// list, so tests that need a wrong count write the bytes themselves.
bytes dpel(std::vector<std::pair<uint16_t, uint16_t>> els) {
  bytes b;
  be32(b, uint32_t(els.size()));
  for (auto [t, bits] : els) be16(b, t), be16(b, bits);
  return b;
}

TEST(Deep, ChunkyPixelsPlainAndRunLength) {
  // Types 1 to 4 are red, green, blue and alpha. Alpha comes last in the file but goes to the top
  // byte of the result, so 11 22 33 44 becomes 0x44112233.
  bytes rgba = dpel({{1, 8}, {2, 8}, {3, 8}, {4, 8}});
  bytes plain = iff("DEEP", {{"DGBL", dgbl(2, 1, 0)}, {"DPEL", rgba}, {"DBOD", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}});
  decodedpicture pic;
  ASSERT_EQ(decodepicture(plain.data(), plain.size(), pic), decodeerror::none);
  EXPECT_TRUE(pic.hasalpha);
  EXPECT_EQ(pic.argb, (std::vector<uint32_t>{0x44112233, 0x88556677}));

  // 0xFB is -5 when signed and repeats the next byte 6 times, which fills two pixels of 3 bytes
  // across the pixel boundary.
  bytes packed = iff("DEEP", {{"DGBL", dgbl(2, 1, 1)}, {"DPEL", dpel({{1, 8}, {2, 8}, {3, 8}})}, {"DBOD", {0xFB, 0xAA}}});
  ASSERT_EQ(decodedeep(packed.data(), packed.size(), pic), decodeerror::none);
  EXPECT_FALSE(pic.hasalpha);
  EXPECT_EQ(pic.argb, (std::vector<uint32_t>{0xFFAAAAAA, 0xFFAAAAAA}));

  // 4-bit elements, in another order, with an element we skip (Z buffer, 10).
  bytes nibbles = iff("DEEP", {{"DGBL", dgbl(1, 1, 0)}, {"DPEL", dpel({{3, 4}, {2, 4}, {1, 4}, {10, 4}})}, {"DBOD", {0xF0, 0x8C}}});
  ASSERT_EQ(decodedeep(nibbles.data(), nibbles.size(), pic), decodeerror::none);
  // The nibbles F, 0, 8, C are blue, green, red and the skipped element. Skipping still has to
  // consume its 4 bits, and the missing alpha becomes FF.
  EXPECT_EQ(pic.argb[0], 0xFF8800FFu);
}

TEST(Deep, MalformedFilesAreRefused) {
  bytes rgb = dpel({{1, 8}, {2, 8}, {3, 8}});
  // A count of 5 with room for one element is truncated, while 0xFFFFFFFF is malformed: that many
  // 4-byte entries would not fit a 32-bit size. Three elements of 3 bits make 9 bits, which is no
  // whole number of bytes. The short body has 11 of the 12 bytes that four pixels need.
  std::vector<refusal> cases = {
      {"no DGBL", iff("DEEP", {{"DPEL", rgb}, {"DBOD", bytes(3)}}), decodeerror::malformed},
      {"no DPEL", iff("DEEP", {{"DGBL", dgbl(1, 1, 0)}, {"DBOD", bytes(3)}}), decodeerror::malformed},
      {"short DGBL", iff("DEEP", {{"DGBL", bytes(4)}, {"DPEL", rgb}, {"DBOD", bytes(3)}}), decodeerror::truncated},
      {"DPEL count beyond its chunk", iff("DEEP", {{"DGBL", dgbl(1, 1, 0)}, {"DPEL", {0, 0, 0, 5, 0, 1, 0, 8}}, {"DBOD", bytes(3)}}), decodeerror::truncated},
      {"huge element count", iff("DEEP", {{"DGBL", dgbl(1, 1, 0)}, {"DPEL", be32bytes(0xFFFFFFFF)}, {"DBOD", bytes(3)}}), decodeerror::malformed},
      {"no blue", iff("DEEP", {{"DGBL", dgbl(1, 1, 0)}, {"DPEL", dpel({{1, 8}, {2, 8}})}, {"DBOD", bytes(2)}}), decodeerror::unsupported},
      {"element of 0 bits", iff("DEEP", {{"DGBL", dgbl(1, 1, 0)}, {"DPEL", dpel({{1, 0}, {2, 8}, {3, 8}})}, {"DBOD", bytes(2)}}), decodeerror::unsupported},
      {"pixel not whole bytes", iff("DEEP", {{"DGBL", dgbl(1, 1, 0)}, {"DPEL", dpel({{1, 3}, {2, 3}, {3, 3}})}, {"DBOD", bytes(2)}}), decodeerror::unsupported},
      {"JPEG compression", iff("DEEP", {{"DGBL", dgbl(1, 1, 4)}, {"DPEL", rgb}, {"DBOD", bytes(3)}}), decodeerror::unsupported},
      {"short body", iff("DEEP", {{"DGBL", dgbl(2, 2, 0)}, {"DPEL", rgb}, {"DBOD", bytes(11)}}), decodeerror::truncated},
      {"run-length ends early", iff("DEEP", {{"DGBL", dgbl(2, 2, 1)}, {"DPEL", rgb}, {"DBOD", {0xFB, 0xAA}}}), decodeerror::truncated},
      {"height above 32767", iff("DEEP", {{"DGBL", dgbl(1, 40000, 0)}, {"DPEL", rgb}, {"DBOD", bytes(3)}}), decodeerror::toolarge},
      {"zero height", iff("DEEP", {{"DGBL", dgbl(1, 0, 0)}, {"DPEL", rgb}, {"DBOD", bytes(3)}}), decodeerror::malformed},
  };
  for (const refusal& c : cases) {
    decodedpicture pic;
    EXPECT_EQ(decodedeep(c.file.data(), c.file.size(), pic), c.expected) << c.what;
    EXPECT_TRUE(pic.argb.empty()) << c.what;
  }
}

}  // namespace
