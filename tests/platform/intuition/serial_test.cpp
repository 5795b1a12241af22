// Serial numbers: the identity of a screen or window that survives the reuse of its address.
#include <map>
#include <set>

#include "platform/intuition/intuition.h"
#include "tests/support/platformtest.h"

namespace {

class serialtest : public platformtest {};

TEST_F(serialtest, EveryScreenAndWindowHasItsOwn) {
  std::set<ULONG> seen;
  Screen* s = OpenScreenTags(nullptr, SA_Width, 64, SA_Height, 48, SA_Quiet, TRUE, TAG_DONE);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->Serial, 0u);
  seen.insert(s->Serial);
  for (int i = 0; i < 3; i++) {
    Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Width, 10, WA_Height, 10, WA_Borderless, TRUE, TAG_DONE);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(seen.insert(w->Serial).second) << "serial " << w->Serial << " given twice";
    ULONG serial = w->Serial;
    CloseWindow(w);
    EXPECT_EQ(w->Serial, serial) << "a closed window keeps its serial while its memory is kept";
  }
  CloseScreen(s);
}

// Once the quarantine lets a closed window go, a new one may take its address: the serial tells
// them apart. (The allocator decides whether the address comes back; without reuse the check
// has nothing to show.)
TEST_F(serialtest, ANewWindowAtAReusedAddressHasANewSerial) {
  Screen* s = OpenScreenTags(nullptr, SA_Width, 64, SA_Height, 48, SA_Quiet, TRUE, TAG_DONE);
  ASSERT_NE(s, nullptr);
  std::map<Window*, ULONG> closed;  // address -> serial of the window that had it
  int reused = 0;
  for (int i = 0; i < 6000 && reused < 3; i++) {
    Window* w = OpenWindowTags(nullptr, WA_CustomScreen, s, WA_Width, 4, WA_Height, 4, WA_Borderless, TRUE, TAG_DONE);
    ASSERT_NE(w, nullptr);
    auto old = closed.find(w);
    if (old != closed.end()) {
      EXPECT_NE(w->Serial, old->second) << "a new window at a reused address kept the old serial";
      reused++;
    }
    closed[w] = w->Serial;
    CloseWindow(w);
  }
  if (!reused) GTEST_SKIP() << "the allocator never gave an address back";
  CloseScreen(s);
}

}  // namespace
