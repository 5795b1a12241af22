// The button in the title bar: its size from the strip and the bar, the frame it draws for each
// state (pinned by pixels), hover only over opaque pixels, and the letter without a strip.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "imaging/argbimage.h"
#include "imaging/pngencode.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/window.h"
#include "screenbar/sbarclass.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

// A 30 x 100 strip of five 30 x 20 frames; each frame's left half is opaque in its own colour,
// its right half clear.
const uint32_t framecolours[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};

class button : public sbartest {
 protected:
  void SetUp() override {
    sbartest::SetUp();
    std::vector<uint32_t> px(30 * 100, 0);
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 15; x++) px[size_t(y) * 30 + x] = framecolours[y / 20];
    const pngplanes p = pngargb(px.data());
    size_t length = 0;
    ULONG error = 0;
    UBYTE* png = pngencode(30, 100, p.red, p.green, p.blue, p.alpha, 4, 6, -1, &length, &error);
    ASSERT_NE(png, nullptr);
    std::ofstream(hostpath("T:") + "/strip.png", std::ios::binary).write(reinterpret_cast<const char*>(png), long(length));
    pngfree(png);
  }
  void TearDown() override {
    host.reset();
    for (Screen* s : screens) CloseScreen(s);
    sbartest::TearDown();
  }
  // A bar on a screen of the given bar height, showing the test strip.
  Object* barwith(int barheight) {
    Screen* s = OpenScreenTags(nullptr, SA_Width, 640, SA_Height, 480, SA_Title, IPTR("Test"), TAG_DONE);
    if (!s) return nullptr;
    screens.push_back(s);
    s->BarHeight = BYTE(barheight);
    const ULONG id = host->addbar(nullptr, s);
    if (!id) return nullptr;
    Object* b = host->bar(id)->button;
    SetAttrs(b, MUIA_SBAR_IMAGE, IPTR("T:strip.png"), TAG_DONE);
    // A relayout gives the new strip its size, as the host's reopen does.
    host->reopenbar(id);
    win = host->bar(id)->window;
    return b;
  }
  uint32_t pixel(Object* b, LONG x, LONG y) {
    uint32_t v = 0;
    ReadPixelArray(&v, 0, 0, 4, platform::mui::windowrastport(win), _mleft(b) + x, _mtop(b) + y, 1, 1, RECTFMT_ARGB);
    return v;
  }
  void move(Object* b, LONG x, LONG y) {
    IntuiMessage im{};
    im.Class = IDCMP_MOUSEMOVE;
    im.MouseX = WORD(_mleft(b) + x);
    im.MouseY = WORD(_mtop(b) + y);
    platform::mui::windowinput(win, &im);
  }
  std::vector<Screen*> screens;
  Object* win = nullptr;
};

TEST_F(button, SizeFollowsTheBar) {
  struct sizecase {
    int barheight;
    LONG width, height, framew, frameh, drawtop;
  } cases[] = {
      {15, 24, 16, 24, 16, 0},  // the bar is lower than a frame: scaled down, aspect kept
      {25, 30, 26, 30, 20, 3},  // higher: the frame keeps its size and sits centred
  };
  for (const sizecase& c : cases) {
    Object* b = barwith(c.barheight);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(_width(b), c.width) << c.barheight;
    EXPECT_EQ(_height(b), c.height) << c.barheight;
    EXPECT_EQ(data(b)->framewidth, c.framew);
    EXPECT_EQ(data(b)->frameheight, c.frameh);
    EXPECT_EQ(pixel(b, 2, c.drawtop), framecolours[0]) << "frame 0 from the inner top + " << c.drawtop;
    EXPECT_NE(pixel(b, c.framew - 2, c.drawtop + 2), framecolours[0]) << "its clear half shows through";
    if (c.drawtop) EXPECT_NE(pixel(b, 2, c.drawtop - 1), framecolours[0]) << "nothing above the frame";
  }
}

