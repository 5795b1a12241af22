// Layers in depth order, locks, hit tests, clip regions and the composited render.
#include <new>

#include "platform/exec/faults.h"
#include "platform/graphics/gfxinternal.h"
#include "platform/layers/layers.h"

using namespace platform;
using namespace platform::gfx;

namespace {

bool isbackdrop(const Layer* l) { return l->Flags & LAYERBACKDROP; }
bool istopmost(const Layer* l) { return l->Flags & LAYERTOPMOST; }

// Closes the gap and clears both links, but leaves l->LayerInfo set so the layer can be linked in
// again. The callers hold both locks of the LayerInfo.
void unlink(Layer* l) {
  LayerInfo* li = l->LayerInfo;
  if (l->front) l->front->back = l->back;
  else if (li && li->top_layer == l) li->top_layer = l->back;
  if (l->back) l->back->front = l->front;
  l->front = l->back = nullptr;
}

// Puts l directly in front of at. l must not be in the list already, since its old neighbours are
// not updated.
void linkbefore(LayerInfo* li, Layer* l, Layer* at) {  // at NULL: at the very back
  if (!at) {
    Layer* last = li->top_layer;
    while (last && last->back) last = last->back;
    l->front = last;
    l->back = nullptr;
    if (last) last->back = l;
    else li->top_layer = l;
    return;
  }
  l->back = at;
  l->front = at->front;
  if (at->front) at->front->back = l;
  else li->top_layer = l;
  at->front = l;
}

// Places l in front of every layer of its class (topmost, normal, backdrop).
void tofront(LayerInfo* li, Layer* l) {
  // The list runs topmost, normal, backdrop from the front. With T, N, B listed, a new normal
  // layer skips T and lands before N, and a backdrop lands before B. A layer with both flags
  // counts as topmost here, because that flag is tested first.
  Layer* at = li->top_layer;
  if (!istopmost(l)) {
    while (at && istopmost(at)) at = at->back;
    if (isbackdrop(l))
      while (at && !isbackdrop(at)) at = at->back;
  }
  linkbefore(li, l, at);
}

// Places l behind every layer of its class.
void toback(LayerInfo* li, Layer* l) {
  Layer* at = li->top_layer;
  // Finds the first layer of the next class and links in front of it: with T, N, B listed, a
  // topmost layer goes before N and a normal one before B.
  if (istopmost(l)) {
    while (at && istopmost(at)) at = at->back;
  } else if (!isbackdrop(l)) {
    while (at && !isbackdrop(at)) at = at->back;
  } else {
    at = nullptr;
  }
  linkbefore(li, l, at);
}

// Bounds are inclusive, so x1 equal to x0 is one pixel wide. With a super bitmap the layer's own
// RastPort draws there instead of into bm, and bm may be null.
Layer* create(LayerInfo* li, BitMap* bm, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags, BitMap* super, bool front) {
  if (!li || x1 < x0 || y1 < y0 || (!bm && !super)) return nullptr;
  if (faultpoint("CreateLayer")) return nullptr;
  auto* l = new (std::nothrow) Layer;
  if (!l) return nullptr;
  l->bounds = {WORD(x0), WORD(y0), WORD(x1), WORD(y1)};
  l->Flags = flags | (super ? LAYERSUPER : 0);
  l->SuperBitMap = super;
  l->LayerInfo = li;
  InitRastPort(&l->ownrp);
  l->ownrp.Layer = l;
  l->ownrp.BitMap = super ? super : bm;
  l->rp = &l->ownrp;
  // Wherever both locks are taken, lock comes before datalock. Keep that order, or two threads can
  // wait for each other for ever.
  std::lock_guard g(li->lock);
  std::lock_guard d(li->datalock);
  if (super) super->layer = l;
  if (front) tofront(li, l);
  else toback(li, l);
  damagelayer(l);
  return l;
}

}  // namespace

