// The live desktop's services own the desktop's "AMBIENT" port while they live.
#include <gtest/gtest.h>

#include "host/livedesk.h"
#include "platform/rexxsyslib/desktop.h"
#include "tests/support/platformtest.h"

namespace {

class ambient : public platformtest {};

TEST_F(ambient, LiveServicesOwnTheDesktopPort) {
  {
    host::liveservices services(true);
    EXPECT_NE(FindPort("AMBIENT"), nullptr);
    EXPECT_TRUE(platform::livedesktoprunning());
  }
  EXPECT_EQ(FindPort("AMBIENT"), nullptr) << "gone with the services";
  {
    host::liveservices services(false);
    EXPECT_EQ(FindPort("AMBIENT"), nullptr) << "no host opener, no desktop port";
  }
}

}  // namespace
