#include "host/datadrawer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos.h"
#include "tests/support/platformtest.h"

namespace {

class DataDrawer : public platformtest {
 protected:
  std::filesystem::path source;
  void SetUp() override {
    platformtest::SetUp();
    source = std::filesystem::path(hostpath("T:")) / "shipped";
    std::filesystem::create_directories(source / "sub");
    std::ofstream(source / "Prefs.png") << "shipped picture";
    std::ofstream(source / "Patterns.txt") << "shipped list";
    std::ofstream(source / "sub" / "Inner.txt") << "shipped inner";
  }
  std::string read(const std::string& path) {
    BPTR fh = Open(path.c_str(), MODE_OLDFILE);
    if (!fh) return "<none>";
    char buffer[64] = {};
    const LONG n = Read(fh, buffer, sizeof buffer - 1);
    Close(fh);
    return std::string(buffer, n > 0 ? size_t(n) : 0);
  }
};

TEST_F(DataDrawer, FillsWhatIsMissingAndKeepsWhatThePersonHas) {
  ASSERT_TRUE(writefile("SYS:Data/Screenbar/Kestrel/Patterns.txt", "my own list"));
  EXPECT_EQ(host::installdatadrawer(source.string()), 2);
  EXPECT_EQ(read("SYS:Data/Screenbar/Kestrel/Prefs.png"), "shipped picture");
  EXPECT_EQ(read("PROGDIR:Prefs.png"), "shipped picture") << "the program's own drawer sees it";
  EXPECT_EQ(read("SYS:Data/Screenbar/Kestrel/Patterns.txt"), "my own list");
  EXPECT_EQ(read("SYS:Data/Screenbar/Kestrel/sub"), "<none>") << "a folder becomes a drawer, not a file";
  EXPECT_EQ(read("SYS:Data/Screenbar/Kestrel/sub/Inner.txt"), "shipped inner") << "with its files";
  EXPECT_EQ(host::installdatadrawer(source.string()), 0) << "a second start copies nothing";
  EXPECT_EQ(host::installdatadrawer(""), 0);
  EXPECT_EQ(host::installdatadrawer((source / "missing").string()), 0);
}

TEST_F(DataDrawer, AFailedCopyLeavesNoPartFile) {
  const std::string drawer = hostpath("SYS:Data/Screenbar/Kestrel");
  std::filesystem::create_directories(drawer);
  std::filesystem::permissions(drawer, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (std::ofstream(std::filesystem::path(drawer) / "probe")) GTEST_SKIP() << "running with rights that ignore modes";
  EXPECT_EQ(host::installdatadrawer(source.string()), -1);
  std::filesystem::permissions(drawer, std::filesystem::perms::owner_all);
  for (const auto& e : std::filesystem::directory_iterator(drawer)) ADD_FAILURE() << "left behind: " << e.path();
}

}  // namespace
