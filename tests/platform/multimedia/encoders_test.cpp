// Every encoder's output read back by a reader that is not ours where one exists: libpng,
// libjpeg, libtiff, netpbm's ilbmtoppm and rasttopnm; our DEEP and ILBM readers plus byte
// checks for the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>
#include <unistd.h>

#include "platform/datatypes/picturedecode.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/imageencode.h"
#include "tests/support/netpbm.h"

using namespace platform;
using bytes = std::vector<uint8_t>;

namespace {

// 11 x 7 (odd sizes catch row padding): gradients, and alpha varying on the translucent variant.
std::vector<uint32_t> picture(bool translucent, uint32_t w = 11, uint32_t h = 7) {
  // Pixels are 0xAARRGGBB. The translucent alpha runs from 0 in the first column to 255 in the
  // last, 127 at x = 5 of 11, so w must be above 1 there. The factors suit small pictures: red
  // reaches 10 * 23 = 230 and green 6 * 36 = 216, while x = 12 would give 276 and spill into
  // alpha.
  std::vector<uint32_t> px(size_t(w) * h);
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      uint32_t a = translucent ? (x * 255 / (w - 1)) : 255;
      px[size_t(y) * w + x] = a << 24 | (x * 23) << 16 | (y * 36) << 8 | ((x * y * 5) & 255);
    }
  return px;
}

bytes encode(const std::string& spec, const std::vector<uint32_t>& px, uint32_t w = 11, uint32_t h = 7) {
  encoderspec s;
  // EXPECT, because gtest's ASSERT cannot leave a function that returns a value. After a failure
  // the caller still gets whatever is in out.
  EXPECT_TRUE(parseencoderspec(spec.c_str(), s)) << spec;
  bytes out;
  EXPECT_EQ(encodepixels(s, px.data(), w, h, out), encodeerror::none) << spec;
  return out;
}

// Reads four bytes, high byte first; the caller makes sure that at + 3 lies inside b. The cast
// comes before the shift because a plain byte promotes to int, where a value of 0x80 or more
// shifted by 24 reaches the sign bit.
uint32_t be32(const bytes& b, size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; }

TEST(EncoderSpec, TextsAndRefusals) {
  struct good {
    const char* text;
    imageformat format;
    int level, bpp;
    rawformat raw;
  };
  // What a text leaves out keeps a default: level 6, 24 bits, argb32. JPEG and TIFF bring their
  // own level, 90 and 0. Lower case and doubled blanks parse like the plain form.
  for (const good& g : std::vector<good>{
           {"PNG COMPRESSION=0", imageformat::png, 0, 24, rawformat::argb32},
           {"png  compression=9", imageformat::png, 9, 24, rawformat::argb32},
           {"PNG", imageformat::png, 6, 24, rawformat::argb32},
           {"JPEG COMPRESSION=1", imageformat::jpeg, 1, 24, rawformat::argb32},
           {"JPEG COMPRESSION=100", imageformat::jpeg, 100, 24, rawformat::argb32},
           {"TIFF COMPRESSION=4", imageformat::tiff, 4, 24, rawformat::argb32},
           {"TIFF", imageformat::tiff, 0, 24, rawformat::argb32},
           {"JPEG", imageformat::jpeg, 90, 24, rawformat::argb32},
           {"IFFILBM BPP=32", imageformat::ilbm, 6, 32, rawformat::argb32},
           {"IFFDEEP BPP=24", imageformat::deep, 6, 24, rawformat::argb32},
           {"SUNRASTER BPP=32", imageformat::sunraster, 6, 32, rawformat::argb32},
           {"RAWVIDEO FORMAT=BGRA32", imageformat::raw, 6, 24, rawformat::bgra32},
           {"RAWVIDEO FORMAT=RGB24", imageformat::raw, 6, 24, rawformat::rgb24},
       }) {
    encoderspec s;
    ASSERT_TRUE(parseencoderspec(g.text, s)) << g.text;
    EXPECT_EQ(s.format, g.format) << g.text;
    EXPECT_EQ(s.level, g.level) << g.text;
    EXPECT_EQ(s.bpp, g.bpp) << g.text;
    EXPECT_EQ(s.raw, g.raw) << g.text;
  }
  // Among these are the values just outside each range (PNG -1 and 10, JPEG 0 and 101, TIFF 5), a
  // missing value, trailing characters, a repeated keyword, a keyword of another format, and a
  // number too large for a 32-bit int.
  for (const char* bad : {"", "   ", "GIF COMPRESSION=1", "PNG COMPRESSION=10", "PNG COMPRESSION=-1", "PNG COMPRESSION=",
                          "PNG COMPRESSION=6x", "PNG QUALITY=6", "PNG COMPRESSION=6 COMPRESSION=6", "PNG 6",
                          "JPEG COMPRESSION=0", "JPEG COMPRESSION=101", "TIFF COMPRESSION=5", "IFFILBM BPP=16",
                          "IFFDEEP BPP=8", "SUNRASTER BPP=33", "RAWVIDEO FORMAT=XRGB32", "RAWVIDEO FORMAT=",
                          "PNG COMPRESSION=99999999999"}) {
    encoderspec s;
    EXPECT_FALSE(parseencoderspec(bad, s)) << '"' << bad << '"';
  }
  encoderspec s;
  EXPECT_FALSE(parseencoderspec(nullptr, s));
}

