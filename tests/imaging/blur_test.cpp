#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "imaging/blur.h"
#include "platform/exec/faults.h"

namespace {

std::vector<uint32_t> noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> v(n);
  for (auto& p : v) p = rng();
  return v;
}

// The box blur written out the long way, one column at a time through four LONG planes with a
// division table, as a reference for the fast code. Whole buffers, no clipping.
std::vector<uint32_t> referencebox(const std::vector<uint32_t>& src, int w, int h, int r, int mode) {
  const int d = 2 * r + 1;
  std::vector<LONG> table(256 * d);
  for (int i = 0; i < 256 * d; i++) table[i] = i / d;
  auto line = [&](auto get, auto put, int length) {
    LONG s[4] = {0, 0, 0, 0};
    for (int p = -r; p <= r; p++)
      for (int c = 0; c < 4; c++) s[c] += get(std::clamp(p, 0, length - 1), c);
    for (int i = 0; i < length; i++) {
      for (int c = 0; c < 4; c++) put(i, c, table[s[c]]);
      for (int c = 0; c < 4; c++) s[c] += get(std::min(i + r + 1, length - 1), c) - get(std::max(i - r, 0), c);
    }
  };
  auto chan = [](uint32_t p, int c) { return LONG((p >> (24 - 8 * c)) & 0xFF); };
  std::vector<LONG> planes(4 * w * h);
  std::vector<uint32_t> out(src);
  if (mode == 2) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int c = 0; c < 4; c++) planes[c * w * h + y * w + x] = chan(src[y * w + x], c);
  } else {
    for (int y = 0; y < h; y++)
      line([&](int i, int c) { return chan(src[y * w + i], c); },
           [&](int i, int c, LONG v) { planes[c * w * h + y * w + i] = v; }, w);
  }
  if (mode == 1) {
    for (int i = 0; i < w * h; i++)
      out[i] = ULONG(planes[i]) << 24 | ULONG(planes[w * h + i]) << 16 | ULONG(planes[2 * w * h + i]) << 8 |
               ULONG(planes[3 * w * h + i]);
    return out;
  }
  std::vector<LONG> col(4 * h);
  for (int x = 0; x < w; x++) {
    line([&](int i, int c) { return planes[c * w * h + i * w + x]; }, [&](int i, int c, LONG v) { col[c * h + i] = v; },
         h);
    for (int y = 0; y < h; y++)
      out[y * w + x] = ULONG(col[y]) << 24 | ULONG(col[h + y]) << 16 | ULONG(col[2 * h + y]) << 8 | ULONG(col[3 * h + y]);
  }
  return out;
}

// The kernel blur written out literally: taps from x - r, skipped outside, per-row weight sums.
std::vector<uint32_t> referencekernel(const std::vector<uint32_t>& src, int w, int h, const blurkernel* k) {
  auto chan = [](uint32_t p, int c) { return int64_t((p >> (24 - 8 * c)) & 0xFF); };
  const int r = k->radius, n = k->taps;
  auto pass = [&](const std::vector<uint32_t>& in, bool horizontal) {
    std::vector<uint32_t> out(in.size());
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int i = horizontal ? x : y, length = horizontal ? w : h;
        int64_t s[4] = {0, 0, 0, 0}, ws = 0;
        int t = 0, pos = i - r;
        if (pos < 0) t = r - i, pos = 0;
        for (; t < n && pos < length; t++, pos++) {
          const uint32_t p = horizontal ? in[y * w + pos] : in[pos * w + x];
          for (int c = 0; c < 4; c++) s[c] += k->tables[t][chan(p, c)];
          ws += k->weights[t];
        }
        out[y * w + x] = uint32_t(s[0] / ws) << 24 | uint32_t(s[1] / ws) << 16 | uint32_t(s[2] / ws) << 8 |
                         uint32_t(s[3] / ws);
      }
    return out;
  };
  return pass(pass(src, true), false);
}

}  // namespace

TEST(BoxBlur, MatchesTheColumnByColumnReference) {
  struct row {
    int w, h, r, mode;
  } const rows[] = {
      {17, 11, 1, 0}, {17, 11, 2, 0}, {17, 11, 5, 1}, {17, 11, 5, 2}, {9, 23, 30, 0},  // radius beyond both sides
      {1, 1, 3, 0},   {1, 40, 4, 0},  {40, 1, 4, 0},  {64, 48, 2047, 0}, {64, 48, 2048, 0}, {70, 5, 3000, 1},
  };
  for (const row& t : rows) {
    SCOPED_TRACE(testing::Message() << t.w << "x" << t.h << " r" << t.r << " mode " << t.mode);
    const auto src = noise(size_t(t.w) * t.h, t.w * 131 + t.r);
    std::vector<uint32_t> dst(src.size(), 0xDEADBEEF);
    boxblur(src.data(), 0, 0, t.w, dst.data(), 0, 0, t.w, t.w, t.h, t.r, t.mode);
    EXPECT_EQ(dst, referencebox(src, t.w, t.h, t.r, t.mode));
    // In place: the same rectangle of the same buffer gives the same result.
    std::vector<uint32_t> inplace(src);
    boxblur(inplace.data(), 0, 0, t.w, inplace.data(), 0, 0, t.w, t.w, t.h, t.r, t.mode);
    EXPECT_EQ(inplace, dst);
  }
}

