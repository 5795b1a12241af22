// The picture loader over the datatypes library: pixels, alpha and the two flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/pictureload.h"
#include "platform/multimedia/imageencode.h"
#include "tests/platform/datatypes/fixtures.h"
#include "tests/support/platformtest.h"

using namespace fixtures;

namespace {

// Builds small JPEG, PNG and ILBM files in memory, loads them and compares size, pixels and the
// two alpha flags with what was put in. PNG and JPEG data come from the platform's own encoder,
// while ILBM files are put together chunk by chunk so that mask planes, short palettes and bad
// headers can be produced. Further tests cover refused input, loading by path, and system calls
// made to fail, where the loader must return null. A loaded image is handed back through
// freepicture.
class PictureLoad : public platformtest {};

// An encoder failure marks the test as failed but does not stop it, so the returned bytes may be
// unusable. The pixel test therefore asserts that its file is not empty before loading it.
bytes encoded(const char* spec, const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
  platform::encoderspec s;
  EXPECT_TRUE(platform::parseencoderspec(spec, s));
  bytes out;
  EXPECT_EQ(platform::encodepixels(s, px.data(), w, h, out), platform::encodeerror::none);
  return out;
}

// An uncompressed ILBM of `planes` planes; pens row by row, an optional mask (1 = opaque) as a
// plane after the colour planes, and the colour map (0xRRGGBB each; none when empty).
bytes ilbm(uint32_t w, uint32_t h, uint8_t planes, const std::vector<uint8_t>& pens, const std::vector<uint8_t>& mask,
           const std::vector<uint32_t>& cmap) {
  // ILBM rows are padded to whole 16-bit words: a width of 4 takes 2 bytes, a width of 17 takes 4.
  const uint32_t rowbytes = (w + 15) / 16 * 2;
  bytes body;
  // Packs one plane of row y, leftmost pixel in the highest bit. bitof receives the index into the
  // whole picture, not the column. Pens 0, 1, 2, 3 give 0x50 in plane 0 and 0x30 in plane 1.
  auto plane = [&](uint32_t y, auto bitof) {
    bytes row(rowbytes, 0);
    for (uint32_t x = 0; x < w; x++)
      if (bitof(size_t(y) * w + x)) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    append(body, row);
  };
  // Planes are interleaved by row: the colour planes of a row, lowest pen bit first, then its mask
  // plane, then the next row. A 4 x 2 picture with 2 planes and a mask thus has 2 * 3 * 2 = 12
  // body bytes.
  for (uint32_t y = 0; y < h; y++) {
    for (uint8_t p = 0; p < planes; p++) plane(y, [&](size_t i) { return (pens[i] >> p) & 1; });
    if (!mask.empty()) plane(y, [&](size_t i) { return mask[i]; });
  }
  // The last bmhd argument has to match the body: with 1 a reader expects a mask plane after the
  // colour planes, with 0 it would take that plane for picture data.
  std::vector<chunk> chunks{{"BMHD", bmhd(w, h, planes, mask.empty() ? 0 : 1)}};
  if (!cmap.empty()) {
    bytes c;
    for (uint32_t rgb : cmap) c.push_back(uint8_t(rgb >> 16)), c.push_back(uint8_t(rgb >> 8)), c.push_back(uint8_t(rgb));
    chunks.push_back({"CMAP", c});
  }
  // BODY goes last because a reader needs the header and the colour map before it can turn pens
  // into colours.
  chunks.push_back({"BODY", body});
  return iff("ILBM", chunks);
}

const std::vector<uint32_t> fourcolours = {0x123456, 0x6789AB, 0xCDEF01, 0x23C5E7};

TEST_F(PictureLoad, FlagsAndPixelsByKindOfPicture) {
  std::vector<uint32_t> gradient;
  // With 128 pixels, i * 2 ends at 254 and 255 - i at 128, so neither channel spills into its
  // neighbour.
  for (uint32_t i = 0; i < 16 * 8; i++) gradient.push_back(0xFF000000u | (i * 2) << 16 | (255 - i) << 8 | 0x40);
  const std::vector<uint32_t> cutout = {0x00000000, 0xFF102030, 0xFF405060, 0x00000000,
                                        0x00000000, 0x80FFFFFF, 0xFF708090, 0x00000000};
  // Alpha falls to 80 and FE but never to 0, which separates the two flags: translucent is
  // expected and transparent is not.
  const std::vector<uint32_t> halfclear = {0xFF010203, 0x80040506, 0xFE070809, 0xFF0A0B0C};
  const std::vector<uint8_t> pens = {0, 1, 2, 3, 3, 2, 1, 0};
  const std::vector<uint8_t> mask = {1, 1, 0, 1, 0, 1, 1, 1};
  auto colour = [](uint32_t rgb) { return 0xFF000000u | rgb; };

  struct loadcase {
    const char* name;
    bytes file;
    int w, h;
    // Both flags are -1 for yes and 0 for no. In these cases translucent goes with an alpha below
    // 255 somewhere, transparent with an alpha of 0 somewhere.
    int16_t translucent, transparent;
    std::vector<uint32_t> pixels;  // exact expectation; empty: only the flags and full opacity
  } cases[] = {
      {"24-bit JPEG", encoded("JPEG COMPRESSION=90", gradient, 16, 8), 16, 8, 0, 0, {}},
      {"PNG with a transparent background", encoded("PNG", cutout, 4, 2), 4, 2, -1, -1, cutout},
      {"PNG translucent but nowhere clear", encoded("PNG", halfclear, 2, 2), 2, 2, -1, 0, halfclear},
      {"palette picture without mask", ilbm(4, 2, 2, pens, {}, fourcolours), 4, 2, 0, 0,
       {colour(0x123456), colour(0x6789AB), colour(0xCDEF01), colour(0x23C5E7), colour(0x23C5E7), colour(0xCDEF01),
        colour(0x6789AB), colour(0x123456)}},
      // The mask alone decides alpha: clear exactly where its bit is clear.
      {"palette picture with a mask plane", ilbm(4, 2, 2, pens, mask, fourcolours), 4, 2, -1, -1,
       {colour(0x123456), colour(0x6789AB), 0x00CDEF01, colour(0x23C5E7), 0x0023C5E7, colour(0xCDEF01),
        colour(0x6789AB), colour(0x123456)}},
      // Two colours for four pens: pens 2 and 3 have no colour and stay transparent black,
      // also where the mask says opaque.
      {"palette shorter than the pens", ilbm(4, 2, 2, pens, mask, {0x123456, 0x6789AB}), 4, 2, -1, -1,
       {colour(0x123456), colour(0x6789AB), 0, 0, 0, 0, colour(0x6789AB), colour(0x123456)}},
      {"palette picture without a colour map", ilbm(2, 1, 1, {0, 1}, {}, {}), 2, 1, -1, -1, {0, 0}},
  };
  for (const loadcase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    argbimage* p = loadpicturemem(c.file.data(), ULONG(c.file.size()));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->pixels);
    EXPECT_EQ(p->width, c.w);
    EXPECT_EQ(p->height, c.h);
    EXPECT_EQ(p->depth, 32);
    EXPECT_EQ(p->bitmap, nullptr);
    EXPECT_EQ(p->translucent, c.translucent);
    EXPECT_EQ(p->transparent, c.transparent);
    // Rows are packed at w pixels each, so the picture fills the first w * h cells and the spare
    // room lies behind it. For 4 x 2 that is cells 0 to 7 of 15.
    std::vector<uint32_t> got(p->pixels, p->pixels + c.w * c.h);
    if (c.pixels.empty()) {
      // JPEG is lossy, so exact colours cannot be expected, only full opacity.
      for (uint32_t v : got) ASSERT_EQ(v >> 24, 0xFFu);
    } else {
      EXPECT_EQ(got, c.pixels);
    }
    // The spare row and column stay clear.
    for (int i = c.w * c.h; i < (c.w + 1) * (c.h + 1); i++) ASSERT_EQ(p->pixels[i], 0u);
    freepicture(p);
  }
}

