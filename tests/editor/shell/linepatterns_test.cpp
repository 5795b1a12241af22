// Line pattern files: the parse of a line and the load of a file into a pattern list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor/shell/linepatterns.h"
#include "tests/support/platformtest.h"

namespace {

// Checks how one line becomes step bytes and a name, how a whole file of lines is loaded, and how
// the default path is put together. SetUp makes a single RDArgs on top of the platform, and
// TearDown gives it back before the platform goes. The table test passes that same RDArgs to every
// parse, so a line that fails must leave it usable for the next.
class LinePatterns : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    rdargs = static_cast<RDArgs*>(AllocDosObject(DOS_RDARGS, nullptr));
    ASSERT_TRUE(rdargs);
  }
  void TearDown() override {
    FreeDosObject(DOS_RDARGS, rdargs);
    platformtest::TearDown();
  }
  std::vector<UBYTE> bytes(const parsedpattern& p) { return {p.bytes, p.bytes + p.steps}; }
  RDArgs* rdargs = nullptr;
};

TEST_F(LinePatterns, LinesAsTheyParse) {
  struct row {
    const char* line;
    bool ok;
    std::vector<UBYTE> bytes;
    const char* name;
  };
  // A space in the value is a 0 step and any other character a 1, so x-x gives three ones. Spaces,
  // tabs and a comma before the name are dropped, and the name is cut at 30 characters.
  const row rows[] = {
      {"LINEPATTERN=\"#  #\" Dash dot\n", true, {1, 0, 0, 1}, "Dash dot"},
      {"LINEPATTERN \"##\",  Long\n", true, {1, 1}, "Long"},
      {"linepattern=x-x", true, {1, 1, 1}, ""},
      {"LINEPATTERN=\"#\",\t\tTabbed\n", true, {1}, "Tabbed"},
      {"LINEPATTERN=\"\" Nothing\n", false, {}, ""},
      {"; a comment\n", false, {}, ""},
      {"\n", false, {}, ""},
      {"\"*\" No keyword\n", false, {}, ""},
      {"LINEPATTERN\n", false, {}, ""},
      {"LINEPATTERN=\"# #\" A name that is much longer than thirty characters\n", true, {1, 0, 1},
       "A name that is much longer tha"},
      {"LINEPATTERN=\"open\n", false, {}, ""},
  };
  for (const row& r : rows) {
    parsedpattern p;
    EXPECT_EQ(bool(parselinepattern(r.line, rdargs, &p)), r.ok) << r.line;
    // After a failed parse nothing in p is looked at.
    if (!r.ok) continue;
    EXPECT_EQ(bytes(p), r.bytes) << r.line;
    EXPECT_STREQ(p.name, r.name) << r.line;
  }
}

TEST_F(LinePatterns, LongValuesAreCutAt256Steps) {
  // The value is cut, yet the name after all 300 characters must still be found.
  const std::string line = "LINEPATTERN=" + std::string(300, '*') + " Long\n";
  parsedpattern p;
  ASSERT_TRUE(parselinepattern(line.c_str(), rdargs, &p));
  EXPECT_EQ(p.steps, LINEPATTERNMAX);
  EXPECT_STREQ(p.name, "Long");
}

TEST_F(LinePatterns, FileLoadsInOrderSkippingWhatDoesNotParse) {
  std::ofstream(hostpath("T:") + "/patterns") << "\n; comment\nLINEPATTERN=\"#  #\" First\nnonsense\n"
                                              << "LINEPATTERN=" << std::string(2000, '*') << " LINEPATTERN=\"*\" Hidden\n"
                                              << "LINEPATTERN=\"# \",Second";
  char pathtext[512];
  EXPECT_EQ(loadlinepatterns(nullptr, nullptr, pathtext, "T:patterns"), 3)
      << "First, the over-long line once (its tail is no line of its own: no Hidden), Second";
  EXPECT_STREQ(pathtext, "T:patterns");
  // A file that cannot be opened gives -1, distinct from a count of patterns.
  EXPECT_EQ(loadlinepatterns(nullptr, nullptr, nullptr, "T:missing"), -1);
}

TEST_F(LinePatterns, DefaultPathIsBelowTheDataDrawer) {
  char buffer[64];
  ASSERT_TRUE(defaultpatternpath("SYS:Data/Screenbar/Kestrel/", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "SYS:Data/Screenbar/Kestrel/Configs/Default.linepatterns");
  ASSERT_TRUE(defaultpatternpath("PROGDIR:", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "PROGDIR:Configs/Default.linepatterns");
  // The 60 characters and the 28 of Configs/Default.linepatterns exceed the 64-byte buffer, so the
  // call must fail rather than return a cut path.
  EXPECT_FALSE(defaultpatternpath(std::string(60, 'a').c_str(), buffer, sizeof buffer));
}

}  // namespace
