/*
 * Opens three display libraries by name and minimum version, then restarts the platform with one
 * of them listed as absent and expects that open to return null.
 */
#include <gtest/gtest.h>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/exec.h"
#include "tests/support/platformtest.h"

namespace {

class DisplayLibraries : public platformtest {};

TEST_F(DisplayLibraries, OpenByNameAndResetAtShutdown) {
  struct { const char* name; ULONG version; } libs[] = {
      {"graphics.library", 50}, {"layers.library", 37}, {"cybergraphics.library", 0}};
  for (auto& l : libs) {
    Library* base = OpenLibrary(l.name, l.version);
    ASSERT_NE(base, nullptr) << l.name;
    CloseLibrary(base);
  }
  // 5 differs from the default, so reading 268435456 bytes after the shutdown shows that the value
  // was put back.
  platform::setfreevideomemory(5);
  platform::shutdown();
  EXPECT_EQ(platform::freevideomemory(), int64_t(256) << 20);
  platform::bootoptions o = options();
  o.absent = {"cybergraphics.library"};
  ASSERT_TRUE(platform::boot(o));
  EXPECT_EQ(OpenLibrary("cybergraphics.library", 0), nullptr);  // "missing": callers treat the answer as unknown
}

}  // namespace
