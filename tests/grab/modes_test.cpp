// Every grab mode end to end: the grab process, its selection windows driven by injected input,
// and what it hands to the save step.
#include <algorithm>
#include <cstring>

#include "grab/grabshape.h"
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
    // Windows close before their screen, and the Open test skips those that a test has already
    // closed.
    for (Window* w : {c, b, a})
      if (w && w->Open) CloseWindow(w);
    a = b = c = nullptr;
    if (screen && screen->Open) CloseScreen(screen);
    screen = nullptr;
  }
  // Clears only the results. A countdown or save result that a test has set stays in force until
  // it is changed.
  void forget() {
    std::lock_guard<std::mutex> l(recorded().lock);
    recorded().saves.clear();
    recorded().reports.clear();
  }
  void TearDown() override {
    closedesktop();
    grabbing::TearDown();
  }
  // Pixels lie row by row without padding: in a grab 62 wide, (50, 10) is element 10 * 62 + 50 =
  // 670. Nothing checks the range, so a test asserts that a grab was saved before it looks here.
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


struct moderow {
  const char* name;
  WORD mode;
  bool thewindow;                  // the target is window B instead of the screen
  bool input;                      // the mode takes the screen's input
  std::function<void()> drive;
  LONG x, y, width, height;        // the box handed to the save step
  bool fromscreen;                 // its pixels are what the screen shows there
};

// Rectangles count both end pixels: 100 down to 50 is 51 wide, 100 down to 80 is 21 high. Masked
// outlines get one more column and row, so the freehand span 40 to 80 gives 42. The ellipse is
// centred on the press: with dx 10 and dy 5 it is 29 x 15, so it starts at 160 - 14 = 146 and 100
// - 7 = 93.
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
         // The three corners span 40 to 100 both ways, 61 pixels plus the mask's extra one, hence
         // 62. The right click at (101, 101) only ends the outline; as a corner it would make the
         // box larger.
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
      // Set for every mode, though only the re-grab row expects this box; the other rows show that
      // it does not leak into their result.
      job.lastrectx = 10, job.lastrecty = 10, job.lastrectwidth = 30, job.lastrectheight = 20;
      bool needs = row.mode == GRABMODE_WINDOWS || row.mode == GRABMODE_THISWINDOW;
      bool refused = needs && !compositing;
      // A refused grab ends without taking the screen's input, so waiting for the input or driving
      // a selection would make the test fail or act on nothing.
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
        // Position and screen pixels are compared only for boxes cut straight from the screen. The
        // window modes render into a canvas of their own, and the shape modes mask their pixels.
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
      // Results and status messages are dropped before the next row, otherwise the check for
      // exactly one save would count this row's as well.
      forget();
      while (Message* m = GetMsg(port)) freestatusmessage(m);
      closedesktop();
    }
  }
}


// ---- pixels of the composited and masked modes ----------------------------------------------------

TEST_F(modes, CompositedWindowIsOpaqueAloneAndTranslucentWindowsKeepTheirColour) {
  desktop(true);
  rungrab(b, newjob(GRABMODE_THISWINDOW), nullptr, false);
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  const savedgrab& s = got[0];
  EXPECT_TRUE(s.alphavalid);
  EXPECT_STREQ(s.job.windowtitle, "Window B");
  // Only B is drawn (nothing of the background behind it), and its own rectangle is opaque.
  for (ULONG p : s.pixels) {
    // Window B has opacity 0x80, yet the alpha expected over its own rectangle is 255.
    EXPECT_EQ(p >> 24, 0xFFu);
    // The mask keeps red and blue. Pure green has neither, so any rest would be the dark blue
    // background showing through.
    EXPECT_EQ(p & 0x00FF00FFu, 0u) << std::hex << p;
    // Blending at half opacity may dim green from 255 to about 127, which is the lowest value
    // accepted.
    EXPECT_GE((p >> 8) & 0xFF, 0x7Fu) << std::hex << p;
  }
}

