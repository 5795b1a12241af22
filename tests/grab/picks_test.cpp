// Window picks, the rectangle's magnifier, re-grabs, cancelling, and targets that change while a
// grab runs.
#include <algorithm>
#include <atomic>
#include <map>

#include "grab/magnifier.h"
#include "grabfixture.h"
#include "platform/dos/dos.h"
#include "platform/exec/serial.h"

using namespace grabtest;

namespace {

// BACK equals the backdrop colour that openscreen sets, so a pixel of this colour is bare screen.
constexpr ULONG RED = 0xFFFF0000, BLUE = 0xFF0000FF, BACK = 0xFF000080;

class picks : public grabbing {
 protected:
  void desktop(bool compositing = true, LONG width = 320, LONG height = 200) {
    openscreen(compositing, width, height);
    a = openbox(screen, 20, 30, 60, 40, RED, 0xFFFFFFFF, 0, "Window A");
    c = openbox(screen, 100, 120, 50, 30, BLUE, 0xFFFFFFFF, 0, "Window C");
  }
  void TearDown() override {
    for (Window* w : {c, a})
      if (w && w->Open) CloseWindow(w);
    // Windows a test opened beyond the two standard ones are listed in extra, so that they too are
    // closed before the screen.
    for (Window* w : extra)
      if (w->Open) CloseWindow(w);
    if (screen && screen->Open) CloseScreen(screen);
    grabbing::TearDown();
  }
  void forget() {
    std::lock_guard<std::mutex> l(recorded().lock);
    recorded().saves.clear();
    recorded().reports.clear();
  }
  // The open marker windows (translucent tool windows) on the screen.
  int markers() {
    int n = 0;
    // The grab process opens and closes windows on this screen while the test runs, so the window
    // list is walked only under the lock.
    ULONG key = LockIBase(0);
    for (Window* w = screen->FirstWindow; w; w = w->NextWindow)
      if (w->ToolWindow && (w->Opacity >> 24) == 0x80) n++;
    UnlockIBase(key);
    return n;
  }
  // Tells the lens from the markers by its alpha shape. The pointer is good only while the grab
  // that opened the window is running.
  Window* lens() {
    ULONG key = LockIBase(0);
    Window* found = nullptr;
    for (Window* w = screen->FirstWindow; w; w = w->NextWindow)
      if (w->ToolWindow && w->ShapeByAlpha) found = w;
    UnlockIBase(key);
    return found;
  }
  // The lens's position, read under the intuition lock ({-1, -1} without a lens).
  std::pair<LONG, LONG> lensat() {
    // lens() takes the same lock again inside this one, which relies on the lock nesting. Holding
    // it here keeps the window in place between finding it and reading its edges.
    ULONG key = LockIBase(0);
    Window* l = lens();
    std::pair<LONG, LONG> at = l ? std::pair<LONG, LONG>{l->LeftEdge, l->TopEdge} : std::pair<LONG, LONG>{-1, -1};
    UnlockIBase(key);
    return at;
  }
  // Reading empties the port, so a second call sees only rectangles sent since the first. If
  // several were sent the last one wins, and an empty vector means there was none.
  std::vector<LONG> lastrect() {
    std::vector<LONG> r;
    while (Message* m = GetMsg(port)) {
      if (statusmessagecommand(m, channel) == STATUS_LASTRECT) {
        auto* sm = reinterpret_cast<statusmessage*>(m);
        r.assign(sm->body.rect, sm->body.rect + 4);
      }
      freestatusmessage(m);
    }
    return r;
  }
  static ULONG at(const savedgrab& s, LONG x, LONG y) { return s.pixels[size_t(y) * size_t(s.width) + size_t(x)]; }
  Window* a = nullptr;
  Window* c = nullptr;
  std::vector<Window*> extra;
};

TEST_F(picks, ShiftPickGrabsTheScreenAcrossThePickedWindowsAfterAnUnpick) {
  desktop();
  Process* p = start(screen, newjob(GRABMODE_WINDOWS));
  ASSERT_TRUE(waitforinput(screen));
  // Shift has to be down before the first click, since a plain click on a window ends the pick
  // with that window alone.
  platform::presskey(RAWKEY_LSHIFT);
  platform::click(30, 40);    // A
  platform::click(110, 130);  // C
  platform::click(250, 20);   // background: no window, the pick goes on
  // The clicks are handled in the grab process, so the test waits for the markers to show each
  // result before it goes on. Two markers also prove that the background click added none.
  ASSERT_TRUE(waituntil([&] { return markers() == 2; }));
  platform::click(110, 130);  // C again: un-picked
  ASSERT_TRUE(waituntil([&] { return markers() == 1; }));
  platform::click(110, 130);  // and picked again
  ASSERT_TRUE(waituntil([&] { return markers() == 2; }));
  platform::releasekey(RAWKEY_LSHIFT);  // a raw key without Shift ends the pick
  finish(p);
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  const savedgrab& s = got[0];
  EXPECT_EQ(s.x, 20);
  EXPECT_EQ(s.y, 30);
  // From A's left edge at 20 to 150 is 130, and from its top at 30 to 150 is 120.
  EXPECT_EQ(s.width, 130);   // to C's right edge at 150
  EXPECT_EQ(s.height, 120);  // to C's bottom edge at 150
  EXPECT_EQ(s.pixels, shown(screen, 20, 30, 130, 120)) << "everything between the windows too";
  // A stays first in the list although C was dropped and picked again, and the title comes from A.
  // Two windows with four numbers each make the eight region values checked next.
  EXPECT_STREQ(s.job.windowtitle, "Window A");
  EXPECT_EQ(s.regions.size(), 8u);
  auto r = reports();
  // The background click is reported at once and comes first; the finished grab adds its own
  // report after it.
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].text, "No window selected!");
  EXPECT_EQ(markers(), 0);
}

