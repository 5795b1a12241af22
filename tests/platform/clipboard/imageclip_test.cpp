// Image clips across the two interfaces: an image written through clipboard.library reads through
// clipboard.device as an IFF ILBM picture (checked with our reader and with netpbm's), and an ILBM
// written through the device is an image to the library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/datatypes/picturedecode.h"
#include "platform/exec/faults.h"
#include "tests/platform/clipboard/clipfixture.h"
#include "tests/support/netpbm.h"

namespace {

using imageclips = clipboard;

// 37 x 9: an odd width catches the planes' padding to 16 pixels.
constexpr ULONG W = 37, H = 9;

std::vector<ULONG> picture(bool translucent) {
  std::vector<ULONG> px(size_t(W) * H);
  for (ULONG y = 0; y < H; y++)
    for (ULONG x = 0; x < W; x++) {
      ULONG a = translucent ? (x * 255 / (W - 1)) : 255;
      px[size_t(y) * W + x] = a << 24 | (x * 7) << 16 | (y * 28) << 8 | ((x * y * 13) & 255);
    }
  return px;
}

bool writeimage(ULONG unit, const std::vector<ULONG>& px, ULONG w = W, ULONG h = H) {
  return WriteClipImage(unit, CLIPTAG_Width, w, CLIPTAG_Height, h, CLIPTAG_Data, px.data(), CLIPTAG_Format,
                        CLIPFMT_ARGB, TAG_DONE);
}

// The library's paste: the size first, then the pixels.
bool readimage(ULONG unit, std::vector<ULONG>& px, ULONG& w, ULONG& h) {
  ULONG size = 0;
  if (!ReadClipImage(unit, CLIPTAG_Width, &w, CLIPTAG_Height, &h, CLIPTAG_Size, &size, TAG_DONE)) return false;
  px.assign(size / 4, 0);
  return ReadClipImage(unit, CLIPTAG_Size, &size, CLIPTAG_Data, px.data(), TAG_DONE);
}

ULONG be32(const std::vector<UBYTE>& b, size_t at) {
  return ULONG(b[at]) << 24 | ULONG(b[at + 1]) << 16 | ULONG(b[at + 2]) << 8 | b[at + 3];
}

// netpbm's reading of an ILBM as the R, G, B bytes of its PPM; empty when it refused the file.
std::vector<UBYTE> ilbmtoppm(const std::vector<UBYTE>& file, ULONG& w, ULONG& h) {
  uint32_t w32 = 0, h32 = 0;
  std::vector<UBYTE> out = netpbmrgb("ilbmtoppm", file, w32, h32);
  w = w32, h = h32;
  return out;
}

TEST_F(imageclips, ImageClipReadsThroughTheDeviceAsIlbm) {
  for (bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent" : "opaque");
    std::vector<ULONG> px = picture(translucent);
    ASSERT_TRUE(writeimage(0, px));
    std::vector<UBYTE> iff = readall(4096);
    // FORM ILBM with a BMHD first: W x H, 24 or 32 planes, no mask, ByteRun1.
    ASSERT_GE(iff.size(), 48u);
    EXPECT_EQ(std::memcmp(iff.data(), "FORM", 4), 0);
    EXPECT_EQ(be32(iff, 4), iff.size() - 8);
    EXPECT_EQ(std::memcmp(iff.data() + 8, "ILBMBMHD", 8), 0);
    EXPECT_EQ(be32(iff, 20), W << 16 | H);
    EXPECT_EQ(iff[28], translucent ? 32 : 24);
    EXPECT_EQ(iff[29], 0);
    EXPECT_EQ(iff[30], 1);

    platform::decodedpicture pic;
    ASSERT_EQ(platform::decodeilbm(iff.data(), iff.size(), pic), platform::decodeerror::none);
    EXPECT_EQ(pic.argb, std::vector<uint32_t>(px.begin(), px.end()));
    EXPECT_EQ(ClipType(0), CLIPTYPE_IMAGE) << "still the library's image";
    std::vector<ULONG> back;
    ULONG w = 0, h = 0;
    ASSERT_TRUE(readimage(0, back, w, h));
    EXPECT_EQ(back, px);

    if (!havetool("ilbmtoppm")) GTEST_SKIP() << "netpbm missing (deps/services.txt)";
    if (translucent) continue;  // netpbm has no reading of 32-plane pictures
    std::vector<UBYTE> rgb;
    for (ULONG p : px) rgb.insert(rgb.end(), {UBYTE(p >> 16), UBYTE(p >> 8), UBYTE(p)});
    EXPECT_EQ(ilbmtoppm(iff, w, h), rgb);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
  }
}

TEST_F(imageclips, PieceReadsAndSeeksGiveTheSameBytes) {
  ASSERT_TRUE(writeimage(0, picture(true)));
  const std::vector<UBYTE> whole = readall(1 << 20);
  ASSERT_GT(whole.size(), 100u);
  for (ULONG chunk : {1u, 3u, 7u, 64u}) EXPECT_EQ(readall(chunk), whole) << "pieces of " << chunk;

  // A reader that steps io_Offset itself: forward jumps, a step back, and a read past the end.
  struct step {
    ULONG offset, length, actual;
  } steps[] = {{0, 12, 12}, {40, 8, 8}, {20, 4, 4}, {ULONG(whole.size()) - 5, 16, 5}};
  io->io_ClipID = 0;
  for (const step& st : steps) {
    std::vector<UBYTE> buf(st.length, 0xEE);
    io->io_Command = CMD_READ;
    io->io_Data = reinterpret_cast<STRPTR>(buf.data());
    io->io_Length = st.length;
    io->io_Offset = st.offset;
    ASSERT_EQ(DoIO(reinterpret_cast<IORequest*>(io)), 0) << st.offset;
    ASSERT_EQ(io->io_Actual, st.actual) << st.offset;
    EXPECT_EQ(io->io_Offset, st.offset + st.actual);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + st.actual, whole.begin() + st.offset)) << st.offset;
    EXPECT_TRUE(std::all_of(buf.begin() + st.actual, buf.end(), [](UBYTE b) { return b == 0xEE; }))
        << "nothing beyond io_Actual is written";
  }
}

