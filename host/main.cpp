// The desktop host: boots the platform, opens the desktop (the default public screen with demo
// windows) and shows it live in a window, or headless writes a PNG of the screen.
//
//   kestrel-host [--headless] [--png FILE] [--size WxH] [--no-compositing] [--seconds N] [--prefs]
//                [--windowshot FILE] [--root FOLDER] [--libs FOLDER] [--serial] [--no-url-opener] [--canvas]
//                [--grab screen --out DIR] [--preview]
//
// --headless (or no display) writes the screen to --png (default kestrel-desktop.png) and ends;
// the live view runs until its window closes, or --seconds pass, and --windowshot then saves what
// the window showed. --size sets the screen (default 1920x1080, smaller where the display is); --no-compositing opens a screen
// that shows windows opaque and shadowless. --root picks the system root (default: KESTREL_ROOT,
// else ~/.local/share/kestrel/root); --libs adds a host folder searched for library files before
// LIBS: (default: the build's libs folder beside this program); --serial mirrors the debug output.
// The live view hands http(s) URLs the desktop opens to the host's browser; --no-url-opener (for
// tests) keeps them recorded only.
// --prefs opens the screenbar module's preferences window at start; the host's hotkey ctrl alt p
// opens it (or brings it to the front) at any time (host/prefs.h). --canvas opens the editor's
// canvas on a grab of the desktop taken at start (host/canvasview.h). --grab screen --out DIR runs
// the module's own grab of the screen without a display and prints the saved file's path as the
// last line (host/headlessgrab.h). --preview turns the module's editable preview on for this run
// (the setting "Show editable preview", used but not saved): a grab from the bar then opens in the
// editor over the desktop, and the editor's Save writes the edited picture. --help says all this.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/library.h"
#include "host/canvasview.h"
#include "host/datadrawer.h"
#include "host/headlessgrab.h"
#include "host/desktop.h"
#include "host/livedesk.h"
#include "host/muidemo.h"
#include "host/prefs.h"
#include "host/screenbar.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "screenbar/settingids.h"

namespace {

std::string besidethisprogram(const char* relative) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  auto p = self.parent_path().parent_path() / relative;
  return std::filesystem::is_directory(p, ec) ? p.string() : "";
}

void printusage(FILE* f, const char* me) {
  std::fprintf(f,
               "usage: %s [--headless] [--png FILE] [--size WxH] [--no-compositing] [--seconds N] [--prefs]\n"
               "          [--windowshot FILE] [--root FOLDER] [--libs FOLDER] [--serial] [--no-url-opener] [--canvas]\n"
               "          [--grab screen [--out DIR]] [--preview] [--help]\n",
               me);
}

int usage(const char* me) {
  printusage(stderr, me);
  return 2;
}