TEST_F(picks, CtrlPickRendersOnlyThePickedWindows) {
  desktop();
  Process* p = start(screen, newjob(GRABMODE_WINDOWS));
  ASSERT_TRUE(waitforinput(screen));
  platform::presskey(RAWKEY_CONTROL);
  platform::click(30, 40);
  platform::click(110, 130);
  ASSERT_TRUE(waituntil([&] { return markers() == 2; }));
  platform::releasekey(RAWKEY_CONTROL);
  finish(p);
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  const savedgrab& s = got[0];
  EXPECT_TRUE(s.alphavalid);
  EXPECT_EQ(s.width, 130);
  // The canvas starts at A's corner (20, 30), so (5, 5) is screen pixel (25, 35) in A and (85, 95)
  // is (105, 125) in C. The last probe is (140, 35), where there is no window.
  EXPECT_EQ(at(s, 5, 5), RED);
  EXPECT_EQ(at(s, 85, 95), BLUE);
  EXPECT_EQ(at(s, 120, 5) >> 24, 0u) << "between the windows: transparent";
}

TEST_F(picks, AWindowClosedDuringThePickIsDropped) {
  desktop();
  Process* p = start(screen, newjob(GRABMODE_WINDOWS));
  ASSERT_TRUE(waitforinput(screen));
  platform::presskey(RAWKEY_CONTROL);
  platform::click(30, 40);
  platform::click(110, 130);
  ASSERT_TRUE(waituntil([&] { return markers() == 2; }));
  // A closes while it is picked and marked. The release that follows ends the pick, and the grab
  // has to leave A out before it works out its box.
  CloseWindow(a);
  platform::releasekey(RAWKEY_CONTROL);
  finish(p);
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 0 + 0) << "the box is the canvas";
  // C alone measures 50 x 30. With A still counted, the width would be 130 as in the test above.
  EXPECT_EQ(got[0].width, 50) << "only C is left";
  EXPECT_EQ(got[0].height, 30);
  EXPECT_EQ(at(got[0], 10, 10), BLUE);
}

TEST_F(picks, ReleasingTheMultiPickWithNothingPickedCancels) {
  desktop();
  rungrab(screen, newjob(GRABMODE_WINDOWS), [] {
    platform::presskey(RAWKEY_LSHIFT);
    platform::releasekey(RAWKEY_LSHIFT);
  });
  // Unlike a click on the background, letting go with an empty pick gives no message either.
  EXPECT_TRUE(saves().empty());
  EXPECT_TRUE(reports().empty());
}