TEST_F(imageclips, ImageThatCannotBeGivenAsIffFailsTheRead) {
  // Memory refused: the read fails, the clip is kept, and a later read gets the picture.
  ASSERT_TRUE(writeimage(0, picture(false)));
  platform::failnth("EncoderAlloc", 1);
  std::vector<UBYTE> buf(64);
  io->io_ClipID = 0;
  io->io_Offset = 0;
  EXPECT_FALSE(cmd(CMD_READ, buf.data(), 64));
  EXPECT_EQ(io->io_Error, IOERR_BADLENGTH);
  EXPECT_EQ(io->io_Actual, 0u);
  EXPECT_EQ(ClipType(0), CLIPTYPE_IMAGE);
  EXPECT_GT(readall(256).size(), 48u);

  // Records whose sizes disagree are never turned into pictures.
  struct row {
    LONG w, h;
    ULONG size, bytes, format;
  } rows[] = {{4, 4, 64, 8, CLIPFMT_ARGB}, {4, 4, 32, 64, CLIPFMT_ARGB}, {4, 4, 64, 64, 1},
              {0, 4, 0, 0, CLIPFMT_ARGB}, {-4, 4, 64, 64, CLIPFMT_ARGB}, {40000, 1, 160000, 160000, CLIPFMT_ARGB}};
  for (const row& r : rows) {
    platform::clipimage bad;
    bad.width = r.w;
    bad.height = r.h;
    bad.size = r.size;
    bad.format = r.format;
    bad.bytes.assign(r.bytes, 0xFF);
    platform::setclipimage(0, bad);
    io->io_ClipID = 0;
    io->io_Offset = 0;
    EXPECT_FALSE(cmd(CMD_READ, buf.data(), 64)) << r.w << "x" << r.h << " size " << r.size;
    EXPECT_EQ(io->io_Error, IOERR_BADLENGTH);
  }
}

// A 4 x 2 palette ILBM of one plane with a transparent colour: pens 0 1 0 1 / 1 1 0 0, colour 0 clear.
std::vector<UBYTE> paletteilbm() {
  return {'F', 'O', 'R', 'M', 0, 0, 0, 58, 'I', 'L', 'B', 'M',
          'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 4, 0, 2, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 1, 1, 0, 4, 0, 2,
          'C', 'M', 'A', 'P', 0, 0, 0, 6, 0x12, 0x34, 0x56, 0xF0, 0x81, 0x40,
          'B', 'O', 'D', 'Y', 0, 0, 0, 4, 0x50, 0x00, 0xC0, 0x00};
}

TEST_F(imageclips, DeviceWrittenIlbmIsAnImageToTheLibrary) {
  // The device's picture of an image clip, written back as bytes, pastes as the same image.
  std::vector<ULONG> px = picture(true);
  ASSERT_TRUE(writeimage(0, px));
  std::vector<UBYTE> iff = readall(512);
  ASSERT_TRUE(writebytes(iff, 100));
  EXPECT_EQ(platform::clipbytes(0), iff) << "a byte clip now";
  EXPECT_EQ(ClipType(0), CLIPTYPE_IMAGE);
  std::vector<ULONG> back;
  ULONG w = 0, h = 0;
  ASSERT_TRUE(readimage(0, back, w, h));
  EXPECT_EQ(w, W);
  EXPECT_EQ(h, H);
  EXPECT_EQ(back, px);
  EXPECT_EQ(readall(9), iff) << "and the device still reads the bytes it was given";

  // A palette picture: pens through the colour map, the transparent colour clear.
  ASSERT_TRUE(writebytes(paletteilbm(), 7));
  ASSERT_TRUE(readimage(0, back, w, h));
  const ULONG c = 0x00123456, s = 0xFFF08140;
  EXPECT_EQ(back, (std::vector<ULONG>{c, s, c, s, s, s, c, c}));

  // Anything our reader refuses is no image: the type says data and the read fails.
  std::vector<UBYTE> truncated = paletteilbm();
  truncated.resize(truncated.size() - 3);
  std::vector<UBYTE> deep = paletteilbm();
  deep[28] = 12;  // 12 planes
  std::vector<UBYTE> other = paletteilbm();
  std::memcpy(other.data() + 8, "ILBX", 4);
  for (const auto& bad : {truncated, deep, other}) {
    ASSERT_TRUE(writebytes(bad, 64));
    EXPECT_EQ(ClipType(0), CLIPTYPE_DATA);
    ULONG size = 0;
    EXPECT_FALSE(ReadClipImage(0, CLIPTAG_Size, &size, TAG_DONE));
  }
}

}  // namespace
