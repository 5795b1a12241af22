// The canvas's rendering of a 1920 x 1080 view of a 3840 x 2160 picture of four layers (an opaque
// grab, sparse opaque marks, a translucent wash over everything, and sparse soft-edged text) at
// 25 %, 100 %, 400 % and 1600 %, side by side with pixman doing the same composition and scaling
// (the checker background and the four layers, nearest-neighbour, into a 1920 x 1080 picture).
//
// Ours, through the canvas class in a headless window of the booted platform:
//   Canvas/full    a full redraw: the part in view blended again, scaled and copied to the window;
//   Canvas/scroll  a scroll by 4 canvas pixels to the right: the columns that came into view are
//                  blended and scaled, the rest of the view is moved (at 25 % the whole picture is
//                  in view, so there is nothing to scroll);
//   Canvas/expose  a redraw with nothing changed: the kept view copied to the window.
// Pixman/full     pixman_image_composite32 of the background and the four layers (premultiplied,
//                  as pixman wants them; the conversion is not timed), scaled by a transform.
// Target: at most 8 ms a frame. The composite blends on a few threads when the area is large.
#include <benchmark/benchmark.h>
#if KESTREL_HAVE_PIXMAN
#include <pixman.h>
#endif

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/render.h"
#include "frame/context.h"
#include "frame/library.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/mui.h"
#include "platform/mui/window.h"

