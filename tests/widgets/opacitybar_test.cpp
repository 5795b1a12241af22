// The opacity bar: gradient, ticks and the V marker, read back as pixels.
#include <gtest/gtest.h>

#include "platform/mui/controls.h"
#include "widgetfixture.h"

using namespace platform::mui;
using widgettest::widgets;

namespace {

// The rastport's alpha blend of a colour over a pixel (graphics.h): the source alpha counts as 255.
ULONG blend(ULONG s, ULONG d) {
  const ULONG a = s >> 24;
  auto mix = [&](int shift, ULONG sc) { return ((sc * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift; };
  return mix(24, 255) | mix(16, (s >> 16) & 0xFF) | mix(8, (s >> 8) & 0xFF) | mix(0, s & 0xFF);
}

class opacitybar : public widgets {
 protected:
  Object* make(LONG width, LONG height, LONG value) {
    bar = NewObject(g->opacitybarclass->mcc_Class, nullptr, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100,
                    MUIA_Numeric_Value, value, MUIA_FixWidth, width, MUIA_FixHeight, height, TAG_DONE);
    return bar;
  }
  Object* bar = nullptr;
};

TEST_F(opacitybar, SitsOnNumericAndAsksItsSizes) {
  EXPECT_EQ(g->opacitybarclass->mcc_Super, MUI_GetClass(MUIC_Numeric));
  Object* loose = NewObject(g->opacitybarclass->mcc_Class, nullptr, TAG_DONE);
  ASSERT_NE(loose, nullptr);
  const MUI_MinMax mm = askminmax(loose);  // no frame, and no text of its own
  EXPECT_EQ(mm.MinWidth, 16);
  EXPECT_EQ(mm.MinHeight, 1);
  EXPECT_EQ(mm.DefWidth, 256);
  EXPECT_EQ(mm.DefHeight, 3);
  EXPECT_GE(mm.MaxWidth, 10000);
  MUI_DisposeObject(loose);
}

TEST_F(opacitybar, TicksAtEveryTenthTheMiddleOneFullHeight) {
  for (LONG height : {9, 3}) {
    SCOPED_TRACE(height);
    show(make(102, height, 0));
    const LONG L = _mleft(bar), T = _mtop(bar), W = _mwidth(bar), H = _mheight(bar);
    ASSERT_EQ(H, height);
    const float step = float(W - 2) * 0.1f;
    for (LONG i = 1; i <= 9; i++) {
      const LONG base = L + LONG(step * float(i));
      const LONG last = i == 5 ? T + H - 1 : T + H / 2;
      for (LONG y = T; y <= last; y++) {
        EXPECT_EQ(pixel(base + 1, y), 0xFFAAAAAAu) << i << "," << y;
        EXPECT_EQ(pixel(base + 2, y), 0xFFEEEEEEu) << i << "," << y;
      }
      if (last < T + H - 1) EXPECT_NE(pixel(base + 1, last + 1), 0xFFAAAAAAu) << i;
    }
    MUI_DisposeObject(app);
    app = nullptr;
  }
}

TEST_F(opacitybar, TheMarkersTipSitsOnTheValueAtTheBottomEdge) {
  show(make(102, 9, 0));
  const LONG L = _mleft(bar), R = _mright(bar), B = _mbottom(bar), T = _mtop(bar);
  auto row = [&](LONG y) {
    std::vector<ULONG> r;
    for (LONG x = L - 3; x <= R + 3; x++) r.push_back(pixel(x, y));
    return r;
  };
  struct {
    LONG value, away;
  } const rows[] = {{0, 100}, {50, 0}, {100, 0}, {37, 100}};
  for (const auto& r : rows) {
    set(bar, MUIA_Numeric_Value, r.away);
    const std::vector<ULONG> bare = row(B);
    set(bar, MUIA_Numeric_Value, r.value);
    const std::vector<ULONG> marked = row(B);
    const LONG tip = L + (r.value * (R - L) + 50) / 100;
    const LONG awaytip = L + (r.away * (R - L) + 50) / 100;
    for (LONG x = L - 3; x <= R + 3; x++) {
      const size_t i = size_t(x - (L - 3));
      if (x == awaytip) continue;  // the other value's own tip
      // The two arms of the V both end on the tip, which is blended twice.
      const ULONG want = x == tip ? blend(0x80000000, blend(0x80000000, bare[i])) : bare[i];
      EXPECT_EQ(marked[i], want) << "value " << r.value << " x " << x;
    }
  }
  // At the minimum the left arm is clipped away: nothing left of the inner box changes.
  set(bar, MUIA_Numeric_Value, 100);
  const ULONG outside = pixel(L - 1, T);
  set(bar, MUIA_Numeric_Value, 0);
  EXPECT_EQ(pixel(L - 1, T), outside);
}

TEST_F(opacitybar, TheGradientRunsFromTransparentToOpaqueWhite) {
  show(make(258, 9, 50));
  const LONG L = _mleft(bar), T = _mtop(bar), H = _mheight(bar), W = _mwidth(bar);
  const LONG y = T + H / 2 + 1;  // below the half ticks, clear of the V in the middle
  EXPECT_EQ(pixel(L, y), LOOK_BACKGROUND) << "alpha 0 at the left: the background";
  EXPECT_EQ(pixel(L + W - 1, y), 0xFFFFFFFFu) << "opaque white at the right";
  ULONG previous = pixel(L + 3, y) & 0xFF;
  for (LONG x = L + 20; x < L + 250; x += 20) {
    if (pixel(x, y) == 0xFFAAAAAAu || pixel(x, y) == 0xFFEEEEEEu) continue;  // a tick
    EXPECT_GE(pixel(x, y) & 0xFF, previous) << x;
    previous = pixel(x, y) & 0xFF;
  }
}

}  // namespace
