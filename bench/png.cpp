// The platform's PNG writer (the one every grab is saved with) against libpng with its adaptive
// row filters at the same zlib level, on real pictures: the headless desktop shot (the host run
// with --headless), a text-heavy window drawn by the platform's own text calls, and a photo-like
// picture (smooth shading with fine grain). Every peer gets the same pixels as RGBA with opaque
// alpha ("rgba-opaque" in the names); "bytes" is the file size. Our writer filters and deflates
// strips of rows on up to 16 threads ("kestrel"); "kestrel-1strip" is the same on one thread.
// After the Google Benchmark figures a table gives, per picture and level, the median times and
// the sizes side by side in one run, and the ratios to libpng.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <time.h>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/boot.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/intuition.h"
#include "platform/multimedia/imageencode.h"

namespace {

struct picture {
  std::string name;
  uint32_t w = 0, h = 0;
  std::vector<uint32_t> px;  // native 0xAARRGGBB, opaque
};

// The host's headless desktop picture, read back with libpng.
bool desktopshot(picture& p) {
  auto dir = std::filesystem::temp_directory_path() / ("kestrel-bench-png-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string png = (dir / "desktop.png").string();
  std::string cmd = std::string(KESTREL_BINARY_DIR) + "/host/kestrel-host --headless --root " + (dir / "root").string() +
                    " --png " + png + " >/dev/null 2>&1";
  bool ok = std::system(cmd.c_str()) == 0;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (ok && png_image_begin_read_from_file(&img, png.c_str())) {
    img.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    p.w = img.width, p.h = img.height;
    p.px.assign(size_t(p.w) * p.h, 0);
    ok = png_image_finish_read(&img, nullptr, p.px.data(), 0, nullptr) != 0;
    png_image_free(&img);
  } else {
    ok = false;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  p.name = "desktop";
  return ok;
}

// A window full of text in the default font, as an editor or a list shows it.
bool textwindow(picture& p) {
  if (!platform::boot()) return false;
  bool ok = false;
  Screen* s = OpenScreenTags(nullptr, SA_Width, 1400, SA_Height, 1000, SA_Title, "Text", TAG_DONE);
  Window* w = s ? OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 20, WA_Top, 30, WA_Width, 1280, WA_Height, 900,
                                 WA_Title, "Ed - RAM:notes.txt", WA_DragBar, TRUE, WA_CloseGadget, TRUE, TAG_DONE)
                : nullptr;
  if (w) {
    const char* words[] = {"the", "screen", "grab", "window", "layer", "brush", "saves", "a", "picture", "of",
                           "every", "pixel", "as", "it", "shows", "colour", "and", "alpha", "with", "text"};
    std::mt19937 rng(3);
    RastPort* rp = w->RPort;
    SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFFFFFFu, TAG_DONE);
    RectFill(rp, w->BorderLeft, w->BorderTop, w->Width - w->BorderRight - 1, w->Height - w->BorderBottom - 1);
    SetDrMd(rp, JAM1);
    LONG line = rp->Font ? rp->Font->tf_YSize + 3 : 16;
    for (LONG y = w->BorderTop + 4; y + line < w->Height - w->BorderBottom; y += line) {
      std::string text;
      while (text.size() < 150) text += std::string(words[rng() % 20]) + (rng() % 9 ? " " : ". ");
      ULONG colour = rng() % 7 ? 0xFF202020u : (rng() % 2 ? 0xFF2050B0u : 0xFFB02020u);
      SetRPAttrs(rp, RPTAG_FgColor, colour, RPTAG_AlphaBlend, TRUE, TAG_DONE);
      Move(rp, w->BorderLeft + 6, y + (rp->Font ? rp->Font->tf_Baseline : 12));
      Text(rp, text.c_str(), ULONG(text.size()));
    }
    p.w = uint32_t(w->Width), p.h = uint32_t(w->Height);
    p.px.assign(size_t(p.w) * p.h, 0);
    ReadPixelArray(p.px.data(), 0, 0, w->Width * 4, rp, 0, 0, w->Width, w->Height, RECTFMT_ARGB);
    for (uint32_t& c : p.px) c |= 0xFF000000u;
    ok = true;
    CloseWindow(w);
  }
  if (s) CloseScreen(s);
  platform::shutdown();
  p.name = "textwindow";
  return ok;
}

// Smooth shading in several octaves of value noise (sky, hills, foliage) with fine sensor grain.
picture photolike() {
  picture p{"photolike", 1920, 1080, {}};
  p.px.resize(size_t(p.w) * p.h);
  std::mt19937 rng(11);
  std::vector<float> lattice(65 * 65);
  for (float& v : lattice) v = float(rng() % 1000) / 1000.0f;
  auto noise = [&](float x, float y) {
    int xi = int(x) & 63, yi = int(y) & 63;
    float fx = x - std::floor(x), fy = y - std::floor(y);
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return lattice[size_t(j) * 65 + i]; };
    float a = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * fx;
    float b = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * fx;
    return a + (b - a) * fy;
  };
  std::normal_distribution<float> grain(0.0f, 2.5f);
  for (uint32_t y = 0; y < p.h; y++)
    for (uint32_t x = 0; x < p.w; x++) {
      float n = 0, amp = 1, f = 1.0f / 160;
      for (int o = 0; o < 5; o++, amp *= 0.5f, f *= 2) n += amp * noise(x * f, y * f);
      float horizon = 500 + 120 * noise(x / 300.0f, 3.5f);
      float r, g, b;
      if (y < horizon) {  // sky with clouds
        float t = float(y) / horizon;
        r = 90 + 80 * t + 60 * n, g = 140 + 60 * t + 50 * n, b = 220 - 20 * t + 20 * n;
      } else {  // hills and foliage
        r = 40 + 70 * n, g = 80 + 90 * n, b = 30 + 40 * n;
      }
      auto c = [&](float v) { return uint32_t(std::clamp(v + grain(rng), 0.0f, 255.0f)); };
      p.px[size_t(y) * p.w + x] = 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
    }
  return p;
}