// libpng's own reader, to RGBA bytes.
std::vector<uint32_t> readpng(const bytes& file, uint32_t& w, uint32_t& h, bool& rgba) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
  // Taken before the next line, which replaces the file's own format with the one wanted for the
  // output.
  rgba = img.format == PNG_FORMAT_RGBA;
  img.format = PNG_FORMAT_RGBA;
  w = img.width, h = img.height;
  bytes buf(PNG_IMAGE_SIZE(img));
  // The row stride of 0 means rows packed without gaps, which the index 4 * i below relies on. On
  // failure libpng frees the image itself, and the empty result cannot equal the picture.
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return {};
  std::vector<uint32_t> px(size_t(w) * h);
  // Turns R, G, B, A bytes into 0xAARRGGBB: 22 33 44 11 becomes 0x11223344.
  for (size_t i = 0; i < px.size(); i++) px[i] = uint32_t(buf[4 * i + 3]) << 24 | uint32_t(buf[4 * i]) << 16 | uint32_t(buf[4 * i + 1]) << 8 | buf[4 * i + 2];
  return px;
}

TEST(Encoders, PngEveryLevelBothPathsBothAlphas) {
  for (bool translucent : {false, true}) {
    auto px = picture(translucent);
    for (int level = 0; level <= 9; level++) {
      // Path 0 goes through the spec text and encodepixels, 1 and 2 call the two encoder functions
      // directly. All three must give back the same pixels at each level, though their files may
      // differ in size.
      for (int path = 0; path < 3; path++) {
        bytes file;
        if (path == 0) file = encode("PNG COMPRESSION=" + std::to_string(level), px);
        else if (path == 1) ASSERT_EQ(encodepnglibpng(px.data(), 11, 7, level, file), encodeerror::none);
        else ASSERT_EQ(encodepnglibdeflate(px.data(), 11, 7, level, file), encodeerror::none);
        uint32_t w = 0, h = 0;
        bool rgba = false;
        EXPECT_EQ(readpng(file, w, h, rgba), px) << "level " << level << " path " << path;
        EXPECT_TRUE(rgba);  // always RGBA, even when every pixel is opaque
        EXPECT_EQ(w, 11u);
        EXPECT_EQ(h, 7u);
      }
    }
  }
}

