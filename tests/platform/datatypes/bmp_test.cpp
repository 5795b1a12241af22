#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/datatypes/picturedecode.h"
#include "tests/platform/datatypes/allocmeter.h"
#include "tests/platform/datatypes/fixtures.h"

using namespace platform;
using namespace fixtures;

namespace {

// The defaults describe a 2 x 2 picture of 24 bits, whose rows take 6 bytes plus 2 of padding, so
// 16 pixel bytes complete it.
struct bmpfile {
  int32_t w = 2, h = 2;
  uint16_t planes = 1, bpp = 24;
  uint32_t compression = 0, hsize = 40, clrused = 0;
  bytes extra;      // between the header and the pixels: masks, palette
  bytes pixels;
  int64_t offset = -1;  // default: right after `extra`

  // Nothing is checked against anything else here, so a test can write contradictory headers. The
  // pixel offset normally comes to 14 + hsize + extra, for example 14 + 40 + 8 = 62 with a palette
  // of two entries; overriding it changes the stored number but not where the pixels really go.
  bytes build() const {
    bytes b{'B', 'M'};
    uint32_t off = offset >= 0 ? uint32_t(offset) : uint32_t(14 + hsize + extra.size());
    le32(b, uint32_t(14 + hsize + extra.size() + pixels.size()));
    le32(b, 0);
    le32(b, off);
    le32(b, hsize);
    // A negative height is stored as its two's complement bit pattern, which is how a BMP marks
    // rows stored from the top down.
    le32(b, uint32_t(w)), le32(b, uint32_t(h));
    le16(b, planes), le16(b, bpp);
    le32(b, compression), le32(b, uint32_t(pixels.size())), le32(b, 2835), le32(b, 2835);
    // The fields up to here make 54 bytes, the length of a file with a 40-byte header; the loop
    // below fills longer headers with zeros.
    le32(b, clrused), le32(b, 0);
    while (b.size() < 14 + hsize) b.push_back(0);
    append(b, extra);
    append(b, pixels);
    return b;
  }
};

// Going through decodepicture tests format recognition as well. A refused file gives an empty
// vector, which cannot equal the pixels a caller expects.
std::vector<uint32_t> decodeargb(const bytes& file, decodeerror* err = nullptr) {
  decodedpicture pic;
  decodeerror e = decodepicture(file.data(), file.size(), pic);
  if (err) *err = e;
  return e == decodeerror::none ? pictureargb(pic) : std::vector<uint32_t>{};
}

TEST(Bmp, DeepPictures) {
  bmpfile f24;  // bottom-up: the first stored row is the lower one; rows padded to 4 bytes
  // Each pixel is stored blue, green, red: 03 02 01 becomes 0xFF010203, opaque because the file
  // has no alpha.
  f24.pixels = {0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0, 0, 0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0, 0};
  EXPECT_EQ(decodeargb(f24.build()), (std::vector<uint32_t>{0xFF0A0B0C, 0xFF0D0E0F, 0xFF010203, 0xFF040506}));

  bmpfile top = f24;
  // The same bytes with a negative height must come out in stored order, so the two rows change
  // places.
  top.h = -2;
  EXPECT_EQ(decodeargb(top.build()), (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF0A0B0C, 0xFF0D0E0F}));

  // 32 bits with an alpha mask in a version 4 header.
  bmpfile f32;
  f32.w = 1, f32.h = 1, f32.bpp = 32, f32.compression = 3, f32.hsize = 108;
  f32.pixels = {0x56, 0x34, 0x12, 0x80};
  bytes b = f32.build();
  // A 108-byte header holds the masks itself, from byte 54 of the file, so they are patched into
  // the built bytes instead of going into extra. The pixel reads as 0x80123456 in little-endian
  // order, and the last mask picks 0x80 as alpha.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) b[14 + 40 + 4 * i + k] = uint8_t(masks[i] >> (8 * k));
  decodedpicture pic;
  ASSERT_EQ(decodebmp(b.data(), b.size(), pic), decodeerror::none);
  EXPECT_TRUE(pic.hasalpha);
  EXPECT_EQ(pic.argb[0], 0x80123456u);