std::vector<picture>& pictures() {
  static std::vector<picture> all = [] {
    std::vector<picture> v;
    picture d, t;
    if (desktopshot(d)) v.push_back(std::move(d));
    else std::fprintf(stderr, "bench_png: the headless desktop shot could not be made; left out\n");
    if (textwindow(t)) v.push_back(std::move(t));
    else std::fprintf(stderr, "bench_png: the text window could not be drawn; left out\n");
    v.push_back(photolike());
    return v;
  }();
  return all;
}

size_t ours(const picture& p, int level, unsigned strips) {
  std::vector<uint8_t> out;
  if (platform::encodepngstrips(p.px.data(), p.w, p.h, level, strips, out) != platform::encodeerror::none) return 0;
  return out.size();
}

// libpng at the level with its default adaptive filters, fed RGBA rows from the same words.
size_t libpng(const picture& p, int level) {
  static_assert(std::endian::native == std::endian::little, "the libpng rows are the native words as B, G, R, A");
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(
      png, &out,
      [](png_structp pp, png_bytep data, size_t n) {
        auto* o = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(pp));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, p.w, p.h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  png_set_bgr(png);
  const auto* base = reinterpret_cast<const unsigned char*>(p.px.data());
  for (uint32_t y = 0; y < p.h; y++) png_write_row(png, base + size_t(y) * p.w * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.size();
}

void run(benchmark::State& state, size_t pic, int level, int who) {
  const picture& p = pictures()[pic];
  size_t size = 0;
  for (auto _ : state) size = who == 0 ? ours(p, level, 0) : who == 1 ? ours(p, level, 1) : libpng(p, level);
  if (!size) state.SkipWithError("the writer failed");
  state.counters["bytes"] = double(size);
}

double cpums() {  // the process's CPU time, every thread
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The median wall time of n calls, and the median CPU time they took on all threads.
double medianms(const std::function<void()>& f, int n, double* cpu = nullptr) {
  f();  // warm-up
  std::vector<double> t, c;
  for (int i = 0; i < n; i++) {
    double c0 = cpums();
    auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    c.push_back(cpums() - c0);
  }
  std::sort(t.begin(), t.end());
  std::sort(c.begin(), c.end());
  if (cpu) *cpu = c[c.size() / 2];
  return t[t.size() / 2];
}

void table() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("\nPNG writer against libpng adaptive, rgba-opaque, median of repeated runs in this process\n"
              "(%u cores, load average %.1f; \"cpu\" is our time on all threads)\n",
              std::thread::hardware_concurrency(), load[0]);
  std::printf("%-11s %5s %10s %10s %10s %10s %7s %11s %11s %7s\n", "picture", "level", "kestrel", "cpu", "1strip",
              "libpng", "time", "bytes", "libpng", "size");
  for (const picture& p : pictures())
    for (int level : {1, 6, 9}) {
      size_t a = 0, b = 0;
      int n = level == 9 ? 3 : 7;
      double cpu = 0;
      double ta = medianms([&] { a = ours(p, level, 0); }, n, &cpu);
      double t1 = medianms([&] { ours(p, level, 1); }, n);
      double tb = medianms([&] { b = libpng(p, level); }, n);
      std::printf("%-11s %5d %8.1fms %8.1fms %8.1fms %8.1fms %6.2fx %11zu %11zu %6.3fx\n", p.name.c_str(), level, ta,
                  cpu, t1, tb, ta / tb, a, b, double(a) / double(b));
    }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (size_t i = 0; i < pictures().size(); i++)
    for (int level : {1, 6, 9})
      for (int who = 0; who < 3; who++) {
        std::string name = "rgba-opaque/" + pictures()[i].name + "/level" + std::to_string(level) + "/" +
                           (who == 0 ? "kestrel" : who == 1 ? "kestrel-1strip" : "libpng-adaptive");
        benchmark::RegisterBenchmark(name.c_str(), run, i, level, who)->Unit(benchmark::kMillisecond);
      }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  table();
  return 0;
}
