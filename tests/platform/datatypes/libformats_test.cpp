// PNG, JPEG, GIF, TIFF and WebP through their libraries: fixtures are made with the
// formats' own encoders, then broken on purpose.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <gif_lib.h>
#include <webp/encode.h>
#include <zlib.h>

#include "platform/datatypes/picturedecode.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/imageencode.h"
#include "tests/platform/datatypes/allocmeter.h"
#include "tests/platform/datatypes/fixtures.h"

using namespace platform;
using namespace fixtures;

namespace {

// Alpha is 0 in the first column, 0x80 in the rest of the first row and 0xFF elsewhere, so every
// picture larger than one pixel each way has all three kinds. The colours vary with position to
// expose swapped rows, columns or channels: pixel (1, 0) is 0x8025000B.
std::vector<uint32_t> testpicture(uint32_t w, uint32_t h) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++)
      px[size_t(y) * w + x] = (x == 0 ? 0x00u : y == 0 ? 0x80u : 0xFFu) << 24 | (x * 37 & 255) << 16 | (y * 53 & 255) << 8 | ((x + y) * 11 & 255);
  return px;
}

// Uses EXPECT because ASSERT needs a function that returns void. After a failed encode the caller
// therefore still runs, with whatever bytes were produced.
bytes encoded(const char* spec, const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
  encoderspec s;
  EXPECT_TRUE(parseencoderspec(spec, s));
  bytes out;
  EXPECT_EQ(encodepixels(s, px.data(), w, h, out), encodeerror::none);
  return out;
}

// Every cut of a file (a sample of lengths) is refused cleanly, never decoded from
// bytes that are not there.
void expectcutsrefused(const bytes& file, const char* what) {
  // For a file shorter than 20 bytes the last length wraps round to a huge number, which the check
  // below skips.
  for (size_t n : {size_t(0), size_t(3), size_t(8), size_t(16), size_t(33), file.size() / 2, file.size() - 20}) {
    if (n >= file.size()) continue;
    // A separate copy, so that the removed bytes do not still lie behind the data the decoder
    // sees.
    bytes cut(file.begin(), file.begin() + long(n));
    decodedpicture pic;
    EXPECT_NE(decodepicture(cut.data(), cut.size(), pic), decodeerror::none) << what << " cut to " << n;
    EXPECT_TRUE(pic.argb.empty() && pic.pens.empty());
  }
}

TEST(LibFormats, PngWithAlphaDecodesExactly) {
  auto px = testpicture(7, 5);
  bytes file = encoded("PNG COMPRESSION=9", px, 7, 5);
  decodedpicture pic;
  ASSERT_EQ(decodepicture(file.data(), file.size(), pic), decodeerror::none);
  EXPECT_EQ(pic.depth, 32u);
  EXPECT_TRUE(pic.hasalpha);
  // Exact equality includes the colour of fully transparent pixels, so the PNG path may not clear
  // them or multiply by alpha.
  EXPECT_EQ(pic.argb, px);
  expectcutsrefused(file, "PNG");
}

TEST(LibFormats, PngHeaderSizesAreChecked) {
  auto px = testpicture(4, 4);
  bytes file = encoded("PNG COMPRESSION=1", px, 4, 4);
  struct c {
    const char* what;
    uint32_t w, h;
    decodeerror expected;
  };
  // IHDR's width and height at bytes 16..23, with the chunk's CRC made good again so that the
  // size check, not the CRC, is what refuses them.
  for (c k : std::vector<c>{{"width 40000", 40000, 4, decodeerror::toolarge}, {"32767 square", 32767, 32767, decodeerror::toolarge}}) {
    bytes b = file;
    for (int i = 0; i < 4; i++) b[16 + i] = uint8_t(k.w >> (24 - 8 * i)), b[20 + i] = uint8_t(k.h >> (24 - 8 * i));
    uint32_t crc = uint32_t(crc32(0, b.data() + 12, 17));
    for (int i = 0; i < 4; i++) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
    decodedpicture pic;
    EXPECT_EQ(decodepng(b.data(), b.size(), pic), k.expected) << k.what;
    EXPECT_TRUE(pic.argb.empty());
  }
  // A small file that claims 8192 x 8192 cannot hold its rows: refused before the picture's
  // memory is taken (the allocation point is never asked).
  {
    bytes b = file;
    for (int i = 0; i < 4; i++) b[16 + i] = b[20 + i] = uint8_t(8192u >> (24 - 8 * i));
    uint32_t crc = uint32_t(crc32(0, b.data() + 12, 17));
    for (int i = 0; i < 4; i++) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
    platform::failnth("PictureAlloc", 0);
    decodedpicture pic;
    EXPECT_EQ(decodepng(b.data(), b.size(), pic), decodeerror::truncated);
    EXPECT_EQ(platform::faultcount("PictureAlloc"), 0u);
    platform::clearfaults();
  }
  bytes bad = file;
  bad[file.size() - 20] ^= 0x55;  // inside the compressed data
  decodedpicture pic;
  EXPECT_NE(decodepng(bad.data(), bad.size(), pic), decodeerror::none);
}

