// The icon strip held in the module is the drawing of tests/editor/shell/iconart.cpp, decoded
// through the picture loader as the editor decodes it. With KESTREL_WRITE_DATA set the test
// writes editor/shell/iconstrip.png afresh from the drawing first (rebuild to embed it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "editor/shell/iconstrip.h"
#include "imaging/pictureload.h"
#include "imaging/pngencode.h"
#include "tests/editor/shell/iconart.h"
#include "tests/support/platformtest.h"

namespace {

class IconStrip : public platformtest {};

TEST_F(IconStrip, EmbeddedPictureIsTheDrawing) {
  const std::vector<uint32_t> drawn = iconart::drawiconstrip();
  ASSERT_EQ(drawn.size(), size_t(ICONSTRIPWIDTH) * ICONSTRIPHEIGHT);
  if (std::getenv("KESTREL_WRITE_DATA")) {
    const pngplanes p = pngargb(drawn.data());
    size_t length = 0;
    ULONG error = 0;
    UBYTE* png = pngencode(ICONSTRIPWIDTH, ICONSTRIPHEIGHT, p.red, p.green, p.blue, p.alpha, 4, 9, -1, &length, &error);
    ASSERT_TRUE(png);
    std::ofstream(std::string(KESTREL_TEST_DIR) + "/../../../editor/shell/iconstrip.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png), std::streamsize(length));
    pngfree(png);
  }
  argbimage* strip = loadpicturemem(iconstrippng, iconstrippngsize);
  ASSERT_TRUE(strip) << "the embedded strip does not decode";
  ASSERT_EQ(strip->width, ICONSTRIPWIDTH);
  ASSERT_EQ(strip->height, ICONSTRIPHEIGHT);
  size_t differ = 0;
  for (LONG y = 0; y < ICONSTRIPHEIGHT; ++y)
    for (LONG x = 0; x < ICONSTRIPWIDTH; ++x)
      differ += strip->pixels[size_t(y) * ICONSTRIPWIDTH + x] != drawn[size_t(y) * ICONSTRIPWIDTH + x];
  EXPECT_EQ(differ, 0u) << "editor/shell/iconstrip.png differs from the drawing (KESTREL_WRITE_DATA=1 writes it)";
  freepicture(strip);
}

// Every cell the editor shows holds a picture; the cells it never shows past 99 stay clear.
TEST_F(IconStrip, UsedCellsAreDrawn) {
  const std::vector<uint32_t> px = iconart::drawiconstrip();
  auto opaque = [&](int cell) {
    int n = 0;
    for (int y = 0; y < ICONCELLSIZE; ++y)
      for (int x = 0; x < ICONCELLSIZE; ++x)
        n += (px[size_t((cell / ICONSTRIPCOLUMNS) * ICONCELLSIZE + y) * ICONSTRIPWIDTH +
                 size_t((cell % ICONSTRIPCOLUMNS) * ICONCELLSIZE + x)] >> 24) > 128;
    return n;
  };
  for (int cell = 0; cell < 100; ++cell) EXPECT_GT(opaque(cell), 8) << "cell " << cell;
  for (int cell = 100; cell < 2 * ICONSTRIPCOLUMNS; ++cell) EXPECT_EQ(opaque(cell), 0) << "cell " << cell;
}

}  // namespace
