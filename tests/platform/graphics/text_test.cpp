#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"

namespace {

struct Picture {
  BitMap* bm;
  RastPort rp;
  Picture(LONG w, LONG h) : bm(AllocBitMap(w, h, 32, BMF_CLEAR | BMF_MINPLANES, nullptr)) {
    InitRastPort(&rp);
    rp.BitMap = bm;
  }
  ~Picture() { FreeBitMap(bm); }
};

TEST(Fonts, FreshRastPortHasTheDefaultFont) {
  RastPort rp;
  InitRastPort(&rp);
  ASSERT_NE(rp.Font, nullptr);
  EXPECT_EQ(rp.Font, platform::defaultfont());
  EXPECT_EQ(rp.Font->tf_YSize, 13);
  EXPECT_STREQ(rp.Font->tf_Name, "DejaVu Sans.font");
  EXPECT_LT(rp.Font->tf_Baseline, rp.Font->tf_YSize);
  EXPECT_GT(rp.Font->tf_Baseline, rp.Font->tf_YSize / 2);
  EXPECT_EQ(rp.TxHeight, 13);
}

TEST(Fonts, NamedFontsResolveThroughFontconfig) {
  std::string vera = platform::fontfilefor("Bitstream Vera Sans.font", 0);
  EXPECT_NE(vera.find("Vera"), std::string::npos) << vera;
  TextFont* a = platform::openfontfile("Bitstream Vera Sans.font", 63, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tf_YSize, 63);
  EXPECT_STREQ(a->tf_Name, "Bitstream Vera Sans.font");
  // Opening again shares the font; graphics' OpenFont finds it only while it is in memory.
  TextAttr ta{"bitstream vera sans.font", 63, 0, 0};
  TextFont* b = OpenFont(&ta);
  EXPECT_EQ(b, a);
  EXPECT_EQ(a->tf_Accessors, 2);
  CloseFont(b);
  CloseFont(a);
  EXPECT_EQ(OpenFont(&ta), nullptr);
  TextAttr none{"No Such Family At All.font", 12, 0, 0};
  EXPECT_EQ(OpenFont(&none), nullptr);
  EXPECT_EQ(platform::openfontfile("", 12, 0), nullptr);
  // Unknown families fall back to fontconfig's default face unless the family is required.
  TextFont* fallback = platform::openfontfile("No Such Family At All", 12, 0);
  EXPECT_NE(fallback, nullptr);
  CloseFont(fallback);
  EXPECT_EQ(platform::openfontfile("No Such Family At All", 12, 0, true), nullptr);
  TextFont* bold = platform::openfontfile("DejaVu Sans Bold.font", 12, 0, true);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(std::string(platform::fontfilefor("DejaVu Sans Bold", 0)).find("Bold"), std::string::npos);
  CloseFont(bold);
  EXPECT_EQ(platform::openfontfile("DejaVu Sans", 0, 0), nullptr);
  CloseFont(nullptr);
}

// Widths are sums of whole-pixel advances, the same on every rastport, and the NUL character counts
// with the advance of the "not defined" glyph.
TEST(Text, WidthsAndBaselinesAreStable) {
  for (UWORD size : {8, 13, 24, 63}) {
    TextFont* f = platform::openfontfile("Bitstream Vera Sans", size, 0);
    ASSERT_NE(f, nullptr);
    RastPort a, b;
    InitRastPort(&a);
    InitRastPort(&b);
    SetFont(&a, f);
    SetFont(&b, f);
    const char* s = "Grab 1920x1080!";
    LONG n = LONG(std::strlen(s));
    LONG sum = 0;
    for (LONG i = 0; i < n; i++) sum += TextLength(&a, s + i, 1);
    EXPECT_EQ(TextLength(&a, s, n), sum) << size;
    EXPECT_EQ(TextLength(&b, s, n), sum) << size;
    EXPECT_GT(sum, n * size / 4) << size;
    char nul = 0, ctl = 1;
    WORD notdef = TextLength(&a, &ctl, 1);
    EXPECT_GT(notdef, 0);
    EXPECT_EQ(TextLength(&a, s, n + 1), sum + notdef) << size;  // counts the terminating NUL
    EXPECT_EQ(TextLength(&a, &nul, 1), notdef);
    struct TextExtent te;
    TextExtent(&a, s, n, &te);
    EXPECT_EQ(te.te_Width, sum);
    EXPECT_EQ(te.te_Height, size);
    EXPECT_EQ(te.te_Extent.MinY, -LONG(f->tf_Baseline));
    CloseFont(f);
  }
}

// White text drawn with the blend tag over transparent black: every pixel is c,c,c,c for its
// coverage c (blue = alpha = coverage), the ink stays within the font's rows, and the pen advances.
TEST(Text, WhiteTextCoverageIsBlueAndAlpha) {
  TextFont* f = platform::openfontfile("Bitstream Vera Sans", 30, 0);
  ASSERT_NE(f, nullptr);
  RastPort m;
  InitRastPort(&m);
  SetFont(&m, f);
  LONG w = TextLength(&m, "Og8", 3);
  Picture p(w, f->tf_YSize);
  SetFont(&p.rp, f);
  SetRPAttrs(&p.rp, RPTAG_PenMode, FALSE, RPTAG_AlphaBlend, IPTR(-1), RPTAG_FgColor, 0xFFFFFFFF, RPTAG_TextRender, 1,
             0);
  FillPixelArray(&p.rp, 0, 0, w, f->tf_YSize, 0);
  Move(&p.rp, 0, f->tf_Baseline);
  Text(&p.rp, "Og8", 3);
  EXPECT_EQ(p.rp.cp_x, w);
  int partial = 0, full = 0;
  for (LONG i = 0; i < w * f->tf_YSize; i++) {
    ULONG c = p.bm->pixels[i], cov = c & 0xFF;
    ASSERT_EQ(c, cov * 0x01010101u) << i;
    if (cov == 255) full++;
    else if (cov) partial++;
  }
  EXPECT_GT(full, 20);
  EXPECT_GT(partial, 10);  // anti-aliased
  // Something sits on the baseline row and something below it ("g").
  ULONG onbase = 0, below = 0;
  for (LONG x = 0; x < w; x++) {
    onbase |= p.bm->pixels[size_t(f->tf_Baseline) * w + x];
    below |= p.bm->pixels[size_t(f->tf_Baseline + 3) * w + x];
  }
  EXPECT_NE(onbase, 0u);
  EXPECT_NE(below, 0u);
  CloseFont(f);
}

TEST(Text, Jam2FillsTheBackgroundBox) {
  Picture p(40, 13);
  SetRPAttrs(&p.rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFFFFFF, RPTAG_BgColor, 0xFF0000FF, 0);
  SetDrMd(&p.rp, JAM2);
  Move(&p.rp, 0, p.rp.Font->tf_Baseline);
  Text(&p.rp, "i", 1);
  LONG w = p.rp.cp_x;
  EXPECT_EQ(p.bm->pixels[0], 0xFF0000FFu);
  EXPECT_EQ(p.bm->pixels[12 * 40 + w - 1], 0xFF0000FFu);
  EXPECT_EQ(p.bm->pixels[12 * 40 + w], 0u);
}

}  // namespace