// Esc, "f", the right button and Ctrl-C end every selection without a grab or a message; the
// rectangle also while dragging, and an aborted countdown leaves only its debug line.
TEST_F(picks, CancellingAtEveryStage) {
  desktop();
  struct way {
    const char* name;
    std::function<void(Process*)> act;
  } ways[] = {
      {"Esc", [](Process*) { platform::typekey(RAWKEY_ESC); }},
      {"f", [](Process*) { platform::typechar('f'); }},
      {"right button", [](Process*) { platform::click(60, 60, IECODE_RBUTTON); }},
      {"Ctrl-C", [](Process* p) { Signal(&p->pr_Task, SIGBREAKF_CTRL_C); }},
  };
  WORD selecting[] = {GRABMODE_WINDOWS, GRABMODE_RECTANGLE, GRABMODE_WINDOWRECT, GRABMODE_FREEHAND,
                      GRABMODE_ELLIPSE, GRABMODE_POLYGON};
  for (WORD mode : selecting) {
    for (const way& w : ways) {
      // Each of the six modes is cancelled in four ways, before and during a selection, which
      // makes 48 runs on one desktop. Each run therefore has to leave no marker, report or held
      // button behind.
      for (bool midway : {false, true}) {
        SCOPED_TRACE(std::string(w.name) + " in mode " + std::to_string(mode) + (midway ? ", midway" : ""));
        Process* p = start(screen, newjob(mode));
        ASSERT_TRUE(waitforinput(screen));
        if (midway) {  // a drag, outline or first corner under way
          platform::movepointer(60, 60);
          platform::pressbutton(IECODE_LBUTTON);
          platform::movepointer(70, 65);
          // A polygon corner is a whole click, so its button goes up again. In the other modes the
          // button stays down, because letting go could complete the selection before the cancel
          // arrives.
          if (mode == GRABMODE_POLYGON) platform::releasebutton(IECODE_LBUTTON);
        }
        w.act(p);
        finish(p);
        // Released only after the process has ended, so it cannot count as the end of a drag, and
        // the next run starts with the button up.
        if (midway && mode != GRABMODE_POLYGON) platform::releasebutton(IECODE_LBUTTON);
        // For a polygon the right button means finish, not cancel. Nothing is saved here because a
        // single corner makes no shape.
        if (mode == GRABMODE_POLYGON && midway && std::string(w.name) == "right button") {
          EXPECT_TRUE(saves().empty()) << "one corner is too few";
        } else {
          EXPECT_TRUE(saves().empty());
        }
        EXPECT_TRUE(reports().empty());
        EXPECT_EQ(markers(), 0);
        forget();
      }
    }
  }
  recorded().countdown = [](const grabjob*) { return LONG(COUNTDOWN_ABORTED); };
  // Emptied first, so that the line found below can only come from this run.
  platform::clearserial();
  rungrab(screen, newjob(GRABMODE_SCREEN), nullptr, false);
  EXPECT_TRUE(saves().empty());
  EXPECT_NE(platform::serialtext().find("CORVID: User Aborted!\n"), std::string::npos);
  EXPECT_TRUE(reports().empty());
}

TEST_F(picks, RectangleIsSentToTheBarAndGrabbedAgain) {
  desktop();
  // This job has no last rectangle filled in, so the first re-grab has to be refused with an
  // error.
  grabjob job = newjob(GRABMODE_REGRAB);
  rungrab(screen, job, nullptr, false);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].text, "No rectangle specified!");
  EXPECT_EQ(reports()[0].kind, GRABREPORT_ERROR);
  forget();

  rungrab(screen, newjob(GRABMODE_RECTANGLE), [] {
    platform::movepointer(100, 100);
    platform::pressbutton(IECODE_LBUTTON);
    platform::movepointer(50, 80);
    platform::releasebutton(IECODE_LBUTTON);
  });
  auto r = lastrect();
  ASSERT_EQ(r, (std::vector<LONG>{50, 80, 51, 21}));
  // The test plays the bar's part: it takes the rectangle from the status message and puts it into
  // the next job.
  job.lastrectx = r[0], job.lastrecty = r[1], job.lastrectwidth = r[2], job.lastrectheight = r[3];
  forget();
  rungrab(screen, job, nullptr, false);
  auto got = saves();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].pixels, shown(screen, 50, 80, 51, 21));

  // A rectangle from a larger screen: what lies on this one; nothing on it: no rectangle.
  struct row {
    LONG x, y, w, h;
    bool grabbed;
    LONG gw, gh;
  } rows[] = {{300, 150, 100, 100, true, 20, 50}, {400, 300, 10, 10, false, 0, 0}};
  // On the 320 x 200 screen the first row keeps 320 - 300 = 20 columns and 200 - 150 = 50 rows.
  // The second begins beyond both edges, so nothing is left and it is treated like a missing
  // rectangle.
  for (const row& rr : rows) {
    forget();
    job.lastrectx = rr.x, job.lastrecty = rr.y, job.lastrectwidth = rr.w, job.lastrectheight = rr.h;
    rungrab(screen, job, nullptr, false);
    if (rr.grabbed) {
      ASSERT_EQ(saves().size(), 1u);
      EXPECT_EQ(saves()[0].width, rr.gw);
      EXPECT_EQ(saves()[0].height, rr.gh);
    } else {
      EXPECT_TRUE(saves().empty());
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_EQ(reports()[0].text, "No rectangle specified!");
    }
  }
}

