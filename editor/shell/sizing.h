// The editor's small arithmetic: brush sizes, pattern stretching, font sizes and presets.
//
// Plain functions over values, shared by the event hook, the brush operations and the tests.
// Sizes are computed in 64 bits and capped at EDITORSIZEMAX so that no result overflows a
// picture's dimension; no function allocates except `stretchpattern`, which returns NULL when
// its buffer cannot be had (the caller keeps its old pattern then).
#pragma once

#include "platform/exec/types.h"

// The largest brush or font size any editor computation yields.
constexpr LONG EDITORSIZEMAX = 32767;
// The largest stretched line pattern: as many steps as the longest outline of the largest
// picture can walk (its width plus height), so a stretched index always fits the canvas's range.
constexpr LONG PATTERNSTRETCHMAX = 65536;

// (width, height) fitted to the brush's aspect ratio when keep is set: the larger of the two
// asks stays, the other follows the brush; without keep, or for an empty brush, as given.
void aspectfit(LONG brushwidth, LONG brushheight, LONG* width, LONG* height, BOOL keep);

// The percentage resize of one dimension: x * p / 100 for p >= 0, else x + x * p / 100
// (integer arithmetic, towards zero), capped to 0..EDITORSIZEMAX.
LONG percentsize(LONG x, LONG percent);

// The stamp spacing that a stretched pattern uses for a brush: (width + height) / 4 for a
// picture brush (kind 6), else the width; at least 1.
LONG patternscale(LONG kind, LONG width, LONG height);

// Each byte of the pattern becomes k bytes: the byte followed by k - 1 zeros when the next byte
// is 0 (or it is the last), else the byte k times. The result is allocated with AllocVec
// (free with FreeVec); *newlast is its last index. k is clamped so that the result holds at most
// PATTERNSTRETCHMAX bytes. NULL when bytes is NULL, last < 0 or memory runs out.
UBYTE* stretchpattern(const UBYTE* bytes, LONG last, LONG k, LONG* newlast);

// The font text "Name/size" with its size changed by step (at least 3, at most EDITORSIZEMAX;
// 8 when no number follows the slash) into out (capacity bytes, cut there).
void fontsizestep(CONST_STRPTR font, LONG step, STRPTR out, ULONG capacity);

// The quick size buttons' sizes for a brush kind: NULL for picture brushes (kind 6) and
// unknown kinds, else four sizes.
const LONG* quicksizes(LONG kind);

// Symmetry preset p (0..15): its copies and whether it mirrors; FALSE for other p.
BOOL symmetrypreset(LONG p, LONG* copies, BOOL* mirror);
