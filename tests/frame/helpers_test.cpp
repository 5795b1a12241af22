#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/catalog.h"
#include "frame/errorcode.h"
#include "frame/helpers.h"
#include "platform/exec/faults.h"

namespace {

struct replacecase {
  const char* src;
  const char* find;
  const char* repl;
  // Counts characters without the terminator: 10 lets all ten of "Screen_Scr" through.
  UWORD capacity;
  const char* want;
};

TEST(StrReplace, Table) {
  const replacecase cases[] = {
      {"%t_%t.png", "%t", "Screen", 100, "Screen_Screen.png"},
      {"aaa", "a", "aa", 100, "aaaaaa"},            // inserted text is not searched again
      {"aaaa", "aa", "b", 100, "bb"},               // matches do not overlap
      {"abc", "x", "y", 100, "abc"},                // no match copies the source
      {"abcabc", "abc", "", 100, ""},               // replace by nothing
      {"%t_%t.png", "%t", "Screen", 10, "Screen_Scr"},  // cut at the capacity
      {"xxxxxxxx", "x", "yy", 5, "yyyyy"},
      {"", "a", "b", 100, ""},
      {"%D", "%D", "2021-03-14", 0, ""},            // no room at all
      {"ab", "ab", "abab", 3, "aba"},
  };
  for (const auto& c : cases) {
    char storage[128];
    textbuffer buf;
    textinit(&buf, storage, c.capacity);
    strreplace(&buf, c.src, c.find, c.repl);
    EXPECT_STREQ(buf.text, c.want) << c.src << " / " << c.find << " -> " << c.repl;
    EXPECT_EQ(buf.length, std::strlen(c.want));
  }
}

TEST(StrReplace, SourceMayBeTheDestination) {
  textbuf<40> buf;
  textcopy(&buf, "%t and %t");
  // The text grows from 9 to 17 characters while it is its own source, so a plain forward write
  // would overwrite the second "%t" before it is read.
  strreplace(&buf, buf.text, "%t", "Window");
  EXPECT_STREQ(buf.text, "Window and Window");
  // Growing in place past the capacity still cuts cleanly.
  textbuf<8> small;
  textcopy(&small, "a-a-a");
  // The full result would be "xyz-xyz-xyz", 11 characters; the first 8 stay.
  strreplace(&small, small.text, "a", "xyz");
  EXPECT_STREQ(small.text, "xyz-xyz-");
  EXPECT_EQ(small.length, 8);
}

TEST(StrReplace, EmptyFindAndNullsLeaveTheDestination) {
  textbuf<20> buf;
  textcopy(&buf, "keep");
  // An empty search text leaves the old contents alone, unlike a search without a match, which
  // copies the source.
  strreplace(&buf, "other", "", "x");
  EXPECT_STREQ(buf.text, "keep");
  strreplace(&buf, "other", nullptr, "x");
  strreplace(&buf, nullptr, "o", "x");
  EXPECT_STREQ(buf.text, "keep");
  EXPECT_EQ(strreplace(nullptr, "a", "a", "b"), nullptr);
  // A null replacement counts as an empty one, so the match is deleted.
  strreplace(&buf, "a.b", ".", nullptr);
  EXPECT_STREQ(buf.text, "ab");
}

TEST(StrReplace, NoMemoryForTheCopyRaisesMem) {
  textbuf<20> buf;
  textcopy(&buf, "keep");
  platform::failnth("AllocVec", 1);
  try {
    strreplace(&buf, "abc", "b", "x");
    ADD_FAILURE() << "no code raised";
  } catch (const raisederror& e) {
    EXPECT_EQ(e.code, errorcode("MEM"));
  }
  platform::clearfaults();
  EXPECT_STREQ(buf.text, "keep");
}

TEST(TextBuffer, CopyAppendTruncateAtCapacity) {
  textbuf<5> buf;
  textcopy(&buf, "abcdefgh");
  EXPECT_STREQ(buf.text, "abcde");
  EXPECT_EQ(buf.length, 5);
  textcopy(&buf, "ab");
  textappend(&buf, "cdef");
  EXPECT_STREQ(buf.text, "abcde");
  textappendchar(&buf, 'z');
  EXPECT_STREQ(buf.text, "abcde");
  textcopy(&buf, buf.text + 2);  // copy from inside itself
  EXPECT_STREQ(buf.text, "cde");
  EXPECT_EQ(buf.length, 3);
  textappendn(&buf, "123", 1);
  EXPECT_STREQ(buf.text, "cde1");
}

TEST(Chomp, LineEnds) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {{"line\r\n", "line"}, {"\n\r\n", ""}, {"a\nb\n", "a\nb"}, {"none", "none"}, {"", ""}};
  for (const auto& c : cases) {
    textbuf<20> buf;
    textcopy(&buf, c.in);
    EXPECT_EQ(chomp(&buf), &buf);
    EXPECT_STREQ(buf.text, c.want) << c.in;
    EXPECT_EQ(buf.length, std::strlen(c.want));
  }
  EXPECT_EQ(chomp(nullptr), nullptr);
}

