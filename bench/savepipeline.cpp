// The save pipeline side by side with the tools people use: a 1920 x 1080 desktop grabbed from
// the screen and written as PNG (grab to closed file, no delay, no iris) against scrot grabbing
// an Xvfb screen of the same size and picture; JPEG against cjpeg at the same quality, TIFF
// against tiffcp, raw pixels against a plain memory copy; and the iris's 16 frames. Counters:
// "bytes" is the file size. The peers run as programs (their start is part of their time, as it
// is when a person runs them); they are skipped when missing (./kestrel bench installs them).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/xroot.h"
#include "frame/context.h"
#include "frame/library.h"
#include "frame/runtime.h"
#include "grab/encodeimage.h"
#include "grab/iris.h"
#include "grab/savegrab.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/intuition/intuition.h"
#include "platform/multimedia/imageencode.h"

extern char** environ;

namespace {

constexpr int W = 1920, H = 1080;

// A desktop-like picture: a gradient backdrop, flat windows with title bars and text-like
// strokes, icons and a photo-like area.
const std::vector<uint32_t>& desktop() {
  static const std::vector<uint32_t> v = [] {
    std::vector<uint32_t> p(size_t(W) * H);
    std::mt19937 rng(7);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) p[size_t(y) * W + x] = 0xFF000000u | uint32_t(40 + y / 12) << 16 | uint32_t(70 + y / 9) << 8 | 140;
    for (int win = 0; win < 6; win++) {
      const int x0 = 60 + win * 250, y0 = 40 + win * 100;
      for (int y = y0; y < y0 + 480 && y < H; y++)
        for (int x = x0; x < x0 + 700 && x < W; x++) {
          uint32_t c = y < y0 + 22 ? 0xFF000000u | uint32_t(60 + (x - x0) / 6) << 8 | 200 : 0xFFE8E8E8u;
          if (y > y0 + 30 && (y - y0) % 20 < 9 && x < x0 + 660 && rng() % 5 == 0) c = 0xFF202020u;
          p[size_t(y) * W + x] = c;
        }
    }
    for (int i = 0; i < 12; i++)
      for (int y = 900; y < 948; y++)
        for (int x = 40 + i * 60; x < 88 + i * 60; x++) p[size_t(y) * W + x] = rng() | 0xFF000000u;
    for (int y = 600; y < 1000; y++)
      for (int x = 1300; x < 1900; x++) {
        const double s = 128 + 60 * std::sin(x * 0.013) * std::cos(y * 0.021) + int(rng() % 9) - 4;
        const uint32_t g = uint32_t(std::clamp(s, 0.0, 255.0));
        p[size_t(y) * W + x] = 0xFF000000u | g << 16 | (g * 3 / 4) << 8 | (g / 2);
      }
    return p;
  }();
  return v;
}

// Every file of the run, ours and the peers', goes to one folder in memory (/dev/shm where there
// is one): the system root's RAM: is a RAM disk, and the peers write beside it on equal terms.
const std::string& benchdir() {
  static const std::string d = [] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string dir = base + "/kestrel-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return d;
}

// The platform, the module's opening and a screen showing the desktop.
struct world {
  globalblock* g = nullptr;
  Library* base = nullptr;
  Screen* screen = nullptr;
  std::string tmp;
  world() {
    platform::bootoptions o;
    o.root = benchdir() + "/root";
    std::filesystem::create_directories(o.root);
    platform::boot(o);
    platform::addresident(&kestrelresident);
    base = OpenLibrary(KESTREL_NAME, 1);
    if (base) g = reinterpret_cast<openerbase*>(base)->global;
    screen = OpenScreenTags(nullptr, SA_Width, W, SA_Height, H, TAG_DONE);
    if (screen) WritePixelArray(desktop().data(), 0, 0, W * 4, &screen->RastPort, 0, 0, W, H, RECTFMT_ARGB);
    tmp = platform::resolve("T:").host;
    std::filesystem::create_directories(platform::resolve("RAM:").host + "/Bench");
  }
};
world& theworld() {
  static world w;
  return w;
}

grabjob makejob(WORD format) {
  grabjob job;
  initgrabjob(&job);
  grabjobcopytext(job.typename_, "Screen");
  grabjobcopytext(job.localtypename, "Screen");
  job.format = format;
  job.pngcompression = 6;
  job.jpegquality = 90;
  job.rawformat = 2;
  return job;
}

double filesize(const std::string& host) {
  std::error_code ec;
  auto n = std::filesystem::file_size(host, ec);
  return ec ? 0 : double(n);
}