// mgr has to stay the first member: libjpeg hands back a pointer to it, and error_exit casts that
// to the whole struct to find jump.
struct jpegerr {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

TEST(Encoders, JpegQualityIsBaselineJfif) {
  auto px = picture(true);
  // The blue of picture() wraps in the far corner, where 10 * 6 * 5 = 300 becomes 44. A constant
  // blue removes that edge.
  for (uint32_t i = 0; i < px.size(); i++) px[i] = (px[i] & 0xFFFFFF00) | 0x80;  // smooth: JPEG's own loss stays small
  size_t previous = 0;
  for (int q : {1, 50, 100}) {
    bytes file = encode("JPEG COMPRESSION=" + std::to_string(q), px);
    ASSERT_GT(file.size(), previous) << "higher quality, larger file";
    previous = file.size();
    // JFIF follows the two-byte start marker, the two-byte APP0 marker and its two-byte length.
    // Comparing five bytes takes in the closing zero.
    EXPECT_EQ(std::memcmp(file.data() + 6, "JFIF", 5), 0);
    jpeg_decompress_struct cinfo;
    jpegerr err;
    cinfo.err = jpeg_std_error(&err.mgr);
    // libjpeg expects error_exit not to return, and its default ends the process. The jump turns a
    // refused file into a failed test instead.
    err.mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<jpegerr*>(c->err)->jump, 1); };
    // Must stand before the first libjpeg call that can fail, or error_exit would jump through an
    // unset buffer.
    if (setjmp(err.jump)) FAIL() << "libjpeg refused the file";
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
    jpeg_read_header(&cinfo, TRUE);
    EXPECT_FALSE(cinfo.progressive_mode);
    EXPECT_EQ(cinfo.num_components, 3);
    EXPECT_TRUE(cinfo.saw_JFIF_marker);
    jpeg_start_decompress(&cinfo);
    EXPECT_EQ(cinfo.output_width, 11u);
    EXPECT_EQ(cinfo.output_height, 7u);
    bytes row(11 * 3);
    int worst = 0;
    while (cinfo.output_scanline < 7) {
      JSAMPROW r = row.data();
      // Read before jpeg_read_scanlines, which moves output_scanline on to the next row.
      uint32_t y = cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &r, 1);
      // The shift 16 - 8 * c picks red, green and blue for c = 0, 1 and 2, and worst keeps the
      // largest difference seen in any channel of the picture.
      for (uint32_t x = 0; x < 11; x++)
        for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs(int(row[x * 3 + c]) - int((px[y * 11 + x] >> (16 - 8 * c)) & 255)));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Only the best quality is held to a colour limit. At 1 and 50 the header, the dimensions and
    // the growing file size are what counts.
    if (q == 100) {
      EXPECT_LE(worst, 20);  // alpha dropped, colours kept (4:2:0 chroma)
    }
  }
}

TEST(Encoders, TiffEveryCompressionThroughLibtiff) {
  // Values expected in the file's compression tag, indexed by the number in the spec:
  // COMPRESSION=2 must give tags[2], which is 5.
  const uint16_t tags[5] = {1, 32773, 5, 8, 7};
  // A writable array, because mkstemp puts the chosen name in place of the X's. The one file is
  // then truncated and written anew for each case.
  char path[] = "/tmp/kestrel-tiff-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  for (bool translucent : {false, true}) {
    auto px = picture(translucent);
    for (int c = 0; c <= 4; c++) {
      bytes file = encode("TIFF COMPRESSION=" + std::to_string(c), px);
      FILE* f = std::fopen(path, "wb");
      std::fwrite(file.data(), 1, file.size(), f);
      std::fclose(f);
      TIFF* t = TIFFOpen(path, "r");
      ASSERT_TRUE(t) << c;
      uint16_t comp = 0, spp = 0, nextra = 0, photometric = 0;
      uint16_t* extra = nullptr;
      uint32_t w = 0, h = 0;
      TIFFGetField(t, TIFFTAG_COMPRESSION, &comp);
      TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
      TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
      TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
      TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
      // The defaulted form sets nextra to 0 when the file has no such tag, as is expected of
      // compression 4.
      TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &nextra, &extra);
      EXPECT_EQ(comp, tags[c]);
      EXPECT_EQ(w, 11u);
      EXPECT_EQ(h, 7u);
      EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
      // Compression 4 drops alpha and stores three samples. The others store four, with alpha
      // unassociated: the colours are not multiplied by it, so each pixel can come back exactly.
      if (c == 4) {
        EXPECT_EQ(spp, 3);
        EXPECT_EQ(nextra, 0);
      } else {
        EXPECT_EQ(spp, 4);
        // An ASSERT, since the next line reads extra[0].
        ASSERT_EQ(nextra, 1);
        EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
        bytes line(TIFFScanlineSize(t));
        for (uint32_t y = 0; y < 7; y++) {
          ASSERT_EQ(TIFFReadScanline(t, line.data(), y, 0), 1);
          for (uint32_t x = 0; x < 11; x++) {
            uint32_t p = px[y * 11 + x];
            uint32_t got = uint32_t(line[4 * x + 3]) << 24 | uint32_t(line[4 * x]) << 16 | uint32_t(line[4 * x + 1]) << 8 | line[4 * x + 2];
            ASSERT_EQ(got, p) << "compression " << c << " at " << x << "," << y;
          }
        }
      }
      // Here it is enough that libtiff decodes the whole image; the raster is not compared with
      // px.
      if (c == 4) {
        std::vector<uint32_t> raster(11 * 7);
        EXPECT_TRUE(TIFFReadRGBAImageOriented(t, 11, 7, raster.data(), ORIENTATION_TOPLEFT, 0));
      }
      TIFFClose(t);
    }
  }
  unlink(path);
}

