// The host's clipboard text reaching unit 0 as an FTXT clip: the character conversion, what is
// pasted and what is not, and that no clip ever bounces between the host and the desktop.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/exec/faults.h"
#include "tests/platform/clipboard/clipfixture.h"

namespace {

TEST(hosttext, Utf8BecomesLatin1WithQuestionMarks) {
  struct row {
    const char* name;
    std::string utf8, latin1;
  } rows[] = {
      {"ascii", "plain text\n", "plain text\n"},
      {"latin-1 letters", "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9 \xC2\xA0\xC3\xBF",
       "Gr\xFC\xDF" "e \xE9t\xE9 \xA0\xFF"},
      {"U+0100 and the euro", "\xC4\x80 5\xE2\x82\xAC", "? 5?"},
      {"outside the BMP", "a\xF0\x9F\x98\x80z", "a?z"},
      {"stray continuation", "a\x80\xBFz", "a??z"},
      {"cut at the end", "ab\xE2\x82", "ab?"},
      {"cut before ascii", "\xC3z", "?z"},
      {"overlong", "\xC0\xAF\xE0\x80\xAF", "?????"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"bytes never used", "\xF8\xFF", "??"},
      {"empty", "", ""},
  };
  for (const row& r : rows) EXPECT_EQ(platform::latin1fromutf8(r.utf8), r.latin1) << r.name;

  std::string all;
  for (int c = 1; c < 256; c++) all.push_back(char(c));
  EXPECT_EQ(platform::latin1fromutf8(platform::utf8fromlatin1(all)), all) << "every Latin-1 character survives";
}

class hostpaste : public clipboard {
 protected:
  std::vector<std::string> tohost;
  void SetUp() override {
    clipboard::SetUp();
    platform::setcliphosthook([this](const std::string& t) { tohost.push_back(t); });
  }
  LONG clipid() {  // the current clip's ID, as a reader starting a read gets it
    io->io_ClipID = 0;
    io->io_Offset = 0;
    cmd(CMD_READ, nullptr, 0);
    return io->io_ClipID;
  }
  bool writeimage() {
    ULONG px[4] = {0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0x80808080};
    return WriteClipImage(0, CLIPTAG_Width, 2, CLIPTAG_Height, 2, CLIPTAG_Data, px, TAG_DONE);
  }
};

TEST_F(hostpaste, HostTextBecomesAnFtxtClip) {
  ASSERT_TRUE(platform::pastehosttext("Gr\xC3\xBC\xC3\x9F" "e, 5\xE2\x82\xAC"));
  const std::vector<UBYTE> want = ftxt("Gr\xFC\xDF" "e, 5?");
  EXPECT_EQ(readall(4096), want);
  EXPECT_EQ(readall(3), want);
  EXPECT_EQ(ClipType(0), CLIPTYPE_TEXT);
  std::ifstream f(hostpath("CLIPS:0"), std::ios::binary);
  EXPECT_EQ(std::vector<UBYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), want)
      << "kept in CLIPS: as a committed clip is";
  EXPECT_TRUE(tohost.empty()) << "the host's own text is not handed back to it";
  // An even length has no pad byte.
  ASSERT_TRUE(platform::pastehosttext("four"));
  EXPECT_EQ(readall(4096), ftxt("four"));
}

TEST_F(hostpaste, DesktopClipsToTheHostComeBackAsNothing) {
  // A desktop clip goes to the host as UTF-8; the host's clipboard changing to it is no new clip.
  ASSERT_TRUE(writetext("caf\xE9"));
  ASSERT_EQ(tohost, (std::vector<std::string>{"caf\xC3\xA9"}));
  LONG id = clipid();
  EXPECT_FALSE(platform::pastehosttext(tohost.back()));
  EXPECT_EQ(clipid(), id);
  EXPECT_EQ(tohost.size(), 1u) << "no second round to the host";
  // The host gets the text up to a NUL, and that comes back as nothing too.
  ASSERT_TRUE(writetext(std::string("cut\0here", 8)));
  EXPECT_EQ(tohost.back(), "cut");
  EXPECT_FALSE(platform::pastehosttext("cut"));
  EXPECT_EQ(readall(64), ftxt(std::string("cut\0here", 8)));
}

TEST_F(hostpaste, UnchangedHostTextNeverReplacesANewerClip) {
  // The window gains focus again and again: the host's text is pasted once.
  ASSERT_TRUE(platform::pastehosttext("from the host"));
  LONG id = clipid();
  EXPECT_FALSE(platform::pastehosttext("from the host"));
  EXPECT_EQ(clipid(), id);
  // A brush copied in the desktop stays through later focus changes...
  ASSERT_TRUE(writeimage());
  EXPECT_FALSE(platform::pastehosttext("from the host"));
  EXPECT_EQ(ClipType(0), CLIPTYPE_IMAGE);
  // ...and so does one copied after a desktop text that the host took.
  ASSERT_TRUE(writetext("desktop"));
  ASSERT_TRUE(writeimage());
  EXPECT_FALSE(platform::pastehosttext("desktop"));
  EXPECT_EQ(ClipType(0), CLIPTYPE_IMAGE);
  // A host text equal to what the host held before is new once the host held something else.
  ASSERT_TRUE(platform::pastehosttext("other"));
  ASSERT_TRUE(platform::pastehosttext("desktop"));
  EXPECT_EQ(readall(64), ftxt("desktop"));
  EXPECT_EQ(tohost, (std::vector<std::string>{"desktop"}));
}

TEST_F(hostpaste, EmptyHostTextPastesNothingButCounts) {
  ASSERT_TRUE(writetext("kept"));
  EXPECT_FALSE(platform::pastehosttext(""));
  EXPECT_EQ(readall(64), ftxt("kept")) << "a host holding no text clears nothing";
  // The host held a picture meanwhile; its old text again is a change.
  ASSERT_TRUE(platform::pastehosttext("again"));
  ASSERT_TRUE(writeimage());
  EXPECT_FALSE(platform::pastehosttext(""));
  EXPECT_EQ(ClipType(0), CLIPTYPE_IMAGE);
  EXPECT_TRUE(platform::pastehosttext("again"));
  EXPECT_EQ(ClipType(0), CLIPTYPE_TEXT);
}

TEST_F(hostpaste, FailedCommitKeepsTheClipAndTriesAgain) {
  ASSERT_TRUE(writetext("old"));
  platform::failnth("clipboard.update", 1);
  EXPECT_FALSE(platform::pastehosttext("new"));
  EXPECT_EQ(readall(64), ftxt("old"));
  EXPECT_TRUE(platform::pastehosttext("new")) << "the next focus or change event pastes it";
  EXPECT_EQ(readall(64), ftxt("new"));
}

}  // namespace
