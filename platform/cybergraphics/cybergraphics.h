// cybergraphics.library: pixel arrays in and out of rastports, alpha blits, scaling, pixel processing
// and board information.
//
// Pixel arrays: RECTFMT_ARGB arrays are native uint32 words 0xAARRGGBB; RECTFMT_RGB and RECTFMT_RGBA
// are byte streams R,G,B(,A); RECTFMT_GREY8 one byte per pixel (grey in, (77R+150G+29B)>>8 out);
// RECTFMT_LUT8 pen numbers (through the platform palette). Modulos are in bytes. Coordinates are LONG
// (negative positions are fine). Every call clips to the rastport's layer (and clip region) or bitmap:
// array pixels whose rastport position lies outside are neither read nor written, so a read partly
// outside leaves those destination pixels as they were; nothing outside a bitmap is ever read. A read
// of a screen's rastport (a bitmap with a display LayerInfo) returns the composed picture.
//
// Alpha-level words (global alpha, BLTBMA_MixLevel, window opacity): the top byte is the level.
// The alpha blend of WritePixelArrayAlpha, ScalePixelArrayAlpha, BltBitMap(RastPort)Alpha and of
// composed windows, all integer with truncating division:
//   a = srcA * level / 255;  outA = a + dA - a * dA / 255;
//   outC = (Cs * a + Cd * dA * (255 - a) / 255) / outA;  0x00000000 when outA = 0.
// It is exact at a = 255 (the source) and gives the source colour over a transparent destination.
// BLTBMA_Mode 0 is that blend; mode 3 blends the colour the same way but keeps the destination alpha.
//
// ProcessPixelArray, per channel c of R, G, B (alpha kept except by POP_SETALPHA):
//   POP_BRIGHTEN  c + v, at most 255          POP_DARKEN    c - v, at least 0
//   POP_SETALPHA  A := v & 255                 POP_TINT      c + (tc - c) * ta / 255 (value 0xAARRGGBB;
//                                                           the division truncates toward zero)
//   POP_COLOR2GREY (77R + 150G + 29B) >> 8 into R, G and B      POP_NEGATIVE  255 - c
// Other operations leave the pixels as they are. Every call is recorded (platform::pixelarraycalls).
// Failure: NULL rastports or arrays, empty sizes, negative array positions: nothing done, 0 returned.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"

constexpr ULONG RECTFMT_RGB = 0;
constexpr ULONG RECTFMT_RGBA = 1;
constexpr ULONG RECTFMT_ARGB = 2;
constexpr ULONG RECTFMT_LUT8 = 3;
constexpr ULONG RECTFMT_GREY8 = 4;

// Returns the number of pixels moved.
ULONG ReadPixelArray(APTR dst, LONG dx, LONG dy, LONG dstmod, RastPort* rp, LONG sx, LONG sy, LONG w, LONG h,
                     ULONG fmt);
ULONG WritePixelArray(CONST_APTR src, LONG sx, LONG sy, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG w,
                      LONG h, ULONG fmt);
ULONG WritePixelArrayAlpha(CONST_APTR src, LONG sx, LONG sy, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG w,
                           LONG h, ULONG globalalpha);
// Scaled writes sample nearest-neighbour: destination column x takes source column x * sw / dw.
LONG ScalePixelArray(CONST_APTR src, LONG sw, LONG sh, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG dw, LONG dh,
                     ULONG fmt);
LONG ScalePixelArrayAlpha(CONST_APTR src, LONG sw, LONG sh, LONG srcmod, RastPort* rp, LONG dx, LONG dy, LONG dw,
                          LONG dh, ULONG globalalpha);
ULONG FillPixelArray(RastPort* rp, LONG x, LONG y, LONG w, LONG h, ULONG argb);  // verbatim
ULONG InvertPixelArray(RastPort* rp, LONG x, LONG y, LONG w, LONG h);          // RGB inverted, alpha kept
ULONG ReadRGBPixel(RastPort* rp, LONG x, LONG y);             // 0xAARRGGBB; 0 outside
LONG WriteRGBPixel(RastPort* rp, LONG x, LONG y, ULONG argb);  // verbatim; -1 outside

constexpr ULONG BLTBMA_MixLevel = 0x88802000;
constexpr ULONG BLTBMA_Mode = 0x88802002;
ULONG BltBitMapAlpha(const BitMap* src, LONG sx, LONG sy, BitMap* dst, LONG dx, LONG dy, LONG w, LONG h,
                     const TagItem* tags);
ULONG BltBitMapRastPortAlpha(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                             const TagItem* tags);

constexpr ULONG POP_BRIGHTEN = 0;
constexpr ULONG POP_DARKEN = 1;
constexpr ULONG POP_SETALPHA = 2;
constexpr ULONG POP_TINT = 3;
constexpr ULONG POP_BLUR = 4;  // not done: leaves the pixels
constexpr ULONG POP_COLOR2GREY = 5;
constexpr ULONG POP_NEGATIVE = 6;
ULONG ProcessPixelArray(RastPort* rp, LONG x, LONG y, LONG w, LONG h, ULONG op, LONG value, const TagItem* tags);

// Bitmap and mode attributes.
constexpr ULONG CYBRMATTR_XMOD = 0x80000001;
constexpr ULONG CYBRMATTR_BPPIX = 0x80000002;
constexpr ULONG CYBRMATTR_DEPTH = 0x80000003;
constexpr ULONG CYBRMATTR_PIXFMT = 0x80000004;
constexpr ULONG CYBRMATTR_WIDTH = 0x80000005;
constexpr ULONG CYBRMATTR_HEIGHT = 0x80000006;
constexpr ULONG CYBRMATTR_ISCYBERGFX = 0x80000007;
constexpr ULONG CYBRMATTR_ISLINEARMEM = 0x80000008;
constexpr ULONG CYBRIDATTR_PIXFMT = 0x80000001;
constexpr ULONG CYBRIDATTR_WIDTH = 0x80000002;
constexpr ULONG CYBRIDATTR_HEIGHT = 0x80000003;
constexpr ULONG CYBRIDATTR_DEPTH = 0x80000004;
constexpr ULONG CYBRIDATTR_BPPIX = 0x80000005;
ULONG GetCyberMapAttr(const BitMap* bm, ULONG attr);  // 0 for planar bitmaps except ISCYBERGFX (FALSE)
ULONG GetCyberIDAttr(ULONG attr, ULONG modeid);       // the display mode of platform::setdisplaymode
BOOL IsCyberModeID(ULONG modeid);

// Board information. Each tag's ti_Data points to an IPTR that receives the answer:
// BOARDINFO_BoardCount the number of boards (1); BOARDINFO_FreeMemory the free video memory in bytes.
// Returns the number of tags answered; 0 when the free memory is unknown (the test may say so).
constexpr ULONG BOARDINFO_BoardCount = 0x80071200;
constexpr ULONG BOARDINFO_FreeMemory = 0x80071203;
ULONG GetBoardDataTagList(ULONG board, const TagItem* tags);

namespace platform {

// Free video memory reported by the board information; -1 = unknown. Default 256 MiB.
void setfreevideomemory(int64_t bytes);
int64_t freevideomemory();

// The one display mode: ID, size and depth reported by GetCyberIDAttr.
constexpr ULONG DEFAULT_MODEID = 0x50001000;
void setdisplaymode(ULONG modeid, LONG width, LONG height);

struct pixelarraycall {
  ULONG op;
  LONG value;
  LONG x, y, w, h;
};
std::vector<pixelarraycall> pixelarraycalls();
void resetcybergraphics();  // free memory, display mode and the call record back to their start

}  // namespace platform
