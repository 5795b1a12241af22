// Every grab mode end to end: the grab process, its selection windows driven by injected input,
// and what it hands to the save step.
#include <algorithm>
#include <cstring>

#include "grabfixture.h"
#include "platform/exec/serial.h"

using namespace grabtest;

namespace {

constexpr ULONG RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, BACK = 0xFF000080;

class modes : public grabbing {
 protected:
  // Three windows: A opaque red, B translucent green, C opaque blue.
  void desktop(bool compositing) {
    openscreen(compositing);
    a = openbox(screen, 20, 30, 60, 40, RED, 0xFFFFFFFF, 0, "Window A");
    b = openbox(screen, 150, 60, 80, 50, GREEN, 0x80FFFFFF, 0, "Window B");
    c = openbox(screen, 100, 120, 50, 30, BLUE, 0xFFFFFFFF, 0, "Window C");
  }
  void closedesktop() {
    for (Window* w : {c, b, a})
      if (w && w->Open) CloseWindow(w);
    a = b = c = nullptr;
    if (screen && screen->Open) CloseScreen(screen);
    screen = nullptr;
  }
  void forget() {
    std::lock_guard<std::mutex> l(recorded().lock);
    recorded().saves.clear();
    recorded().reports.clear();
  }
  void TearDown() override {
    closedesktop();
    grabbing::TearDown();
  }
  static ULONG at(const savedgrab& s, LONG x, LONG y) { return s.pixels[size_t(y) * size_t(s.width) + size_t(x)]; }
  // The rectangles the bar was sent.
  std::vector<std::vector<LONG>> lastrects() {
    std::vector<std::vector<LONG>> out;
    while (Message* m = GetMsg(port)) {
      if (statusmessagecommand(m, channel) == STATUS_LASTRECT) {
        auto* sm = reinterpret_cast<statusmessage*>(m);
        out.push_back({sm->body.rect[0], sm->body.rect[1], sm->body.rect[2], sm->body.rect[3]});
      }
      freestatusmessage(m);
    }
    return out;
  }
  Window* a = nullptr;
  Window* b = nullptr;
  Window* c = nullptr;
};

void drag(LONG x0, LONG y0, const std::vector<std::pair<LONG, LONG>>& path) {
  platform::movepointer(x0, y0);
  platform::pressbutton(IECODE_LBUTTON);
  for (auto [x, y] : path) platform::movepointer(x, y);
  platform::releasebutton(IECODE_LBUTTON);
}

struct moderow {
  const char* name;
  WORD mode;
  bool thewindow;                  // the target is window B instead of the screen
  bool input;                      // the mode takes the screen's input
  std::function<void()> drive;
  LONG x, y, width, height;        // the box handed to the save step
  bool fromscreen;                 // its pixels are what the screen shows there
};

std::vector<moderow> moderows() {
  return {
      {"screen", GRABMODE_SCREEN, false, false, nullptr, 0, 0, 320, 200, true},
      {"this screen", GRABMODE_THISSCREEN, false, false, nullptr, 0, 0, 320, 200, true},
      {"rectangle", GRABMODE_RECTANGLE, false, true, [] { drag(100, 100, {{70, 90}, {50, 80}}); }, 50, 80, 51, 21, true},
      {"window rectangle", GRABMODE_WINDOWRECT, false, true, [] { platform::click(30, 40); }, 20, 30, 60, 40, true},
      {"re-grab", GRABMODE_REGRAB, false, false, nullptr, 10, 10, 30, 20, true},
      {"window", GRABMODE_WINDOWS, false, true, [] { platform::click(30, 40); }, 20, 30, 60, 40, false},
      {"this window", GRABMODE_THISWINDOW, true, false, nullptr, 150, 60, 80, 50, false},
      {"freehand", GRABMODE_FREEHAND, false, true, [] { drag(40, 40, {{80, 40}, {80, 80}, {40, 80}}); }, 40, 40, 42,
       42, false},
      {"ellipse", GRABMODE_ELLIPSE, false, true, [] { drag(160, 100, {{165, 102}, {170, 105}}); }, 146, 93, 29, 15,
       false},
      {"polygon", GRABMODE_POLYGON, false, true,
       [] {
         platform::click(40, 40);
         platform::click(100, 40);
         platform::click(100, 100);
         platform::click(101, 101, IECODE_RBUTTON);
       },
       40, 40, 62, 62, false},
  };
}

TEST_F(modes, EachModeHandsTheBoxItShouldToTheSaveStep) {
  for (bool compositing : {true, false}) {
    for (const moderow& row : moderows()) {
      SCOPED_TRACE(std::string(row.name) + (compositing ? ", compositing" : ", plain"));
      desktop(compositing);
      grabjob job = newjob(row.mode);
      job.lastrectx = 10, job.lastrecty = 10, job.lastrectwidth = 30, job.lastrectheight = 20;
      bool needs = row.mode == GRABMODE_WINDOWS || row.mode == GRABMODE_THISWINDOW;
      bool refused = needs && !compositing;
      rungrab(row.thewindow ? static_cast<APTR>(b) : screen, job, refused ? nullptr : row.drive, row.input && !refused);
      auto got = saves();
      if (refused) {
        EXPECT_TRUE(got.empty());
        ASSERT_FALSE(reports().empty());
        EXPECT_EQ(reports().back().text, "This mode requires Compositing to be enabled!");
      } else {
        ASSERT_EQ(got.size(), 1u);
        const savedgrab& s = got[0];
        EXPECT_EQ(s.width, row.width);
        EXPECT_EQ(s.height, row.height);
        if (row.fromscreen) {
          EXPECT_EQ(s.x, row.x);
          EXPECT_EQ(s.y, row.y);
          EXPECT_FALSE(s.alphavalid);
          EXPECT_EQ(s.pixels, shown(screen, row.x, row.y, row.width, row.height));
          EXPECT_STREQ(s.job.screentitle, "Grab Screen");
        }
        ASSERT_FALSE(s.regions.empty());
        ASSERT_FALSE(reports().empty());
        EXPECT_EQ(reports().back().kind, GRABREPORT_SUCCESS);
        EXPECT_EQ(reports().back().text, "Image saved as\n\033b" "RAM:Grab.png\033n\n");
      }
      forget();
      while (Message* m = GetMsg(port)) freestatusmessage(m);
      closedesktop();
    }
  }
}

}  // namespace