TEST(LibFormats, JpegIsOpaqueAndClose) {
  std::vector<uint32_t> px(16 * 16);
  for (uint32_t i = 0; i < px.size(); i++) px[i] = 0xFF000000 | (i % 16 * 16) << 16 | (i / 16 * 16) << 8 | 0x80;
  bytes file = encoded("JPEG COMPRESSION=100", px, 16, 16);
  decodedpicture pic;
  ASSERT_EQ(decodepicture(file.data(), file.size(), pic), decodeerror::none);
  EXPECT_EQ(pic.depth, 24u);
  EXPECT_FALSE(pic.hasalpha);
  int worst = 0;
  for (size_t i = 0; i < px.size(); i++) {
    EXPECT_EQ(pic.argb[i] >> 24, 0xFFu);
    for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int((pic.argb[i] >> s) & 255) - int((px[i] >> s) & 255)));
  }
  EXPECT_LE(worst, 12);  // quality 100 with 4:2:0 chroma
  expectcutsrefused(file, "JPEG");

  // SOF0 with a width above the limit: the frame header is refused before any pixel memory.
  for (size_t i = 2; i + 9 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      bytes big = file;
      big[i + 7] = 0x80, big[i + 8] = 0x00;  // 32768
      EXPECT_EQ(decodejpeg(big.data(), big.size(), pic), decodeerror::toolarge);
      big[i + 7] = 0, big[i + 8] = 0;
      EXPECT_NE(decodejpeg(big.data(), big.size(), pic), decodeerror::none);
      // 8192 x 8192 (256 MB of pixels) from a few hundred bytes: the data runs out in the first
      // rows and the picture is refused having taken memory for those rows only (this test
      // runs in a process of its own, so the peak before it is small).
      big[i + 5] = big[i + 7] = 0x20, big[i + 6] = big[i + 8] = 0;
      rusage before{}, after{};
      getrusage(RUSAGE_SELF, &before);
      EXPECT_EQ(decodejpeg(big.data(), big.size(), pic), decodeerror::truncated);
      getrusage(RUSAGE_SELF, &after);
      EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kB more at the peak";
      EXPECT_TRUE(pic.argb.empty());
      break;
    }
}

// Output callback for giflib. UserData is the vector handed to EGifOpen, and returning n reports
// that everything was written.
int gifwrite(GifFileType* g, const GifByteType* d, int n) {
  static_cast<bytes*>(g->UserData)->insert(static_cast<bytes*>(g->UserData)->end(), d, d + n);
  return n;
}

// A 4 x 3 screen with a 3 x 2 picture at (1, 1); pen 2 transparent.
bytes makegif(int sw, int sh, bool interlace) {
  // Filled through the callback while the encoder runs, so it is complete only after
  // EGifCloseFile.
  bytes out;
  int err;
  GifFileType* g = EGifOpen(&out, gifwrite, &err);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* cm = GifMakeMapObject(4, colours);
  // Transparency needs the GIF89 format, and the version has to be chosen before the screen
  // descriptor writes the file header.
  EGifSetGifVersion(g, true);
  // The background is pen 3, unlike the transparent pen 2, so a test can tell which of them fills
  // the uncovered area.
  EGifPutScreenDesc(g, sw, sh, 2, 3, cm);
  GraphicsControlBlock gcb = {0, false, 0, 2};
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  // A graphics control extension applies to the picture that follows it, so it must come before
  // the image descriptor.
  EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  EGifPutImageDesc(g, 1, 1, 3, 2, interlace, nullptr);
  GifPixelType rows[2][3] = {{0, 1, 2}, {3, 2, 1}};
  EGifPutLine(g, rows[0], 3);
  EGifPutLine(g, rows[1], 3);
  EGifCloseFile(g, &err);
  // giflib keeps its own copy of the colour map, so this one has to be freed here.
  GifFreeMapObject(cm);
  return out;
}