TEST_F(picks, AClickWithoutDraggingIsOnePixelAndTheRightButtonSendsNothing) {
  desktop();
  // Press and release at one point still count both end pixels, so the result is 1 x 1 and not an
  // empty box.
  rungrab(screen, newjob(GRABMODE_RECTANGLE), [] { platform::click(33, 44); });
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves()[0].width, 1);
  EXPECT_EQ(lastrect(), (std::vector<LONG>{33, 44, 1, 1}));
  forget();
  rungrab(screen, newjob(GRABMODE_RECTANGLE), [] {
    platform::movepointer(100, 100);
    platform::pressbutton(IECODE_LBUTTON);
    platform::movepointer(50, 80);
    // The right click comes while the left button is down, and the left release after it must not
    // revive the drag.
    platform::click(50, 80, IECODE_RBUTTON);
    platform::releasebutton(IECODE_LBUTTON);
  });
  EXPECT_TRUE(saves().empty());
  // The lastrect() call above emptied the port, so a message found here could come only from the
  // cancelled drag.
  EXPECT_TRUE(lastrect().empty());
}

TEST_F(picks, WindowRectangleOfAWindowPartlyOffTheScreenIsClipped) {
  desktop();
  extra.push_back(openbox(screen, 280, 170, 80, 60, RED));
  rungrab(screen, newjob(GRABMODE_WINDOWRECT), [] { platform::click(300, 190); });
  ASSERT_EQ(saves().size(), 1u);
  // The window covers columns 280 to 359 and rows 170 to 229, of which 40 columns and 30 rows are
  // on the screen. The bar is sent this clipped box too.
  EXPECT_EQ(saves()[0].x, 280);
  EXPECT_EQ(saves()[0].width, 40);
  EXPECT_EQ(saves()[0].height, 30);
  EXPECT_EQ(lastrect(), (std::vector<LONG>{280, 170, 40, 30}));
}

