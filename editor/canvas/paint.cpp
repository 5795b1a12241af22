// The engine's state, the stroke mask, and the draw modes, erasing, grabbing and image-brush
// stamping applied to the canvas's layers through the mask.
#include <algorithm>
#include <cstring>
#include <new>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/drawengine.h"
#include "editor/canvas/render.h"
#include "editor/canvas/undo.h"
#include "frame/runtime.h"
#include "imaging/composite.h"
#include "platform/cybergraphics/cybergraphics.h"

// Makes a copy with its own pixels, so it stays usable when the source brush changes or goes. A
// null source leaves it invalid and without pixels.
void ownedbrush::copyfrom(const brushrecord* b) {
  valid = false;
  pixels.clear();
  if (!b) return;
  record = *b;
  // These fields tie the source to its list and thumbnail, and the copy must not share them.
  record.thumbnail = nullptr;
  record.next = nullptr;
  record.label[0] = 0;
  if (b->pixels && b->width > 0 && b->height > 0) {
    pixels.assign(b->pixels, b->pixels + size_t(b->width) * size_t(b->height));
    // Adds zeros after the packed rows without changing the row length: a 4 by 3 brush has 12
    // pixels followed by 8 zeros.
    pixels.resize(size_t(b->width + 1) * size_t(b->height + 1), 0);
    // Taken only after the resize, which may move the vector's storage.
    record.pixels = pixels.data();
  } else {
    record.pixels = nullptr;
  }
  valid = true;
}

bool enginenew(canvasinstance* c) {
  c->engine = new (std::nothrow) drawengine;
  return c->engine != nullptr;
}

void enginedispose(canvasinstance* c) {
  delete c->engine;
  c->engine = nullptr;
}

// Besides dropping the points, it puts back the saved brush and, if one was stored, the draw mode.
// A saveddrawmode of -1 means none is stored, so a second call leaves the draw mode alone.
void enginedroppoints(canvasinstance* c) {
  if (!c->engine) return;
  c->engine->points.clear();
  c->brush = c->savedbrush;
  if (c->engine->saveddrawmode >= 0) {
    c->drawmode = c->drawmodeword = c->engine->saveddrawmode;
    c->engine->saveddrawmode = -1;
  }
}

// The view borrows the brush's pixels, so the brush must outlive it. Null is replaced first, so
// that the final address comparison also marks that case as the default brush.
brushview viewof(const brushrecord* b) {
  if (!b) b = &defaultbrush;
  return brushview{b->pixels, b->width, b->height, b->handlex, b->handley, b->kind, b->size, b == &defaultbrush};
}

namespace {
stampmodifier stampof(const modifierrecord& m) { return {m.mode, m.inverse, m.fullspeed, m.value1, m.value2}; }
}  // namespace

// The result points into the engine's modifier fields and the canvas's pattern. The next call
// overwrites those modifiers, and canvassetpattern may free the pattern, so it should be used at
// once and not kept.
rastersettings rastersettingsof(canvasinstance* c, bool modifiers) {
  drawengine* e = c->engine;
  e->opacitymod = stampof(c->shapeopacity);
  e->sizemod = stampof(c->shapesize);
  // A last index of 0 counts as no pattern, matching what canvassetpattern leaves when it has no
  // bytes or no memory.
  const bool patterned = c->pattern && c->patternlast > 0;
  return rastersettings{viewof(c->brush), patterned ? c->pattern : nullptr, patterned ? c->patternlast : 0,
                        modifiers && e->opacitymod.mode ? &e->opacitymod : nullptr,
                        modifiers && e->sizemod.mode ? &e->sizemod : nullptr};
}

drawmodeparams drawparamsof(canvasinstance* c, uint32_t colour) {
  // The random generator is passed by address, so its state carries on from one area to the next
  // instead of repeating.
  return drawmodeparams{c->drawmode, colour, c->darken, c->brighten, c->mosaicsize, c->keepalpha != 0,
                        c->blurradius, c->grain, &c->engine->random};
}

