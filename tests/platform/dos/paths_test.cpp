/*
 * Checks the path, number and error-code helpers of the dos layer, mostly as tables of input and
 * expected result run through one loop. The path tests cover taking a path apart and joining it
 * again, first each way alone and then as a round trip. The number tests cover two parsers that
 * report bad text differently: one returns -1, the other just yields 0. The last test covers the
 * error code that the path tests also read after a failed join.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>
#include <string>

#include "platform/dos/dos.h"

TEST(PathText, FilePartAndPathPart) {
  struct {
    const char* path;
    const char* file;  // FilePart
    const char* drawer;  // what is left when PathPart is cut
  } cases[] = {
      {"RAM:a/b", "b", "RAM:a"},
      {"RAM:b", "b", "RAM:"},
      {"RAM:", "", "RAM:"},
      {"b", "b", ""},
      {"", "", ""},
      {"a/b/c.png", "c.png", "a/b"},
      {"a/b/", "", "a/b"},
      {"/x", "x", "/"},
      {"a//x", "x", "a//"},
      {"RAM:/x", "x", "RAM:/"},
      {"SYS:Data/Screenbar/Kestrel/", "", "SYS:Data/Screenbar/Kestrel"},
  };
  for (auto& c : cases) {
    EXPECT_STREQ(FilePart(c.path), c.file) << c.path;
    // PathPart returns a position inside the string it is given, so the cut needs a writable copy.
    // In "RAM:a/b" the zero lands on the slash, but in "RAM:b" it lands after the colon, which
    // stays with the drawer.
    std::string buf = c.path;
    *PathPart(buf.data()) = 0;
    EXPECT_STREQ(buf.c_str(), c.drawer) << c.path;
  }
  EXPECT_EQ(FilePart(nullptr), nullptr);
  EXPECT_EQ(PathPart(nullptr), nullptr);
}

TEST(PathText, AddPartJoins) {
  struct {
    const char* path;
    const char* name;
    ULONG size;
    BOOL ok;
    const char* result;
  } cases[] = {
      {"RAM:", "x", 64, TRUE, "RAM:x"},
      {"RAM:a", "x", 64, TRUE, "RAM:a/x"},
      {"RAM:a/", "x", 64, TRUE, "RAM:a/x"},
      {"", "x", 64, TRUE, "x"},
      {"RAM:a", "SYS:b", 64, TRUE, "SYS:b"},
      {"RAM:a", "", 64, TRUE, "RAM:a"},
      // Each leading "/" goes up one drawer; a leading ":" is the root of the path's volume.
      {"SYS:a", "/b", 64, TRUE, "SYS:b"},
      {"SYS:a/b", "/c", 64, TRUE, "SYS:a/c"},
      {"SYS:a/b/", "/c", 64, TRUE, "SYS:a/c"},
      {"SYS:a/b", "//c", 64, TRUE, "SYS:c"},
      {"SYS:a/b", "/", 64, TRUE, "SYS:a"},
      {"SYS:a", "//b", 64, TRUE, "SYS:/b"},  // past the volume's root: left for the lock to refuse
      {"a", "/x", 64, TRUE, "x"},
      {"a", "//x", 64, TRUE, "/x"},
      {"", "/x", 64, TRUE, "/x"},
      {"a//", "/x", 64, TRUE, "a///x"},      // the path's own "up" marks are kept
      {"SYS:a", ":x", 64, TRUE, "SYS:x"},
      {"SYS:a/b/c", ":x/y", 64, TRUE, "SYS:x/y"},
      {"a/b", ":x", 64, TRUE, ":x"},
      {"SYS:a/b", "/cd", 9, TRUE, "SYS:a/cd"},
      {"SYS:a/b", "/cde", 9, FALSE, "SYS:a/b"},
      {"RAM:a", "b/c", 64, TRUE, "RAM:a/b/c"},
      {"RAM:a", "xy", 9, TRUE, "RAM:a/xy"},    // exactly fits with its terminator
      {"RAM:a", "xyz", 9, FALSE, "RAM:a"},     // one too many: unchanged
      {"RAM:a", "LONGVOL:x", 9, FALSE, "RAM:a"},
  };
  for (auto& c : cases) {
    // The real buffer is 64 bytes whatever size a case claims, so a join that ignored a claimed 9
    // would show up in the comparison instead of overrunning the array.
    char buf[64];
    std::strcpy(buf, c.path);
    // Cleared for each case, or a code left by an earlier failure could satisfy the check below.
    SetIoErr(0);
    EXPECT_EQ(AddPart(buf, c.name, c.size), c.ok) << c.path << " + " << c.name;
    EXPECT_STREQ(buf, c.result) << c.path << " + " << c.name;
    if (!c.ok) {
      EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
    }
  }
  char buf[8] = "RAM:";
  EXPECT_FALSE(AddPart(nullptr, "x", 8));
  EXPECT_FALSE(AddPart(buf, nullptr, 8));
  EXPECT_FALSE(AddPart(buf, "x", 0));
}

// The drawer builder of the save step splits a path from the end with PathPart and
// rebuilds it with AddPart; the two must undo each other.
TEST(PathText, SplitAndRejoinRoundTrips) {
  for (const char* path : {"RAM:a/b/c", "SYS:Data/Screenbar/Kestrel", "RAM:x"}) {
    std::string rest = path;
    std::vector<std::string> parts;
    // "RAM:a/b/c" gives c, b, a while rest shrinks to "RAM:a/b", "RAM:a", "RAM:", whose empty file
    // part ends the loop. A path with a trailing slash would stop at once, so none is listed.
    for (;;) {
      std::string file = FilePart(rest.c_str());
      if (file.empty()) break;
      parts.insert(parts.begin(), file);
      rest.resize(size_t(PathPart(rest.c_str()) - rest.c_str()));
    }
    char buf[1024];
    std::strcpy(buf, rest.c_str());
    for (auto& p : parts) ASSERT_TRUE(AddPart(buf, p.c_str(), sizeof buf));
    EXPECT_STREQ(buf, path);
  }
}

TEST(Numbers, StrToLong) {
  struct {
    const char* text;
    // Counts blanks and sign too: "  -17x" uses 2 + 1 + 2 = 5. Overflow clamps the value but still
    // consumes every digit.
    LONG used;
    LONG value;
  } cases[] = {
      {"42", 2, 42}, {"  -17x", 5, -17}, {"+5", 2, 5}, {"\t9", 2, 9},
      {"x1", -1, 0}, {"", -1, 0}, {"-", -1, 0}, {"99999999999", 11, INT32_MAX}, {"-99999999999", 12, INT32_MIN},
  };
  for (auto& c : cases) {
    LONG v = 0;
    EXPECT_EQ(StrToLong(c.text, &v), c.used) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(StrToLong(nullptr, nullptr), -1);
}

// A sign goes before the base prefix, "$" for hex or "%" for binary, and reading stops at the
// first character that is no digit of that base: "%102" reads 10, which is 2.
TEST(Numbers, SettingsNumbers) {
  struct {
    const char* text;
    LONG value;
  } cases[] = {
      {"640", 640}, {"  \t\n 12", 12}, {"-3", -3}, {"$ff", 255}, {"$1A", 26}, {"-$10", -16},
      {"%101", 5}, {"%102", 2}, {"12px", 12}, {"", 0}, {"abc", 0}, {"$", 0}, {"--1", 0},
      {"$g", 0}, {"99999999999", INT32_MAX}, {"1.5", 1},
  };
  for (auto& c : cases) EXPECT_EQ(platform::parsenumber(c.text), c.value) << c.text;
  EXPECT_EQ(platform::parsenumber(nullptr), 0);
}

TEST(Errors, IoErrIsPerThreadAndFaultReadsIt) {
  SetIoErr(ERROR_OBJECT_NOT_FOUND);
  // Starts at -1 so that the 0 seen later must come from the new thread's own IoErr.
  LONG other = -1;
  std::thread([&] { other = IoErr(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(SetIoErr(0), ERROR_OBJECT_NOT_FOUND);
  char buf[64];
  EXPECT_TRUE(Fault(ERROR_OBJECT_NOT_FOUND, "Open", buf, sizeof buf));
  EXPECT_STREQ(buf, "Open: object not found");
  // "Error 9999" is cut to seven characters and a terminator, and a cut text still counts as
  // success.
  EXPECT_TRUE(Fault(9999, nullptr, buf, 8));
  EXPECT_STREQ(buf, "Error 9");
  EXPECT_FALSE(Fault(0, "x", buf, sizeof buf));
}