bytes netpbm(const char* tool, const bytes& file, uint32_t& w, uint32_t& h) { return netpbmrgb(tool, file, w, h); }


// Drops alpha and lists R, G, B per pixel, the form in which the netpbm output is compared.
bytes rgbof(const std::vector<uint32_t>& px) {
  bytes b;
  for (uint32_t p : px) b.push_back(uint8_t(p >> 16)), b.push_back(uint8_t(p >> 8)), b.push_back(uint8_t(p));
  return b;
}

TEST(Encoders, IlbmPlanesReadBack) {
  for (int bpp : {24, 32}) {
    auto px = picture(bpp == 32);
    bytes file = encode("IFFILBM BPP=" + std::to_string(bpp), px);
    // FORM ILBM, BMHD first: 11 x 7, planes, no mask, ByteRun1.
    ASSERT_GE(file.size(), 40u);
    EXPECT_EQ(std::memcmp(file.data(), "FORM", 4), 0);
    // An IFF size leaves out the eight bytes of identifier and size before it.
    EXPECT_EQ(be32(file, 4), file.size() - 8);
    EXPECT_EQ(std::memcmp(file.data() + 8, "ILBMBMHD", 8), 0);
    EXPECT_EQ(be32(file, 16), 20u);
    // The BMHD data starts at 20, after 12 bytes of FORM header and 8 of chunk header. Its 16-bit
    // width and height are read here as one number.
    EXPECT_EQ(be32(file, 20), 11u << 16 | 7u);
    EXPECT_EQ(file[28], bpp);
    EXPECT_EQ(file[29], 0);
    EXPECT_EQ(file[30], 1);
    decodedpicture pic;
    ASSERT_EQ(decodeilbm(file.data(), file.size(), pic), decodeerror::none);
    std::vector<uint32_t> expect = px;
    if (bpp == 24)
      for (uint32_t& p : expect) p |= 0xFF000000;
    EXPECT_EQ(pic.argb, expect);
    EXPECT_EQ(pic.hasalpha, bpp == 32);
  }
  // ByteRun1 packs each plane row on its own: a flat 64-pixel row of zero bits is one run, F9 00.
  std::vector<uint32_t> flat(64, 0xFF000000);
  bytes packed = encode("IFFILBM BPP=32", flat, 64, 1);
  ASSERT_EQ(std::memcmp(packed.data() + 40, "BODY", 4), 0);  // after FORM ILBM and BMHD
  // The 64 pixels are 8 bytes in each of the 32 planes, and each of those rows packs to 2 bytes,
  // so the body is 64 bytes long.
  EXPECT_EQ(be32(packed, 44), 32u * 2);
  // F9 is -7 as a signed byte: the byte after it is repeated 1 + 7 = 8 times.
  EXPECT_EQ(packed[48], 0xF9);
  EXPECT_EQ(packed[49], 0x00);
  // 24 colour planes of 2 bytes each come first, so the alpha planes start 48 bytes into the body.
  EXPECT_EQ(packed[48 + 48], 0xF9);
  EXPECT_EQ(packed[49 + 48], 0xFF) << "alpha planes are all ones";
  if (!havetool("ilbmtoppm")) GTEST_SKIP() << "netpbm missing (deps/services.txt)";
  // netpbm reads 24 planes (it has no reading of 32-plane pictures).
  auto px = picture(false);
  uint32_t w = 0, h = 0;
  EXPECT_EQ(netpbm("ilbmtoppm", encode("IFFILBM BPP=24", px), w, h), rgbof(px));
  EXPECT_EQ(w, 11u);
  EXPECT_EQ(h, 7u);
}