  // 16 bits, 5-6-5 bit fields after a version 3 header.
  bmpfile f16;
  f16.w = 1, f16.h = 1, f16.bpp = 16, f16.compression = 3;
  le32(f16.extra, 0xF800), le32(f16.extra, 0x07E0), le32(f16.extra, 0x001F);
  // All 16 bits are set, so the fields hold 31, 63 and 31, and each must widen to a full 255. The
  // two zeros pad the row to 4 bytes.
  f16.pixels = {0xFF, 0xFF, 0, 0};
  EXPECT_EQ(decodeargb(f16.build()), (std::vector<uint32_t>{0xFFFFFFFF}));
}

TEST(Bmp, AlphaMaskAfterAShortHeaderIsReadOnlyWhenThere) {
  // A 52-byte header with alpha bit fields: the alpha mask follows the header.
  auto file = [](bool withalpha) {
    bmpfile f;
    f.w = 1, f.h = 1, f.bpp = 32, f.compression = 6, f.hsize = 52;
    if (withalpha) le32(f.extra, 0xFF000000), f.pixels = {0x56, 0x34, 0x12, 0x80};
    else f.offset = 14 + 40;  // the one pixel lies inside the header; nothing follows it
    bytes b = f.build();
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    for (int i = 0; i < 3; i++)
      for (int k = 0; k < 4; k++) b[14 + 40 + 4 * i + k] = uint8_t(masks[i] >> (8 * k));
    return b;
  };
  bytes b = file(true);
  decodedpicture pic;
  ASSERT_EQ(decodebmp(b.data(), b.size(), pic), decodeerror::none);
  EXPECT_TRUE(pic.hasalpha);
  EXPECT_EQ(pic.argb[0], 0x80123456u);
  // Without it the file ends with the header: refused, and nothing is read beyond the data
  // (the copy is exactly as long as the file, so ASan sees any read past it).
  b = file(false);
  ASSERT_EQ(b.size(), 14u + 52u);
  std::unique_ptr<uint8_t[]> exact(new uint8_t[b.size()]);
  std::memcpy(exact.get(), b.data(), b.size());
  EXPECT_EQ(decodebmp(exact.get(), b.size(), pic), decodeerror::truncated);
}

TEST(Bmp, PalettePicturesPlainAndRunLength) {
  bmpfile f8;
  f8.w = 3, f8.h = 1, f8.bpp = 8, f8.clrused = 2;
  // Palette entries are blue, green, red and a spare byte, so the second one is 0x405060.
  f8.extra = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
  f8.pixels = {1, 0, 1, 0};
  decodedpicture pic;
  bytes b = f8.build();
  ASSERT_EQ(decodebmp(b.data(), b.size(), pic), decodeerror::none);
  EXPECT_TRUE(pic.palette);
  EXPECT_EQ(pic.numcolors, 2u);
  EXPECT_EQ(pic.pens, (bytes{1, 0, 1}));
  EXPECT_EQ(pic.colors[1], 0x405060u);

  // RLE8: a run of 2 of pen 1, an absolute run of 3 (padded), end of line; the second row is
  // skipped by a delta and stays pen 0; a pen beyond the palette still reads as black.
  bmpfile rle = f8;
  rle.w = 5, rle.h = 2, rle.compression = 1;
  // The final pair 0, 1 ends the bitmap before the upper row has received any data, which leaves
  // that row at pen 0.
  rle.pixels = {2, 1, 0, 3, 0, 1, 9, 0, 0, 0, 0, 1};
  b = rle.build();
  ASSERT_EQ(decodebmp(b.data(), b.size(), pic), decodeerror::none);
  // The first five pens are the upper row, although the stored data describes the lower one.
  EXPECT_EQ(pic.pens, (bytes{0, 0, 0, 0, 0, 1, 1, 0, 1, 9}));
  EXPECT_EQ(pictureargb(pic)[9], 0xFF000000u);

  bmpfile f1;
  f1.w = 9, f1.h = 1, f1.bpp = 1;
  f1.extra = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
  // Pixels start at the highest bit: 0xA5 is 10100101, and the ninth pixel is the top bit of 0x80.
  // With clrused at 0 the palette still has its two entries.
  f1.pixels = {0xA5, 0x80, 0, 0};
  b = f1.build();
  ASSERT_EQ(decodebmp(b.data(), b.size(), pic), decodeerror::none);
  EXPECT_EQ(pic.pens, (bytes{1, 0, 1, 0, 0, 1, 0, 1, 1}));
}

