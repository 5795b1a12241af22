// Skin shadows: the skin's file extension, the shadow sizes from its images, and the composited
// window grab with its shadow.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "grab/skinshadow.h"
#include "grabfixture.h"
#include "platform/dos/sysroot.h"

using namespace grabtest;

namespace {

// Builds skin drawers under RAM:, asks for the file extension and the shadow sizes they give, and
// then grabs a window with its shadow and looks at the recorded pixels. Files are written through
// the host's file system, while the code under test opens them by their own paths. Windows put in
// the list are closed before their screen, and ones already closed are skipped.
class skin : public grabbing {
 protected:
  void TearDown() override {
    for (Window* w : windows)
      if (w->Open) CloseWindow(w);
    if (screen && screen->Open) CloseScreen(screen);
    grabbing::TearDown();
  }
  static std::string host(const char* path) {
    auto r = platform::resolve(path);
    return r.ok ? r.host : "";
  }
  static void write(const char* path, const std::string& contents) {
    std::string h = host(path);
    std::filesystem::create_directories(std::filesystem::path(h).parent_path());
    std::ofstream(h, std::ios::binary) << contents;
  }
  std::string ext(const char* drawer) {
    char out[SKINEXTSIZE];
    // Filled with x, the buffer gives a clean string just when skinfileext ends it itself, also
    // when the skin has no config file.
    std::memset(out, 'x', sizeof out);
    guarded(g, 0, [&] {
      skinfileext(drawer, out);
      return 0;
    });
    return out;
  }
  std::vector<Window*> windows;
};

TEST_F(skin, FileExtensionFromSkinConfig) {
  struct row {
    const char* contents;
    const char* ext;
  } rows[] = {
      {"FILEEXTENSION .png\n", ".PNG"},
      {"fileextension .png\r\n", ".PNG"},         // any case; the carriage return is not part of it
      {"; skin\nFILEEXTENSION\t.iff\n", ".IFF"},   // a tab when there is no blank
      {"FILEEXTENSION   \t .jpg", ".JPG"},         // leading blanks and tabs skipped, no line end
      {"FILEEXTENSION\n", ""},                    // no blank or tab after the key
      {"FILEEXTENSION .averylongextension\n", ".AVERYLONGEXTEN"},
      {"OTHER .x\nFILEEXTENSION .a\nFILEEXTENSION .b\n", ".A"},
      {"NOTHING HERE\n", ""},
  };
  for (const row& r : rows) {
    // The rows share one file, each replacing the last. The long extension is cut to 15 characters
    // with its dot, and of two matching lines the first one counts.
    write("RAM:Skin/SkinConfig", r.contents);
    EXPECT_EQ(ext("RAM:Skin"), r.ext) << r.contents;
  }
  EXPECT_EQ(ext("RAM:NoSkin"), "");
}

TEST_F(skin, ShadowSizesFromTheImagesAndTheirVariants) {
  // The sizes go in as top, left, right, bottom, but windowshadowsize gives left first: 4, 3, 5, 6
  // comes back as 3, 4, 5, 6.
  ASSERT_TRUE(platform::makeskindrawer("RAM:Skin", 4, 3, 5, 6));
  ASSERT_TRUE(platform::makeskindrawer("RAM:Tall", 9, 9, 9, 9));
  Screen* s = OpenScreenTags(nullptr, SA_Width, 200, SA_Height, 100, SA_Quiet, TRUE, SA_Compositing, TRUE,
                             SA_SkinDrawer, "RAM:Skin", TAG_DONE);
  ASSERT_NE(s, nullptr);
  screen = s;
  auto window = [&](LONG top, LONG left, LONG right, LONG bottom) {
    Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Left, 10, WA_Top, 10, WA_Width, 40, WA_Height, 30,
                               WA_Borderless, TRUE, WA_ShadowTop, top, WA_ShadowLeft, left, WA_ShadowRight, right,
                               WA_ShadowBottom, bottom, TAG_DONE);
    windows.push_back(w);
    return w;
  };
  auto sizes = [&](Window* w) {
    // Starting from -1 shows that all four numbers are written, the zeros too.
    LONG out[4] = {-1, -1, -1, -1};
    guarded(g, 0, [&] {
      windowshadowsize(w ? w->WLayer : nullptr, out);
      return 0;
    });
    return std::vector<LONG>(out, out + 4);
  };
  EXPECT_EQ(sizes(window(1, 1, 1, 1)), (std::vector<LONG>{3, 4, 5, 6}));  // left, top, right, bottom
  // The window's own shadow settings choose the sides: with just the top one set, the image's 4
  // counts there and the other sides stay 0.
  EXPECT_EQ(sizes(window(1, 0, 0, 0)), (std::vector<LONG>{0, 4, 0, 0}));
  EXPECT_EQ(sizes(nullptr), (std::vector<LONG>{0, 0, 0, 0}));

