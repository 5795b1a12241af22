/*
 * Checks tag lists, hooks, Latin-1 text comparison and calendar conversion by calling the library
 * directly, without booting a platform. The tag tests build lists on the stack and mostly read
 * them back through walk(), which shows what a caller sees once control tags are resolved. The
 * hook test records what its callback received, and the text and calendar tests run tables of
 * cases. An injected fault is global state, so the test that arms one clears it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/exec/faults.h"
#include "platform/utility/utility.h"

namespace {

// NextTagItem moves the local cursor and returns NULL at the end, so the caller's list pointer
// stays put. Only the tags are collected, not their data.
std::vector<Tag> walk(const TagItem* list) {
  std::vector<Tag> seen;
  const TagItem* state = list;
  while (const TagItem* t = NextTagItem(&state)) seen.push_back(t->ti_Tag);
  return seen;
}

// Counting from TAG_USER keeps these ids clear of the control tags.
constexpr Tag A = TAG_USER + 1, B = TAG_USER + 2, C = TAG_USER + 3, D = TAG_USER + 4;

}  // namespace

TEST(TagList, ControlTagsAreFollowedAndSkipped) {
  TagItem tail[] = {{C, 30}, {TAG_IGNORE, 0}, {D, 40}, {TAG_DONE, 0}};
  // TAG_SKIP with 2 passes over the two items after it, so {B, 20} is the first B seen. TAG_MORE
  // then continues in tail and does not come back.
  TagItem list[] = {{A, 10},           {TAG_IGNORE, 99}, {TAG_SKIP, 2}, {B, 1},
                    {B, 2},            {B, 20},          {TAG_MORE, IPTR(tail)},
                    {A, 666} /*unread*/, {TAG_DONE, 0}};
  EXPECT_EQ(walk(list), (std::vector<Tag>{A, B, C, D}));
  EXPECT_EQ(GetTagData(B, 0, list), 20u);  // the two skipped B items are invisible
  EXPECT_EQ(GetTagData(D, 0, list), 40u);  // reached through TAG_MORE
  EXPECT_EQ(GetTagData(A, 0, list), 10u);  // nothing after TAG_MORE is read
  EXPECT_EQ(FindTagItem(TAG_IGNORE, list), nullptr);

  // A TAG_MORE without a target ends the list, so no TAG_DONE is needed.
  TagItem morenull[] = {{A, 1}, {TAG_MORE, 0}};
  EXPECT_EQ(walk(morenull), (std::vector<Tag>{A}));
}

TEST(TagList, FirstMatchWinsAndDefaultsApply) {
  // A class's fixed tags ahead of the caller's: the fixed one is found first.
  TagItem caller[] = {{A, 5}, {B, 7}, {TAG_DONE, 0}};
  TagItem fixed[] = {{A, 0}, {TAG_MORE, IPTR(caller)}};
  // A tag that is present with data 0 gives 0, not the default of 99.
  EXPECT_EQ(GetTagData(A, 99, fixed), 0u);
  EXPECT_EQ(GetTagData(B, 99, fixed), 7u);
  EXPECT_EQ(GetTagData(C, 99, fixed), 99u);
  EXPECT_EQ(GetTagData(A, 3, nullptr), 3u);
  EXPECT_EQ(FindTagItem(A, static_cast<const TagItem*>(nullptr)), nullptr);
  EXPECT_EQ(NextTagItem(static_cast<const TagItem**>(nullptr)), nullptr);
}

TEST(TagList, CloneFlattensAndFilterRefreshPack) {
  TagItem tail[] = {{C, 3}, {TAG_DONE, 0}};
  TagItem list[] = {{A, 1}, {TAG_IGNORE, 0}, {B, 2}, {TAG_MORE, IPTR(tail)}};
  // The clone is one flat array: TAG_IGNORE and TAG_MORE are gone, leaving A, B, C and TAG_DONE.
  TagItem* clone = CloneTagItems(list);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone[0].ti_Tag, A);
  EXPECT_EQ(clone[1].ti_Tag, B);
  EXPECT_EQ(clone[2].ti_Tag, C);
  EXPECT_EQ(clone[3].ti_Tag, TAG_DONE);
  clone[1].ti_Data = 77;
  tail[0].ti_Data = 33;
  // Refreshing copies the original's current data over the clone: B goes from 77 back to 2, and C
  // picks up the new 33.
  RefreshTagItemClones(clone, list);
  EXPECT_EQ(clone[1].ti_Data, 2u);
  EXPECT_EQ(clone[2].ti_Data, 33u);

  const Tag keep[] = {A, C, TAG_DONE};
  // Filtering works in place and returns how many items remain. AND keeps the tags listed in keep;
  // NOT removes them, which empties the list of A and C.
  EXPECT_EQ(FilterTagItems(clone, keep, TAGFILTER_AND), 2u);
  EXPECT_EQ(walk(clone), (std::vector<Tag>{A, C}));
  EXPECT_EQ(FilterTagItems(clone, keep, TAGFILTER_NOT), 0u);
  EXPECT_TRUE(walk(clone).empty());
  FreeTagItems(clone);
  FreeTagItems(nullptr);

  // Cloning NULL yields a real list holding just TAG_DONE, which must be freed like any other.
  TagItem* empty = CloneTagItems(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0].ti_Tag, TAG_DONE);
  FreeTagItems(empty);

  platform::failnth("CloneTagItems", 1);
  EXPECT_EQ(CloneTagItems(list), nullptr);
  platform::clearfaults();

  TagItem boolmap[] = {{A, 0x1}, {B, 0x6}, {TAG_DONE, 0}};
  TagItem bools[] = {{A, TRUE}, {B, FALSE}, {C, TRUE}, {TAG_DONE, 0}};
  // Starting from 0xC, A sets 0x1 and gives 0xD, B being false clears 0x6 and gives 0x9, and C has
  // no entry in the map, so it changes nothing.
  EXPECT_EQ(PackBoolTags(0x4 | 0x8, bools, boolmap), 0x1u | 0x8u);
}

