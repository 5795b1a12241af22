// Span operators for stacking layers: what the canvas's compositing and scaled output rest on.
//
// blendspan lays n straight-alpha ARGB source pixels over n destination pixels with a mix level
// 0..255, with the same integer arithmetic as the platform's alpha blits (cybergraphics.h):
//   a = srcA * level / 255;  a = 255 copies the source, a = 0 keeps the destination;
//   over an opaque destination  C = (Cs * a + Cd * (255 - a)) / 255, alpha 255;
//   otherwise outA = a + dA - a * dA / 255, C = (Cs * a + Cd * dA * (255 - a) / 255) / outA
//   (0x00000000 when outA = 0). All divisions truncate; the results are bit-identical to a
//   BltBitMapRastPortAlpha with that level in every byte of BLTBMA_MixLevel and mode 0.
// scalespan samples nearest neighbour as BitMapScale does: destination pixel i of a row that
// starts at view column x0 takes source column min((x0 + i) * 100 / zoom, limit - 1).
// No state, no allocation: any task or thread may call these on disjoint spans.
#pragma once

#include <cstddef>
#include <cstdint>

void blendspan(uint32_t* destination, const uint32_t* source, size_t n, uint32_t level);
void fillspan32(uint32_t* destination, size_t n, uint32_t value);
void scalespan(uint32_t* destination, const uint32_t* sourcerow, size_t n, int64_t x0, int32_t zoom, int32_t limit);