TEST_F(picks, MagnifierLensFlipsAtTheEdgesAndShowsSixteenfoldPixels) {
  // The lens measures 192 pixels each way, so a screen 200 high would leave it hardly any room to
  // flip.
  desktop(true, 800, 600);
  extra.push_back(openbox(screen, 700, 100, 6, 6, RED));
  grabjob job = newjob(GRABMODE_RECTANGLE);
  job.magnifier = TRUE;
  Process* p = start(screen, job);
  ASSERT_TRUE(waitforinput(screen));
  ASSERT_NE(lens(), nullptr);
  struct step {
    LONG x, y, lensx, lensy;
  } steps[] = {
      {700, 100, 508, 100},  // near the right edge: to the left of the pointer
      {300, 300, 108, 300},  // stays left until within 192 pixels of the left edge
      {100, 300, 100, 300},  // flips back to the right
      {100, 500, 100, 308},  // near the bottom: above
      {100, 595, 100, 403},
  };
  // The order matters, because the lens keeps its side until it no longer fits. At x = 300 it
  // would fit on the right again, since 300 + 192 is below 800, yet it stays left at 300 - 192 =
  // 108. At y = 500 the sum is 692, past 600, so it goes above to 308.
  for (const step& s : steps) {
    platform::movepointer(s.x, s.y);
    ASSERT_TRUE(waituntil([&] { return lensat() == std::pair<LONG, LONG>{s.lensx, s.lensy}; }))
        << s.x << "," << s.y << ": lens at " << lensat().first << "," << lensat().second;
  }
  // Back at the red square's corner: the centre of the lens is the pointer's pixel, 16 times.
  platform::movepointer(700, 100);
  Window* l = lens();
  // Captures l by reference, so the same helper reads the second grab's lens once l is set to it.
  // The alpha byte is masked off to compare colours alone.
  auto rgb = [&](LONG x, LONG y) { return ReadRGBPixel(l->RPort, x, y) & 0x00FFFFFFu; };
  // Waits for the picture to be redrawn after the move. This spot is zoomed (112, 112), source
  // pixel 7, which is still in the red square of 6 x 6.
  ASSERT_TRUE(waituntil([&] { return rgb(104, 104) == (RED & 0xFFFFFF); }));
  EXPECT_EQ(rgb(96, 96), RED & 0xFFFFFF) << "the pointer's own pixel";
  EXPECT_EQ(rgb(111, 111), RED & 0xFFFFFF) << "zoomed (119, 119): source pixel 7, screen x + 1";
  EXPECT_EQ(rgb(70, 70), BACK & 0xFFFFFF) << "zoomed (78, 78): source pixel 4, screen x - 2";
  EXPECT_EQ(ReadRGBPixel(l->RPort, 2, 2) >> 24, 0u) << "outside the disc: transparent";
  platform::typekey(RAWKEY_ESC);
  finish(p);
  EXPECT_EQ(lens(), nullptr);
  // At the very corner the lens stays on the screen and the source outside it shows black.
  p = start(screen, job);
  ASSERT_TRUE(waitforinput(screen));
  platform::movepointer(799, 599);
  ASSERT_TRUE(waituntil([&] { return lensat() == std::pair<LONG, LONG>{607, 407}; }));
  l = lens();
  // Zoomed (128, 128) is source pixel 8, two past the pointer: (801, 601) is off the 800 x 600
  // screen.
  ASSERT_TRUE(waituntil([&] { return rgb(120, 120) == 0; }));
  platform::typekey(RAWKEY_ESC);
  finish(p);
}

