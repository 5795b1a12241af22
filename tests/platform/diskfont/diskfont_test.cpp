// diskfont.library: fonts by name and size, the metrics callers lay text out with, refusals.
#include "platform/diskfont/diskfont.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "tests/support/platformtest.h"

namespace {

class diskfont : public platformtest {};

// Gives null when the request is refused. Each font it does return has to be closed once by the
// caller.
TextFont* open(const char* name, UWORD size, UBYTE style = 0) {
  TextAttr ta{name, size, style, 0};
  return OpenDiskFont(&ta);
}

// The countdown and gauge sizes of the Debian Vera files; pinned so that a change of engine or
// hinting shows up here first.
TEST_F(diskfont, VeraSansMetricsArePinned) {
  // The three rows spell one family with its suffix, without it, and in another case, so name
  // matching is tested along with the numbers.
  struct row {
    const char* name;
    UWORD size;
    UWORD baseline;
    WORD width;  // TextLength of "Kestrel 10"
  } rows[] = {
      {"Bitstream Vera Sans.font", 20, 15, 88},
      {"Bitstream Vera Sans", 30, 23, 130},
      {"bitstream vera sans.FONT", 63, 49, 273},
  };
  for (const row& r : rows) {
    TextFont* tf = open(r.name, r.size);
    ASSERT_NE(tf, nullptr) << r.name;
    EXPECT_EQ(tf->tf_YSize, r.size) << r.name;
    EXPECT_EQ(tf->tf_Baseline, r.baseline) << r.name;
    // The baseline is a row inside the font's height, so it has to be smaller than tf_YSize.
    EXPECT_LT(tf->tf_Baseline, tf->tf_YSize);
    // No bitmap is attached: measuring text needs only the font set on the RastPort.
    RastPort rp;
    InitRastPort(&rp);
    SetFont(&rp, tf);
    EXPECT_EQ(TextLength(&rp, "Kestrel 10", 10), r.width) << r.name;
    CloseFont(tf);
  }
}

TEST_F(diskfont, GlyphRenderingIsPinned) {
  TextFont* tf = open("Bitstream Vera Sans.font", 20);
  ASSERT_NE(tf, nullptr);
  // The bitmap starts cleared, so pixels the glyph does not touch add 0 to the sum.
  BitMap* bm = AllocBitMap(40, 24, 32, BMF_CLEAR, nullptr);
  ASSERT_NE(bm, nullptr);
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = bm;
  SetFont(&rp, tf);
  SetDrMd(&rp, JAM1);
  SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFFFFFF, RPTAG_AlphaBlend, 1, TAG_DONE);
  // Text is placed by its baseline. Using tf_Baseline as y puts the top of the font at row 0, so
  // the height of 20 fits into the 24 rows.
  Move(&rp, 2, tf->tf_Baseline);
  Text(&rp, "A", 1);
  // Anti-aliased white over transparent black: the coverage lands in the blue byte.
  uint64_t sum = 0, partial = 0, hash = 1469598103934665603ull;
  for (LONG y = 0; y < 24; y++)
    for (LONG x = 0; x < 40; x++) {
      // The stride is in pixels, and the mask keeps the blue byte alone.
      ULONG c = bm->pixels[y * bm->stride + x] & 0xFF;
      sum += c;
      if (c > 0 && c < 255) partial++;
      // The hash depends on the order of the pixels, which the sum does not. A glyph moved by one
      // column could keep its sum but would change the hash.
      hash = (hash ^ c) * 1099511628211ull;
    }
  // This is checked before the pinned numbers so that a loss of anti-aliasing is reported in
  // words.
  EXPECT_GT(partial, 0u) << "the glyph is not anti-aliased";
  EXPECT_EQ(sum, 12011u);
  EXPECT_EQ(hash, 12302533579407465546ull);
  FreeBitMap(bm);
  CloseFont(tf);
}