namespace {

constexpr LONG PW = 3840, PH = 2160, VW = 1920, VH = 1080;
const LONG steps[] = {8, 12, 16, 23};  // 25 %, 100 %, 400 %, 1600 %

struct picture {
  std::vector<uint32_t> grab, marks, wash, text;
};

picture makepicture() {
  picture p;
  std::mt19937 rng(7);
  const size_t n = size_t(PW) * PH;
  p.grab.resize(n);
  for (LONG y = 0; y < PH; y++)
    for (LONG x = 0; x < PW; x++)
      p.grab[size_t(y) * PW + x] = 0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 |
                                   uint32_t(rng() & 0xFF);
  p.marks.assign(n, 0);
  for (int i = 0; i < 60; i++) {  // rectangles and bars: about a tenth of the picture
    LONG x0 = LONG(rng() % PW), y0 = LONG(rng() % PH), w = 40 + LONG(rng() % 300), h = 20 + LONG(rng() % 200);
    uint32_t c = 0xFF000000u | (rng() & 0xFFFFFF);
    for (LONG y = y0; y < std::min(PH, y0 + h); y++)
      for (LONG x = x0; x < std::min(PW, x0 + w); x++) p.marks[size_t(y) * PW + x] = c;
  }
  p.wash.assign(n, 0x80FFE040u);  // a translucent highlight over everything
  p.text.assign(n, 0);
  for (LONG y = 0; y < PH; y += 40)  // lines of "text": soft-edged strokes
    for (LONG x = 0; x < PW; x++)
      for (LONG k = 0; k < 12 && y + k < PH; k++)
        if ((x / 7 + k) % 3 == 0) p.text[size_t(y + k) * PW + x] = uint32_t(0x40 + (x * 37 % 0xC0)) << 24 | 0x101010;
  return p;
}

struct world {
  Library* base = nullptr;
  globalblock* g = nullptr;
  MUI_CustomClass* mcc = nullptr;
  Object* app = nullptr;
  Object* win = nullptr;
  Object* canvas = nullptr;
  canvasinstance* c = nullptr;
  picture pic;
#if KESTREL_HAVE_PIXMAN
  // pixman's side
  std::vector<uint32_t> pre[4], checker, out;
  pixman_image_t* layers[4] = {};
  pixman_image_t* background = nullptr;
  pixman_image_t* dest = nullptr;
#endif
};
world* W = nullptr;
int64_t blendedsum = 0, scaledsum = 0;  // the scroll frames' work

void setzoom(LONG step) {
  SetAttrs(W->canvas, MUIA_CANVAS_ZOOMINDEX, step, TAG_DONE);
  SetAttrs(W->canvas, MUIA_CANVAS_LEFT, PW / 3, MUIA_CANVAS_TOP, PH / 3, TAG_DONE);
}

void BM_CanvasFull(benchmark::State& state) {
  contextscope scope(W->g);
  setzoom(LONG(state.range(0)));
  for (auto _ : state) {
    W->c->fullredraw = TRUE;
    MUI_Redraw(W->canvas, MADF_DRAWOBJECT);
  }
  state.counters["zoom"] = double(W->c->zoom);
}

void BM_CanvasScroll(benchmark::State& state) {
  contextscope scope(W->g);
  setzoom(LONG(state.range(0)));
  // Fresh from a full redraw (which blends only what is in view), then 4 canvas pixels to the
  // right each frame, so that every frame brings new columns into view.
  W->c->fullredraw = TRUE;
  MUI_Redraw(W->canvas, MADF_DRAWOBJECT);
  const LONG start = W->c->left;
  LONG left = start;
  int64_t frames = 0;
  for (auto _ : state) {
    left += 4;
    if (left + W->c->viswidth > PW) {
      state.PauseTiming();
      left = start;
      SetAttrs(W->canvas, MUIA_CANVAS_LEFT, left, TAG_DONE);
      W->c->fullredraw = TRUE;
      MUI_Redraw(W->canvas, MADF_DRAWOBJECT);
      state.ResumeTiming();
      continue;
    }
    const int64_t c0 = W->c->composedpixels, s0 = W->c->scaledpixels;
    SetAttrs(W->canvas, MUIA_CANVAS_LEFT, left, TAG_DONE);
    blendedsum += W->c->composedpixels - c0;
    scaledsum += W->c->scaledpixels - s0;
    frames++;
  }
  state.counters["zoom"] = double(W->c->zoom);
  state.counters["blended/frame"] = frames ? double(blendedsum) / double(frames) : 0;
  state.counters["scaled/frame"] = frames ? double(scaledsum) / double(frames) : 0;
  blendedsum = scaledsum = 0;
}

void BM_CanvasExpose(benchmark::State& state) {
  contextscope scope(W->g);
  setzoom(LONG(state.range(0)));
  MUI_Redraw(W->canvas, MADF_DRAWOBJECT);
  for (auto _ : state) MUI_Redraw(W->canvas, MADF_DRAWOBJECT);
  state.counters["zoom"] = double(W->c->zoom);
}

#if KESTREL_HAVE_PIXMAN
void BM_PixmanFull(benchmark::State& state) {
  const LONG zoom = zoomlevel(LONG(state.range(0)));
  // The same view: from (PW / 3, PH / 3) at the zoom, nearest neighbour, into VW x VH.
  const LONG vw = std::min<LONG>(zoomunscale(VW, zoom), PW), vh = std::min<LONG>(zoomunscale(VH, zoom), PH);
  const LONG left = std::clamp<LONG>(PW / 3, 0, PW - vw), top = std::clamp<LONG>(PH / 3, 0, PH - vh);
  const int ow = int(std::min<int64_t>(zoomscale(vw, zoom), VW)), oh = int(std::min<int64_t>(zoomscale(vh, zoom), VH));
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(100.0 / zoom), pixman_double_to_fixed(100.0 / zoom));
  auto prepare = [&](pixman_image_t* img) {
    pixman_image_set_transform(img, &t);
    pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
  };
  prepare(W->background);
  for (auto* l : W->layers) prepare(l);
  // The source origin in destination space: left * zoom / 100.
  const int sx = int(int64_t(left) * zoom / 100), sy = int(int64_t(top) * zoom / 100);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, W->background, nullptr, W->dest, sx, sy, 0, 0, 0, 0, ow, oh);
    for (int i = 3; i >= 0; i--)
      pixman_image_composite32(PIXMAN_OP_OVER, W->layers[i], nullptr, W->dest, sx, sy, 0, 0, 0, 0, ow, oh);
    benchmark::DoNotOptimize(W->out.data());
  }
  state.counters["zoom"] = double(zoom);
}

#endif

std::vector<uint32_t> premultiply(const std::vector<uint32_t>& v) {
  std::vector<uint32_t> o(v.size());
  for (size_t i = 0; i < v.size(); i++) {
    uint32_t a = v[i] >> 24;
    auto ch = [&](int sh) { return (((v[i] >> sh) & 0xFF) * a + 127) / 255 << sh; };
    o[i] = a << 24 | ch(16) | ch(8) | ch(0);
  }
  return o;
}

