// The desktop host as a program: headless it writes a PNG of its screen; under Xvfb it shows the
// screen in a real window, whose picture it saves.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string hostprogram = std::string(KESTREL_BINARY_DIR) + "/host/kestrel-host";

struct picture {
  unsigned width = 0, height = 0;
  std::vector<uint32_t> argb;  // as read by libpng's simplified API (ARGB order bytes)
};

bool readpng(const std::string& path, picture& p) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  p.width = img.width;
  p.height = img.height;
  p.argb.assign(size_t(img.width) * img.height, 0);
  bool ok = png_image_finish_read(&img, nullptr, p.argb.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

// Not blank: many colours, and the bar, a window frame and the backdrop all differ.
size_t colours(const picture& p) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < p.argb.size() && seen.size() < 1000; i += 7) seen.insert(p.argb[i]);
  return seen.size();
}

int run(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + hostprogram + " " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

class desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestrel-desktop-" + std::to_string(getpid()));
    fs::create_directories(dir / "root");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(desktop, HeadlessWritesAPictureOfTheScreen) {
  std::string png = (dir / "screen.png").string();
  ASSERT_EQ(run("--headless --size 800x600 --png " + png + " --root " + (dir / "root").string()), 0);
  picture p;
  ASSERT_TRUE(readpng(png, p));
  EXPECT_EQ(p.width, 800u);
  EXPECT_EQ(p.height, 600u);
  EXPECT_GT(colours(p), 50u);
  EXPECT_EQ(p.argb[0] >> 24, 0xFFu);  // the screen is opaque
}

// The headless grab: the module's own save pipeline writes a PNG of the screen into the folder
// and the last line printed is its path; libpng reads it back.
TEST_F(desktop, HeadlessGrabSavesTheScreenAndPrintsThePath) {
  const fs::path out = dir / "grabs";
  const std::string printed = (dir / "printed.txt").string();
  const std::string cmd = hostprogram + " --grab screen --out " + out.string() + " --size 640x480 --root " +
                          (dir / "root").string() + " > " + printed + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(printed);
  std::string line, last;
  while (std::getline(f, line))
    if (!line.empty()) last = line;
  ASSERT_TRUE(fs::exists(last)) << last;
  EXPECT_EQ(fs::path(last).parent_path(), out);
  EXPECT_EQ(fs::path(last).filename().string().rfind("ScreenGrab_", 0), 0u) << last;
  EXPECT_EQ(fs::path(last).extension(), ".png");
  picture p;
  ASSERT_TRUE(readpng(last, p));
  EXPECT_EQ(p.width, 640u);
  EXPECT_EQ(p.height, 480u);
  EXPECT_GT(colours(p), 50u);
  // A second grab in the same second gets the next number; an unknown mode is refused.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 2);
  // With the preview on for the run the headless grab still saves at once: no editor waits.
  const std::string withpreview = "timeout 60 " + hostprogram + " --preview --grab screen --out " + out.string() +
                                  " --size 640x480 --root " + (dir / "root").string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(withpreview.c_str()), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 3);
  EXPECT_NE(run("--grab window --out " + out.string() + " --root " + (dir / "root").string()), 0);
}

// An X server of a given size for one test; up() is false (and the test skips) without Xvfb.
class xserver {
 public:
  xserver(const std::string& size) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
    display = ":" + std::to_string(90 + (getpid() + serial++ * 7) % 400);
    pid = fork();
    if (pid == 0) {
      std::string screen = size + "x24";
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", (char*)nullptr);
      _exit(127);
    }
    std::string sock = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !ready && pid > 0; i++) {
      if (fs::exists(sock)) ready = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int st;
      if (waitpid(pid, &st, WNOHANG) == pid) pid = -1;
    }
  }
  ~xserver() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  bool up() const { return ready; }
  // The environment for the host: this display, and leak checks for our own code only (the X and
  // GL libraries keep allocations to the end).
  std::string env() const { return "DISPLAY=" + display + " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0"; }

 private:
  static inline int serial = 0;
  std::string display;
  pid_t pid = -1;
  bool ready = false;
};

TEST_F(desktop, ShowsTheScreenInARealWindowUnderXvfb) {
  xserver x("1280x1024");
  if (!x.up()) GTEST_SKIP() << "no Xvfb";
  std::string shot = (dir / "window.png").string();
  ASSERT_EQ(run("--size 800x600 --seconds 1 --no-url-opener --windowshot " + shot + " --root " + (dir / "root").string(),
                x.env()),
            0);
  picture p;
  ASSERT_TRUE(readpng(shot, p)) << "the live view wrote no window picture";
  EXPECT_GE(p.width, 400u);
  EXPECT_GT(colours(p), 50u);
}

