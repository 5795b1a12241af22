/*
 * Resizes 8-bit images of one or four channels by weighted sums, handling width and height in
 * separate passes. resample checks the arguments, picks the order of the passes and runs each
 * through runpass, which gets a weight table from getcontrib, resamples rows or columns with it
 * and hands it back to releasecontrib. Tables are reference counted, and a resamplecache shared
 * between tasks keeps recent ones under its lock once initscalecache has made it live. Sums are
 * kept in doubles and each pass stores bytes, so a two-pass resize rounds twice and the order of
 * its passes matters. The inner loops come from a passkit, portable or AVX2.
 */
#include "imaging/resample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imaging/imagememory.h"

using imaging::imagealloc;
using imaging::imagefree;

namespace {

// Also keeps the LONG index arithmetic of the row loops small: 4 * 32767 is 131068.
constexpr LONG maxlength = 32767;
// Replacing this with a more exact pi would alter the sinc and Blackman weights, and so possibly
// output bytes.
constexpr double PI = double(3.1415925f);  // the kernels use the single-precision pi

// Kernels take a distance in units of the filter's own scale; makecontrib normalises the weights,
// so a kernel need not sum to exactly 1 over the taps.
double boxkernel(const filterrec*, double x) { return std::fabs(x) <= 0.5 ? 1.0 : 0.0; }

double trianglekernel(const filterrec*, double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// Two cubics that meet at t = 1, where both give 1/18 with the coefficients from setupfilter. The
// inner one has no linear term, which makes the curve flat at the centre.
double mitchellkernel(const filterrec* f, double x) {
  double t = std::fabs(x);
  if (t < 1.0) return f->p0 + t * t * (f->p2 + t * f->p3);
  if (t < 2.0) return f->q0 + t * (f->q1 + t * (f->q2 + t * f->q3));
  return 0.0;
}

// Gives 1 at 0 and 0 at 1 and 2, so a source pixel exactly at the centre passes unchanged. Between
// 1 and 2 it is negative (-0.0625 at 1.5), so sums can leave 0..255 and channel must clamp them.
double catmullromkernel(const filterrec*, double x) {
  double t = std::fabs(x);
  if (t < 1.0) return 0.5 * (2.0 - 5.0 * t * t + 3.0 * t * t * t);
  if (t < 2.0) return 0.5 * (4.0 - 8.0 * t + 5.0 * t * t - t * t * t);
  return 0.0;
}

double sinc(double x) {
  // Avoids 0 / 0 at the centre, where the limit is 1.
  if (x == 0.0) return 1.0;
  x *= PI;
  return std::sin(x) / x;
}

double lanczos3kernel(const filterrec*, double x) { return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }

// Gives 2/3 at 0 and 1/6 at 1, so neighbours contribute even when a source pixel lies exactly at
// the centre, which softens the image. It is never negative.
double bsplinekernel(const filterrec*, double x) {
  double t = std::fabs(x);
  if (t < 1.0) return (4.0 - 6.0 * t * t + 3.0 * t * t * t) / 6.0;
  if (t < 2.0) {
    double u = 2.0 - t;
    return u * u * u / 6.0;
  }
  return 0.0;
}

double blackmankernel(const filterrec* f, double x) {
  double t = std::fabs(x);
  if (t > f->support) return 0.0;
  // u runs from 0 at the centre to 0.5 at the edge of the support, where the terms 0.42 - 0.5 +
  // 0.08 cancel; at the centre they add up to 1.
  double u = t / (2.0 * f->support);
  return 0.42 + 0.5 * std::cos(2.0 * PI * u) + 0.08 * std::cos(4.0 * PI * u);
}

// Entries and weights of a table live in the one block that starts with the record.
void destroycontrib(contribtable* t) { imagefree(t); }

}  // namespace

// A cached table with its key; the node owns one reference to the table. The list runs from newest
// to oldest by insertion, and a hit does not move a node. kind is enough to identify the filter
// because setupfilter derives every other field from it.
struct scalecachenode {
  scalecachenode* next;
  LONG kind, destlength, sourcelength;
  contribtable* table;
};

void setupfilter(filterrec* f, LONG kernel) {
  *f = filterrec{};
  // Unknown kernels become the box filter before kind is stored, so they share its cache entries.
  if (kernel < 0 || kernel > 6) kernel = 0;
  f->kind = kernel;
  switch (kernel) {
    case 1: f->support = 1.0; f->function = trianglekernel; break;
    case 2: {
      // Expands the two-parameter cubic into plain polynomial coefficients once, so that the
      // kernel does no divisions per tap. p0..p3 serve distances below 1, q0..q3 those from 1 to
      // 2.
      const double B = 1.0 / 3.0, C = 1.0 / 3.0;
      f->support = 2.0;
      f->function = mitchellkernel;
      f->p0 = (6.0 - 2.0 * B) / 6.0;
      f->p2 = (-18.0 + 12.0 * B + 6.0 * C) / 6.0;
      f->p3 = (12.0 - 9.0 * B - 6.0 * C) / 6.0;
      f->q0 = (8.0 * B + 24.0 * C) / 6.0;
      f->q1 = (-12.0 * B - 48.0 * C) / 6.0;
      f->q2 = (6.0 * B + 30.0 * C) / 6.0;
      f->q3 = (-B - 6.0 * C) / 6.0;
      break;
    }
    case 3: f->support = 2.0; f->function = catmullromkernel; break;
    case 4: f->support = 3.0; f->function = lanczos3kernel; break;
    case 5: f->support = 2.0; f->function = bsplinekernel; break;
    case 6: f->support = 0.5; f->function = blackmankernel; break;
    default: f->support = 0.5; f->function = boxkernel; break;
  }
}

// Builds the weights for D destination pixels from S source pixels in one allocation: record,
// entries, then taps weights per entry. The caller receives the single reference. Example:
// triangle, 4 to 2 pixels, gives scale 0.5, width 2 and 5 taps; pixel 0 has its centre at 1 and
// covers sources 0..2 with raw weights 0.375, 0.375, 0.125, normalised to 3/7, 3/7, 1/7.
contribtable* makecontrib(const filterrec* f, LONG D, LONG S) {
  if (!f || D < 1 || S < 1 || D > maxlength || S > maxlength) return nullptr;
  double scale = double(D) / double(S);
  double width = f->support, fs = 1.0;
  // When shrinking, the kernel is stretched over the source so that every source pixel counts;
  // enlarging keeps its natural width.
  if (scale < 1.0) {
    width = f->support / scale;
    fs = scale;
  }
  int64_t n = int64_t(std::nearbyint(width + 0.5));
  int64_t taps = 2 * n + 1;

  // Computed in 64 bits, since the weight block grows with both D and the taps.
  uint64_t bytes = sizeof(contribtable) + uint64_t(D) * sizeof(contribentry) + uint64_t(D) * uint64_t(taps) * sizeof(double);
  auto* block = static_cast<unsigned char*>(imagealloc(bytes, false, "CreatePool"));
  if (!block) return nullptr;
  auto* t = reinterpret_cast<contribtable*>(block);
  t->entries = reinterpret_cast<contribentry*>(block + sizeof(contribtable));
  auto* weights = reinterpret_cast<double*>(block + sizeof(contribtable) + uint64_t(D) * sizeof(contribentry));
  t->taps = LONG(taps);
  t->count = D;
  t->refs = 1;

  for (LONG i = 0; i < D; i++) {
    double* w = weights + int64_t(i) * taps;
    // Centre of destination pixel i in source coordinates, (i + 0.5) / scale, where source pixel j
    // has its centre at j + 0.5.
    double centre = double(i) / scale + 0.5 / scale;
    // The half-open window first..end is cut to the image. A source centre exactly width to the
    // left falls outside, one exactly width to the right inside, so a box filter does not count a
    // tie twice.
    LONG first = std::max<LONG>(LONG(centre - width + 0.5), 0);
    LONG end = std::min<LONG>(LONG(centre + width + 0.5), S);
    end = LONG(std::min<int64_t>(end, first + taps));  // never more weights than room
    double sum = 0.0;
    for (LONG j = first; j < end; j++) {
      w[j - first] = fs * f->function(f, fs * ((double(j) + 0.5) - centre));
      sum += w[j - first];
    }
    // Dividing by the sum spreads the share of taps cut off at the image edge over those that
    // remain; otherwise borders would darken.
    if (sum > 0.0 && sum != 1.0)
      for (LONG j = first; j < end; j++) w[j - first] /= sum;
    while (end > first && w[end - 1 - first] == 0.0) end--;
    // Zeros were trimmed from the end alone, because weights[0] must keep belonging to source
    // pixel first.
    t->entries[i] = contribentry{w, first, end};
  }
  return t;
}

// Returns a table with one reference for the caller, to be given back through releasecontrib with
// the same cache, or null when memory runs out. The lock is held during the build too, so tasks
// wanting the same table at once build it a single time. Without a live cache the table is private
// to the call.
contribtable* getcontrib(resamplecache* cache, const filterrec* f, LONG D, LONG S) {
  if (!cache) return makecontrib(f, D, S);
  std::lock_guard<std::mutex> hold(cache->lock);
  if (!cache->live) return makecontrib(f, D, S);
  for (scalecachenode* n = cache->head; n; n = n->next)
    if (n->kind == f->kind && n->destlength == D && n->sourcelength == S) {
      cache->hits++;
      n->table->refs++;
      return n->table;
    }
  contribtable* t = makecontrib(f, D, S);
  if (!t) return nullptr;
  scalecachenode* node = nullptr;
  if (cache->count + 1 > cache->capacity) {
    // Reuse the oldest node; its table goes when its last pass lets go of it.
    scalecachenode** link = &cache->head;
    while (*link && (*link)->next) link = &(*link)->next;
    // A live cache has capacity of at least 1, so a full one has a last node to unlink. count
    // stays as it is because the node goes back in at the head: with capacity 2, C entering B, A
    // leaves C, B.
    node = *link;
    *link = nullptr;
    // A pass still working with the evicted table holds its own reference, so the table outlives
    // the node.
    if (node && --node->table->refs == 0) destroycontrib(node->table);
  } else {
    node = static_cast<scalecachenode*>(imagealloc(sizeof(scalecachenode), true, "AllocVec"));
    if (node) cache->count++;
  }
  if (!node) return t;  // uncached: this pass alone holds it
  *node = scalecachenode{cache->head, f->kind, D, S, t};
  cache->head = node;
  cache->builds++;
  // The count is now 2, one for the list and one for the caller.
  t->refs++;  // the list's reference
  return t;
}

// Drops the reference taken by getcontrib and frees the table with the last one. Without a cache
// the table was never shared, so no lock is needed.
void releasecontrib(resamplecache* cache, contribtable* t) {
  if (!t) return;
  if (!cache) {
    if (--t->refs == 0) destroycontrib(t);
    return;
  }
  std::lock_guard<std::mutex> hold(cache->lock);
  if (--t->refs == 0) destroycontrib(t);
}

BOOL initscalecache(resamplecache* cache, LONG n) {
  if (!cache) return FALSE;
  std::lock_guard<std::mutex> hold(cache->lock);
  // Calling this on a live cache changes nothing, not even the capacity, and still returns TRUE.
  if (!cache->live) {
    cache->live = true;
    // A request of 0 or less still gets one slot, which the eviction in getcontrib depends on.
    cache->capacity = std::clamp<LONG>(n, 1, 4096);
    cache->count = 0;
    cache->head = nullptr;
  }
  return TRUE;
}

// Drops the list's references. Tables in use by a pass stay until releasecontrib, which locks this
// cache again, so the cache object itself must outlive those passes. Afterwards getcontrib builds
// private tables until initscalecache is called again.
void freescalecache(resamplecache* cache) {
  if (!cache) return;
  std::lock_guard<std::mutex> hold(cache->lock);
  scalecachenode* n = cache->head;
  while (n) {
    scalecachenode* next = n->next;
    if (--n->table->refs == 0) destroycontrib(n->table);
    imagefree(n);
    n = next;
  }
  cache->head = nullptr;
  cache->count = 0;
  cache->capacity = 0;
  cache->live = false;
}

// ---- the passes ----

namespace {

// Channels of a row as doubles, four a pixel in memory byte order (which lane is alpha
// depends on the machine's byte order; the arithmetic on each lane does not). A 4-byte pixel
// with alpha 0 becomes all zeros, which adds exactly nothing to an accumulator: the pixel is
// skipped.
constexpr int alphabyte = std::endian::native == std::endian::little ? 3 : 0;

void convertrow4(const unsigned char* src, LONG count, double* out) {
  for (LONG x = 0; x < count; x++) {
    const unsigned char* p = src + 4 * int64_t(x);
    const bool skip = p[alphabyte] == 0;
    for (int c = 0; c < 4; c++) out[4 * x + c] = skip ? 0.0 : double(p[c]);
  }
}

void convertrow1(const unsigned char* src, LONG count, double* out) {
  for (LONG x = 0; x < count; x++) out[x] = double(src[x]);
}

// Truncation after the 0.5 start rounds half up; the clamp keeps overshoot in range.
inline UBYTE channel(double acc) {
  // Both ends are tested before the cast, because converting an out-of-range double to a byte is
  // undefined. A sum of 127.5 arrives as 128.0 and stores 128.
  if (!(acc > 0.0)) return 0;
  return acc >= 255.0 ? 255 : UBYTE(acc);
}

inline void store4(const double* acc, unsigned char* dst) {
  // Accumulators start at 0.5, so this asks whether the alpha sum is above 0. If not, the colours
  // are cleared too, and no leftover colour sits under a transparent pixel.
  if (!(acc[alphabyte] > 0.5)) {
    std::memset(dst, 0, 4);
    return;
  }
  for (int c = 0; c < 4; c++) dst[c] = channel(acc[c]);
}

// Values up to 0.5 would truncate to 0 anyway; the test just takes the short way.
inline UBYTE store1(double acc) { return acc > 0.5 ? channel(acc) : 0; }

void storerow4(const double* acc, unsigned char* out, LONG count) {
  for (LONG x = 0; x < count; x++) store4(acc + 4 * int64_t(x), out + 4 * int64_t(x));
}

void storerow1(const double* acc, unsigned char* out, LONG count) {
  for (LONG x = 0; x < count; x++) out[x] = store1(acc[x]);
}

// One line of the row pass: every destination pixel sums its entry's taps in order.
template <int C>
void sumline(const double* row, unsigned char* out, const contribtable* t) {
  for (LONG i = 0; i < t->count; i++) {
    const contribentry& e = t->entries[i];
    // Points at the source pixel that weights[0] applies to.
    const double* s = row + int64_t(e.first) * C;
    const LONG n = e.end - e.first;
    double acc[C];
    for (int c = 0; c < C; c++) acc[c] = 0.5;
    for (LONG k = 0; k < n; k++)
      for (int c = 0; c < C; c++) acc[c] += e.weights[k] * s[k * C + c];
    if constexpr (C == 4)
      store4(acc, out + 4 * int64_t(i));
    else
      out[i] = store1(acc[0]);
  }
}

// acc += w x row, element by element (one tap of the column pass).
void addrow(double* acc, const double* row, double w, int64_t n) {
  for (int64_t x = 0; x < n; x++) acc[x] += w * row[x];
}

// The inner loops that exist in two versions. Both members of a pair must give identical bytes.
// Single-channel passes take just addrow from here and call the plain functions for everything
// else.
struct passkit {
  void (*convertrow4)(const unsigned char*, LONG, double*);
  void (*storerow4)(const double*, unsigned char*, LONG);
  void (*sumline4)(const double*, unsigned char*, const contribtable*);
  void (*addrow)(double*, const double*, double, int64_t);
};

constexpr passkit portable{convertrow4, storerow4, sumline<4>, addrow};

#if defined(__x86_64__)
// The same arithmetic four lanes at a time: one multiply and one add per tap and channel, in
// the same order, without FMA, so the results match the portable code bit for bit.
__attribute__((target("avx2"))) void convertrow4avx2(const unsigned char* src, LONG count, double* out) {
  for (LONG x = 0; x < count; x++) {
    uint32_t v;
    std::memcpy(&v, src + 4 * int64_t(x), 4);
    __m256d d = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(v))));
    // x86 is little-endian, so alpha is the top byte of v. The mask is all ones or all zeros
    // across the four lanes, which clears a transparent pixel without a branch.
    const __m256d keep = _mm256_castsi256_pd(_mm256_set1_epi64x((v >> 24) ? -1 : 0));
    _mm256_storeu_pd(out + 4 * int64_t(x), _mm256_and_pd(d, keep));
  }
}

