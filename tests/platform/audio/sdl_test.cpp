// The SDL2 mixer, on SDL's dummy driver so that it runs anywhere: a short sample plays in real
// time and a long one stops at once; units share a device, which closes some time after its
// last playback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/multimedia/audio.h"
#include "tests/support/platformtest.h"

using namespace platform;

namespace {

std::string wav16(size_t frames, uint32_t rate) {
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; i++) s += char(v >> (8 * i) & 0xFF);
  };
  std::string s = "RIFF";
  le(s, uint32_t(36 + frames * 2), 4);
  s += "WAVEfmt ";
  le(s, 16, 4), le(s, 1, 2), le(s, 1, 2), le(s, rate, 4), le(s, rate * 2, 4), le(s, 2, 2), le(s, 16, 2);
  s += "data";
  le(s, uint32_t(frames * 2), 4);
  for (size_t i = 0; i < frames; i++) le(s, uint32_t(int16_t((i % 64) * 512 - 16384)) & 0xFFFF, 2);
  return s;
}

class SdlSink : public platformtest {
 protected:
  bootoptions options() override {
    auto o = platformtest::options();
    o.clock = clockmode::real;
    return o;
  }
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platformtest::SetUp();
    setaudiosink(audiosink::sdl);
    port = CreateMsgPort();
  }
  void TearDown() override {
    DeleteMsgPort(port);
    platformtest::TearDown();
  }
  MsgPort* port = nullptr;
};

TEST_F(SdlSink, PlaysToTheEndOrStops) {
  ASSERT_TRUE(writefile("RAM:short", wav16(441, 22050)));       // 20 ms
  ASSERT_TRUE(writefile("RAM:long", wav16(22050 * 10, 22050)));  // 10 s
  Object* shortsample = MediaNewObjectTags(MMA_Path, "RAM:short", MMA_StreamName, "file.stream", MMA_Decode, 1);
  Object* longsample = MediaNewObjectTags(MMA_Path, "RAM:long", MMA_StreamName, "file.stream", MMA_Decode, 1);
  ASSERT_TRUE(shortsample && longsample);

  Message a{}, b{};
  a.mn_ReplyPort = b.mn_ReplyPort = port;
  Object* out = NewObject(nullptr, MMCLASS_AUDIOOUTPUT, MMA_AudioUnit, 0);
  ASSERT_EQ(audioconnect(shortsample, 0, out, 0), TRUE);
  DoMethod(out, MMM_ReplyAtEnd, &a);
  uint64_t t0 = now();
  ASSERT_TRUE(DoMethod(out, MMM_Start, 0));
  EXPECT_EQ(WaitPort(port), &a);
  EXPECT_EQ(GetMsg(port), &a);
  EXPECT_GE(now() - t0, uint64_t(20000));  // heard for at least its length
  IPTR result = 0;
  GetAttr(MMA_AudioResult, out, &result);
  EXPECT_EQ(result, ULONG(AUDIO_DONE));
  DisposeObject(out);

  out = NewObject(nullptr, MMCLASS_AUDIOOUTPUT, MMA_AudioUnit, 0);
  ASSERT_EQ(audioconnect(longsample, 0, out, 0), TRUE);
  DoMethod(out, MMM_ReplyAtEnd, &b);
  ASSERT_TRUE(DoMethod(out, MMM_Start, 0));
  EXPECT_TRUE(DoMethod(out, MMM_Stop));
  EXPECT_EQ(GetMsg(port), &b);
  DisposeObject(out);

  auto log = audioplaybacks();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].sink, "sdl");
  EXPECT_EQ(log[0].result, AUDIO_DONE);
  EXPECT_EQ(log[0].frames, 441u);
  EXPECT_EQ(log[1].result, AUDIO_ABORTED);
  EXPECT_LT(log[1].frames, 22050u * 10);
  DisposeObject(shortsample);
  DisposeObject(longsample);
}

// On the autoadvance clock the linger before an idle device closes passes in no time, while the
// device itself plays in real time.
class SdlMixer : public SdlSink {
 protected:
  bootoptions options() override {
    auto o = platformtest::options();
    o.clock = clockmode::autoadvance;
    return o;
  }
  Object* start(Object* sample, LONG unit, Message& m) {
    m.mn_ReplyPort = port;
    Object* out = NewObject(nullptr, MMCLASS_AUDIOOUTPUT, MMA_AudioUnit, unit);
    EXPECT_EQ(audioconnect(sample, 0, out, 0), TRUE);
    DoMethod(out, MMM_ReplyAtEnd, &m);
    EXPECT_TRUE(DoMethod(out, MMM_Start, 0));
    return out;
  }
};

