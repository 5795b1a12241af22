// Filtered, separable resampling of 4-byte ARGB or 1-byte pixels with seven kernels
// (0 box, 1 triangle, 2 Mitchell, 3 Catmull-Rom, 4 Lanczos3, 5 cubic B-spline, 6 Blackman;
// any other number is the box).
//
// Each axis is driven by a contribution table (source range and normalised weights for every
// destination position). Tables are the costly part and can be shared through a
// resamplecache: the opening's global block holds one for its whole life; initscalecache
// fills it with a table list, freescalecache empties it again (the editor does both). Every
// access is made under the cache's lock, and tables are reference counted, so a table in use
// by a pass outlives its eviction and freescalecache; a pass while no list exists builds its
// own tables. The resamplecache record itself must outlive every call that is given it.
//
// Arithmetic (straight alpha, no premultiplication): per channel the accumulator starts at
// 0.5 and adds weight x value in double precision; a 4-byte source pixel with alpha 0 adds
// nothing; a pixel whose alpha accumulator is not above 0.5 is 0; otherwise each channel is
// its accumulator truncated and clamped to 0..255.
//
// Failures return NULL and leave the destination untouched: NULL pointers, lengths outside
// 1..32767, a table or the temporary buffer that cannot be allocated.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/exec/types.h"

struct scalecachenode;

struct resamplecache {
  std::mutex lock;                   // guards every field below
  bool live = false;                 // between initscalecache and freescalecache
  LONG capacity = 0;                 // 1..4096 while live
  LONG count = 0;                    // tables held
  scalecachenode* head = nullptr;    // most recently inserted first
  uint64_t hits = 0, builds = 0;     // lookups answered from the list, tables built for it
};

// Creates the table list with room for n tables (n clamped to 1..4096); does nothing while
// one exists. Returns FALSE only when cache is NULL.
BOOL initscalecache(resamplecache* cache, LONG n);

// Releases every cached table (tables still used by a pass go when that pass ends) and
// forgets the list; later passes build uncached tables until initscalecache runs again.
void freescalecache(resamplecache* cache);

// 4-byte pixels (native 0xAARRGGBB words). Modulos are in bytes; (sx, sy) is the top-left
// source pixel, destination the top-left destination pixel. Returns destination or NULL.
uint32_t* resample32(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth,
                     LONG sourceheight, uint32_t* destination, LONG destmodulo, LONG destwidth,
                     LONG destheight, LONG kernel, resamplecache* cache);

// The same for 1-byte pixels.
UBYTE* resample8(const UBYTE* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth,
                 LONG sourceheight, UBYTE* destination, LONG destmodulo, LONG destwidth,
                 LONG destheight, LONG kernel, resamplecache* cache);

// ---- the pieces below are for the resampler's own tests and benchmarks ----

struct contribentry {
  const double* weights;
  LONG first;  // first source index
  LONG end;    // one past the last source index
};

struct contribtable {
  contribentry* entries;  // count entries
  LONG taps;              // room for weights in each entry
  LONG count;             // the destination length
  LONG refs;              // users: the cache list and every pass holding it (cache lock)
};

struct filterrec {
  LONG kind;
  double support;
  double (*function)(const filterrec* f, double x);
  double p0, p2, p3, q0, q1, q2, q3;  // Mitchell coefficients (kind 2 only)
};

void setupfilter(filterrec* f, LONG kernel);

// A new table for (destination length, source length), one reference; NULL on failure.
contribtable* makecontrib(const filterrec* f, LONG destlength, LONG sourcelength);

// The table for the key, from the cache when it has a list (building and inserting it on a
// miss) or newly built. The caller holds one reference and gives it back with releasecontrib.
contribtable* getcontrib(resamplecache* cache, const filterrec* f, LONG destlength, LONG sourcelength);
void releasecontrib(resamplecache* cache, contribtable* table);

namespace imaging {
// resample32 on the portable code path, whatever vector units the machine has; the SIMD
// paths must match it bit for bit.
uint32_t* resample32portable(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth,
                             LONG sourceheight, uint32_t* destination, LONG destmodulo, LONG destwidth,
                             LONG destheight, LONG kernel, resamplecache* cache);
}  // namespace imaging