__attribute__((target("avx2"))) inline uint32_t pack4avx2(__m256d acc) {
  // Takes lane 3, the alpha, and makes the same decision as store4.
  if (!(_mm_cvtsd_f64(_mm_unpackhi_pd(_mm256_extractf128_pd(acc, 1), _mm256_extractf128_pd(acc, 1))) > 0.5)) return 0;
  // Clamping before the truncating conversion matches channel in each lane. The values are then
  // within 0..255, so the saturating packs below merely narrow them.
  const __m256d c = _mm256_min_pd(_mm256_max_pd(acc, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
  const __m128i i = _mm256_cvttpd_epi32(c);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(i, i), _mm_setzero_si128())));
}

__attribute__((target("avx2"))) void storerow4avx2(const double* acc, unsigned char* out, LONG count) {
  for (LONG x = 0; x < count; x++) {
    const uint32_t v = pack4avx2(_mm256_loadu_pd(acc + 4 * int64_t(x)));
    std::memcpy(out + 4 * int64_t(x), &v, 4);
  }
}

// Four destination pixels at a time, each its own chain of adds in tap order, so that the
// chains overlap instead of waiting on one another.
__attribute__((target("avx2"))) void sumline4avx2(const double* row, unsigned char* out, const contribtable* t) {
  const __m256d half = _mm256_set1_pd(0.5);
  LONG i = 0;
  for (; i + 4 <= t->count; i += 4) {
    const contribentry* e = t->entries + i;
    const double* s0 = row + int64_t(e[0].first) * 4;
    const double* s1 = row + int64_t(e[1].first) * 4;
    const double* s2 = row + int64_t(e[2].first) * 4;
    const double* s3 = row + int64_t(e[3].first) * 4;
    const LONG n0 = e[0].end - e[0].first, n1 = e[1].end - e[1].first;
    const LONG n2 = e[2].end - e[2].first, n3 = e[3].end - e[3].first;
    // The four entries may differ in length, for example at the image edges. The shared taps run
    // interleaved, then each chain finishes its own from k = m onwards, so every pixel still adds
    // its taps in order.
    const LONG m = std::min(std::min(n0, n1), std::min(n2, n3));
    __m256d a0 = half, a1 = half, a2 = half, a3 = half;
    LONG k = 0;
    for (; k < m; k++) {
      a0 = _mm256_add_pd(a0, _mm256_mul_pd(_mm256_set1_pd(e[0].weights[k]), _mm256_loadu_pd(s0 + 4 * k)));
      a1 = _mm256_add_pd(a1, _mm256_mul_pd(_mm256_set1_pd(e[1].weights[k]), _mm256_loadu_pd(s1 + 4 * k)));
      a2 = _mm256_add_pd(a2, _mm256_mul_pd(_mm256_set1_pd(e[2].weights[k]), _mm256_loadu_pd(s2 + 4 * k)));
      a3 = _mm256_add_pd(a3, _mm256_mul_pd(_mm256_set1_pd(e[3].weights[k]), _mm256_loadu_pd(s3 + 4 * k)));
    }
    for (LONG j = k; j < n0; j++)
      a0 = _mm256_add_pd(a0, _mm256_mul_pd(_mm256_set1_pd(e[0].weights[j]), _mm256_loadu_pd(s0 + 4 * j)));
    for (LONG j = k; j < n1; j++)
      a1 = _mm256_add_pd(a1, _mm256_mul_pd(_mm256_set1_pd(e[1].weights[j]), _mm256_loadu_pd(s1 + 4 * j)));
    for (LONG j = k; j < n2; j++)
      a2 = _mm256_add_pd(a2, _mm256_mul_pd(_mm256_set1_pd(e[2].weights[j]), _mm256_loadu_pd(s2 + 4 * j)));
    for (LONG j = k; j < n3; j++)
      a3 = _mm256_add_pd(a3, _mm256_mul_pd(_mm256_set1_pd(e[3].weights[j]), _mm256_loadu_pd(s3 + 4 * j)));
    const uint32_t v[4] = {pack4avx2(a0), pack4avx2(a1), pack4avx2(a2), pack4avx2(a3)};
    std::memcpy(out + 4 * int64_t(i), v, 16);
  }
  // The last count % 4 pixels, one at a time.
  for (; i < t->count; i++) {
    const contribentry& e = t->entries[i];
    const double* s = row + int64_t(e.first) * 4;
    __m256d acc = half;
    for (LONG k = 0; k < e.end - e.first; k++)
      acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_set1_pd(e.weights[k]), _mm256_loadu_pd(s + 4 * k)));
    const uint32_t v = pack4avx2(acc);
    std::memcpy(out + 4 * int64_t(i), &v, 4);
  }
}

