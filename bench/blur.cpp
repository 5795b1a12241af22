// Box blur of a 1920 x 1080 picture at radius 2, 20 and 200 and the kernel blur at sigma 1 and 4:
// Google Benchmark figures for ours, then side-by-side tables against Pillow: BoxBlur at the same
// radii, GaussianBlur at the same sigma (its radius is the standard deviation), all timed as the
// median of repeated calls after a warm-up, Pillow in a python subprocess. Pillow blurs the very
// same pixels (random RGBA, alpha included), read from a file this program writes; both blur the
// four channels alike, without premultiplying ("rgba-straight").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "imaging/blur.h"

namespace {

constexpr int W = 1920, H = 1080;
constexpr int radii[] = {2, 20, 200};
constexpr int sigmas[] = {1, 4};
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

template <typename F>
double timems(F&& f) {
  f();  // warm-up
  std::vector<double> t;
  for (int i = 0; i < runs; i++) {
    const auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  return medianms(t);
}

double ourms(int r) {
  const auto& src = picture();
  std::vector<uint32_t> dst(src.size());
  return timems([&] { boxblur(src.data(), 0, 0, W, dst.data(), 0, 0, W, W, H, r, 0); });
}

double ourkernelms(int sigma) {
  const auto& src = picture();
  std::vector<uint32_t> dst(src.size());
  blurkernel* k = blurkernelnew(float(sigma));
  double ms = timems([&] { kernelblurargb(src.data(), 0, 0, W, dst.data(), 0, 0, W, W, H, k); });
  blurkerneldispose(k);
  return ms;
}

// The picture as R, G, B, A bytes in a file, for Pillow.
std::string rawfile() {
  std::string p = (std::filesystem::temp_directory_path() / "kestrel-bench-blur.rgba").string();
  std::vector<unsigned char> bytes;
  for (uint32_t c : picture()) bytes.insert(bytes.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
  if (FILE* f = std::fopen(p.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return p;
}

// Pillow's figures, lines "box radius milliseconds" and "gauss sigma milliseconds"; empty when
// python or PIL is missing.
struct pillowfigure {
  std::string what;
  int size;
  double ms;
};
std::vector<pillowfigure> pillowms() {
  std::vector<pillowfigure> out;
#ifdef KESTREL_PYTHON3
  const std::string script =
      "import time\n"
      "from PIL import Image, ImageFilter\n"
      "im = Image.frombytes('RGBA', (" + std::to_string(W) + "," + std::to_string(H) + "), open('" + rawfile() +
      "', 'rb').read())\n"
      "def run(name, size, f):\n"
      "    im.filter(f)\n"
      "    t = []\n"
      "    for i in range(" + std::to_string(runs) + "):\n"
      "        a = time.perf_counter(); im.filter(f); t.append((time.perf_counter() - a) * 1000)\n"
      "    t.sort(); print(name, size, t[len(t) // 2])\n"
      "for r in (2, 20, 200): run('box', r, ImageFilter.BoxBlur(r))\n"
      "for s in (1, 4): run('gauss', s, ImageFilter.GaussianBlur(s))\n";
  const std::string command = std::string(KESTREL_PYTHON3) + " -c \"$KESTREL_BENCH_SCRIPT\" 2>/dev/null";
  setenv("KESTREL_BENCH_SCRIPT", script.c_str(), 1);
  if (FILE* p = popen(command.c_str(), "r")) {
    char what[16];
    int r;
    double ms;
    while (std::fscanf(p, "%15s %d %lf", what, &r, &ms) == 3) out.push_back({what, r, ms});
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

  const auto pil = pillowms();
  auto theirs = [&](const char* what, int size) {
    for (const pillowfigure& f : pil)
      if (f.what == what && f.size == size) return f.ms;
    return 0.0;
  };
  auto row = [](int size, double ours, double peer) {
    if (peer > 0) std::printf("%8d %12.2f %12.2f %7.2fx\n", size, ours, peer, peer / ours);
    else std::printf("%8d %12.2f %12s\n", size, ours, "(no Pillow)");
  };
  std::printf("\nBox blur, rgba-straight %dx%d, median of %d runs (ms)\n", W, H, runs);
  std::printf("%8s %12s %12s %8s\n", "radius", "boxblur", "Pillow", "ratio");
  for (int r : radii) row(r, ourms(r), theirs("box", r));
  std::printf("\nKernel blur against Pillow's GaussianBlur, rgba-straight %dx%d, median of %d runs (ms)\n", W, H, runs);
  std::printf("%8s %12s %12s %8s\n", "sigma", "kernelblur", "Pillow", "ratio");
  for (int s : sigmas) row(s, ourkernelms(s), theirs("gauss", s));
  return 0;
}