  // An active borderless window: a skin without the image named with both words but with the
  // one named "Active" alone uses the latter.
  Window* w = window(1, 1, 1, 1);
  ActivateWindow(w);
  std::filesystem::copy_file(host("RAM:Tall/WindowShadowBL.png"), host("RAM:Skin") + "/WindowShadowBLActive.png");
  // Index 3 is the bottom. It was 6 and becomes 9 once the Active image, copied from the drawer
  // made with nines, is found.
  EXPECT_EQ(sizes(w)[3], 9);
  std::filesystem::copy_file(host("RAM:Tall/WindowShadowBM.png"), host("RAM:Skin") + "/WindowShadowBM.png",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(host("RAM:Skin/WindowShadowBR.png"),
                             host("RAM:Skin") + "/WindowShadowBRActiveBorderless.png");
  EXPECT_EQ(sizes(w)[3], 9);

  // A screen without a skin: no shadows.
  Screen* plain = OpenScreenTags(nullptr, SA_Width, 100, SA_Height, 100, SA_Quiet, TRUE, TAG_DONE);
  Window* pw = OpenWindowTags(nullptr, WA_CustomScreen, plain, WA_Width, 20, WA_Height, 20, WA_Borderless, TRUE,
                              WA_ShadowTop, 1, TAG_DONE);
  // The window asks for a top shadow, but without a skin there is no image to take a size from.
  EXPECT_EQ(sizes(pw), (std::vector<LONG>{0, 0, 0, 0}));
  // This pair is closed here because neither is known to the fixture's TearDown.
  CloseWindow(pw);
  CloseScreen(plain);
}

TEST_F(skin, WindowGrabWithItsShadow) {
  ASSERT_TRUE(platform::makeskindrawer("RAM:Skin", 4, 4, 4, 4));
  Screen* s = OpenScreenTags(nullptr, SA_Width, 200, SA_Height, 120, SA_Quiet, TRUE, SA_Compositing, TRUE,
                             SA_SkinDrawer, "RAM:Skin", SA_BackColor, 0xFF000080u, TAG_DONE);
  ASSERT_NE(s, nullptr);
  ScreenToFront(s);
  screen = s;
  Window* w = openbox(s, 50, 40, 40, 30, 0xFFFF0000, 0xFFFFFFFF, 4);
  windows.push_back(w);
  for (bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "fill" : "no fill");
    {
      std::lock_guard<std::mutex> l(recorded().lock);
      // Emptied for each pass, so that the single save found below belongs to this one.
      recorded().saves.clear();
    }
    grabjob job = newjob(GRABMODE_THISWINDOW);
    job.windowshadows = TRUE;
    job.fillbackground = fill;
    job.fillcolour = LONG(0x00FFFFFF);  // its alpha is made opaque
    rungrab(w, job, nullptr, false);
    auto got = saves();
    ASSERT_EQ(got.size(), 1u);
    // This g hides the fixture's global block for the rest of the pass.
    const savedgrab& g = got[0];
    // The 4 pixel shadow is added on both sides: 40 + 4 + 4 = 48 wide and 30 + 4 + 4 = 38 high.
    ASSERT_EQ(g.width, 48);
    ASSERT_EQ(g.height, 38);
    auto px = [&](LONG x, LONG y) { return g.pixels[size_t(y) * 48 + x]; };
    EXPECT_EQ(px(24, 19), 0xFFFF0000u) << "the window, opaque";
    // x = 2 lies in the 4 pixel strip left of the window, half way down, so it shows shadow and no
    // window.
    ULONG shadow = px(2, 19);
    if (fill) {
      EXPECT_TRUE(!g.alphavalid);
      // Alpha is not valid with a fill, so the recorder has set this byte to 0xFF; the colour
      // below is what shows the shadow.
      EXPECT_EQ(shadow >> 24, 0xFFu);
      EXPECT_NE(shadow & 0xFFFFFF, 0xFFFFFFu) << "the shadow darkens the fill";
    } else {
      EXPECT_TRUE(g.alphavalid);
      EXPECT_GT(shadow >> 24, 0u) << "the shadow keeps its alpha";
      EXPECT_LT(shadow >> 24, 0xFFu);
    }
    // The region keeps the window's place on the screen, although the picture starts 4 pixels
    // further left and up.
    EXPECT_EQ(g.regions, (std::vector<LONG>{50, 40, 40, 30})) << "the region is the window without its shadow";
  }
}

}  // namespace