__attribute__((target("avx2"))) void addrowavx2(double* acc, const double* row, double w, int64_t n) {
  const __m256d wv = _mm256_set1_pd(w);
  int64_t x = 0;
  for (; x + 4 <= n; x += 4)
    _mm256_storeu_pd(acc + x, _mm256_add_pd(_mm256_loadu_pd(acc + x), _mm256_mul_pd(wv, _mm256_loadu_pd(row + x))));
  // n counts doubles, not pixels, so a single-channel row need not be a multiple of 4: n = 10
  // takes two vector steps and leaves two elements here.
  for (; x < n; x++) acc[x] += w * row[x];
}

constexpr passkit avx2kit{convertrow4avx2, storerow4avx2, sumline4avx2, addrowavx2};
#endif

const passkit& kit() {
#if defined(__x86_64__)
  // Checked at run time, so a program built for plain x86-64 also runs on processors without AVX2.
  // The AVX2 functions must not be reached without this test.
  if (__builtin_cpu_supports("avx2")) return avx2kit;
#endif
  return portable;
}

// Along rows: lines rows of sourcelength pixels into rows of table->count pixels.
bool resamplerows(const passkit& k, int C, const unsigned char* src, int64_t smod, unsigned char* dst, int64_t dmod,
                  LONG lines, LONG sourcelength, const contribtable* t) {
  // Holds one converted source line, reused for every line. If it cannot be allocated, nothing has
  // been written to dst yet.
  auto* row = static_cast<double*>(imagealloc(uint64_t(sourcelength) * C * sizeof(double), false, "AllocVec"));
  if (!row) return false;
  for (LONG y = 0; y < lines; y++) {
    if (C == 4) {
      k.convertrow4(src + y * smod, sourcelength, row);
      k.sumline4(row, dst + y * dmod, t);
    } else {
      convertrow1(src + y * smod, sourcelength, row);
      sumline<1>(row, dst + y * dmod, t);
    }
  }
  imagefree(row);
  return true;
}

