/*
 * Creates, crops, pastes, scales and frees 32-bit pictures. Pixel buffers come from newpixels,
 * whose null result marks an empty picture; newimage and allocimagepixels both rely on it,
 * cropimage builds on newimage, and scaleimage resizes its destination through allocimagepixels.
 * Copying and nearest-neighbour scaling are done here, while the filtered scalers check their
 * arguments and hand the work to resample32.
 */
#include "imaging/argbimage.h"

#include <algorithm>
#include <cstring>

#include "imaging/imagememory.h"
#include "imaging/resample.h"
#include "platform/graphics/graphics.h"

using imaging::imagealloc;
using imaging::imagefree;

namespace {

// The largest int16_t, the type of the record's width and height; scalenearest also needs this
// bound for its 16.16 arithmetic.
constexpr LONG maxside = 32767;

bool validsize(LONG width, LONG height) { return width >= 1 && height >= 1 && width <= maxside && height <= maxside; }

uint32_t* newpixels(LONG width, LONG height) {
  if (!validsize(width, height)) return nullptr;
  // The spare column and row only enlarge the block; rows stay width pixels apart. At 32767 x
  // 32767 the size is 32768 x 32768 x 4 = 2^32, which no longer fits 32 bits.
  uint64_t bytes = (uint64_t(width) + 1) * (uint64_t(height) + 1) * 4;
  return static_cast<uint32_t*>(imagealloc(bytes, true, "AllocVec"));
}

}  // namespace

argbimage* newimage(LONG width, LONG height) {
  auto* image = static_cast<argbimage*>(imagealloc(sizeof(argbimage), true, "AllocVec"));
  if (!image) return nullptr;
  image->width = int16_t(width);
  image->height = int16_t(height);
  image->depth = 32;
  image->pixels = newpixels(width, height);
  return image;
}

argbimage* allocimagepixels(argbimage* image, LONG width, LONG height) {
  if (!image) return nullptr;
  // The old buffer goes before the new one is requested, so a failure leaves the picture without
  // pixels, not with its old contents.
  imagefree(image->pixels);
  image->pixels = newpixels(width, height);
  image->width = int16_t(width);
  image->height = int16_t(height);
  image->depth = 32;
  return image;
}

argbimage* cropimage(const argbimage* source, LONG x, LONG y, LONG width, LONG height) {
  if (!source) return nullptr;
  // Clip in 64 bits on every side; what is left may be empty.
  int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(x) + width, source->width);
  int64_t y1 = std::min<int64_t>(int64_t(y) + height, source->height);
  // With a source 10 wide, x = -3 and width = 8 give x0 = 0, x1 = 5 and w = 5. A rectangle wholly
  // outside would come out negative and is held at 0.
  LONG w = LONG(std::max<int64_t>(x1 - x0, 0)), h = LONG(std::max<int64_t>(y1 - y0, 0));
  if (!source->pixels) {
    // Size 0 yields a record without a buffer; the clipped size is filled in afterwards, as
    // newimage(w, h) would allocate pixels.
    argbimage* empty = newimage(0, 0);
    if (empty) {
      empty->width = int16_t(w);
      empty->height = int16_t(h);
    }
    return empty;
  }
  argbimage* crop = newimage(w, h);
  // An empty rectangle ends here too, because newpixels refuses a side of 0.
  if (!crop || !crop->pixels) return crop;
  for (LONG row = 0; row < h; row++)
    std::memcpy(crop->pixels + int64_t(row) * w, source->pixels + (y0 + row) * source->width + x0, size_t(w) * 4);
  return crop;
}

void pasteimage(argbimage* destination, const argbimage* source, LONG x, LONG y) {
  if (!destination || !source || !destination->pixels || !source->pixels) return;
  int64_t sx = 0, sy = 0, dx = x, dy = y;
  int64_t w = source->width, h = source->height;
  // What hangs over the left edge is skipped in the source: x = -3 with a source 10 wide gives sx
  // = 3, w = 7 and dx = 0.
  if (dx < 0) { sx = -dx; w += dx; dx = 0; }
  if (dy < 0) { sy = -dy; h += dy; dy = 0; }
  w = std::min<int64_t>(w, destination->width - dx);
  h = std::min<int64_t>(h, destination->height - dy);
  if (w <= 0 || h <= 0) return;
  for (int64_t row = 0; row < h; row++)
    std::memmove(destination->pixels + (dy + row) * destination->width + dx,
                 source->pixels + (sy + row) * source->width + sx, size_t(w) * 4);
}

void scalenearest(const uint32_t* source, uint32_t* destination, LONG sourcewidth, LONG sourceheight,
                  LONG destwidth, LONG destheight) {
  if (!source || !destination) return;
  if (!validsize(sourcewidth, sourceheight) || !validsize(destwidth, destheight)) return;
  // Below 32768 the 16.16 steps and their products stay inside 32 bits, as they always did.
  const int32_t stepx = int32_t((sourcewidth << 16) / destwidth);
  const int32_t stepy = int32_t((sourceheight << 16) / destheight);
  uint32_t* out = destination;
  for (LONG y = 0; y < destheight; y++) {
    // Steps are rounded down, so the last index stays inside the source. Scaling 2 pixels to 3
    // gives a step of 43690, and positions 0, 1 and 2 read source pixels 0, 0 and 1.
    const uint32_t* row = source + int64_t((y * stepy) >> 16) * sourcewidth;
    for (LONG x = 0; x < destwidth; x++) *out++ = row[(x * stepx) >> 16];
  }
}

uint32_t* scalerect(const uint32_t* source, LONG sx, LONG sy, LONG sourcemodulo, LONG sourcewidth, LONG sourceheight,
                    uint32_t* destination, LONG dx, LONG dy, LONG destmodulo, LONG destwidth, LONG destheight,
                    LONG kernel, resamplecache* cache) {
  if (!destination || dx < 0 || dy < 0) return nullptr;  // would lie before the buffer
  kernel = std::clamp<LONG>(kernel, 0, 6);
  // Computed in bytes, since destmodulo is a byte count and need not be a multiple of the pixel
  // size.
  auto* d = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(destination) + int64_t(dy) * destmodulo +
                                        int64_t(dx) * 4);
  return resample32(source, sx, sy, sourcemodulo, sourcewidth, sourceheight, d, destmodulo, destwidth, destheight,
                    kernel, cache);
}

argbimage* scaleimage(const argbimage* source, argbimage* destination, LONG width, LONG height, LONG kernel,
                      resamplecache* cache) {
  if (!source || !destination || !source->pixels || !validsize(width, height)) return nullptr;
  kernel = std::clamp<LONG>(kernel, 0, 6);
  // A buffer of the right size is reused; otherwise it is replaced, and pointers taken from the
  // old one become invalid.
  if (!destination->pixels || destination->width != width || destination->height != height)
    allocimagepixels(destination, width, height);
  if (!destination->pixels) return nullptr;
  if (!resample32(source->pixels, 0, 0, source->width * 4, source->width, source->height, destination->pixels,
                  width * 4, width, height, kernel, cache))
    return nullptr;
  return destination;
}

void freepicture(argbimage* image) {
  if (!image) return;
  imagefree(image->pixels);
  FreeBitMap(image->bitmap);  // NULL is harmless
  // The record goes last, since both frees above read its fields.
  imagefree(image);
}