// Where the display holds the screen, the window shows exactly the headless picture: every pixel
// but those under the pointer, which only the live view draws.
TEST_F(desktop, TheLiveWindowShowsTheHeadlessPicturePixelForPixel) {
  xserver x("1280x1024");
  if (!x.up()) GTEST_SKIP() << "no Xvfb";
  std::string shot = (dir / "window.png").string(), png = (dir / "screen.png").string();
  std::string root = " --root " + (dir / "root").string();
  ASSERT_EQ(run("--headless --size 800x600 --png " + png + root), 0);
  ASSERT_EQ(run("--size 800x600 --seconds 1 --no-url-opener --windowshot " + shot + root, x.env()), 0);
  picture head, live;
  ASSERT_TRUE(readpng(png, head));
  ASSERT_TRUE(readpng(shot, live));
  ASSERT_EQ(live.width, head.width);
  ASSERT_EQ(live.height, head.height);
  long x0 = live.width, y0 = live.height, x1 = -1, y1 = -1;
  for (unsigned y = 0; y < live.height; y++)
    for (unsigned i = 0; i < live.width; i++)
      if (live.argb[size_t(y) * live.width + i] != head.argb[size_t(y) * head.width + i]) {
        x0 = std::min<long>(x0, i), y0 = std::min<long>(y0, y);
        x1 = std::max<long>(x1, i), y1 = std::max<long>(y1, y);
      }
  EXPECT_LE(x1 - x0 + 1, 24) << "pixels differ beyond a pointer's box";
  EXPECT_LE(y1 - y0 + 1, 24) << "pixels differ beyond a pointer's box";
}

// A screen bigger than the display is shown shrunk to fit with smooth scaling: the window holds
// many colours the screen does not (nearest-neighbour scaling would only pick screen pixels).
TEST_F(desktop, AScreenBiggerThanTheDisplayIsShrunkSmoothly) {
  xserver x("640x480");
  if (!x.up()) GTEST_SKIP() << "no Xvfb";
  std::string shot = (dir / "window.png").string(), png = (dir / "screen.png").string();
  std::string root = " --root " + (dir / "root").string();
  ASSERT_EQ(run("--headless --size 960x720 --png " + png + root), 0);
  ASSERT_EQ(run("--size 960x720 --seconds 1 --no-url-opener --windowshot " + shot + root, x.env()), 0);
  picture head, live;
  ASSERT_TRUE(readpng(png, head));
  ASSERT_TRUE(readpng(shot, live));
  EXPECT_LE(live.width, 640u);
  EXPECT_LE(live.height, 480u);
  std::set<uint32_t> screen(head.argb.begin(), head.argb.end());
  size_t blended = 0;
  for (uint32_t c : live.argb) blended += screen.count(c) ? 0 : 1;
  EXPECT_GT(blended, live.argb.size() / 10) << "the view looks nearest-neighbour scaled";
}

// Without --size the screen takes the size of a display smaller than the default, so it shows 1:1.
TEST_F(desktop, TheDefaultScreenFitsTheDisplay) {
  xserver x("1024x768");
  if (!x.up()) GTEST_SKIP() << "no Xvfb";
  std::string shot = (dir / "window.png").string();
  ASSERT_EQ(run("--seconds 1 --no-url-opener --windowshot " + shot + " --root " + (dir / "root").string(), x.env()),
            0);
  picture live;
  ASSERT_TRUE(readpng(shot, live));
  EXPECT_EQ(live.width, 1024u);
  EXPECT_EQ(live.height, 768u);
}

// The MUI demo's widget page: its marker swatch (host/widgetpage.h) shows in the headless picture
// and in the live window alike, and the countdown beside it is running in the live one.
size_t markerpixels(const picture& p) {
  return size_t(std::count(p.argb.begin(), p.argb.end(), 0xFF1FA35Cu));
}

TEST_F(desktop, TheWidgetPageShowsBesideTheMuiDemo) {
  std::string png = (dir / "screen.png").string();
  std::string root = " --root " + (dir / "root").string();
  ASSERT_EQ(run("--headless --size 1920x1080 --png " + png + root), 0);
  picture head;
  ASSERT_TRUE(readpng(png, head));
  EXPECT_GE(markerpixels(head), size_t(30 * 18)) << "the marker swatch is not on the screen";
  // Too narrow a screen has no room for it left of the demo window.
  ASSERT_EQ(run("--headless --size 800x600 --png " + png + root), 0);
  picture narrow;
  ASSERT_TRUE(readpng(png, narrow));
  EXPECT_EQ(markerpixels(narrow), 0u);

  xserver x("1920x1080");
  if (!x.up()) GTEST_SKIP() << "no Xvfb";
  std::string shot = (dir / "window.png").string();
  ASSERT_EQ(run("--size 1920x1080 --seconds 2 --no-url-opener --windowshot " + shot + root, x.env()), 0);
  picture live;
  ASSERT_TRUE(readpng(shot, live));
  ASSERT_EQ(live.width, 1920u);
  EXPECT_GE(markerpixels(live), size_t(30 * 18));
  size_t changed = 0;  // the emblem turned and the countdown moved on: the live page is not the first frame
  for (size_t i = 0; i < live.argb.size() && i < head.argb.size(); i++) changed += live.argb[i] != head.argb[i];
  EXPECT_GT(changed, 500u);
}

}  // namespace
