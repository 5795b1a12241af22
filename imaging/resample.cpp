#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/imagememory.h"

using imaging::imagealloc;
using imaging::imagefree;

namespace {

constexpr LONG maxlength = 32767;
constexpr double PI = double(3.1415925f);  // the kernels use the single-precision pi

double boxkernel(const filterrec*, double x) { return std::fabs(x) <= 0.5 ? 1.0 : 0.0; }

double trianglekernel(const filterrec*, double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

double mitchellkernel(const filterrec* f, double x) {
  double t = std::fabs(x);
  if (t < 1.0) return f->p0 + t * t * (f->p2 + t * f->p3);
  if (t < 2.0) return f->q0 + t * (f->q1 + t * (f->q2 + t * f->q3));
  return 0.0;
}

double catmullromkernel(const filterrec*, double x) {
  double t = std::fabs(x);
  if (t < 1.0) return 0.5 * (2.0 - 5.0 * t * t + 3.0 * t * t * t);
  if (t < 2.0) return 0.5 * (4.0 - 8.0 * t + 5.0 * t * t - t * t * t);
  return 0.0;
}

double sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= PI;
  return std::sin(x) / x;
}

double lanczos3kernel(const filterrec*, double x) { return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }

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
  double u = t / (2.0 * f->support);
  return 0.42 + 0.5 * std::cos(2.0 * PI * u) + 0.08 * std::cos(4.0 * PI * u);
}

// Entries and weights of a table live in the one block that starts with the record.
void destroycontrib(contribtable* t) { imagefree(t); }

}  // namespace

struct scalecachenode {
  scalecachenode* next;
  LONG kind, destlength, sourcelength;
  contribtable* table;
};

void setupfilter(filterrec* f, LONG kernel) {
  *f = filterrec{};
  if (kernel < 0 || kernel > 6) kernel = 0;
  f->kind = kernel;
  switch (kernel) {
    case 1: f->support = 1.0; f->function = trianglekernel; break;
    case 2: {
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

contribtable* makecontrib(const filterrec* f, LONG D, LONG S) {
  if (!f || D < 1 || S < 1 || D > maxlength || S > maxlength) return nullptr;
  double scale = double(D) / double(S);
  double width = f->support, fs = 1.0;
  if (scale < 1.0) {
    width = f->support / scale;
    fs = scale;
  }
  int64_t n = int64_t(std::nearbyint(width + 0.5));
  int64_t taps = 2 * n + 1;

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
    double centre = double(i) / scale + 0.5 / scale;
    LONG first = std::max<LONG>(LONG(centre - width + 0.5), 0);
    LONG end = std::min<LONG>(LONG(centre + width + 0.5), S);
    end = LONG(std::min<int64_t>(end, first + taps));  // never more weights than room
    double sum = 0.0;
    for (LONG j = first; j < end; j++) {
      w[j - first] = fs * f->function(f, fs * ((double(j) + 0.5) - centre));
      sum += w[j - first];
    }
    if (sum > 0.0 && sum != 1.0)
      for (LONG j = first; j < end; j++) w[j - first] /= sum;
    while (end > first && w[end - 1 - first] == 0.0) end--;
    t->entries[i] = contribentry{w, first, end};
  }
  return t;
}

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
    node = *link;
    *link = nullptr;
    if (node && --node->table->refs == 0) destroycontrib(node->table);
  } else {
    node = static_cast<scalecachenode*>(imagealloc(sizeof(scalecachenode), true, "AllocVec"));
    if (node) cache->count++;
  }
  if (!node) return t;  // uncached: this pass alone holds it
  *node = scalecachenode{cache->head, f->kind, D, S, t};
  cache->head = node;
  cache->builds++;
  t->refs++;  // the list's reference
  return t;
}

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
  if (!cache->live) {
    cache->live = true;
    cache->capacity = std::clamp<LONG>(n, 1, 4096);
    cache->count = 0;
    cache->head = nullptr;
  }
  return TRUE;
}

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

