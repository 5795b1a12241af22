// The module on the desktop under Xvfb, as a person sees it: the button in the title bar, its menu
// open below it, and the preferences window with the module's settings page; and, with the
// editable preview on, the live editor a grab opens over the desktop. The pictures are taken
// from the screen while the live view shows it in a real X window; with KESTREL_SHOTDIR set they
// are kept there (bar.png, menu.png, prefs.png, editor.png).
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "host/datadrawer.h"
#include "host/desktop.h"
#include "host/prefs.h"
#include "host/screenbar.h"
#include "editor/canvas/canvasclass.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "platform/commodities/commodities.h"
#include "platform/input/input.h"
#include "platform/mui/application.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "platform/intuition/intuition.h"
#include "screenbar/sbarclass.h"
#include "screenbar/settingids.h"
#include "widgets/iconbutton.h"
#include "tests/support/platformtest.h"

#ifdef KESTREL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

namespace fs = std::filesystem;

struct picture {
  unsigned width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t at(unsigned x, unsigned y) const { return argb[size_t(y) * width + x]; }
};

bool readpng(const std::string& path, picture& p) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_BGRA;
  p.width = img.width;
  p.height = img.height;
  p.argb.assign(size_t(img.width) * img.height, 0);
  const bool ok = png_image_finish_read(&img, nullptr, p.argb.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

// Pixels that differ between two pictures inside a box.
long differing(const picture& a, const picture& b, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
  long n = 0;
  for (unsigned y = y0; y < y1 && y < a.height; y++)
    for (unsigned x = x0; x < x1 && x < a.width; x++) n += a.at(x, y) != b.at(x, y);
  return n;
}

// An X server for the test; up() is false (the test skips) without Xvfb.
class xserver {
 public:
  explicit xserver(const std::string& size) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
    display = ":" + std::to_string(500 + getpid() % 400);
    pid = fork();
    if (pid == 0) {
      std::string screen = size + "x24";
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", (char*)nullptr);
      _exit(127);
    }
    const std::string sock = "/tmp/.X11-unix/X" + display.substr(1);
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
  std::string display;

 private:
  pid_t pid = -1;
  bool ready = false;
};

class barshots : public platformtest {
 protected:
  platform::bootoptions options() override {
    platform::bootoptions o = platformtest::options();
    o.libsdir = std::string(KESTREL_BINARY_DIR) + "/libs";
    o.clock = platform::clockmode::real;
    return o;
  }
};

#ifdef KESTREL_HAVE_SDL2
TEST_F(barshots, ButtonMenuAndPreferencesUnderXvfb) {
#if defined(__SANITIZE_ADDRESS__)
  // SDL's X11 driver, loaded and unloaded in this process, leaves allocations the leak checker
  // cannot name (the desktop's other Xvfb tests run the host as a child without leak checks).
  GTEST_SKIP() << "in-process X11 under the sanitizers";
#endif
  xserver x("1280x800");
  if (!x.up()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", x.display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const fs::path dir = fs::path(hostpath("T:"));
  const char* keep = std::getenv("KESTREL_SHOTDIR");
  const fs::path out = keep ? fs::path(keep) : dir;
  const std::string bar = (out / "bar.png").string(), menu = (out / "menu.png").string(),
                    prefs = (out / "prefs.png").string();

  ASSERT_GE(host::installdatadrawer(std::string(KESTREL_BINARY_DIR) + "/data"), 1) << "the button's strip";
  platform::screenoptions so;
  so.width = 1280;
  so.height = 800;
  host::desktop d;
  ASSERT_TRUE(host::opendesktop(so, d));
  auto sb = host::startscreenbar();
  ASSERT_NE(sb, nullptr);
  auto pw = host::startprefs(sb.get(), false);
  Object* button = sb->bars().front().button;
  Window* barwin = _window(button);
  ASSERT_NE(barwin, nullptr);
  const LONG bx = barwin->LeftEdge + _left(button), bw = _width(button), bh = _height(button);

  std::atomic<int> step{0};
  std::atomic<bool> menushot{false};
  std::thread user;
  int rounds = 0;
  d.serve = [&] {
    sb->inputround();
    pw->inputround();
    ++rounds;
    if (step == 0 && rounds > 3) {
      EXPECT_TRUE(platform::savescreenpng(d.screen, bar.c_str()));
      step = 1;
      // A person opening the menu: the user (another thread) takes the picture once the panel is
      // up and closes it with Escape.
      user = std::thread([&] {
        for (int i = 0; i < 400 && !menushot; i++) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          const ULONG lock = LockIBase(0);
          Window* a = platform::intuitionbase()->ActiveWindow;
          const bool up = a && a->TopEdge == bh && (a->Flags & WFLG_BORDERLESS);
          UnlockIBase(lock);
          if (!up) continue;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));  // drawn
          menushot = platform::savescreenpng(d.screen, menu.c_str());
        }
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
      });
      DoMethod(button, MUIM_SBAR_POPUP);  // modal until Escape
      step = 2;
      pw->show();
      rounds = 0;
    } else if (step == 2 && rounds > 5) {
      EXPECT_TRUE(platform::savescreenpng(d.screen, prefs.c_str()));
      step = 3;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  };
  ASSERT_TRUE(host::runliveview(d, 30, "", false));
  if (user.joinable()) user.join();
  d.serve = nullptr;
  EXPECT_EQ(step, 3);
  EXPECT_TRUE(menushot) << "the menu panel opened below the button";
  EXPECT_TRUE(pw->open()) << "the preferences window is up";
  pw.reset();
  sb.reset();
  host::closedesktop(d);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");

  picture pb, pm, pp;
  ASSERT_TRUE(readpng(bar, pb));
  ASSERT_TRUE(readpng(menu, pm));
  ASSERT_TRUE(readpng(prefs, pp));
  // The button: our emblem's blue disc in the title bar's right end.
  long blue = 0;
  for (LONG y = 0; y < bh; y++)
    for (LONG xx = bx; xx < bx + bw; xx++) {
      const uint32_t p = pb.at(unsigned(xx), unsigned(y));
      blue += (p & 0xFF) > ((p >> 16) & 0xFF) + 60;
    }
  EXPECT_GT(blue, bw * bh / 4) << "the emblem shows in the button";
  // The menu: a panel hanging from the bar under the button, at the screen's right edge.
  EXPECT_GT(differing(pb, pm, unsigned(pb.width - 200), unsigned(bh), pb.width, unsigned(bh + 300)), 200L * 250);
  EXPECT_LT(differing(pb, pm, 0, unsigned(bh), 300, 400), 1000) << "nothing else changed on the left";
  // The preferences window: a large new window (the settings page) on the desktop.
  EXPECT_GT(differing(pb, pp, 0, 0, pb.width, pb.height), 300L * 400);
}
#endif