TEST_F(picks, DiscMaskEdgeAndInside) {
  // The fill pattern is neither 0 nor a possible mask value here, so a pixel that was never
  // written can be told from one that was cleared.
  std::vector<ULONG> buf(size_t(21) * 21, 0x12345678u);
  discmask(buf.data(), 20, 20, 21 * 4, 10, 10, 5, 0.5, 1.0);
  auto px = [&](LONG x, LONG y) { return buf[size_t(y) * 21 + x]; };
  EXPECT_EQ(px(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(px(14, 10), 0xFFFFFFFFu) << "within the inner radius";
  // The factor copies 128 into all four bytes, giving 0x80808080. At distance 4 the mask is full
  // and at distance 6 it is zero.
  EXPECT_EQ(px(15, 10), 128u * 0x01010101u) << "on the radius: 127.5 rounded away from zero";
  EXPECT_EQ(px(16, 10), 0u) << "beyond the outer radius";
  EXPECT_EQ(px(17, 10), 0x12345678u) << "outside the disc's box: untouched";
  EXPECT_EQ(px(0, 0), 0x12345678u) << "outside the disc's box: untouched";
}

// ---- targets that change while a grab runs ---------------------------------------------------

TEST_F(picks, TargetsThatCloseOrMoveDuringTheCountdown) {
  desktop();
  struct row {
    const char* what;
    WORD mode;
    bool windowtarget;
    std::function<void()> during;
    const char* report;  // NULL: grabbed
  } rows[] = {
      {"window closes", GRABMODE_THISWINDOW, true, [this] { CloseWindow(a); }, "Window is gone!"},
      {"screen closes", GRABMODE_SCREEN, false,
       [this] {
         CloseWindow(a);
         CloseWindow(c);
         CloseScreen(screen);
       },
       "Screen is gone!"},
      {"window moves", GRABMODE_THISWINDOW, true, [this] { MoveWindow(a, 100, 20); }, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Reopens what the row before has closed: the whole desktop if the screen went, or A alone in
    // the next line.
    if (!screen || !screen->Open) desktop();
    if (!a || !a->Open) a = openbox(screen, 20, 30, 60, 40, RED, 0xFFFFFFFF, 0, "Window A");
    forget();
    // The countdown double runs after the target is known and before the pixels are taken, which
    // is where the change has to happen. It refers to the current row, so it is removed once the
    // grab has ended.
    recorded().countdown = [&r](const grabjob*) {
      r.during();
      return LONG(COUNTDOWN_GRAB);
    };
    rungrab(r.windowtarget ? static_cast<APTR>(a) : screen, newjob(r.mode), nullptr, false);
    recorded().countdown = nullptr;
    if (r.report) {
      EXPECT_TRUE(saves().empty());
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_EQ(reports()[0].text, r.report);
    } else {
      ASSERT_EQ(saves().size(), 1u);
      EXPECT_EQ(saves()[0].width, 60);
      // The window is grabbed where it now stands and still gives its own 60 pixels in red, while
      // the region keeps the old left edge of 20.
      EXPECT_EQ(at(saves()[0], 0, 0), RED);
      EXPECT_EQ(saves()[0].regions[0], 20) << "the region was recorded before the move";
    }
  }
}

TEST_F(picks, PickedWindowClosedDuringTheCountdown) {
  desktop();
  recorded().countdown = [this](const grabjob*) {
    CloseWindow(a);
    return LONG(COUNTDOWN_GRAB);
  };
  // Here the window comes from a click and is not passed in as the target, so the picked one has
  // to be checked again after the countdown as well.
  rungrab(screen, newjob(GRABMODE_WINDOWS), [] { platform::click(30, 40); });
  EXPECT_TRUE(saves().empty());
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].text, "Window is gone!");
}

// A new window at the address of the one being grabbed is not the grabbed window.
TEST_F(picks, ANewWindowAtTheClosedOnesAddressIsNotGrabbed) {
  desktop();
  // Windows come and go until closed ones are let go and their memory is taken again at once.
  for (size_t i = 0; i <= platform::quarantinedobjects() + 100; i++) CloseWindow(openbox(screen, 20, 30, 60, 40, RED));
  Window* target = openbox(screen, 20, 30, 60, 40, RED);
  // The two flags pass control between the processes: counting says that the countdown has been
  // reached, go lets it return.
  std::atomic<bool> counting{false}, go{false};
  recorded().countdown = [&](const grabjob*) {
    counting = true;
    while (!go) platform::waitfor(10000, 0);
    return LONG(COUNTDOWN_GRAB);
  };
  Process* p = start(target, newjob(GRABMODE_THISWINDOW));
  ASSERT_TRUE(waituntil([&] { return counting.load(); }));
  // While the grab counts down, the window closes and others come and go until one takes its
  // memory (the closed ones are kept for a while, so it takes a few thousand).
  CloseWindow(target);
  bool reused = false;
  for (int i = 0; i < 20000 && !reused; i++) {
    Window* w = openbox(screen, 20, 30, 60, 40, RED);
    // The window that got the old address stays open, so the grab finds a live window there and
    // can't rely on the pointer alone.
    if (w == target) reused = true;
    else CloseWindow(w);
  }
  go = true;
  finish(p);
  recorded().countdown = nullptr;
  // Listed before the skip below, which leaves the test, so that TearDown closes the window either
  // way.
  if (reused) extra.push_back(target);
  // Getting the same address back depends on the allocator, so without it the case was not tested
  // and is skipped, not failed.
  if (!reused) GTEST_SKIP() << "the allocator never gave the address back";
  EXPECT_TRUE(saves().empty());
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].text, "Window is gone!");
}

TEST_F(picks, MissingCanvasAndMaskMemoryIsReported) {
  desktop();
  struct row {
    const char* what;
    WORD mode;
    const char* point;
    std::function<void()> drive;
  } rows[] = {
      {"window canvas", GRABMODE_WINDOWS, "AllocBitMap", [] { platform::click(30, 40); }},
      {"ellipse mask bitmap", GRABMODE_ELLIPSE, "AllocBitMap", [] { drag(60, 60, {{70, 66}}); }},
      {"freehand pixels", GRABMODE_FREEHAND, "AllocPooled", [] { drag(40, 40, {{60, 40}, {60, 60}}); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    forget();
    Process* p = start(screen, newjob(r.mode));
    ASSERT_TRUE(waitforinput(screen));
    // The fault starts only once the grab holds the input, so the selection itself opens normally.
    // From then on each call at that point fails, and a second attempt gets no memory either.
    platform::failfrom(r.point, 1);
    r.drive();
    finish(p);
    // Allocation works again before the results are read and the next row starts its grab.
    platform::clearfaults();
    EXPECT_TRUE(saves().empty());
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports().back().text, "Out of GFX Memory!");
  }
}

}  // namespace
