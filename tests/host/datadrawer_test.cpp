/*
 * Tests host::installdatadrawer, which copies a host folder into SYS:Data/Screenbar/Kestrel and
 * returns how many files it copied, or -1 when a copy fails. The fixture builds a three-file
 * source folder under T:, one file in a sub-drawer. Tests install from it and read the results
 * back through the platform's dos calls or the host path. The last test installs the build's own
 * data folder instead.
 */
#include "host/datadrawer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "screenbar/settings.h"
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
  // This file exists before the install, so only Prefs.png and sub/Inner.txt are copied: the count
  // is 2, and the drawer sub adds nothing to it.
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
  // Without the write bit the drawer can be listed but no file can be created in it, which makes
  // the copy fail.
  std::filesystem::permissions(drawer, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (std::ofstream(std::filesystem::path(drawer) / "probe")) GTEST_SKIP() << "running with rights that ignore modes";
  EXPECT_EQ(host::installdatadrawer(source.string()), -1);
  std::filesystem::permissions(drawer, std::filesystem::perms::owner_all);
  // The drawer was empty before the install, so any entry at all is a leftover.
  for (const auto& e : std::filesystem::directory_iterator(drawer)) ADD_FAILURE() << "left behind: " << e.path();
}

// The build's copy of data/ holds every file the bar's settings name by default, sub-drawers
// and the script's mode included, so a fresh start finds them all.
TEST_F(DataDrawer, TheBuildShipsWhatTheDefaultSettingsName) {
  ASSERT_GE(host::installdatadrawer(std::string(KESTREL_BINARY_DIR) + "/data"), 5);
  auto text = [](ULONG id) { return std::string(reinterpret_cast<const char*>(settingdefault(id))); };
  const std::string script = text(CFG_SCRIPT);
  // The script setting may carry arguments: only the part before the first space is the path, and
  // without a space the whole text is kept.
  const std::string named[] = {text(CFG_COUNTDOWNSAMPLE), text(CFG_SHUTTERSAMPLE), text(CFG_WATERMARKFILE),
                               script.substr(0, script.find(' '))};
  for (const std::string& path : named) {
    BPTR l = Lock(path.c_str(), SHARED_LOCK);
    EXPECT_TRUE(l) << path << " is not shipped";
    if (l) UnLock(l);
  }
  struct stat st {};
  ASSERT_EQ(::stat(hostpath(named[3]).c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << named[3] << " is not executable";
}

}  // namespace