// Along columns: table->count rows of `length` pixels from the source's rows.
bool resamplecols(const passkit& k, int C, const unsigned char* src, int64_t smod, unsigned char* dst, int64_t dmod,
                  LONG length, LONG sourcelength, const contribtable* t) {
  // length is the number of pixels in a row, across the direction of the pass. Whole rows are
  // accumulated one tap at a time, so memory is walked along rows rather than down columns.
  const int64_t rowdoubles = int64_t(length) * C;
  // Converted source rows are kept in a ring so each is converted once; the ring holds as
  // many rows as the widest entry spans. Very wide entries fall back to one row at a time.
  LONG span = 1;
  for (LONG i = 0; i < t->count; i++) span = std::max(span, t->entries[i].end - t->entries[i].first);
  LONG ringrows = span;
  // The limit is 32 MiB. A row of 1920 four-channel pixels takes 61440 bytes, so up to 546 rows
  // fit. With one row, each tap converts its source row again unless the slot already holds it.
  if (uint64_t(ringrows) * uint64_t(rowdoubles) * sizeof(double) > (uint64_t(32) << 20)) ringrows = 1;
  auto* acc = static_cast<double*>(imagealloc(uint64_t(rowdoubles) * sizeof(double), false, "AllocVec"));
  auto* ring = static_cast<double*>(imagealloc(uint64_t(ringrows) * uint64_t(rowdoubles) * sizeof(double), false, "AllocVec"));
  auto* ringkey = static_cast<LONG*>(imagealloc(uint64_t(ringrows) * sizeof(LONG), false, "AllocVec"));
  bool ok = acc && ring && ringkey;
  if (ok) {
    // -1 is no source row, so the first use of each slot converts.
    for (LONG r = 0; r < ringrows; r++) ringkey[r] = -1;
    for (LONG i = 0; i < t->count; i++) {
      const contribentry& e = t->entries[i];
      for (int64_t x = 0; x < rowdoubles; x++) acc[x] = 0.5;
      for (LONG j = e.first; j < e.end; j++) {
        // The rows of one entry are consecutive and no more than span, so in a full ring they
        // never share a slot. With 3 slots, rows 4, 5, 6 sit in 1, 2, 0; the next entry, 5..7,
        // converts row 7 alone, over row 4.
        LONG slot = j % ringrows;
        double* s = ring + int64_t(slot) * rowdoubles;
        if (ringkey[slot] != j) {
          if (C == 4)
            k.convertrow4(src + int64_t(j) * smod, length, s);
          else
            convertrow1(src + int64_t(j) * smod, length, s);
          ringkey[slot] = j;
        }
        k.addrow(acc, s, e.weights[j - e.first], rowdoubles);
      }
      if (C == 4)
        k.storerow4(acc, dst + int64_t(i) * dmod, length);
      else
        storerow1(acc, dst + int64_t(i) * dmod, length);
    }
  }
  imagefree(acc);
  imagefree(ring);
  imagefree(ringkey);
  return ok;
}