int help(const char* me) {
  printusage(stdout, me);
  std::printf(
      "\nThe Kestrel desktop: a screen with demo windows and the screenbar module's button in its title bar,\n"
      "shown live in a window (or headless, written to a PNG).\n\n"
      "  --headless          no live view: write the screen to --png and end\n"
      "  --png FILE          the headless picture (default kestrel-desktop.png)\n"
      "  --size WxH          the screen's size (default 1920x1080, or what fits the display)\n"
      "  --no-compositing    windows opaque and without shadows\n"
      "  --seconds N         end the live view after N seconds\n"
      "  --windowshot FILE   save what the live window showed last\n"
      "  --prefs             open the screenbar preferences at start\n"
      "  --root FOLDER       the system root (default KESTREL_ROOT, else ~/.local/share/kestrel/root)\n"
      "  --libs FOLDER       a host folder searched for libraries before LIBS:\n"
      "  --serial            mirror the debug output to the terminal\n"
      "  --no-url-opener     do not hand web links to the host's browser\n"
      "  --canvas            open the editor's canvas on a grab of the desktop\n"
      "  --grab screen       grab the screen headless, save it in --out (default .) and print its path\n"
      "  --out DIR           the drawer the headless grab saves in: a host folder or a path of the system\n"
      "  --preview           grabs open in the editor first (for this run); its Save writes the edit\n\n"
      "Keys on the desktop:\n"
      "  %-19s open the screenbar preferences (again), or bring them to the front\n"
      "In the preferences, Save keeps the settings for good, Use only until the next start, and\n"
      "Cancel or the close box leave them as they were.\n",
      host::prefshotkey);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::bootoptions options;
  options.clock = platform::clockmode::real;
  platform::screenoptions screen;
  bool headless = false, openurls = true, prefsatstart = false, sized = false, canvasatstart = false,
       previewon = false;
  std::string grabmode, grabout = ".";
  std::string png = "kestrel-desktop.png", windowshot;
  double seconds = 0;
  for (int i = 1; i < argc; i++) {
    auto arg = [&](const char* name) { return !std::strcmp(argv[i], name) && i + 1 < argc; };
    if (arg("--root")) {
      options.root = argv[++i];
    } else if (arg("--libs")) {
      options.libsdir = argv[++i];
    } else if (!std::strcmp(argv[i], "--serial")) {
      options.serialtostderr = true;
    } else if (!std::strcmp(argv[i], "--no-url-opener")) {
      openurls = false;
    } else if (!std::strcmp(argv[i], "--headless")) {
      headless = true;
    } else if (arg("--png")) {
      png = argv[++i];
    } else if (arg("--windowshot")) {
      windowshot = argv[++i];
    } else if (arg("--seconds")) {
      seconds = std::atof(argv[++i]);
    } else if (arg("--size")) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "Kestrel: --size wants WxH between 64x64 and 8192x8192\n");
        return 2;
      }
      screen.width = w;
      screen.height = h;
      sized = true;
    } else if (arg("--grab")) {
      grabmode = argv[++i];
      headless = true;
    } else if (arg("--out")) {
      grabout = argv[++i];
    } else if (!std::strcmp(argv[i], "--canvas")) {
      canvasatstart = true;  // the canvas on a grab of the desktop (host/canvasview.h)
    } else if (!std::strcmp(argv[i], "--preview")) {
      previewon = true;  // the editable preview for this run
    } else if (!std::strcmp(argv[i], "--prefs")) {
      prefsatstart = true;  // the screenbar's preferences window (host/prefs.h)
    } else if (!std::strcmp(argv[i], "--no-compositing")) {
      screen.compositing = false;
    } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      return help(argv[0]);
    } else {
      return usage(argv[0]);
    }
  }
  // Without --size the screen fits the display, so that the live view can show it 1:1.
  if (LONG aw = 0, ah = 0; !sized && !headless && host::displayarea(aw, ah)) {
    host::fitscreen(aw, ah, screen.width, screen.height);
  }
  if (options.root.empty()) options.root = platform::defaultsysrootfolder();
  if (options.libsdir.empty()) options.libsdir = besidethisprogram("libs");

  if (!platform::boot(options)) {
    std::fprintf(stderr, "Kestrel: the platform did not boot (system root %s)\n", options.root.c_str());
    return 1;
  }
  FindTask(nullptr)->tc_Node.ln_Name = "Kestrel host";
  // The canvas needs the module's code in this program: the bar then opens the same copy.
  if (canvasatstart || !grabmode.empty()) platform::addresident(&kestrelresident);
  std::printf("Kestrel desktop: platform booted (system root %s)\n", platform::rootpath().c_str());

  if (host::installdatadrawer(besidethisprogram("data")) < 0)
    std::fprintf(stderr, "Kestrel: could not fill SYS:Data/Screenbar/Kestrel from the build's data folder\n");
  int rc = 0;
  if (platform::makeskindrawer("SYS:Skins/Default", screen.shadowsize, screen.shadowsize, screen.shadowsize,
                               screen.shadowsize))
    screen.skindrawer = "SYS:Skins/Default";
  host::desktop d;
  if (!host::opendesktop(screen, d)) {
    std::fprintf(stderr, "Kestrel: the desktop screen did not open\n");
    rc = 1;
  } else {
    std::printf("Kestrel desktop: screen %dx%d%s, %zu windows, %zu of other programs on %zu more screens\n",
                d.screen->Width, d.screen->Height, d.screen->Compositing ? ", compositing" : "", d.windows.size(),
                d.foreign ? d.foreign->windows().size() : size_t(0), d.foreign ? d.foreign->screens().size() : size_t(0));
    auto bar = host::startscreenbar();
    if (bar && previewon) {
      bar->usenumber(CFG_PREVIEW, 1);  // until the next start, as the settings' Use does
      std::printf("Kestrel desktop: grabs open in the editor first (the editable preview is on)\n");
    }
    auto mui = host::startmuidemo(d.screen->Width * 2 / 3, d.screen->Height / 8);
    auto prefs = host::startprefs(bar.get(), prefsatstart);
    auto canvas = canvasatstart ? host::startcanvasview(d.screen) : nullptr;
    d.serve = [&bar, &mui, &prefs, &canvas] {
      if (bar) bar->inputround();
      if (prefs) prefs->inputround();
      if (mui) mui->inputround();
      if (canvas) canvas->inputround();
    };
    if (!grabmode.empty()) {
      rc = host::runheadlessgrab(d.screen, grabmode, grabout);
    } else {
      bool live = !headless && host::runliveview(d, seconds, windowshot, openurls);
      if (!headless && !live) std::printf("Kestrel desktop: no display, running headless\n");
      if (!live) {
        if (platform::savescreenpng(d.screen, png.c_str())) {
          std::printf("Kestrel desktop: wrote %s\n", png.c_str());
        } else {
          std::fprintf(stderr, "Kestrel: could not write %s\n", png.c_str());
          rc = 1;
        }
      }
    }
    d.serve = nullptr;
    canvas.reset();
    mui.reset();
    prefs.reset();
    bar.reset();  // the bar goes before the module and the screen
    host::closedesktop(d);
  }
  FindTask(nullptr)->tc_Node.ln_Name = nullptr;
  platform::shutdown();
  return rc;
}
