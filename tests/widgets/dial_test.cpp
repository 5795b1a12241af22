// The angle dial: its geometry helpers pinned, and the knob driven by pointer drags.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/exec/faults.h"
#include "platform/mui/controls.h"
#include "widgets/dial.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

TEST(DialGeometry, TheCoverageTable) {
  // The curve is not linear: level 32 already gives 149, and the top level 63 gives 252, so even
  // full coverage falls a little short of 256ths complete.
  const LONG want[64] = {0,   15,  22,  29,  35,  40,  45,  50,  55,  59,  64,  68,  73,  77,  81,  85,
                         89,  93,  97,  101, 105, 109, 112, 116, 120, 123, 127, 131, 134, 138, 142, 145,
                         149, 152, 156, 159, 163, 166, 170, 173, 176, 180, 183, 187, 190, 193, 197, 200,
                         203, 207, 210, 213, 217, 220, 223, 226, 230, 233, 236, 239, 243, 246, 249, 252};
  LONG table[64];
  filldialcoverage(table);
  for (int i = 0; i < 64; i++) EXPECT_EQ(table[i], want[i]) << i;
}

// The new alpha is old + ((coverage x (alpha - old)) >> 8), while the colour is taken over whole,
// whatever the level.
TEST(DialGeometry, PlotBlendsOnlyTheAlphaAndReplacesTheColour) {
  LONG cov[64];
  filldialcoverage(cov);
  struct {
    uint32_t before;
    LONG alpha, level;
    uint32_t after;
  } const rows[] = {
      {0x00000000, 0xA0, 63, 0x9D123456},  // 0 + (252 x 160) >> 8 = 157
      {0x00FFFFFF, 0xA0, 32, 0x5D123456},  // 0 + (149 x 160) >> 8 = 93; the old colour goes
      {0xFF000000, 0x20, 63, 0x23123456},  // 255 + (252 x -223) >> 8 = 255 - 220 (the shift floors)
      {0x80ABCDEF, 0x80, 12, 0x80123456},  // alpha already the colour's: kept, colour replaced
      {0x40000000, 0xFF, 0, 0x40123456},   // level 0 covers nothing
  };
  for (const auto& r : rows) {
    uint32_t p = r.before;
    aaplot(aalinecontext{&p, 1, 1, cov, r.alpha, 0x123456}, 0, 0, r.level);
    EXPECT_EQ(p, r.after) << std::hex << r.before;
  }
  // Outside the buffer nothing is touched.
  uint32_t p[4] = {1, 2, 3, 4};
  // Each point lies just outside one side of the 2 x 2 buffer. For x = 2 in row 0 the index would
  // be 2, which is pixel (0, 1), so a check of the index alone would not do.
  const aalinecontext c{p, 2, 2, cov, 0xFF, 0};
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, -1}, std::pair{0, 2}}) aaplot(c, x, y, 63);
  // The four values still add up to 1 + 2 + 3 + 4; a plot with alpha 0xFF and colour 0 would
  // change the sum.
  EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 10u);
}

