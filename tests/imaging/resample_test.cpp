// The filtered resampler: exact results, failures, the shared table cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "imaging/resample.h"
#include "platform/exec/faults.h"

namespace {

using pixels = std::vector<uint32_t>;

// The destination starts as 0xDEADBEEF, so a pixel the resampler never writes shows up in the
// caller's comparison. Rows are tightly packed and strides count bytes, hence width x 4. The check
// is an EXPECT because the fatal ASSERT form cannot be used in a function that returns a value.
pixels scale32(const pixels& src, LONG sw, LONG sh, LONG dw, LONG dh, LONG kernel, resamplecache* cache = nullptr) {
  pixels dst(size_t(dw) * dh, 0xDEADBEEF);
  EXPECT_EQ(resample32(src.data(), 0, 0, sw * 4, sw, sh, dst.data(), dw * 4, dw, dh, kernel, cache), dst.data());
  return dst;
}

// A fixed seed gives the same picture on every run, so a failure can be repeated. With opaque set,
// the OR lifts every alpha to 255; without it alpha is as random as the colour.
pixels noise(LONG w, LONG h, uint32_t seed, bool opaque = true) {
  std::mt19937 rng(seed);
  pixels p(size_t(w) * h);
  for (auto& v : p) v = opaque ? (rng() | 0xFF000000u) : rng();
  return p;
}

struct sizecase {
  LONG sw, sh, dw, dh;
};
// The table mixes growing, shrinking, one axis of each (5x3 to 2x7), one axis left alone (16x16 to
// 16x9) and single rows and columns. No entry keeps both dimensions, so none of them is a plain
// same-size copy.
const sizecase sizes[] = {{1, 1, 4, 4},   {5, 3, 2, 7},     {7, 9, 3, 2},   {40, 30, 13, 11},
                          {13, 11, 40, 30}, {16, 16, 16, 9}, {9, 16, 16, 16}, {3, 1, 200, 1},
                          {200, 1, 3, 1}, {1, 50, 1, 7}};

TEST(Resample, SameSizeCopiesBitForBitFromAnOffset) {
  const LONG W = 9, H = 7, sx = 3, sy = 2, w = 5, h = 4;
  pixels src = noise(W, H, 1, false);  // alpha 0 pixels with colour must be copied as they are
  pixels dst(size_t(w) * h);
  for (LONG kernel = 0; kernel <= 6; kernel++) {
    // The source stride is that of the whole 9-pixel row although only 5 pixels are taken. Target
    // (0, 0) must therefore come from index 2 x 9 + 3 = 21.
    ASSERT_EQ(resample32(src.data(), sx, sy, W * 4, w, h, dst.data(), w * 4, w, h, kernel, nullptr), dst.data());
    for (LONG y = 0; y < h; y++)
      for (LONG x = 0; x < w; x++) ASSERT_EQ(dst[y * w + x], src[(sy + y) * W + sx + x]) << kernel;
  }
  std::vector<UBYTE> s8(W * H), d8(w * h);
  // 37 is odd, so i x 37 modulo 256 differs for all 63 bytes and a wrong offset cannot match by
  // chance; i = 7 gives 259, stored as 3.
  for (size_t i = 0; i < s8.size(); i++) s8[i] = UBYTE(i * 37);
  ASSERT_TRUE(resample8(s8.data(), sx, sy, W, w, h, d8.data(), w, w, h, 4, nullptr));
  for (LONG y = 0; y < h; y++)
    for (LONG x = 0; x < w; x++) ASSERT_EQ(d8[y * w + x], s8[(sy + y) * W + sx + x]);
}

// Odd channel values catch the round-half-to-even of the 0.5 start, which turned v into v + 1.
TEST(Resample, FlatColoursAreKeptByEveryKernelAndSize) {
  // Every colour has a non-zero alpha, since alpha 0 gives zero instead of the colour. In
  // 0x01010101 a rounding error of one would double each channel.
  const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0xFF817F03, 0x01010101, 0x7F3355AA};
  for (const sizecase& c : sizes)
    for (uint32_t colour : colours)
      for (LONG kernel = 0; kernel <= 7; kernel++) {
        pixels src(size_t(c.sw) * c.sh, colour);
        pixels dst = scale32(src, c.sw, c.sh, c.dw, c.dh, kernel);
        for (uint32_t v : dst)
          ASSERT_EQ(v, colour) << "kernel " << kernel << " " << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
      }
  // 35 bytes are the 7 x 5 source and 12 the 3 x 4 target, so the 8-bit path shrinks both axes
  // while holding an odd value.
  std::vector<UBYTE> flat(35, 201), out(12);
  ASSERT_TRUE(resample8(flat.data(), 0, 0, 7, 7, 5, out.data(), 3, 3, 4, 2, nullptr));
  for (UBYTE v : out) EXPECT_EQ(v, 201);
}