TEST_F(SdlMixer, UnitsOfOneDeviceShareItAndItClosesWhenIdle) {
  ASSERT_TRUE(writefile("RAM:short", wav16(441, 22050)));        // 20 ms
  ASSERT_TRUE(writefile("RAM:long", wav16(22050 * 10, 22050)));  // 10 s
  Object* shortsample = MediaNewObjectTags(MMA_Path, "RAM:short", MMA_StreamName, "file.stream", MMA_Decode, 1);
  Object* longsample = MediaNewObjectTags(MMA_Path, "RAM:long", MMA_StreamName, "file.stream", MMA_Decode, 1);
  ASSERT_TRUE(shortsample && longsample);
  EXPECT_EQ(audiodevicesopen(), 0);

  Message a{}, b{}, c{};
  Object* longout = start(longsample, 2, c);
  Object* one = start(shortsample, 0, a);
  Object* two = start(shortsample, 1, b);
  for (int i = 0; i < 2; i++) {
    Message* m = WaitPort(port) ? GetMsg(port) : nullptr;
    EXPECT_TRUE(m == &a || m == &b);
  }
  EXPECT_EQ(audiodevicesopen(), 1);  // one device for the three units
  // Disposing the long playback stops it alone; the others were heard to their end.
  DisposeObject(longout);
  EXPECT_EQ(GetMsg(port), &c);
  auto log = audioplaybacks();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].result, AUDIO_DONE);
  EXPECT_EQ(log[1].result, AUDIO_DONE);
  EXPECT_EQ(log[0].frames, 441u);
  EXPECT_EQ(log[2].result, AUDIO_ABORTED);
  EXPECT_EQ(log[2].unit, 2);

  // The device lingers for a new playback, then closes; the next playback opens it again.
  EXPECT_EQ(audiodevicesopen(), 1);
  waitfor(1000000, 0);
  EXPECT_EQ(audiodevicesopen(), 1);
  waitfor(1000001, 0);
  EXPECT_EQ(audiodevicesopen(), 0);
  DisposeObject(one);
  one = start(shortsample, 3, a);
  EXPECT_EQ(WaitPort(port), &a);
  EXPECT_EQ(GetMsg(port), &a);
  EXPECT_EQ(audioplaybacks().back().result, AUDIO_DONE);
  EXPECT_EQ(audiodevicesopen(), 1);
  DisposeObject(one);
  DisposeObject(two);
  DisposeObject(shortsample);
  DisposeObject(longsample);
}

// A device that does not open (no such driver here) is tried once; its playbacks meanwhile fail
// at once, and only after a minute is it tried again.
class SdlNoDevice : public SdlMixer {
 protected:
  void SetUp() override {
    SdlMixer::SetUp();
    setenv("SDL_AUDIODRIVER", "kestrel-no-such-driver", 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlMixer::TearDown();
  }
};

TEST_F(SdlNoDevice, ADeviceThatDidNotOpenIsLeftAloneForAMinute) {
  ASSERT_TRUE(writefile("RAM:short", wav16(441, 22050)));
  Object* sample = MediaNewObjectTags(MMA_Path, "RAM:short", MMA_StreamName, "file.stream", MMA_Decode, 1);
  ASSERT_NE(sample, nullptr);
  auto playonce = [&] {
    Message m{};
    Object* out = start(sample, 0, m);
    EXPECT_EQ(WaitPort(port), &m);
    EXPECT_EQ(GetMsg(port), &m);
    DisposeObject(out);
  };
  for (int i = 0; i < 3; i++) playonce();
  EXPECT_EQ(audiodevicetries(), 1u);
  EXPECT_EQ(audiodevicesopen(), 0);
  waitfor(59000000, 0);
  playonce();
  EXPECT_EQ(audiodevicetries(), 1u) << "still within the minute";
  waitfor(1000001, 0);
  playonce();
  EXPECT_EQ(audiodevicetries(), 2u) << "tried again after it";
  for (const audioplayback& p : audioplaybacks()) EXPECT_NE(p.result, AUDIO_DONE) << "nothing was heard";
  DisposeObject(sample);
}

}  // namespace
