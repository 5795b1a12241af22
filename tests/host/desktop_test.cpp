// The desktop host as a program: headless it writes a PNG of its screen; under Xvfb it shows the
// screen in a real window, whose picture it saves.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

TEST_F(desktop, ShowsTheScreenInARealWindowUnderXvfb) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  std::string display = ":" + std::to_string(90 + getpid() % 400);
  pid_t x = fork();
  if (x == 0) {
    execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", (char*)nullptr);
    _exit(127);
  }
  ASSERT_GT(x, 0);
  // Wait for the server's socket.
  std::string sock = "/tmp/.X11-unix/X" + display.substr(1);
  bool up = false;
  for (int i = 0; i < 100 && !up; i++) {
    if (fs::exists(sock)) up = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int st;
    if (waitpid(x, &st, WNOHANG) == x) break;
  }
  if (!up) {
    kill(x, SIGTERM);
    waitpid(x, nullptr, 0);
    GTEST_SKIP() << "Xvfb could not start on " << display;
  }
  std::string shot = (dir / "window.png").string();
  int rc = run("--size 800x600 --seconds 1 --no-url-opener --windowshot " + shot + " --root " + (dir / "root").string(),
               // the X and GL libraries keep allocations to the end: leak checks are for our own code
               "DISPLAY=" + display + " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0");
  kill(x, SIGTERM);
  waitpid(x, nullptr, 0);
  ASSERT_EQ(rc, 0);
  picture p;
  ASSERT_TRUE(readpng(shot, p)) << "the live view wrote no window picture";
  EXPECT_GE(p.width, 400u);
  EXPECT_GT(colours(p), 50u);
}

}  // namespace