void platform::attachdisplay(LayerInfo* li, BitMap* bm) {
  if (!li) return;
  std::lock_guard d(li->datalock);
  // The old bitmap may have been attached to another LayerInfo since; its back pointer is cleared
  // only if it still names this one.
  if (li->bitmap && li->bitmap->display == li) li->bitmap->display = nullptr;
  li->bitmap = bm;
  li->damage.frame.clear();
  li->damage.framew = li->damage.frameh = 0;
  li->damage.pending.clear();
  if (bm) {
    bm->display = li;
    // Must follow the assignment of li->bitmap, which damagescreen clips against. This record
    // makes viewers redraw the whole new bitmap.
    damagescreen(li, 0, 0, gfx::bmwidth(bm) - 1, gfx::bmheight(bm) - 1);
  }
}

LayerInfo* NewLayerInfo() {
  if (faultpoint("NewLayerInfo")) return nullptr;
  auto* li = new (std::nothrow) Layer_Info;
  // Tells DisposeLayerInfo that it may delete the structure; one supplied by the caller is only
  // emptied and detached.
  if (li) li->allocated = TRUE;
  return li;
}

// Each DeleteLayer takes both locks again on this thread, so they have to be recursive. It also
// unlinks the top layer, which is what ends the loop.
void InitLayers(LayerInfo* li) {
  if (!li) return;
  std::lock_guard g(li->lock);
  std::lock_guard d(li->datalock);
  while (li->top_layer) DeleteLayer(0, li->top_layer);
}

void DisposeLayerInfo(LayerInfo* li) {
  if (!li) return;
  // Layers go first, while the bitmap is still attached, so their damage reaches the display.
  // Detaching then clears the bitmap's pointer to li before li may be freed.
  InitLayers(li);
  platform::attachdisplay(li, nullptr);
  if (li->allocated) delete li;
}

void LockLayerInfo(LayerInfo* li) {
  if (li) li->lock.lock();
}
void UnlockLayerInfo(LayerInfo* li) {
  if (li) li->lock.unlock();
}
void LockLayer(LONG, Layer* l) {
  if (l) l->lock.lock();
}
void UnlockLayer(Layer* l) {
  if (l) l->lock.unlock();
}
// li->lock stays held until UnlockLayers. Creating, deleting and reordering layers need it too, so
// other threads cannot change the list and the same layers get unlocked.
void LockLayers(LayerInfo* li) {
  if (!li) return;
  li->lock.lock();
  for (Layer* l = li->top_layer; l; l = l->back) l->lock.lock();
}
void UnlockLayers(LayerInfo* li) {
  if (!li) return;
  for (Layer* l = li->top_layer; l; l = l->back) l->lock.unlock();
  li->lock.unlock();
}

Layer* CreateUpfrontLayer(LayerInfo* li, BitMap* bm, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags, BitMap* super) {
  return create(li, bm, x0, y0, x1, y1, flags, super, true);
}
Layer* CreateBehindLayer(LayerInfo* li, BitMap* bm, LONG x0, LONG y0, LONG x1, LONG y1, ULONG flags, BitMap* super) {
  return create(li, bm, x0, y0, x1, y1, flags, super, false);
}

// Damage is recorded before unlinking, while the bounds are still there to read. The super bitmap
// is not freed, only its pointer to the layer is cleared. Nobody may hold l->lock at this point,
// because the mutex is destroyed with the layer.
LONG DeleteLayer(LONG, Layer* l) {
  if (!l) return FALSE;
  LayerInfo* li = l->LayerInfo;
  if (li) {
    std::lock_guard g(li->lock);
    std::lock_guard d(li->datalock);
    damagelayer(l);
    unlink(l);
  }
  if (l->SuperBitMap && l->SuperBitMap->layer == l) l->SuperBitMap->layer = nullptr;
  delete l;
  return TRUE;
}

LONG MoveLayer(LONG, Layer* l, LONG dx, LONG dy) { return MoveSizeLayer(l, dx, dy, 0, 0); }
LONG SizeLayer(LONG, Layer* l, LONG dw, LONG dh) { return MoveSizeLayer(l, 0, 0, dw, dh); }