TEST(Resample, OnePixelToFourByFourGivesSixteenCopies) {
  // With one source pixel all weight falls on it, whatever the kernel; 7 and -1 lie outside the
  // kernel range and must work too. The four channel bytes differ, so swapped channels would fail.
  for (LONG kernel : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
    pixels dst = scale32({0xC8030507}, 1, 1, 4, 4, kernel);
    for (uint32_t v : dst) ASSERT_EQ(v, 0xC8030507u) << kernel;
  }
}

TEST(Resample, TransparentSourceGivesZero) {
  for (const sizecase& c : sizes)
    for (LONG kernel = 0; kernel <= 6; kernel++) {
      pixels src(size_t(c.sw) * c.sh, 0x00FFFFFF);  // colour under alpha 0 must not leak
      for (uint32_t v : scale32(src, c.sw, c.sh, c.dw, c.dh, kernel)) ASSERT_EQ(v, 0u);
    }
}

// Hand-worked values: averaging two pixels, and an alpha-0 neighbour that is skipped without
// renormalising (the colour darkens with the alpha, as the blend has always done).
TEST(Resample, ExactValuesOfATwoToOneTriangle) {
  EXPECT_EQ(scale32({0xFF0A0A0A, 0xFF141414}, 2, 1, 1, 1, 1)[0], 0xFF0F0F0Fu);  // (10 + 20) / 2 = 15
  // The halves truncate to 128 (0x80) for alpha and to 100 (0x64) for colour. Renormalising by the
  // remaining weight would have kept the colour at 200 (0xC8).
  EXPECT_EQ(scale32({0xFFC8C8C8, 0x00FFFFFF}, 2, 1, 1, 1, 1)[0], 0x80646464u);  // 0.5 x 255 + 0.5, 0.5 x 200 + 0.5
  std::vector<UBYTE> s{10, 20}, d(1);
  ASSERT_TRUE(resample8(s.data(), 0, 0, 2, 2, 1, d.data(), 1, 1, 1, 1, nullptr));
  EXPECT_EQ(d[0], 15);
}

TEST(Resample, KernelNumbersOutsideTheRangeAreTheBox) {
  pixels src = noise(13, 7, 8);
  pixels box = scale32(src, 13, 7, 5, 11, 0);
  // This proves that the kernel number matters for this picture; without it the two equalities
  // below could hold for any kernel.
  EXPECT_NE(box, scale32(src, 13, 7, 5, 11, 1));
  EXPECT_EQ(box, scale32(src, 13, 7, 5, 11, 7));
  EXPECT_EQ(box, scale32(src, 13, 7, 5, 11, -3));
}

TEST(Resample, OvershootAtHardEdgesIsClamped) {
  pixels src(12);
  // The edge lies between source pixels 5 and 6, which is 37 x 6 / 12 = 18.5 in the target.
  // Targets 15 to 21 are the transition and their grey is not checked. A negative sum that wrapped
  // would read close to 255 and break the limit of 60 on the dark side.
  for (int x = 0; x < 12; x++) src[x] = x < 6 ? 0xFF000000 : 0xFFFFFFFF;
  for (LONG kernel : {2, 3, 4}) {
    pixels dst = scale32(src, 12, 1, 37, 1, kernel);
    for (int x = 0; x < 37; x++) {
      uint32_t grey = dst[x] & 0xFF;
      if (x < 15) {
        EXPECT_LT(grey, 60u) << kernel << " at " << x;
      }
      if (x > 21) {
        EXPECT_GT(grey, 195u) << kernel << " at " << x;  // not wrapped past 255
      }
      EXPECT_EQ(dst[x] >> 24, 255u);
    }
  }
}