TEST(Encoders, DeepChunksAndReadBack) {
  std::vector<uint32_t> two = {0x80112233, 0xFF445566};
  bytes file = encode("IFFDEEP BPP=32", two, 2, 1);
  // The FORM size of 64 is 4 for DEEP, 8 + 8 for DGBL, 8 + 20 for DPEL and 8 + 8 for DBOD. The
  // body puts alpha last: 0x80112233 is stored as 11 22 33 80.
  const bytes golden = {'F', 'O', 'R', 'M', 0, 0, 0, 64, 'D', 'E', 'E', 'P',
                        'D', 'G', 'B', 'L', 0, 0, 0, 8, 0, 2, 0, 1, 0, 0, 1, 1,
                        'D', 'P', 'E', 'L', 0, 0, 0, 20, 0, 0, 0, 4, 0, 1, 0, 8, 0, 2, 0, 8, 0, 3, 0, 8, 0, 4, 0, 8,
                        'D', 'B', 'O', 'D', 0, 0, 0, 8, 0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF};
  EXPECT_EQ(file, golden);
  for (int bpp : {24, 32}) {
    auto px = picture(bpp == 32);
    file = encode("IFFDEEP BPP=" + std::to_string(bpp), px);
    EXPECT_EQ(be32(file, 4), file.size() - 8);
    decodedpicture pic;
    ASSERT_EQ(decodedeep(file.data(), file.size(), pic), decodeerror::none);
    std::vector<uint32_t> expect = px;
    if (bpp == 24)
      for (uint32_t& p : expect) p |= 0xFF000000;
    EXPECT_EQ(pic.argb, expect);
  }
  // A 24-bit body of odd length is padded after the chunk, not inside it.
  file = encode("IFFDEEP BPP=24", {0xFF010203}, 1, 1);
  // FORM header 12, DGBL 16, DPEL 24 with its three elements, DBOD header 8, one pixel of 3 bytes
  // and one pad byte make 64.
  EXPECT_EQ(file.size(), 12u + 16 + 24 + 8 + 3 + 1);
}

TEST(Encoders, SunRasterType3) {
  std::vector<uint32_t> one = {0x80102030};
  // Eight big-endian words of header, then the rows, each padded to an even length. The 3 bytes of
  // this pixel become 4, and the length word counts the pad.
  EXPECT_EQ(encode("SUNRASTER BPP=24", one, 1, 1),
            (bytes{0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                   0x10, 0x20, 0x30, 0}));
  // At 32 bits alpha comes before the colours, and a row of 4 bytes needs no pad.
  EXPECT_EQ(encode("SUNRASTER BPP=32", one, 1, 1),
            (bytes{0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 32, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                   0x80, 0x10, 0x20, 0x30}));
  if (!havetool("rasttopnm")) GTEST_SKIP() << "netpbm missing (deps/services.txt)";
  for (int bpp : {24, 32}) {
    auto px = picture(bpp == 32);
    uint32_t w = 0, h = 0;
    EXPECT_EQ(netpbm("rasttopnm", encode("SUNRASTER BPP=" + std::to_string(bpp), px), w, h), rgbof(px)) << bpp;
    EXPECT_EQ(w, 11u);
  }
}