TEST(DialGeometry, LinesStoreStraightAndBlendDiagonally) {
  LONG cov[64];
  filldialcoverage(cov);
  std::vector<uint32_t> b(8 * 5, 0);
  auto at = [&](LONG x, LONG y) { return b[size_t(y * 8 + x)]; };
  // Straight lines store the given value as it is, alpha 0xA0 included, without the coverage
  // table.
  aaline(cov, b.data(), 2, -3, 2, 9, 0xA0112233, 8, 5);  // vertical, clipped at both ends
  for (LONG y = 0; y < 5; y++) EXPECT_EQ(at(2, y), 0xA0112233u) << y;
  aaline(cov, b.data(), 9, 4, -1, 4, 0x10445566, 8, 5);  // horizontal, unblended
  // Includes x = 2, where the vertical line was: the second line replaces that pixel.
  for (LONG x = 0; x < 8; x++) EXPECT_EQ(at(x, 4), 0x10445566u) << x;

  // Blending depends on what is already there, so the diagonal starts from a cleared buffer.
  std::fill(b.begin(), b.end(), 0u);
  // Given from right to left, it must come out as the line from (1, 1) to (6, 3), which climbs 2 /
  // 5 = 0.4 rows per column.
  aaline(cov, b.data(), 6, 3, 1, 1, 0xFF123456, 8, 5);  // ordered by x inside
  // 149 x 255 = 37995, shifted right by 8 gives 148, which is 0x94; in the same way 73 gives 72,
  // which is 0x48.
  EXPECT_EQ(at(1, 1), 0x94123456u);  // end points at level 32: (149 x 255) >> 8
  EXPECT_EQ(at(6, 3), 0x94123456u);
  EXPECT_EQ(at(1, 0), 0x48123456u);  // above and below them at level 12: (73 x 255) >> 8
  EXPECT_EQ(at(1, 2), 0x48123456u);
  EXPECT_EQ(at(6, 4), 0x48123456u);
  // x = 2: y = 1.4 in 16.16, f = 25: (2, 1) at level 38, (2, 2) at level 25.
  EXPECT_EQ(at(2, 1), uint32_t((cov[38] * 255) >> 8) << 24 | 0x123456);
  // The two levels add up to 63: the fraction 0.4 of 64 rounds down to 25 for the lower pixel and
  // leaves 38 for the upper.
  EXPECT_EQ(at(2, 2), uint32_t((cov[25] * 255) >> 8) << 24 | 0x123456);
  EXPECT_EQ(at(0, 0), 0u);
}

TEST(DialGeometry, RotatePointAndArcTangent) {
  // y grows downwards and a positive angle turns clockwise: a point straight up, turned by 90,
  // points right. Results are cut towards zero: (10, -80) by 45 is about (63.6, -49.5) and becomes
  // (63, -49).
  struct {
    LONG x, y, angle, rx, ry;
  } const turns[] = {{0, -100, 0, 0, -100}, {0, -100, 90, 100, 0}, {0, -100, 180, 0, 100},
                     {0, -100, -90, -100, 0}, {0, -100, 270, -100, 0}, {10, -80, 45, 63, -49}};
  for (const auto& t : turns) {
    LONG rx = 0, ry = 0;
    rotatepoint(t.x, t.y, t.angle, &rx, &ry);
    EXPECT_EQ(rx, t.rx) << t.angle;
    EXPECT_EQ(ry, t.ry) << t.angle;
  }
  // y comes first, as in atan2. The origin answers 0, and a tiny y beside a negative x still gives
  // the half turn.
  struct {
    float y, x, t;
  } const angles[] = {{0, 0, 0.0f},       {5, 0, 1.5707963f},  {-5, 0, -1.5707963f},
                      {0, 5, 0.0f},       {0, -5, 3.1415925f}, {1e-9f, -5, 3.1415925f},
                      {-3, -3, std::atan(1.0f) - 3.1415925f}, {3, 3, std::atan(1.0f)}};
  // Compared for exact equality, so a change in the order of the float operations can show up
  // here.
  for (const auto& a : angles) EXPECT_EQ(arctan2(a.y, a.x), a.t) << a.y << "," << a.x;
}

// Makes its own dial class for each test. No object of the class may be left when it is freed, so
// the application goes first and the class after it.
class dial : public widgets {
 protected:
  void SetUp() override {
    widgets::SetUp();
    cls = makedialclass();
    ASSERT_NE(cls, nullptr);
  }
  void TearDown() override {
    if (app) MUI_DisposeObject(app);
    // Cleared so that no pointer to the disposed application is left for the base teardown.
    app = nullptr;
    EXPECT_TRUE(freedialclass(cls));
    widgets::TearDown();
  }
  // Starts at half the maximum, 180 by default, and at distance 0, so a test that reaches angle 0
  // or the rim has seen a real change. The object is also kept in knob, which data(), cx() and
  // cy() read.
  Object* make(LONG width, LONG height, LONG maxdistance = 64, LONG min = 0, LONG max = 360) {
    knob = NewObject(cls->mcc_Class, nullptr, MUIA_Numeric_Min, min, MUIA_Numeric_Max, max, MUIA_Numeric_Value,
                     max / 2, MUIA_DIAL_MAXDISTANCE, maxdistance, MUIA_DIAL_DISTANCE, 0, MUIA_FixWidth, width,
                     MUIA_FixHeight, height, TAG_DONE);
    EXPECT_NE(knob, nullptr);
    return knob;
  }
  dialdata* data() const { return INST_DATA<dialdata>(cls->mcc_Class, knob); }
  // The centre is meaningful only after show(), when the layout has given the object its place.
  LONG cx() const { return (_mleft(knob) + _mright(knob)) / 2; }
  LONG cy() const { return (_mtop(knob) + _mbottom(knob)) / 2; }
  MUI_CustomClass* cls = nullptr;
  Object* knob = nullptr;
};

