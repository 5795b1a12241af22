// The live desktop under Xvfb (1920 x 1080, the default screen shown 1:1):
//   liveview/idle     left alone: the host program's CPU time over 4 seconds after an 8-second
//                     start (the widget page's countdown and turning emblem run for its first
//                     5 seconds, then rest), as a share of one core ("core%"), and its resident
//                     memory ("rss_MB");
//   liveview/drag     the About window dragged by its title bar through xdotool, 4 pixels every
//                     16 ms for 3 seconds (a 60 Hz pointer): the host's share of a core meanwhile
//                     and its CPU time per pointer move ("ms_per_move"), which must stay below a
//                     frame (16.7 ms) for the view to keep up with the display.
// Skipped when Xvfb (or, for the drag, xdotool) is not installed. The platform's own work per
// frame of a drag is in bench_compose (liveview/dragframe).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

double cputicks(pid_t pid) {  // utime + stime in clock ticks
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(s.substr(close + 2));
  std::string field;
  double ut = 0, st = 0;
  for (int i = 3; i <= 15 && in >> field; i++) {
    if (i == 14) ut = std::atof(field.c_str());
    if (i == 15) st = std::atof(field.c_str());
  }
  return ut + st;
}

double rssmb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& display = "") {
  pid_t p = fork();
  if (p == 0) {
    if (!display.empty()) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return p;
}

// An Xvfb display of 1920 x 1080 for one benchmark and a system root for its host runs, both
// gone with it.
struct xdesk {
  std::string display;
  pid_t server = -1;
  fs::path root;
  xdesk(int base, const std::string& name)
      : display(":" + std::to_string(base + getpid() % 300)),
        root(fs::temp_directory_path() / ("kestrel-bench-" + name + "-" + std::to_string(getpid()))) {
    server = spawn({"Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    std::string sock = std::string("/tmp/.X11-unix/X") + (display.c_str() + 1);
    for (int i = 0; i < 100 && !fs::exists(sock); i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~xdesk() {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The desktop on this display for a number of seconds.
  pid_t host(int seconds) const {
    return spawn({std::string(KESTREL_BINARY_DIR) + "/host/kestrel-host", "--root", root.string(), "--seconds",
                  std::to_string(seconds), "--no-url-opener"},
                 display);
  }
};

void stop(pid_t host) {
  kill(host, SIGTERM);
  waitpid(host, nullptr, 0);
}

void BM_IdleCPU(benchmark::State& state) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  xdesk desk(300, "live");
  double share = 0, rss = 0;
  for (auto _ : state) {
    pid_t host = desk.host(14);
    std::this_thread::sleep_for(std::chrono::seconds(8));
    double t0 = cputicks(host);
    auto a = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    double t1 = cputicks(host);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    rss = rssmb(host);
    share = (t1 - t0) / double(sysconf(_SC_CLK_TCK)) / secs * 100;
    state.SetIterationTime(secs);
    stop(host);
    if (t0 < 0 || t1 < 0) state.SkipWithError("the host did not run");
  }
  state.counters["core%"] = share;
  state.counters["rss_MB"] = rss;
}
BENCHMARK(BM_IdleCPU)->Name("liveview/idle")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Drag(benchmark::State& state) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    state.SkipWithError("Xvfb or xdotool is not installed");
    return;
  }
  xdesk desk(600, "drag");
  double share = 0, permove = 0;
  auto xdo = [&](const std::string& args) {
    std::string cmd = "DISPLAY=" + desk.display + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  };
  for (auto _ : state) {
    pid_t host = desk.host(12);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    xdo("mousemove 200 94 mousedown 1");  // the About window's title bar
    double t0 = cputicks(host);
    auto a = std::chrono::steady_clock::now();
    int moves = 0;
    for (int i = 0; i < 180; i++, moves++) {
      int dx = (i / 45) % 2 ? -4 : 4;
      xdo("mousemove_relative -- " + std::to_string(dx) + " 2");
      std::this_thread::sleep_until(a + std::chrono::milliseconds(16 * (i + 1)));
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    double t1 = cputicks(host);
    xdo("mouseup 1");
    double cpu = (t1 - t0) / double(sysconf(_SC_CLK_TCK));
    share = cpu / secs * 100;
    permove = cpu * 1000 / moves;
    state.SetIterationTime(secs);
    stop(host);
    if (t0 < 0 || t1 < 0) state.SkipWithError("the host did not run");
  }
  state.counters["core%"] = share;
  state.counters["ms_per_move"] = permove;
}
BENCHMARK(BM_Drag)->Name("liveview/drag")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
