// The pixel read of a full-screen grab: the composed 1920 x 1080 picture of a compositing screen
// with translucent and shadowed windows, read through the screen's rastport as the save step does
// (ReadPixelArray, ARGB), side by side in one run with a plain memcpy of the same 8 MB.
//   BM_MemcpyFrame          the floor: a copy of one frame
//   BM_ScreenGrabRead       the read of an unchanged screen (repeated grabs)
//   BM_ScreenGrabReadDirty  the read after a small drawing in one window (a grab after a change)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/boot.h"
#include "platform/intuition/intuition.h"

namespace {

constexpr LONG W = 1920, H = 1080;

struct desktop {
  Screen* screen = nullptr;
  std::vector<Window*> windows;
  desktop() {
    platform::bootoptions o;
    o.clock = platform::clockmode::manual;
    platform::boot(o);
    screen = OpenScreenTags(nullptr, SA_Width, W, SA_Height, H, SA_Compositing, TRUE, SA_Quiet, TRUE, TAG_DONE);
    const struct {
      LONG x, y, w, h;
      ULONG colour, opacity;
      LONG shadow;
    } boxes[] = {
        {100, 80, 900, 600, 0xFFD8D8D8, 0xFFFFFFFF, 8}, {600, 300, 800, 500, 0xC04080C0, 0xB0FFFFFF, 8},
        {1200, 100, 600, 400, 0x80FF8000, 0xFFFFFFFF, 8}, {300, 600, 700, 400, 0xFF20A020, 0x80FFFFFF, 8},
        {1500, 700, 400, 300, 0x60FFFFFF, 0xFFFFFFFF, 0},
    };
    for (const auto& b : boxes) {
      Window* w = OpenWindowTags(nullptr, WA_CustomScreen, screen, WA_Left, b.x, WA_Top, b.y, WA_Width, b.w,
                                 WA_Height, b.h, WA_Borderless, TRUE, WA_Opacity, b.opacity, WA_ShadowTop, b.shadow,
                                 WA_ShadowLeft, b.shadow, WA_ShadowRight, b.shadow, WA_ShadowBottom, b.shadow,
                                 TAG_DONE);
      FillPixelArray(w->RPort, 0, 0, b.w, b.h, b.colour);
      windows.push_back(w);
    }
    // The read must be the composed picture, not a stale or empty one: a translucent window's
    // pixel differs from both its own colour and the background's.
    ULONG px = 0;
    ReadPixelArray(&px, 0, 0, 4, &screen->RastPort, 700, 400, 1, 1, RECTFMT_ARGB);
    std::fprintf(stderr, "composed pixel at (700, 400): %08lx\n", static_cast<unsigned long>(px));
  }
};

desktop& shared() {
  static desktop d;
  return d;
}

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<ULONG> src(size_t(W) * H, 0x12345678u), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * 4);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

void BM_ScreenGrabRead(benchmark::State& state) {
  desktop& d = shared();
  std::vector<ULONG> out(size_t(W + 1) * (H + 1));
  for (auto _ : state) {
    ReadPixelArray(out.data(), 0, 0, W * 4, &d.screen->RastPort, 0, 0, W, H, RECTFMT_ARGB);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_ScreenGrabRead)->Unit(benchmark::kMillisecond);

void BM_ScreenGrabReadDirty(benchmark::State& state) {
  desktop& d = shared();
  std::vector<ULONG> out(size_t(W + 1) * (H + 1));
  ULONG colour = 0xFF000000;
  for (auto _ : state) {
    FillPixelArray(d.windows[1]->RPort, 10, 10, 32, 32, colour++);
    ReadPixelArray(out.data(), 0, 0, W * 4, &d.screen->RastPort, 0, 0, W, H, RECTFMT_ARGB);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_ScreenGrabReadDirty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
