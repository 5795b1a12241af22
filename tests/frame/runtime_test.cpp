#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "frame/context.h"
#include "frame/runtime.h"
#include "frame/startup.h"
#include "framefixture.h"
#include "imaging/resample.h"
#include "platform/intuition/intuition.h"

using namespace frametest;

namespace {

class runtime : public opened {
 protected:
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    g = opener(base)->global;
  }
  void TearDown() override {
    // This close has to come before the base teardown: with an opening left, the expunge there
    // would only be deferred and the module's classes would outlive it. The pointer is null if the
    // open in SetUp failed.
    if (base) CloseLibrary(base);
    opened::TearDown();
  }
  // Runs fn inside the opening's context; the code it raised, or 0.
  template <typename Fn>
  ULONG raised(Fn fn) {
    ULONG code = 0;
    // The fallback and the normal result are both 0, so only the code tells a raise from a normal
    // end.
    guarded(g, 0, [&] {
      fn();
      return 0;
    }, &code);
    return code;
  }
  Library* base = nullptr;
  globalblock* g = nullptr;
};

TEST_F(runtime, AllocatorClearsTracksAndRaisesMem) {
  // Counts are compared with this starting value, as the opening may hold tracked blocks of its
  // own.
  size_t before = g->trackedcount;
  EXPECT_EQ(raised([&] {
    auto* p = static_cast<UBYTE*>(rtalloc(1000));
    for (int i = 0; i < 1000; i++) ASSERT_EQ(p[i], 0);
    EXPECT_EQ(g->trackedcount, before + 1);
    rtfree(p);
    rtfree(nullptr);
    EXPECT_EQ(g->trackedcount, before);
  }), 0u);
  // Failure raises instead of returning null, for a zero size too, so callers need not test the
  // pointer.
  EXPECT_EQ(raised([] { rtalloc(0); }), errorcode("MEM"));
  EXPECT_EQ(raised([] { rtalloc(size_t(1) << 40); }), errorcode("MEM"));
  platform::failnth("AllocVec", 1);
  EXPECT_EQ(raised([] { rtalloc(16); }), errorcode("MEM"));
  EXPECT_EQ(g->trackedcount, before);
}

TEST_F(runtime, AllocatedTextBuffers) {
  EXPECT_EQ(raised([] {
    textbuffer* buf = newtextbuffer(40);
    EXPECT_EQ(buf->capacity, 40);
    EXPECT_STREQ(buf->text, "");
    textformat(buf, "%s", "a text longer than forty characters, cut at forty");
    EXPECT_EQ(buf->length, 40);
    EXPECT_STREQ(buf->text, "a text longer than forty characters, cut");
    freetextbuffer(buf);
    freetextbuffer(nullptr);
  }), 0u);
}

TEST_F(runtime, TrackedBlocksGoWithTheOpening) {
  // What an opening and its close leave behind without any block of ours...
  CloseLibrary(base);
  const uint64_t plain = platform::livememoryblocks();
  base = open();
  ASSERT_NE(base, nullptr);
  g = opener(base)->global;
  CloseLibrary(base);
  const uint64_t leftbyplain = platform::livememoryblocks() - plain;
  // ...is what it leaves with ten blocks it never freed: the last close frees them.
  base = open();
  ASSERT_NE(base, nullptr);
  g = opener(base)->global;
  const size_t tracked = g->trackedcount;
  raised([] {
    for (int i = 0; i < 10; i++) rtalloc(100 + i);
  });
  EXPECT_EQ(g->trackedcount, tracked + 10);
  const uint64_t withblocks = platform::livememoryblocks();
  CloseLibrary(base);
  base = nullptr;
  EXPECT_GE(withblocks - plain, leftbyplain + 10);
  EXPECT_EQ(platform::livememoryblocks() - plain, leftbyplain);
}

TEST_F(runtime, TheOpeningHoldsTheSharedScaleCache) {
  // Not live until the editor makes it; a pass through it then fills it, and the block's end
  // takes its tables (the sanitizer build's leak check watches that).
  EXPECT_FALSE(g->scalecache.live);
  ASSERT_TRUE(initscalecache(&g->scalecache, 64));
  std::vector<uint32_t> src(8 * 8, 0xFF336699u), dst(5 * 3);
  ASSERT_NE(resample32(src.data(), 0, 0, 8 * 4, 8, 8, dst.data(), 5 * 4, 5, 3, 3, &g->scalecache), nullptr);
  EXPECT_EQ(g->scalecache.count, 2);
  ASSERT_NE(resample32(src.data(), 0, 0, 8 * 4, 8, 8, dst.data(), 5 * 4, 5, 3, 3, &g->scalecache), nullptr);
  EXPECT_EQ(g->scalecache.hits, 2u);
  EXPECT_EQ(dst[0], 0xFF336699u);
}

