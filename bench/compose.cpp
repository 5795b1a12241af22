// The composed picture of a 1920 x 1080 compositing screen with translucent, shadowed windows of
// per-pixel alpha, as a grab reads it (ReadPixelArray of the screen's rastport), against a memcpy
// of the same 8 MB in the same run:
//   read/kept         nothing changed since the last read: a copy out of the kept picture
//   read/afterdraw    a 200 x 100 box drawn into one window first, then the whole screen read
//   compose/afresh    every pixel composed again (what each read cost before damage was kept)
//   memcpy/8MB        the floor
// and the live view's work per frame of a window drag (400 x 300, 8 pixels a frame): the move,
// the damage boxes taken, those boxes read back into the view's copy. The upload and present to
// the display are not in it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/boot.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/intuition.h"
#include "platform/layers/layers.h"

namespace {

constexpr LONG W = 1920, H = 1080;

struct scene {
  Screen* s = nullptr;
  std::vector<Window*> windows;
  Window* drag = nullptr;
  scene() {
    platform::boot();
    s = OpenScreenTags(nullptr, SA_Width, W, SA_Height, H, SA_Title, "Grab", SA_Compositing, TRUE, SA_ShadowSize, 8,
                       TAG_DONE);
    struct spec {
      LONG x, y, w, h;
      ULONG opacity;
    } specs[] = {{60, 60, 700, 500, 0xFFFFFFFF}, {500, 300, 800, 600, 0xD0FFFFFF}, {1200, 100, 600, 800, 0xA0FFFFFF},
                 {200, 600, 900, 400, 0xE0FFFFFF}, {1400, 700, 400, 300, 0xFFFFFFFF}};
    for (const spec& sp : specs) {
      Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, sp.x, WA_Top, sp.y, WA_Width, sp.w, WA_Height,
                                 sp.h, WA_Title, "Window", WA_DragBar, TRUE, WA_Opacity, sp.opacity, TAG_DONE);
      std::vector<ULONG> px(size_t(sp.w) * sp.h);  // per-pixel alpha: a gradient fading to the right
      for (LONG y = 0; y < sp.h; y++)
        for (LONG x = 0; x < sp.w; x++)
          px[size_t(y) * sp.w + x] = ULONG(255 - x * 150 / sp.w) << 24 | ULONG(y * 255 / sp.h) << 16 | 0x8040;
      WritePixelArray(px.data(), 0, 0, sp.w * 4, w->RPort, w->BorderLeft, w->BorderTop, sp.w - w->BorderLeft - w->BorderRight,
                      sp.h - w->BorderTop - w->BorderBottom, RECTFMT_ARGB);
      windows.push_back(w);
    }
    drag = windows.back();
  }
  ~scene() {
    for (Window* w : windows) CloseWindow(w);
    CloseScreen(s);
    platform::shutdown();
  }
  void read(std::vector<ULONG>& out) { ReadPixelArray(out.data(), 0, 0, W * 4, &s->RastPort, 0, 0, W, H, RECTFMT_ARGB); }
};

scene& desk() {
  static scene* d = new scene;
  return *d;
}

void BM_ReadKept(benchmark::State& state) {
  std::vector<ULONG> out(size_t(W) * H);
  desk().read(out);
  for (auto _ : state) {
    desk().read(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_ReadKept)->Name("read/kept")->Unit(benchmark::kMillisecond);

void BM_ReadAfterDraw(benchmark::State& state) {
  std::vector<ULONG> out(size_t(W) * H);
  Window* w = desk().windows[1];
  ULONG colour = 0xFF000000;
  for (auto _ : state) {
    SetRPAttrs(w->RPort, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour++, TAG_DONE);
    RectFill(w->RPort, 50, 50, 249, 149);
    desk().read(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReadAfterDraw)->Name("read/afterdraw")->Unit(benchmark::kMillisecond);

void BM_ComposeAfresh(benchmark::State& state) {
  std::vector<ULONG> out(size_t(W) * H);
  Screen* s = desk().s;
  for (auto _ : state) {
    platform::composerect(&s->LayerInfo, &s->BitMap, 0, 0, W - 1, H - 1, out.data(), W, true, nullptr, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ComposeAfresh)->Name("compose/afresh")->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  std::vector<ULONG> a(size_t(W) * H, 0x12345678), b(size_t(W) * H);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_Memcpy)->Name("memcpy/8MB")->Unit(benchmark::kMillisecond);

void BM_DragFrame(benchmark::State& state) {
  scene& d = desk();
  ChangeWindowBox(d.drag, 900, 400, 400, 300);  // every run starts over the translucent windows
  std::vector<ULONG> view(size_t(W) * H);
  d.read(view);
  uint64_t since = 0;
  std::vector<Rectangle> boxes;
  platform::takedamage(&d.s->LayerInfo, &since, &boxes);
  LONG step = 8, frames = 0;
  uint64_t pixels = 0;
  for (auto _ : state) {
    if (++frames % 60 == 0) step = -step;  // back and forth across the translucent windows
    MoveWindow(d.drag, step, step / 2);
    if (!platform::takedamage(&d.s->LayerInfo, &since, &boxes)) boxes.assign(1, Rectangle{0, 0, W - 1, H - 1});
    for (const Rectangle& b : boxes) {
      LONG bw = b.MaxX - b.MinX + 1, bh = b.MaxY - b.MinY + 1;
      ReadPixelArray(view.data() + size_t(b.MinY) * W + b.MinX, 0, 0, W * 4, &d.s->RastPort, b.MinX, b.MinY, bw, bh,
                     RECTFMT_ARGB);
      pixels += uint64_t(bw) * uint64_t(bh);
    }
    benchmark::DoNotOptimize(view.data());
  }
  state.counters["pixels/frame"] = double(pixels) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_DragFrame)->Name("liveview/dragframe")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
