// Regions: sets of disjoint rectangles. Operations rebuild the list from a vector of absolute boxes.
#include <new>

#include "platform/exec/faults.h"
#include "platform/graphics/gfxinternal.h"

using namespace platform::gfx;

namespace {

// Absolute boxes: with bounds.MinX 10, a stored rectangle 5..9 comes out as 15..19. The vector is
// a copy, so it stays valid after store frees the list it was read from.
std::vector<box> boxesof(const Region* r) {
  std::vector<box> v;
  for (const RegionRectangle* rr = r->RegionRectangle; rr; rr = rr->Next)
    v.push_back({rr->bounds.MinX + r->bounds.MinX, rr->bounds.MinY + r->bounds.MinY, rr->bounds.MaxX + r->bounds.MinX,
                 rr->bounds.MaxY + r->bounds.MinY});
  return v;
}

void freelist(Region* r) {
  RegionRectangle* rr = r->RegionRectangle;
  while (rr) {
    RegionRectangle* n = rr->Next;
    delete rr;
    rr = n;
  }
  r->RegionRectangle = nullptr;
}

// Replaces the region's rectangles with v, whose boxes must already be disjoint. Every node is
// allocated before the old list is freed, so a false return leaves the region as it was.
bool store(Region* r, const std::vector<box>& v) {
  std::vector<RegionRectangle*> made;
  for (size_t i = 0; i < v.size(); i++) {
    auto* rr = new (std::nothrow) RegionRectangle{};
    if (!rr) {
      for (auto* m : made) delete m;
      return false;
    }
    made.push_back(rr);
  }
  freelist(r);
  r->bounds = {};
  if (v.empty()) return true;
  box b = v[0];
  for (const box& x : v) b = {std::min(b.x0, x.x0), std::min(b.y0, x.y0), std::max(b.x1, x.x1), std::max(b.y1, x.y1)};
  r->bounds = {WORD(b.x0), WORD(b.y0), WORD(b.x1), WORD(b.y1)};
  RegionRectangle* prev = nullptr;
  for (size_t i = 0; i < v.size(); i++) {
    RegionRectangle* rr = made[i];
    // The reverse of boxesof: offsets from the bounding corner, so boxes starting at x 10 and 30
    // get MinX 0 and 20.
    rr->bounds = {WORD(v[i].x0 - b.x0), WORD(v[i].y0 - b.y0), WORD(v[i].x1 - b.x0), WORD(v[i].y1 - b.y0)};
    rr->Prev = prev;
    rr->Next = nullptr;
    if (prev) prev->Next = rr;
    else r->RegionRectangle = rr;
    prev = rr;
  }
  return true;
}

// a minus b as up to four disjoint boxes.
void subtract(const box& a, const box& b, std::vector<box>& out) {
  box i = intersect(a, b);
  if (i.empty()) {
    out.push_back(a);
    return;
  }
  // The strips above and below take a's full width, the side pieces only the rows of i, so no
  // corner lands in two pieces. Cutting 3..5 square out of 0..9 square gives rows 0..2, rows 6..9,
  // and columns 0..2 and 6..9 of rows 3..5.
  if (a.y0 < i.y0) out.push_back({a.x0, a.y0, a.x1, i.y0 - 1});
  if (i.y1 < a.y1) out.push_back({a.x0, i.y1 + 1, a.x1, a.y1});
  if (a.x0 < i.x0) out.push_back({a.x0, i.y0, i.x0 - 1, i.y1});
  if (i.x1 < a.x1) out.push_back({i.x1 + 1, i.y0, a.x1, i.y1});
}

std::vector<box> minus(const std::vector<box>& v, const box& b) {
  std::vector<box> out;
  for (const box& a : v) subtract(a, b, out);
  return out;
}

box boxof(const Rectangle* r) { return {r->MinX, r->MinY, r->MaxX, r->MaxY}; }

}  // namespace

Region* NewRegion() {
  if (platform::faultpoint("NewRegion")) return nullptr;
  return new (std::nothrow) Region{};
}

void DisposeRegion(Region* r) {
  if (!r) return;
  freelist(r);
  delete r;
}

void ClearRegion(Region* r) {
  if (!r) return;
  freelist(r);
  r->bounds = {};
}

BOOL OrRectRegion(Region* r, const Rectangle* rect) {
  if (!r || !rect) return FALSE;
  box b = boxof(rect);
  if (b.empty()) return TRUE;
  // Cutting the rectangle out first keeps the set disjoint when it is then added whole.
  std::vector<box> v = minus(boxesof(r), b);
  v.push_back(b);
  return store(r, v);
}

BOOL AndRectRegion(Region* r, const Rectangle* rect) {
  if (!r || !rect) return FALSE;
  box b = boxof(rect);
  std::vector<box> v;
  // An empty rectangle meets nothing, so it empties the region.
  for (const box& a : boxesof(r)) {
    box i = intersect(a, b);
    if (!i.empty()) v.push_back(i);
  }
  return store(r, v);
}

BOOL ClearRectRegion(Region* r, const Rectangle* rect) {
  if (!r || !rect) return FALSE;
  box b = boxof(rect);
  if (b.empty()) return TRUE;
  return store(r, minus(boxesof(r), b));
}

BOOL XorRectRegion(Region* r, const Rectangle* rect) {
  if (!r || !rect) return FALSE;
  box b = boxof(rect);
  if (b.empty()) return TRUE;
  std::vector<box> cur = boxesof(r);
  std::vector<box> v = minus(cur, b);
  // piece shrinks to what the region did not cover. A region 0..9 with 5..14 on the same rows ends
  // as 0..4 and 10..14.
  std::vector<box> piece{b};
  for (const box& a : cur) piece = minus(piece, a);
  v.insert(v.end(), piece.begin(), piece.end());
  return store(r, v);
}

BOOL OrRegionRegion(const Region* src, Region* dst) {
  if (!src || !dst) return FALSE;
  std::vector<box> v = boxesof(dst);
  // Both lists are copied before store runs, so src and dst may be the same region.
  for (const box& b : boxesof(src)) {
    v = minus(v, b);
    v.push_back(b);
  }
  return store(dst, v);
}

BOOL AndRegionRegion(const Region* src, Region* dst) {
  if (!src || !dst) return FALSE;
  std::vector<box> v;
  // Both sets are disjoint, so the pairwise intersections are too; an empty src leaves no pairs
  // and empties dst.
  for (const box& a : boxesof(dst))
    for (const box& b : boxesof(src)) {
      box i = intersect(a, b);
      if (!i.empty()) v.push_back(i);
    }
  return store(dst, v);
}
