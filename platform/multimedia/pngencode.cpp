// PNG, RGBA 8 bits per channel, by two paths that write the same layout (signature, IHDR,
// IDAT, IEND): libpng with zlib, and our own chunk writer with libdeflate. Level 0 stores
// unfiltered rows; other levels choose each row's filter by the least sum of absolute
// differences, as libpng does (all five filters of a row measured in one SIMD pass).
//
// Our writer cuts a big picture into strips of rows, which a few threads (one per core) take in
// turn, filtering and compressing each into raw deflate; the strips are joined into one zlib stream as parallel gzip
// tools do: the final-block bit of every strip but the last is cleared (its place found by
// walking the strip's blocks with zlib's inflate), an empty stored block brings the stream back
// to a byte boundary, and the strips' Adler-32 and the pieces' CRC-32 are combined.
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include "platform/exec/faults.h"
#include "platform/multimedia/encodeutil.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

using namespace encutil;

namespace {

struct pngsink {
  std::vector<uint8_t>* out;
  bool failed;
};

void pngwrite(png_structp p, png_bytep d, size_t n) {
  auto* s = static_cast<pngsink*>(png_get_io_ptr(p));
  if (s->out->size() + n > maxoutput) {
    s->failed = true;
  } else {
    try {
      s->out->insert(s->out->end(), d, d + n);
    } catch (...) {
      s->failed = true;
    }
  }
  if (s->failed) png_error(p, "write failed");
}
void pngflush(png_structp) {}
void pngfatal(png_structp p, png_const_charp) { png_longjmp(p, 1); }
void pngwarn(png_structp, png_const_charp) {}

// Only plain locals here: a jump back must not skip destructors.
encodeerror pngrun(const uint32_t* px, uint32_t w, uint32_t h, int level, uint8_t* row, std::vector<uint8_t>& out) {
  pngsink sink{&out, false};
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfatal, pngwarn);
  if (!p) return encodeerror::nomemory;
  png_infop info = png_create_info_struct(p);
  if (!info) {
    png_destroy_write_struct(&p, nullptr);
    return encodeerror::nomemory;
  }
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return sink.failed ? encodeerror::nomemory : encodeerror::codec;
  }
  png_set_write_fn(p, &sink, pngwrite, pngflush);
  png_set_compression_level(p, level);
  png_set_filter(p, PNG_FILTER_TYPE_BASE, level == 0 ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  png_set_IHDR(p, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(p, info);
  for (uint32_t y = 0; y < h; y++) {
    rowbytes(px + size_t(y) * w, w, true, row);
    png_write_row(p, row);
  }
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return encodeerror::none;
}

// ---- row filters ---------------------------------------------------------------------------------------
// cur and prev point into rows that hold 16 zero bytes before them: the pixel left of x = 0.

// The predictor byte of filter `type` for one byte (a left, b above, c above-left).
template <int type>
inline int predict(int a, int b, int c) {
  if constexpr (type == 1) return a;
  if constexpr (type == 2) return b;
  if constexpr (type == 3) return (a + b) >> 1;
  if constexpr (type == 4) {
    int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  }
  return 0;
}

#if defined(__SSE2__)
inline __m128i abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

inline __m128i paeth8(__m128i a8, __m128i b8, __m128i c8) {
  const __m128i z = _mm_setzero_si128();
  auto half = [&](__m128i a, __m128i b, __m128i c) {
    __m128i pa = abs16(_mm_sub_epi16(b, c)), pb = abs16(_mm_sub_epi16(a, c));
    __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    __m128i nota = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));  // a is not the pick
    __m128i notb = _mm_cmpgt_epi16(pb, pc);
    __m128i bc = _mm_or_si128(_mm_andnot_si128(notb, b), _mm_and_si128(notb, c));
    return _mm_or_si128(_mm_andnot_si128(nota, a), _mm_and_si128(nota, bc));
  };
  __m128i lo = half(_mm_unpacklo_epi8(a8, z), _mm_unpacklo_epi8(b8, z), _mm_unpacklo_epi8(c8, z));
  __m128i hi = half(_mm_unpackhi_epi8(a8, z), _mm_unpackhi_epi8(b8, z), _mm_unpackhi_epi8(c8, z));
  return _mm_packus_epi16(lo, hi);
}

