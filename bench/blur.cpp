// Box blur of a 1920 x 1080 picture at radius 2, 20 and 200: Google Benchmark figures for
// boxblur, then a side-by-side table against Pillow's BoxBlur (same size, same radii, both
// timed as the median of repeated calls after a warm-up, Pillow in a python subprocess).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "imaging/blur.h"

namespace {

constexpr int W = 1920, H = 1080;
// BENCHMARK(BM_BoxBlur) and the python script spell these radii out again, so a radius added only
// here would get no Pillow figure and print "(no Pillow)".
constexpr int radii[] = {2, 20, 200};
constexpr int runs = 15;

// Built on the first call and shared from then on; the callers fetch it before their timed loops,
// so generating the noise is never measured. The fixed seed gives every run the same pixels.
const std::vector<uint32_t>& picture() {
  static const std::vector<uint32_t> p = [] {
    std::mt19937 rng(1);
    std::vector<uint32_t> v(size_t(W) * H);
    for (auto& x : v) x = rng();
    return v;
  }();
  return p;
}

void BM_BoxBlur(benchmark::State& state) {
  const auto& src = picture();
  std::vector<uint32_t> dst(src.size());
  const LONG r = LONG(state.range(0)), mode = LONG(state.range(1));
  for (auto _ : state) {
    boxblur(src.data(), 0, 0, W, dst.data(), 0, 0, W, W, H, r, mode);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // Items are pixels, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * W * H);
}
// The product gives mode 0 at the three radii; the two Args lines add modes 1 and 2 at radius 20
// only, five rows in all.
BENCHMARK(BM_BoxBlur)
    ->ArgsProduct({{2, 20, 200}, {0}})
    ->Args({20, 1})
    ->Args({20, 2})
    ->ArgNames({"radius", "mode"})
    ->Unit(benchmark::kMillisecond);

void BM_KernelBlur(benchmark::State& state) {
  const auto& src = picture();
  std::vector<uint32_t> dst(src.size());
  // The kernel is made and disposed outside the loop, so only the blur itself is timed.
  blurkernel* k = blurkernelnew(float(state.range(0)));
  for (auto _ : state) {
    kernelblurargb(src.data(), 0, 0, W, dst.data(), 0, 0, W, W, H, k);
    benchmark::DoNotOptimize(dst.data());
  }
  blurkerneldispose(k);
}
BENCHMARK(BM_KernelBlur)->Arg(1)->Arg(4)->ArgName("sigma")->Unit(benchmark::kMillisecond);

// Takes a copy because it sorts. The list must not be empty; with 15 runs the result is v[7], with
// seven values on either side.
double medianms(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ourms(int r) {
  const auto& src = picture();
  std::vector<uint32_t> dst(src.size());
  boxblur(src.data(), 0, 0, W, dst.data(), 0, 0, W, W, H, r, 0);  // warm-up
  std::vector<double> t;
  for (int i = 0; i < runs; i++) {
    const auto a = std::chrono::steady_clock::now();
    boxblur(src.data(), 0, 0, W, dst.data(), 0, 0, W, W, H, r, 0);
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  return medianms(t);
}

// Pillow's figures, one line "radius milliseconds" per radius; empty when python or PIL is missing.
std::vector<std::pair<int, double>> pillowms() {
  std::vector<std::pair<int, double>> out;
#ifdef KESTREL_PYTHON3
  const std::string script =
      "import random,time\n"
      "from PIL import Image, ImageFilter\n"
      "random.seed(1)\n"
      "im = Image.frombytes('RGBA', (" + std::to_string(W) + "," + std::to_string(H) + "), random.randbytes(" +
      std::to_string(W * H * 4) + "))\n"
      "for r in (2, 20, 200):\n"
      "    f = ImageFilter.BoxBlur(r)\n"
      "    im.filter(f)\n"
      "    t = []\n"
      "    for i in range(" + std::to_string(runs) + "):\n"
      "        a = time.perf_counter(); im.filter(f); t.append((time.perf_counter() - a) * 1000)\n"
      "    t.sort(); print(r, t[len(t) // 2])\n";
  // The shell expands the variable inside double quotes, so the whole script reaches python as one
  // argument and its quotes and newlines need no escaping.
  const std::string command = std::string(KESTREL_PYTHON3) + " -c \"$KESTREL_BENCH_SCRIPT\" 2>/dev/null";
  setenv("KESTREL_BENCH_SCRIPT", script.c_str(), 1);
  if (FILE* p = popen(command.c_str(), "r")) {
    int r;
    double ms;
    while (std::fscanf(p, "%d %lf", &r, &ms) == 2) out.emplace_back(r, ms);
    pclose(p);
  }
#endif
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nBox blur, %dx%d ARGB, median of %d runs (ms)\n", W, H, runs);
  std::printf("%8s %12s %12s %8s\n", "radius", "boxblur", "Pillow", "ratio");
  // pillowms returns only after pclose has waited for python, so the subprocess does not compete
  // with our own timings below.
  const auto pil = pillowms();
  for (int r : radii) {
    const double ours = ourms(r);
    // Zero means no Pillow figure and also selects the row without a ratio. A ratio above 1 means
    // boxblur is faster: 30 ms against 10 ms prints 3.00x.
    double theirs = 0;
    for (auto [pr, ms] : pil)
      if (pr == r) theirs = ms;
    if (theirs > 0)
      std::printf("%8d %12.2f %12.2f %7.2fx\n", r, ours, theirs, theirs / ours);
    else
      std::printf("%8d %12.2f %12s\n", r, ours, "(no Pillow)");
  }
  return 0;
}
