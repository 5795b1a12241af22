/*
 * Checks the formatter through three entry points: formattext, which returns a string, formatinto,
 * which fills a caller's buffer and returns a length, and RawDoFmt, which hands each byte to a
 * callback. Arguments travel as an array of IPTR slots that the conversions take in order. One
 * table runs through both text functions, so they must agree; the later tests pin the buffer limit
 * and the callback's protocol.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/exec/rawdofmt.h"

using platform::formatinto;
using platform::formattext;

namespace {
// Going through ULONG zero-extends a negative LONG: num(-42) puts 0xFFFFFFD6 in the slot, so "%ld"
// has to take the sign from bit 31, not from the slot's top bit.
IPTR num(LONG v) { return IPTR(ULONG(v)); }
IPTR str(const char* s) { return IPTR(s); }
}  // namespace

TEST(RawDoFmt, Conversions) {
  struct {
    const char* fmt;
    std::vector<IPTR> args;
    const char* expect;
  } cases[] = {
      {"%ld", {num(-42)}, "-42"},
      {"%ld%%", {num(75)}, "75%"},
      {"%ld x %ld", {num(640), num(480)}, "640 x 480"},
      {"%04.4ld", {num(2021)}, "2021"},
      {"%02.2ld", {num(3)}, "03"},
      {"%03.3ld", {num(1000)}, "1000"},       // a limit never cuts a number
      {"%3.3ld,%3.3ld", {num(7), num(255)}, "  7,255"},
      {"%08.8lx", {num(0x1234abcd)}, "1234ABCD"},
      {"%08.8lX", {num(0x1234ABCD)}, "1234ABCD"},
      {"$%08.8lx", {num(0xFF)}, "$000000FF"},
      {"%lx", {num(-1)}, "FFFFFFFF"},         // 32 bits, whatever the slot holds above
      {"%lx", {IPTR(SIPTR(-2))}, "FFFFFFFE"},        // a LONG sign-extended into its slot
      {"%ld", {IPTR(SIPTR(-2))}, "-2"},
      {"%ld", {IPTR(0x1FFFFFFFFull)}, "-1"},
      {"%lu", {num(-1)}, "4294967295"},
      {"%05ld", {num(-42)}, "-0042"},
      {"%-5ld|", {num(42)}, "42   |"},
      {"%5s|%-5s|", {str("ab"), str("cd")}, "   ab|cd   |"},
      {"%.3s", {str("abcdef")}, "abc"},
      {"%s", {IPTR(0)}, ""},
      {"%lc%lc", {IPTR('o'), IPTR('k')}, "ok"},
      {"%s\033A[%08.8lx]%lc%s", {str("\033c"), num(0xABC), IPTR(' '), str("tail")}, "\033c\033A[00000ABC] tail"},
      {"%s\033A[%08.8lx]%lc%s", {str("\033c"), num(0xABC), IPTR(0), str("tail")}, "\033c\033A[00000ABC]"},  // 0 ends the text
      {"100%", {}, "100%"},
      {"%q%ld", {num(1)}, "%q1"},
      {"D: Marlin: Could not quit \"%s\"\n", {str("x")}, "D: Marlin: Could not quit \"x\"\n"},
  };
  for (auto& c : cases) {
    // The extra slot gives the row without arguments, "100%", a real array to point at, since
    // data() of an empty vector may be null.
    c.args.push_back(0);
    EXPECT_EQ(formattext(c.fmt, c.args.data()), c.expect) << c.fmt;
    char buf[128];
    // The returned length leaves out the terminator, like strlen.
    EXPECT_EQ(formatinto(buf, sizeof buf, c.fmt, c.args.data()), std::strlen(c.expect)) << c.fmt;
    EXPECT_STREQ(buf, c.expect) << c.fmt;
  }
}

// An address formatted into a text (an inline picture escape) must come back whole.
TEST(RawDoFmt, AddressesSurviveHex) {
  static int object;
  IPTR args[] = {IPTR(&object)};
  std::string text = formattext("\033A[%08.8lx]", args);
  ASSERT_EQ(text.substr(0, 3), "\033A[");
  // strtoull stops at the "]", so the number of digits is left open and only the value counts.
  EXPECT_EQ(std::strtoull(text.c_str() + 3, nullptr, 16), uint64_t(IPTR(&object)));
}

TEST(RawDoFmt, OutputIsBoundedByTheBuffer) {
  IPTR args[] = {str("a long window title"), num(123456)};
  // The full text has 26 characters: 27 is the exact fit with its terminator, 20 cuts right after
  // the title, and 1 leaves room for the terminator alone, so n is 0.
  for (ULONG size : {1u, 2u, 8u, 20u, 27u}) {
    // Four guard bytes follow the size that formatinto is told about; they must still read "####"
    // afterwards.
    std::vector<char> buf(size + 4, '#');
    ULONG n = formatinto(buf.data(), size, "%s %ld", args);
    std::string full = "a long window title 123456";
    EXPECT_EQ(n, std::min<ULONG>(size - 1, ULONG(full.size())));
    EXPECT_EQ(std::string(buf.data()), full.substr(0, n));
    EXPECT_EQ(std::string(buf.data() + size, 4), "####") << "wrote past the buffer of " << size;
  }
  char keep = 'k';
  // With size 0 not even a terminator may be written, so keep stays 'k'.
  EXPECT_EQ(formatinto(&keep, 0, "%s", args), 0u);
  EXPECT_EQ(keep, 'k');
  EXPECT_EQ(formatinto(nullptr, 10, "%s", args), 0u);
}

TEST(RawDoFmt, CallbackGetsTheTerminatorAndTheNextSlotComesBack) {
  IPTR args[] = {num(1), num(2), num(3)};
  std::string got;
  // The end of the text arrives as a call with c == 0, shown here as '$'. The result points at the
  // first slot not used, so two conversions return &args[2].
  APTR rest = RawDoFmt("%ld-%ld", args, [](UBYTE c, APTR d) { *static_cast<std::string*>(d) += char(c ? c : '$'); }, &got);
  EXPECT_EQ(got, "1-2$");
  EXPECT_EQ(rest, &args[2]);
  // Without a callback the format is still walked and its slots are counted.
  EXPECT_EQ(RawDoFmt("%ld", args, nullptr, nullptr), &args[1]);
  got.clear();
  RawDoFmt(nullptr, args, [](UBYTE c, APTR d) { *static_cast<std::string*>(d) += char(c ? c : '$'); }, &got);
  EXPECT_EQ(got, "$");
}