TEST(Bmp, RunLengthMemoryFollowsTheData) {
  // Palette pictures that claim 8000 x 8000 (64 MB of pens) with a stream that does not reach
  // the end: refused having taken next to nothing.
  auto claim = [](uint32_t compression, uint16_t bpp, bytes pixels) {
    bmpfile f;
    f.w = f.h = 8000, f.bpp = bpp, f.compression = compression, f.clrused = 2;
    f.extra = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    f.pixels = std::move(pixels);
    return f.build();
  };
  struct hostile {
    const char* what;
    bytes file;
  } cases[] = {
      {"RLE8, one end of line", claim(1, 8, {0, 0})},
      {"RLE4, one run", claim(2, 4, {255, 0x12})},
      {"RLE8, deltas that stop", claim(1, 8, {0, 2, 255, 255, 0, 2, 255, 255})},
      {"RLE8, absolute run cut", claim(1, 8, {0, 40, 1, 2, 3})},
      {"RLE4, delta cut", claim(2, 4, {4, 0x11, 0, 2, 9})},
      {"plain 8 bits, 16 bytes of rows", claim(0, 8, bytes(16, 1))},
  };
  for (const hostile& c : cases) {
    decodedpicture pic;
    allocmeter::reset();
    EXPECT_EQ(decodebmp(c.file.data(), c.file.size(), pic), decodeerror::truncated) << c.what;
    EXPECT_LT(allocmeter::peak(), 256u * 1024) << c.what;
    EXPECT_TRUE(pic.pens.empty()) << c.what;
  }
}

TEST(Bmp, RunLengthSkipsAndEarlyEnds) {
  // 600 x 400, bottom-up: a run at the bottom left, a delta over 255 columns and 250 rows,
  // an absolute run there, then the end of the bitmap long before the top. What the stream
  // skips is pen 0, and the picture takes its pens and no second copy.
  bmpfile f;
  f.w = 600, f.h = 400, f.bpp = 8, f.compression = 1, f.clrused = 4;
  f.extra = bytes(16, 0x40);
  f.pixels = {3, 1, 0, 2, 255, 250, 0, 3, 2, 3, 2, 0, 0, 1};
  bytes b = f.build();
  decodedpicture pic;
  allocmeter::reset();
  ASSERT_EQ(decodebmp(b.data(), b.size(), pic), decodeerror::none);
  EXPECT_LE(allocmeter::peak(), 600u * 400 + 64 * 1024);
  auto pen = [&](int x, int ybottomup) { return pic.pens[size_t(399 - ybottomup) * 600 + size_t(x)]; };
  EXPECT_EQ(pen(0, 0), 1);
  EXPECT_EQ(pen(2, 0), 1);
  EXPECT_EQ(pen(3, 0), 0);
  EXPECT_EQ(pen(258, 250), 2);
  EXPECT_EQ(pen(259, 250), 3);
  EXPECT_EQ(pen(260, 250), 2);
  size_t set = 0;
  for (uint8_t p : pic.pens) set += p != 0;
  EXPECT_EQ(set, 6u);

  // RLE4 ending at once: a whole picture of pen 0. A stream that closes every row with an end
  // of line and has no end of bitmap is whole too.
  struct whole {
    const char* what;
    uint32_t compression;
    uint16_t bpp;
    bytes pixels, pens;
  } wholes[] = {
      {"RLE4 end of bitmap first", 2, 4, {0, 1}, bytes(6, 0)},
      {"RLE4 runs split in nibbles", 2, 4, {3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1}, {4, 5, 6, 1, 2, 1}},
      {"RLE8 rows by end of line", 1, 8, {1, 7, 0, 0, 2, 9, 0, 0}, {9, 9, 0, 7, 0, 0}},
  };
  for (const whole& w : wholes) {
    bmpfile g;
    g.w = 3, g.h = 2, g.bpp = w.bpp, g.compression = w.compression, g.clrused = 2;
    g.extra = bytes(8, 0);
    g.pixels = w.pixels;
    bytes file = g.build();
    ASSERT_EQ(decodebmp(file.data(), file.size(), pic), decodeerror::none) << w.what;
    EXPECT_EQ(pic.pens, w.pens) << w.what;
  }
}