TEST(BoxBlur, RadiusZeroModeOutOfRangeAndUniformColour) {
  const auto src = noise(8 * 8, 7);
  std::vector<uint32_t> dst(64, 0x01020304);
  for (LONG r : {0, -3}) boxblur(src.data(), 0, 0, 8, dst.data(), 0, 0, 8, 8, 8, r, 0);
  boxblur(src.data(), 0, 0, 8, dst.data(), 0, 0, 8, 8, 8, 2, 3);
  EXPECT_EQ(dst, std::vector<uint32_t>(64, 0x01020304));
  // A single colour stays that colour everywhere, edges included, at any radius.
  const std::vector<uint32_t> flat(30 * 20, 0x80FF4001);
  for (LONG r : {1, 7, 100, 40000})
    for (LONG mode : {0, 1, 2}) {
      std::vector<uint32_t> out(flat.size(), 0);
      boxblur(flat.data(), 0, 0, 30, out.data(), 0, 0, 30, 30, 20, r, mode);
      EXPECT_EQ(out, flat) << "r " << r << " mode " << mode;
    }
}

TEST(Blur, ClippingMovesTheSourceOnlyForADestinationCut) {
  // copyrect shows the clipping rule that all three share. Source pixels are their index.
  std::vector<uint32_t> src(16 * 4);
  for (size_t i = 0; i < src.size(); i++) src[i] = uint32_t(i);
  struct row {
    LONG sx, sy, dx, dy, w, h;
    int firstx, firsty, copiedw, copiedh;  // destination rectangle written
    uint32_t topleft;                      // source pixel landing at its top-left
  } const rows[] = {
      {2, 0, -5, 0, 8, 2, 0, 0, 3, 2, 7},        // destination left of the buffer: source moves right 5
      {0, 1, 0, -1, 4, 2, 0, 0, 4, 1, 2 * 16},   // above it: source moves down 1
      {-2, 0, 1, 0, 4, 2, 1, 0, 2, 2, 0},        // source left of its buffer: cut, destination stays
      {0, -1, 0, 0, 4, 3, 0, 0, 4, 2, 0},        // source above its buffer: cut, destination stays
      {0, 0, 6, 0, 5, 1, 6, 0, 2, 1, 0},         // cut at the destination's right edge
      {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0},         // width 0
      {0, 0, 0, -2, 4, 2, 0, 0, 0, 0, 0},        // height 0 after the cut at the top
      {0, -3, 0, 0, 4, 2, 0, 0, 0, 0, 0},        // height below 0 after the source cut
      {-4, 0, 0, 0, 4, 2, 0, 0, 0, 0, 0},        // width 0 after the source cut
  };
  for (const row& t : rows) {
    SCOPED_TRACE(testing::Message() << "sx " << t.sx << " sy " << t.sy << " dx " << t.dx << " dy " << t.dy);
    std::vector<uint32_t> dst(8 * 4, 0xFFFFFFFF);
    copyrect(src.data() + 16, t.sx, t.sy, 16 * 4, dst.data() + 8, t.dx, t.dy, 8 * 4, t.w, t.h);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 8; x++) {
        const bool inside =
            x >= t.firstx && x < t.firstx + t.copiedw && y >= t.firsty && y < t.firsty + t.copiedh;
        const uint32_t want = inside ? 16 + t.topleft + (y - t.firsty) * 16 + (x - t.firstx) : 0xFFFFFFFF;
        EXPECT_EQ(dst[8 + y * 8 + x], want) << x << "," << y;
      }
    EXPECT_EQ(dst[0], 0xFFFFFFFF);  // the row above the destination's origin is never touched
  }
}

TEST(BoxBlur, DestinationCutAtMinusFiveMatchesTheUncutBlurShifted) {
  const int w = 20, h = 6;
  const auto src = noise(w * h, 3);
  std::vector<uint32_t> full(w * h, 0), cut(w * h, 0);
  boxblur(src.data(), 0, 0, w, full.data(), 0, 0, w, 15, h, 2, 1);
  boxblur(src.data(), 0, 0, w, cut.data(), -5, 0, w, 15, h, 2, 1);
  // The cut call blurs the source from column 5 on, 10 columns wide, into columns 0..9.
  std::vector<uint32_t> sub(10 * h), want(10 * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < 10; x++) sub[y * 10 + x] = src[y * w + 5 + x];
  want = referencebox(sub, 10, h, 2, 1);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) EXPECT_EQ(cut[y * w + x], x < 10 ? want[y * 10 + x] : 0u) << x << "," << y;
}