// The vector code path (where the machine has one) and the portable one agree bit for bit,
// on noise with transparent pixels in it, for every kernel, in both pass orders.
TEST(Resample, VectorAndPortablePathsAgree) {
  const sizecase cases[] = {{37, 23, 16, 9}, {16, 9, 37, 23}, {37, 23, 50, 7}, {37, 23, 5, 40}, {37, 23, 37, 61}};
  for (const sizecase& c : cases) {
    pixels src = noise(c.sw, c.sh, 9, false);
    // Every third pixel becomes opaque and the rest keep random alpha, so neighbouring pixels take
    // different alpha weights within one sum.
    for (size_t i = 0; i < src.size(); i += 3) src[i] |= 0xFF000000;
    for (LONG kernel = 0; kernel <= 6; kernel++) {
      pixels a(size_t(c.dw) * c.dh), b(size_t(c.dw) * c.dh);
      ASSERT_TRUE(resample32(src.data(), 0, 0, c.sw * 4, c.sw, c.sh, a.data(), c.dw * 4, c.dw, c.dh, kernel, nullptr));
      ASSERT_TRUE(imaging::resample32portable(src.data(), 0, 0, c.sw * 4, c.sw, c.sh, b.data(), c.dw * 4, c.dw, c.dh,
                                              kernel, nullptr));
      ASSERT_EQ(a, b) << "kernel " << kernel << " " << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
    }
  }
}

// Growing only the width is one horizontal pass: every row scales as it would alone.
TEST(Resample, EachPassMatchesItsOneLineScale) {
  const LONG sw = 6, sh = 4;
  pixels src = noise(sw, sh, 7);
  // 3 shrinks the row and 11 widens it; the height stays 4, so no vertical pass may mix the rows.
  for (LONG dw : {3, 11}) {
    pixels all = scale32(src, sw, sh, dw, sh, 4);
    for (LONG y = 0; y < sh; y++) {
      pixels row(src.begin() + y * sw, src.begin() + (y + 1) * sw);
      pixels one = scale32(row, sw, 1, dw, 1, 4);
      for (LONG x = 0; x < dw; x++) ASSERT_EQ(all[y * dw + x], one[x]) << dw;
    }
  }
}

TEST(Resample, RefusesBadArgumentsAndLeavesTheDestination) {
  pixels src(16, 0xFF102030), dst(64, 0x12345678);
  struct badcase {
    // Each entry breaks one dimension: zero, negative, or 32768, which is past the signed 16-bit
    // maximum. The source has only 16 pixels, so the refusal has to come before any pixel is read.
    LONG sw, sh, dw, dh;
  } bad[] = {{0, 4, 4, 4}, {4, 0, 4, 4}, {4, 4, 0, 8}, {4, 4, 8, -1}, {32768, 1, 4, 1}, {4, 1, 32768, 1}};
  for (const badcase& b : bad)
    EXPECT_EQ(resample32(src.data(), 0, 0, 16, b.sw, b.sh, dst.data(), 32, b.dw, b.dh, 0, nullptr), nullptr);
  EXPECT_EQ(resample32(nullptr, 0, 0, 16, 4, 4, dst.data(), 32, 8, 8, 0, nullptr), nullptr);
  EXPECT_EQ(resample32(src.data(), 0, 0, 16, 4, 4, nullptr, 32, 8, 8, 0, nullptr), nullptr);
  for (uint32_t v : dst) ASSERT_EQ(v, 0x12345678u);
}

// Every allocation comes before the last pass writes: a failure anywhere leaves the destination.
TEST(Resample, AllocationFailuresReturnNullAndWriteNothing) {
  pixels src = noise(8, 8, 3);
  for (const char* point : {"CreatePool", "AllocVec"})
    for (uint64_t n = 1; n <= 6; n++) {
      pixels dst(5 * 3, 0x12345678);
      platform::failnth(point, n);
      uint32_t* r = resample32(src.data(), 0, 0, 32, 8, 8, dst.data(), 20, 5, 3, 3, nullptr);
      // The count is read before clearfaults. If the call made fewer than n allocations, the fault
      // never fired and the scale must have succeeded; that run then checks the success result
      // instead.
      bool fired = platform::faultcount(point) >= n;
      platform::clearfaults();
      if (!fired) {
        EXPECT_EQ(r, dst.data());
        continue;
      }
      EXPECT_EQ(r, nullptr) << point << " " << n;
      for (uint32_t v : dst) ASSERT_EQ(v, 0x12345678u) << point << " " << n;
    }
}

