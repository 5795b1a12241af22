// The countdown, the result window and the iris on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "grab/countdown.h"
#include "grab/countdownstate.h"
#include "grab/infowindow.h"
#include "grab/iris.h"
#include "grab/loopticker.h"
#include "grab/statusmessage.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "platform/tinygl/tinygl.h"
#include "platform/intuition/intuition.h"
#include "platform/timer/clock.h"
#include "tests/save/savefixture.h"

using namespace savetest;

namespace {

class shutterwindows : public savefixture {
 protected:
  void SetUp() override {
    savefixture::SetUp();
    port = CreateMsgPort();
    channel = incontext([&] { return statuschannelnew(); });
    statuschannelattach(channel, port);
    grabjobcopytext(job.shuttersample, "PROGDIR:Sounds/shutter.wav");
  }
  void TearDown() override {
    statuschanneldetach(channel);
    drain();
    incontext([&] { statuschannelrelease(channel); });
    DeleteMsgPort(port);
    SetSignal(0, SIGBREAKF_CTRL_C);
    savefixture::TearDown();
  }
  // The commands that reached the bar since the last look.
  std::vector<LONG> drain() {
    std::vector<LONG> out;
    while (Message* m = GetMsg(port)) {
      out.push_back(statusmessagecommand(m, channel));
      freestatusmessage(m);
    }
    return out;
  }
  static double seconds(uint64_t micros) { return double(micros) / 1e6; }
  MsgPort* port = nullptr;
  statuschannel* channel = nullptr;
};

TEST_F(shutterwindows, CountdownTicksOnceASecondThenFiresTheShutter) {
  for (WORD withwindow : {0, 1}) {
    job.delay = 3;
    job.countdownwindow = withwindow;
    const uint64_t start = platform::now();
    EXPECT_EQ(incontext([&] { return countdown(channel, &job); }), COUNTDOWN_GRAB);
    const double took = seconds(platform::now() - start);
    EXPECT_NEAR(took, 3.0 + 0.2, 0.1) << withwindow;  // the count, then 10 ticks for the window to go
    EXPECT_EQ(drain(), (std::vector<LONG>{STATUS_COUNTDOWNTICK, STATUS_COUNTDOWNTICK, STATUS_COUNTDOWNTICK,
                                          STATUS_PLAYSAMPLE}))
        << withwindow;
  }
}

// The count itself, press by press and tick by tick: the numbers shown, the sounds, the end.
TEST_F(shutterwindows, CountdownButtons) {
  struct run {
    std::vector<LONG> shown;  // the number after each second
    int sounds = 0, ticks = 0;
    LONG result = 0, total = 0;
  };
  // presses: (tick index, button) pairs, each pressed just before that tick.
  auto count = [](LONG delay, std::vector<std::pair<int, LONG>> presses) {
    countdownstate c(delay);
    run r;
    for (int t = 0; c.result == 0 && t < 100000; ++t) {
      for (const auto& [at, id] : presses)
        if (at == t) c.press(id);
      if (c.result) break;
      const auto s = c.advance();
      r.ticks++;
      if (s.second) r.shown.push_back(c.left);
      r.sounds += s.sound;
    }
    r.result = c.result;
    r.total = c.total;
    return r;
  };
  const run plain = count(3, {});
  EXPECT_EQ(plain.shown, (std::vector<LONG>{2, 1, 0}));
  EXPECT_EQ(plain.sounds, 3);
  EXPECT_EQ(plain.ticks, 74);  // the first tick is 40 ms after the start, the last 2.96 s
  EXPECT_EQ(plain.result, COUNTDOWN_GRAB);
  // Grab ends the count at the next tick with one last sound.
  const run grab = count(10, {{30, COUNTDOWNID_GRAB}});
  EXPECT_EQ(grab.ticks, 31);
  EXPECT_EQ(grab.shown.back(), 0);
  EXPECT_EQ(grab.sounds, 3);  // the first second, the one at tick 25, the last
  EXPECT_EQ(grab.result, COUNTDOWN_GRAB);
  // +1 twice: two more seconds, two gauge steps of 25 ticks.
  const run plus = count(3, {{10, COUNTDOWNID_PLUSONE}, {20, COUNTDOWNID_PLUSONE}});
  EXPECT_EQ(plus.total, 125);
  EXPECT_EQ(plus.sounds, 5);
  EXPECT_EQ(plus.shown, (std::vector<LONG>{2, 3, 2, 1, 0}));  // the presses showed 3 and 4 at once
  EXPECT_EQ(plus.ticks, 124);
  // Abort and the close request: aborted, no more ticks.
  for (LONG id : {COUNTDOWNID_ABORT, COUNTDOWNID_CLOSE}) {
    const run aborted = count(3, {{5, id}});
    EXPECT_EQ(aborted.result, COUNTDOWN_ABORTED);
    EXPECT_EQ(aborted.ticks, 5);
    EXPECT_EQ(aborted.sounds, 1);
  }
  // An unknown ID changes nothing.
  EXPECT_EQ(count(3, {{5, 77}}).ticks, 74);
}

TEST_F(shutterwindows, NoDelayFiresAtOnceAndCtrlCAborts) {
  job.delay = 0;
  const uint64_t start = platform::now();
  EXPECT_EQ(incontext([&] { return countdown(channel, &job); }), COUNTDOWN_GRAB);
  EXPECT_EQ(platform::now(), start);
  EXPECT_EQ(drain(), std::vector<LONG>{STATUS_PLAYSAMPLE});
  // Ctrl-C: aborted, no shutter, and the signal stays for the caller.
  job.delay = 5;
  SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
  EXPECT_EQ(incontext([&] { return countdown(channel, &job); }), COUNTDOWN_ABORTED);
  EXPECT_TRUE(SetSignal(0, 0) & SIGBREAKF_CTRL_C);
  for (LONG c : drain()) EXPECT_NE(c, STATUS_PLAYSAMPLE);
}

TEST_F(shutterwindows, ResultWindowTimings) {
  struct fadecase {
    WORD errorsonly, time, close;
    LONG kind;
    double seconds;
  };
  const fadecase cases[] = {
      {1, 0, 0, 0, 0.0},         // on errors only: a success is not shown at all
      {1, 0, 0, 1, 1.0},         // but an error is
      {0, 0, 0, 0, 1.0},         // close at once after 1 s
      {0, 9, 0, 0, 60.0},        // index 9 acts as 5: 60 s
      {0, 0, 1, 0, 1.0 + 0.05 * 86},  // fade in steps of 3: 85 steps of 50 ms and the last tick
      {0, 0, 2, 0, 1.0 + 0.05 * 27},  // quickly, steps of 10
  };
  for (const auto& c : cases) {
    job.notifyerrorsonly = c.errorsonly, job.notifytime = c.time, job.notifyclose = c.close;
    const uint64_t start = platform::now();
    incontext([&] { infowindow("Success!", "Image saved as\n\033bRAM:x.png\033n\n", c.kind, &job); });
    EXPECT_NEAR(seconds(platform::now() - start), c.seconds, 0.03) << c.time << " " << c.close;
  }
  // Without a job: 3 s and the slow fade.
  const uint64_t start = platform::now();
  incontext([&] { infowindow("ERROR", "Screen is gone!", 1, nullptr); });
  EXPECT_NEAR(seconds(platform::now() - start), 3.0 + 0.05 * 86, 0.03);
  // Ctrl-C closes it at once and stays pending for the caller.
  SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
  const uint64_t before = platform::now();
  incontext([&] { infowindow("ERROR", "x", 1, nullptr); });
  EXPECT_EQ(platform::now(), before);
  EXPECT_TRUE(SetSignal(0, 0) & SIGBREAKF_CTRL_C);
}

TEST_F(shutterwindows, IrisRunsWithVideoMemoryAndIsSkippedWithout) {
  Screen* front = OpenScreenTags(nullptr, SA_Width, 640, SA_Height, 480, TAG_DONE);
  ASSERT_NE(front, nullptr);
  platform::setfreevideomemory(641 * 481 * 4 * 2);
  EXPECT_TRUE(vmemcheck(640, 480, 32, 1));
  EXPECT_FALSE(vmemcheck(641, 480, 32, 1));
  job.iris = 1;
  // Too little video memory: skipped with one debug line, and the shutter sound plays directly.
  platform::setfreevideomemory(1000);
  platform::clearserial();
  job.delay = 0;
  EXPECT_EQ(incontext([&] { return countdown(channel, &job); }), COUNTDOWN_GRAB);
  EXPECT_EQ(drain(), std::vector<LONG>{STATUS_PLAYSAMPLE});
  EXPECT_EQ(seriallinecount("CORVID: SKIPPING IRIS, not enough vmem!"), 1);
  // Enough: 16 frames in half a second, the sample requested as the copy comes to the front.
  platform::setfreevideomemory(int64_t(1) << 30);
  addgrabregion(&job, 0, 0, 10, 10);  // a corner region
  const uint64_t start = platform::now();
  EXPECT_EQ(incontext([&] { return runiris(channel, job.shuttersample, &job); }), IRIS_RAN);
  EXPECT_NEAR(seconds(platform::now() - start), 0.5, 0.06);
  EXPECT_EQ(drain(), std::vector<LONG>{STATUS_PLAYSAMPLE});
  EXPECT_EQ(platform::intuitionbase()->FirstScreen, front) << "the copy screen is gone";
  freegrabregions(&job);
  // Without a job (the editor's test): the screen's centre.
  EXPECT_EQ(incontext([&] { return runiris(channel, job.shuttersample, nullptr); }), IRIS_RAN);
  drain();
  // Ctrl-C stops it at once and is signalled again.
  SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
  const uint64_t before = platform::now();
  EXPECT_EQ(incontext([&] { return runiris(channel, job.shuttersample, nullptr); }), IRIS_RAN);
  EXPECT_LT(seconds(platform::now() - before), 0.05);
  EXPECT_TRUE(SetSignal(0, 0) & SIGBREAKF_CTRL_C);
  CloseScreen(front);
}

TEST_F(shutterwindows, IrisSplineSampler) {
  // The B-spline sampler: 21 points from the first control point to the last.
  const auto pts = irissplinepoints({{0, 0}, {10, 20}, {20, 0}});
  ASSERT_EQ(pts.size(), size_t(21));
  EXPECT_DOUBLE_EQ(pts.front().x, 0);
  EXPECT_DOUBLE_EQ(pts.back().x, 20);
  EXPECT_NEAR(pts[10].x, 10, 1e-9);
  EXPECT_NEAR(pts[10].y, 10, 1e-9);  // the quadratic's middle: half way to the control point
  EXPECT_EQ(irisknot(3, 2), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(irisknot(5, 2), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
}

// The ring is black from the aperture out to 1.5 R, and covers the whole screen from a corner.
TEST_F(shutterwindows, IrisRingDrawsAndCovers) {
  BitMap* bm = AllocBitMap(100, 100, 32, BMF_CLEAR, nullptr);
  ASSERT_NE(bm, nullptr);
  for (LONG i = 0; i < 100 * 100; ++i) bm->pixels[size_t(i / 100) * bm->stride + size_t(i % 100)] = 0xFFFFFFFF;
  GLContext* ctx = GLInit();
  ASSERT_TRUE(GLAttachBitMap(ctx, bm));
  irisring(bm, {0, 0, 100, 100}, 50, 50, 40, 20, 0xFF000000u, 0xFFDDDDDDu);
  auto at = [&](LONG x, LONG y) { return bm->pixels[size_t(y) * bm->stride + size_t(x)]; };
  EXPECT_EQ(at(50, 50), 0xFFFFFFFFu) << "inside the aperture";
  EXPECT_EQ(at(50, 10), 0xFF000000u) << "in the ring";
  EXPECT_EQ(at(50, 95), 0xFF000000u);
  EXPECT_EQ(at(0, 0), 0xFFFFFFFFu) << "beyond 1.5 R";
  EXPECT_NE(at(50, 70), 0xFFFFFFFFu) << "the aperture's outline";
  GLClose(ctx);
  FreeBitMap(bm);
  // From every corner region of a 1920 x 1080 screen the ring reaches every pixel.
  for (const auto& [cx, cy] : std::vector<std::pair<double, double>>{{5, 5}, {1914, 5}, {5, 1074}, {1914, 1074}}) {
    const double R = irisradius(1920, 1080, cx, cy);
    for (const auto& [px, py] : std::vector<std::pair<double, double>>{{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}})
      EXPECT_LT(std::hypot(px - cx, py - cy), 1.5 * R) << cx << "," << cy;
  }
}

// Without a timer the loops tick on Delay with the same timing.
TEST_F(shutterwindows, WithoutATimerTheLoopsTickOnDelay) {
  platform::failfrom("OpenDevice:timer.device", 1);
  incontext([&] {
    loopticker probe;
    probe.make(0, 40000);
    EXPECT_FALSE(probe.hastimer());
  });
  job.delay = 2;
  job.countdownwindow = 1;
  uint64_t start = platform::now();
  EXPECT_EQ(incontext([&] { return countdown(channel, &job); }), COUNTDOWN_GRAB);
  EXPECT_NEAR(seconds(platform::now() - start), 2.0 + 0.2, 0.1);
  EXPECT_EQ(drain(), (std::vector<LONG>{STATUS_COUNTDOWNTICK, STATUS_COUNTDOWNTICK, STATUS_PLAYSAMPLE}));
  job.notifytime = 1, job.notifyclose = 0, job.notifyerrorsonly = 0;
  start = platform::now();
  incontext([&] { infowindow("ERROR", "x", 1, &job); });
  EXPECT_NEAR(seconds(platform::now() - start), 2.0, 0.05);
  platform::clearfaults();
}

}  // namespace