// Channels of a pixel as doubles, lowest byte first; a 4-byte pixel with alpha 0 is all
// zeros, which adds exactly nothing to an accumulator (the pixel is skipped).
template <int C>
inline void convertrow(const unsigned char* src, LONG count, double* out) {
  if constexpr (C == 4) {
    for (LONG x = 0; x < count; x++) {
      uint32_t v;
      std::memcpy(&v, src + 4 * int64_t(x), 4);  // rows may sit at any byte modulo
      if ((v >> 24) == 0) v = 0;
      out[4 * x + 0] = double(v & 0xFF);
      out[4 * x + 1] = double((v >> 8) & 0xFF);
      out[4 * x + 2] = double((v >> 16) & 0xFF);
      out[4 * x + 3] = double(v >> 24);
    }
  } else {
    for (LONG x = 0; x < count; x++) out[x] = double(src[x]);
  }
}

inline uint32_t channel(double acc) {
  // Truncation after the 0.5 start rounds half up; the clamp keeps overshoot in range.
  if (!(acc > 0.0)) return 0;
  if (acc >= 255.0) return 255;
  return uint32_t(acc);
}

template <int C>
inline void storepixel(const double* acc, unsigned char* dst) {
  if constexpr (C == 4) {
    uint32_t v = 0;
    if (acc[3] > 0.5)
      v = channel(acc[0]) | (channel(acc[1]) << 8) | (channel(acc[2]) << 16) | (channel(acc[3]) << 24);
    std::memcpy(dst, &v, 4);
  } else {
    *dst = acc[0] > 0.5 ? UBYTE(channel(acc[0])) : 0;
  }
}

// Along rows: lines rows of sourcelength pixels into rows of table->count pixels.
template <int C>
bool resamplerows(const unsigned char* src, int64_t smod, unsigned char* dst, int64_t dmod, LONG lines,
                  LONG sourcelength, const contribtable* t) {
  auto* row = static_cast<double*>(imagealloc(uint64_t(sourcelength) * C * sizeof(double), false, "AllocVec"));
  if (!row) return false;
  const LONG count = t->count;
  for (LONG y = 0; y < lines; y++) {
    convertrow<C>(src + y * smod, sourcelength, row);
    unsigned char* out = dst + y * dmod;
    for (LONG i = 0; i < count; i++) {
      const contribentry& e = t->entries[i];
      const double* w = e.weights;
      const double* s = row + int64_t(e.first) * C;
      const LONG n = e.end - e.first;
      double acc[C];
      for (int c = 0; c < C; c++) acc[c] = 0.5;
      for (LONG k = 0; k < n; k++)
        for (int c = 0; c < C; c++) acc[c] += w[k] * s[k * C + c];
      storepixel<C>(acc, out + int64_t(i) * C);
    }
  }
  imagefree(row);
  return true;
}

// Along columns: table->count rows of `length` pixels from the source's rows.
template <int C>
bool resamplecols(const unsigned char* src, int64_t smod, unsigned char* dst, int64_t dmod, LONG length,
                  LONG sourcelength, const contribtable* t) {
  const int64_t rowdoubles = int64_t(length) * C;
  // Converted source rows are kept in a ring so each is converted once; the ring holds as
  // many rows as the widest entry spans. Very wide entries fall back to one row at a time.
  LONG span = 1;
  for (LONG i = 0; i < t->count; i++) span = std::max(span, t->entries[i].end - t->entries[i].first);
  LONG ringrows = span;
  if (uint64_t(ringrows) * uint64_t(rowdoubles) * sizeof(double) > (uint64_t(32) << 20)) ringrows = 1;
  auto* acc = static_cast<double*>(imagealloc(uint64_t(rowdoubles) * sizeof(double), false, "AllocVec"));
  auto* ring = static_cast<double*>(imagealloc(uint64_t(ringrows) * uint64_t(rowdoubles) * sizeof(double), false, "AllocVec"));
  auto* ringkey = static_cast<LONG*>(imagealloc(uint64_t(ringrows) * sizeof(LONG), false, "AllocVec"));
  bool ok = acc && ring && ringkey;
  if (ok) {
    for (LONG r = 0; r < ringrows; r++) ringkey[r] = -1;
    for (LONG i = 0; i < t->count; i++) {
      const contribentry& e = t->entries[i];
      for (int64_t x = 0; x < rowdoubles; x++) acc[x] = 0.5;
      for (LONG j = e.first; j < e.end; j++) {
        LONG slot = j % ringrows;
        double* s = ring + int64_t(slot) * rowdoubles;
        if (ringkey[slot] != j) {
          convertrow<C>(src + int64_t(j) * smod, length, s);
          ringkey[slot] = j;
        }
        const double w = e.weights[j - e.first];
        for (int64_t x = 0; x < rowdoubles; x++) acc[x] += w * s[x];
      }
      unsigned char* out = dst + int64_t(i) * dmod;
      for (LONG x = 0; x < length; x++) storepixel<C>(acc + int64_t(x) * C, out + int64_t(x) * C);
    }
  }
  imagefree(acc);
  imagefree(ring);
  imagefree(ringkey);
  return ok;
}

