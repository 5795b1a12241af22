// layers.library: layers in depth order on a LayerInfo, their locks, hit tests, clip regions, and the
// composited render that builds a screen picture from window layers.
//
// Two kinds of layer:
//   - a plain layer draws into the shared bitmap at its bounds and clips every draw, pixel-array read
//     and write to bounds ∩ bitmap ∩ its clip region. Plain layers do not clip each other (the platform
//     gives windows buffers of their own instead); their only use is clipping.
//   - a super layer (CreateUpfrontLayer with a super bitmap) draws into that buffer, its own ARGB
//     picture with alpha; rastport (0,0) is the buffer's (0,0), and the clip is the buffer ∩ the layer
//     size ∩ its clip region. A window is a super layer: its pixels are composed over the shared bitmap
//     (the screen background) when the screen is read or rendered, in depth order, front to back from
//     top_layer. On a LayerInfo that composites, each layer counts with its opacity (top byte of
//     `opacity`), its per-pixel alpha and its shadow; otherwise window pixels are opaque and shadowless.
// A bitmap whose `display` points to a LayerInfo reads as the composed picture everywhere (ReadPixelArray,
// ReadRGBPixel, BltBitMap from it, ...), never including a pointer sprite.
// Order: topmost layers (ours, for auxiliary windows) stay above all others; backdrop layers below.
// Locks are recursive; pixel access of every primitive is guarded by the LayerInfo's own data lock, so
// drawing and composing from several tasks is safe. Failure: NULL (allocation, faultpoint "CreateLayer").
//
// Damage: every change to what a LayerInfo shows marks the screen boxes it touched: drawing through a
// rastport (the box the primitive wrote, never a read), blits and scales into a layer's picture or the
// screen bitmap, and a layer created, deleted, moved, sized, restacked or given another opacity or
// shadow (its box with its shadow, before and after). The composed picture of a display bitmap is
// kept and only its damaged boxes are composed again on the next read, so that a read of an unchanged
// screen is a copy; the result is the same, pixel for pixel, as composing everything afresh. Viewers
// ask for the boxes damaged since their last look (platform::takedamage) and may be woken by a hook.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"

constexpr ULONG LAYERSIMPLE = 0x01;
constexpr ULONG LAYERSMART = 0x02;
constexpr ULONG LAYERSUPER = 0x04;
constexpr ULONG LAYERBACKDROP = 0x40;
constexpr ULONG LAYERTOPMOST = 0x10000;  // ours: stays in front of every other layer

struct Layer {
  Layer* front = nullptr;
  Layer* back = nullptr;
  RastPort* rp = nullptr;
  Rectangle bounds{};  // in LayerInfo (screen) coordinates, inclusive
  ULONG Flags = 0;
  BitMap* SuperBitMap = nullptr;  // the layer's own picture, or NULL
  Region* ClipRegion = nullptr;   // relative to the layer's top-left
  APTR Window = nullptr;          // back pointer for intuition
  struct Layer_Info* LayerInfo = nullptr;
  // ours
  ULONG opacity = 0xFFFFFFFF;     // top byte is the level
  LONG shadow[4] = {0, 0, 0, 0};  // shadow size on top, left, right, bottom
  BOOL hittransparent = FALSE;    // left out of WhichLayer
  BOOL hidden = FALSE;            // neither shown nor hit
  std::recursive_mutex lock;
  RastPort ownrp;
};

// The damage records and the kept composed picture of a LayerInfo (ours; under its data lock).
struct layerdamage {
  std::vector<ULONG> frame;        // the composed picture of the attached bitmap, row-major
  LONG framew = 0, frameh = 0;     // 0 x 0 until the first composed read
  std::vector<Rectangle> pending;  // boxes of frame to compose again before the next read
  uint64_t serial = 0;             // counts damage records
  std::deque<std::pair<uint64_t, Rectangle>> log;  // the newest records, for viewers
  uint64_t composed = 0;           // pixels composed into frame so far (for tests and benchmarks)
};

struct Layer_Info {
  Layer* top_layer = nullptr;
  BOOL composite = FALSE;  // ours: opacity, alpha and shadows count
  BitMap* bitmap = nullptr;  // ours: the screen bitmap under the layers (platform::attachdisplay)
  std::recursive_mutex lock;      // LockLayerInfo
  std::recursive_mutex datalock;  // ours: held by each primitive while it touches pixels
  BOOL allocated = FALSE;
  layerdamage damage;             // ours
};

LayerInfo* NewLayerInfo();
void DisposeLayerInfo(LayerInfo* li);  // deletes remaining layers; only for NewLayerInfo's
void InitLayers(LayerInfo* li);        // an embedded LayerInfo (a screen's) back to empty
void LockLayerInfo(LayerInfo* li);
void UnlockLayerInfo(LayerInfo* li);
void LockLayer(LONG dummy, Layer* l);
void UnlockLayer(Layer* l);
void LockLayers(LayerInfo* li);
void UnlockLayers(LayerInfo* li);

// x0..y1 inclusive; a box with x1 < x0 or y1 < y0 fails. superbm: the layer's own picture (LAYERSUPER).
Layer* CreateUpfrontLayer(LayerInfo* li, BitMap* bm, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags,
                          BitMap* superbm);
Layer* CreateBehindLayer(LayerInfo* li, BitMap* bm, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags,
                         BitMap* superbm);
