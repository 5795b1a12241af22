// The bar's sample player on the silent sink and the manual clock: playbacks come back on the
// bar's signal, samples live exactly as long as they are kept or played, and nothing is left
// replying to a port that has gone.
#include "frame/soundplayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "frame/context.h"
#include "framefixture.h"
#include "platform/dos/sysroot.h"
#include "platform/multimedia/audio.h"
#include "platform/timer/clock.h"

using namespace frametest;

namespace {

// WAV numbers are stored low byte first, so 8000 (0x1F40) becomes 40 1F. The shift binds tighter
// than the mask, so the second byte is bits 8 to 15.
void put16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); }

// A mono 16-bit WAV of `frames` frames at 8 kHz: 1000 frames play for 125 ms.
std::string wav(uint32_t frames) {
  std::string s = "RIFF";
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data
  // header and the samples. For 1000 frames that is 2036.
  put32(s, 36 + frames * 2);
  s += "WAVEfmt ";
  // In order: chunk length 16, PCM, one channel, 8000 frames a second, 16000 bytes a second, 2
  // bytes a frame, 16 bits a sample.
  put32(s, 16), put16(s, 1), put16(s, 1), put32(s, 8000), put32(s, 16000), put16(s, 2), put16(s, 16);
  s += "data";
  put32(s, frames * 2);
  for (uint32_t i = 0; i < frames; i++) put16(s, (i * 97) & 0x7FFF);
  return s;
}

// Gives a test an open library, a short sample in RAM:, a signal bit and an entered context. Tests
// dispose of their own players, because the teardown expects no playback to be active and frees
// the bit the players' ports signal.
class soundplayertest : public opened {
 protected:
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    g = opener(base)->global;
    platform::resolvedpath r = platform::resolve("RAM:tick.wav");
    ASSERT_TRUE(r.ok);
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // test loads it.
    std::ofstream(r.host, std::ios::binary) << wav(1000);
    bit = AllocSignal(-1);
    ASSERT_GE(bit, 0);
    // Allocated on the heap so that the context spans SetUp, the test body and TearDown; it is
    // left again before the library closes.
    scope = new contextscope(g);
  }
  void TearDown() override {
    delete scope;
    FreeSignal(bit);
    EXPECT_EQ(platform::activeplaybacks(), 0);
    if (base) CloseLibrary(base);
    opened::TearDown();
  }
  ULONG mask() const { return 1u << bit; }

  Library* base = nullptr;
  globalblock* g = nullptr;
  contextscope* scope = nullptr;
  LONG bit = -1;
};

TEST_F(soundplayertest, KeptSamplePlaysThreeTimesAndStaysLoaded) {
  soundplayer* player = soundplayernew(bit, 0);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->port->mp_SigBit, bit);
  soundrecord* tick = soundload("RAM:tick.wav");
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->freewhendone, 1);
  soundkeep(tick);
  IClass* streamclass = OCLASS(tick->object);
  // The number of live objects shows whether a sample is still loaded without touching a record
  // that may be gone.
  ULONG samples = streamclass->cl_ObjectCount;
  for (int i = 0; i < 3; i++) EXPECT_NE(soundplay(player, tick), nullptr);
  EXPECT_EQ(tick->playbacks, 3);

  soundreap(player);  // nothing has ended yet
  EXPECT_EQ(tick->playbacks, 3);
  // The clock counts in microseconds: 1000 frames at 8000 a second last 125000.
  platform::advance(125000);
  // Signals do not add up, so three returned playbacks may wake the task only once. The loop
  // therefore goes by the playback count, not by the number of waits.
  while (tick->playbacks > 0) {
    Wait(mask());
    soundreap(player);
  }
  EXPECT_EQ(streamclass->cl_ObjectCount, samples);  // still loaded
  auto played = platform::audioplaybacks();
  ASSERT_EQ(played.size(), 3u);
  for (const auto& p : played) EXPECT_EQ(p.result, AUDIO_DONE);

  soundfree(tick);  // nothing plays it: goes at once
  EXPECT_EQ(streamclass->cl_ObjectCount, samples - 1);
  soundplayerdispose(player);
}

TEST_F(soundplayertest, SampleFreedWhilePlayingGoesWhenThePlaybackIsCollected) {
  soundplayer* player = soundplayernew(bit, 0);
  ASSERT_NE(player, nullptr);
  soundrecord* shutter = soundload("RAM:tick.wav");
  ASSERT_NE(shutter, nullptr);
  IClass* streamclass = OCLASS(shutter->object);
  ULONG samples = streamclass->cl_ObjectCount;
  ASSERT_NE(soundplay(player, shutter), nullptr);
  // Freeing a playing sample only marks it to go: the record stays valid until soundreap collects
  // its last playback, so it may still be read below but not after the reap.
  soundfree(shutter);
  EXPECT_EQ(streamclass->cl_ObjectCount, samples);  // still playing
  EXPECT_EQ(shutter->playbacks, 1);

  platform::advance(125000);
  Wait(mask());
  soundreap(player);
  EXPECT_EQ(streamclass->cl_ObjectCount, samples - 1);
  EXPECT_EQ(platform::audioplaybacks().size(), 1u);
  soundplayerdispose(player);
}