// Moves and resizes in one step, or returns FALSE and changes nothing if a side would drop below
// one pixel. A layer at 10..19 with dx 3 and dw 5 becomes 15 wide and covers 13..27.
LONG MoveSizeLayer(Layer* l, LONG dx, LONG dy, LONG dw, LONG dh) {
  if (!l) return FALSE;
  LONG w = l->bounds.MaxX - l->bounds.MinX + 1 + dw, h = l->bounds.MaxY - l->bounds.MinY + 1 + dh;
  if (w < 1 || h < 1) return FALSE;
  std::unique_lock<std::recursive_mutex> d;
  if (l->LayerInfo) d = std::unique_lock(l->LayerInfo->datalock);
  LONG x0 = l->bounds.MinX + dx, y0 = l->bounds.MinY + dy;
  // Damage is recorded twice: here for the area being left, and after the change for the area now
  // covered. Without the first call the old image would stay in the kept picture.
  damagelayer(l);
  l->bounds = {WORD(x0), WORD(y0), WORD(x0 + w - 1), WORD(y0 + h - 1)};
  damagelayer(l);
  return TRUE;
}

LONG UpfrontLayer(LONG, Layer* l) {
  if (!l || !l->LayerInfo) return FALSE;
  std::lock_guard g(l->LayerInfo->lock);
  std::lock_guard d(l->LayerInfo->datalock);
  // The layer has to leave the list before tofront searches it, or it could be chosen as its own
  // neighbour. The bounds do not change, so one damage record covers the old and the new look.
  unlink(l);
  tofront(l->LayerInfo, l);
  damagelayer(l);
  return TRUE;
}

LONG BehindLayer(LONG, Layer* l) {
  if (!l || !l->LayerInfo) return FALSE;
  std::lock_guard g(l->LayerInfo->lock);
  std::lock_guard d(l->LayerInfo->datalock);
  unlink(l);
  toback(l->LayerInfo, l);
  damagelayer(l);
  return TRUE;
}

// Walks from the front, so the first match is the visible one. Hidden and hit-transparent layers
// let the point through to those behind, and shadows do not count. The lock ends with the call, so
// the caller has to make sure the layer is not deleted while it uses the result.
Layer* WhichLayer(LayerInfo* li, LONG x, LONG y) {
  if (!li) return nullptr;
  std::lock_guard d(li->datalock);
  for (Layer* l = li->top_layer; l; l = l->back) {
    if (l->hidden || l->hittransparent) continue;
    if (x >= l->bounds.MinX && x <= l->bounds.MaxX && y >= l->bounds.MinY && y <= l->bounds.MaxY) return l;
  }
  return nullptr;
}

// Hands back the previous region and frees neither, so the caller decides what becomes of the old
// one. No damage is recorded.
Region* InstallClipRegion(Layer* l, Region* r) {
  if (!l) return nullptr;
  std::unique_lock<std::recursive_mutex> d;
  if (l->LayerInfo) d = std::unique_lock(l->LayerInfo->datalock);
  Region* old = l->ClipRegion;
  l->ClipRegion = r;
  return old;
}

// ---- composing -----------------------------------------------------------------------------------------