TEST_F(diskfont, StylesAndAliasesOpenDistinctFaces) {
  TextFont* plain = open("Bitstream Vera Sans.font", 24);
  TextFont* bold = open("Bitstream Vera Sans Bold.font", 24);
  TextFont* boldstyle = open("Bitstream Vera Sans.font", 24, FSF_BOLD);
  TextFont* lux = open("Lux Bold.font", 48);
  ASSERT_TRUE(plain && bold && boldstyle && lux);
  EXPECT_NE(plain, bold);
  EXPECT_EQ(lux->tf_YSize, 48);
  RastPort rp;
  InitRastPort(&rp);
  SetFont(&rp, plain);
  WORD wplain = TextLength(&rp, "Wide words", 10);
  SetFont(&rp, bold);
  // The same text at the same size comes out wider, so bold is a different face and not just a
  // second font object.
  EXPECT_GT(TextLength(&rp, "Wide words", 10), wplain);
  // Openings are counted, so one close per open is right even where two of these pointers are
  // equal.
  for (TextFont* f : {plain, bold, boldstyle, lux}) CloseFont(f);
}

TEST_F(diskfont, SameFontTwiceCountsAccessors) {
  TextFont* a = open("Bitstream Vera Sans.font", 20);
  TextFont* b = open("Bitstream Vera Sans.font", 20);
  ASSERT_EQ(a, b);
  // A second request for the same name and size gives the same object and raises its count, so
  // every open still needs its own close.
  EXPECT_EQ(a->tf_Accessors, 2);
  CloseFont(b);
  // Once opened from disk, OpenFont finds it in memory too.
  TextAttr ta{"Bitstream Vera Sans.font", 20, 0, 0};
  // This open counts too, which is why both c and a are closed although they are the same pointer.
  TextFont* c = OpenFont(&ta);
  EXPECT_EQ(c, a);
  CloseFont(c);
  CloseFont(a);
}

// A refused request gives null, not a nearby size or face. The size limit lies below 1001, and
// 65535 is the largest value a UWORD can carry.
TEST_F(diskfont, RefusedRequestsGiveNull) {
  struct row {
    const char* name;
    UWORD size;
  } rows[] = {
      {"", 20},
      {".font", 20},
      {"No Such Family Anywhere.font", 20},  // no fallback to another face
      {"Bitstream Vera Sans/20", 20},       // the size is the caller's to split off
      {"Bitstream Vera Sans.font", 0},
      {"Bitstream Vera Sans.font", 1001},
      {"Bitstream Vera Sans.font", 65535},
  };
  for (const row& r : rows) EXPECT_EQ(open(r.name, r.size), nullptr) << '"' << r.name << "\" " << r.size;
  EXPECT_EQ(OpenDiskFont(nullptr), nullptr);
  TextAttr noname{nullptr, 20, 0, 0};
  EXPECT_EQ(OpenDiskFont(&noname), nullptr);
  // The request itself is valid, so the armed fault is the only cause. It also shows that
  // OpenDiskFont passes through the fault point named OpenFont.
  platform::failnth("OpenFont", 1);
  EXPECT_EQ(open("Bitstream Vera Sans.font", 20), nullptr);
}

TEST_F(diskfont, AliasCanBeChangedAndRemoved) {
  platform::setfontalias("Lux", "");
  EXPECT_EQ(open("Lux.font", 24), nullptr);
  platform::setfontalias("Lux", "Bitstream Vera Sans");
  // The name and size are the ones refused just above. A changed alias therefore takes effect on
  // the next open, and the earlier refusal is not remembered.
  TextFont* tf = open("Lux.font", 24);
  ASSERT_NE(tf, nullptr);
  CloseFont(tf);
}

TEST_F(diskfont, LibraryIsBuiltIn) {
  Library* lib = OpenLibrary("diskfont.library", 37);
  ASSERT_NE(lib, nullptr);
  CloseLibrary(lib);
}

class nodiskfont : public platformtest {
  platform::bootoptions options() override {
    // Starting from the base options changes only the list of absent libraries and keeps the rest
    // of the setup.
    auto o = platformtest::options();
    o.absent = {"diskfont.library"};
    return o;
  }
};

// Version 0 accepts any version, so null here can only mean that the library is not there.
TEST_F(nodiskfont, LibraryCanBeMadeAbsent) { EXPECT_EQ(OpenLibrary("diskfont.library", 0), nullptr); }

}  // namespace