uint32_t previewcolourof(canvasinstance* c) {
  const uint32_t c1 = c->colour1 & 0xFFFFFFu, c2 = c->colour2 & 0xFFFFFFu;
  // The clamp keeps the opacity within the top byte: 128 gives 0x80000000, and 300 is treated as
  // 255.
  auto alpha = [](LONG a) { return uint32_t(std::clamp<LONG>(a, 0, 255)) << 24; };
  switch (c->drawmode) {
    case DRAWMODE_BRUSH: return c1 | alpha(c->brushopacity);
    case DRAWMODE_COLOUR: return c1 | alpha(c->colouropacity);
    case DRAWMODE_UNAVAILABLE: return c1 | 0xFF000000u;
    case DRAWMODE_TINT: return c1 | 0x80000000u;
    case DRAWMODE_BLUR: return 0xD00000FFu;
    case DRAWMODE_DARKEN: return 0x80000000u;
    case DRAWMODE_BRIGHTEN: return 0x80FFFFFFu;
    case DRAWMODE_GREY: return 0x80505050u;
    case DRAWMODE_GRAIN: return 0x80600060u;
    case DRAWMODE_MOSAIC: return 0x80808000u;
    case DRAWMODE_NEGATIVE: return 0x80000000u;
    case DRAWMODE_FLIPX:
    case DRAWMODE_FLIPY: return 0x80808080u;
    case DRAWMODE_CLEAR: return c2 | 0x80000000u;
    case DRAWMODE_ERASER: return 0xB0FFFFFFu;
    default: return 0xC0FFFFFFu;
  }
}

symmetrysettings symmetryof(canvasinstance* c) {
  return symmetrysettings{c->symmetry != 0, c->symmetrykind, c->symmetrymirror, c->symmetrycount,
                          c->symx, c->symy, c->tilewidth, c->tileheight};
}

// Returns the canvas's mask, or null without memory. It is replaced when the canvas outgrows it in
// either direction, and the old marks are then lost. A smaller canvas keeps the larger mask, so
// rows must be stepped by maskwidth, not by the canvas width.
UBYTE* strokemask(canvasinstance* c, bool clear) {
  if (c->strokemask && (c->width > c->maskwidth || c->height > c->maskheight)) {
    taskfree(c->strokemask);
    c->strokemask = nullptr;
  }
  const uint64_t bytes = uint64_t(c->width) * uint64_t(c->height);
  if (!c->strokemask) {
    // One spare row and column beyond the canvas; only the canvas's own area is zeroed below.
    const uint64_t room = uint64_t(c->width + 1) * uint64_t(c->height + 1);
    c->strokemask = static_cast<UBYTE*>(taskalloc(size_t(room)));
    if (!c->strokemask) return nullptr;
    c->maskwidth = c->width;
    c->maskheight = c->height;
    std::memset(c->strokemask, 0, size_t(bytes));
  } else if (clear) {
    // Clears by the mask's size, since it may be larger than the present canvas.
    std::memset(c->strokemask, 0, size_t(uint64_t(c->maskwidth) * uint64_t(c->maskheight)));
  }
  return c->strokemask;
}

namespace {

// A layer area as ARGB words, read and written through the layer's RastPort.
struct layerarea {
  std::vector<uint32_t> px;
  LONG lx = 0, ly = 0, w = 0, h = 0, cx = 0, cy = 0;
  // Cuts the area to the layer and loads what is left: lx and ly are positions in the layer, cx
  // and cy the same corner on the canvas. False means there is nothing to work on. write depends
  // on these values, so it may only follow a successful read.
  bool read(canvaslayer* l, LONG x, LONG y, LONG width, LONG height) {
    if (!l || !l->rastport) return false;
    if (!cliptolayer(x, y, width, height, l->x, l->y, l->width, l->height, &lx, &ly, &w, &h, &cx, &cy)) return false;
    px.resize(size_t(w) * size_t(h));
    ReadPixelArray(px.data(), 0, 0, w * 4, l->rastport, lx, ly, w, h, RECTFMT_ARGB);
    return true;
  }
  void write(canvaslayer* l) { WritePixelArray(px.data(), 0, 0, w * 4, l->rastport, lx, ly, w, h, RECTFMT_ARGB); }
};

}  // namespace

