// graphics.library: bitmaps, rastports, drawing, blits, scaling, regions, text and frames.
//
// Bitmaps come in two kinds:
//   - planar, depth 1..8: Depth bit planes of BytesPerRow x Rows bytes (bit 7 of a byte is its leftmost
//     pixel); a pixel reads as its pen number. Users may build one by hand with InitBitMap and Planes[].
//   - chunky ARGB32 (BMKF_CHUNKY): native uint32 pixels 0xAARRGGBB with the alpha stored, reached through
//     `pixels` with `stride` pixels per row. AllocBitMap gives this kind for depth above 8,
//     BMF_SPECIALFMT or a chunky friend bitmap; Depth then reads 32.
// Between the kinds a pen becomes its palette colour (platform::pencolour) and a colour written to a
// planar bitmap becomes the pen of its blue byte.
// Every drawing call clips to the rastport's layer (and its installed clip region) or to the bitmap; a
// draw outside draws nothing. NULL rastports, bitmaps and sizes out of range fail quietly (NULL, FALSE,
// -1 or nothing drawn), never crash. Coordinates are LONG; sizes above 32767 are refused where the
// system's UWORD fields would break (AllocBitMap, BitMapScale).
//
// Drawing state:
//   - pen mode (the default): FgPen/BgPen index the platform palette (platform::setpencolour);
//   - direct colour (SetRPAttrs RPTAG_PenMode FALSE): RPTAG_FgColor is written verbatim, alpha included;
//     with RPTAG_AlphaBlend non-zero, RectFill, Move/Draw, WritePixel, area fills, ellipses and Text blend
//     it instead with D' = (S*a + D*(255-a) + 127) / 255 on all four channels, a = the foreground alpha
//     times the glyph coverage ((fa*c + 127) / 255), S's alpha channel counting as 255 (so the result
//     alpha is source-over's: opaque stays opaque). White text at coverage c over 0x00000000 gives
//     blue = c and alpha = c; a = 255 writes the colour exactly (its RGB, alpha 255).
//   - COMPLEMENT XORs RGB with 0xFFFFFF and keeps alpha (pen numbers: XOR with the plane mask), so
//     drawing the same figure twice restores the pixels. Every primitive touches each pixel once.
//   - Text: anti-aliased through FreeType. Pen mode and the blend tag lerp by coverage; direct colour
//     without the blend tag writes the colour verbatim where the coverage is 128 or more.
// Not thread-safe per rastport; a layer's pixels are guarded by its LayerInfo while a primitive runs.
#pragma once

#include "platform/exec/types.h"
#include "platform/utility/utility.h"

struct Layer;
struct Layer_Info;
using LayerInfo = Layer_Info;
using PLANEPTR = UBYTE*;

// ---- bitmaps -------------------------------------------------------------------------------------------

constexpr ULONG BMF_CLEAR = 0x01;
constexpr ULONG BMF_DISPLAYABLE = 0x02;
constexpr ULONG BMF_INTERLEAVED = 0x04;
constexpr ULONG BMF_STANDARD = 0x08;
constexpr ULONG BMF_MINPLANES = 0x10;
constexpr ULONG BMF_SPECIALFMT = 0x80;
constexpr ULONG PIXFMT_ARGB32 = 10;
constexpr ULONG SHIFT_PIXFMT(ULONG fmt) { return fmt << 24; }

constexpr ULONG BMA_HEIGHT = 0;
constexpr ULONG BMA_DEPTH = 4;
constexpr ULONG BMA_WIDTH = 8;
constexpr ULONG BMA_FLAGS = 12;

constexpr ULONG BMKF_CHUNKY = 0x1;  // ours: ARGB32 pixels
constexpr ULONG BMKF_OWNED = 0x2;   // ours: made by AllocBitMap, freed by FreeBitMap

struct BitMap {
  UWORD BytesPerRow = 0;
  UWORD Rows = 0;
  UBYTE Flags = 0;
  UBYTE Depth = 0;
  UWORD pad = 0;
  PLANEPTR Planes[8] = {};
  // ours
  ULONG kflags = 0;
  LONG width = 0;      // exact width in pixels (GetBitMapAttr BMA_WIDTH)
  LONG height = 0;
  ULONG* pixels = nullptr;  // chunky only
  LONG stride = 0;          // chunky only: pixels per row
  LayerInfo* display = nullptr;  // set for a screen's bitmap: reads compose its window layers
  struct Layer* layer = nullptr;  // set for a window layer's own picture: writes mark that layer's damage
};

