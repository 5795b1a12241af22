// The steps that change the picture before it is saved: pointer, resize, overlay text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frame/runtime.h"
#include "grab/overlay.h"
#include "grab/pointer.h"
#include "grab/resize.h"
#include "platform/graphics/graphics.h"
#include "platform/multimedia/imageencode.h"
#include "tests/save/savefixture.h"

using namespace savetest;

namespace {

class picturesteps : public savefixture {
 protected:
  // An icon of one colour in RAM:Pointers, with the hot spot lines given.
  void writeicon(const std::string& name, LONG w, LONG h, uint32_t colour, const std::string& tooltypes) {
    std::vector<uint32_t> px(size_t(w) * h, colour);
    std::vector<uint8_t> png;
    ASSERT_EQ(platform::encodepixels(platform::encoderspec{}, px.data(), w, h, png), platform::encodeerror::none);
    std::filesystem::create_directories(std::filesystem::path(hostof("RAM:")) / "Pointers");
    touch("RAM:Pointers/" + name + ".png", std::string(png.begin(), png.end()));
    touch("RAM:Pointers/" + name + ".info", tooltypes);
  }
  // A picture from the job through one step.
  std::vector<uint32_t> picture(LONG w, LONG h, uint32_t fill) { return std::vector<uint32_t>(size_t(w + 1) * (h + 1), fill); }
};

TEST_F(picturesteps, PointerSitsOnItsHotSpot) {
  writeicon("Busy", 3, 3, 0xFFFF0000, "HOTSPOTX=1\nHOTSPOTY=2\n");
  writeicon("Normal", 2, 2, 0xFF00FF00, "");
  grabjobcopytext(job.pointerdrawer, "RAM:Pointers");
  job.pointeropacity = 255;
  job.mousex = 5, job.mousey = 5;
  const LONG W = 10, H = 10;
  auto drawn = [&](LONG type) {
    job.pointertype = type;
    std::vector<uint32_t> px = picture(W, H, 0xFF000000);
    incontext([&] { drawpointer(&job, px.data(), W, H); });
    std::string map;
    for (LONG y = 0; y < H; ++y)
      for (LONG x = 0; x < W; ++x) {
        const uint32_t p = px[size_t(y) * W + x];
        map += p == 0xFF000000 ? '.' : (p >> 16 & 0xFF) > 0x80 ? 'r' : (p >> 8 & 0xFF) > 0x80 ? 'g' : '?';
      }
    return map;
  };
  auto box = [&](LONG x0, LONG y0, LONG w, LONG h, char c) {
    std::string map(size_t(W * H), '.');
    for (LONG y = y0; y < y0 + h; ++y)
      for (LONG x = x0; x < x0 + w; ++x)
        if (x >= 0 && y >= 0 && x < W && y < H) map[size_t(y * W + x)] = c;
    return map;
  };
  EXPECT_EQ(drawn(1), box(4, 3, 3, 3, 'r')) << "hot spot (1, 2) on the mouse";
  EXPECT_EQ(drawn(3), box(5, 5, 2, 2, 'g')) << "a missing icon falls back to Normal, top-left on the mouse";
  EXPECT_EQ(drawn(2), box(0, 0, 0, 0, '.')) << "type 2 has no pointer";
  EXPECT_EQ(drawn(99), box(5, 5, 2, 2, 'g')) << "types beyond 16 are clamped (SelectLink is missing)";
  job.mousex = 9, job.mousey = 9;
  EXPECT_EQ(drawn(1), box(8, 7, 3, 3, 'r')) << "clipped at the picture's edge";
}

TEST_F(picturesteps, ResizeRules) {
  struct resizecase {
    WORD mode, keep;
    LONG w, h, tw, th;
    bool changes;
    LONG nw, nh;
  };
  const resizecase cases[] = {
      {1, 1, 1000, 500, 640, 480, true, 640, 320},   // down only, width drives
      {3, 1, 1000, 500, 640, 480, true, 960, 480},   // up and down: the height drives
      {1, 1, 300, 200, 640, 480, false, 0, 0},       // down only, already smaller
      {3, 0, 1000, 500, 640, 480, true, 640, 480},   // without keep aspect: the target
      {1, 0, 1000, 500, 640, 480, true, 640, 480},
      {2, 1, 100, 50, 200, 200, true, 200, 100},     // up only: H < TH, the width drives
      {2, 1, 800, 600, 640, 480, false, 0, 0},       // up only, already larger
      {0, 1, 1000, 500, 640, 480, false, 0, 0},      // never
      {3, 1, 1000, 500, 0, 480, false, 0, 0},        // a target below 1
      {3, 1, 640, 480, 640, 480, false, 0, 0},       // the same size
      {1, 1, 1000, 1, 10, 10, true, 10, 1},          // each side at least 1
      {2, 0, 10, 10, 40000, 10, false, 0, 0},        // beyond the size limit: refused, not cut
      {2, 1, 1, 10000, 30000, 30000, false, 0, 0},   // the kept aspect overflows the limit
  };
  for (const auto& c : cases) {
    job.resize = c.mode;
    job.keepaspect = c.keep;
    job.resizewidth = c.tw, job.resizeheight = c.th;
    LONG nw = 0, nh = 0;
    const bool changes = resizesize(&job, c.w, c.h, &nw, &nh);
    EXPECT_EQ(changes, c.changes) << c.mode << " " << c.w << "x" << c.h << " to " << c.tw << "x" << c.th;
    if (changes && c.changes) {
      EXPECT_EQ(std::make_pair(nw, nh), std::make_pair(c.nw, c.nh)) << c.w << "x" << c.h;
    }
  }
}

TEST_F(picturesteps, ResizeScalesIntoANewBuffer) {
  job.resize = 3;
  job.keepaspect = 0;
  job.resizewidth = 2, job.resizeheight = 2;
  for (LONG interpolation : {0, 1, 3, 5, 9}) {
    job.interpolation = interpolation;
    LONG w = 4, h = 4;
    uint32_t* px = incontext([&] {
      auto* buf = static_cast<uint32_t*>(taskalloc(5 * 5 * 4));
      for (int i = 0; i < 16; ++i) buf[i] = 0xFF4080C0;
      return resizeimage(&job, buf, &w, &h);
    });
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(LONG(2), LONG(2)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(px[i], 0xFF4080C0u) << interpolation;
    incontext([&] { taskfree(px); });
  }
}

class overlaytext : public picturesteps {
 protected:
  void SetUp() override {
    picturesteps::SetUp();
    job.overlay = 1;
    job.overlayopacity = 100;
    job.overlaycolour = LONG(0xFFFFFFFF);
    job.overlayeffectcolour = LONG(0xFF0000FF);
    grabjobcopytext(job.overlayfont, "");  // the default font
    RastPort rp;
    InitRastPort(&rp);
    lineheight = rp.Font ? rp.Font->tf_YSize : 0;
  }
  std::vector<uint32_t> draw(const char* text, LONG W = 120, LONG H = 60) {
    grabjobcopytext(job.overlaytext, text);
    std::vector<uint32_t> px = picture(W, H, 0xFF808080);
    incontext([&] { drawoverlaytext(&job, px.data(), "RAM:Grabs", "g.png", &times, W, H); });
    px.resize(size_t(W) * H);
    return px;
  }
  // The rows and columns the effect colour's box covers (a box of the effect colour, opaque).
  static std::pair<LONG, LONG> boxsize(const std::vector<uint32_t>& px, LONG W) {
    LONG w = 0, h = 0;
    for (LONG x = 0; x < W && px[size_t(x)] != 0xFF808080; ++x) w = x + 1;
    for (size_t y = 0; y * W < px.size() && px[y * W] != 0xFF808080; ++y) h = LONG(y + 1);
    return {w, h};
  }
  LONG lineheight = 0;
};

TEST_F(overlaytext, EffectsAndPlacement) {
  ASSERT_GT(lineheight, 0);
  // The box: the block's size, of the effect colour made opaque, at the top left.
  job.overlayeffect = 3;
  job.overlaypos = 0;
  job.overlayeffectcolour = LONG(0x000000FF);  // its alpha byte is forced to 255
  auto box = draw("Mj\nMj");
  const auto [bw, bh] = boxsize(box, 120);
  EXPECT_GT(bw, 0);
  EXPECT_EQ(bh, 2 * lineheight);
  EXPECT_EQ(box[0], 0xFF0000FFu);
  // Opacities and positions beyond their ranges act as the nearest end.
  const struct {
    WORD opacity, position, sameopacity, sameposition;
  } clamps[] = {{150, 12, 100, 8}, {100, -3, 100, 0}, {-20, 4, 0, 4}};
  for (const auto& c : clamps) {
    job.overlayopacity = c.opacity, job.overlaypos = c.position;
    const auto beyond = draw("Mj");
    job.overlayopacity = c.sameopacity, job.overlaypos = c.sameposition;
    EXPECT_EQ(beyond, draw("Mj")) << c.opacity << " " << c.position;
  }
  job.overlayopacity = 100;
  // The shadow at position 8 with an amount: the box grows by one, so the shadow's lower-right
  // copy lands where the text alone would stand at position 8, on the picture's last column and row.
  job.overlayeffectcolour = LONG(0xFF000000);
  job.overlaycolour = LONG(0xFF000000);
  job.overlaypos = 8;
  const LONG W = 120, H = 60;
  auto extent = [&](const std::vector<uint32_t>& px) {
    LONG x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (LONG y = 0; y < H; ++y)
      for (LONG x = 0; x < W; ++x)
        if (px[size_t(y * W + x)] != 0xFF808080) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return std::array<LONG, 4>{x0, y0, x1, y1};
  };
  job.overlayeffect = 0;
  const auto alone = extent(draw("MMMM\nMMMM", W, H));
  job.overlayeffect = 2;
  job.overlayeffectamount = 1;
  const auto shadow = extent(draw("MMMM\nMMMM", W, H));
  EXPECT_EQ(shadow[2], alone[2]);
  EXPECT_EQ(shadow[3], alone[3]);
  EXPECT_EQ(shadow[0], alone[0] - 1);
  EXPECT_EQ(shadow[1], alone[1] - 1);
  job.overlaycolour = LONG(0xFFFFFFFF);
  // The outline paints the effect colour around the glyphs; without an effect it is absent.
  job.overlayeffect = 1;
  job.overlaypos = 4;
  const auto outline = draw("M");
  job.overlayeffect = 0;
  const auto plain = draw("M");
  auto count = [](const std::vector<uint32_t>& px, auto pred) { return std::count_if(px.begin(), px.end(), pred); };
  auto dark = [](uint32_t p) { return (p & 0xFF) < 0x40; };
  EXPECT_GT(count(outline, dark), 0);
  EXPECT_EQ(count(plain, dark), 0);
}

// A text that fills the whole buffer keeps its last line: the closing line feed always fits.
TEST_F(overlaytext, AFullBufferKeepsItsLastLine) {
  ASSERT_GT(lineheight, 0);
  job.overlayeffect = 3;
  grabjobcopytext(job.overlaytext, "%f\\n%f\\n%f");
  const std::string name(900, 'x');  // 3 x 900 characters and two line feeds: cut in the third line
  const LONG W = 40, H = 5 * lineheight;
  std::vector<uint32_t> px = picture(W, H, 0xFF808080);
  incontext([&] { drawoverlaytext(&job, px.data(), "RAM:", name.c_str(), &times, W, H); });
  px.resize(size_t(W) * H);
  EXPECT_EQ(boxsize(px, W).second, 3 * lineheight);
}

TEST_F(overlaytext, AtMost255Lines) {
  ASSERT_GT(lineheight, 0);
  job.overlayeffect = 3;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "x\\n";  // "\n" in a template is a line feed
  const LONG H = 300 * lineheight;
  const auto px = draw(text.c_str(), 40, H);
  EXPECT_EQ(boxsize(px, 40).second, 255 * lineheight);
}

}  // namespace