TEST(LibFormats, GifIsAPalettePictureWithMask) {
  bytes file = makegif(4, 3, false);
  decodedpicture pic;
  ASSERT_EQ(decodepicture(file.data(), file.size(), pic), decodeerror::none);
  ASSERT_TRUE(pic.palette);
  EXPECT_EQ(pic.width, 4u);
  EXPECT_EQ(pic.height, 3u);
  EXPECT_EQ(pic.depth, 2u);
  EXPECT_EQ(pic.numcolors, 4u);
  // Outside the picture: the transparent pen.
  EXPECT_EQ(pic.pens, (bytes{2, 2, 2, 2, 2, 0, 1, 2, 2, 3, 2, 1}));
  // Zero wherever the pen is 2, both around the picture and at the two transparent pixels inside
  // it.
  EXPECT_EQ(pic.mask, (bytes{0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(pic.colors[3], 0x0000FFu);
  expectcutsrefused(file, "GIF");

  bytes beyond = makegif(2, 2, false);  // picture reaches past the screen: clipped
  ASSERT_EQ(decodegif(beyond.data(), beyond.size(), pic), decodeerror::none);
  // Of the picture placed at (1, 1), just its first pixel, pen 0, falls on the 2 x 2 screen.
  EXPECT_EQ(pic.pens, (bytes{2, 2, 2, 0}));
  bytes huge = makegif(40000, 3, false);
  EXPECT_EQ(decodegif(huge.data(), huge.size(), pic), decodeerror::toolarge);
}

// A frame of fw x fh at (left, top) on an sw x sh screen, four colours, pens from `pen`;
// `transparent` >= 0 writes a control block naming it. Interlaced frames are written in the
// format's row order, so the decoder has to put the rows back.
template <class F>
bytes gifframe(int sw, int sh, int left, int top, int fw, int fh, bool interlace, int transparent, F pen) {
  bytes out;
  int err;
  GifFileType* g = EGifOpen(&out, gifwrite, &err);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* cm = GifMakeMapObject(4, colours);
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, sw, sh, 2, 1, cm);
  if (transparent >= 0) {
    GraphicsControlBlock gcb = {0, false, 0, transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(g, left, top, fw, fh, interlace, nullptr);
  std::vector<int> order;
  if (interlace) {
    for (int y = 0; y < fh; y += 8) order.push_back(y);
    for (int y = 4; y < fh; y += 8) order.push_back(y);
    for (int y = 2; y < fh; y += 4) order.push_back(y);
    for (int y = 1; y < fh; y += 2) order.push_back(y);
  } else {
    for (int y = 0; y < fh; y++) order.push_back(y);
  }
  std::vector<GifPixelType> row(static_cast<size_t>(fw));
  for (int y : order) {
    for (int x = 0; x < fw; x++) row[size_t(x)] = GifPixelType(pen(x, y));
    EGifPutLine(g, row.data(), fw);
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(cm);
  return out;
}

uint8_t noise(int x, int y) {
  uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u + 0x9E3779B9u);
  h ^= h >> 15, h *= 2246822519u, h ^= h >> 13;
  return uint8_t(h & 3);
}

// The bytes of a screen and frame header by hand, four colours, LZW code size 2; `data`
// follows.
bytes gifhead(int sw, int sh, int fw, int fh, const bytes& data) {
  bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  le16(b, uint32_t(sw)), le16(b, uint32_t(sh));
  b.push_back(0x81), b.push_back(0), b.push_back(0);
  for (int i = 0; i < 12; i++) b.push_back(uint8_t(i * 20));
  b.push_back(0x2C), le16(b, 0), le16(b, 0), le16(b, uint32_t(fw)), le16(b, uint32_t(fh)), b.push_back(0);
  b.push_back(2);
  append(b, data);
  return b;
}

TEST(LibFormats, GifMemoryFollowsTheData) {
  // Headers that claim far more than their data holds are refused having taken next to nothing
  // (the canvas they describe would be 64 MB of pens).
  bytes big = gifframe(8000, 8000, 0, 0, 2000, 2000, false, -1, noise);
  struct hostile {
    const char* what;
    bytes file;
  } cases[] = {
      {"8000 x 8000 frame, no data", gifhead(8000, 8000, 8000, 8000, {})},
      {"8000 x 8000 frame, a few bytes", gifhead(8000, 8000, 8000, 8000, {3, 0x8C, 0x2D, 0x99, 0})},
      {"4 x 4 frame on an 8000 x 8000 screen, no data", gifhead(8000, 8000, 4, 4, {})},
      {"4 x 4 frame on an 8000 x 8000 screen, data cut", gifhead(8000, 8000, 4, 4, {2, 0x8C, 0x2D})},
      {"2000 x 2000 frame on an 8000 x 8000 screen, 4000 bytes of its data", bytes(big.begin(), big.begin() + 4000)},
  };
  for (const hostile& c : cases) {
    decodedpicture pic;
    allocmeter::reset();
    EXPECT_EQ(decodegif(c.file.data(), c.file.size(), pic), decodeerror::truncated) << c.what;
    EXPECT_LT(allocmeter::peak(), 256u * 1024) << c.what;
    EXPECT_TRUE(pic.pens.empty() && pic.mask.empty()) << c.what;
  }

  // A small frame on a large screen is a whole picture: the screen's background around it.
  bytes small = gifframe(1000, 600, 500, 300, 2, 2, false, 2, [](int x, int y) { return x + 2 * y; });
  decodedpicture pic;
  allocmeter::reset();
  ASSERT_EQ(decodegif(small.data(), small.size(), pic), decodeerror::none);
  EXPECT_LE(allocmeter::peak(), 2u * 600000 + 64 * 1024) << "pens and mask, no more";
  ASSERT_EQ(pic.width, 1000u);
  ASSERT_EQ(pic.height, 600u);
  size_t drawn = 0;
  for (size_t i = 0; i < pic.pens.size(); i++) drawn += pic.pens[i] != 2;
  EXPECT_EQ(drawn, 3u);  // pens 0, 1, 3; the fourth pixel is the transparent pen itself
  EXPECT_EQ(pic.pens[300 * 1000 + 500], 0);
  EXPECT_EQ(pic.pens[300 * 1000 + 501], 1);
  EXPECT_EQ(pic.pens[301 * 1000 + 501], 3);
  EXPECT_EQ(pic.mask[301 * 1000 + 501], 1);
  EXPECT_EQ(pic.mask[0], 0);
}

TEST(LibFormats, GifInterlacedRowsComeBackInOrder) {
  // Whole-screen frames of heights around the passes' steps, and frames on a screen that clips
  // them: the interlaced file decodes exactly as the plain one.
  struct shape {
    int sw, sh, left, top, fw, fh;
  } shapes[] = {{5, 1, 0, 0, 5, 1}, {3, 7, 0, 0, 3, 7}, {6, 13, 0, 0, 6, 13}, {4, 17, 0, 0, 4, 17},
                {9, 12, 2, 3, 5, 11}, {9, 12, 6, 0, 5, 20}};
  for (const shape& s : shapes) {
    bytes plain = gifframe(s.sw, s.sh, s.left, s.top, s.fw, s.fh, false, -1, noise);
    bytes laced = gifframe(s.sw, s.sh, s.left, s.top, s.fw, s.fh, true, -1, noise);
    decodedpicture a, b;
    ASSERT_EQ(decodegif(plain.data(), plain.size(), a), decodeerror::none);
    ASSERT_EQ(decodegif(laced.data(), laced.size(), b), decodeerror::none);
    EXPECT_EQ(a.pens, b.pens) << s.fw << " x " << s.fh;
    for (int y = 0; y < std::min(s.fh, s.sh - s.top); y++)
      for (int x = 0; x < std::min(s.fw, s.sw - s.left); x++)
        ASSERT_EQ(b.pens[size_t((s.top + y) * s.sw + s.left + x)], noise(x, y)) << x << "," << y;
  }
  // A large whole-screen frame is put in order where it decoded: its memory and no second canvas.
  bytes laced = gifframe(1000, 1000, 0, 0, 1000, 1000, true, -1, noise);
  decodedpicture pic;
  allocmeter::reset();
  ASSERT_EQ(decodegif(laced.data(), laced.size(), pic), decodeerror::none);
  EXPECT_LE(allocmeter::peak(), 1600000u + 64 * 1024);
  for (int y : {0, 1, 4, 7, 500, 999}) EXPECT_EQ(pic.pens[size_t(y) * 1000 + 3], noise(3, y)) << y;
}

TEST(LibFormats, TiffRoundTripsStraightAlpha) {
  auto px = testpicture(9, 6);
  // These four settings must return the pixels unchanged, half-transparent ones included, which
  // would suffer from rounding if alpha had been multiplied in.
  for (int c = 0; c <= 3; c++) {
    std::string spec = "TIFF COMPRESSION=" + std::to_string(c);
    bytes file = encoded(spec.c_str(), px, 9, 6);
    decodedpicture pic;
    ASSERT_EQ(decodepicture(file.data(), file.size(), pic), decodeerror::none) << spec;
    EXPECT_TRUE(pic.hasalpha);
    EXPECT_EQ(pic.argb, px) << spec;
    if (c == 2) expectcutsrefused(file, "TIFF");
  }
  bytes jpeg = encoded("TIFF COMPRESSION=4", px, 9, 6);
  decodedpicture pic;
  ASSERT_EQ(decodetiff(jpeg.data(), jpeg.size(), pic), decodeerror::none);
  // This setting gives up alpha, so the pixels are not compared with the source.
  EXPECT_FALSE(pic.hasalpha);
}

TEST(LibFormats, WebpLosslessWithAlpha) {
  auto px = testpicture(5, 4);
  bytes rgba;
  // The encoder wants bytes in the order red, green, blue, alpha, whatever the byte order of the
  // machine.
  for (uint32_t p : px) rgba.push_back(uint8_t(p >> 16)), rgba.push_back(uint8_t(p >> 8)), rgba.push_back(uint8_t(p)), rgba.push_back(uint8_t(p >> 24));
  uint8_t* out = nullptr;
  // 20 is the row length in bytes, 5 pixels of 4. The library allocates the output, so it is
  // copied and then released with WebPFree.
  size_t n = WebPEncodeLosslessRGBA(rgba.data(), 5, 4, 20, &out);
  ASSERT_GT(n, 0u);
  bytes file(out, out + n);
  WebPFree(out);
  decodedpicture pic;
  ASSERT_EQ(decodepicture(file.data(), file.size(), pic), decodeerror::none);
  EXPECT_TRUE(pic.hasalpha);
  // Lossless keeps every visible pixel; fully transparent ones may lose their colour.
  for (size_t i = 0; i < px.size(); i++)
    if (px[i] >> 24) {
      EXPECT_EQ(pic.argb[i], px[i]) << i;
    }
  expectcutsrefused(file, "WebP");
}

TEST(LibFormats, SniffingAndFailures) {
  decodedpicture pic;
  bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  EXPECT_EQ(decodepicture(junk.data(), junk.size(), pic), decodeerror::unknownformat);
  // A null pointer must be refused even when the size claims 100 bytes.
  EXPECT_EQ(decodepicture(nullptr, 100, pic), decodeerror::unknownformat);
  EXPECT_EQ(decodepicture(junk.data(), 0, pic), decodeerror::unknownformat);

  auto px = testpicture(3, 3);
  bytes file = encoded("PNG COMPRESSION=6", px, 3, 3);
  clearfaults();
  failnth("PictureAlloc", 1);
  // The decoder's memory error has to come through decodepicture unchanged, not as an unknown
  // format.
  EXPECT_EQ(decodepicture(file.data(), file.size(), pic), decodeerror::nomemory);
  EXPECT_TRUE(pic.argb.empty());
  // Removes the fault setting so that it cannot affect a later test.
  clearfaults();
}

}  // namespace
