// Compositing and mask fills: the blend arithmetic and the clipping rules.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/composite.h"

namespace {

// Checks blend arithmetic on single pixels against exact results, then clipping on small buffers
// where each value identifies its source position. The two families round differently: composite
// and compositeargb scale colours by x 255 >> 8, so even an opaque draw loses a step, while the
// mask fills and blendcolour divide by 255 and can reach the full value. One clipping table drives
// both composite and maskfillbytes, so they must agree on which pixels are written.
struct blendcase {
  const char* what;
  uint32_t source, destination;
  LONG opacity;
  uint32_t expected;
};

TEST(Composite, BlendsOnePixel) {
  // Half opacity over opaque: green is 255 * 128 >> 8 = 127 (0x7F) and blue 255 * 127 >> 8 = 126
  // (0x7E). Opacity 0 is therefore not a no-op for an opaque source, since 0x40 * 255 >> 8 = 0x3F
  // darkens the destination; a source with alpha 0 leaves it exactly as it was.
  const blendcase cases[] = {
      {"alpha-0 source changes nothing", 0x00FFFFFF, 0x80102030, 255, 0x80102030},
      {"alpha-0 source at opacity 0", 0x00FFFFFF, 0xFF405060, 0, 0xFF405060},
      {"opacity 0 keeps alpha, colour x 255 >> 8", 0xFF808080, 0xFF404040, 0, 0xFF3F3F3F},
      {"opaque over opaque gives 255/256", 0xFFFF8000, 0xFF000000, 255, 0xFFFE7F00},
      {"transparent destination takes the source", 0x80FF0000, 0x00FFFFFF, 255, 0x80FE0000},
      {"transparent destination, half opacity", 0xFF00FF00, 0x00000000, 128, 0x8000FE00},
      {"half opacity over opaque", 0xFF00FF00, 0xFF0000FF, 128, 0xFF007F7E},
      {"translucent over translucent", 0x80FFFFFF, 0x80000000, 255, 0xC07F7F7F},
      {"opacity above 255 clamps", 0xFFFF8000, 0xFF000000, 300, 0xFFFE7F00},
      {"negative opacity clamps to 0", 0xFF808080, 0xFF404040, -5, 0xFF3F3F3F},
  };
  for (const blendcase& c : cases) {
    uint32_t d = c.destination;
    composite(&c.source, 0, 0, 4, &d, 0, 0, 1, 1, 1, 1, c.opacity);
    EXPECT_EQ(d, c.expected) << c.what;
    // The first call blended in place, so the destination is restored before compositeargb has to
    // produce the same result.
    d = c.destination;
    compositeargb(&c.source, 0, 0, 4, &d, 0, 0, 1, 1, 1, 1, c.opacity);
    EXPECT_EQ(d, c.expected) << c.what;
  }
}

// A 4 x 4 source of distinct opaque pixels; at opacity 255 over transparent black every
// written pixel is the source colour x 255 >> 8, which identifies the source pixel.
std::vector<uint32_t> numbered() {
  std::vector<uint32_t> s(16);
  // Red runs from 8 to 128 in steps of 8. Starting at 8 and not 0 keeps source pixel 0
  // distinguishable from black.
  for (int i = 0; i < 16; i++) s[i] = 0xFF000000u | uint32_t((i + 1) * 8) << 16;
  return s;
}
// Red 8 becomes 8 * 255 >> 8 = 7.
uint32_t drawn(uint32_t s) { return 0xFF000000u | (((((s >> 16) & 0xFF) * 255) >> 8) << 16); }

struct clipcase {
  const char* what;
  LONG sx, sy, dx, dy, width, height;
  // destination (x, y) -> source index, or -1 for untouched; 4 x 4 destination
  int map[16];
};

TEST(Composite, ClipsAgainstTheDestinationAndRaisesNegativeSourcePositions) {
  // A cut on the destination side moves the source along: with dx = -1 and dy = -2, destination
  // (0, 0) shows source (1, 2), index 9. A negative source x only narrows the rectangle: sx = -1
  // with width 3 leaves two pixels, source 0 and 1, still starting at destination column 1.
  const clipcase cases[] = {
      {"negative dx and dy draw from the inner source pixels", 0, 0, -1, -2, 4, 4,
       {9, 10, 11, -1, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"right and bottom edges cut the rectangle", 0, 0, 2, 3, 4, 4,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1}},
      {"a negative source x keeps the destination position", -1, 0, 1, 1, 3, 1,
       {-1, -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"entirely outside draws nothing", 0, 0, 4, 0, 2, 2,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"left of the destination draws nothing", 0, 0, -5, 0, 4, 4,
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  const std::vector<uint32_t> src = numbered();
  for (const clipcase& c : cases) {
    std::vector<uint32_t> dst(16, 0);
    composite(src.data(), c.sx, c.sy, 16, dst.data(), c.dx, c.dy, 4, 4, c.width, c.height, 255);
    for (int i = 0; i < 16; i++) EXPECT_EQ(dst[i], c.map[i] < 0 ? 0u : drawn(src[c.map[i]])) << c.what << " at " << i;
    // The mask fill follows the same rules: a mask of ones at the mapped places.
    std::vector<UBYTE> mask(16);
    // Values start at 1 because a mask byte of 0 would look the same as an untouched pixel.
    for (int i = 0; i < 16; i++) mask[i] = UBYTE(i + 1);
    std::vector<uint32_t> filled(16, 0);
    // The mask modulo is 4, one byte per pixel, against 16 for the ARGB source above.
    maskfillbytes(mask.data(), c.sx, c.sy, 4, filled.data(), c.dx, c.dy, 4, 4, c.width, c.height, 0x00FFFFFF, 255);
    // Over a transparent destination at opacity 255 the resulting alpha is the mask value itself,
    // so alpha alone tells which mask byte was used.
    for (int i = 0; i < 16; i++)
      EXPECT_EQ(filled[i] >> 24, c.map[i] < 0 ? 0u : uint32_t(c.map[i] + 1)) << c.what << " mask at " << i;
  }
}

struct maskcase {
  const char* what;
  UBYTE mask;
  uint32_t destination, colour;
  LONG opacity;
  uint32_t expected;
};

TEST(MaskFill, PaintsOneColourThroughTheMask) {
  // Half cover: red is 255 * 128 / 255 = 0x80 and blue 255 * 127 / 255 = 0x7F.
  const maskcase cases[] = {
      {"mask 0 leaves the pixel", 0, 0x80102030, 0x00FFFFFF, 255, 0x80102030},
      {"opacity 0 leaves the pixel", 200, 0x80102030, 0x00FFFFFF, 0, 0x80102030},
      {"full cover, white", 255, 0xFF000000, 0x00FFFFFF, 255, 0xFFFFFFFF},
      {"half cover divides by 255", 128, 0xFF0000FF, 0x00FF0000, 255, 0xFF80007F},
      {"transparent destination", 255, 0x00000000, 0x00102030, 255, 0xFF102030},
      {"the colour's alpha byte is not used", 255, 0x00000000, 0x12102030, 255, 0xFF102030},
      {"opacity above 255 clamps", 128, 0xFF0000FF, 0x00FF0000, 999, 0xFF80007F},
  };
  for (const maskcase& c : cases) {
    uint32_t d = c.destination;
    maskfillbytes(&c.mask, 0, 0, 1, &d, 0, 0, 1, 1, 1, 1, c.colour, c.opacity);
    EXPECT_EQ(d, c.expected) << c.what;
    // A grey ARGB rendering as the mask: only its lowest byte counts.
    const uint32_t grey = 0xFFFFFF00u | c.mask;
    d = c.destination;
    // The other three bytes of grey are 0xFF, so reading cover from one of them would paint at
    // full strength even where the mask is 0. The modulo is now 4, the bytes of one ARGB pixel.
    maskfillrect(&grey, 0, 0, 4, &d, 0, 0, 1, 1, 1, 1, c.colour, c.opacity);
    EXPECT_EQ(d, c.expected) << c.what << " (grey mask)";
  }
}

TEST(MaskFill, WhiteOnBlackGreyMaskTurnsCoveredPixelsWhite) {
  std::vector<uint32_t> mask = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
  std::vector<uint32_t> dst = {0x80336699, 0x80336699, 0x00000000, 0x00000000};
  maskfillrect(mask.data(), 0, 0, 8, dst.data(), 0, 0, 2, 2, 2, 2, 0x00FFFFFF, 255);
  // Mask pixels 0 and 3 are black with alpha 0xFF, and their destinations stay unchanged, which
  // shows that the mask's alpha does not count as cover.
  EXPECT_EQ(dst, (std::vector<uint32_t>{0x80336699, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000}));
  maskfill(mask.data(), 0, 0, 8, dst.data(), 0, 0, 2, 2, 2, 2, 0x00FFFFFF, 255, 3);  // no such step
  EXPECT_EQ(dst[0], 0x80336699u);
}

TEST(BlendColour, BlendsOnePixel) {
  struct colourcase {
    const char* what;
    uint32_t colour, destination;
    LONG level;
    uint32_t expected;
  };
  // Unlike composite, a transparent destination does not simply take the colour: 0x80FFFFFF over
  // transparent black gives 255 * 128 / 255 = 0x80 in each channel.
  const colourcase cases[] = {
      {"opaque colour at full level replaces", 0xFF102030, 0xFF808080, 255, 0xFF102030},
      {"half level divides by 255", 0xFFFF0000, 0xFF0000FF, 128, 0xFF80007F},
      {"over transparent black the colour is mixed with black", 0x80FFFFFF, 0x00000000, 255, 0x80808080},
      {"translucent over translucent", 0x80FFFFFF, 0x80000000, 255, 0xC0808080},
      {"colour alpha 0 changes nothing", 0x00FFFFFF, 0x80102030, 255, 0x80102030},
      {"level 0 changes nothing", 0xFFFFFFFF, 0x80102030, 0, 0x80102030},
      {"level above 255 clamps", 0x80FFFFFF, 0x80000000, 300, 0xC0808080},
      {"negative level clamps to 0", 0xFFFFFFFF, 0x80102030, -1, 0x80102030},
  };
  for (const colourcase& c : cases) {
    uint32_t d = c.destination;
    blendcolour(&d, 0, 0, 1, 1, 1, c.colour, c.level);
    EXPECT_EQ(d, c.expected) << c.what;
  }
}

// The rectangle is placed by a modulo in pixels, not bytes, and nothing outside it changes.
TEST(BlendColour, TouchesOnlyTheRectangle) {
  const uint32_t o = 0xFF000000, w = 0xFFFFFFFF;
  std::vector<uint32_t> buf(5 * 3, o);
  // The rectangle starts at index 1 * 5 + 1 = 6 and covers 6..8 and 11..13.
  blendcolour(buf.data(), 1, 1, 5, 3, 2, 0xFFFFFFFF, 255);
  EXPECT_EQ(buf, (std::vector<uint32_t>{o, o, o, o, o,  //
                                        o, w, w, w, o,  //
                                        o, w, w, w, o}));
  // These calls start at (0, 0), so a width of 0 or a height of -1 that still drew would turn
  // buf[0] red. The null buffer only has to return.
  blendcolour(buf.data(), 0, 0, 5, 0, 3, 0xFFFF0000, 255);  // empty: nothing
  blendcolour(buf.data(), 0, 0, 5, 3, -1, 0xFFFF0000, 255);
  blendcolour(nullptr, 0, 0, 5, 3, 3, 0xFFFF0000, 255);
  EXPECT_EQ(buf[0], o);
}

}  // namespace
