// The save step's entry, as the grab modes call it (the save step itself lives beside it).
//
// savegrab turns a chosen region into a saved picture and returns a GRABRESULT_* code. source is
// the rastport to read x, y, width, height from, or, with sourceispixels, an ARGB buffer of
// (width + 1) x (height + 1) pixels (rows width x 4 bytes apart, from taskalloc) whose ownership
// passes to the step, which frees it before it returns. outpath receives the output path
// (GRABOUTPATHSIZE bytes). alphavalid: the pixels carry a meaningful alpha channel.
#pragma once

#include "grab/grabjob.h"
#include "platform/exec/types.h"

LONG savegrab(CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabjob* job, APTR source, LONG x, LONG y,
              LONG width, LONG height, STRPTR outpath, BOOL alphavalid, BOOL sourceispixels);
