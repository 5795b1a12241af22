// The PNG encoder, read back through libpng as an independent decoder.
#include <gtest/gtest.h>

#include "platform/zlib/zlib.h"
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/errorcode.h"
#include "imaging/pngencode.h"
#include "platform/exec/faults.h"

namespace {

// Encodes pictures to PNG in memory and reads them back with libpng, so the encoder is not judged
// by its own code. encodeargb fills an encoded, chunks lists the chunk types of the result, decode
// turns it into raw rows, and expectpixels compares those rows with the source words. The tests go
// from a single pixel through transparent colours, incompressible noise, split data chunks and
// other plane layouts to refused arguments and failed system calls. The last test also checks that
// the compression library is closed again.
struct decoded {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int colourtype = -1;
  bool trns = false;
  png_color_16 trnscolour{};
  std::vector<std::vector<UBYTE>> rows;  // as stored: RGB or RGBA bytes
};

// Read position for the libpng callback. decode compares at with the file size at the end to find
// bytes left over after IEND.
struct reader {
  const UBYTE* data;
  size_t size, at;
};

decoded decode(const UBYTE* data, size_t size) {
  decoded out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  reader r{data, size, 0};
  // libpng reports errors by jumping back to this point, where setjmp then returns non-zero. The
  // file counts as not ok, and both structures still have to be released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.ok = false;
    return out;
  }
  png_set_read_fn(png, &r, [](png_structp p, png_bytep to, size_t n) {
    auto* rd = static_cast<reader*>(png_get_io_ptr(p));
    // png_error does not return, so the copy below never runs past the end of the data.
    if (rd->at + n > rd->size) png_error(p, "short file");
    std::memcpy(to, rd->data + rd->at, n);
    rd->at += n;
  });
  // Reads everything ahead of the first IDAT, which includes tRNS. No transformations are
  // requested, so the rows later arrive exactly as stored.
  png_read_info(png, info);
  int depth, interlace;
  png_get_IHDR(png, info, &out.width, &out.height, &depth, &out.colourtype, &interlace, nullptr, nullptr);
  png_color_16p tc = nullptr;
  png_bytep ta = nullptr;
  int tn = 0;
  // For an RGB file the transparent colour comes back through tc; the ta table with its count tn
  // serves palette pictures.
  if (png_get_tRNS(png, info, &ta, &tn, &tc)) {
    out.trns = true;
    out.trnscolour = *tc;
  }
  // The rows get their final size before their addresses are taken, since png_read_image writes
  // through one pointer per row.
  out.rows.assign(out.height, std::vector<UBYTE>(png_get_rowbytes(png, info)));
  std::vector<png_bytep> ptrs;
  for (auto& row : out.rows) ptrs.push_back(row.data());
  png_read_image(png, ptrs.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // ok also demands 8 bits per channel, no interlacing and that libpng consumed the file to its
  // last byte.
  out.ok = depth == 8 && interlace == 0 && r.at == size;
  return out;
}

// The chunk types in file order.
std::vector<std::string> chunks(const UBYTE* p, size_t size) {
  std::vector<std::string> types;
  // Starts behind the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte CRC, so the step is 12 plus the length: IHDR at 8 with 13 data bytes puts the next
  // chunk at 33.
  for (size_t at = 8; at + 12 <= size;) {
    uint32_t n = uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
    types.emplace_back(reinterpret_cast<const char*>(p + at + 4), 4);
    at += 12 + size_t(n);
  }
  return types;
}

// Owns the encoder's buffer and releases it on leaving the scope. Pass it by reference, because a
// copy would hand the same pointer to pngfree twice.
struct encoded {
  UBYTE* data = nullptr;
  size_t size = 0;
  ULONG error = 0;
  ~encoded() { pngfree(data); }
};

void encodeargb(encoded& e, const std::vector<uint32_t>& px, LONG w, LONG h, bool alpha, LONG level,
                LONG transparent) {
  pngplanes p = pngargb(px.data());
  // A null alpha plane selects RGB output. The step of 4 goes from one pixel's channel byte to the
  // same channel of the next 32-bit word.
  e.data = pngencode(w, h, p.red, p.green, p.blue, alpha ? p.alpha : nullptr, 4, level, transparent, &e.size, &e.error);
}

// A failed ASSERT leaves only this function, and the calling test carries on.
void expectpixels(const decoded& d, const std::vector<uint32_t>& px, bool alpha) {
  ASSERT_TRUE(d.ok);
  for (png_uint_32 y = 0; y < d.height; y++)
    for (png_uint_32 x = 0; x < d.width; x++) {
      const uint32_t v = px[y * d.width + x];
      // PNG stores red, green, blue and then alpha, so 0x80112233 has to appear as the bytes 11 22
      // 33 80.
      const UBYTE* b = d.rows[y].data() + x * (alpha ? 4 : 3);
      ASSERT_EQ(b[0], UBYTE(v >> 16));
      ASSERT_EQ(b[1], UBYTE(v >> 8));
      ASSERT_EQ(b[2], UBYTE(v));
      if (alpha) {
        ASSERT_EQ(b[3], UBYTE(v >> 24));
      }
    }
}

std::vector<uint32_t> noise(size_t n, uint32_t seed) {
  // The fixed seed makes each run encode the same picture, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint32_t> v(n);
  for (auto& p : v) p = rng();
  return v;
}

TEST(PngEncode, OnePixelRgba) {
  std::vector<uint32_t> px{0x80112233};
  encoded e;
  encodeargb(e, px, 1, 1, true, 9, -1);
  ASSERT_TRUE(e.data);
  EXPECT_EQ(chunks(e.data, e.size), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Offset 25 is 8 for the signature, 8 for the chunk header, then 4 for the width, 4 for the
  // height and 1 for the bit depth.
  EXPECT_EQ(e.data[25], 6);  // colour type
  decoded d = decode(e.data, e.size);
  EXPECT_EQ(d.colourtype, PNG_COLOR_TYPE_RGBA);
  expectpixels(d, px, true);
  // The IDAT data inflates to the filter byte and the four channel bytes.
  const UBYTE* idat = e.data + 33;
  uint32_t n = uint32_t(idat[0]) << 24 | uint32_t(idat[1]) << 16 | uint32_t(idat[2]) << 8 | idat[3];
  UBYTE raw[16];
  uLongf rawsize = sizeof raw;
  ASSERT_EQ(uncompress(raw, &rawsize, idat + 8, n), Z_OK);
  ASSERT_EQ(rawsize, 5u);
  EXPECT_EQ(std::vector<UBYTE>(raw, raw + 5), (std::vector<UBYTE>{0, 0x11, 0x22, 0x33, 0x80}));
}

TEST(PngEncode, RgbWithATransparentColour) {
  const LONG w = 17, h = 9;
  std::vector<uint32_t> px = noise(size_t(w) * h, 2);
  encoded e;
  // The noise has random alpha bytes too. They are dropped here, because an RGB file carries
  // transparency only through the tRNS colour.
  encodeargb(e, px, w, h, false, 6, 0x00FF00FF);
  ASSERT_TRUE(e.data) << std::hex << e.error;
  EXPECT_EQ(chunks(e.data, e.size), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
  decoded d = decode(e.data, e.size);
  EXPECT_EQ(d.colourtype, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(d.rows[0].size(), size_t(w) * 3);
  ASSERT_TRUE(d.trns);
  EXPECT_EQ(d.trnscolour.red, 255);
  EXPECT_EQ(d.trnscolour.green, 0);
  EXPECT_EQ(d.trnscolour.blue, 255);
  expectpixels(d, px, false);
}

TEST(PngEncode, NoTransparentColourWithAlphaOrWhenNegative) {
  std::vector<uint32_t> px = noise(12, 3);
  for (bool alpha : {true, false}) {
    encoded e;
    // Either condition alone must suppress tRNS: with an alpha plane a valid colour is passed and
    // has to be ignored, without one the colour is -1.
    encodeargb(e, px, 4, 3, alpha, 9, alpha ? 0x00FF00FF : -1);
    ASSERT_TRUE(e.data);
    EXPECT_EQ(chunks(e.data, e.size), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    expectpixels(decode(e.data, e.size), px, alpha);
  }
}

// Random pixels do not compress: the output needs the full compressBound room.
TEST(PngEncode, IncompressiblePictureRoundTrips) {
  const LONG w = 2000, h = 2000;
  std::vector<uint32_t> px = noise(size_t(w) * h, 4);
  for (LONG level : {0, 9})
    for (bool alpha : {true, false}) {
      encoded e;
      encodeargb(e, px, w, h, alpha, level, alpha ? -1 : 0x00123456);
      ASSERT_TRUE(e.data) << level << " " << std::hex << e.error;
      // Each row adds a filter byte and noise does not shrink, so the file ends up larger than its
      // raw pixels, at level 0 as well as at level 9.
      EXPECT_GT(e.size, size_t(w) * h * (alpha ? 4 : 3));
      expectpixels(decode(e.data, e.size), px, alpha);
    }
}

TEST(PngEncode, SplitIdatChunksDecode) {
  const LONG w = 40, h = 30;
  std::vector<uint32_t> px = noise(size_t(w) * h, 5);
  pngplanes p = pngargb(px.data());
  // The unpacked stream is 30 * (1 + 40 * 4) = 4830 bytes and noise does not shrink, so even a
  // limit of 4800 needs a second IDAT. A limit of 1 puts each compressed byte into a chunk of its
  // own.
  for (uint64_t maxchunk : {1, 777, 4800}) {
    encoded e;
    e.data = imaging::pngencodechunked(w, h, p.red, p.green, p.blue, p.alpha, 4, 9, -1, &e.size, &e.error, maxchunk);
    ASSERT_TRUE(e.data);
    std::vector<std::string> types = chunks(e.data, e.size);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    EXPECT_GT(types.size(), maxchunk < 4800 ? 4u : 2u);
    expectpixels(decode(e.data, e.size), px, true);
  }
}

TEST(PngEncode, PlanarChannelsWithStepOne) {
  const UBYTE r[] = {1, 2, 3, 4, 5, 6}, g[] = {10, 20, 30, 40, 50, 60}, b[] = {7, 7, 7, 7, 7, 7};
  encoded e;
  e.data = pngencode(3, 2, r, g, b, nullptr, 1, 9, -1, &e.size, &e.error);
  ASSERT_TRUE(e.data);
  decoded d = decode(e.data, e.size);
  ASSERT_TRUE(d.ok);
  // The second row takes entries 3 to 5 of each separate plane, interleaved as red, green, blue.
  EXPECT_EQ(d.rows[1], (std::vector<UBYTE>{4, 40, 7, 5, 50, 7, 6, 60, 7}));
}

// Planes in another byte order than the native words (here R, G, B, A bytes) take the
// byte-by-byte path and give the same file.
TEST(PngEncode, ChannelOrderOfTheCallersBytes) {
  std::vector<uint32_t> px = noise(15, 6);
  std::vector<UBYTE> bytes;
  for (uint32_t v : px) bytes.insert(bytes.end(), {UBYTE(v >> 16), UBYTE(v >> 8), UBYTE(v), UBYTE(v >> 24)});
  encoded a, b;
  a.data = pngencode(5, 3, &bytes[0], &bytes[1], &bytes[2], &bytes[3], 4, 9, -1, &a.size, &a.error);
  encodeargb(b, px, 5, 3, true, 9, -1);
  ASSERT_TRUE(a.data && b.data);
  // Comparing whole files also covers the headers, the compressed data and the checksums.
  EXPECT_EQ(std::vector<UBYTE>(a.data, a.data + a.size), std::vector<UBYTE>(b.data, b.data + b.size));
  expectpixels(decode(a.data, a.size), px, true);
}

TEST(PngEncode, RefusalsGiveAnErrorCodeAndNoBuffer) {
  std::vector<uint32_t> px(16, 0xFF000000);
  pngplanes p = pngargb(px.data());
  // Each row spoils one argument and leaves the others usable, so the code can only come from that
  // argument.
  struct refusal {
    const char* what;
    LONG w, h, step, level;
    const UBYTE* red;
    ULONG code;
  } cases[] = {
      {"width 0", 0, 4, 4, 9, p.red, errorcode("CODC")},    {"height 0", 4, 0, 4, 9, p.red, errorcode("CODC")},
      {"negative width", -4, 4, 4, 9, p.red, errorcode("CODC")}, {"no red plane", 4, 4, 4, 9, nullptr, errorcode("CODC")},
      {"step 0", 4, 4, 0, 9, p.red, errorcode("CODC")},     {"level 12", 4, 4, 4, 12, p.red, errorcode("CODC")},
  };
  for (const refusal& c : cases) {
    // Starts at a value other than 0 so that the check below proves the encoder resets the size
    // when it refuses.
    size_t size = 99;
    ULONG error = 0;
    EXPECT_EQ(pngencode(c.w, c.h, c.red, p.green, p.blue, p.alpha, c.step, c.level, -1, &size, &error), nullptr)
        << c.what;
    EXPECT_EQ(error, c.code) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
  }
  struct fault {
    const char* point;
    uint64_t n;
    ULONG code;
  } faults[] = {{"OpenLibrary:z.library", 1, errorcode("LIB")}, {"AllocVec", 1, errorcode("MEM")}, {"AllocVec", 2, errorcode("MEM")}};
  // The AllocVec rows fail after z.library has been opened, so these paths too have to close it
  // for the open count at the end to be right.
  for (const fault& f : faults) {
    platform::failnth(f.point, f.n);
    size_t size = 0;
    ULONG error = 0;
    EXPECT_EQ(pngencode(4, 4, p.red, p.green, p.blue, p.alpha, 4, 9, -1, &size, &error), nullptr) << f.point;
    EXPECT_EQ(error, f.code) << f.point << " " << f.n;
    platform::clearfaults();
  }
  // Without z.library nothing is encoded, and the library is never left open.
  platform::setabsent("z.library");
  ULONG error = 0;
  // The size pointer is null here, and the error code must still be delivered.
  EXPECT_EQ(pngencode(4, 4, p.red, p.green, p.blue, p.alpha, 4, 9, -1, nullptr, &error), nullptr);
  EXPECT_EQ(error, errorcode("LIB"));
  platform::setabsent("z.library", false);
  size_t size = 0;
  // A normal encode has to work again once the library is back, so the earlier failures may leave
  // nothing behind that blocks it.
  UBYTE* png = pngencode(4, 4, p.red, p.green, p.blue, p.alpha, 4, 9, -1, &size, &error);
  ASSERT_NE(png, nullptr);
  pngfree(png);
  // This open accounts for a count of 1. A higher count would mean that one of the encodes above
  // kept the library open.
  Library* z = openzlib();
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->lib_OpenCnt, 1) << "each encode closed what it opened";
  CloseLibrary(z);
}

}  // namespace