void applydrawmode(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height, uint32_t colour) {
  if (c->drawmode == DRAWMODE_CLEAR) {
    // The check matters because cleararea takes a null layer to mean all visible layers.
    if (layer) cleararea(c, layer, x, y, width, height);
    return;
  }
  if (c->drawmode == DRAWMODE_ERASER) {
    // Unlike clearing, the eraser goes through all visible layers, whichever one was passed.
    cleararea(c, nullptr, x, y, width, height);
    return;
  }
  UBYTE* mask = c->strokemask;
  if (!layer || !mask) return;
  layerarea a;
  if (!a.read(layer, x, y, width, height)) return;
  // The layer's pixels start at their own corner but the mask at the canvas's, hence the offset:
  // with a maskwidth of 640, cx 5 and cy 10 start at byte 6405.
  applydrawmodearea(a.px.data(), a.w, a.w, a.h, mask + int64_t(a.cy) * c->maskwidth + a.cx, c->maskwidth,
                    drawparamsof(c, colour));
  a.write(layer);
}

void cleararea(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height) {
  UBYTE* mask = c->strokemask;
  if (!mask) return;
  undorecord* first = nullptr;
  bool pushed = false;
  for (LONG i = 0, n = layercount(c); i < n; i++) {
    canvaslayer* l = getlayer(c, i);
    // Hidden layers are left out even when named by the caller.
    if (!l || (layer && l != layer) || !l->visible) continue;
    layerarea a;
    LONG lx, ly, w, h, cx, cy;
    // Clipped before any undo record is made, so a layer outside the area doesn't get one.
    if (!l->rastport || !cliptolayer(x, y, width, height, l->x, l->y, l->width, l->height, &lx, &ly, &w, &h, &cx, &cy))
      continue;
    // The first layer reached makes the undo step and the others hang under it, so one undo
    // restores them all. Each record is made before its layer is erased. pushed is separate from
    // first so that a null result isn't followed by another push for the next layer.
    if (!pushed) {
      first = pushundo(c, UNDO_BITMAP, l, x, y, width, height, "Clear Area");
      pushed = true;
    } else if (first) {
      if (undorecord* sub = makeundo(c, UNDO_BITMAP, l, x, y, width, height, nullptr)) addsubundo(first, sub);
    }
    if (!a.read(l, x, y, width, height)) continue;
    erasethroughmask(a.px.data(), a.w, a.w, a.h, mask + int64_t(a.cy) * c->maskwidth + a.cx, c->maskwidth);
    a.write(l);
    adddirty(c, a.cx, a.cy, a.w, a.h);
  }
}

// True means the stroke has been dealt with, even if nothing was drawn because the area missed the
// layer; false means the image-brush path doesn't apply.
bool stampimagebrush(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height, LONG tool) {
  const brushrecord* b = c->brush;
  if (tool == TOOL_FILL || !b || c->drawmode != DRAWMODE_BRUSH || b->kind != BRUSHKIND_IMAGE || !b->pixels) return false;
  layerarea a;
  if (!a.read(layer, x, y, width, height)) return true;
  // The stamps are gathered in a transparent buffer first, so brushopacity is applied once to the
  // whole stroke when it is composited.
  std::vector<uint32_t> stamps(size_t(a.w) * size_t(a.h), 0);
  if (!brushstroke(stamps.data(), a.cx, a.cy, a.w, a.h, c->engine->polys, tool, rastersettingsof(c, false))) return true;
  compositeargb(stamps.data(), 0, 0, a.w * 4, a.px.data(), 0, 0, a.w, a.h, a.w, a.h, c->brushopacity);
  a.write(layer);
  return true;
}

