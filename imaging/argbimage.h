// The ARGB picture record and its basic operations.
//
// A pixel is a native uint32_t 0xAARRGGBB with straight (not premultiplied) alpha; rows are
// packed (width pixels, width x 4 bytes). A buffer made here holds (width + 1) x (height + 1)
// pixels cleared to 0, so code may touch one pixel past the last row's end.
//
// Limits and failures: sizes outside 1..32767 give a record without pixels (the fields are
// 16-bit); buffer sizes are computed in 64 bits. Allocation failures raise nothing: newimage
// returns NULL only when the record itself cannot be had, otherwise a record whose `pixels`
// is NULL, which every operation here treats as an empty picture. No state, no locks: any
// task may call these; the filtered scalers share the caller's resampler table cache.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

struct BitMap;         // graphics library bitmap
struct resamplecache;  // the resampler's shared table cache (imaging/resample.h)

struct argbimage {
  uint32_t* pixels;       // (width + 1) x (height + 1) pixels, or NULL
  int16_t width;
  int16_t height;
  int16_t translucent;    // -1 when some pixel has alpha below 255 (set by the picture loader)
  int16_t transparent;    // -1 when some pixel has alpha 0 (set by the picture loader)
  int16_t depth;          // bits per pixel, always 32
  struct BitMap* bitmap;  // optional; freed with the picture through the graphics library
};

// Kernel numbers of the filtered scalers; numbers outside 0..6 are clamped.
enum {
  KERNEL_BOX = 0,
  KERNEL_TRIANGLE = 1,
  KERNEL_MITCHELL = 2,
  KERNEL_CATMULLROM = 3,
  KERNEL_LANCZOS3 = 4,
  KERNEL_BSPLINE = 5,
  KERNEL_BLACKMAN = 6,
};

// A cleared record with width, height and depth 32; pixels only for sizes in 1..32767.
argbimage* newimage(LONG width, LONG height);

// Replaces the buffer (old contents are lost) by a cleared one of the new size; NULL pixels
// when the size is out of range or the allocation fails. Returns image (NULL is accepted).
argbimage* allocimagepixels(argbimage* image, LONG width, LONG height);

// A new picture holding the rectangle at (x, y), clipped to the source on every side (a
// negative x or y clips the left or top). NULL only when the record cannot be had; a
// source without pixels or an empty rectangle gives a record without pixels.
argbimage* cropimage(const argbimage* source, LONG x, LONG y, LONG width, LONG height);

// Copies (not blends) the whole source into the destination at (x, y), clipped on every
// side. Nothing happens when either picture has no pixels.
void pasteimage(argbimage* destination, const argbimage* source, LONG x, LONG y);

// Nearest-neighbour scale between packed raw buffers with 16.16 steps, sampling from (0, 0)
// with no centre offset. Sizes outside 1..32767 do nothing.
void scalenearest(const uint32_t* source, uint32_t* destination, LONG sourcewidth, LONG sourceheight,
                  LONG destwidth, LONG destheight);

// Filtered scale of the sourcewidth x sourceheight rectangle at (sx, sy) of a raw buffer into
// the destwidth x destheight rectangle at (dx, dy); modulos in bytes. cache may be NULL (tables
// are then built for the call). Returns the destination rectangle's top-left pixel, or NULL on
// failure (see imaging/resample.h; a negative dx or dy is refused).
uint32_t* scalerect(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth,
                    LONG sourceheight, uint32_t* destination, LONG dx, LONG dy, LONG destmodulo,
                    LONG destwidth, LONG destheight, LONG kernel, resamplecache* cache);

// Filtered scale of a whole picture into destination, which is given a width x height buffer
// first when it has none or one of another size. Returns destination, or NULL on failure
// (NULL pictures, sizes out of range, no memory).
argbimage* scaleimage(const argbimage* source, argbimage* destination, LONG width, LONG height,
                      LONG kernel, resamplecache* cache);

// Frees the pixels, the bitmap and the record; NULL does nothing.
void freepicture(argbimage* image);