TEST_F(modes, FillBackgroundPaintsOutsideTheShape) {
  desktop(true);
  for (bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "fill" : "transparent");
    forget();
    grabjob job = newjob(GRABMODE_ELLIPSE);
    job.fillbackground = fill;
    job.fillcolour = LONG(0xFF000000);
    rungrab(screen, job, [] { drag(50, 50, {{60, 55}}); });
    auto got = saves();
    ASSERT_EQ(got.size(), 1u);
    const savedgrab& s = got[0];
    EXPECT_TRUE(s.alphavalid && s.sourceispixels);
    auto under = shown(screen, s.x, s.y, s.width, s.height);
    // The box is 29 x 15, so integer division gives (14, 7), the exact middle and the pixel where
    // the drag began. The corner (0, 0) lies outside the ellipse.
    LONG cx = s.width / 2, cy = s.height / 2;
    EXPECT_EQ(at(s, cx, cy), under[size_t(cy) * s.width + cx]) << "inside: the screen's pixel, opaque";
    ULONG corner = at(s, 0, 0);
    if (fill) EXPECT_EQ(corner, 0xFF000000u);
    else EXPECT_EQ(corner >> 24, 0u);
  }
}

TEST_F(modes, FreehandAndPolygonMasks) {
  desktop(true);
  // A triangle (40,40) (100,40) (100,100): inside lies above its diagonal.
  for (WORD mode : {GRABMODE_FREEHAND, GRABMODE_POLYGON}) {
    SCOPED_TRACE(mode == GRABMODE_FREEHAND ? "freehand" : "polygon");
    forget();
    std::function<void()> drive;
    if (mode == GRABMODE_FREEHAND) {
      drive = [] { drag(40, 40, {{100, 40}, {100, 100}}); };
    } else {
      drive = [] {
        platform::click(40, 40);
        platform::click(100, 40);
        platform::click(100, 100);
        platform::click(41, 41);  // within 2 pixels of the first corner: closed, no point added
      };
    }
    rungrab(screen, newjob(mode), drive);
    auto got = saves();
    ASSERT_EQ(got.size(), 1u);
    const savedgrab& s = got[0];
    EXPECT_EQ(s.x, 40);
    EXPECT_EQ(s.y, 40);
    EXPECT_EQ(s.width, 62);
    EXPECT_EQ(s.height, 62);
    // With the box at (40, 40), this is screen pixel (90, 50), above the diagonal. The next check
    // mirrors it to (50, 90), below the diagonal.
    EXPECT_EQ(at(s, 50, 10) >> 24, 0xFFu) << "inside";
    EXPECT_EQ(at(s, 10, 50) >> 24, 0u) << "outside";
    EXPECT_EQ(at(s, 61, 61) >> 24, 0u) << "the extra column and row";
    // A region node adds four numbers, so this is a single region. Its width of 61 counts columns
    // 40 to 100, without the extra column that makes the mask 62 wide.
    ASSERT_EQ(s.regions.size(), 4u);
    EXPECT_EQ(s.regions[2], 61);  // region: the points' box
  }
}

TEST_F(modes, ShapesThatAreTooSmallGrabNothing) {
  desktop(true);
  struct row {
    const char* what;
    WORD mode;
    std::function<void()> drive;
  } rows[] = {
      {"freehand press and release", GRABMODE_FREEHAND, [] { platform::click(60, 60); }},
      {"polygon closed at its second click", GRABMODE_POLYGON,
       [] {
         platform::click(60, 60);
         // Only 1 and 2 pixels away from the first corner, so this click closes the outline while
         // it has just one corner.
         platform::click(61, 62);
       }},
      {"ellipse without a move", GRABMODE_ELLIPSE, [] { platform::click(60, 60); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    rungrab(screen, newjob(r.mode), r.drive);
    EXPECT_TRUE(saves().empty());
    EXPECT_TRUE(reports().empty());
  }
}

TEST_F(modes, PolygonFinishedWithTheRightButtonClosesBackToTheFirstCorner) {
  desktop(true);
  rungrab(screen, newjob(GRABMODE_POLYGON), [] {
    platform::click(40, 40);
    platform::click(100, 40);
    platform::click(100, 100);
    platform::click(70, 70, IECODE_RBUTTON);  // the right button adds no corner
  });
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].width, 62);
  // Screen pixel (95, 45) lies inside the triangle, and (45, 95) below lies across its diagonal. A
  // closing edge that did not return to the first corner would change this mask.
  EXPECT_EQ(at(got[0], 55, 5) >> 24, 0xFFu);
  EXPECT_EQ(at(got[0], 5, 55) >> 24, 0u);
}