// The preview's intuition window on the screen, or NULL.
Window* previewonscreen() {
  const ULONG lock = LockIBase(0);
  Window* found = nullptr;
  for (Screen* s = platform::intuitionbase()->FirstScreen; s && !found; s = s->NextScreen)
    for (Window* w = s->FirstWindow; w && !found; w = w->NextWindow)
      if (w->Title && std::strcmp(reinterpret_cast<const char*>(w->Title), "Kestrel Preview") == 0) found = w;
  UnlockIBase(lock);
  return found;
}

// The person at the editor, run on the grab's task between two of its input rounds: a filled
// rectangle in colour 1 dragged over the canvas, then the row's "Save".
IPTR drawandsave(Hook*, APTR, APTR) {
  using namespace platform::mui;
  Window* w = previewonscreen();
  Object* win = w ? windowobject(w) : nullptr;
  if (!win) return 0;
  const auto top = children(reinterpret_cast<Object*>(get(win, MUIA_Window_RootObject)));
  if (top.size() < 2) return 0;
  const auto row = children(top[0]);
  Object* editor = top[1];
  const paintdata* d = INST_DATA<paintdata>(OCLASS(editor), editor);
  Object* tool = nullptr;
  for (int g = 0; g < 16 && !tool; ++g)
    if (d->gadgets[g] && get(d->gadgets[g], MUIA_ICONBUTTON_TOOL) == IPTR(TOOL_RECTANGLE) &&
        get(d->gadgets[g], MUIA_ICONBUTTON_FILLED))
      tool = d->gadgets[g];
  if (!tool || row.size() < 4) return 0;
  click(tool);
  set(editor, MUIA_PAINTCLASS_COLOUR1, 0xFFFF0000);
  const box b = boxof(d->canvas);
  const LONG x = b.left + 100, y = b.top + 100;
  moveto(win, x, y);
  press(win, x, y);
  moveto(win, x + 60, y + 40);
  moveto(win, x + 120, y + 80);
  release(win, x + 120, y + 80);
  click(row[3]);
  return 0;
}

