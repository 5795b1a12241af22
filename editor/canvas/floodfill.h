// Flood fill: the 4-connected region around a seed pixel whose colour, alpha or both match the
// seed's (exactly, or within a threshold), found as horizontal spans.
//
// Match (t the threshold, divisions truncating): mode 0 colour: R, G, B equal, or
// (|dR| + |dG| + |dB|) / 3 <= t; mode 1 alpha: A equal, or |dA| <= t; mode 2 both: all four equal,
// or (|dA| + |dR| + |dG| + |dB|) / 4 <= t. Modes outside 0..2 count as 0; t is clamped to 0..255.
//
// A scan-line fill: every run is found once (a visited plane marks its pixels), the rows above
// and below are tested as the run is walked, and a neighbour is pushed only when it matches and
// is not yet visited, at the first pixel of each stretch. The stack and the span list grow as
// needed, so no region of any picture is ever left half filled; positions are 64-bit. The seed
// is clamped into the picture on every side. The picture is read, never changed.
//
// Failures: std::bad_alloc (the visited plane, the stack, the spans) reaches the caller, which
// gets no spans; nothing else. Any task may call it; no state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/exec/types.h"

struct fillspan {
  LONG y, x1, x2;  // x1..x2 inclusive
};

// pixels: width x height ARGB words, rows modulo pixels apart. Replaces spans; returns their count.
LONG floodfill(const uint32_t* pixels, LONG modulo, LONG width, LONG height, LONG seedx, LONG seedy, LONG threshold,
               LONG mode, std::vector<fillspan>& spans);

// Sets the spans' bytes to value in a mask of width x height (rows width bytes apart), each span
// moved by (offsetx, offsety) and clipped to the mask.
void spanstomask(UBYTE* mask, LONG width, LONG height, const std::vector<fillspan>& spans, LONG offsetx,
                 LONG offsety, UBYTE value);

// The spans' extent clamped to the canvas; an empty box (width, height, 0, 0) without spans.
void spanbox(const std::vector<fillspan>& spans, LONG canvaswidth, LONG canvasheight, LONG* x1, LONG* y1, LONG* x2,
             LONG* y2);