TEST_F(dial, PressesAtTheCardinalPointsGiveTheTruncatedAngles) {
  show(make(101, 101));
  ASSERT_EQ(data()->bufwidth, 101);
  // The radius is 50 for a side of 101. The distance scales with it, 25 x 64 / 50 = 32, and the
  // angle is cut to whole degrees: (30, -40) lies at 36.87 and gives 36. Right and down come out
  // just under 90 and 180, hence 89 and 179.
  struct {
    LONG dx, dy;
    IPTR value;
    IPTR distance;
  } const rows[] = {
      {0, -50, 0, 64},  {50, 0, 89, 64},  {0, 50, 179, 64}, {-50, 0, 270, 64},
      {0, -25, 0, 32},  {0, 0, 0, 0},     {30, -40, 36, 64},
  };
  for (const auto& r : rows) {
    platform::mui::press(win, cx() + r.dx, cy() + r.dy);
    release(win, cx() + r.dx, cy() + r.dy);
    EXPECT_EQ(get(knob, MUIA_Numeric_Value), r.value) << r.dx << "," << r.dy;
    EXPECT_EQ(get(knob, MUIA_DIAL_DISTANCE), r.distance) << r.dx << "," << r.dy;
  }
}

TEST_F(dial, DraggingOutsideStillTurnsAndAReleaseAnywhereEndsIt) {
  // The 200 pixel rectangle widens the window, so the pointer can leave the knob to the right and
  // still be inside the window.
  show(row({make(101, 101), MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 200, TAG_DONE)}));
  listen(knob, MUIA_Numeric_Value);
  platform::mui::press(win, cx(), cy() - 10);
  EXPECT_EQ(get(knob, MUIA_Numeric_Value), 0u);
  moveto(win, cx() + 150, cy());  // far outside, to the right
  EXPECT_EQ(get(knob, MUIA_Numeric_Value), 89u);
  // The pointer is 150 pixels from the centre, three times the radius, but the distance stops at
  // its maximum.
  EXPECT_EQ(get(knob, MUIA_DIAL_DISTANCE), 64u) << "held at the rim value";
  release(win, cx() + 150, cy());
  moveto(win, cx() - 10, cy());
  EXPECT_EQ(get(knob, MUIA_Numeric_Value), 89u) << "no tracking after the release";
  // Pointer moves are asked for only during a drag; the release has to take them out of the
  // handler's events again.
  EXPECT_EQ(data()->eventnode.ehn_Events & IDCMP_MOUSEMOVE, 0u);
  // A press outside the knob starts nothing.
  platform::mui::press(win, cx() + 150, cy() + 20);
  moveto(win, cx(), cy() + 30);
  // The move after that press crossed the knob, so tracking started by the outside press would
  // have changed the value.
  EXPECT_EQ(get(knob, MUIA_Numeric_Value), 89u);
  release(win, cx(), cy() + 30);
}

TEST_F(dial, TheKnobIsTheSmallerSideCentred) {
  show(make(100, 60));
  EXPECT_EQ(data()->bufwidth, 60);
  EXPECT_EQ(data()->bufheight, 60);
  const LONG L = _mleft(knob), T = _mtop(knob);
  // Taken in the left margin: a 60 pixel knob centred in 100 leaves 20 free columns on each side.
  const ULONG background = pixel(L + 5, T + 30);
  for (LONG x = 0; x < 20; x++) {
    EXPECT_EQ(pixel(L + x, T + 30), background) << x;
    EXPECT_EQ(pixel(L + 99 - x, T + 30), background) << x;
  }
  // The rim's ring lies 3 pixels in from the knob's left edge.
  EXPECT_NE(pixel(L + 20 + 3, T + 30), background);
  // The mirror of the left side: the knob's last column is 20 + 59, and 3 pixels in from it is 20
  // + 56.
  EXPECT_NE(pixel(L + 20 + 56, T + 30), background);
}

