/*
 * Checks that the last character lands in the lowest byte and that raisecode throws the code
 * unchanged.
 */
#include <gtest/gtest.h>

#include "frame/errorcode.h"

TEST(ErrorCode, PacksCharactersRightAligned) {
  EXPECT_EQ(errorcode("MEM"), 0x004D454Du);
  EXPECT_EQ(errorcode("CBWR"), MAKE_ID('C', 'B', 'W', 'R'));
  try {
    raisecode(errorcode("LIB"));
    FAIL();
  } catch (const raisederror& e) {
    EXPECT_EQ(e.code, errorcode("LIB"));
  }
}
