/*
 * Checks that failnth fails one call, counted from arming, while failfrom keeps failing until
 * clearfaults, and that each name has its own count.
 */
#include <gtest/gtest.h>

#include "platform/exec/faults.h"

using namespace platform;

TEST(Faults, NthFailsOnceAndFromFailsOnward) {
  clearfaults();
  EXPECT_FALSE(faultpoint("X"));
  failnth("X", 2);
  EXPECT_FALSE(faultpoint("X"));
  EXPECT_TRUE(faultpoint("X"));
  EXPECT_FALSE(faultpoint("X"));
  EXPECT_EQ(faultcount("X"), 3u);
  failfrom("Y", 2);
  EXPECT_FALSE(faultpoint("Y"));
  EXPECT_TRUE(faultpoint("Y"));
  EXPECT_TRUE(faultpoint("Y"));
  EXPECT_FALSE(faultpoint("X"));
  clearfaults();
  EXPECT_FALSE(faultpoint("Y"));
}