namespace platform {

// dx and dy are signed distances outside the bounds, 0 meaning within them on that axis. The two
// linear falloffs are multiplied: with right and bottom shadows of 3, dx 1 alone gives 96*3/4 =
// 72, dx 3 gives 24, dx 4 gives 0, and dx 1 with dy 1 gives 96*9/16 = 54.
ULONG shadowalpha(const Layer* l, LONG dx, LONG dy) {
  constexpr ULONG peak = 96;
  auto factor = [](LONG d, LONG before, LONG after, LONG& num, LONG& den) {
    if (d == 0) {
      num = den = 1;
      return true;
    }
    LONG s = d < 0 ? before : after, a = d < 0 ? -d : d;
    if (s <= 0 || a > s) return false;
    num = s + 1 - a;
    // Dividing by s + 1 rather than s keeps the outermost shadow pixel above zero.
    den = s + 1;
    return true;
  };
  LONG nx, dnx, ny, dny;
  if (!factor(dx, l->shadow[1], l->shadow[2], nx, dnx)) return 0;
  if (!factor(dy, l->shadow[0], l->shadow[3], ny, dny)) return 0;
  if (dx == 0 && dy == 0) return 0;
  return ULONG(peak * nx * ny / (dnx * dny));
}

// The list ends with a null pointer; a null list contains nothing.
static bool listed(Layer* const* list, const Layer* l) {
  for (; list && *list; list++)
    if (*list == l) return true;
  return false;
}

// out[0] is the pixel at x0,y0 and stride counts pixels, not bytes. Nothing is cleared first:
// where neither background nor a layer paints, out keeps its contents, so the caller must fill it
// beforehand.
void composerect(LayerInfo* li, const BitMap* bg, LONG x0, LONG y0, LONG x1, LONG y1, ULONG* out, LONG stride,
                 bool background, Layer* const* include, Layer* const* exclude) {
  if (!li || x1 < x0 || y1 < y0 || !out) return;
  std::lock_guard d(li->datalock);
  box want{x0, y0, x1, y1};
  if (background && bg) {
    box b = intersect(want, bmbox(bg));
    for (LONG y = b.y0; y <= b.y1; y++)
      for (LONG x = b.x0; x <= b.x1; x++) out[size_t(y - y0) * stride + (x - x0)] = getargb(bg, x, y);
  }
  std::vector<Layer*> order;
  for (Layer* l = li->top_layer; l; l = l->back) order.push_back(l);
  bool comp = li->composite;
  // The list runs front to back, so it is walked in reverse to let nearer layers paint over those
  // behind them.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Layer* l = *it;
    if (l->hidden || !l->SuperBitMap) continue;
    // A null include list admits every layer, while one with no entries admits none. A layer on
    // both lists is left out.
    if (include && !listed(include, l)) continue;
    if (listed(exclude, l)) continue;
    // The top byte of opacity is the level, so 0x80000000 gives 128. With composite off, opacity
    // and shadows are ignored.
    ULONG level = comp ? (l->opacity >> 24) : 255;
    box lb{l->bounds.MinX, l->bounds.MinY, l->bounds.MaxX, l->bounds.MaxY};
    if (comp && (l->shadow[0] > 0 || l->shadow[1] > 0 || l->shadow[2] > 0 || l->shadow[3] > 0)) {
      box sb = intersect(want, {lb.x0 - std::max<LONG>(l->shadow[1], 0), lb.y0 - std::max<LONG>(l->shadow[0], 0),
                                lb.x1 + std::max<LONG>(l->shadow[2], 0), lb.y1 + std::max<LONG>(l->shadow[3], 0)});
      for (LONG y = sb.y0; y <= sb.y1; y++)
        for (LONG x = sb.x0; x <= sb.x1; x++) {
          // Distance to the nearest edge: for bounds 10..19, x 22 gives 3 and x 8 gives -2. Points
          // with both at 0 lie under the layer itself and get no shadow.
          LONG dx = x < lb.x0 ? x - lb.x0 : x > lb.x1 ? x - lb.x1 : 0;
          LONG dy = y < lb.y0 ? y - lb.y0 : y > lb.y1 ? y - lb.y1 : 0;
          if (dx == 0 && dy == 0) continue;
          // The shadow fades with its layer: 72 at level 128 becomes 36.
          ULONG a = shadowalpha(l, dx, dy) * level / 255;
          if (!a) continue;
          ULONG& o = out[size_t(y - y0) * stride + (x - x0)];
          o = blendover(o, a << 24, 255);
        }
    }
    const BitMap* sbm = l->SuperBitMap;
    // The super bitmap may be smaller than the layer. Reading stops at its edges, and the rest of
    // the layer shows what lies behind.
    box vis = intersect(intersect(want, lb), {lb.x0, lb.y0, lb.x0 + bmwidth(sbm) - 1, lb.y0 + bmheight(sbm) - 1});
    for (LONG y = vis.y0; y <= vis.y1; y++)
      for (LONG x = vis.x0; x <= vis.x1; x++) {
        ULONG s = getargb(sbm, x - lb.x0, y - lb.y0);
        ULONG& o = out[size_t(y - y0) * stride + (x - x0)];
        o = comp ? blendover(o, s, level) : (s | 0xFF000000);
      }
  }
}

BOOL composelayers(LayerInfo* li, const IPTR* pairs) {
  auto v = pairstotags(pairs);
  return ComposeLayersA(li, astags(v));
}

}  // namespace platform