TEST_F(soundplayertest, DisposeStopsAndCollectsRunningPlaybacks) {
  soundplayer* player = soundplayernew(bit, 0);
  ASSERT_NE(player, nullptr);
  soundrecord* shutter = soundload("RAM:tick.wav");
  soundrecord* kept = soundload("RAM:tick.wav");
  ASSERT_TRUE(shutter && kept);
  soundkeep(kept);
  IClass* streamclass = OCLASS(shutter->object);
  ULONG samples = streamclass->cl_ObjectCount;
  ASSERT_NE(soundplay(player, shutter), nullptr);
  ASSERT_NE(soundplay(player, kept), nullptr);
  EXPECT_EQ(platform::activeplaybacks(), 2);

  // The manual clock has not moved, so neither playback can end by itself and both must be
  // reported as aborted.
  soundplayerdispose(player);  // before either has played to its end
  EXPECT_EQ(platform::activeplaybacks(), 0);
  auto played = platform::audioplaybacks();
  ASSERT_EQ(played.size(), 2u);
  for (const auto& p : played) EXPECT_EQ(p.result, AUDIO_ABORTED);
  EXPECT_EQ(streamclass->cl_ObjectCount, samples - 1);  // the shutter went, the kept one stays
  EXPECT_EQ(kept->playbacks, 0);
  // Disposing of the player brought the count back to 0, so this free takes effect at once.
  soundfree(kept);
  EXPECT_EQ(streamclass->cl_ObjectCount, samples - 2);
}

TEST_F(soundplayertest, FailedStartsLeaveNothingToCollect) {
  soundplayer* player = soundplayernew(bit, 0);
  ASSERT_NE(player, nullptr);
  soundrecord* tick = soundload("RAM:tick.wav");
  ASSERT_NE(tick, nullptr);
  soundkeep(tick);
  // The faults hit different steps of a start, and each failure must undo the steps before it.
  for (const char* fault : {"CreateNewProc", "MediaObject:audio.output", "AllocPooled"}) {
    SCOPED_TRACE(fault);
    platform::failnth(fault, 1);
    EXPECT_EQ(soundplay(player, tick), nullptr);
    platform::clearfaults();
    EXPECT_EQ(tick->playbacks, 0);
    EXPECT_EQ(player->running, nullptr);
    // A message left on the port would later be collected as a playback that never ran.
    EXPECT_EQ(GetMsg(player->port), nullptr);
  }
  // A unit that is not there: no output, nothing played.
  soundplayer* nounit = soundplayernew(bit, 99);
  // Making a player for a missing unit succeeds; the failure appears only when it is asked to
  // play.
  ASSERT_NE(nounit, nullptr);
  EXPECT_EQ(soundplay(nounit, tick), nullptr);
  soundplayerdispose(nounit);
  // The player still plays afterwards.
  ASSERT_NE(soundplay(player, tick), nullptr);
  platform::advance(125000);
  while (tick->playbacks > 0) {  // the failed starts may have left the signal set: re-poll
    Wait(mask());
    soundreap(player);
  }
  EXPECT_EQ(platform::audioplaybacks().back().result, AUDIO_DONE);
  soundfree(tick);
  soundplayerdispose(player);
}

TEST_F(soundplayertest, NothingToPlayIsRefusedQuietly) {
  EXPECT_EQ(soundload(""), nullptr);
  EXPECT_EQ(soundload(nullptr), nullptr);
  EXPECT_EQ(soundload("RAM:missing.wav"), nullptr);
  soundplayer* player = soundplayernew(bit, 0);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(soundplay(player, nullptr), nullptr);
  EXPECT_EQ(soundplay(nullptr, nullptr), nullptr);
  // A record without a loaded object is refused like a null one.
  soundrecord empty{};
  EXPECT_EQ(soundplay(player, &empty), nullptr);
  soundreap(nullptr);
  soundkeep(nullptr);
  soundfree(nullptr);
  soundplayerdispose(nullptr);
  soundplayerdispose(player);
  // Signal bits run from 0 to 31.
  EXPECT_EQ(soundplayernew(40, 0), nullptr);  // not a signal bit
}

}  // namespace