void InitBitMap(BitMap* bm, LONG depth, LONG width, LONG height);
// w or h <= 0, above 32767, depth 0 or an allocation failure (faultpoint "AllocBitMap") give NULL.
BitMap* AllocBitMap(LONG width, LONG height, LONG depth, ULONG flags, const BitMap* friendbm);
void FreeBitMap(BitMap* bm);  // NULL: no-op; only bitmaps from AllocBitMap are freed
namespace platform { uint64_t livebitmaps(); }  // made by AllocBitMap and not freed yet
ULONG GetBitMapAttr(const BitMap* bm, ULONG attr);  // exact width, height, depth (32 for chunky)

PLANEPTR AllocRaster(ULONG width, ULONG height);
void FreeRaster(PLANEPTR p, ULONG width, ULONG height);
constexpr ULONG RASSIZE(ULONG w, ULONG h) { return ((w + 15) >> 3 & ~1u) * h; }

// ---- regions -------------------------------------------------------------------------------------------

struct Rectangle {
  WORD MinX, MinY, MaxX, MaxY;  // inclusive
};
struct RegionRectangle {
  RegionRectangle* Next;
  RegionRectangle* Prev;
  Rectangle bounds;  // relative to the region's bounds.MinX/MinY
};
// A region is a set of disjoint rectangles; bounds is their bounding box (all zero when empty).
struct Region {
  Rectangle bounds;
  struct RegionRectangle* RegionRectangle;
};

Region* NewRegion();
void DisposeRegion(Region* r);
void ClearRegion(Region* r);
BOOL OrRectRegion(Region* r, const Rectangle* rect);
BOOL AndRectRegion(Region* r, const Rectangle* rect);  // classic: returns nothing useful; TRUE here
BOOL ClearRectRegion(Region* r, const Rectangle* rect);
BOOL XorRectRegion(Region* r, const Rectangle* rect);
BOOL OrRegionRegion(const Region* src, Region* dst);
BOOL AndRegionRegion(const Region* src, Region* dst);

// ---- fonts ---------------------------------------------------------------------------------------------

constexpr UBYTE FS_NORMAL = 0;
constexpr UBYTE FSF_UNDERLINED = 1;
constexpr UBYTE FSF_BOLD = 2;
constexpr UBYTE FSF_ITALIC = 4;
constexpr UBYTE FPF_ROMFONT = 0x01;
constexpr UBYTE FPF_DISKFONT = 0x02;
constexpr UBYTE FPF_PROPORTIONAL = 0x20;

struct TextAttr {
  CONST_STRPTR ta_Name;  // "Family Name.font"; the ".font" is optional
  UWORD ta_YSize;
  UBYTE ta_Style;
  UBYTE ta_Flags;
};

namespace platform { struct fontface; }

// A font: tf_YSize rows high; a glyph's baseline row is tf_Baseline rows below the top of the line.
// Characters outside tf_LoChar..tf_HiChar (NUL included) use the face's "not defined" glyph and advance.
struct TextFont {
  CONST_STRPTR tf_Name;
  UWORD tf_YSize;
  UBYTE tf_Style;
  UBYTE tf_Flags;
  UWORD tf_XSize;  // the advance of "n"
  UWORD tf_Baseline;
  UWORD tf_BoldSmear;
  UWORD tf_Accessors;  // open count
  UBYTE tf_LoChar;
  UBYTE tf_HiChar;
  platform::fontface* face;  // ours: the engine's data
};

struct TextExtent {
  UWORD te_Width;
  UWORD te_Height;
  Rectangle te_Extent;  // ink box relative to the pen position (y relative to the baseline row)
};

// Only fonts already in memory (the system default and fonts opened from disk before); NULL otherwise.
TextFont* OpenFont(const TextAttr* ta);
void CloseFont(TextFont* tf);  // NULL: no-op

// ---- rastports -----------------------------------------------------------------------------------------

constexpr UBYTE JAM1 = 0;
constexpr UBYTE JAM2 = 1;
constexpr UBYTE COMPLEMENT = 2;
constexpr UBYTE INVERSVID = 4;

constexpr ULONG RPTAG_Font = 0x80000000;
constexpr ULONG RPTAG_APen = 0x80000002;
constexpr ULONG RPTAG_BPen = 0x80000003;
constexpr ULONG RPTAG_DrMd = 0x80000004;
constexpr ULONG RPTAG_PenMode = 0x80000080;    // FALSE: direct colour; TRUE: pens
constexpr ULONG RPTAG_FgColor = 0x80000081;    // 0xAARRGGBB
constexpr ULONG RPTAG_BgColor = 0x80000082;    // ours: JAM2 background in direct colour
constexpr ULONG RPTAG_AlphaBlend = 0x80000083; // non-zero: blend direct colour by its alpha
constexpr ULONG RPTAG_TextRender = 0x80000084; // text renderer choice; recorded, 1 is the only one

