// Damage records of a LayerInfo, the hook that tells viewers, and the kept composed picture.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/graphics/gfxinternal.h"
#include "platform/layers/layers.h"

using namespace platform::gfx;

namespace {

constexpr size_t LOG_MAX = 512;     // records kept for viewers; an older viewer redraws everything
constexpr size_t PENDING_MAX = 32;  // boxes waiting to be composed; beyond, their bounding box

// The lock is held while fn runs, and damagescreen already holds the LayerInfo's datalock at that
// point. A hook must therefore be short and must not call setdamagehook or cause new damage on its
// own thread, because std::mutex cannot be locked twice.
struct hookstate {
  std::mutex lock;
  std::function<void(LayerInfo*)> fn;
};
// Allocated once and never deleted, so damage recorded while static objects are being destroyed
// still finds a live lock.
hookstate& hooks() {
  static hookstate* h = new hookstate;
  return *h;
}

// Box edges are inclusive, hence the + 1: a box ending at x 9 and one starting at x 10 leave no
// gap and count as touching.
bool touches(const Rectangle& a, const Rectangle& b) {  // overlapping or adjacent
  return a.MinX <= b.MaxX + 1 && b.MinX <= a.MaxX + 1 && a.MinY <= b.MaxY + 1 && b.MinY <= a.MaxY + 1;
}
Rectangle hull(const Rectangle& a, const Rectangle& b) {
  return {std::min(a.MinX, b.MinX), std::min(a.MinY, b.MinY), std::max(a.MaxX, b.MaxX), std::max(a.MaxY, b.MaxY)};
}

// Adds r to a list of disjoint-enough boxes: boxes it touches are merged into it.
void addbox(std::vector<Rectangle>& list, Rectangle r) {
  // A merged box is larger and may reach boxes already passed, so the scan restarts after each
  // merge. With 0..9 and 20..29 listed on the same rows, adding 10..19 first gives 0..19, then
  // 0..29. Each merge removes one entry, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < list.size(); i++)
      if (touches(list[i], r)) {
        r = hull(list[i], r);
        list[i] = list.back();
        list.pop_back();
        merged = true;
        break;
      }
  }
  list.push_back(r);
  // The bounding box may cover unchanged pixels but loses no changed ones; the list stays short at
  // the cost of some extra composing.
  if (list.size() > PENDING_MAX) {
    Rectangle all = list[0];
    for (const Rectangle& b : list) all = hull(all, b);
    list.assign(1, all);
  }
}

box layerextent(const Layer* l) {
  return {l->bounds.MinX - std::max<LONG>(l->shadow[1], 0), l->bounds.MinY - std::max<LONG>(l->shadow[0], 0),
          l->bounds.MaxX + std::max<LONG>(l->shadow[2], 0), l->bounds.MaxY + std::max<LONG>(l->shadow[3], 0)};
}

}  // namespace