TEST_F(dial, TheNeedleIsRenderedAgainAfterAValueChange) {
  show(make(101, 101));
  // The centre is 50 rows below the top, so this point is 30 pixels above it.
  const LONG top = _mtop(knob) + 20;  // on the needle's line while it points up
  set(knob, MUIA_Numeric_Value, 0);
  const ULONG up = pixel(cx(), top);
  set(knob, MUIA_Numeric_Value, 180);
  EXPECT_NE(pixel(cx(), top), up);
  EXPECT_EQ(data()->angle, 180);
  set(knob, MUIA_Numeric_Value, 0);
  // The exact old pixel must return, which shows that the needle is drawn into a fresh picture and
  // not blended over the last one.
  EXPECT_EQ(pixel(cx(), top), up);
}

TEST_F(dial, DegenerateDialsDrawAndTrackNothing) {
  // Each row takes away something the dial needs: a side longer than one pixel, a maximum above 0,
  // or the pixel buffer.
  struct {
    const char* what;
    LONG width, height, maxdistance;
    const char* fault;
  } const rows[] = {{"one pixel", 1, 40, 64, nullptr},
                    {"maximum 0", 60, 60, 0, nullptr},
                    {"maximum below 0", 60, 60, -5, nullptr},
                    {"no buffer", 60, 60, 64, "AllocPooled"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    make(r.width, r.height, r.maxdistance);
    // Armed after the object is made, so the failing allocation is one made while showing it.
    if (r.fault) platform::failfrom(r.fault, 1);
    show(row({knob, MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 10, MUIA_FixHeight, 40, TAG_DONE)}));
    platform::clearfaults();
    const IPTR value = get(knob, MUIA_Numeric_Value);
    platform::mui::press(win, _mleft(knob), _mtop(knob));
    moveto(win, _mright(knob), _mbottom(knob));
    release(win, _mright(knob), _mbottom(knob));
    // The whole drag from corner to corner must leave both value and distance as they were.
    EXPECT_EQ(get(knob, MUIA_Numeric_Value), value);
    EXPECT_EQ(get(knob, MUIA_DIAL_DISTANCE), 0u);
    set(knob, MUIA_DIAL_DISTANCE, 10);  // a redraw of the update: nothing to draw, no crash
    MUI_DisposeObject(app);
    app = nullptr;
  }
  // Never shown: an event reaching it directly does nothing.
  make(60, 60);
  // Zeroed apart from class and code, so the handler gets no window to work with.
  IntuiMessage im{};
  im.Class = IDCMP_MOUSEBUTTONS;
  im.Code = 0x68;
  EXPECT_EQ(DoMethod(knob, MUIM_HandleEvent, &im, 0), 0u);
  im.Code = 0xE8;  // a release, outside any window
  EXPECT_EQ(DoMethod(knob, MUIM_HandleEvent, &im, 0), 0u);
  EXPECT_EQ(get(knob, MUIA_DIAL_DISTANCE), 0u);
  // This object was never put into an application, so the teardown would not dispose of it.
  MUI_DisposeObject(knob);
}

TEST_F(dial, SizesAndDefaults) {
  Object* loose = NewObject(cls->mcc_Class, nullptr, TAG_DONE);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(get(loose, MUIA_DIAL_DISTANCE), 100u);
  EXPECT_EQ(get(loose, MUIA_DIAL_MAXDISTANCE), 100u);
  set(loose, MUIA_DIAL_MAXDISTANCE, IPTR(SIPTR(-3)));
  EXPECT_EQ(SIPTR(get(loose, MUIA_DIAL_MAXDISTANCE)), -3) << "16-bit, sign-extended";
  // No fixed size is given here, so these are the limits of the class itself.
  const MUI_MinMax mm = askminmax(loose);
  EXPECT_EQ(mm.MinWidth, 50);
  EXPECT_EQ(mm.DefWidth, 240);
  EXPECT_EQ(mm.MaxWidth, 480);
  MUI_DisposeObject(loose);
}

}  // namespace
