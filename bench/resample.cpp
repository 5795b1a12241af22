// The filtered resampler against stb_image_resize, libvips (one thread) and Pillow, on an
// opaque-noise 1920 x 1080 RGBA picture scaled to 1280 x 720 and to 3840 x 2160. Our tables
// are cached (built once before timing), as they are in the editor. Every peer gets these same
// pixels (Pillow reads them from a file this program writes), opaque, as RGBA with alpha in the
// fourth byte; the names say how each treats alpha: ours weights by it without premultiplying
// ("straight"), stb and Pillow premultiply and divide again ("premultiplies"), libvips takes the
// four bands alike ("bands"). libvips is timed on the resize alone: the picture is wrapped once
// before timing, and the result is computed into memory of its own (no copy out, no file).
#include <benchmark/benchmark.h>
#if KESTREL_HAVE_VIPS
#include <vips/vips.h>
#endif

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/resample.h"

#if KESTREL_HAVE_STB
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include "stb_image_resize.h"
#pragma GCC diagnostic pop
#else
// The kernels table names these constants even without stb. Their values do not matter then,
// because the code that reads the stb column is compiled out.
enum { STBIR_FILTER_BOX = 1, STBIR_FILTER_TRIANGLE, STBIR_FILTER_CUBICBSPLINE, STBIR_FILTER_CATMULLROM,
       STBIR_FILTER_MITCHELL };
#endif
#if !KESTREL_HAVE_VIPS
// The same for the vips column of the kernels table.
enum { VIPS_KERNEL_NEAREST, VIPS_KERNEL_LINEAR, VIPS_KERNEL_CUBIC, VIPS_KERNEL_MITCHELL, VIPS_KERNEL_LANCZOS2,
       VIPS_KERNEL_LANCZOS3 };
#endif

namespace {

constexpr int SW = 1920, SH = 1080;

const std::vector<uint32_t>& picture() {
  static const std::vector<uint32_t> p = [] {
    std::vector<uint32_t> v(size_t(SW) * SH);
    std::mt19937 rng(1);
    for (auto& x : v) x = rng() | 0xFF000000u;
    return v;
  }();
  return p;
}

// One cache for all kernels and sizes, made on first use and kept until the process ends.
resamplecache* cache() {
  static resamplecache* c = [] {
    auto* r = new resamplecache;
    initscalecache(r, 64);
    return r;
  }();
  return c;
}

void ours(benchmark::State& state, int kernel, int dw, int dh) {
  const auto& src = picture();
  std::vector<uint32_t> dst(size_t(dw) * dh);
  resample32(src.data(), 0, 0, SW * 4, SW, SH, dst.data(), dw * 4, dw, dh, kernel, cache());  // tables in
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        resample32(src.data(), 0, 0, SW * 4, SW, SH, dst.data(), dw * 4, dw, dh, kernel, cache()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * dw * dh);  // destination pixels
}

#if KESTREL_HAVE_STB
void stb(benchmark::State& state, stbir_filter filter, int dw, int dh) {
  const auto* src = reinterpret_cast<const unsigned char*>(picture().data());
  std::vector<unsigned char> dst(size_t(dw) * dh * 4);
  for (auto _ : state) {
    stbir_resize_uint8_generic(src, SW, SH, SW * 4, dst.data(), dw, dh, dw * 4, 4, 3, 0, STBIR_EDGE_CLAMP, filter,
                               STBIR_COLORSPACE_LINEAR, nullptr);
    benchmark::ClobberMemory();
  }
}

#endif

#if KESTREL_HAVE_VIPS
void vips(benchmark::State& state, VipsKernel kernel, int dw, int dh) {
  static bool started = [] {
    VIPS_INIT("bench_resample");
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  (void)started;
  const auto& src = picture();
  VipsImage* in = vips_image_new_from_memory(src.data(), src.size() * 4, SW, SH, 4, VIPS_FORMAT_UCHAR);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_resize(in, &out, double(dw) / SW, "vscale", double(dh) / SH, "kernel", kernel, nullptr);
    VipsImage* done = out ? vips_image_copy_memory(out) : nullptr;  // the resize runs here
    if (!done) state.SkipWithError("vips_resize failed");
    benchmark::DoNotOptimize(done);
    if (done) g_object_unref(done);
    if (out) g_object_unref(out);
  }
  g_object_unref(in);
}

#endif

// The picture as R, G, B, A bytes in a file, for Pillow.
std::string rawfile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "kestrel-bench-resample.rgba").string();
    std::vector<unsigned char> bytes;
    for (uint32_t c : picture()) bytes.insert(bytes.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
    if (FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }();
  return path;
}