TEST(Bmp, MalformedFilesAreRefused) {
  struct refusal {
    const char* what;
    bmpfile f;
    size_t cut;  // bytes removed from the end
    decodeerror expected;
  };
  bmpfile good;
  good.pixels = bytes(16, 0x7F);
  // Works on a copy, so a change made for one case does not leak into the next.
  auto with = [&](auto change) {
    bmpfile f = good;
    change(f);
    return f;
  };
  // The expected error also shows which check comes first. Two sides of 32767 each pass the side
  // limit, but their product is over a thousand million pixels, and the answer must be toolarge
  // even though the pixels are absent too. INT32_MIN has no positive counterpart in 32 bits, so it
  // cannot simply be negated.
  std::vector<refusal> cases = {
      {"pixels cut short", good, 1, decodeerror::truncated},
      {"header cut short", good, 16 + 20, decodeerror::truncated},
      {"unknown header size", with([](bmpfile& f) { f.hsize = 41; }), 0, decodeerror::malformed},
      {"offset beyond the file", with([](bmpfile& f) { f.offset = 100000; }), 0, decodeerror::truncated},
      {"zero width", with([](bmpfile& f) { f.w = 0; }), 0, decodeerror::malformed},
      {"negative width", with([](bmpfile& f) { f.w = -2; }), 0, decodeerror::malformed},
      {"most negative height", with([](bmpfile& f) { f.h = INT32_MIN; }), 0, decodeerror::toolarge},
      {"width above 32767", with([](bmpfile& f) { f.w = 32768; }), 0, decodeerror::toolarge},
      {"both sides at the limit, pixels absent", with([](bmpfile& f) { f.w = f.h = 32767; }), 0, decodeerror::toolarge},
      {"two planes", with([](bmpfile& f) { f.planes = 2; }), 0, decodeerror::malformed},
      {"7 bits per pixel", with([](bmpfile& f) { f.bpp = 7; }), 0, decodeerror::unsupported},
      {"RLE8 on 24 bits", with([](bmpfile& f) { f.compression = 1; }), 0, decodeerror::malformed},
      {"PNG inside", with([](bmpfile& f) { f.compression = 5; }), 0, decodeerror::unsupported},
      {"1000 colours", with([](bmpfile& f) { f.bpp = 8, f.clrused = 1000; }), 0, decodeerror::malformed},
      {"empty bit fields", with([](bmpfile& f) { f.bpp = 32, f.compression = 3, f.extra = bytes(12, 0); }), 0, decodeerror::malformed},
      {"RLE8 without end", with([](bmpfile& f) { f.bpp = 8, f.compression = 1, f.h = 3, f.pixels = {2, 1, 0, 0}; }), 0, decodeerror::truncated},
      {"RLE8 absolute run past the data", with([](bmpfile& f) { f.bpp = 8, f.compression = 1, f.pixels = {0, 200, 1, 2}; }), 0, decodeerror::truncated},
      {"RLE top-down", with([](bmpfile& f) { f.bpp = 8, f.compression = 1, f.h = -2; }), 0, decodeerror::malformed},
  };
  for (const refusal& c : cases) {
    bytes b = c.f.build();
    // Cutting after build() leaves the header promising the full size. Removing 36 of 70 bytes
    // leaves 34, which ends inside the header.
    b.resize(b.size() - c.cut);
    decodedpicture pic;
    EXPECT_EQ(decodebmp(b.data(), b.size(), pic), c.expected) << c.what;
    // A refusal must not leave a partly filled picture behind.
    EXPECT_TRUE(pic.argb.empty() && pic.pens.empty()) << c.what;
  }
}

}  // namespace
