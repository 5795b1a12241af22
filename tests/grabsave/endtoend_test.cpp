// A grab from the bar's entry to the file: the grab process, its mode, the countdown with its
// ticks to the bar, and the save step writing the picture, read back and compared with what the
// screen showed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "frame/context.h"
#include "frame/ports.h"
#include "grab/grab.h"
#include "imaging/argbimage.h"
#include "imaging/pictureload.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/dos/sysroot.h"
#include "platform/input/input.h"
#include "platform/timer/clock.h"
#include "tests/frame/framefixture.h"

namespace {

// Runs whole grabs with the real countdown and save step, and compares the file they write with
// the pixels the screen showed. The fixture plays the bar: it owns a port and a channel, starts
// the grab with that channel and later reads the ticks and rectangles that came in. It also opens
// a screen with one window on it as the targets. A test waits for the grab process to end before
// it looks at the file or makes its final count of messages.
class endtoend : public frametest::opened {
 protected:
  platform::bootoptions options() override {
    auto o = opened::options();
    o.clock = platform::clockmode::autoadvance;
    return o;
  }
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    g = frametest::opener(base)->global;
    bit = AllocSignal(-1);
    port = createport(bit, nullptr);
    channel = statuschannelnew();
    statuschannelattach(channel, port);
    screen = OpenScreenTags(nullptr, SA_Width, 320, SA_Height, 200, SA_Quiet, TRUE, SA_Compositing, TRUE,
                            SA_BackColor, 0xFF204060u, TAG_DONE);
    ASSERT_NE(screen, nullptr);
    ScreenToFront(screen);
    window = OpenWindowTags(nullptr, WA_CustomScreen, screen, WA_Left, 40, WA_Top, 30, WA_Width, 100, WA_Height, 60,
                            WA_Borderless, TRUE, WA_Opacity, 0xA0FFFFFFu, WA_Title, "Target", TAG_DONE);
    ASSERT_NE(window, nullptr);
    FillPixelArray(window->RPort, 0, 0, 100, 60, 0xFFE08020);
    std::filesystem::create_directories(std::filesystem::path(platform::resolve("RAM:").host) / "Grabs");
  }
  void TearDown() override {
    if (window && window->Open) CloseWindow(window);
    if (screen) CloseScreen(screen);
    // Detached first, so that no late sender can add a message. What is left is then freed, and
    // the port goes before the signal bit it uses.
    statuschanneldetach(channel);
    while (Message* m = GetMsg(port)) freestatusmessage(m);
    statuschannelrelease(channel);
    deleteport(port);
    FreeSignal(bit);
    if (base) CloseLibrary(base);
    opened::TearDown();
  }
  grabjob job(WORD mode) {
    grabjob j;
    initgrabjob(&j);
    j.grabmode = mode;
    grabjobcopytext(j.typename_, "Screen");
    grabjobcopytext(j.localtypename, "Screen");
    // The %x becomes the extension of the format, so a PNG grab is read back as shot.png.
    grabjobcopytext(j.filename, "shot.%x");
    j.format = 0;  // PNG
    j.pngcompression = 6;
    j.notifyerrorsonly = 1;
    return j;
  }
  Process* start(APTR target, const grabjob& j) {
    Process* p = nullptr;
    guarded(g, 0, [&] {
      textbuf<GRABPROCNAMESIZE - 1> name;
      startgrabprocess(target, "RAM:Grabs", &name, &j, channel, &p);
      return 0;
    });
    return p;
  }
  bool waituntil(const std::function<bool()>& pred) {
    for (int i = 0; i < 20000; i++) {
      if (pred()) return true;
      platform::waitfor(10000, 0);
    }
    // After the last of the 20000 waits the condition gets one more look, so a change during that
    // wait still counts.
    return pred();
  }
  // The picture read back from the file, opaque pixels, empty when it does not load.
  std::vector<ULONG> readback(const char* path, LONG* w, LONG* h) {
    // When the load fails this stays empty and w and h are not touched; callers start them at 0,
    // so their size checks fail.
    std::vector<ULONG> px;
    guarded(g, 0, [&] {
      argbimage* image = loadpicturefile(path);
      if (image && image->pixels) {
        *w = image->width;
        *h = image->height;
        // Copied before the picture is freed below, since the pixels belong to it.
        px.assign(image->pixels, image->pixels + size_t(*w) * size_t(*h));
      }
      freepicture(image);
      return 0;
    });
    return px;
  }
  // The status messages the bar got: ticks and rectangles.
  void drain(int* ticks, std::vector<LONG>* rect) {
    while (Message* m = GetMsg(port)) {
      LONG c = statusmessagecommand(m, channel);
      if (c == STATUS_COUNTDOWNTICK) (*ticks)++;
      // The four numbers are copied out before the message is freed. With several rectangles
      // waiting, the last one stays.
      if (c == STATUS_LASTRECT) rect->assign(reinterpret_cast<statusmessage*>(m)->body.rect,
                                             reinterpret_cast<statusmessage*>(m)->body.rect + 4);
      freestatusmessage(m);
    }
  }
  Library* base = nullptr;
  globalblock* g = nullptr;
  LONG bit = -1;
  MsgPort* port = nullptr;
  statuschannel* channel = nullptr;
  Screen* screen = nullptr;
  Window* window = nullptr;
};