TEST(ResampleCache, CapacityOneRebuildsAlternatingSizesAndHitsRepeats) {
  resamplecache cache;
  ASSERT_TRUE(initscalecache(&cache, 0));
  EXPECT_EQ(cache.capacity, 1);
  pixels src = noise(10, 1, 5);
  pixels reference = scale32(src, 10, 1, 4, 1, 2);
  // Height stays 1, so each call needs one table. With room for one, 4 and 7 keep evicting each
  // other: five calls, five builds, no hit. The list ends holding the table for 4, which the next
  // call then hits.
  const LONG widths[] = {4, 7, 4, 7, 4};
  for (size_t i = 0; i < std::size(widths); i++) {
    scale32(src, 10, 1, widths[i], 1, 2, &cache);
    EXPECT_EQ(cache.builds, i + 1);
    EXPECT_EQ(cache.hits, 0u);
    EXPECT_EQ(cache.count, 1);
  }
  EXPECT_EQ(scale32(src, 10, 1, 4, 1, 2, &cache), reference);
  EXPECT_EQ(cache.hits, 1u);
  EXPECT_EQ(cache.builds, 5u);
  scale32(src, 10, 1, 4, 1, 3, &cache);  // another kernel is another key
  EXPECT_EQ(cache.builds, 6u);
  freescalecache(&cache);
}

TEST(ResampleCache, CapacityIsClampedAndASecondInitKeepsTheList) {
  resamplecache cache;
  initscalecache(&cache, 100000);
  EXPECT_EQ(cache.capacity, 4096);
  // The list already exists, so this call changes nothing; only after freescalecache does a new
  // capacity take effect.
  initscalecache(&cache, 3);
  EXPECT_EQ(cache.capacity, 4096);
  freescalecache(&cache);
  initscalecache(&cache, 64);
  EXPECT_EQ(cache.capacity, 64);
  freescalecache(&cache);
  freescalecache(&cache);  // twice is harmless
  EXPECT_FALSE(initscalecache(nullptr, 4));
}

// A table a pass holds survives its eviction and freescalecache (ASan sees a premature free).
TEST(ResampleCache, HeldTablesOutliveEvictionAndFree) {
  resamplecache cache;
  initscalecache(&cache, 1);
  filterrec f;
  setupfilter(&f, 4);
  contribtable* a = getcontrib(&cache, &f, 5, 11);
  ASSERT_TRUE(a);
  contribtable* b = getcontrib(&cache, &f, 6, 11);  // evicts a's node
  ASSERT_TRUE(b);
  EXPECT_EQ(a->count, 5);
  freescalecache(&cache);
  EXPECT_EQ(b->count, 6);
  double sum = 0;
  // An entry covers the source range from first up to, but not including, end, and its weights
  // start at index 0 for first. Hence the subtraction.
  for (LONG k = a->entries[2].first; k < a->entries[2].end; k++) sum += a->entries[2].weights[k - a->entries[2].first];
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // Each getcontrib is paired with one releasecontrib, even after the cache has been freed,
  // because the holder's reference keeps the table alive.
  releasecontrib(&cache, a);
  releasecontrib(&cache, b);
  // Without a list every lookup builds a table of its own.
  contribtable* c = getcontrib(&cache, &f, 5, 11);
  EXPECT_EQ(cache.count, 0);
  releasecontrib(&cache, c);
}