template <int type>
inline __m128i filter16(__m128i x, __m128i a, __m128i b, __m128i c) {
  if constexpr (type == 0) return x;
  if constexpr (type == 1) return _mm_sub_epi8(x, a);
  if constexpr (type == 2) return _mm_sub_epi8(x, b);
  if constexpr (type == 3) {  // floor((a + b) / 2): the rounded-up average less the lost low bit
    __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    return _mm_sub_epi8(x, avg);
  }
  return _mm_sub_epi8(x, paeth8(a, b, c));
}

// Sum of the bytes taken as signed values' magnitudes, in two 64-bit lanes.
inline __m128i magnitudes(__m128i v) {
  __m128i s = _mm_cmpgt_epi8(_mm_setzero_si128(), v);
  return _mm_sad_epu8(_mm_sub_epi8(_mm_xor_si128(v, s), s), _mm_setzero_si128());
}
inline uint64_t lanes(__m128i v) {
  return uint64_t(_mm_cvtsi128_si64(v)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}
#endif

template <int type>
void applyfilter(const uint8_t* cur, const uint8_t* prev, size_t n, uint8_t* dst) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - 4));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i - 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), filter16<type>(x, a, b, c));
  }
#endif
  for (; i < n; i++) dst[i] = uint8_t(cur[i] - predict<type>(cur[i - 4], prev[i], prev[i - 4]));
}

// The filter with the least sum of absolute values (libpng's measure; the first such one), its
// bytes written to dst.
int filterbest(const uint8_t* cur, const uint8_t* prev, size_t n, uint8_t* dst) {
  uint64_t sum[5] = {0, 0, 0, 0, 0};
  size_t i = 0;
#if defined(__SSE2__)
  __m128i acc[5] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                    _mm_setzero_si128()};
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - 4));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i - 4));
    acc[0] = _mm_add_epi64(acc[0], magnitudes(filter16<0>(x, a, b, c)));
    acc[1] = _mm_add_epi64(acc[1], magnitudes(filter16<1>(x, a, b, c)));
    acc[2] = _mm_add_epi64(acc[2], magnitudes(filter16<2>(x, a, b, c)));
    acc[3] = _mm_add_epi64(acc[3], magnitudes(filter16<3>(x, a, b, c)));
    acc[4] = _mm_add_epi64(acc[4], magnitudes(filter16<4>(x, a, b, c)));
  }
  for (int k = 0; k < 5; k++) sum[k] = lanes(acc[k]);
#endif
  auto mag = [](int v) { return uint64_t(uint8_t(v) < 128 ? uint8_t(v) : 256 - uint8_t(v)); };
  for (; i < n; i++) {
    int x = cur[i], a = cur[i - 4], b = prev[i], c = prev[i - 4];
    sum[0] += mag(x);
    sum[1] += mag(x - predict<1>(a, b, c));
    sum[2] += mag(x - predict<2>(a, b, c));
    sum[3] += mag(x - predict<3>(a, b, c));
    sum[4] += mag(x - predict<4>(a, b, c));
  }
  int best = 0;
  for (int k = 1; k < 5; k++)
    if (sum[k] < sum[best]) best = k;
  switch (best) {
    case 0: std::memcpy(dst, cur, n); break;
    case 1: applyfilter<1>(cur, prev, n, dst); break;
    case 2: applyfilter<2>(cur, prev, n, dst); break;
    case 3: applyfilter<3>(cur, prev, n, dst); break;
    default: applyfilter<4>(cur, prev, n, dst); break;
  }
  return best;
}

// ---- strips --------------------------------------------------------------------------------------------

constexpr size_t PAD = 16;                           // zero bytes before each row buffer
constexpr uint64_t STRIP_BYTES = uint64_t(1) << 18;  // filtered bytes per strip, at least
constexpr unsigned MAX_THREADS = 16;
constexpr unsigned STRIPS_PER_THREAD = 4;  // strips differ in cost: more than one each keeps every thread busy

