// The resize step: the grab scaled to the person's target size.
//
// resizesize applies the mode rules (0 never, 1 down only, 2 up only, 3 both; which dimension
// drives the new size; keep aspect or not) and gives the new size, or FALSE when the picture
// stays as it is (mode 0, a target below 1, no rule applies, the same size, or a size beyond the
// imaging limit of 32767 either way, which is refused rather than cut). Sizes are computed in
// doubles and 64 bits, each at least 1.
//
// resizeimage scales into a new task-pooled buffer (nearest neighbour for interpolation 0, else
// the filtered resampler on the opening's shared table cache) and frees the old buffer; on any
// failure the picture is returned unchanged.
#pragma once

#include <cstdint>

#include "grab/grabjob.h"
#include "platform/exec/types.h"

constexpr LONG RESIZEMAXSIDE = 32767;

BOOL resizesize(const grabjob* job, LONG width, LONG height, LONG* newwidth, LONG* newheight);
// The resampler kernel of an interpolation setting; -1 for nearest neighbour.
LONG resizekernel(LONG interpolation);
uint32_t* resizeimage(const grabjob* job, uint32_t* pixels, LONG* width, LONG* height);