struct AreaInfo {
  WORD* VctrTbl;   // maxvectors coordinate pairs
  WORD* VctrPtr;
  BYTE* FlagTbl;   // one flag byte per vector
  BYTE* FlagPtr;
  WORD Count;
  WORD MaxCount;
  WORD FirstX, FirstY;
};
struct TmpRas {
  BYTE* RasPtr;
  LONG Size;
};

struct RastPort {
  struct Layer* Layer = nullptr;
  struct BitMap* BitMap = nullptr;
  struct AreaInfo* AreaInfo = nullptr;
  struct TmpRas* TmpRas = nullptr;
  struct TextFont* Font = nullptr;
  BYTE FgPen = 1;
  BYTE BgPen = 0;
  BYTE AOlPen = 1;
  BYTE DrawMode = JAM2;
  WORD cp_x = 0;
  WORD cp_y = 0;
  UWORD TxHeight = 0;
  UWORD TxWidth = 0;
  UWORD TxBaseline = 0;
  WORD TxSpacing = 0;
  // ours: direct colour state
  BOOL penmode = TRUE;
  ULONG fgcolor = 0xFF000000;
  ULONG bgcolor = 0x00000000;
  ULONG alphablend = 0;
  ULONG textrender = 0;
};

void InitRastPort(RastPort* rp);  // pens 1/0, JAM2, pen mode, the system default font
void SetAPen(RastPort* rp, ULONG pen);
void SetBPen(RastPort* rp, ULONG pen);
void SetDrMd(RastPort* rp, ULONG mode);
void SetABPenDrMd(RastPort* rp, ULONG apen, ULONG bpen, ULONG mode);
ULONG GetAPen(const RastPort* rp);
ULONG GetBPen(const RastPort* rp);
ULONG GetDrMd(const RastPort* rp);
void SetRPAttrsA(RastPort* rp, const TagItem* tags);
void GetRPAttrsA(const RastPort* rp, const TagItem* tags);  // each ti_Data points to the IPTR to fill

// Variadic form: SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFFFFFF, TAG_DONE).
namespace platform { void setrpattrs(RastPort* rp, const IPTR* pairs); }
template <typename... A>
void SetRPAttrs(RastPort* rp, A... args) {
  const IPTR pairs[] = {IPTR(args)..., 0, 0};
  platform::setrpattrs(rp, pairs);
}

void Move(RastPort* rp, LONG x, LONG y);
void Draw(RastPort* rp, LONG x, LONG y);  // a line from the pen position; both ends drawn
void RectFill(RastPort* rp, LONG x1, LONG y1, LONG x2, LONG y2);  // inclusive; x2 < x1 or y2 < y1: nothing
LONG WritePixel(RastPort* rp, LONG x, LONG y);  // 0, or -1 outside
LONG ReadPixel(RastPort* rp, LONG x, LONG y);   // pen number (chunky: the pen of that exact colour, else 0); -1 outside
void DrawEllipse(RastPort* rp, LONG cx, LONG cy, LONG rx, LONG ry);  // midpoint outline
inline void DrawCircle(RastPort* rp, LONG cx, LONG cy, LONG r) { DrawEllipse(rp, cx, cy, r, r); }
void SetRast(RastPort* rp, ULONG pen);  // the whole layer or bitmap in that pen's colour
// Writes exactly width pen numbers of row y from x (0 outside the bitmap); returns the count read.
LONG ReadPixelLine8(RastPort* rp, LONG x, LONG y, ULONG width, UBYTE* array, RastPort* temprp);
void ScrollRaster(RastPort* rp, LONG dx, LONG dy, LONG x1, LONG y1, LONG x2, LONG y2);

// Area fill: even-odd over every polygon and ellipse collected since InitArea or the last AreaEnd,
// boundary pixels included. AreaMove and AreaDraw use one vector each, AreaEllipse two; beyond maxvectors
// they return -1 and the vector is dropped. AreaEnd needs rp->AreaInfo and rp->TmpRas (else -1).
void InitArea(AreaInfo* ai, APTR buffer, LONG maxvectors);  // buffer: 5 bytes per vector
void InitTmpRas(TmpRas* tr, APTR buffer, LONG size);
LONG AreaMove(RastPort* rp, LONG x, LONG y);
LONG AreaDraw(RastPort* rp, LONG x, LONG y);
LONG AreaEllipse(RastPort* rp, LONG cx, LONG cy, LONG a, LONG b);
inline LONG AreaCircle(RastPort* rp, LONG cx, LONG cy, LONG r) { return AreaEllipse(rp, cx, cy, r, r); }
LONG AreaEnd(RastPort* rp);

