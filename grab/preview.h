// The editable preview, as the save step calls it: the grabbed picture opens in the editor (a MUI
// application of its own, run in the grab process) before the watermark and the overlay text.
//
// previewwindow(outpath, picture): the path field shows outpath (GRABOUTPATHSIZE bytes) and a
// save writes the field back into it. The preview takes over picture->pixels (a task-pooled
// (width + 1) x (height + 1) buffer). TRUE: save picture->pixels (a new task-pooled buffer, or
// NULL when it could not be had: the step then reports GRABRESULT_NOGFXMEM) of picture->width x
// picture->height; FALSE: the person cancelled, picture->pixels is NULL. When the editor cannot
// be built at all the picture comes back unchanged with TRUE. Ctrl-C cancels; Ctrl-D plays the iris.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

struct previewpicture {
  uint32_t* pixels;
  LONG width;
  LONG height;
  LONG alpha;  // not used by the preview
};

BOOL previewwindow(STRPTR outpath, previewpicture* picture);