LONG DeleteLayer(LONG dummy, Layer* l);  // TRUE; NULL: FALSE. The super bitmap stays the caller's.
LONG MoveLayer(LONG dummy, Layer* l, LONG dx, LONG dy);
// SizeLayer changes the bounds only: the owner of a super bitmap swaps in a buffer of the new size
// (l->SuperBitMap and l->rp->BitMap). It fails when the size would drop below 1.
LONG SizeLayer(LONG dummy, Layer* l, LONG dx, LONG dy);
LONG MoveSizeLayer(Layer* l, LONG dx, LONG dy, LONG dw, LONG dh);
LONG UpfrontLayer(LONG dummy, Layer* l);
LONG BehindLayer(LONG dummy, Layer* l);
// The front-most shown, hit-testable layer containing the point; NULL for the background.
Layer* WhichLayer(LayerInfo* li, LONG x, LONG y);
// Installs a clip region (layer-relative) and returns the previous one; NULL removes it.
Region* InstallClipRegion(Layer* l, Region* r);

// ---- the composited render ---------------------------------------------------------------------------
// ComposeLayersA(li, tags) draws part of the screen picture into a rastport or bitmap:
//   LCTAG_DestRastPort / LCTAG_DestBitMap: the target (one of them);
//   LCTAG_DestRect: const struct Rectangle* (inclusive) in the target; default: the whole target;
//   LCTAG_SourceRect: const struct Rectangle*, an inclusive screen box; default: the destination box.
//     It may lie partly off-screen: the background is
//     clipped to the screen bitmap, windows draw from their own buffers wherever they are;
//   LCTAG_Background: TRUE also renders the screen background first;
//   LCTAG_Include: NULL-terminated Layer* list: only these windows (and their shadows) are drawn;
//   LCTAG_Exclude: NULL-terminated Layer* list of windows left out.
// Windows are blended source-over onto what the target holds (the pixel-array alpha formula of
// cybergraphics.h), with opacity, alpha and shadows as the LayerInfo composites. The box drawn is the
// smaller of the two rectangles, both anchored at their top-left. Returns FALSE without a target.
constexpr ULONG LCTAG_DestRastPort = 0x8000047F;
constexpr ULONG LCTAG_DestBitMap = 0x80000480;
constexpr ULONG LCTAG_DestRect = 0x80000481;
constexpr ULONG LCTAG_SourceRect = 0x80000482;
constexpr ULONG LCTAG_Background = 0x80000483;
constexpr ULONG LCTAG_Include = 0x80000484;
constexpr ULONG LCTAG_Exclude = 0x80000485;

BOOL ComposeLayersA(LayerInfo* li, const TagItem* tags);
namespace platform { BOOL composelayers(LayerInfo* li, const IPTR* pairs); }
template <typename... A>
BOOL ComposeLayers(LayerInfo* li, A... args) {
  const IPTR pairs[] = {IPTR(args)..., 0, 0};
  return platform::composelayers(li, pairs);
}

namespace platform {

// Makes bm the display of li: bm's pixels are the background, and every read of bm (ReadPixelArray,
// ReadRGBPixel, BltBitMap from it, ...) returns the composed picture. NULL detaches.
void attachdisplay(LayerInfo* li, BitMap* bm);

// Composes the displayed picture of li over bg (the screen bitmap) for the inclusive screen box
// x0..x1, y0..y1 into out (stride in pixels; out[0] is (x0,y0)). Pixels outside bg are left as they
// are unless a window covers them. include/exclude as for ComposeLayersA (NULL: none).
void composerect(LayerInfo* li, const BitMap* bg, LONG x0, LONG y0, LONG x1, LONG y1, ULONG* out, LONG stride,
                 bool background, Layer* const* include, Layer* const* exclude);

// ---- damage ----
// Marks the inclusive screen box x0..x1, y0..y1 of li as changed (clipped to the attached bitmap).
void damagescreen(LayerInfo* li, LONG x0, LONG y0, LONG x1, LONG y1);
// Marks a layer's box with its shadow as changed; call it after changing opacity, shadow or hidden.
void damagelayer(Layer* l);
// Marks a box of a bitmap (bitmap coordinates) as changed: a display bitmap damages its screen, a
// layer's picture the part of the layer it shows; any other bitmap nothing. For code that writes
// pixels directly rather than through graphics calls.
void damagebitmap(const BitMap* bm, LONG x0, LONG y0, LONG x1, LONG y1);
// The boxes damaged since *since (a serial from an earlier call; 0 at first), merged where they
// overlap, and *since moved to now. FALSE when the records no longer reach back that far (or on
// the first call): then everything counts as changed.
bool takedamage(LayerInfo* li, uint64_t* since, std::vector<Rectangle>* boxes);
// Called (on the drawing task, under li's data lock: do not call back into layers or graphics)
// whenever a LayerInfo takes damage; empty removes it. A live view wakes its own thread from here.
void setdamagehook(std::function<void(LayerInfo*)> fn);
// Pixels composed into li's kept picture so far.
uint64_t composedpixels(LayerInfo* li);
// The composed picture of the box (inside bg, the attached bitmap) into out (stride in pixels),
// from the kept picture after composing its damaged parts again.
void readcomposed(LayerInfo* li, const BitMap* bg, LONG x0, LONG y0, LONG x1, LONG y1, ULONG* out, LONG stride);

// The shadow alpha (0..255) a layer with these shadow sizes casts at offset (dx, dy) outside its box
// (dx < 0 left of it, > 0 right of it, 0 within its columns; dy likewise); 0 beyond the sizes.
ULONG shadowalpha(const Layer* l, LONG dx, LONG dy);

}  // namespace platform
