// The desktop's widget page shows its animations when it opens and at a click on the countdown,
// and rests in between: a page that kept turning would keep the live view awake for ever.
#include "host/widgetpage.h"

#include <gtest/gtest.h>

#include "host/datadrawer.h"
#include "host/desktop.h"
#include "host/muidemo.h"
#include "platform/dos/dos.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "tests/support/platformtest.h"

namespace {

using platform::mui::get;

class widgetpagetest : public platformtest {};

TEST_F(widgetpagetest, RestsAfterItsCountdownAndRunsAgainAtAClick) {
  ASSERT_GE(host::installdatadrawer(std::string(KESTREL_BINARY_DIR) + "/data"), 1) << "the still emblem";
  platform::screenoptions so;
  so.width = 1920;
  so.height = 1080;
  host::desktop d;
  ASSERT_TRUE(host::opendesktop(so, d));
  {
    auto demo = host::startmuidemo(1280, 135);
    ASSERT_NE(demo, nullptr) << serial();
    host::widgetpage* page = demo->page();
    ASSERT_NE(page, nullptr) << serial();
    ASSERT_NE(page->emblempages(), nullptr);
    auto rests = [&] {  // half a second into each second of the count, then half a second after
      Delay(25);
      demo->inputround();
      for (int second = 0; second < host::WIDGETPAGECOUNT; second++) {
        EXPECT_TRUE(page->running()) << "still counting in second " << second;
        EXPECT_EQ(get(page->emblempages(), MUIA_Group_ActivePage), 0u) << "the emblem turns meanwhile";
        Delay(50);
        demo->inputround();
      }
      EXPECT_FALSE(page->running());
      EXPECT_EQ(get(page->emblempages(), MUIA_Group_ActivePage), 1u) << "a still emblem at rest";
      Delay(500);
      demo->inputround();
      EXPECT_FALSE(page->running()) << "nothing wakes it but a click";
    };
    rests();
    platform::mui::set(page->countdown(), MUIA_Pressed, FALSE);  // a click let go over it
    rests();
  }
  host::closedesktop(d);
}

}  // namespace
