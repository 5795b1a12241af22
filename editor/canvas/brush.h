// The brush record the canvas stamps and paints with, and the canvas's fallback brush.
//
// A `brushrecord` is an ARGB picture (native 0xAARRGGBB, straight alpha, rows width x 4 bytes
// apart, the buffer one row and one column larger like every argbimage buffer) with its handle,
// kind and generator size, and an optional 16 x 16 thumbnail in the layout of MUI's inline
// picture escape. Brushes belong to the editor (or to the palette entry that holds them); the
// canvas only points to them. The constructors, the generated brushes and the thumbnail maker are
// the editor's (editor/shell/); the canvas needs only the record and `defaultbrush`.
//
// `defaultbrush` is a constant 1 x 1 round brush of one opaque black pixel, handle 0, 0, size 1,
// empty label, no thumbnail: the canvas's brush when it is given none. It is never freed, and
// nothing may write to it (its pixels live in read-only storage).
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

constexpr LONG BRUSHKIND_ROUND = 1;
constexpr LONG BRUSHKIND_SQUARE = 2;
constexpr LONG BRUSHKIND_X = 3;
constexpr LONG BRUSHKIND_SLASH = 4;      // "/" diagonal
constexpr LONG BRUSHKIND_BACKSLASH = 5;  // "\" diagonal
constexpr LONG BRUSHKIND_IMAGE = 6;

constexpr int BRUSHLABELSIZE = 24;  // capacity of the label text (without its terminator)

// The thumbnail as the inline picture escape "\eA[%08.8lx]" reads it: width, height, two zero
// words, then width x height ARGB pixels.
struct brushthumbrecord {
  int32_t width;
  int32_t height;
  uint32_t zero[2];
  uint32_t pixels[1];  // width x height (the record is allocated to size)
};

struct brushrecord {
  char label[BRUSHLABELSIZE + 1];  // "\ec\eA[%08.8lx]" of the thumbnail's address, or empty
  int32_t width;
  int32_t height;
  int32_t handlex;  // width / 2
  int32_t handley;  // height / 2
  int32_t kind;     // BRUSHKIND_*
  int32_t size;     // radius (round), side (square, line kinds), 0 for image brushes
  uint32_t* pixels; // (width + 1) x (height + 1) words; owned
  brushthumbrecord* thumbnail;  // owned, or NULL
  brushrecord* next;            // a further brush owned by this one, or NULL
};

extern const brushrecord defaultbrush;