// Bytes left as they come: every one is written before it is read.
struct bytes {
  std::unique_ptr<uint8_t[]> p;
  size_t n = 0;
  uint8_t* data() { return p.get(); }
  const uint8_t* data() const { return p.get(); }
  size_t size() const { return n; }
  uint8_t& operator[](size_t i) { return p[i]; }
  void swap(bytes& o) { p.swap(o.p), std::swap(n, o.n); }
};

bool take(bytes& b, uint64_t n) {
  if (faultpoint("EncoderAlloc") || n > maxoutput) return false;
  try {
    b.p.reset(new uint8_t[size_t(n)]);
  } catch (const std::bad_alloc&) {
    return false;
  }
  b.n = size_t(n);
  return true;
}

struct strip {
  uint32_t y0 = 0, y1 = 0;  // rows y0..y1-1
  uint32_t d0 = 0;          // zlib: rows d0..y0-1 of the strip above, filtered again as its dictionary
  uint64_t bound = 0;       // room for either deflate's output
  bytes filtered, z, z2;    // z2: zlib's try beside libdeflate's
  std::vector<uint8_t> rows;
  libdeflate_compressor* compressor = nullptr;
  size_t zn = 0;            // compressed bytes, then the joined piece's length
  uint32_t adler = 1;       // of the filtered bytes
  uint32_t crc = 0;         // of the piece as written
  bool ok = false;
  bool nomemory = false;
  ~strip() { libdeflate_free_compressor(compressor); }
};

// Where a raw deflate stream's final block starts and where it ends, in bits from its start.
bool finalblock(const uint8_t* z, size_t n, uint64_t& header, uint64_t& end) {
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return false;
  s.next_in = const_cast<Bytef*>(z);
  s.avail_in = uInt(n);
  uint8_t sink[1 << 15];
  uint64_t start = 0;
  bool found = false;
  for (;;) {
    s.next_out = sink;
    s.avail_out = sizeof sink;
    uInt before = s.avail_in, room = s.avail_out;
    int r = inflate(&s, Z_BLOCK);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) break;
    if (s.data_type & 128) {  // just after a block: fewer than 8 bits of the last byte unused
      uint64_t pos = uint64_t(n - s.avail_in) * 8 - uint64_t(s.data_type & 7);
      if (s.data_type & 64) {
        header = start, end = pos, found = true;
        break;
      }
      start = pos;
    }
    if (r == Z_STREAM_END || (s.avail_in == before && s.avail_out == room)) break;
  }
  inflateEnd(&s);
  return found;
}

// Which deflate a level uses. libdeflate writes smaller files than zlib at the low levels and is
// several times faster at all. From level 6 on neither always wins: libdeflate (one level up)
// on text and flat windows, zlib with libpng's own settings (the strategy for filtered rows) on
// grainy, photo-like parts. There libdeflate compresses every strip, and zlib too (at level 6
// only where a probe, the strip's first 128 KB by both, finds zlib ahead; from 7 on always, as
// the probe misjudged desktop strips there); the smaller piece is kept. zlib's try is primed
// with the end of the strip above as its dictionary, so that its matches reach across strips as
// in one stream.
bool zlibfor(int level) { return level >= 6; }
int libdeflatelevel(int level) { return level >= 6 ? std::min(level + 1, 9) : level; }

// The libdeflate piece of a strip in st.z: all but the last get their final-block bit cleared and
// an empty stored block after them, so that the next piece follows at a byte boundary.
bool libdeflatestrip(strip& st, size_t dict, bool last) {
  st.zn = libdeflate_deflate_compress(st.compressor, st.filtered.data() + dict, st.filtered.size() - dict,
                                      st.z.data(), st.z.size() - 6);
  if (!st.zn) return false;
  if (last) return true;
  uint64_t header = 0, end = 0;
  if (!finalblock(st.z.data(), st.zn, header, end) || (end + 7) / 8 != st.zn) return false;
  st.z[header >> 3] &= uint8_t(~(1u << (header & 7)));
  // The stored block's 3 header bits after the end, then to the byte boundary, LEN 0, NLEN ~0.
  if (end % 8 == 0 || 8 - end % 8 < 3) st.z[st.zn++] = 0;
  for (uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) st.z[st.zn++] = b;
  return true;
}