TEST(Blur, NoMemoryLeavesTheDestinationUnchanged) {
  const auto src = noise(12 * 12, 5);
  blurkernel* k = blurkernelnew(1.5f);
  ASSERT_NE(k, nullptr);
  for (int which = 0; which < 3; which++) {
    std::vector<uint32_t> dst(src.size(), 0x55555555);
    platform::failfrom("ImagingAlloc", 1);
    if (which == 0) boxblur(src.data(), 0, 0, 12, dst.data(), 0, 0, 12, 12, 12, 3, 0);
    if (which == 1) boxblur(src.data(), 0, 0, 12, dst.data(), 0, 0, 12, 12, 12, 3, 1);
    if (which == 2) kernelblurargb(src.data(), 0, 0, 12, dst.data(), 0, 0, 12, 12, 12, k);
    EXPECT_EQ(blurkernelnew(2.0f), nullptr);
    platform::clearfaults();
    EXPECT_EQ(dst, std::vector<uint32_t>(src.size(), 0x55555555)) << which;
  }
  blurkerneldispose(k);
}

TEST(BlurKernel, RadiusAndWeightsFromSigma) {
  struct row {
    float sigma;
    LONG radius;  // 0: no kernel
  } const rows[] = {{0.9f, 0},  {-1.0f, 0}, {std::nanf(""), 0}, {1.0f, 3}, {1.2f, 4},
                    {66.6f, 233}, {100.0f, 248}, {1e30f, 248}, {INFINITY, 248}};
  for (const row& t : rows) {
    SCOPED_TRACE(t.sigma);
    blurkernel* k = blurkernelnew(t.sigma);
    if (!t.radius) {
      EXPECT_EQ(k, nullptr);
      continue;
    }
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->radius, t.radius);
    EXPECT_EQ(k->taps, 2 * t.radius + 2);
    EXPECT_EQ(k->weights[t.radius], t.radius * t.radius);
    EXPECT_EQ(k->weights[k->taps - 1], 0);
    EXPECT_EQ(k->weights[k->taps], 0);
    EXPECT_EQ(k->tables[k->taps], nullptr);
    EXPECT_EQ(k->tables[t.radius][255], 255 * t.radius * t.radius);
    blurkerneldispose(k);
  }
  blurkernel* k = blurkernelnew(1.0f);
  const std::vector<LONG> want = {0, 1, 4, 9, 4, 1, 0, 0, 0};
  EXPECT_EQ(std::vector<LONG>(k->weights, k->weights + 9), want);
  blurkerneldispose(k);
  blurkerneldispose(nullptr);
}

TEST(KernelBlur, MatchesTheLiteralReference) {
  for (float sigma : {1.0f, 1.7f, 4.0f}) {
    blurkernel* k = blurkernelnew(sigma);
    const int w = 23, h = 17;
    const auto src = noise(w * h, int(sigma * 10));
    std::vector<uint32_t> dst(src.size(), 0);
    kernelblurargb(src.data(), 0, 0, w, dst.data(), 0, 0, w, w, h, k);
    EXPECT_EQ(dst, referencekernel(src, w, h, k)) << sigma;
    std::vector<uint32_t> inplace(src);
    kernelblurargb(inplace.data(), 0, 0, w, inplace.data(), 0, 0, w, w, h, k);
    EXPECT_EQ(inplace, dst) << sigma;
    blurkerneldispose(k);
  }
  std::vector<uint32_t> dst(4, 7);
  kernelblurargb(dst.data(), 0, 0, 2, dst.data(), 0, 0, 2, 2, 2, nullptr);
  EXPECT_EQ(dst, std::vector<uint32_t>(4, 7));
}

// At sigma 100 a channel's sum of weight x 255 passes 2^31: white must stay white along a row
// and along a column longer than the kernel.
TEST(KernelBlur, WhiteStaysWhiteAtSigmaHundred) {
  blurkernel* k = blurkernelnew(100.0f);
  ASSERT_EQ(k->radius, 248);
  for (auto [w, h] : {std::pair{600, 1}, std::pair{1, 600}}) {
    const std::vector<uint32_t> white(w * h, 0xFFFFFFFF);
    std::vector<uint32_t> dst(white.size(), 0);
    kernelblurargb(white.data(), 0, 0, w, dst.data(), 0, 0, w, w, h, k);
    EXPECT_EQ(dst, white) << w << "x" << h;
  }
  blurkerneldispose(k);
}