bool build() {
  platform::bootoptions o;
  if (!platform::boot(o)) return false;
  platform::addresident(&kestrelresident);
  W->base = OpenLibrary(KESTREL_NAME, 1);
  if (!W->base) return false;
  W->g = reinterpret_cast<openerbase*>(W->base)->global;
  contextscope scope(W->g);
  if (!(W->mcc = makecanvasclass())) return false;
  W->canvas = NewObject(W->mcc->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_None, MUIA_InnerLeft, 0, MUIA_InnerRight, 0,
                        MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_CANVAS_WIDTH, PW, MUIA_CANVAS_HEIGHT, PH,
                        MUIA_CANVAS_UNDOENABLED, FALSE, TAG_DONE);
  W->win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, VW, MUIA_Window_Height, VH,
                         MUIA_Window_RootObject, W->canvas, TAG_DONE);
  W->app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, W->win, TAG_DONE);
  if (!W->app) return false;
  SetAttrs(W->win, MUIA_Window_Open, TRUE, TAG_DONE);
  W->c = canvasof(W->mcc->mcc_Class, W->canvas);
  const std::vector<uint32_t>* stack[] = {&W->pic.grab, &W->pic.marks, &W->pic.wash, &W->pic.text};
  for (const auto* l : stack)
    if (LONG(SIPTR(DoMethod(W->canvas, MUIM_CANVAS_NEWLAYER, LAYERPOS_TOP, "Layer", l->data(), PW, PH, 0))) != 0)
      return false;
#if KESTREL_HAVE_PIXMAN
  // pixman's copies: the same pixels premultiplied, the canvas's own checker as the background.
  for (int i = 0; i < 4; i++) {
    W->pre[i] = premultiply(*stack[3 - i]);  // 0 = top, as in the layer list
    W->layers[i] = pixman_image_create_bits(PIXMAN_a8r8g8b8, PW, PH, W->pre[i].data(), PW * 4);
  }
  BitMap* bg = W->c->backgroundbm;
  W->checker.resize(size_t(PW) * PH);
  for (LONG y = 0; y < PH; y++) std::copy_n(bg->pixels + size_t(y) * bg->stride, PW, W->checker.data() + size_t(y) * PW);
  W->background = pixman_image_create_bits(PIXMAN_a8r8g8b8, PW, PH, W->checker.data(), PW * 4);
  W->out.resize(size_t(VW) * VH);
  W->dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, VW, VH, W->out.data(), VW * 4);
#endif
  return true;
}

void teardown() {
  {
    contextscope scope(W->g);
#if KESTREL_HAVE_PIXMAN
    for (auto* l : W->layers)
      if (l) pixman_image_unref(l);
    if (W->background) pixman_image_unref(W->background);
    if (W->dest) pixman_image_unref(W->dest);
#endif
    if (W->app) {
      SetAttrs(W->win, MUIA_Window_Open, FALSE, TAG_DONE);
      MUI_DisposeObject(W->app);
    }
    freecanvasclass(W->mcc);
  }
  if (W->base) CloseLibrary(W->base);
  platform::shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  world w;
  W = &w;
  w.pic = makepicture();
  if (!build()) {
    std::fprintf(stderr, "canvas benchmark: the canvas could not be set up\n");
    teardown();
    return 1;
  }
  for (LONG s : steps) {
    benchmark::RegisterBenchmark("Canvas/full", BM_CanvasFull)->Arg(s)->Unit(benchmark::kMillisecond)->UseRealTime();
#if KESTREL_HAVE_PIXMAN
    benchmark::RegisterBenchmark("Pixman/full", BM_PixmanFull)->Arg(s)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
    if (zoomunscale(VW, zoomlevel(s)) < PW)  // at 25 % the whole picture is in view: nothing scrolls
      benchmark::RegisterBenchmark("Canvas/scroll", BM_CanvasScroll)->Arg(s)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Canvas/expose", BM_CanvasExpose)->Arg(s)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  teardown();
  return 0;
}
