// Brushes through the clipboard: an image clip of width x height native ARGB pixels on unit 0.
//
// copybrushtoclip writes any brush's picture (the caller decides which kinds it offers);
// pastebrushfromclip reads the current clip back as a new picture brush after checking it: an
// image clip, format ARGB, 0 < width and height <= 32767 and exactly width x height x 4 bytes.
// Both fail (FALSE / NULL) without the clipboard library, or when memory runs out.
#pragma once

#include "editor/canvas/brush.h"
#include "platform/exec/types.h"

BOOL copybrushtoclip(const brushrecord* brush);
// A new picture brush (kind 6, size 0) with its thumbnail and label, or NULL.
brushrecord* pastebrushfromclip();