// Runs one pass and holds its table just as long. destlength and sourcelength are measured along
// the pass, lines across it. A false result comes from a failed allocation before any output was
// written.
template <int C>
bool runpass(const passkit& k, bool horizontal, const unsigned char* src, int64_t smod, unsigned char* dst, int64_t dmod, LONG lines,
             LONG destlength, LONG sourcelength, const filterrec* f, resamplecache* cache) {
  contribtable* t = getcontrib(cache, f, destlength, sourcelength);
  if (!t) return false;
  bool ok = horizontal ? resamplerows(k, C, src, smod, dst, dmod, lines, sourcelength, t)
                       : resamplecols(k, C, src, smod, dst, dmod, lines, sourcelength, t);
  releasecontrib(cache, t);
  return ok;
}

// Returns destination, or null for bad arguments or lack of memory. Every failure occurs before
// the first write to destination, so its contents are then unchanged.
template <int C>
unsigned char* resample(const unsigned char* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sw, LONG sh,
                        unsigned char* destination, LONG destmodulo, LONG dw, LONG dh, LONG kernel,
                        resamplecache* cache, const passkit& k) {
  if (!source || !destination) return nullptr;
  if (sw < 1 || sh < 1 || dw < 1 || dh < 1 || sw > maxlength || sh > maxlength || dw > maxlength || dh > maxlength)
    return nullptr;
  if (sx < 0 || sy < 0) return nullptr;
  // Modulos are distances between rows in bytes, for 32-bit pixels too, because they are added to
  // byte pointers.
  const int64_t smod = sourcemodulo, dmod = destmodulo;
  const unsigned char* src = source + int64_t(sy) * smod + int64_t(sx) * C;

  // An equal size is a plain copy and the kernel is ignored, so even a softening kernel such as
  // the B-spline leaves the pixels as they are.
  if (sw == dw && sh == dh) {
    for (LONG y = 0; y < sh; y++) std::memmove(destination + y * dmod, src + y * smod, size_t(sw) * C);
    return destination;
  }

  filterrec f;
  setupfilter(&f, kernel);
  const bool widthchanges = dw != sw, heightchanges = dh != sh;

  if (!heightchanges)  // one horizontal pass, also when only the width grows
    return runpass<C>(k, true, src, smod, destination, dmod, sh, dw, sw, &f, cache) ? destination : nullptr;
  if (!widthchanges)
    return runpass<C>(k, false, src, smod, destination, dmod, sw, dh, sh, &f, cache) ? destination : nullptr;

  // Both change: the narrower intermediate first (rows before columns when shrinking the width).
  const bool rowsfirst = dw <= sw;
  // The first pass changes one dimension, so the intermediate has the new size there and the old
  // size in the other: 100 x 50 to 40 x 200 goes through 40 x 50, and 100 x 100 to 200 x 50
  // through 100 x 50.
  const LONG tw = rowsfirst ? dw : sw, th = rowsfirst ? sh : dh;
  const int64_t tmod = int64_t(tw) * C;
  auto* temp = static_cast<unsigned char*>(imagealloc(uint64_t(tmod) * uint64_t(th), false, "AllocVec"));
  if (!temp) return nullptr;
  bool ok;
  if (rowsfirst)
    ok = runpass<C>(k, true, src, smod, temp, tmod, sh, dw, sw, &f, cache) &&
         runpass<C>(k, false, temp, tmod, destination, dmod, dw, dh, sh, &f, cache);
  else
    ok = runpass<C>(k, false, src, smod, temp, tmod, sw, dh, sh, &f, cache) &&
         runpass<C>(k, true, temp, tmod, destination, dmod, dh, dw, sw, &f, cache);
  imagefree(temp);
  return ok ? destination : nullptr;
}

}  // namespace