template <int C>
bool runpass(bool horizontal, const unsigned char* src, int64_t smod, unsigned char* dst, int64_t dmod, LONG lines,
             LONG destlength, LONG sourcelength, const filterrec* f, resamplecache* cache) {
  contribtable* t = getcontrib(cache, f, destlength, sourcelength);
  if (!t) return false;
  bool ok = horizontal ? resamplerows<C>(src, smod, dst, dmod, lines, sourcelength, t)
                       : resamplecols<C>(src, smod, dst, dmod, lines, sourcelength, t);
  releasecontrib(cache, t);
  return ok;
}

template <int C>
unsigned char* resample(const unsigned char* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sw, LONG sh,
                        unsigned char* destination, LONG destmodulo, LONG dw, LONG dh, LONG kernel,
                        resamplecache* cache) {
  if (!source || !destination) return nullptr;
  if (sw < 1 || sh < 1 || dw < 1 || dh < 1 || sw > maxlength || sh > maxlength || dw > maxlength || dh > maxlength)
    return nullptr;
  if (sx < 0 || sy < 0) return nullptr;
  const int64_t smod = sourcemodulo, dmod = destmodulo;
  const unsigned char* src = source + int64_t(sy) * smod + int64_t(sx) * C;

  if (sw == dw && sh == dh) {
    for (LONG y = 0; y < sh; y++) std::memmove(destination + y * dmod, src + y * smod, size_t(sw) * C);
    return destination;
  }

  filterrec f;
  setupfilter(&f, kernel);
  const bool widthchanges = dw != sw, heightchanges = dh != sh;

  if (!heightchanges)  // one horizontal pass, also when only the width grows
    return runpass<C>(true, src, smod, destination, dmod, sh, dw, sw, &f, cache) ? destination : nullptr;
  if (!widthchanges)
    return runpass<C>(false, src, smod, destination, dmod, sw, dh, sh, &f, cache) ? destination : nullptr;

  // Both change: the narrower intermediate first (rows before columns when shrinking the width).
  const bool rowsfirst = dw <= sw;
  const LONG tw = rowsfirst ? dw : sw, th = rowsfirst ? sh : dh;
  const int64_t tmod = int64_t(tw) * C;
  auto* temp = static_cast<unsigned char*>(imagealloc(uint64_t(tmod) * uint64_t(th), false, "AllocVec"));
  if (!temp) return nullptr;
  bool ok;
  if (rowsfirst)
    ok = runpass<C>(true, src, smod, temp, tmod, sh, dw, sw, &f, cache) &&
         runpass<C>(false, temp, tmod, destination, dmod, dw, dh, sh, &f, cache);
  else
    ok = runpass<C>(false, src, smod, temp, tmod, sw, dh, sh, &f, cache) &&
         runpass<C>(true, temp, tmod, destination, dmod, dh, dw, sw, &f, cache);
  imagefree(temp);
  return ok ? destination : nullptr;
}

}  // namespace

uint32_t* resample32(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth, LONG sourceheight,
                     uint32_t* destination, LONG destmodulo, LONG destwidth, LONG destheight, LONG kernel,
                     resamplecache* cache) {
  return reinterpret_cast<uint32_t*>(resample<4>(reinterpret_cast<const unsigned char*>(source), sx, sy, sourcemodulo,
                                                 sourcewidth, sourceheight, reinterpret_cast<unsigned char*>(destination),
                                                 destmodulo, destwidth, destheight, kernel, cache));
}

UBYTE* resample8(const UBYTE* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth, LONG sourceheight,
                 UBYTE* destination, LONG destmodulo, LONG destwidth, LONG destheight, LONG kernel,
                 resamplecache* cache) {
  return resample<1>(source, sx, sy, sourcemodulo, sourcewidth, sourceheight, destination, destmodulo, destwidth,
                     destheight, kernel, cache);
}
