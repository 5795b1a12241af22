/*
 * Opens system libraries by name and checks the version each one reports.
 */
#include "tests/support/platformtest.h"

#include "platform/exec/exec.h"
#include "platform/mui/mui.h"

class ObjectLibraries : public platformtest {};

TEST_F(ObjectLibraries, OpenWithTheVersionsTheModuleAsksFor) {
  struct Case {
    const char* name;
    // A minimum, not an exact match: utility.library is asked for 39 and reports 50, so a request
    // for 51 must fail.
    ULONG asked;
    UWORD version;
  } cases[] = {{"utility.library", 39, 50}, {"intuition.library", 50, 50},
               {"muimaster.library", 11, UWORD(MUIMASTER_VERSION)}};
  for (const Case& c : cases) {
    Library* base = OpenLibrary(c.name, c.asked);
    ASSERT_NE(base, nullptr) << c.name;
    EXPECT_EQ(base->lib_Version, c.version) << c.name;
    EXPECT_EQ(OpenLibrary(c.name, c.version + 1), nullptr) << c.name;  // too old for that
    CloseLibrary(base);
  }
}
