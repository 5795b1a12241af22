// The rasteriser: the polygon list turned into coverage in the stroke mask (one byte per canvas
// pixel, rows mask width bytes apart), and the brush stamped along outlines, into the mask, into
// an ARGB buffer with the brush's own pixels, or as a coloured preview.
//
// Filled records go through the even-odd polygon filler (imaging/polyfill.h), each copy on its
// own, with a capacity taken from the largest record. Outlines stamp the brush at every step of
// Bresenham's line between consecutive points where the line pattern's byte is non-zero (the
// position carries from segment to segment; the shared end point keeps its byte); the Dot tool
// stamps each point but a multi-point record's last one, whatever the pattern. A segment is
// clipped to the target grown by the largest stamp before it is walked, the pattern position
// advancing over the steps cut away, so points far outside the picture cost nothing; what is
// drawn is the same as walking the whole line.
//
// Stamps: the brush's coverage is its alpha (a pixel with alpha 0 is no coverage, whatever its
// colour bits). In the mask a stamp writes its level (255, or the opacity modifier's share)
// and keeps the larger value where stamps meet. The size modifier (Dot and Pen only) remakes
// the stamp when its percentage changes: percentages are clamped to 0..100; an image brush is
// scaled by nearest neighbour, a generated brush is regenerated at the new size (a round brush
// of size r is 2r + 1 wide); a size below 1 stamps nothing. stamphalfsize() gives the largest
// half size a stamp can reach, which the caller widens the shape's box by, so enlarged stamps
// stay inside the box that is applied and saved for undo.
//
// Failures: none; std::bad_alloc from the scratch stamps reaches the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/canvas/symmetry.h"
#include "platform/exec/types.h"

// The brush as the rasteriser sees it (a view of the canvas's brushrecord).
struct brushview {
  const uint32_t* pixels;  // width x height, rows width x 4 bytes apart
  LONG width, height;
  LONG handlex, handley;
  LONG kind;     // 1 round, 2 square, 3 X, 4 '/', 5 '\', 6 image
  LONG size;
  bool fallback; // the canvas's default brush: the size modifier leaves it alone
};

struct stampmodifier {
  WORD mode;       // 0 off, 1 velocity, 2 pressure
  WORD inverse;
  WORD fullspeed;  // pixels per 100 ms; values below 1 count as 1
  WORD value1, value2;
};

struct rastersettings {
  brushview brush;
  const UBYTE* pattern;  // at least patternlast + 1 bytes; NULL: stamp at every step
  LONG patternlast;
  const stampmodifier* opacity;  // NULL or mode 0: off
  const stampmodifier* size;
};

constexpr LONG TOOLKIND_DOT = 0;
constexpr LONG TOOLKIND_PEN = 1;

// a + (b - a) x percent / 100, truncating.
LONG lerppercent(LONG a, LONG b, LONG percent);
// The modifier's percentage for a stamp with this speed and pressure (not clamped).
LONG modifierpercent(const stampmodifier& m, LONG speed, LONG pressure);
// The largest half size (handle) a stamp of this brush reaches under the size modifier.
LONG stamphalfsize(const brushview& brush, const stampmodifier* size);

// The generated brush of kind 1..5 at size (round: radius, 2 size + 1 wide; others: side).
// Returns false (out empty) for other kinds and sizes below 1.
bool generatebrush(LONG kind, LONG size, std::vector<uint32_t>& out, LONG* side);

// Clears the mask, then renders every record: filled (even-odd) and/or stroked with the brush.
// Returns false when there is nothing to render with (neither filled nor stroke, no brush pixels).
bool rastershape(UBYTE* mask, LONG maskwidth, LONG maskheight, const polygonlist& list, LONG offsetx, LONG offsety,
                 bool filled, bool stroke, LONG tool, const rastersettings& settings);

// The image brush's own pixels stamped along every record onto an ARGB buffer (full opacity, no
// modifiers). buffer covers the canvas rectangle (originx, originy, width, height).
bool brushstroke(uint32_t* buffer, LONG originx, LONG originy, LONG width, LONG height, const polygonlist& list,
                 LONG tool, const rastersettings& settings);

// Previews into an ARGB buffer covering (originx, originy, width, height) of the canvas.
// fillpreview fills every record with colour; strokepreview stamps the brush coloured with
// colour's RGB (own pixels instead when ownpixels), with the line pattern.
void fillpreview(uint32_t* buffer, LONG originx, LONG originy, LONG width, LONG height, const polygonlist& list,
                 uint32_t colour);
void strokepreview(uint32_t* buffer, LONG originx, LONG originy, LONG width, LONG height, const polygonlist& list,
                   LONG tool, const rastersettings& settings, uint32_t colour, bool ownpixels);

// ---- the walker, for tests -----------------------------------------------------------------
// Calls stamp(x, y, step, steps) at every position of the line from (x1, y1) to (x2, y2) whose
// pattern byte is set, for positions inside [clipx0, clipx1] x [clipy0, clipy1]; returns the
// pattern position after the segment. steps is the segment's step count.
template <typename F>
LONG patternline(LONG x1, LONG y1, LONG x2, LONG y2, const UBYTE* pattern, LONG last, LONG position, LONG clipx0,
                 LONG clipy0, LONG clipx1, LONG clipy1, F&& stamp);
#include "editor/canvas/patternline.inl"