TEST_F(modes, EllipseAndCircleSizes) {
  // A plain ellipse takes each side from its own distance, a circle takes both from the diagonal,
  // and an even result grows by one so that there is a middle pixel. For {0, 7} the width is 0,
  // made 1, and the height is trunc(19.79) = 19, already odd.
  struct row {
    LONG dx, dy;
    BOOL circle;
    LONG width, height;
  } rows[] = {
      {10, 5, FALSE, 29, 15},   // trunc(sqrt(2 * 20^2)) = 28 -> odd
      {10, 5, TRUE, 23, 23},    // trunc(sqrt(20^2 + 10^2)) = 22 -> odd
      {0, 7, FALSE, 1, 19},
      {3, 4, TRUE, 11, 11},     // 10 -> 11
  };
  for (const row& r : rows) {
    ellipsesize got = drawellipseframe(nullptr, 0, 0, r.dx, r.dy, {0, 0}, r.circle);
    EXPECT_EQ(got.width, r.width) << r.dx << "," << r.dy;
    EXPECT_EQ(got.height, r.height) << r.dx << "," << r.dy;
  }
}

TEST_F(modes, ShiftedEllipseDragIsACircleUntilShiftGoesUp) {
  desktop(true);
  rungrab(screen, newjob(GRABMODE_ELLIPSE), [] {
    platform::movepointer(160, 100);
    platform::pressbutton(IECODE_LBUTTON);
    platform::presskey(RAWKEY_LSHIFT);
    platform::movepointer(170, 105);
    // Shift goes up while the button is still down, so the last move has to be measured without
    // it. Had the circle stuck, both sides would be trunc(sqrt(24^2 + 8^2)) = 25.
    platform::releasekey(RAWKEY_LSHIFT);
    platform::movepointer(172, 104);  // a plain ellipse again: dx 12, dy 4
    platform::releasebutton(IECODE_LBUTTON);
  });
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].width, 33);   // trunc(sqrt(2 * 24^2)) = 33
  EXPECT_EQ(got[0].height, 11);  // trunc(sqrt(2 * 8^2)) = 11
}

TEST_F(modes, ShapeBoxesThatLeaveTheScreenAreClipped) {
  desktop(true);
  // An ellipse around (3, 100): its box starts 11 pixels left of the screen.
  rungrab(screen, newjob(GRABMODE_ELLIPSE), [] { drag(3, 100, {{13, 105}}); });
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  // The full box is 29 wide and starts at 3 - 14 = -11, so 11 columns fall away and 18 stay. The
  // mask has to shift along: the centre moves from column 14 to column 3.
  EXPECT_EQ(got[0].x, 0);
  EXPECT_EQ(got[0].y, 93);
  EXPECT_EQ(got[0].width, 18);
  EXPECT_EQ(got[0].height, 15);
  EXPECT_EQ(at(got[0], 3, 7) >> 24, 0xFFu) << "the centre is still inside";
  EXPECT_EQ(at(got[0], 17, 0) >> 24, 0u);
  forget();
  // A freehand outline along the last column: the mask's extra column lies off the screen.
  rungrab(screen, newjob(GRABMODE_FREEHAND), [] { drag(300, 20, {{319, 20}, {319, 60}, {300, 60}}); });
  got = saves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 300);
  // Columns 300 to 319 are 20 pixels, and the extra one at 320 is cut off. Downwards there is
  // room: rows 20 to 60 are 41, plus one.
  EXPECT_EQ(got[0].width, 20);
  EXPECT_EQ(got[0].height, 42);
}

}  // namespace
