// The drawing engine against its peers, side by side:
//   fill/...    flood fill of a 3840 x 2160 picture (white, strewn with 3,000 black discs) from a
//               white pixel, ours (spans found, then painted into the picture) against Pillow's
//               ImageDraw.floodfill of the same picture (exact RGBA match, as our "both" mode);
//   stroke/...  a long pen stroke (a 4,000-point Lissajous figure over the whole picture, about
//               50,000 pixels long) with a 64-pixel round brush into a 3840 x 2160 coverage mask,
//               ours against cairo stroking the same path 64 wide with round caps and joins into
//               an A8 surface, with and without anti-aliasing. Both clear their target every time.
#include <benchmark/benchmark.h>
#if KESTREL_HAVE_CAIRO
#include <cairo.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/canvas/floodfill.h"
#include "editor/canvas/raster.h"
#include "editor/canvas/shape.h"
#include "editor/canvas/symmetry.h"

namespace {

constexpr LONG W = 3840, H = 2160;

struct fillpicture {
  std::vector<uint32_t> pixels;
  // The seed starts at the top left corner and moves right along the top row past disc pixels, so
  // it ends on the first white one.
  LONG seedx = 0, seedy = 0;
};

// Built on the first call and then shared. The fixed generator seed gives the same discs on every
// run, so both fills work on one and the same picture.
const fillpicture& picture() {
  static const fillpicture p = [] {
    fillpicture f;
    f.pixels.assign(size_t(W) * H, 0xFFFFFFFFu);
    std::mt19937 rng(5);
    for (int i = 0; i < 3000; i++) {
      // The remainder is 0 to 16, so radii run from 4 to 20.
      const LONG cx = LONG(rng() % W), cy = LONG(rng() % H), r = 4 + LONG(rng() % 17);
      // Clipping the disc's square to the picture keeps the writes in bounds: with cx = 2 and r =
      // 10 the columns start at 0, not at -8.
      for (LONG y = std::max<LONG>(cy - r, 0); y <= std::min<LONG>(cy + r, H - 1); y++)
        for (LONG x = std::max<LONG>(cx - r, 0); x <= std::min<LONG>(cx + r, W - 1); x++)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) f.pixels[size_t(y) * W + size_t(x)] = 0xFF000000u;
    }
    while (f.pixels[size_t(f.seedy) * W + size_t(f.seedx)] != 0xFFFFFFFFu) f.seedx++;
    return f;
  }();
  return p;
}

void fillours(benchmark::State& state) {
  const fillpicture& p = picture();
  std::vector<uint32_t> work(p.pixels);
  std::vector<fillspan> spans;
  size_t filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The last pass left the region red, so the picture is restored before each fill, with the
    // clock stopped to keep the copy out of the figure.
    work = p.pixels;
    state.ResumeTiming();
    floodfill(work.data(), W, W, H, p.seedx, p.seedy, 0, 2, spans);
    // x2 belongs to the span, hence the + 1: x1 = 10 and x2 = 14 paint five pixels.
    for (const fillspan& s : spans) std::fill_n(work.data() + size_t(s.y) * W + size_t(s.x1), s.x2 - s.x1 + 1, 0xFFFF0000u);
    benchmark::ClobberMemory();
    // Starting again from zero makes the counter the area of one fill, not the sum over all
    // passes.
    filled = 0;
    for (const fillspan& s : spans) filled += size_t(s.x2 - s.x1 + 1);
  }
  state.counters["pixels"] = double(filled);
}

// Pillow times itself in a subprocess; each benchmark iteration reports one of its timings.
void fillpillow(benchmark::State& state) {
  const fillpicture& p = picture();
  const std::string path = "/tmp/kestrel-bench-fill.rgba";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    // Shifts fix the order as R, G, B, A whatever the host's byte order: 0xFF000000 becomes 0, 0,
    // 0, 255.
    std::vector<unsigned char> bytes(p.pixels.size() * 4);
    for (size_t i = 0; i < p.pixels.size(); i++) {
      const uint32_t px = p.pixels[i];
      bytes[4 * i] = (px >> 16) & 0xFF;
      bytes[4 * i + 1] = (px >> 8) & 0xFF;
      bytes[4 * i + 2] = px & 0xFF;
      bytes[4 * i + 3] = px >> 24;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // The iteration count is handed to the script, which has to print one timing for each.
  const int n = int(state.max_iterations);
  const std::string cmd = "/usr/bin/python3 " KESTREL_BENCH_DIR "/floodfill_pil.py " + path + " " +
                          std::to_string(W) + " " + std::to_string(H) + " " + std::to_string(p.seedx) + " " +
                          std::to_string(p.seedy) + " " + std::to_string(n);
  std::vector<double> times;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[1 << 12];
    std::string line;
    while (std::fgets(buf, sizeof buf, pipe)) line += buf;
    pclose(pipe);
    std::istringstream in(line);
    // Reading stops at the first word that is not a number, so an error text yields too few
    // timings and is caught by the count below.
    for (double t; in >> t;) times.push_back(t);
  }
  std::remove(path.c_str());
  // The loop below indexes the timings unchecked, so their number must match exactly.
  if (int(times.size()) != n) {
    state.SkipWithError("Pillow did not run (python3-pil missing?)");
    return;
  }
  size_t i = 0;
  // SetIterationTime takes seconds and counts only because the benchmark is registered with
  // UseManualTime.
  for (auto _ : state) state.SetIterationTime(times[i++]);
}

