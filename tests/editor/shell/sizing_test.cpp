// The editor's small arithmetic against the cases people meet.
#include <gtest/gtest.h>

#include <vector>

#include "editor/shell/sizing.h"
#include "platform/exec/exec.h"
#include "tests/support/platformtest.h"

namespace {

// Runs the sizing functions on fixed inputs, with no editor object or window involved. Results
// come back as return values, through pointers that are overwritten in place, or in a buffer of
// the caller's. A stretched pattern is a new allocation that the test must release with FreeVec.
class Sizing : public platformtest {};

TEST_F(Sizing, AspectFitFollowsTheBrush) {
  struct row {
    LONG bw, bh, w, h;
    BOOL keep;
    LONG ww, wh;
  };
  // The side with the larger scale leads: 10 x 40 for a 100 x 50 brush scales by 0.1 and 0.8, so
  // the height stays and the width becomes 80. A brush without width leaves the request alone. In
  // the last row the width would lead to a height of 30,000,000; instead the height stays at 2000
  // and the width, 2000 / 30000, is cut to 0.
  const row rows[] = {
      {100, 50, 40, 20, TRUE, 40, 20}, {100, 50, 80, 40, TRUE, 80, 40}, {100, 50, 10, 40, TRUE, 80, 40},
      {100, 50, 200, 7, TRUE, 200, 100}, {100, 50, 200, 7, FALSE, 200, 7}, {0, 50, 3, 4, TRUE, 3, 4},
      {1, 30000, 1000, 2000, TRUE, 0, 2000},
  };
  for (const row& r : rows) {
    LONG w = r.w, h = r.h;
    aspectfit(r.bw, r.bh, &w, &h, r.keep);
    EXPECT_EQ(w, r.ww) << r.bw << "x" << r.bh << " asked " << r.w << "x" << r.h;
    EXPECT_EQ(h, r.wh) << r.bw << "x" << r.bh << " asked " << r.w << "x" << r.h;
  }
}

// A positive percentage is the share that results, so 40 at 150 gives 60. A negative one is taken
// off, so 40 at -50 loses 20.
TEST_F(Sizing, PercentResize) {
  EXPECT_EQ(percentsize(40, -50), 20);
  EXPECT_EQ(percentsize(20, -50), 10);
  EXPECT_EQ(percentsize(40, -100), 0);
  EXPECT_EQ(percentsize(40, 150), 60);
  EXPECT_EQ(percentsize(3, 33), 0) << "towards zero";
  EXPECT_EQ(percentsize(40, -1000), 0) << "never negative";
  EXPECT_EQ(percentsize(30000, 1000), EDITORSIZEMAX) << "capped, computed without overflow";
}

TEST_F(Sizing, StretchedPatterns) {
  const UBYTE bytes[] = {1, 0, 1, 1, 0};
  LONG last = 0;
  // The second argument is the last index, not the count: 4 means five entries, and five times 3
  // gives a new last index of 14.
  UBYTE* out = stretchpattern(bytes, 4, 3, &last);
  ASSERT_TRUE(out);
  EXPECT_EQ(last, 14);
  // A set entry fills all its three places only when the next entry is set too; otherwise just the
  // first is set.
  EXPECT_EQ(std::vector<UBYTE>(out, out + 15), (std::vector<UBYTE>{1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
  FreeVec(out);
  const UBYTE one[] = {1};
  out = stretchpattern(one, 0, 100000, &last);  // a huge brush
  ASSERT_TRUE(out);
  EXPECT_EQ(last, PATTERNSTRETCHMAX - 1) << "within the canvas's index range";
  FreeVec(out);
  EXPECT_FALSE(stretchpattern(nullptr, 0, 2, &last));
  EXPECT_EQ(patternscale(6, 10, 30), 10);
  EXPECT_EQ(patternscale(1, 15, 15), 15);
  EXPECT_EQ(patternscale(6, 1, 1), 1) << "at least 1";
}

TEST_F(Sizing, FontSizeSteps) {
  struct row {
    const char* font;
    LONG step;
    const char* want;
  };
  // A missing or empty size counts as 8, so "Lux" plus 1 is 9. The size stops at 3 below and at
  // 32767 above.
  const row rows[] = {{"Sans/4", -2, "Sans/3"},     {"Lux Bold/24", 1, "Lux Bold/25"}, {"Lux", 1, "Lux/9"},
                      {"Lux/", -1, "Lux/7"},         {"Big/99999999", 1, "Big/32767"}, {"", 1, "/9"}};
  for (const row& r : rows) {
    char out[512];
    fontsizestep(r.font, r.step, out, sizeof out);
    EXPECT_STREQ(out, r.want) << r.font;
  }
  // Six bytes hold five characters and the NUL.
  char small[6];
  fontsizestep("Longname/12", 1, small, sizeof small);
  EXPECT_STREQ(small, "Longn") << "cut at the capacity";
}

TEST_F(Sizing, QuickSizesAndPresets) {
  ASSERT_TRUE(quicksizes(1));
  EXPECT_EQ(quicksizes(1)[3], 8) << "quick size button 3 on a round brush: radius 8";
  EXPECT_EQ(quicksizes(3)[3], 12) << "on an X brush: 12 x 12";
  EXPECT_FALSE(quicksizes(6));
  LONG copies = 0;
  BOOL mirror = FALSE;
  ASSERT_TRUE(symmetrypreset(9, &copies, &mirror));
  EXPECT_EQ(copies, 3);
  EXPECT_FALSE(mirror) << "preset 9: cyclic, 3 copies";
  ASSERT_TRUE(symmetrypreset(7, &copies, &mirror));
  EXPECT_EQ(copies, 12);
  EXPECT_TRUE(mirror);
  EXPECT_FALSE(symmetrypreset(16, &copies, &mirror));
}

}  // namespace
