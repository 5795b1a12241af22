// Draw modes as operators over an area of ARGB pixels, applied through the stroke mask, the
// erasing and grabbing through the mask, and the small ARGB helpers of the brush operations.
//
// A draw mode runs on a copy of the layer's area: pixel modes (colour, tint, darken, brighten,
// grey, negative, grain) are one operator over a span; area modes (blur, mosaic, flip) work on
// the whole copy. The copy is then laid back over the layer through the mask: a mask byte m
// scales the copy's alpha to m x alpha / 255 (untouched where m is 0xFF, the fast path; skipped
// where m is 0), and the result is composited at opacity 255 with the blend that has always been
// used (its colour step divides by 256, so an opaque colour over an opaque pixel comes out at
// 255/256 of its value). A tool never knows the mode; adding a mode touches no tool.
//
// Clipping: cliptolayer() cuts a canvas box to a layer on every side (a layer smaller than the
// box, or placed inside it, is never read past its bitmap). Settings that divide or loop are
// clamped: mosaic size at least 1, blur radius 0..BOXBLUR_MAXRADIUS (0 leaves the copy as it is),
// grain 0..255. The grain noise comes from the generator given with the settings (one per canvas).
// Failures: none raised; std::bad_alloc from the scratch copies reaches the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/exec/types.h"

// A small uniform generator (xorshift); the canvas holds one, so editors never share it.
struct grainrandom {
  uint32_t state = 0x2545F491u;
  uint32_t next() {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return state = x ? x : 0x2545F491u;
  }
};

struct drawmodeparams {
  LONG drawmode;
  uint32_t colour;  // the commit colour (the draw mode's preview colour)
  LONG darken, brighten;
  LONG mosaicsize;
  bool keepalpha;
  LONG blurradius;
  LONG grain;
  grainrandom* random;  // the canvas's generator; NULL: a fresh one
};

// The operation of the draw mode on the whole area (rows modulo pixels apart). Modes 13 and 14
// (the erasing ones) and unknown modes leave the area as it is.
void drawmodeop(uint32_t* area, LONG modulo, LONG width, LONG height, const drawmodeparams& p);

// Runs the operation on a copy of the area and lays it back through the mask (rows maskmodulo
// bytes apart).
void applydrawmodearea(uint32_t* area, LONG modulo, LONG width, LONG height, const UBYTE* mask, LONG maskmodulo,
                       const drawmodeparams& p);

// Lays src over dst through the mask as above (the blend-back step on its own).
void maskblend(const uint32_t* src, LONG srcmodulo, uint32_t* dst, LONG dstmodulo, LONG width, LONG height,
               const UBYTE* mask, LONG maskmodulo);

// A canvas box (x, y, width, height) cut to a layer at (layerx, layery) of layerwidth x
// layerheight: the layer rectangle (*lx, *ly, *w, *h) and the canvas position of its first pixel
// (*cx, *cy, where the mask is read). False when nothing is left.
bool cliptolayer(LONG x, LONG y, LONG width, LONG height, LONG layerx, LONG layery, LONG layerwidth,
                 LONG layerheight, LONG* lx, LONG* ly, LONG* w, LONG* h, LONG* cx, LONG* cy);

// Erasing: every pixel with mask m and alpha A both non-zero gets A := (255 - m) x A / 255.
void erasethroughmask(uint32_t* area, LONG modulo, LONG width, LONG height, const UBYTE* mask, LONG maskmodulo);

// Grabbing: dst := src where the mask is set, alpha weighted to (A x m / 255) x opacity / 255;
// 0x00000000 where m or A is 0.
void maskcopy(uint32_t* dst, LONG dstmodulo, const uint32_t* src, LONG srcmodulo, LONG width, LONG height,
              const UBYTE* mask, LONG maskmodulo, LONG opacity);

// The span operators of the pixel modes and the area ones, for tests and the brush operations.
void mosaicarea(uint32_t* area, LONG modulo, LONG width, LONG height, LONG size, bool keepalpha);
void grainspan(uint32_t* span, LONG n, LONG grain, grainrandom& random);

// ---- ARGB helpers of the brush operations (packed buffers, rows modulo or width pixels) -----
// The inclusive box of the pixels whose ARGB value is not 0: returns (x, y) and writes the box's
// width and height back; an empty picture gives (-1, -1) and 0 x 0. Content one pixel wide or
// high is a box of width or height 1.
void autocropbox(const uint32_t* pixels, LONG* width, LONG* height, LONG* x, LONG* y);
void filllongs(uint32_t* buffer, LONG width, LONG height, uint32_t value);
// filter below 0: nearest neighbour over the whole source; otherwise the filtered resampler.
// Modulos in bytes. False when the scaler refused.
bool scaleargb(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth, LONG sourceheight,
               uint32_t* destination, LONG destmodulo, LONG destwidth, LONG destheight, LONG filter);
void mirrorrows(uint32_t* buffer, LONG modulo, LONG width, LONG height);  // modulo in bytes
void fliprows(uint32_t* buffer, LONG modulo, LONG width, LONG height);
void outlinebrush(uint32_t* pixels, LONG width, LONG height);