// ---- blits ---------------------------------------------------------------------------------------------
// Minterms: bit 0x80 src&dst, 0x40 src&~dst, 0x20 ~src&dst, 0x10 ~src&~dst, applied bitwise to whole
// pixels (pens, or ARGB words alpha included). 0xC0 is a plain copy. Between kinds a pen becomes its
// palette colour and a colour becomes its blue byte. Blits clip to both sides; BltBitMap records every
// call that reached outside a bitmap (platform::outofrangeblits). A display bitmap as a source gives
// what is displayed.

LONG BltBitMap(const BitMap* src, LONG sx, LONG sy, BitMap* dst, LONG dx, LONG dy, LONG w, LONG h,
               ULONG minterm, ULONG mask, APTR tempa);
void BltBitMapRastPort(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                       ULONG minterm);
// bltmask: one plane of src->BytesPerRow bytes per row; pixels whose mask bit is clear stay.
void BltMaskBitMapRastPort(const BitMap* src, LONG sx, LONG sy, RastPort* rp, LONG dx, LONG dy, LONG w, LONG h,
                           ULONG minterm, const UBYTE* bltmask);
void ClipBlit(RastPort* srcrp, LONG sx, LONG sy, RastPort* dstrp, LONG dx, LONG dy, LONG w, LONG h, ULONG minterm);

// Nearest-neighbour scaling. The written size is DestWidth = ScalerDiv(SrcWidth, XDestFactor,
// XSrcFactor) (and so for the height), stored back into the args; destination x samples
// SrcX + min(x * XSrcFactor / XDestFactor, SrcWidth - 1).
struct BitScaleArgs {
  UWORD bsa_SrcX, bsa_SrcY, bsa_SrcWidth, bsa_SrcHeight;
  UWORD bsa_XSrcFactor, bsa_YSrcFactor;
  UWORD bsa_DestX, bsa_DestY, bsa_DestWidth, bsa_DestHeight;
  UWORD bsa_XDestFactor, bsa_YDestFactor;
  BitMap* bsa_SrcBitMap;
  BitMap* bsa_DestBitMap;
  ULONG bsa_Flags;
};
void BitMapScale(BitScaleArgs* args);
// factor * numerator / denominator rounded to nearest ((f*n + d/2) / d); 0 for a zero denominator.
UWORD ScalerDiv(UWORD factor, UWORD numerator, UWORD denominator);

// ---- text ----------------------------------------------------------------------------------------------

void SetFont(RastPort* rp, TextFont* tf);
WORD TextLength(RastPort* rp, CONST_STRPTR s, ULONG count);
void Text(RastPort* rp, CONST_STRPTR s, ULONG count);  // at the baseline from the pen position; advances cp_x
void TextExtent(RastPort* rp, CONST_STRPTR s, LONG count, struct TextExtent* te);

// ---- frames --------------------------------------------------------------------------------------------

struct ViewPort {
  ULONG modeid = 0;  // ours: the display mode
  LONG width = 0, height = 0;
};
constexpr ULONG INVALID_ID = 0xFFFFFFFF;
ULONG GetVPModeID(const ViewPort* vp);
void WaitTOF();                   // until the next 50 Hz frame of the platform clock
void WaitBOVP(ViewPort* vp);      // the same

namespace platform {

// Palette of the pens used by pen-mode drawing on chunky bitmaps (256 entries; resetgraphics restores).
void setpencolour(ULONG pen, ULONG argb);
ULONG pencolour(ULONG pen);

// Frames: WaitTOF/WaitBOVP wait on the platform clock (platform/timer/clock.h) until the next 50 Hz
// frame boundary, a multiple of 20,000 us. A hook set here replaces that wait.
using framehook = void (*)();
void setframehook(framehook hook);
uint64_t framecount();

// Blits that reached outside a bitmap (clipped, and counted here for tests).
struct bltrecord {
  LONG sx, sy, dx, dy, w, h;
};
uint64_t outofrangeblits();
const bltrecord* lastoutofrangeblit();  // NULL when none

// The system default font (opened once, never closed); NULL only when no font engine or font is found.
TextFont* defaultfont();
// Whether p is a TextFont the engine has open now (the default font included), without reading
// through p: tells a TextFont* from other pointers (MUIA_Font takes both fonts and font texts).
bool isfont(const void* p);
// The font loading core that diskfont builds on: name with or without ".font" (a trailing " Bold" or
// " Italic" asks for that style), a pixel size 1..1000, FSF_ style. fontconfig picks the face; an
// unknown family falls back to its default face unless needfamily is set, which then fails. Each call
// opens the font once more; close with CloseFont. NULL on failure (faultpoint "OpenFont").
TextFont* openfontfile(CONST_STRPTR name, UWORD ysize, UBYTE style, bool needfamily = false);
// Path of the font file a name resolves to through fontconfig (empty when none).
const char* fontfilefor(CONST_STRPTR name, UBYTE style);

void resetgraphics();  // palette, frame hook and counters back to their start

}  // namespace platform