// Two workers scale while an editor frees and re-creates the cache; run under TSan too.
TEST(ResampleCache, WorkersScaleWhileTheEditorFreesTheCache) {
  resamplecache cache;
  // The jobs need six different tables and the cache holds two, so workers evict each other's
  // tables even between the editor's frees.
  initscalecache(&cache, 2);
  const sizecase jobs[] = {{31, 17, 12, 9}, {31, 17, 45, 20}, {31, 17, 31, 5}, {31, 17, 8, 17}};
  pixels src = noise(31, 17, 11, false);
  std::vector<pixels> expected;
  // The expected pictures are made without a cache and before any thread starts, so they cannot
  // depend on the races under test.
  for (const sizecase& j : jobs) expected.push_back(scale32(src, j.sw, j.sh, j.dw, j.dh, 4));

  std::atomic<int> wrong{0}, done{0};
  auto worker = [&](int seed) {
    for (int round = 0; round < 60; round++) {
      const size_t k = size_t(round + seed) % std::size(jobs);
      const sizecase& j = jobs[k];
      pixels dst(size_t(j.dw) * j.dh);
      if (!resample32(src.data(), 0, 0, j.sw * 4, j.sw, j.sh, dst.data(), j.dw * 4, j.dw, j.dh, 4, &cache) ||
          dst != expected[k])
        wrong++;
    }
    done++;
  };
  std::thread a(worker, 0), b(worker, 1);
  // The cache is torn down and rebuilt until both workers have finished, so frees land in the
  // middle of passes. The last list created is freed after the joins.
  while (done.load() < 2) {
    freescalecache(&cache);
    initscalecache(&cache, 2);
    std::this_thread::yield();
  }
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  freescalecache(&cache);
}

}  // namespace

// The kernels' own values at a few distances: Mitchell with B = C = 1/3, Catmull-Rom and the
// cubic B-spline as exact fractions; Lanczos3 and Blackman through the single-precision pi, which
// leaves Lanczos3 a trace of weight at the whole distances where the true sinc is 0.
TEST(Resample, KernelValuesTwoToSix) {
  const double pf = double(3.1415925f);
  auto lanczos = [&](double x) { return std::sin(pf * x) / (pf * x) * std::sin(pf * x / 3) / (pf * x / 3); };
  struct row {
    LONG kernel;
    double support;
    double x, value;
  } const rows[] = {
      {2, 2.0, 0.0, 8.0 / 9},   {2, 2.0, 0.5, 77.0 / 144}, {2, 2.0, 1.0, 1.0 / 18}, {2, 2.0, -1.5, -5.0 / 144},
      {2, 2.0, 2.0, 0.0},       {3, 2.0, 0.0, 1.0},        {3, 2.0, 0.5, 9.0 / 16}, {3, 2.0, 1.0, 0.0},
      {3, 2.0, -1.5, -1.0 / 16}, {3, 2.0, 2.0, 0.0},       {4, 3.0, 0.0, 1.0},      {4, 3.0, 0.5, lanczos(0.5)},
      {4, 3.0, -1.0, lanczos(1.0)}, {4, 3.0, 2.5, lanczos(2.5)}, {4, 3.0, 3.0, 0.0}, {5, 2.0, 0.0, 2.0 / 3},
      {5, 2.0, 0.5, 23.0 / 48}, {5, 2.0, -1.0, 1.0 / 6},  {5, 2.0, 1.5, 1.0 / 48}, {5, 2.0, 2.0, 0.0},
      {6, 0.5, 0.0, 1.0},       {6, 0.5, 0.25, 0.42 + 0.5 * std::cos(pf / 2) + 0.08 * std::cos(pf)},
      {6, 0.5, -0.5, 0.42 + 0.5 * std::cos(pf) + 0.08 * std::cos(2 * pf)}, {6, 0.5, 0.51, 0.0},
  };
  for (const row& r : rows) {
    filterrec f;
    setupfilter(&f, r.kernel);
    EXPECT_EQ(f.kind, r.kernel);
    EXPECT_EQ(f.support, r.support) << r.kernel;
    EXPECT_NEAR(f.function(&f, r.x), r.value, 1e-15) << "kernel " << r.kernel << " at " << r.x;
  }
  filterrec f;
  setupfilter(&f, 4);
  EXPECT_GT(f.function(&f, 1.0), 1e-8);  // sin(3.1415925) is not 0
  setupfilter(&f, 6);
  EXPECT_NEAR(f.function(&f, 0.25), 0.34, 1e-7);
}