void grabbrush(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height) {
  UBYTE* mask = c->strokemask;
  if (!layer || !mask) return;
  LONG lx, ly, w, h, cx, cy;
  if (!cliptolayer(x, y, width, height, layer->x, layer->y, layer->width, layer->height, &lx, &ly, &w, &h, &cx, &cy))
    return;
  std::vector<uint32_t> source(size_t(w) * size_t(h), 0);
  if (!c->grabvariant) {
    if (!layer->rastport) return;
    ReadPixelArray(source.data(), 0, 0, w * 4, layer->rastport, lx, ly, w, h, RECTFMT_ARGB);
  } else {
    // The visible layers flattened over the area, bottom to top, with the rendering's blend.
    std::vector<uint32_t> part;
    for (LONG i = layercount(c) - 1; i >= 0; i--) {
      canvaslayer* l = getlayer(c, i);
      if (!l || !l->visible || !l->rastport) continue;
      LONG ax, ay, aw, ah, px, py;
      // Clipped against the area already cut to the target layer, so py - cy and px - cx are the
      // row and column in source where this layer's part begins.
      if (!cliptolayer(cx, cy, w, h, l->x, l->y, l->width, l->height, &ax, &ay, &aw, &ah, &px, &py)) continue;
      part.assign(size_t(aw) * size_t(ah), 0);
      ReadPixelArray(part.data(), 0, 0, aw * 4, l->rastport, ax, ay, aw, ah, RECTFMT_ARGB);
      const uint32_t level = uint32_t(std::clamp<LONG>(l->opacity, 0, 255));
      for (LONG r = 0; r < ah; r++)
        for (LONG k = 0; k < aw; k++) {
          const uint32_t s = part[size_t(r) * size_t(aw) + size_t(k)];
          uint32_t& d = source[size_t(py - cy + r) * size_t(w) + size_t(px - cx + k)];
          // Source-over with the layer's opacity. For source alpha 128 at level 255 over an opaque
          // pixel, a is 128 and oa is 128 + 255 - 128 = 255. A channel of 200 over 100 becomes
          // (25600 + 12700) / 255 = 150.
          const uint32_t a = (s >> 24) * level / 255, da = d >> 24;
          const uint32_t oa = a + da - a * da / 255;
          // Both pixels are fully transparent; going on would divide by zero.
          if (oa == 0) { d = 0; continue; }
          uint32_t out = oa << 24;
          for (int sh = 0; sh <= 16; sh += 8) {
            const uint32_t cs = (s >> sh) & 0xFF, cd = (d >> sh) & 0xFF;
            out |= ((cs * a + cd * da * (255 - a) / 255) / oa) << sh;
          }
          d = out;
        }
    }
  }
  std::vector<uint32_t> grabbed(size_t(w) * size_t(h), 0);
  maskcopy(grabbed.data(), w, source.data(), w, w, h, mask + int64_t(cy) * c->maskwidth + cx, c->maskwidth,
           c->brushopacity);
  // The owner copies what it needs during the call; the canvas keeps the buffer.
  if (!c->argbscratch || c->argbscratchwidth < w || c->argbscratchheight < h) {
    taskfree(c->argbscratch);
    // The margin of 4 each way lets slightly larger grabs reuse the buffer: 100 by 50 allocates
    // 104 by 54.
    c->argbscratch = static_cast<uint32_t*>(taskalloc(size_t(uint64_t(w + 4) * uint64_t(h + 4) * 4)));
    c->argbscratchwidth = c->argbscratch ? w + 4 : 0;
    c->argbscratchheight = c->argbscratch ? h + 4 : 0;
  }
  // Returning here also skips the clearing below, so nothing is removed that the owner never
  // received.
  if (!c->argbscratch) return;
  // The rows are packed at width w, not argbscratchwidth, and w is the width reported to the
  // owner.
  std::memcpy(c->argbscratch, grabbed.data(), grabbed.size() * 4);
  endgrabbrush(c, c->argbscratch, w, h);
  // In clear mode the grab cuts the pixels out, which has to wait until they are copied. A
  // flattened grab passes null, so all the visible layers it was taken from are cleared.
  if (c->drawmode == DRAWMODE_CLEAR) cleararea(c, c->grabvariant ? nullptr : layer, x, y, width, height);
}
