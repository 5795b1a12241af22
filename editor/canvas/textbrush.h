// Text into a brush picture: lines of text in a disk font, aligned, coloured and faded, optionally
// drawn at double size and halved (anti-alias), optionally over a background layer that is a
// filled rectangle behind the text or a copy of the text (a shadow), grown by the boldness, scaled
// by the size, softened by a box or Gaussian blur and moved off the text in a direction.
//
// texttobrush() takes the Text Creation window's settings as one record (the editor fills it from
// its gadgets) and returns a new picture, or NULL when nothing was rendered. Its pixels are an
// argbimage buffer from the imaging allocator, so the editor hands them to its brush constructor
// (kind image, size 0) and frees only the record. Limits: the text is cut at 2499 characters and 255
// lines, the font text at 255 characters; the font size is clamped to 1..TEXTBRUSH_MAXFONTSIZE
// (it is doubled for anti-aliasing); smoothness 0..12, boldness 0..10, size 30..300 percent,
// distance 0..its maximum (at least 1); every picture size is at least 1 and at most 32767.
// An empty text (nothing but line breaks), or one that halves to nothing, gives NULL quietly;
// a font that cannot be opened gives NULL; a buffer that cannot be had gives NULL with a debug
// line and a beep, except the shadow's scaled mask, whose loss only leaves the shadow out.
//
// colourisemask, blendalphamask and spreadalpha are the three small ARGB routines of the
// renderer (spreadalpha also grows brushes); modulos are in bytes and the rectangles are the
// caller's to keep inside the buffers.
//
// Runs on the calling task (the editor's); no state between calls.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

struct argbimage;

constexpr LONG TEXTBRUSH_MAXFONTSIZE = 500;

enum {
  TEXTALIGN_LEFT = 0,
  TEXTALIGN_CENTER = 1,
  TEXTALIGN_RIGHT = 2,
};

enum {
  TEXTBG_NONE = 0,
  TEXTBG_SMOOTHFILL = 1,
  TEXTBG_GAUSSFILL = 2,
  TEXTBG_SMOOTHSHADOW = 3,
  TEXTBG_GAUSSSHADOW = 4,
};

struct textbrushsettings {
  const char* text;        // lines separated by line feeds
  const char* font;        // "Name/size", or a name alone (size 8), or empty
  bool antialias;
  LONG align;              // TEXTALIGN_*
  uint32_t textcolour;     // RGB (alpha bits ignored)
  LONG textalpha;          // 0..255
  LONG mode;               // TEXTBG_*
  uint32_t background;     // RGB; the layer is always opaque before its alpha
  LONG backgroundalpha;    // 0..255
  LONG smoothness;         // 0..12
  LONG boldness;           // 0..10
  LONG size;               // percent, 30..300
  LONG direction;          // degrees, clockwise from straight up
  LONG distance;           // 0..distancemax
  LONG distancemax;        // the distance gadget's maximum (64 in the editor)
};

// preview: only the first 8 characters of the first line ("Preview" for an empty text).
argbimage* texttobrush(const textbrushsettings& settings, bool preview);

LONG colourisemask(const uint32_t* source, LONG sourcemodulo, uint32_t* destination, LONG destmodulo, LONG x, LONG y,
                   LONG width, LONG height, uint32_t rgb);
LONG blendalphamask(const uint32_t* source, LONG sourcemodulo, uint32_t* destination, LONG destmodulo, LONG x, LONG y,
                    LONG width, LONG height, uint32_t rgb);
LONG spreadalpha(const uint32_t* source, LONG sourcemodulo, uint32_t* destination, LONG destmodulo, LONG x, LONG y,
                 LONG width, LONG height, LONG n, uint32_t rgb);

// The font name and size of a font text (".font" appended when missing; size 8 without a slash).
void parsefonttext(const char* text, char* name, size_t namesize, LONG* size);