TEST(Encoders, RawByteOrders) {
  std::vector<uint32_t> px = {0x11223344, 0x55667788};
  struct order {
    const char* name;
    bytes expected;
  };
  // The names give the order of the bytes in the output, for source pixels of 0xAARRGGBB. The
  // picture is one pixel wide and two high, so the 6 bytes expected for the 24-bit forms also show
  // that rows are not padded and that no header is written.
  for (const order& o : std::vector<order>{
           {"RGB24", {0x22, 0x33, 0x44, 0x66, 0x77, 0x88}},
           {"BGR24", {0x44, 0x33, 0x22, 0x88, 0x77, 0x66}},
           {"ARGB32", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
           {"RGBA32", {0x22, 0x33, 0x44, 0x11, 0x66, 0x77, 0x88, 0x55}},
           {"ABGR32", {0x11, 0x44, 0x33, 0x22, 0x55, 0x88, 0x77, 0x66}},
           {"BGRA32", {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}},
       })
    EXPECT_EQ(encode(std::string("RAWVIDEO FORMAT=") + o.name, px, 1, 2), o.expected) << o.name;
}

TEST(Encoders, SizesAndMemoryFailures) {
  auto px = picture(false);
  encoderspec s;
  // Filled beforehand, so that finding it empty later proves a refused call clears it.
  bytes out{1, 2, 3};
  // The size has to be refused before any pixel is read: px holds 77 pixels, far fewer than a row
  // of 32768.
  for (uint32_t w : {0u, 32768u}) EXPECT_EQ(encodepixels(s, px.data(), w, 1, out), encodeerror::badsize);
  EXPECT_EQ(encodepixels(s, nullptr, 1, 1, out), encodeerror::badsize);
  EXPECT_TRUE(out.empty());
  encoderspec bad;
  bad.format = imageformat::ilbm;
  bad.bpp = 16;  // only through a hand-made spec: the parser never makes one
  EXPECT_EQ(encodepixels(bad, px.data(), 11, 7, out), encodeerror::codec);
  const char* all[] = {"PNG COMPRESSION=6", "JPEG COMPRESSION=80", "TIFF COMPRESSION=2", "IFFILBM BPP=24", "IFFDEEP BPP=32",
                       "SUNRASTER BPP=24", "RAWVIDEO FORMAT=RGB24"};
  for (const char* text : all) {
    ASSERT_TRUE(parseencoderspec(text, s));
    clearfaults();
    // The first EncoderAlloc request is refused, so each format has to make at least one and
    // report its refusal as nomemory.
    failnth("EncoderAlloc", 1);
    EXPECT_EQ(encodepixels(s, px.data(), 11, 7, out), encodeerror::nomemory) << text;
    EXPECT_TRUE(out.empty()) << text;
  }
  // Leaves no fault armed for the tests that follow.
  clearfaults();
}

}  // namespace