// Runs a program and waits for it; false when it could not run or failed.
bool runprogram(const std::vector<std::string>& argv, const std::vector<std::string>& extraenv = {}) {
  std::vector<char*> a;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  std::vector<std::string> envstore(extraenv);
  for (char** e = environ; *e; ++e) envstore.push_back(*e);
  std::vector<char*> env;
  for (auto& s : envstore) env.push_back(s.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool have(const char* tool) { return runprogram({"sh", "-c", std::string("command -v ") + tool}); }

// An Xvfb screen of the same size showing the same picture, for scrot.
struct xserver {
  std::string display = ":87";
  pid_t pid = -1;
  bool ok = false;
  xserver() {
    if (!have("Xvfb") || !have("scrot") || !have("xdpyinfo")) return;
    std::vector<std::string> argv = {"Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, a.data(), environ) != 0) return;
    // The server takes a moment to listen; the first picture that reaches its root says it does.
    for (int i = 0; i < 50 && !ok; ++i) {
      usleep(200000);
      ok = runprogram({"xdpyinfo", "-display", display});
    }
    if (!ok) return;
    root = showonroot(display.c_str(), desktop().data(), W, H);
    ok = root != nullptr;
    std::fprintf(stderr, "scrot grabs %s, showing the desktop picture\n", display.c_str());
  }
  xroot* root = nullptr;
  ~xserver() {
    closeroot(root);
    if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
  }
};

void pipeline(benchmark::State& state, int level) {
  world& w = theworld();
  grabjob job = makejob(0);
  job.pngcompression = WORD(level);
  char out[1024];
  for (auto _ : state) {
    LONG r = guarded(w.g, LONG(-1), [&] {
      return savegrab("RAM:Bench", "pipeline.%x", &job, &w.screen->RastPort, 0, 0, W, H, out, FALSE, FALSE);
    });
    if (r != 1) state.SkipWithError("not saved");
  }
  state.counters["bytes"] = filesize(platform::resolve(out).host);
}

void scrot(benchmark::State& state) {
  static xserver x;
  if (!x.ok) return state.SkipWithError("scrot or Xvfb missing");
  const std::string out = benchdir() + "/scrot.png";
  for (auto _ : state)
    if (!runprogram({"scrot", "-o", out}, {"DISPLAY=" + x.display})) state.SkipWithError("scrot failed");
  state.counters["bytes"] = filesize(out);
}

// Our encoder chain from the picture in memory to the closed file.
void encode(benchmark::State& state, WORD format, WORD parameter) {
  world& w = theworld();
  grabjob job = makejob(format);
  job.jpegquality = parameter;
  job.tiffcompression = parameter;
  job.pngcompression = parameter;
  const std::string path = "RAM:Bench/encode";
  for (auto _ : state) {
    LONG r = guarded(w.g, LONG(-1), [&] { return encodeimage(&job, path.c_str(), desktop().data(), W, H); });
    if (r != 1) state.SkipWithError("not saved");
  }
  state.counters["bytes"] = filesize(platform::resolve(path.c_str()).host);
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

void cjpeg(benchmark::State& state) {
  if (!have("cjpeg")) return state.SkipWithError("cjpeg missing");
  const std::string ppm = benchdir() + "/in.ppm", out = benchdir() + "/cjpeg.jpg";
  {
    std::ofstream f(ppm, std::ios::binary);
    f << "P6 " << W << " " << H << " 255\n";
    for (uint32_t p : desktop()) f.put(char(p >> 16)), f.put(char(p >> 8)), f.put(char(p));
  }
  for (auto _ : state)
    if (!runprogram({"cjpeg", "-quality", "90", "-outfile", out, ppm})) state.SkipWithError("cjpeg failed");
  state.counters["bytes"] = filesize(out);
}

void tiffcp(benchmark::State& state, const char* compression) {
  if (!have("tiffcp")) return state.SkipWithError("tiffcp missing");
  const std::string in = benchdir() + "/in.tif", out = benchdir() + "/tiffcp.tif";
  platform::encoderspec spec;
  spec.format = platform::imageformat::tiff;
  spec.level = 0;
  std::vector<uint8_t> bytes;
  platform::encodepixels(spec, desktop().data(), W, H, bytes);
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  for (auto _ : state)
    if (!runprogram({"tiffcp", "-c", compression, in, out})) state.SkipWithError("tiffcp failed");
  state.counters["bytes"] = filesize(out);
}

void memorycopy(benchmark::State& state) {
  std::vector<uint32_t> dst(desktop().size());
  for (auto _ : state) {
    std::memcpy(dst.data(), desktop().data(), dst.size() * 4);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

void irisframes(benchmark::State& state) {
  world& w = theworld();
  platform::setfreevideomemory(int64_t(1) << 32);
  for (auto _ : state) {
    LONG r = guarded(w.g, LONG(-1), [&] { return runiris(nullptr, "", nullptr); });
    if (r != IRIS_RAN) state.SkipWithError("the iris did not run");
  }
}

int registerall() {
  for (int level : {1, 2, 3, 4, 5, 6, 9})
    benchmark::RegisterBenchmark(("pipeline/png/level" + std::to_string(level) + "/kestrel").c_str(), pipeline, level)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
  // The encoder alone, from the picture in memory: the rest of the pipeline is the screen read.
  benchmark::RegisterBenchmark("pipeline/png/level3/encodeonly", encode, WORD(0), WORD(3))
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("pipeline/png/scrot", scrot)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("jpeg/q90/kestrel", encode, WORD(1), WORD(90))->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("jpeg/q90/cjpeg", cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("tiff/none/kestrel", encode, WORD(2), WORD(0))->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("tiff/none/tiffcp", tiffcp, "none")->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("tiff/lzw/kestrel", encode, WORD(2), WORD(2))->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("tiff/lzw/tiffcp", tiffcp, "lzw")->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("raw/argb32/kestrel", encode, WORD(6), WORD(0))->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("raw/argb32/memcpy", memorycopy)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("iris/16frames", irisframes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  return 0;
}
const int registered = registerall();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(benchdir(), ec);
  return 0;
}