// How much of a strip zlib and libdeflate both compress first, at level 6, to see whether zlib's
// try is worth finishing.
constexpr size_t PROBE = size_t(1) << 17;

// libdeflate's size for the strip's first PROBE bytes; 0 where there is no probe to make: the
// strip is small, the level is above 6 (from 7 on zlib always tries, as the probe misjudged
// desktop strips there) or the memory is not there.
size_t libdeflateprobe(strip& st, size_t dict, int level) {
  if (level > 6 || st.filtered.size() - dict <= 2 * PROBE) return 0;
  bytes out;
  if (!take(out, libdeflate_deflate_compress_bound(st.compressor, PROBE))) return 0;
  return libdeflate_deflate_compress(st.compressor, st.filtered.data() + dict, PROBE, out.data(), out.size());
}

// Raw deflate of the strip's rows through zlib into st.z2, ending on a sync flush unless it is the
// last; its length, or 0 on failure or where, `beat` given, zlib's first PROBE bytes (ended by a
// sync flush of their own) came out no smaller than that.
size_t zlibstrip(strip& st, size_t dict, int level, bool last, size_t beat) {
  z_stream s{};
  if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) return 0;
  size_t skip = dict > 32768 ? dict - 32768 : 0;
  if (dict && deflateSetDictionary(&s, st.filtered.data() + skip, uInt(dict - skip)) != Z_OK) {
    deflateEnd(&s);
    return 0;
  }
  const uint8_t* in = st.filtered.data() + dict;
  size_t left = st.filtered.size() - dict;
  size_t room = std::min<size_t>(st.z2.size(), 0x7FFFFFFF);
  s.next_out = st.z2.data();
  s.avail_out = uInt(room);
  int r = Z_OK;
  while (r == Z_OK) {
    bool probing = beat && s.total_in == 0;
    uInt n = uInt(std::min<size_t>(left, probing ? PROBE : size_t(1) << 30));
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = n;
    bool end = n == left;
    r = deflate(&s, end ? (last ? Z_FINISH : Z_SYNC_FLUSH) : probing ? Z_SYNC_FLUSH : Z_NO_FLUSH);
    in += n - s.avail_in;
    left -= n - s.avail_in;
    if (end && (last ? r == Z_STREAM_END : (r == Z_OK && s.avail_out > 0 && left == 0))) break;
    if (r != Z_OK || s.avail_out == 0 || s.avail_in != 0) r = Z_BUF_ERROR;
    if (probing && r == Z_OK && room - s.avail_out >= beat) r = Z_BUF_ERROR;
  }
  size_t n = (r == Z_OK || r == Z_STREAM_END) ? room - s.avail_out : 0;
  deflateEnd(&s);
  return n;
}