TEST(Chomp, RecountsTextWrittenDirectly) {
  textbuf<20> buf;
  std::strcpy(buf.text, "read\n");  // as a file read fills it, length still 0
  // Going by the stored length of 0, chomp would take the buffer for empty and leave the newline
  // in.
  chomp(&buf);
  EXPECT_STREQ(buf.text, "read");
  EXPECT_EQ(buf.length, 4);
}

TEST(FastSqrt, WithinTwoTenthsOfAPercent) {
  EXPECT_EQ(fastsqrt(0.0f), 0.0f);
  EXPECT_EQ(fastsqrt(-4.0f), 0.0f);
  for (float x : {1e-6f, 0.25f, 1.0f, 2.0f, 3.0f, 10.0f, 12345.0f, 1e8f, 3.4e37f}) {
    float want = std::sqrt(x);
    // The tolerance scales with the root: for 1e8 the result may be off by 20 around 10000.
    EXPECT_NEAR(fastsqrt(x), want, want * 0.002f) << x;
  }
}

TEST(FillBytes, WordsAndTail) {
  for (LONG count : {0, 1, 3, 4, 7, 9}) {
    // Bytes outside the filled range keep 0xEE and so betray an overrun: with count 7, bytes 1 to
    // 7 change while byte 0 and bytes 8 to 15 must not.
    unsigned char mem[16];
    std::memset(mem, 0xEE, sizeof mem);
    EXPECT_EQ(fillbytes(mem + 1, 0x1A5, count), 0);  // only the low byte counts
    for (int i = 0; i < 16; i++) EXPECT_EQ(mem[i], (i >= 1 && i <= count) ? 0xA5 : 0xEE) << count << " " << i;
  }
  unsigned char one = 7;
  fillbytes(&one, 0, -3);
  EXPECT_EQ(one, 7);
  EXPECT_EQ(fillbytes(nullptr, 1, 4), 0);
}

TEST(GetCatStr, BuiltInTextOfTheCallSite) {
  // One number, two call sites, two texts: the call site decides.
  EXPECT_STREQ(getcatstr("Grab Screen", 30), "Grab Screen");
  // The literal is split because b is a hex digit: written in one piece, the escape would read as
  // \x1bb.
  EXPECT_STREQ(getcatstr("\x1b" "bGrab Screen", 30), "\x1b" "bGrab Screen");
}

TEST(LongestString, FirstOfTheLongestWins) {
  const CONST_STRPTR labels[] = {"Linemode:", "Stepsize:", "Filter:", nullptr};
  EXPECT_EQ(longeststring(labels), labels[0]) << "equal lengths: the first one";
  const CONST_STRPTR grow[] = {"a", "", "abc", "ab", "abd", nullptr};
  EXPECT_EQ(longeststring(grow), grow[2]);
  const CONST_STRPTR none[] = {nullptr};
  EXPECT_STREQ(longeststring(none), "");
  EXPECT_EQ(longeststring(nullptr), nullptr);
}

}  // namespace