const shapepoints& path() {
  static const shapepoints s = [] {
    shapepoints p;
    for (int i = 0; i < 4000; i++) {
      // Dividing by 3999 brings the last point, i = 3999, to a full turn, so the figure closes
      // where it began, at (1920, 1559).
      const double t = 2 * M_PI * i / 3999.0;
      // The centres stay within 120 to 3720 across and 80 to 2080 down, so a brush reaching 32
      // pixels out never crosses the picture's edge.
      p.add(LONG(std::lround(1920 + 1800 * std::sin(3 * t))), LONG(std::lround(1080 + 1000 * std::sin(4 * t + 0.5))));
    }
    return p;
  }();
  return s;
}

const std::vector<uint32_t>& disc() {
  static const std::vector<uint32_t> d = [] {
    std::vector<uint32_t> v(64 * 64, 0);
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++) {
        // Distances are taken from pixel centres to the middle of the 64 x 64 square, which keeps
        // the disc symmetric. Pixel (0, 31) gives 992.5, within 1024, and is set; the corner gives
        // 1984.5 and stays clear.
        const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
        if (dx * dx + dy * dy <= 32.0 * 32.0) v[size_t(y) * 64 + size_t(x)] = 0xFF000000u;
      }
    return v;
  }();
  return d;
}

void strokeours(benchmark::State& state) {
  polygonlist list;
  shapebox box{W, H, -1, -1};
  // The polygons are made once, ahead of the loop, so the timing covers rastershape alone.
  symmetryshape(list, path(), symmetrysettings{false, 0, 0, 1, 0, 0, 64, 64}, W, H, 32, 32, &box);
  const rastersettings st{brushview{disc().data(), 64, 64, 32, 32, 6, 0, false}, nullptr, 0, nullptr, nullptr};
  std::vector<UBYTE> mask(size_t(W) * H);
  for (auto _ : state) {
    rastershape(mask.data(), W, H, list, 0, 0, false, true, TOOLKIND_PEN, st);
    benchmark::ClobberMemory();
  }
  size_t n = 0;
  for (UBYTE b : mask) n += b != 0;
  state.counters["pixels"] = double(n);
}

#if KESTREL_HAVE_CAIRO
void strokecairo(benchmark::State& state, cairo_antialias_t aa) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, aa);
  cairo_set_line_width(cr, 64);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const shapepoints& p = path();
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo may pad its rows, so both the clearing and the count below step by the stride, not by W.
  const int stride = cairo_image_surface_get_stride(surface);
  for (auto _ : state) {
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards;
    // otherwise it may work from outdated contents.
    cairo_surface_flush(surface);
    std::memset(data, 0, size_t(stride) * H);
    cairo_surface_mark_dirty(surface);
    cairo_new_path(cr);
    // Whole coordinates lie on pixel edges in cairo, so the half moves each point to its pixel's
    // centre.
    cairo_move_to(cr, p.x[0] + 0.5, p.y[0] + 0.5);
    for (LONG i = 1; i < p.count(); i++) cairo_line_to(cr, p.x[size_t(i)] + 0.5, p.y[size_t(i)] + 0.5);
    cairo_stroke(cr);
    // The flush completes any pending drawing inside the timed pass.
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  size_t n = 0;
  for (LONG y = 0; y < H; y++)
    for (LONG x = 0; x < W; x++) n += data[size_t(y) * size_t(stride) + size_t(x)] != 0;
  state.counters["pixels"] = double(n);
  // The count above reads the surface's own memory, so the surface may go only after it.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
#endif

int registerall() {
  benchmark::RegisterBenchmark("fill/3840x2160/kestrel", fillours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fill/3840x2160/pillow", fillpillow)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(2);
  benchmark::RegisterBenchmark("stroke/64px/kestrel", strokeours)->Unit(benchmark::kMillisecond);
#if KESTREL_HAVE_CAIRO
  // The extra argument is passed on to strokecairo as its antialiasing mode.
  benchmark::RegisterBenchmark("stroke/64px/cairo", strokecairo, CAIRO_ANTIALIAS_DEFAULT)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("stroke/64px/cairo-noaa", strokecairo, CAIRO_ANTIALIAS_NONE)
      ->Unit(benchmark::kMillisecond);
#endif
  return 0;
}
// Initialising this constant runs registerall before main, so the benchmarks are known by the time
// the library looks for them. The returned 0 only serves to make that possible.
const int registered = registerall();

}  // namespace

BENCHMARK_MAIN();