// Filters rows y0..y1-1 (the row above y0 as the previous one; for zlib also the dictionary
// rows before them) and compresses them; every strip but the last is made ready to be followed
// by another.
void runstrip(strip& st, const uint32_t* px, uint32_t w, int level, bool last) {
  size_t stride = size_t(w) * 4;
  // Each strip takes its memory on its own thread: the pages are first touched there, in parallel.
  uint64_t n = (uint64_t(stride) + 1) * (st.y1 - st.d0);
  bool room = take(st.filtered, n) && take(st.z, st.bound) && (!zlibfor(level) || take(st.z2, st.bound));
  if (room) {
    try {
      st.rows.assign(2 * (stride + PAD), 0);
    } catch (const std::bad_alloc&) {
      room = false;
    }
  }
  if (room) room = (st.compressor = libdeflate_alloc_compressor(libdeflatelevel(level))) != nullptr;
  if (!room) {
    st.nomemory = true;
    return;
  }
  uint8_t* prev = st.rows.data() + PAD;
  uint8_t* cur = prev + stride + PAD;
  if (st.d0 > 0) rowbytes(px + size_t(st.d0 - 1) * w, w, true, prev);
  for (uint32_t y = st.d0; y < st.y1; y++) {
    rowbytes(px + size_t(y) * w, w, true, cur);
    uint8_t* dst = st.filtered.data() + size_t(y - st.d0) * (stride + 1);
    if (level == 0) {
      dst[0] = 0;
      std::memcpy(dst + 1, cur, stride);
    } else {
      dst[0] = uint8_t(filterbest(cur, prev, stride, dst + 1));
    }
    std::swap(cur, prev);
  }
  size_t dict = size_t(st.y0 - st.d0) * (stride + 1);
  st.adler = libdeflate_adler32(1, st.filtered.data() + dict, st.filtered.size() - dict);
  if (!libdeflatestrip(st, dict, last)) return;
  if (zlibfor(level)) {
    size_t zn = zlibstrip(st, dict, level, last, libdeflateprobe(st, dict, level));
    if (zn && zn < st.zn) {
      st.z.swap(st.z2);
      st.zn = zn;
    }
  }
  st.crc = uint32_t(crc32(0, st.z.data(), uInt(st.zn)));
  st.ok = true;
  // Only the piece is kept for the joining.
  st.filtered = bytes();
  st.z2 = bytes();
  std::vector<uint8_t>().swap(st.rows);
  libdeflate_free_compressor(st.compressor);
  st.compressor = nullptr;
}

void putchunk(std::vector<uint8_t>& o, const char* type, const uint8_t* data, size_t n) {
  put32(o, uint32_t(n));
  size_t start = o.size();
  o.insert(o.end(), type, type + 4);
  if (n) o.insert(o.end(), data, data + n);
  put32(o, uint32_t(crc32(0, o.data() + start, uInt(n + 4))));
}

}  // namespace

encodeerror encodepnglibpng(const uint32_t* px, uint32_t w, uint32_t h, int level, std::vector<uint8_t>& out) {
  out.clear();
  if (!px || !w || !h || w > maxside || h > maxside || level < 0 || level > 9) return encodeerror::badsize;
  std::vector<uint8_t> row;
  if (!reserve(out, uint64_t(w) * 4 * h / 2 + 1024)) return encodeerror::nomemory;
  try {
    row.resize(size_t(w) * 4);
  } catch (const std::bad_alloc&) {
    return encodeerror::nomemory;
  }
  encodeerror e = pngrun(px, w, h, level, row.data(), out);
  if (e != encodeerror::none) out.clear();
  return e;
}

