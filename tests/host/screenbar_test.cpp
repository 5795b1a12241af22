// The desktop's screenbar: one bar on every screen that shows a title bar, the desktop's first.
#include "host/screenbar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/desktop.h"
#include "platform/intuition/intuition.h"
#include "tests/support/platformtest.h"

namespace {

// Opens a desktop with two foreign screens, adds a quiet one, and compares the screens that get a
// bar with the list from titlebarscreens(), both while the bars exist and after they are gone. The
// fixture only points the boot options at the libs directory of the build.
class hostscreenbar : public platformtest {
 protected:
  platform::bootoptions options() override {
    platform::bootoptions o = platformtest::options();
    o.libsdir = std::string(KESTREL_BINARY_DIR) + "/libs";
    return o;
  }
};

TEST_F(hostscreenbar, EveryScreenWithATitleBarGetsABarCarryingTheSignal) {
  platform::screenoptions so;
  so.width = 1024;
  so.height = 768;
  host::desktop d;
  ASSERT_TRUE(host::opendesktop(so, d));
  ASSERT_EQ(d.foreign->screens().size(), 2u);
  // The quiet screen shows no title bar, so it must be missing from the list: one desktop and two
  // foreign screens make 3.
  Screen* quiet = OpenScreenTags(nullptr, SA_Width, 320, SA_Height, 200, SA_Quiet, TRUE, SA_Behind, TRUE, TAG_DONE);
  ASSERT_NE(quiet, nullptr);

  const std::vector<Screen*> screens = host::titlebarscreens();
  ASSERT_EQ(screens.size(), 3u) << "the desktop and the two behind it; not the quiet one";
  EXPECT_EQ(screens[0], d.screen) << "the desktop's bar is set up first";
  for (Screen* s : d.foreign->screens()) EXPECT_NE(std::find(screens.begin(), screens.end(), s), screens.end());

  {
    // The bar lives in a block of its own, so it is destroyed before the signals are checked
    // again; -1 means that a screen has none.
    auto bar = host::startscreenbar();
    ASSERT_NE(bar, nullptr) << serial();
    ASSERT_EQ(bar->bars().size(), screens.size());
    for (size_t i = 0; i < screens.size(); i++) {
      EXPECT_EQ(bar->bars()[i].screen, screens[i]) << i;
      EXPECT_EQ(_screen(bar->bars()[i].button), screens[i]) << i;
      EXPECT_EQ(screens[i]->BarSignal, bar->signalbit()) << i;
    }
    EXPECT_EQ(quiet->BarSignal, -1);
  }
  for (Screen* s : screens) EXPECT_EQ(s->BarSignal, -1) << "the bars let go of their screens";
  // CloseScreen() fails while a window is open on the screen, so success also shows that nothing
  // was left there.
  EXPECT_TRUE(CloseScreen(quiet));
  host::closedesktop(d);
}

}  // namespace