// Pillow times itself in a subprocess; each benchmark iteration reports one of its timings.
void pillow(benchmark::State& state, const char* filter, int dw, int dh) {
  const int n = int(state.max_iterations);
  std::string cmd = "/usr/bin/python3 " KESTREL_BENCH_DIR "/resample_pil.py " + std::string(filter) + " " +
                    std::to_string(SW) + " " + std::to_string(SH) + " " + std::to_string(dw) + " " +
                    std::to_string(dh) + " " + std::to_string(n) + " " + rawfile();
  std::vector<double> times;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[1 << 16];
    std::string line;
    while (fgets(buf, sizeof buf, p)) line += buf;
    pclose(p);
    std::istringstream in(line);
    for (double t; in >> t;) times.push_back(t);
  }
  if (int(times.size()) != n) {
    state.SkipWithError("Pillow did not run (python3-pil missing?)");
    return;
  }
  size_t i = 0;
  for (auto _ : state) state.SetIterationTime(times[i++]);
}

struct target {
  const char* name;
  int w, h;
};
// One reduction by 1.5 and one enlargement by 2, the same on both axes.
const target targets[] = {{"720p", 1280, 720}, {"2160p", 3840, 2160}};

// Our kernel, then the nearest equivalents the peers have (NULL/-1: none).
struct kernelrow {
  int ours;
  const char* name;
  // Absence is -1 and not 0, because 0 can be a real filter number, such as VIPS_KERNEL_NEAREST.
  int stb;
  int vips;
  const char* pillow;
};
// A peer without an equivalent gets no benchmark: "lanczos3" has no stb row, and "blackman" runs
// with our resampler alone.
const kernelrow kernels[] = {
    {0, "box", STBIR_FILTER_BOX, -1, "box"},
    {1, "triangle", STBIR_FILTER_TRIANGLE, VIPS_KERNEL_LINEAR, "bilinear"},
    {2, "mitchell", STBIR_FILTER_MITCHELL, VIPS_KERNEL_MITCHELL, nullptr},
    {3, "catmullrom", STBIR_FILTER_CATMULLROM, VIPS_KERNEL_CUBIC, "bicubic"},
    {4, "lanczos3", -1, VIPS_KERNEL_LANCZOS3, "lanczos"},
    {5, "bspline", STBIR_FILTER_CUBICBSPLINE, -1, nullptr},
    {6, "blackman", -1, -1, nullptr},
};

int registerall() {
  for (const target& t : targets)
    for (const kernelrow& k : kernels) {
      std::string base = "rgba-opaque/" + std::string(k.name) + "/" + t.name + "/";
      benchmark::RegisterBenchmark((base + "kestrel-straight").c_str(), ours, k.ours, t.w, t.h)
          ->Unit(benchmark::kMillisecond);
#if KESTREL_HAVE_STB
      if (k.stb >= 0)
        benchmark::RegisterBenchmark((base + "stb-premultiplies").c_str(), stb, stbir_filter(k.stb), t.w, t.h)
            ->Unit(benchmark::kMillisecond);
#endif
#if KESTREL_HAVE_VIPS
      if (k.vips >= 0)
        benchmark::RegisterBenchmark((base + "vips1thread-bands").c_str(), vips, VipsKernel(k.vips), t.w, t.h)
            ->Unit(benchmark::kMillisecond);
#endif
      if (k.pillow)
        benchmark::RegisterBenchmark((base + "pillow-premultiplies").c_str(), pillow, k.pillow, t.w, t.h)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(t.w > SW ? 5 : 20);
    }
  return 0;
}
const int registered = registerall();

}  // namespace

BENCHMARK_MAIN();
