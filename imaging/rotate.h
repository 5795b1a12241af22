// Rotation of ARGB pixel buffers (native 0xAARRGGBB words, rows width pixels apart, packed).
//
// rotateargb turns a picture by any angle in degrees, positive clockwise on the screen: whole
// quarter turns are exact pixel moves, the rest (at most 45 degrees either way) is done by three
// shears (along x, along y, along x again), each moving whole rows or columns by a fractional
// offset, blending the fraction when interpolate is set. Area the turned picture does not cover
// gets the background colour. Without interpolation colours are kept exactly and every source
// pixel lands in the result once.
//
// Results are new buffers (the source is never changed) of newwidth x newheight pixels, freed
// with scratchfree. Failures give {NULL, 0, 0}: a NULL source, a side outside 1..32767, no
// memory. An angle that is not a finite number gives an unrotated copy; any finite angle is
// reduced exactly (fmod) into one turn first.
#pragma once

#include <cstdint>

#include "imaging/imagememory.h"
#include "platform/exec/types.h"

struct rotatedbuffer {
  uint32_t* pixels;
  LONG width;
  LONG height;
};

rotatedbuffer rotateargb(const uint32_t* source, LONG width, LONG height, double angle, uint32_t background,
                         BOOL interpolate);

// Exact turns: a quarter counter-clockwise (height x width), a half, three quarters (a quarter
// clockwise, height x width).
rotatedbuffer rotatequarter(const uint32_t* source, LONG width, LONG height);
rotatedbuffer rotatehalf(const uint32_t* source, LONG width, LONG height);
rotatedbuffer rotatethreequarter(const uint32_t* source, LONG width, LONG height);

// The three-shear turn by residual degrees counter-clockwise (meant for -45..45 and 315..360).
rotatedbuffer shearrotate(const uint32_t* source, LONG width, LONG height, double residual, uint32_t background,
                          BOOL interpolate);

// One shear step: shifts row (or column) index of the source by offset into the same row (or
// column) of the destination, whose other pixels of that line become the background; the aa
// forms also blend each pixel by fraction with its neighbour (the background at both ends).
// Writes only inside the destination; index outside either buffer does nothing.
void shearrow(double fraction, const uint32_t* source, LONG sourcewidth, LONG sourceheight, uint32_t* destination,
              LONG destwidth, LONG destheight, LONG index, LONG offset, uint32_t background);
void shearrowaa(double fraction, const uint32_t* source, LONG sourcewidth, LONG sourceheight, uint32_t* destination,
                LONG destwidth, LONG destheight, LONG index, LONG offset, uint32_t background);
void shearcolumn(double fraction, const uint32_t* source, LONG sourcewidth, LONG sourceheight, uint32_t* destination,
                 LONG destwidth, LONG destheight, LONG index, LONG offset, uint32_t background);
void shearcolumnaa(double fraction, const uint32_t* source, LONG sourcewidth, LONG sourceheight,
                   uint32_t* destination, LONG destwidth, LONG destheight, LONG index, LONG offset,
                   uint32_t background);