TEST_F(runtime, SeveralProcessesAllocateAndFormatAtOnce) {
  constexpr int threads = 6, rounds = 400;
  size_t before = g->trackedcount;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++) {
    workers.emplace_back([&, t] {
      // The workers all enter the same opening, so they compete for one set of tracked blocks.
      guarded(g, 0, [&] {
        std::vector<APTR> mine;
        for (int i = 0; i < rounds; i++) {
          mine.push_back(rtalloc(16 + size_t(i % 7)));
          if (i % 3 == 0) {
            // Every third round drops the oldest block, not the newest, so blocks leave out of
            // order. That frees 134 of the 400 blocks early and leaves 266 for the loop at the
            // end.
            rtfree(mine.front());
            mine.erase(mine.begin());
          }
          if (APTR p = taskalloc(24)) taskfree(p);
          // Rounds 0, 100, 200 and 300 print, which gives four lines per worker and 24 in all.
          if (i % 100 == 0) debugline("worker %ld round %ld", LONG(t), LONG(i));
        }
        for (APTR p : mine) rtfree(p);
        return 0;
      });
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(g->trackedcount, before);
  // Every line came out whole.
  int lines = 0;
  for (const auto& line : platform::seriallines())
    if (line.rfind("worker ", 0) == 0) {
      lines++;
      EXPECT_NE(line.find(" round "), std::string::npos) << line;
    }
  EXPECT_EQ(lines, threads * 4);
}

TEST_F(runtime, TaskPoolAllocation) {
  raised([] {
    auto* p = static_cast<UBYTE*>(taskalloc(300));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 300; i++) ASSERT_EQ(p[i], 0);
    taskfree(p);
    // Unlike rtalloc, the task allocator answers a zero size with null and raises nothing.
    EXPECT_EQ(taskalloc(0), nullptr);
    taskfree(nullptr);
  });
  EXPECT_EQ(taskalloc(8), nullptr);  // outside any opening
}

TEST_F(runtime, PoolAllocWithAndWithoutAPool) {
  APTR pool = CreatePool(MEMF_PUBLIC, 4096, 256);
  ASSERT_NE(pool, nullptr);
  // poolfree gets only the block's address, so a block must itself tell whether it came from the
  // pool or from general memory. Both origins take the same path here.
  for (APTR from : {pool, APTR(nullptr)}) {
    ULONG code = raised([&] {
      // 5000 bytes is more than one 4096-byte puddle of the pool holds.
      auto* p = static_cast<UBYTE*>(poolalloc(from, 5000));
      std::memset(p, 0xAB, 5000);  // the whole size is usable
      poolfree(p);                  // back to where it came from: no leak without a pool
      auto* q = static_cast<UBYTE*>(poolalloc(from, 1));
      q[0] = 1;
      poolfree(q);
    });
    EXPECT_EQ(code, 0u);
    // The last value is the most negative LONG, which must not pass for a size of 2 GB.
    for (LONG bad : {0, -1, LONG(0x80000000)}) EXPECT_EQ(raised([&] { poolalloc(from, bad); }), errorcode("MEM")) << bad;
  }
  platform::failnth("AllocVec", 1);
  EXPECT_EQ(raised([] { poolalloc(nullptr, 10); }), errorcode("MEM"));
  poolfree(nullptr);
  DeletePool(pool);
}

TEST_F(runtime, FormattingCutsAtTheCapacity) {
  textbuf<12> small;
  textformat(&small, "%s v%ld", "diskfont.library", 37L);
  EXPECT_STREQ(small.text, "diskfont.lib");
  EXPECT_EQ(small.length, 12);
  textbuf<200> big;
  textformat(&big, "Could not open %s v%ld", "diskfont.library", 37L);
  EXPECT_STREQ(big.text, "Could not open diskfont.library v37");
  // Hex digits come out as capitals although the conversion is a small x, unlike in the C
  // library's printf.
  textformat(&big, "[%08lx] %-4s|%3ld", 0xBEEFUL, "ab", -5L);
  EXPECT_STREQ(big.text, "[0000BEEF] ab  | -5");
}

TEST_F(runtime, ErrorRequesterShowsItsTextLiterally) {
  // A hotkey typed by the user may hold conversions; they must reach the user as typed.
  int answered = 0;
  platform::setrequesterresponder([&](const platform::requesterrecord&) {
    answered++;
    return LONG(0);
  });
  raised([] { errorrequester("Could not install hotkey \"ctrl %s %ld %%\""); });
  // The responder refers to the local counter, so it is removed before that goes out of scope.
  platform::setrequesterresponder(nullptr);
  EXPECT_EQ(answered, 1);
  auto shown = platform::requesters();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Kestrel.sbar");
  EXPECT_EQ(shown[0].text, "Could not install hotkey \"ctrl %s %ld %%\"");
}

TEST_F(runtime, ContextNestsAndHandlersAreTheCallersOwn) {
  EXPECT_EQ(currentglobal(), nullptr);
  // Merely a distinct address with no block behind it: entering a context and raising in it must
  // not read through the pointer.
  globalblock* other = reinterpret_cast<globalblock*>(0x1000);
  ULONG inner = 0;
  LONG r = guarded(g, LONG(0), [&] {
    EXPECT_EQ(currentglobal(), g);
    // An inner entry point (a hook called from a dispatcher) with a handler of its own.
    LONG v = guarded(other, LONG(-1), [&]() -> LONG {
      EXPECT_EQ(currentglobal(), other);
      // raisecode does not return, which is why this lambda has no return statement; guarded
      // supplies the -1.
      raisecode(errorcode("FILE"));
    }, &inner);
    EXPECT_EQ(currentglobal(), g);
    // Reaching this line shows that the inner handler used up the error: the outer call ends
    // normally with 5, not with its fallback 0.
    return v == -1 ? 5 : 0;
  });
  EXPECT_EQ(r, 5);
  EXPECT_EQ(inner, errorcode("FILE"));
  EXPECT_EQ(currentglobal(), nullptr);
  // Other exceptions are stopped at the entry point as well.
  ULONG code = 0;
  EXPECT_EQ(guarded(g, 1, []() -> int { throw std::bad_alloc(); }, &code), 1);
  EXPECT_EQ(code, errorcode("MEM"));
}

}  // namespace