encodeerror encodepngstrips(const uint32_t* px, uint32_t w, uint32_t h, int level, unsigned strips,
                            std::vector<uint8_t>& out) {
  out.clear();
  if (!px || !w || !h || w > maxside || h > maxside || level < 0 || level > 9) return encodeerror::badsize;
  size_t stride = size_t(w) * 4;
  uint64_t filteredsize = (uint64_t(stride) + 1) * h;
  unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), MAX_THREADS));
  if (strips == 0) {  // a whole number of strips for each thread, where there are enough for all
    uint64_t n = std::max<uint64_t>(filteredsize / STRIP_BYTES, 1);
    strips = unsigned(n < cores ? n : cores * std::min<uint64_t>(n / cores, STRIPS_PER_THREAD));
  }
  strips = std::max(1u, std::min(strips, h));
  uint32_t per = (h + strips - 1) / strips;
  strips = (h + per - 1) / per;
  std::unique_ptr<strip[]> parts;
  try {
    parts.reset(new strip[strips]);
  } catch (const std::bad_alloc&) {
    return encodeerror::nomemory;
  }
  for (unsigned i = 0; i < strips; i++) {
    strip& s = parts[i];
    s.y0 = i * per;
    s.y1 = std::min(h, s.y0 + per);
    s.d0 = s.y0;
    if (zlibfor(level))  // rows enough for a 32 KB dictionary
      s.d0 = s.y0 - std::min<uint32_t>(s.y0, uint32_t((32768 + stride) / (stride + 1)));
    uint64_t n = (uint64_t(stride) + 1) * (s.y1 - s.d0);
    if (n > maxoutput) return encodeerror::nomemory;
    // libdeflate's bound for any of its compressors, and zlib's with a sync flush's few bytes.
    s.bound = std::max<uint64_t>(libdeflate_deflate_compress_bound(nullptr, size_t(n)),
                                 compressBound(uLong(std::min<uint64_t>(n, 0xFFFFFFFF))) + n / 1024) + 64;
  }
  // The strips are taken in turn by up to one thread per core, this one among them.
  std::atomic<unsigned> next{0};
  auto work = [&] {
    for (unsigned i; (i = next.fetch_add(1)) < strips;) runstrip(parts[i], px, w, level, i + 1 == strips);
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < std::min(strips, cores); i++) {
    try {
      threads.emplace_back(work);
    } catch (...) {  // no more threads to be had: those there do the rest
      break;
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  for (unsigned i = 0; i < strips; i++)
    if (parts[i].nomemory) return encodeerror::nomemory;
  uint64_t total = 2 + 4;
  uint32_t adler = 1;
  for (unsigned i = 0; i < strips; i++) {
    const strip& s = parts[i];
    if (!s.ok) return encodeerror::codec;
    total += s.zn;
    size_t rowsbytes = size_t(s.y1 - s.y0) * (stride + 1);
    adler = uint32_t(adler32_combine(adler, s.adler, z_off_t(rowsbytes)));
  }
  if (total > 0x7FFFFFFF) return encodeerror::codec;
  if (!reserve(out, total + 64)) return encodeerror::nomemory;
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), signature, signature + 8);
  uint8_t ihdr[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                      uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                      8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  putchunk(out, "IHDR", ihdr, 13);
  // IDAT: the zlib header (deflate, 32 KB window, the level's class), the pieces, the Adler-32.
  put32(out, uint32_t(total));
  size_t typeat = out.size();
  const uint8_t head[6] = {'I', 'D', 'A', 'T', 0x78, uint8_t(level <= 1 ? 0x01 : level <= 5 ? 0x5E : level == 6 ? 0x9C : 0xDA)};
  out.insert(out.end(), head, head + 6);
  uint32_t crc = uint32_t(crc32(0, out.data() + typeat, 6));
  for (unsigned i = 0; i < strips; i++) {
    const strip& s = parts[i];
    out.insert(out.end(), s.z.data(), s.z.data() + s.zn);
    crc = uint32_t(crc32_combine(crc, s.crc, z_off_t(s.zn)));
  }
  size_t tailat = out.size();
  put32(out, adler);
  crc = uint32_t(crc32(crc, out.data() + tailat, 4));
  put32(out, crc);
  putchunk(out, "IEND", nullptr, 0);
  return encodeerror::none;
}

encodeerror encodepnglibdeflate(const uint32_t* px, uint32_t w, uint32_t h, int level, std::vector<uint8_t>& out) {
  return encodepngstrips(px, w, h, level, 1, out);
}

namespace encutil {

// Our writer in strips. On the headless desktop shot (1920 x 1080) against libpng with its
// adaptive filters: files of 0.77x libpng's size at level 1, 0.97x at 6 and 0.99x at 9, where
// libdeflate alone in one stream was smaller only at level 1 (1.02x at 6, 1.04x at 9). Time: the
// strips spread the work over up to 16 threads, each strip taking its own memory; on a 15-core machine
// 0.06x of libpng's time at level 1, 0.11x at 6 and 0.12x at 9, though their CPU time together is
// about libpng's at 9 (see bench/png.cpp, which prints the load with its figures).
encodeerror encodepng(const uint32_t* px, uint32_t w, uint32_t h, int level, std::vector<uint8_t>& out) {
  return encodepngstrips(px, w, h, level, 0, out);
}

}  // namespace encutil

}  // namespace platform