long redpixels(const picture& p) {
  long n = 0;
  for (uint32_t v : p.argb) n += v == 0xFFFE0000u;  // colour 1 as the colour mode lays it down
  return n;
}

#ifdef KESTREL_HAVE_SDL2
TEST_F(barshots, LiveEditorOverTheDesktopUnderXvfb) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "in-process X11 under the sanitizers";
#endif
  xserver x("1280x800");
  if (!x.up()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", x.display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const fs::path dir = fs::path(hostpath("T:"));
  const char* keep = std::getenv("KESTREL_SHOTDIR");
  const fs::path out = keep ? fs::path(keep) : dir;
  const std::string before = (out / "desk.png").string(), shot = (out / "editor.png").string();
  const fs::path drawer = fs::path(hostpath("RAM:"));  // the default save drawer

  ASSERT_GE(host::installdatadrawer(std::string(KESTREL_BINARY_DIR) + "/data"), 1);
  platform::screenoptions so;
  so.width = 1280;
  so.height = 800;
  host::desktop d;
  ASSERT_TRUE(host::opendesktop(so, d));
  auto sb = host::startscreenbar();
  ASSERT_NE(sb, nullptr);
  // What the host's --preview does, and a grab without waiting or the iris.
  sb->usenumber(CFG_PREVIEW, 1);
  sb->usenumber(CFG_DELAY, 0);
  sb->usenumber(CFG_IRIS, 0);

  Hook person{};
  person.h_Entry = drawandsave;
  int step = 0, rounds = 0;
  fs::path saved;
  d.serve = [&] {
    sb->inputround();
    ++rounds;
    if (step == 0 && rounds > 3) {
      EXPECT_TRUE(platform::savescreenpng(d.screen, before.c_str()));
      // ctrl PRTSCR: the bar's screen grab.
      EXPECT_TRUE(platform::cxkey(RAWKEY_PRTSCR, IEQUALIFIER_CONTROL)) << "the bar's hotkey took it";
      step = 1;
      rounds = 0;
    } else if (step == 1 && previewonscreen() && platform::mui::windowobject(previewonscreen())) {
      step = 2;
      rounds = 0;
    } else if (step == 2 && rounds > 20) {
      EXPECT_TRUE(platform::savescreenpng(d.screen, shot.c_str()));
      Object* app = _app(platform::mui::windowobject(previewonscreen()));
      ASSERT_NE(app, nullptr);
      DoMethod(app, MUIM_Application_PushMethod, IPTR(app), 2, MUIM_CallHook, IPTR(&person));
      step = 3;
    } else if (step == 3 && !previewonscreen() && fs::is_directory(drawer)) {
      for (const auto& e : fs::directory_iterator(drawer))
        if (e.path().extension() == ".png" && e.file_size() > 0) saved = e.path();
      if (saved.empty()) return;
      step = 4;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  };
  ASSERT_TRUE(host::runliveview(d, 40, "", false));
  d.serve = nullptr;
  EXPECT_EQ(step, 4) << "the editor opened over the desktop and its Save wrote the file";
  sb.reset();
  host::closedesktop(d);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");

  picture pd, pe, ps;
  ASSERT_TRUE(readpng(before, pd));
  ASSERT_TRUE(readpng(shot, pe));
  // The editor: a large window over the desktop.
  EXPECT_GT(differing(pd, pe, 0, 0, pd.width, pd.height), 400L * 300);
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(readpng(saved.string(), ps));
  EXPECT_EQ(ps.width, 1280u);
  EXPECT_EQ(ps.height, 800u);
  // The saved grab is the desktop with the person's fill in it.
  EXPECT_EQ(redpixels(pd), 0);
  EXPECT_GE(redpixels(ps), 100L * 60) << "the file holds the edit: the rectangle";
  EXPECT_LT(differing(pd, ps, 0, 40, pd.width, pd.height), long(pd.width) * pd.height / 2) << "the rest is the desktop";
}
#endif

}  // namespace