TEST_F(endtoend, ScreenGrabIsSavedAsTheScreenShowedIt) {
  platform::waitprocess(start(screen, job(GRABMODE_SCREEN)));
  LONG w = 0, h = 0;
  auto px = readback("RAM:Grabs/shot.png", &w, &h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  auto expected = platform::screenpixels(screen, 0, 0, 320, 200);
  // The picture is read back opaque, so the screen's pixels get the same top byte before the two
  // are compared.
  for (ULONG& p : expected) p |= 0xFF000000u;
  EXPECT_EQ(px, expected);
}

TEST_F(endtoend, RectangleAfterACountdownTicksTheBarAndSendsItsRectangle) {
  grabjob j = job(GRABMODE_RECTANGLE);
  j.delay = 3;
  Process* p = start(screen, j);
  // The drag may begin once the grab has taken over the screen's events; a button pressed earlier
  // would not reach it.
  ASSERT_TRUE(waituntil([&] { return platform::eventgrabowner(screen) != nullptr; }));
  platform::movepointer(30, 20);
  platform::pressbutton(IECODE_LBUTTON);
  platform::movepointer(89, 59);
  platform::releasebutton(IECODE_LBUTTON);
  platform::waitprocess(p);
  int ticks = 0;
  std::vector<LONG> rect;
  // The process has ended, so the queue holds all it sent and one pass gives the final counts.
  drain(&ticks, &rect);
  EXPECT_EQ(ticks, 3);
  // Both corners belong to the rectangle: 89 - 30 + 1 = 60 wide and 59 - 20 + 1 = 40 high.
  EXPECT_EQ(rect, (std::vector<LONG>{30, 20, 60, 40}));
  LONG w = 0, h = 0;
  auto px = readback("RAM:Grabs/shot.png", &w, &h);
  ASSERT_EQ(w, 60);
  ASSERT_EQ(h, 40);
  auto expected = platform::screenpixels(screen, 30, 20, 60, 40);
  for (ULONG& q : expected) q |= 0xFF000000u;
  EXPECT_EQ(px, expected);
}

TEST_F(endtoend, AWindowThatClosesDuringTheCountdownIsNotSaved) {
  grabjob j = job(GRABMODE_THISWINDOW);
  j.delay = 2;
  Process* p = start(window, j);
  int ticks = 0;
  std::vector<LONG> rect;
  // The first tick proves that the countdown is running, so the window is closed after the grab
  // has begun and before it is due to save.
  ASSERT_TRUE(waituntil([&] {
    drain(&ticks, &rect);
    return ticks > 0;
  }));
  // TearDown looks at the window's Open field, so it does not close it a second time.
  CloseWindow(window);
  platform::waitprocess(p);
  // Looked for after the process has ended; before that, a missing file could just mean that it
  // was not written yet.
  EXPECT_FALSE(std::filesystem::exists(platform::resolve("RAM:Grabs/shot.png").host));
}

}  // namespace