namespace platform {

void damagescreen(LayerInfo* li, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (!li) return;
  std::lock_guard d(li->datalock);
  if (!li->bitmap) return;  // not shown anywhere
  box b = intersect({x0, y0, x1, y1}, bmbox(li->bitmap));
  if (b.empty()) return;
  Rectangle r{WORD(b.x0), WORD(b.y0), WORD(b.x1), WORD(b.y1)};
  layerdamage& dm = li->damage;
  dm.serial++;
  try {
    // With framew 0 there is no kept picture, and readcomposed will compose all of it anyway, so
    // only the log needs the box.
    if (dm.framew > 0) addbox(dm.pending, r);
    dm.log.emplace_back(dm.serial, r);
    if (dm.log.size() > LOG_MAX) dm.log.pop_front();
  } catch (const std::bad_alloc&) {  // a record that cannot be kept: everything counts as changed
    // The serial has already advanced, so with an empty log takedamage answers false to every
    // viewer that is behind, and framew 0 makes readcomposed start over.
    dm.frame.clear();
    dm.framew = dm.frameh = 0;
    dm.pending.clear();
    dm.log.clear();
  }
  hookstate& h = hooks();
  std::lock_guard g(h.lock);
  if (h.fn) h.fn(li);
}

void damagelayer(Layer* l) {
  if (!l || !l->LayerInfo) return;
  std::lock_guard d(l->LayerInfo->datalock);
  box b = layerextent(l);
  damagescreen(l->LayerInfo, b.x0, b.y0, b.x1, b.y1);
}

void damagebitmap(const BitMap* bm, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (!bm || x1 < x0 || y1 < y0) return;
  if (bm->display) {
    damagescreen(bm->display, x0, y0, x1, y1);
    return;
  }
  Layer* l = bm->layer;
  if (!l || !l->LayerInfo) return;
  std::lock_guard d(l->LayerInfo->datalock);
  box lb{l->bounds.MinX, l->bounds.MinY, l->bounds.MaxX, l->bounds.MaxY};
  // Drawing coordinates are relative to the layer's top left corner: with a layer at 100,50, a
  // change at 0..9, 0..9 becomes 100..109, 50..59 on screen. Parts beyond the layer's bounds are
  // dropped.
  box b = intersect(lb, {x0 + lb.x0, y0 + lb.y0, x1 + lb.x0, y1 + lb.y0});
  if (!b.empty()) damagescreen(l->LayerInfo, b.x0, b.y0, b.x1, b.y1);
}

// True means boxes covers everything that changed after *since; false means the caller must redraw
// everything. Either way *since moves on to the current serial, so each change is reported once.
bool takedamage(LayerInfo* li, uint64_t* since, std::vector<Rectangle>* boxes) {
  if (boxes) boxes->clear();
  if (!li || !since) return false;
  std::lock_guard d(li->datalock);
  layerdamage& dm = li->damage;
  uint64_t from = *since;
  *since = dm.serial;
  if (from == 0 || from > dm.serial) return false;
  if (from == dm.serial) return true;
  // The log must still hold the record right after from. If it holds 5 to 516, a viewer at 4 can
  // be served, but one at 3 has missed record 4.
  if (dm.log.empty() || dm.log.front().first > from + 1) return false;
  if (!boxes) return true;
  try {
    for (const auto& [serial, r] : dm.log)
      if (serial > from) addbox(*boxes, r);
  } catch (const std::bad_alloc&) {
    boxes->clear();
    return false;
  }
  return true;
}

// Waits for a hook call running on another thread, so the old function is no longer in use on
// return. An empty function stops the calls.
void setdamagehook(std::function<void(LayerInfo*)> fn) {
  hookstate& h = hooks();
  std::lock_guard g(h.lock);
  h.fn = std::move(fn);
}

uint64_t composedpixels(LayerInfo* li) {
  if (!li) return 0;
  std::lock_guard d(li->datalock);
  return li->damage.composed;
}

void readcomposed(LayerInfo* li, const BitMap* bg, LONG x0, LONG y0, LONG x1, LONG y1, ULONG* out, LONG stride) {
  if (!li || !bg || !out || x1 < x0 || y1 < y0) return;
  std::lock_guard d(li->datalock);
  layerdamage& dm = li->damage;
  LONG W = bmwidth(bg), H = bmheight(bg);
  if (dm.framew != W || dm.frameh != H) {
    try {
      dm.frame.assign(size_t(W) * size_t(H), 0);
      dm.pending.assign(1, Rectangle{0, 0, WORD(W - 1), WORD(H - 1)});
      // The size is set last, after both assignments that can throw, so a nonzero framew means
      // that the frame really has that size.
      dm.framew = W, dm.frameh = H;
    } catch (const std::bad_alloc&) {  // no room to keep the picture: composed for this read only
      dm.frame.clear();
      dm.framew = dm.frameh = 0;
      composerect(li, bg, x0, y0, x1, y1, out, stride, true, nullptr, nullptr);
      return;
    }
  }
  for (const Rectangle& r : dm.pending) {
    composerect(li, bg, r.MinX, r.MinY, r.MaxX, r.MaxY, dm.frame.data() + size_t(r.MinY) * W + r.MinX, W, true,
                nullptr, nullptr);
    dm.composed += uint64_t(r.MaxX - r.MinX + 1) * uint64_t(r.MaxY - r.MinY + 1);
  }
  dm.pending.clear();
  // Pixels of out that lie outside the picture are left as they were.
  box b = intersect({x0, y0, x1, y1}, {0, 0, W - 1, H - 1});
  for (LONG y = b.y0; y <= b.y1; y++)
    std::memcpy(out + size_t(y - y0) * stride + (b.x0 - x0), dm.frame.data() + size_t(y) * W + b.x0,
                size_t(b.x1 - b.x0 + 1) * 4);
}

}  // namespace platform
