// Brush constructors: the generated brushes, picture brushes, copies, thumbnails and the 35
// built-in brushes every editor makes.
//
// Every constructor returns NULL when memory runs out and frees what it had made; sizes are
// checked in 64 bits and refused outside 1..EDITORSIZEMAX. Pixels (one row and one column more
// than the picture, like every argbimage buffer), records and thumbnails come from the imaging
// allocator and are freed together by `freebrush`, which also frees the `next` chain. A
// brush's label shows its thumbnail by address, so the thumbnail must outlive the label's use.
// `defaultbrush` (editor/canvas/brush.h) is never passed to freebrush.
#pragma once

#include "editor/canvas/brush.h"
#include "platform/exec/types.h"

constexpr int BUILTINBRUSHCOUNT = 35;
constexpr int BUILTINBRUSHSLOTS = 60;  // the editor's array: 35 brushes, then NULL entries
constexpr LONG THUMBNAILSIZE = 16;

// A brush that takes over pixels ((width + 1) x (height + 1) words from the imaging allocator),
// or, with pixels NULL, gets a cleared buffer of that size. Handle at the centre, empty label,
// no thumbnail.
brushrecord* newbrush(LONG width, LONG height, LONG size, LONG kind, uint32_t* pixels);
void freebrush(brushrecord* brush);

// The generated pictures alone ((n + 1) x (n + 1) words, d = 2r + 1 for the round one).
uint32_t* squarepixels(LONG n);
uint32_t* roundpixels(LONG r);
uint32_t* linepixels(LONG n, LONG variant);  // variant bit 0: "/", bit 1: "\"

// Generated brushes with their 16 x 16 thumbnail and label.
brushrecord* squarebrush(LONG n);
brushrecord* roundbrush(LONG r);
brushrecord* linebrush(LONG n, LONG variant, LONG kind);
// The brush of `kind` at `size` (1 round, 2 square, 3 X, 4 "/", 5 "\"); NULL for other kinds.
brushrecord* generatedbrush(LONG kind, LONG size);

// A picture brush from a copy of width x height pixels (rows width x 4 bytes apart), or cleared
// when pixels is NULL; with thumbnail and label.
brushrecord* pixelbrush(const uint32_t* pixels, LONG width, LONG height, LONG size, LONG kind);
// A deep copy with its handle at the centre again.
brushrecord* clonebrush(const brushrecord* brush);

// A thumbnail of at most maxwidth x maxheight pixels (box filtered when shrunk; every side at
// least 1 pixel, whatever the aspect ratio). NULL without memory or for an empty picture.
brushthumbrecord* brushthumb(const uint32_t* pixels, LONG width, LONG height, LONG maxwidth, LONG maxheight);
void freebrushthumb(brushthumbrecord* thumb);
// The label "\ec\eA[%08.8lx]" of the thumbnail's address; empty without a thumbnail.
void setbrushlabel(brushrecord* brush);
// Remakes the thumbnail and the label from the brush's pixels (after they changed).
void rethumbbrush(brushrecord* brush);

// The built-in brushes into slots (BUILTINBRUSHSLOTS entries, the ones after the 35th NULL).
// FALSE when one cannot be made (the ones made are freed again and every slot is NULL).
BOOL makebuiltinbrushes(brushrecord** slots);
void freebuiltinbrushes(brushrecord** slots);
// The nine built-ins of the main window's quick palette, by index.
extern const LONG quickpalettebrushes[9];
