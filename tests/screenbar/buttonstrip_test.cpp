// data/KestrelButton.png, the button's five-frame strip, is drawn here from our emblem: normal,
// pressed (darker, one pixel lower), disabled (grey, half see-through), hover (brighter) and
// hover while pressed. With KESTREL_WRITE_DATA set the test writes the file afresh instead of
// checking it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/argbimage.h"
#include "imaging/pictureload.h"
#include "imaging/pngencode.h"
#include "platform/mui/demo.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

// Edge of one square frame in pixels. The five frames are stacked downwards, so the strip is 24
// wide and 24 * 5 = 120 high.
constexpr LONG SIDE = 24;

// Works on 0xAARRGGBB. A colour channel is scaled by mul percent, raised by add and clamped: 200
// at 75 percent gives 150, and 230 with 40 added stops at 255. Alpha stays out of this and can
// only be halved, 255 to 127.
uint32_t shade(uint32_t p, int mul, int add, bool grey, bool halfalpha) {
  int a = int(p >> 24), r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
  // The weights add up to 100, so white stays 255. This runs before the scaling, which therefore
  // keeps the three channels equal.
  if (grey) r = g = b = (r * 30 + g * 59 + b * 11) / 100;
  auto f = [&](int c) { return std::clamp(c * mul / 100 + add, 0, 255); };
  if (halfalpha) a /= 2;
  return uint32_t(a) << 24 | uint32_t(f(r)) << 16 | uint32_t(f(g)) << 8 | uint32_t(f(b));
}

std::vector<uint32_t> buttonstrip() {
  const std::vector<ULONG> e = platform::mui::drawemblem(SIDE);
  std::vector<uint32_t> out(size_t(SIDE) * SIDE * 5, 0);
  struct look {
    int mul, add;
    bool grey, half;
    int dy;
  } looks[5] = {{100, 0, false, false, 0}, {75, 0, false, false, 1}, {100, 0, true, true, 0},
                {100, 40, false, false, 0}, {90, 30, false, false, 1}};
  for (int f = 0; f < 5; f++)
    for (LONG y = 0; y < SIDE; y++)
      for (LONG x = 0; x < SIDE; x++) {
        // With dy 1, row y shows the emblem's row y - 1. The frame's top row keeps the zeros the
        // vector started with, and the emblem's last row drops out.
        const LONG sy = y - looks[f].dy;
        if (sy < 0) continue;
        const uint32_t p = e[size_t(sy) * SIDE + x];
        // Fully transparent pixels are stored as plain 0. Shading them would leave a hidden
        // colour, such as 0x00282828 with 40 added, and the comparison below looks at whole
        // pixels.
        out[(size_t(f) * SIDE + y) * SIDE + x] =
            p >> 24 ? shade(p, looks[f].mul, looks[f].add, looks[f].grey, looks[f].half) : 0;
      }
  return out;
}

using buttonstrip_ = sbartest;

TEST_F(buttonstrip_, DataButtonStripIsOurDrawing) {
  const std::string path = std::string(KESTREL_TEST_DIR) + "/../../data/KestrelButton.png";
  const std::vector<uint32_t> want = buttonstrip();
  // After writing, the test carries on below, so the fresh file is read back and compared too.
  if (std::getenv("KESTREL_WRITE_DATA")) {
    const pngplanes p = pngargb(want.data());
    size_t length = 0;
    ULONG error = 0;
    UBYTE* png = pngencode(SIDE, SIDE * 5, p.red, p.green, p.blue, p.alpha, 4, 9, -1, &length, &error);
    ASSERT_NE(png, nullptr);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png), long(length));
    pngfree(png);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty()) << path;
  // The stream is a temporary that closes at the end of this statement, so the copy is complete
  // before the loader opens it.
  std::ofstream(hostpath("T:") + "/KestrelButton.png", std::ios::binary) << bytes;
  argbimage* img = loadpicturefile("T:KestrelButton.png");
  ASSERT_NE(img, nullptr);
  // Both sizes must match before the loop, which indexes the loaded pixels by the expected
  // dimensions.
  ASSERT_EQ(img->width, SIDE);
  ASSERT_EQ(img->height, SIDE * 5);
  // Counting gives one failure for the whole strip instead of up to 24 * 120 = 2880.
  size_t differ = 0;
  for (LONG y = 0; y < SIDE * 5; y++)
    for (LONG x = 0; x < SIDE; x++) differ += img->pixels[size_t(y) * SIDE + x] != want[size_t(y) * SIDE + x];
  freepicture(img);
  EXPECT_EQ(differ, 0u) << path << " differs from the drawing (KESTREL_WRITE_DATA=1 writes it)";
}

}  // namespace