namespace {

// A picture with something for every row filter: gradients, flat areas, grain, sharp strokes and
// alpha that varies across it.
std::vector<uint32_t> busypicture(uint32_t w, uint32_t h) {
  std::vector<uint32_t> px(size_t(w) * h);
  // A fixed seed gives the same picture on every run. The generator relies on unsigned arithmetic
  // wrapping.
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      seed = seed * 1103515245u + 12345u;
      uint32_t grain = (seed >> 16) & 15, r = (x * 255 / w + grain) & 255, g = (y * 3) & 255;
      // Blue is a checkerboard of 8 x 8 squares, 200 where x / 8 + y / 8 is odd and 40 where it is
      // even.
      uint32_t b = (x / 8 + y / 8) % 2 ? 200 : 40, a = (x * 7 + y) & 255;
      // Marks the first two of every five columns in the first three of every 17 rows. Alpha keeps
      // varying under the strokes.
      if (y % 17 < 3 && x % 5 < 2) r = g = b = 20;  // text-like strokes
      px[size_t(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return px;
}

// An independent reader: every chunk's CRC checked, the IDAT stream inflated by zlib (which
// checks the Adler-32), the rows unfiltered here. Empty on any fault.
std::vector<uint32_t> readpngourselves(const bytes& f, uint32_t& w, uint32_t& h) {
  std::vector<uint32_t> none;
  // The shortest start that is accepted is the 8-byte signature and a whole IHDR chunk: 4 + 4 + 13
  // + 4 = 25 bytes.
  if (f.size() < 8 + 25 || std::memcmp(f.data(), "\x89PNG\r\n\x1a\n", 8)) return none;
  bytes z;
  // A chunk is 4 bytes of length, 4 of type, n of data and 4 of CRC, hence the steps of 12 + n.
  for (size_t at = 8; at + 12 <= f.size();) {
    uint32_t n = be32(f, at);
    if (at + 12 + n > f.size()) return none;
    // The CRC covers type and data but not the length, so it starts at at + 4 and runs over n + 4
    // bytes.
    if (uint32_t(crc32(0, f.data() + at + 4, uInt(n + 4))) != be32(f, at + 8 + n)) return none;
    const char* type = reinterpret_cast<const char*>(f.data() + at + 4);
    if (!std::memcmp(type, "IHDR", 4)) w = be32(f, at + 8), h = be32(f, at + 12);
    // The IDAT chunks together carry one zlib stream, so their data is joined before anything is
    // inflated.
    if (!std::memcmp(type, "IDAT", 4)) z.insert(z.end(), f.begin() + long(at + 8), f.begin() + long(at + 8 + n));
    at += 12 + n;
  }
  size_t stride = size_t(w) * 4;
  // Each row is preceded by one byte that names its filter.
  bytes raw((stride + 1) * h);
  uLongf rawn = uLongf(raw.size());
  // rawn goes in as the room available and comes back as the length inflated, so a stream with too
  // few rows is refused as well as one with too many.
  if (uncompress(raw.data(), &rawn, z.data(), uLong(z.size())) != Z_OK || rawn != raw.size()) return none;
  std::vector<uint32_t> px(size_t(w) * h);
  // The row above the first counts as zeros.
  bytes prev(stride, 0), cur(stride);
  for (uint32_t y = 0; y < h; y++) {
    const uint8_t* in = raw.data() + y * (stride + 1);
    for (size_t i = 0; i < stride; i++) {
      // a is the same channel of the pixel to the left, b the one above, c the one above left.
      // Left of the first pixel both a and c are 0.
      int a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0, p = 0;
      switch (in[0]) {
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) / 2; break;
        case 4: {
          // The Paeth choice: the neighbour nearest to a + b - c wins, with ties going to a, then
          // b. For a = 10, b = 20, c = 15 the distances are 5, 5 and 0, so c is taken.
          int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      // The cast keeps the sum modulo 256, as PNG filters require.
      cur[i] = uint8_t(in[1 + i] + p);
    }
    for (uint32_t x = 0; x < w; x++)
      px[size_t(y) * w + x] = uint32_t(cur[4 * x + 3]) << 24 | uint32_t(cur[4 * x]) << 16 | uint32_t(cur[4 * x + 1]) << 8 | cur[4 * x + 2];
    // cur now holds an old row, which does no harm: each byte is written before cur[i - 4] reads
    // it.
    prev.swap(cur);
  }
  return px;
}

TEST(Encoders, PngStripsJoinIntoOneStreamThatLibpngAndAnotherReaderReadExactly) {
  // The small shapes are the edge cases: 5 x 3 asks for more strips than it has rows, and 1 x 50
  // has rows of a single pixel.
  struct shape {
    uint32_t w, h;
    unsigned strips;  // 0: chosen by size
  } shapes[] = {{300, 200, 1}, {300, 200, 3}, {300, 200, 7}, {5, 3, 8}, {1, 50, 8}, {33, 64, 2}, {1024, 1024, 0}};
  for (const shape& s : shapes) {
    auto px = busypicture(s.w, s.h);
    for (int level : {0, 1, 6, 9}) {
      if (s.strips == 0 && (level == 0 || level == 9)) continue;  // the big one: libdeflate alone, and with zlib
      bytes file;
      ASSERT_EQ(encodepngstrips(px.data(), s.w, s.h, level, s.strips, file), encodeerror::none);
      std::string what = std::to_string(s.w) + "x" + std::to_string(s.h) + " strips " + std::to_string(s.strips) +
                         " level " + std::to_string(level);
      uint32_t w = 0, h = 0;
      bool rgba = false;
      EXPECT_EQ(readpng(file, w, h, rgba), px) << what;
      EXPECT_EQ(readpngourselves(file, w, h), px) << what;
    }
  }
}

TEST(Encoders, PngStripsCostLittleSize) {
  auto px = busypicture(640, 480);
  bytes one, many;
  ASSERT_EQ(encodepngstrips(px.data(), 640, 480, 6, 1, one), encodeerror::none);
  ASSERT_EQ(encodepngstrips(px.data(), 640, 480, 6, 6, many), encodeerror::none);
  // Six strips may cost less than 2 percent over one: where one strip takes 500000 bytes, six must
  // stay under 510000.
  EXPECT_LT(double(many.size()), double(one.size()) * 1.02);
}

// Strips big enough for the level-6 probe, on grain (where zlib wins its probe and goes on past
// its sync flush) and on flat windows with text strokes (where it gives up after the probe), and
// at 7 (where zlib always tries): read back exactly either way.
TEST(Encoders, PngStripsTriedByBothDeflatesReadBackExactly) {
  const uint32_t w = 1024, h = 600;
  std::vector<uint32_t> grain(size_t(w) * h), windows(size_t(w) * h);
  // The seed fixes the random numbers, but the standard leaves the method of normal_distribution
  // open, so the grain may differ between libraries. The test therefore compares pixels and never
  // file sizes.
  std::mt19937 rng(5);
  std::normal_distribution<float> noise(0.0f, 2.5f);
  uint32_t glyphs[16][9];  // 8 x 9 cells of "text", set in lines of 100 glyphs
  for (auto& g : glyphs)
    for (uint32_t& row : g) row = rng() & 0xFF;
  // One row of 128 glyph numbers, 1024 / 8, for each text line of 12 pixels.
  std::vector<uint8_t> text(size_t(h / 12 + 1) * 128);
  for (uint8_t& t : text) t = uint8_t(rng() % 16);
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      // Clamped before the cast, because converting a negative float to unsigned is undefined and
      // a value above 255 would run into the next channel.
      auto c = [&](float v) { return uint32_t(std::clamp(v + noise(rng), 0.0f, 255.0f)); };
      grain[size_t(y) * w + x] = 0xFF000000u | c(90 + x * 0.1f) << 16 | c(140 + y * 0.1f) << 8 | c(200);
      uint32_t line = y / 12, gy = y % 12, gx = x / 8;
      // The last 3 of a line's 12 rows stay blank, and so does everything from x = 800 on, where
      // gx reaches 100. Elsewhere bit x % 8 of the glyph row decides.
      bool ink = gy < 9 && gx < 100 && (glyphs[text[line * 128 + gx]][gy] >> (x % 8) & 1);
      // The first 20 of every 200 rows are one flat bar that covers the text.
      windows[size_t(y) * w + x] = y % 200 < 20 ? 0xFF3060C0u : ink ? 0xFF202020u : 0xFFE8E8E8u;
    }
  for (const auto* px : {&grain, &windows})
    for (int level : {6, 7}) {
      bytes file;
      ASSERT_EQ(encodepngstrips(px->data(), w, h, level, 3, file), encodeerror::none);
      uint32_t rw = 0, rh = 0;
      bool rgba = false;
      EXPECT_EQ(readpng(file, rw, rh, rgba), *px) << level;
      EXPECT_EQ(readpngourselves(file, rw, rh), *px) << level;
    }
}

// Each strip takes its memory on its own thread; a refusal in any of them fails the whole file.
TEST(Encoders, PngStripsRefusedMemoryOnAnyThreadFailsTheFile) {
  auto px = busypicture(300, 200);
  for (int level : {1, 6}) {
    // Each n has to be reached, or the fault would not strike and the encode would succeed. With
    // four strips both levels must therefore make at least 8 EncoderAlloc requests, counted over
    // all threads; lowering the strip count may break this.
    for (uint64_t n : {1u, 2u, 4u, 7u, 8u}) {
      clearfaults();
      failnth("EncoderAlloc", n);
      bytes out{1, 2, 3};
      EXPECT_EQ(encodepngstrips(px.data(), 300, 200, level, 4, out), encodeerror::nomemory) << level << " " << n;
      EXPECT_TRUE(out.empty());
    }
  }
  clearfaults();
  bytes out;
  // The same call succeeds once the fault is cleared, so the refused runs left nothing behind that
  // hinders a later one.
  EXPECT_EQ(encodepngstrips(px.data(), 300, 200, 6, 4, out), encodeerror::none);
}

}  // namespace