// The four bytes of a pixel are resampled as separate channels; alpha's position matters just for
// the transparency tests.
uint32_t* resample32(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth, LONG sourceheight,
                     uint32_t* destination, LONG destmodulo, LONG destwidth, LONG destheight, LONG kernel,
                     resamplecache* cache) {
  return reinterpret_cast<uint32_t*>(resample<4>(reinterpret_cast<const unsigned char*>(source), sx, sy, sourcemodulo,
                                                 sourcewidth, sourceheight, reinterpret_cast<unsigned char*>(destination),
                                                 destmodulo, destwidth, destheight, kernel, cache, kit()));
}

// A single channel has no transparency rule; each byte is weighted as it stands.
UBYTE* resample8(const UBYTE* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth, LONG sourceheight,
                 UBYTE* destination, LONG destmodulo, LONG destwidth, LONG destheight, LONG kernel,
                 resamplecache* cache) {
  return resample<1>(source, sx, sy, sourcemodulo, sourcewidth, sourceheight, destination, destmodulo, destwidth,
                     destheight, kernel, cache, kit());
}

namespace imaging {
// Same as resample32 but tied to the portable loops whatever the processor, so the two can be
// compared byte for byte.
uint32_t* resample32portable(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth,
                             LONG sourceheight, uint32_t* destination, LONG destmodulo, LONG destwidth,
                             LONG destheight, LONG kernel, resamplecache* cache) {
  return reinterpret_cast<uint32_t*>(resample<4>(reinterpret_cast<const unsigned char*>(source), sx, sy, sourcemodulo,
                                                 sourcewidth, sourceheight, reinterpret_cast<unsigned char*>(destination),
                                                 destmodulo, destwidth, destheight, kernel, cache, portable));
}
}  // namespace imaging
