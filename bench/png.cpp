// The PNG encoder against libpng on a desktop-like 1920 x 1080 grab (flat windows, gradient
// title bars, text-like strokes, icons and a photo-like area), at the same zlib levels.
// libpng runs with its default adaptive row filters and with filter None (what our encoder
// writes); the counter "bytes" is the file size.
#include <benchmark/benchmark.h>
#include <png.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/pngencode.h"

namespace {

constexpr int W = 1920, H = 1080;

const std::vector<uint32_t>& desktop() {
  static const std::vector<uint32_t> p = [] {
    std::vector<uint32_t> v(size_t(W) * H);
    std::mt19937 rng(7);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) v[y * W + x] = 0xFF000000u | uint32_t(40 + y / 12) << 16 | uint32_t(70 + y / 9) << 8 | 140;
    // Clips at the right and bottom edges only, so x0 and y0 must not be negative.
    auto rect = [&](int x0, int y0, int w, int h, uint32_t c) {
      for (int y = y0; y < y0 + h && y < H; y++)
        for (int x = x0; x < x0 + w && x < W; x++) v[y * W + x] = c;
    };
    for (int win = 0; win < 6; win++) {
      // Each window covers part of the one before. The last starts at 1310, 640 and would reach
      // 2010, 1120, which is why the loops below also test against W and H.
      int x0 = 60 + win * 250, y0 = 40 + win * 120, w = 700, h = 480;
      rect(x0, y0, w, h, 0xFFE8E8E8);
      // Green rises from 60 to 179 across the width and blue falls from 200 to 137 over the 22
      // rows, so neither leaves its byte.
      for (int y = y0; y < y0 + 22; y++)  // title bar gradient
        for (int x = x0; x < x0 + w && x < W; x++)
          if (y < H) v[y * W + x] = 0xFF000000u | uint32_t(60 + (x - x0) * 120 / w) << 8 | uint32_t(200 - (y - y0) * 3);
      // About one column in three gets a stroke, and about half of its 9 pixels are set. The grey
      // runs from 0x20 to 0x3F, so the addition never carries into the next channel.
      for (int line = 0; line < 20; line++)  // text-like strokes
        for (int x = x0 + 10; x < x0 + w - 40 && x < W; x++)
          if (rng() % 3 == 0)
            for (int y = y0 + 32 + line * 20; y < y0 + 32 + line * 20 + 9 && y < H; y++)
              if (rng() % 2) v[y * W + x] = 0xFF202020u + (rng() % 32) * 0x010101u;
    }
    for (int i = 0; i < 12; i++)  // icons
      for (int y = 900; y < 948; y++)
        for (int x = 40 + i * 60; x < 88 + i * 60; x++) v[y * W + x] = rng() | 0xFF000000u;
    for (int y = 600; y < 1000; y++)  // photo-like area: smooth with grain
      for (int x = 1300; x < 1900; x++) {
        // The waves and the grain of -4 to 4 keep s between 64 and 192.
        double s = 128 + 60 * std::sin(x * 0.013) * std::cos(y * 0.021) + int(rng() % 9) - 4;
        uint32_t g = uint32_t(std::clamp(s, 0.0, 255.0));
        v[y * W + x] = 0xFF000000u | g << 16 | (g * 3 / 4) << 8 | (g / 2);
      }
    return v;
  }();
  return p;
}

// Without alpha the encoder gets a null alpha plane. The encoded file is freed inside the loop, so
// the time includes its release, as the libpng time includes tearing down its structures.
void ours(benchmark::State& state, bool alpha, int level) {
  const pngplanes p = pngargb(desktop().data());
  size_t size = 0;
  for (auto _ : state) {
    ULONG error = 0;
    UBYTE* png = pngencode(W, H, p.red, p.green, p.blue, alpha ? p.alpha : nullptr, 4, level, -1, &size, &error);
    benchmark::DoNotOptimize(png);
    pngfree(png);
  }
  state.counters["bytes"] = double(size);
}

// Collects libpng's output in memory. A new one is made per iteration, so its growth is part of
// the measured time.
struct sink {
  std::vector<unsigned char> bytes;
};

void libpng(benchmark::State& state, bool alpha, int level, bool filternone) {
  static_assert(std::endian::native == std::endian::little, "the libpng rows are the native words as B, G, R, A");
  const auto* base = reinterpret_cast<const unsigned char*>(desktop().data());
  size_t size = 0;
  for (auto _ : state) {
    sink out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to here, so this must stand before the calls that
    // follow. The benchmark is then marked as failed and left.
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      png_destroy_write_struct(&png, &info);
      return;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
          auto* s = static_cast<sink*>(png_get_io_ptr(p));
          s->bytes.insert(s->bytes.end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, W, H, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level and filter have to be set before the first row, because compression starts there.
    png_set_compression_level(png, level);
    if (filternone) png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Set after the header is written: the file is declared as RGB or RGBA, and these two calls
    // only describe how the rows in memory differ from that.
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drop the alpha byte of each word
    for (int y = 0; y < H; y++) png_write_row(png, base + size_t(y) * W * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    size = out.bytes.size();
    benchmark::DoNotOptimize(out.bytes.data());
  }
  state.counters["bytes"] = double(size);
}

// Two colour types, three levels and three encoders make 18 benchmarks, named like
// "rgba/level6/libpng-adaptive". The picture is not built here but by the first benchmark that
// runs.
int registerall() {
  for (bool alpha : {true, false})
    for (int level : {1, 6, 9}) {
      std::string base = std::string(alpha ? "rgba" : "rgb") + "/level" + std::to_string(level) + "/";
      benchmark::RegisterBenchmark((base + "kestrel").c_str(), ours, alpha, level)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((base + "libpng-filternone").c_str(), libpng, alpha, level, true)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((base + "libpng-adaptive").c_str(), libpng, alpha, level, false)
          ->Unit(benchmark::kMillisecond);
    }
  return 0;
}
// Exists for its initializer, which runs before main and so registers the benchmarks before
// BENCHMARK_MAIN looks for them.
const int registered = registerall();

}  // namespace

BENCHMARK_MAIN();