// Returns FALSE only without a LayerInfo or a usable target; an empty or fully clipped area is a
// success with nothing drawn. A destination RastPort takes precedence over a destination bitmap.
BOOL ComposeLayersA(LayerInfo* li, const TagItem* tags) {
  if (!li) return FALSE;
  RastPort* rp = nullptr;
  BitMap* bm = nullptr;
  const Rectangle* drect = nullptr;
  const Rectangle* srect = nullptr;
  bool background = false;
  Layer* const* include = nullptr;
  Layer* const* exclude = nullptr;
  walktags(tags, [&](ULONG tag, IPTR data) {
    switch (tag) {
      case LCTAG_DestRastPort: rp = reinterpret_cast<RastPort*>(data); break;
      case LCTAG_DestBitMap: bm = reinterpret_cast<BitMap*>(data); break;
      case LCTAG_DestRect: drect = reinterpret_cast<const Rectangle*>(data); break;
      case LCTAG_SourceRect: srect = reinterpret_cast<const Rectangle*>(data); break;
      case LCTAG_Background: background = data != 0; break;
      case LCTAG_Include: include = reinterpret_cast<Layer* const*>(data); break;
      case LCTAG_Exclude: exclude = reinterpret_cast<Layer* const*>(data); break;
      default: break;
    }
  });
  RastPort tmp;
  if (!rp) {
    if (!bm) return FALSE;
    tmp = RastPort{};
    tmp.BitMap = bm;
    rp = &tmp;
  }
  target t = maketarget(rp);
  if (!t.bm) return FALSE;
  // Rectangles are in RastPort coordinates, which lie t.ox, t.oy away from bitmap coordinates.
  // With ox 100 and a 640 wide bitmap, the default box runs from -100 to 539.
  box d = drect ? box{drect->MinX, drect->MinY, drect->MaxX, drect->MaxY}
                : box{-t.ox, -t.oy, bmwidth(t.bm) - 1 - t.ox, bmheight(t.bm) - 1 - t.oy};
  if (d.empty()) return TRUE;
  box s = srect ? box{srect->MinX, srect->MinY, srect->MaxX, srect->MaxY} : d;
  if (s.empty()) return TRUE;
  // There is no scaling: the smaller of the two sizes is copied, aligned at the top left corners.
  LONG w = std::min(d.x1 - d.x0, s.x1 - s.x0) + 1, h = std::min(d.y1 - d.y0, s.y1 - s.y0) + 1;
  // Only the part of the destination box the target can show is composed.
  box vis = intersect(t.bounds(), {d.x0, d.y0, d.x0 + w - 1, d.y0 + h - 1});
  if (vis.empty()) return TRUE;
  // Whatever was clipped off the left and top of the destination is skipped in the source too. If
  // d.x0 is -5 and vis.x0 is 0, a source starting at 20 now starts at 25.
  s.x0 += vis.x0 - d.x0, s.y0 += vis.y0 - d.y0;
  d = vis;
  w = d.x1 - d.x0 + 1, h = d.y1 - d.y0 + 1;
  // Start from what the target holds, compose over it, and write back what the target can show.
  std::vector<ULONG> buf(size_t(w) * h, 0);
  // Marks the pixels that span delivered. The others hold 0 in buf instead of target contents and
  // must not be written back.
  std::vector<char> in(size_t(w) * h, 0);
  for (LONG j = 0; j < h; j++)
    t.span(d.y0 + j, d.x0, d.x0 + w - 1, [&](LONG a, LONG b, LONG by) {
      for (LONG x = a; x <= b; x++) {
        // span passes x in bitmap coordinates, so the origin and the box's left edge are taken off
        // to get the column in buf.
        size_t k = size_t(j) * w + (x - t.ox - d.x0);
        buf[k] = getargb(t.bm, x, by);
        in[k] = 1;
      }
    });
  const BitMap* bg = li->bitmap;
  composerect(li, bg, s.x0, s.y0, s.x0 + w - 1, s.y0 + h - 1, buf.data(), w, background, include, exclude);
  for (LONG j = 0; j < h; j++)
    for (LONG i = 0; i < w; i++) {
      size_t k = size_t(j) * w + i;
      if (in[k]) putargb(t.bm, d.x0 + i + t.ox, d.y0 + j + t.oy, buf[k]);
    }
  return TRUE;
}