namespace {
// h_Data must point to a live vector and msg to at least two IPTR words, as the second one is
// read.
IPTR recordhook(Hook* h, APTR obj, APTR msg) {
  auto* seen = static_cast<std::vector<IPTR>*>(h->h_Data);
  seen->push_back(IPTR(obj));
  seen->push_back(static_cast<IPTR*>(msg)[1]);
  return 42;
}
}  // namespace

TEST(Hooks, CallHookPktPassesHookObjectAndMessage) {
  std::vector<IPTR> seen;
  Hook h{};
  h.h_Entry = recordhook;
  h.h_Data = &seen;
  IPTR words[3] = {0, 2, 0};
  int object;
  EXPECT_EQ(CallHookPkt(&h, &object, words), 42u);
  EXPECT_EQ(seen, (std::vector<IPTR>{IPTR(&object), 2}));
  EXPECT_EQ(CallHookPkt(nullptr, &object, words), 0u);
  Hook none{};
  EXPECT_EQ(CallHookPkt(&none, &object, words), 0u);
}

TEST(Text, CaseInsensitiveComparisons) {
  struct Case {
    const char *a, *b;
    LONG n;
    int sign;
  } cases[] = {
      {"WindowShadowTL.PNG", "windowshadowtl.png", 1000, 0},
      {"abc", "abd", 1000, -1},
      {"abc", "ab", 1000, 1},
      {"abcX", "ABCy", 3, 0},
      {"\xe9t\xe9", "\xc9T\xc9", 1000, 0},  // Latin-1 letters fold too
      {nullptr, "a", 1000, -1},
      {"a", nullptr, 1000, 1},
      {"x", "y", 0, 0},
  };
  for (const Case& c : cases) {
    LONG r = Strnicmp(c.a, c.b, c.n);
    // Only the sign is compared, so the size of the result is free to change.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "NULL") << " / " << (c.b ? c.b : "NULL");
  }
  EXPECT_EQ(Stricmp("RAM:", "ram:"), 0);
  EXPECT_EQ(ToUpper('q'), 'Q');
  // 0xD7 and 0xF7 differ by 0x20 just as letter pairs do, so folding by that bit alone would turn
  // one into the other.
  EXPECT_EQ(ToUpper(0xF7), 0xF7);  // the division sign has no case
  EXPECT_EQ(ToLower(0xD7), 0xD7);
  EXPECT_EQ(ToLower('Z'), 'z');
}

// Seconds count from 1 January 1978, a Sunday, which is weekday 0. Day 59 is 31 + 28 days on, so 1
// March, and 59 % 7 = 3 makes it a Wednesday. The last case lies beyond 2100, which is no leap
// year; counting it as one would give 6 February.
TEST(Calendar, ConvertsBothWaysAcrossLeapYearsAndPast2046) {
  struct Case {
    QUAD seconds;
    ClockData cd;
  } cases[] = {
      {0, {0, 0, 0, 1, 1, 1978, 0}},
      {86400 * 59, {0, 0, 0, 1, 3, 1978, 3}},
      {(QUAD(15413) * 86400) + 9 * 3600 + 5 * 60 + 30, {30, 5, 9, 14, 3, 2020, 6}},
      {QUAD(0x7FFFFFFF) + 1, {8, 14, 3, 19, 1, 2046, 5}},  // where a signed 32-bit count wraps
      {QUAD(0xFFFFFFFF), {15, 28, 6, 7, 2, 2114, 3}},
  };
  for (const Case& c : cases) {
    ClockData cd{};
    Amiga2Date(c.seconds, &cd);
    EXPECT_EQ(cd.year, c.cd.year) << c.seconds;
    EXPECT_EQ(cd.month, c.cd.month) << c.seconds;
    EXPECT_EQ(cd.mday, c.cd.mday) << c.seconds;
    EXPECT_EQ(cd.hour, c.cd.hour) << c.seconds;
    EXPECT_EQ(cd.min, c.cd.min) << c.seconds;
    EXPECT_EQ(cd.sec, c.cd.sec) << c.seconds;
    EXPECT_EQ(cd.wday, c.cd.wday) << c.seconds;
    EXPECT_EQ(Date2Amiga(&cd), c.seconds);
  }
  ClockData feb29{0, 0, 0, 29, 2, 2021, 0};
  EXPECT_EQ(CheckDate(&feb29), 0);
  feb29.year = 2024;
  EXPECT_NE(CheckDate(&feb29), 0);
  ClockData early{0, 0, 0, 1, 1, 1977, 0};
  EXPECT_EQ(CheckDate(&early), 0);
  EXPECT_EQ(CheckDate(nullptr), 0);
  Amiga2Date(0, nullptr);
}
