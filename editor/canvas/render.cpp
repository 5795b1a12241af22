// Rendering: the background, the composite of the layers, markers, and the output to the window
// at every zoom step.
#include "editor/canvas/render.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "editor/canvas/brush.h"
#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/navview.h"
#include "editor/canvas/view.h"
#include "editor/canvas/zoom.h"
#include "imaging/layerblend.h"
#include "widgets/dial.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/layers/layers.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/mui.h"

namespace {

struct rect {
  LONG x0, y0, x1, y1;  // inclusive
  bool empty() const { return x1 < x0 || y1 < y0; }
};
rect intersect(const rect& a, const rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

template <typename F>
void eachrect(const Region* r, F&& f) {
  for (const RegionRectangle* rr = r->RegionRectangle; rr; rr = rr->Next)
    f(rect{r->bounds.MinX + rr->bounds.MinX, r->bounds.MinY + rr->bounds.MinY, r->bounds.MinX + rr->bounds.MaxX,
           r->bounds.MinY + rr->bounds.MaxY});
}

void orrect(Region* r, const rect& k) {
  if (k.empty()) return;
  Rectangle t = {WORD(k.x0), WORD(k.y0), WORD(k.x1), WORD(k.y1)};
  OrRectRegion(r, &t);
}

inline uint32_t* row(BitMap* bm, LONG y) { return bm->pixels + size_t(y) * size_t(bm->stride); }

// Runs fn(y0, y1) over bands of rows; large areas are shared among a few threads (the rows are
// disjoint, and nothing but plain memory is touched inside).
template <typename F>
void bands(LONG y0, LONG y1, int64_t pixels, F&& fn) {
  constexpr int64_t PERTHREAD = int64_t(1) << 19;
  unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  LONG rows = y1 - y0 + 1;
  unsigned n = unsigned(std::min<int64_t>({pixels / PERTHREAD, int64_t(hw), 8, int64_t(rows)}));
  if (n <= 1) {
    fn(y0, y1);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(n - 1);
  LONG per = (rows + LONG(n) - 1) / LONG(n);
  for (unsigned i = 1; i < n; i++) {
    LONG a = y0 + LONG(i) * per, b = std::min(y1, a + per - 1);
    if (a <= b) threads.emplace_back([&fn, a, b] { fn(a, b); });
  }
  fn(y0, std::min(y1, y0 + per - 1));
  for (auto& t : threads) t.join();
}

struct layerref {
  BitMap* bm;
  LONG x, y, w, h;
  uint32_t level;
};

}  // namespace

// ---- requests ----

void requestfullredraw(canvasinstance* c) {
  if (c->quiet) return;
  c->fullredraw = TRUE;
  MUI_Redraw(c->obj, MADF_DRAWOBJECT);
}

void adddirty(canvasinstance* c, LONG x, LONG y, LONG width, LONG height) {
  if (width <= 0 || height <= 0) return;
  int64_t x1 = std::min<int64_t>(int64_t(x) + width - 1, c->width - 1);
  int64_t y1 = std::min<int64_t>(int64_t(y) + height - 1, c->height - 1);
  orrect(c->dirty, {std::max<LONG>(x, 0), std::max<LONG>(y, 0), LONG(x1), LONG(y1)});
}

void updateredraw(canvasinstance* c) { MUI_Redraw(c->obj, MADF_DRAWUPDATE); }

// ---- background ----

void rebuildbackground(canvasinstance* c) {
  if (c->holdbackground) return;
  FreeBitMap(c->backgroundbm);
  c->backgroundbm = nullptr;
  if (c->setup && c->background >= BACKGROUND_PLAIN && c->checksize >= 1) {
    c->backgroundbm =
        AllocBitMap(c->width, c->height, 32, BMF_CLEAR | BMF_DISPLAYABLE | BMF_MINPLANES, canvasfriend(c));
    if (BitMap* bm = c->backgroundbm) {
      const bool plain = c->background == BACKGROUND_PLAIN || c->checkcolour1 == c->checkcolour2;
      const LONG s = c->checksize;
      for (LONG y = 0; y < c->height; y++) {
        uint32_t* p = row(bm, y);
        if (plain) {
          fillspan32(p, size_t(c->width), c->checkcolour1);
          continue;
        }
        // Squares of the check size; the top-left one has colour 2, colours alternate along a
        // row, and each row of squares starts with the other colour than the one above.
        const bool oddrow = (y / s) & 1;
        for (LONG x = 0; x < c->width; x += s) {
          const bool odd = ((x / s) & 1) != oddrow;
          fillspan32(p + x, size_t(std::min(s, c->width - x)), odd ? c->checkcolour1 : c->checkcolour2);
        }
      }
    }
  }
  requestfullredraw(c);
  MUI_Redraw(c->obj, MADF_DRAWOBJECT);
}

// ---- composing ----

namespace {

// Blends the rows listed (ascending, inside the picture) over columns x0..x1.
void composerows(canvasinstance* c, LONG x0, LONG x1, const std::vector<LONG>& rows, bool preview,
                 ULONG previewalpha) {
  x0 = std::max<LONG>(x0, 0);
  x1 = std::min<LONG>(x1, c->width - 1);
  if (!c->composite || x1 < x0 || rows.empty()) return;
  // The stack, bottom first, with the preview after the active layer.
  std::vector<layerref> stack;
  const LONG n = layercount(c);
  canvaslayer* active = getlayer(c, -1);
  stack.reserve(size_t(n) + 1);
  for (LONG i = n - 1; i >= 0; i--) {
    canvaslayer* l = getlayer(c, i);
    if (!l) continue;
    if (l->visible && l->bitmap && l->opacity > 0)
      stack.push_back({l->bitmap, l->x, l->y, l->width, l->height, uint32_t(std::clamp<LONG>(l->opacity, 0, 255))});
    if (preview && l == active && c->scratch)
      stack.push_back({c->scratch, 0, 0, LONG(GetBitMapAttr(c->scratch, BMA_WIDTH)),
                       LONG(GetBitMapAttr(c->scratch, BMA_HEIGHT)), previewalpha & 0xFF});
  }
  BitMap* bg = c->backgroundbm;
  const uint32_t fill = c->background == BACKGROUND_WHITE ? 0x00FFFFFFu : 0x00000000u;
  BitMap* out = c->composite;
  const size_t w = size_t(x1 - x0 + 1);
  const int64_t area = int64_t(w) * int64_t(rows.size());
  c->composedpixels += area;
  bands(0, LONG(rows.size()) - 1, area * int64_t(stack.size() + 1), [&](LONG ia, LONG ib) {
    for (LONG i = ia; i <= ib; i++) {
      const LONG y = rows[size_t(i)];
      uint32_t* d = row(out, y) + x0;
      if (bg) memcpy(d, row(bg, y) + x0, w * 4);
      else fillspan32(d, w, fill);
      for (const layerref& l : stack) {
        LONG ly = y - l.y;
        if (ly < 0 || ly >= l.h) continue;
        LONG a = std::max(x0, l.x), b = std::min(x1, l.x + l.w - 1);
        if (a > b) continue;
        blendspan(row(out, y) + a, row(l.bm, ly) + (a - l.x), size_t(b - a + 1), l.level);
      }
    }
  });
}

}  // namespace

void composebox(canvasinstance* c, LONG x0, LONG y0, LONG x1, LONG y1, bool preview, ULONG previewalpha) {
  std::vector<LONG> rows;
  for (LONG y = std::max<LONG>(y0, 0); y <= std::min<LONG>(y1, c->height - 1); y++) rows.push_back(y);
  composerows(c, x0, x1, rows, preview, previewalpha);
}

void freshencomposite(canvasinstance* c, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (!c->composite) return;
  if (c->stalerowcount > 0) {
    std::vector<LONG> rows;
    for (LONG y = std::max<LONG>(y0, 0); y <= std::min<LONG>(y1, c->height - 1); y++)
      if (c->stalerows[y]) {
        rows.push_back(y);
        c->stalerows[y] = 0;
      }
    c->stalerowcount -= LONG(rows.size());
    composerows(c, 0, c->width - 1, rows, false, 0);
  }
  if (!c->stale->RegionRectangle) return;
  Region* part = NewRegion();
  if (!part) return;
  Rectangle k = {WORD(std::max<LONG>(x0, 0)), WORD(std::max<LONG>(y0, 0)), WORD(std::min(x1, c->width - 1)),
                 WORD(std::min(y1, c->height - 1))};
  if (k.MinX > k.MaxX || k.MinY > k.MaxY) {
    DisposeRegion(part);
    return;
  }
  OrRegionRegion(c->stale, part);
  AndRectRegion(part, &k);
  ClearRectRegion(c->stale, &k);
  eachrect(part, [&](const rect& r) { composebox(c, r.x0, r.y0, r.x1, r.y1, false, 0); });
  DisposeRegion(part);
}

namespace {

// ---- markers (complement mode: drawn twice they vanish; the carry region redraws them away) ----

void invertbox(canvasinstance* c, const rect& k) {
  rect r = intersect(k, {0, 0, c->width - 1, c->height - 1});
  if (r.empty()) return;
  InvertPixelArray(c->compositerp, r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
  orrect(c->preview, r);
}

void crosshair(canvasinstance* c, LONG x, LONG y) {
  invertbox(c, {x, 0, x, c->height - 1});
  invertbox(c, {0, y, c->width - 1, y});
  // The crossing was inverted twice: put it back once.
  if (x >= 0 && x < c->width && y >= 0 && y < c->height) InvertPixelArray(c->compositerp, x, y, 1, 1);
}

void frame(canvasinstance* c, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // Each side ends one pixel before the next one starts, so that no corner is inverted twice.
  invertbox(c, {x1, y1, x2 - 1, y1});
  invertbox(c, {x2, y1, x2, y2 - 1});
  invertbox(c, {x1 + 1, y2, x2, y2});
  invertbox(c, {x1, y1 + 1, x1, y2});
}

void markers(canvasinstance* c) {
  switch (c->mode) {
    case CANVASMODE_DRAW:
    case CANVASMODE_GRABBRUSH:
      if (c->tool == TOOL_RECTANGLE || c->tool == TOOL_CIRCLE || c->tool == TOOL_ELLIPSE) crosshair(c, c->curx, c->cury);
      break;
    case CANVASMODE_PLACECENTRE: crosshair(c, c->curx, c->cury); break;
    case CANVASMODE_MAGNIFIER:
      if (c->navvscroll) SetAttrs(c->navvscroll, MUIA_NoNotify, TRUE, MUIA_Prop_First, IPTR(c->navy), TAG_DONE);
      if (c->navhscroll) SetAttrs(c->navhscroll, MUIA_NoNotify, TRUE, MUIA_Prop_First, IPTR(c->navx), TAG_DONE);
      frame(c, c->navx, c->navy, c->navx + c->navviswidth, c->navy + c->navvisheight);
      break;
    case CANVASMODE_BRUSHRESIZE: {
      // The new size as a frame: from the drag start (less the saved brush) while dragging,
      // else ending at the pointer.
      const LONG w = c->resizewidth, h = c->resizeheight;
      if (c->strokestate) {
        const LONG x1 = c->startx - c->savedbrush->width, y1 = c->starty - c->savedbrush->height;
        frame(c, x1, y1, x1 + w, y1 + h);
      } else {
        frame(c, c->curx - w, c->cury - h, c->curx, c->cury);
      }
      break;
    }
    case CANVASMODE_BRUSHROTATE: {
      // The saved brush's outline turned by the angle, at the drag start or left of the pointer.
      const LONG w = c->savedbrush->width, h = c->savedbrush->height;
      const LONG ox = c->strokestate ? c->startx : c->curx - w, oy = c->strokestate ? c->starty : c->cury;
      const LONG corners[4][2] = {{0, -h}, {w, -h}, {w, 0}, {0, 0}};
      LONG px[4], py[4];
      for (int i = 0; i < 4; i++) {
        rotatepoint(corners[i][0], corners[i][1], LONG(c->rotateangle), &px[i], &py[i]);
        px[i] += ox;
        py[i] += oy;
      }
      RastPort* rp = c->compositerp;
      SetDrMd(rp, COMPLEMENT);
      Move(rp, px[3], py[3]);
      for (int i = 0; i < 4; i++) Draw(rp, px[i], py[i]);
      SetDrMd(rp, JAM1);
      orrect(c->preview, intersect({*std::min_element(px, px + 4), *std::min_element(py, py + 4),
                                    *std::max_element(px, px + 4), *std::max_element(py, py + 4)},
                                   {0, 0, c->width - 1, c->height - 1}));
      break;
    }
    default: break;  // place grid: the editor never enters it
  }
}

// ---- output ----

// Scales the view rectangle (view pixels relative to the picture's top-left) from the composite.
void scaleview(canvasinstance* c, rect v) {
  BitMap* zb = c->zoombitmap;
  v = intersect(v, {0, 0, c->zoomwidth - 1, c->zoomheight - 1});
  if (v.empty()) return;
  const int32_t zoom = c->zoom;
  const size_t w = size_t(v.x1 - v.x0 + 1);
  c->scaledpixels += int64_t(w) * (v.y1 - v.y0 + 1);
  bands(v.y0, v.y1, int64_t(w) * (v.y1 - v.y0 + 1), [&](LONG ya, LONG yb) {
    for (LONG y = ya; y <= yb; y++) {
      LONG sy = c->top + std::min<LONG>(LONG(int64_t(y) * 100 / zoom), c->visheight - 1);
      const uint32_t* src = row(c->composite, sy) + c->left;
      scalespan(row(zb, y) + v.x0, src, w, v.x0, zoom, c->viswidth);
    }
  });
}

// Moves the zoomed view's pixels by (dx, dy) view pixels (positive: the picture moves right and
// down) and rescales what came into view. FALSE when nothing can be kept.
bool shiftview(canvasinstance* c, LONG dx, LONG dy) {
  BitMap* zb = c->zoombitmap;
  const LONG w = c->zoomwidth, h = c->zoomheight;
  if (std::abs(dx) >= w || std::abs(dy) >= h) return false;
  const LONG keepw = w - std::abs(dx);
  const LONG sx = dx >= 0 ? 0 : -dx, tx = dx >= 0 ? dx : 0;
  if (dy > 0) {
    for (LONG y = h - 1; y >= dy; y--) memmove(row(zb, y) + tx, row(zb, y - dy) + sx, size_t(keepw) * 4);
  } else {
    for (LONG y = 0; y < h + dy; y++) memmove(row(zb, y) + tx, row(zb, y - dy) + sx, size_t(keepw) * 4);
  }
  if (dy > 0) scaleview(c, {0, 0, w - 1, dy - 1});
  if (dy < 0) scaleview(c, {0, h + dy, w - 1, h - 1});
  if (dx > 0) scaleview(c, {0, 0, dx - 1, h - 1});
  if (dx < 0) scaleview(c, {w + dx, 0, w - 1, h - 1});
  return true;
}

// The view rectangle that shows a canvas rectangle (both relative to the picture's top-left).
rect viewof(canvasinstance* c, const rect& k) {
  return {objxof(c, k.x0) - c->offsetx, objyof(c, k.y0) - c->offsety, objxof(c, k.x1 + 1) - c->offsetx - 1,
          objyof(c, k.y1 + 1) - c->offsety - 1};
}

void output(canvasinstance* c, bool full) {
  RastPort* rp = _rp(c->obj);
  if (!rp) return;
  const LONG ox = _mleft(c->obj) + c->offsetx, oy = _mtop(c->obj) + c->offsety;
  const rect visible = {c->left, c->top, c->left + c->viswidth - 1, c->top + c->visheight - 1};
  if (c->zoom == 100 || !c->zoombitmap) {
    // The composite straight to the window; only the changed rectangles unless this is a full draw.
    const LONG w = std::min(c->viswidth, c->zoomwidth), h = std::min(c->visheight, c->zoomheight);
    auto copy = [&](const rect& k) {
      rect r = intersect(k, {c->left, c->top, c->left + w - 1, c->top + h - 1});
      if (r.empty()) return;
      BltBitMapRastPort(c->composite, r.x0, r.y0, rp, ox + r.x0 - c->left, oy + r.y0 - c->top, r.x1 - r.x0 + 1,
                        r.y1 - r.y0 + 1, 0xC0);
    };
    if (full) copy(visible);
    else eachrect(c->dirty, copy);
    c->shownvalid = FALSE;
    return;
  }
  const bool same = c->shownvalid && c->shownzoom == c->zoom && c->shownoffsetx == c->offsetx &&
                    c->shownoffsety == c->offsety;
  const int64_t ddx = int64_t(c->shownleft - c->left) * c->zoom, ddy = int64_t(c->showntop - c->top) * c->zoom;
  if (!same || ddx % 100 || ddy % 100 || !shiftview(c, LONG(ddx / 100), LONG(ddy / 100))) {
    scaleview(c, {0, 0, c->zoomwidth - 1, c->zoomheight - 1});
  } else {
    eachrect(c->dirty, [&](const rect& k) {
      rect r = intersect(k, visible);
      if (!r.empty()) scaleview(c, viewof(c, {r.x0 - c->left, r.y0 - c->top, r.x1 - c->left, r.y1 - c->top}));
    });
  }
  BltBitMapRastPort(c->zoombitmap, 0, 0, rp, ox, oy, std::min(c->viewwidth, c->zoomwidth),
                    std::min(c->viewheight, c->zoomheight), 0xC0);
  c->shownvalid = TRUE;
  c->shownzoom = c->zoom;
  c->shownleft = c->left;
  c->showntop = c->top;
  c->shownoffsetx = c->offsetx;
  c->shownoffsety = c->offsety;
}

}  // namespace

// ---- MUIM_Draw ----

IPTR canvasdrawmethod(canvasinstance* c, ULONG flags) {
  if (!(flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE))) return 0;
  if (!c->compositerp) return 0;
  ClearRegion(c->preview);
  bool havepreview = false;
  ULONG previewcolour = 0xC0FFFFFF;
  const bool live = c->pointerinside || c->strokestate != 0;
  if (live && (c->mode == CANVASMODE_DRAW || c->mode == CANVASMODE_GRABBRUSH))
    havepreview = shapepreview(c, &previewcolour);
  if (c->fullredraw) {
    c->fullredraw = FALSE;
    ClearRegion(c->carry);
    ClearRegion(c->dirty);
    orrect(c->dirty, {0, 0, c->width - 1, c->height - 1});
  }
  // D holds what changed and what the previous draw's preview and markers covered. Only the part
  // in view is blended now; the rest waits in the stale region, and what of that region has come
  // into view is blended now as well.
  {
    const rect v = c->shown ? rect{c->left, c->top, c->left + c->viswidth - 1, c->top + c->visheight - 1}
                            : rect{0, 0, c->width - 1, c->height - 1};
    Rectangle vr = {WORD(v.x0), WORD(v.y0), WORD(v.x1), WORD(v.y1)};
    OrRegionRegion(c->stale, c->dirty);  // D: everything pending
    ClearRegion(c->stale);
    OrRegionRegion(c->dirty, c->stale);  // and a copy of it
    AndRectRegion(c->dirty, &vr);        // now: the part in view
    ClearRectRegion(c->stale, &vr);      // later: the rest
  }
  bool forcefull = false;
  if (c->stalerowcount > 0) {
    // Rows left waiting at a lower zoom that the view samples now (or every row in view at 100 %
    // and above) are blended whole.
    std::vector<LONG> rows;
    for (LONG vy = 0; vy < c->zoomheight; vy++) {
      LONG y = c->top + std::min<LONG>(LONG(int64_t(vy) * 100 / c->zoom), c->visheight - 1);
      if (c->stalerows[y] && (rows.empty() || rows.back() != y)) rows.push_back(y);
    }
    for (LONG y : rows) c->stalerows[y] = 0;
    c->stalerowcount -= LONG(rows.size());
    composerows(c, 0, c->width - 1, rows, false, 0);
    forcefull = !rows.empty();
  }
  if (c->zoom < 100 && c->zoombitmap && c->stalerows) {
    // Below 100 % the view samples rows: only those are blended now; the rows between them wait.
    std::vector<char> sampled(size_t(c->visheight), 0);
    for (LONG vy = 0; vy < c->zoomheight; vy++)
      sampled[size_t(std::min<LONG>(LONG(int64_t(vy) * 100 / c->zoom), c->visheight - 1))] = 1;
    eachrect(c->dirty, [&](const rect& k) {
      std::vector<LONG> rows;
      for (LONG y = k.y0; y <= k.y1; y++) {
        if (sampled[size_t(y - c->top)]) {
          rows.push_back(y);
        } else if (!c->stalerows[y]) {
          c->stalerows[y] = 1;
          c->stalerowcount++;
        }
      }
      composerows(c, k.x0, k.x1, rows, false, 0);
    });
  } else {
    eachrect(c->dirty, [&](const rect& k) { composebox(c, k.x0, k.y0, k.x1, k.y1, false, 0); });
  }
  if (havepreview && c->previewmaxx >= 0 && c->previewmaxy >= 0) {
    rect p = intersect({c->previewminx, c->previewminy, c->previewmaxx, c->previewmaxy},
                       {0, 0, c->width - 1, c->height - 1});
    if (!p.empty()) {
      composebox(c, p.x0, p.y0, p.x1, p.y1, true, previewcolour >> 24);
      orrect(c->preview, p);
    }
  }
  if (live) markers(c);
  OrRegionRegion(c->preview, c->carry);  // K: the next draw blends these pixels again
  if (flags & MADF_DRAWOBJECT) {
    eachrect(c->border, [&](const rect& k) {
      DoMethod(c->obj, MUIM_DrawBackground, _mleft(c->obj) + k.x0, _mtop(c->obj) + k.y0, k.x1 - k.x0 + 1,
               k.y1 - k.y0 + 1, 0, 0, 0);
    });
  }
  OrRegionRegion(c->preview, c->dirty);  // shown now with the rest
  ClearRegion(c->preview);
  if (forcefull) c->shownvalid = FALSE;
  output(c, (flags & MADF_DRAWOBJECT) != 0 || forcefull);
  ClearRegion(c->dirty);
  std::swap(c->dirty, c->carry);  // the carried pixels are the next draw's dirty region
  if (c->navtick) {
    c->navtick = FALSE;
    freshencomposite(c, c->navx, c->navy, c->navx + c->navviswidth - 1, c->navy + c->navvisheight - 1);
    if (c->navview)
      DoMethod(c->navview, MUIM_NAVVIEW_UPDATE, c->compositerp, c->navx, c->navy, c->width, c->height, c->obj);
  }
  return 0;
}