TEST_F(button, StatesShowTheirFrames) {
  Object* b = barwith(25);
  ASSERT_NE(b, nullptr);
  sbarinstance* d = data(b);
  auto shown = [&] { return pixel(b, 2, 3 + 5); };
  EXPECT_EQ(shown(), framecolours[0]);
  move(b, 2, 8);
  EXPECT_EQ(d->hover, 1) << "over an opaque pixel";
  EXPECT_EQ(shown(), framecolours[3]);
  move(b, 25, 8);
  EXPECT_EQ(d->hover, 0) << "a clear pixel of the frame";
  move(b, 2, 1);
  EXPECT_EQ(d->hover, 0) << "inside the box but above the drawn frame";
  move(b, 2, 8);
  SetAttrs(b, MUIA_Disabled, TRUE, TAG_DONE);
  EXPECT_EQ(d->hover, 0) << "disabling clears hover";
  EXPECT_EQ(shown(), framecolours[2]);
  move(b, 2, 8);
  EXPECT_EQ(d->hover, 0) << "a disabled button never hovers";
  SetAttrs(b, MUIA_Disabled, FALSE, TAG_DONE);
  EXPECT_EQ(shown(), framecolours[0]);
  move(b, 2, 8);
  SetAttrs(b, MUIA_Selected, TRUE, TAG_DONE);  // as a press does: relverify and selected
  EXPECT_EQ(d->pressed, 1);
  EXPECT_EQ(d->hover, 0) << "pressing clears hover";
  EXPECT_EQ(shown(), framecolours[1]);
  // Selected without being pressed (another input mode's look) and hovering: frame 4.
  d->pressed = 0;
  SetAttrs(b, MUIA_SBAR_HOVER, TRUE, TAG_DONE);
  EXPECT_EQ(shown(), framecolours[4]);
  SetAttrs(b, MUIA_Selected, FALSE, TAG_DONE);
}

TEST_F(button, WithoutAStripTheLetter) {
  Screen* s = OpenScreenTags(nullptr, SA_Width, 640, SA_Height, 480, TAG_DONE);
  ASSERT_NE(s, nullptr);
  screens.push_back(s);
  s->BarHeight = 19;
  const ULONG id = host->addbar(nullptr, s);
  ASSERT_NE(id, 0u);
  Object* b = host->bar(id)->button;
  SetAttrs(b, MUIA_SBAR_IMAGE, IPTR("T:nosuch.png"), TAG_DONE);
  host->reopenbar(id);
  EXPECT_EQ(_width(b), 20) << "as wide as the bar is high";
  EXPECT_EQ(_height(b), 20);
  win = host->bar(id)->window;
  int inked = 0;
  for (LONG y = 0; y < 20; y++)
    for (LONG x = 0; x < 20; x++) inked += pixel(b, x, y) != pixel(b, 0, 0);
  EXPECT_GT(inked, 5) << "a letter is drawn inside the box";
  move(b, 10, 10);
  EXPECT_EQ(data(b)->hover, 0);
}

TEST(scaleframestrip, RefusesWhatCannotBeScaled) {
  argbimage* strip = newimage(30, 100);
  ASSERT_NE(strip, nullptr);
  const struct {
    LONG w, h, n;
  } refused[] = {{-1, 10, 5}, {10, -1, 5}, {0, 10, 5}, {10, 0, 5}, {30, 100, 5}, {10, 10, 0}, {10, 10, 101}};
  for (const auto& r : refused) EXPECT_EQ(scaleframestrip(strip, r.w, r.h, r.n), nullptr) << r.w << "x" << r.h << "/" << r.n;
  argbimage* ok = scaleframestrip(strip, 24, 16, 5);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->width, 24);
  EXPECT_EQ(ok->height, 80);
  freepicture(ok);
  freepicture(strip);
  EXPECT_EQ(scaleframestrip(nullptr, 10, 10, 5), nullptr);
}

}  // namespace
