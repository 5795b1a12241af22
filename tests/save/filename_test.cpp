// The file-name template: clean-up, variables, numbering, and names that cannot be used.
#include <gtest/gtest.h>

#include <string>

#include "grab/filename.h"
#include "tests/save/savefixture.h"

using namespace savetest;

namespace {

class filename : public savefixture {
 protected:
  std::string base(const char* tmpl) {
    char out[FILENAMEBUFSIZE];
    filenamebase(&job, tmpl, &times, out, sizeof out);
    return out;
  }
  // The name makefilename chooses in RAM:Grabs (empty on failure, the reason kept).
  std::string make(const char* tmpl, filenameresult* r = nullptr, LONG last = FILENAMELASTNUMBER) {
    char outpath[FILENAMEBUFSIZE], name[FILENAMEBUFSIZE];
    filenameresult res = incontext([&] { return makefilename(&job, "RAM:Grabs", tmpl, &times, outpath, name, last); });
    if (r) *r = res;
    if (!res.ok) return "";
    EXPECT_EQ(std::string(outpath), "RAM:Grabs/" + std::string(name));
    return name;
  }
};

TEST_F(filename, TemplateIsCleanedAndExpanded) {
  struct templatecase {
    const char* tmpl;
    const char* base;
  };
  job.format = 0;
  const templatecase cases[] = {
      {"a:b/c?#.%x", "a_b\\c.png"},
      {"%y-%m-%d %H.%M.%S", "2021-03-14 09.05.30"},
      {"%D_%T", "20210314_090530"},
      {"%g %t", "Window Window"},
      {"%tGrab_%D_%n.%x", "WindowGrab_20210314_%n.png"},
      {"\033bold?#", "bold"},
      {"100%", "100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(base(c.tmpl), c.base) << c.tmpl;
  // Values are not cleaned: only the template's own characters are.
  grabjobcopytext(job.localtypename, "Fen:tre");
  EXPECT_EQ(base("%t"), "Fen:tre");
  const char* exts[] = {"png", "jpeg", "tiff", "iff", "deep", "ras", "raw", "raw", "png"};
  const WORD formats[] = {0, 1, 2, 3, 4, 5, 6, 9, -1};
  for (int i = 0; i < 9; ++i) {
    job.format = formats[i];
    EXPECT_EQ(base("x.%x"), std::string("x.") + exts[i]) << formats[i];
  }
}

TEST_F(filename, NumbersGrowOnlyWhenNeeded) {
  const std::pair<LONG, const char*> cases[] = {{1, "001"}, {999, "999"}, {1000, "1000"}, {9999, "9999"},
                                                {10000, "10000"}, {99999, "99999"}, {100000, "100000"}};
  for (const auto& [n, text] : cases) {
    char out[20];
    filenamenumber(n, out, sizeof out);
    EXPECT_STREQ(out, text) << n;
  }
}

TEST_F(filename, SequenceNumbersTakenNames) {
  EXPECT_EQ(make("%tGrab_%D_%n.%x"), "WindowGrab_20210314_000.png");
  touch("RAM:Grabs/WindowGrab_20210314_000.png");  // (the first call reserved it already)
  EXPECT_EQ(make("%tGrab_%D_%n.%x"), "WindowGrab_20210314_001.png");
  EXPECT_EQ(make("%tGrab_%D_%n.%x"), "WindowGrab_20210314_002.png");
  // Without %n the number is appended.
  EXPECT_EQ(make("Grab.png"), "Grab.png");
  EXPECT_EQ(make("Grab.png"), "Grab.png.001");
  // Each chosen name is reserved as an empty file until the writer replaces it.
  EXPECT_TRUE(hostexists("RAM:Grabs/Grab.png.001"));
  EXPECT_EQ(readfile("RAM:Grabs/Grab.png.001"), "");
}

TEST_F(filename, WithoutSequenceTheNameIsReplaced) {
  job.sequence = 0;
  touch("RAM:Grabs/WindowGrab_20210314_.png", "old");
  filenameresult r{};
  EXPECT_EQ(make("%tGrab_%D_%n.%x", &r), "WindowGrab_20210314_.png");
  EXPECT_FALSE(r.reserved);
  EXPECT_EQ(readfile("RAM:Grabs/WindowGrab_20210314_.png"), "old");  // replaced only when the save commits
}

TEST_F(filename, UnusableNamesFailWithoutWritingAnywhere) {
  filenameresult r{};
  // Nothing but characters the clean-up removes.
  EXPECT_EQ(make("??##\033", &r), "");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason, nullptr);
  // Only %n, without numbering.
  job.sequence = 0;
  EXPECT_EQ(make("%n", &r), "");
  EXPECT_FALSE(r.ok);
  // A joined path longer than 1023 characters is refused, not cut.
  job.sequence = 1;
  const std::string longname(1020, 'a');
  EXPECT_EQ(make(longname.c_str(), &r), "");
  EXPECT_FALSE(r.ok);
  // Every number taken: the search gives up rather than replace a file.
  touch("RAM:Grabs/Shot");
  for (const char* n : {"Shot.001", "Shot.002", "Shot.003"}) touch(std::string("RAM:Grabs/") + n);
  EXPECT_EQ(make("Shot", &r, 3), "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(readfile("RAM:Grabs/Shot.003"), "x");
  const auto entries = std::distance(std::filesystem::directory_iterator(hostof("RAM:Grabs")), {});
  EXPECT_EQ(entries, 4) << "a failed name left a file behind";
}

// The time stamp is counted in 64 bits: no wrap in 2038 or 2046.
TEST_F(filename, TimeTextsPast2046) {
  for (UWORD year : {2038, 2046, 2047, 2100}) {
    ClockData cd{7, 6, 5, 4, 3, year, 0};
    grabtimes t{};
    grabtimetexts(Date2Amiga(&cd), &t);
    EXPECT_EQ(std::string(t.date), std::to_string(year) + "0304");
    EXPECT_STREQ(t.time, "050607");
  }
}

}  // namespace