TEST_F(PictureLoad, RefusesWhatIsNoUsablePicture) {
  const std::string text = "Just some words, not a picture at all.";
  bytes truncated = encoded("PNG", std::vector<uint32_t>(64, 0xFF336699), 8, 8);
  // Half the file still holds the PNG signature, so the data starts out like a real picture and
  // only then breaks off.
  truncated.resize(truncated.size() / 2);
  bytes hugeilbm = ilbm(2, 1, 1, {0, 1}, {}, fourcolours);
  // Offset 20 follows the 12 bytes of the FORM header and the 8 of the BMHD chunk header, so it is
  // the high byte of the big-endian width: 0x0002 becomes 0x8002.
  hugeilbm[20] = 0x80;  // the BMHD width becomes 32770: above the limit and more than the body holds
  struct refusal {
    const char* name;
    bytes file;
  } cases[] = {
      {"text", bytes(text.begin(), text.end())},
      {"truncated PNG", truncated},
      {"ILBM wider than 32767", hugeilbm},
      {"FORM of another type", iff("8SVX", {{"VHDR", bytes(20, 0)}})},
  };
  for (const refusal& c : cases) EXPECT_EQ(loadpicturemem(c.file.data(), ULONG(c.file.size())), nullptr) << c.name;
  EXPECT_EQ(loadpicturemem(nullptr, 100), nullptr);
  EXPECT_EQ(loadpicturefile(nullptr), nullptr);
  EXPECT_EQ(loadpicturefile("SYS:no such picture.png"), nullptr);
  ASSERT_TRUE(writefile("SYS:words.txt", text));
  EXPECT_EQ(loadpicturefile("SYS:words.txt"), nullptr);
}

