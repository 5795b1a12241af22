// The watermark's and the overlay text's placement, and the overlay text itself.
//
// placeinpicture gives the top-left corner of a w x h box in a W x H picture for a position of
// the 3 x 3 grid (0 top left .. 8 bottom right, row-major; clamped to 0..8), halves truncated
// toward zero; a box larger than the picture gets a negative corner (the drawing clips).
// percentlevel turns an opacity percentage into 0..255 (the percentage clamped to 0..100).
//
// drawoverlaytext expands the job's overlay template (grab/textvars.h), renders it with the
// overlay font (the default font when it does not open) as a white coverage mask, at most 255
// lines, and paints it into the picture at the job's position and opacity, with the effect
// first: 1 outline (the mask at the nine offsets around, the box grown by 2), 2 shadow (four
// offsets to the lower right, grown by 1), 3 a box of the effect colour (made opaque) under the
// block. The effect amount above 0 grows the box. Failures are silent: no text.
#pragma once

#include <cstdint>

#include "grab/grabjob.h"
#include "grab/grabtime.h"
#include "platform/exec/types.h"

constexpr LONG OVERLAYMAXLINES = 255;

void placeinpicture(LONG position, LONG W, LONG H, LONG w, LONG h, LONG* x, LONG* y);
LONG percentlevel(LONG percent);

void drawoverlaytext(const grabjob* job, uint32_t* pixels, CONST_STRPTR drawer, CONST_STRPTR filename,
                     const grabtimes* t, LONG width, LONG height);