TEST_F(PictureLoad, FromAFileAsFromMemory) {
  const std::vector<uint32_t> px = {0x00000000, 0xFFABCDEF, 0x7F123456, 0xFF000000};
  bytes png = encoded("PNG", px, 2, 2);
  // The string is built from a range because PNG data contains zero bytes, which would end a C
  // string early.
  ASSERT_TRUE(writefile("SYS:Pictures/cut.png", std::string(png.begin(), png.end())));
  argbimage* p = loadpicturefile("SYS:Pictures/cut.png");
  ASSERT_TRUE(p && p->pixels);
  EXPECT_EQ(std::vector<uint32_t>(p->pixels, p->pixels + 4), px);
  EXPECT_EQ(p->translucent, -1);
  EXPECT_EQ(p->transparent, -1);
  freepicture(p);
  // Size 0 means the source is a path.
  p = loadpicture("SYS:Pictures/cut.png", 0);
  ASSERT_TRUE(p);
  freepicture(p);
}

TEST_F(PictureLoad, FailuresOfTheSystemGiveNull) {
  bytes file = ilbm(4, 2, 2, {0, 1, 2, 3, 3, 2, 1, 0}, {1, 1, 0, 1, 0, 1, 1, 1}, fourcolours);
  struct fault {
    const char* point;
    // The nth call at this point fails and the earlier ones succeed. The masked ILBM has to take
    // the loader through at least three AllocVec calls and one AllocBitMap call for the later rows
    // to fire.
    uint64_t n;
  } faults[] = {{"NewDTObject", 1}, {"OpenLibrary:datatypes.library", 1}, {"AllocVec", 1}, {"AllocVec", 2},
                {"AllocVec", 3}, {"AllocBitMap", 1}};
  for (const fault& f : faults) {
    platform::failnth(f.point, f.n);
    argbimage* p = loadpicturemem(file.data(), ULONG(file.size()));
    // Shows that the null result comes from the planned fault. If the loader stops calling one of
    // these points that often, this check names the row.
    bool fired = platform::faultcount(f.point) >= f.n;
    platform::clearfaults();
    EXPECT_TRUE(fired) << f.point << " " << f.n;
    EXPECT_EQ(p, nullptr) << f.point << " " << f.n;
    // In the passing case p is null here, so freepicture has to accept null. Otherwise it releases
    // the image that should not exist.
    freepicture(p);
  }
  absent("datatypes.library");
  EXPECT_EQ(loadpicturemem(file.data(), ULONG(file.size())), nullptr);
}

}  // namespace
