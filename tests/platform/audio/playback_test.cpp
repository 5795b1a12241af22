// Sample playback on the silent sink: decoded files played by audio.output objects, their
// messages coming back on the virtual clock, aborts, failures and overlapping playbacks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/multimedia/audio.h"
#include "platform/multimedia/multimedia.h"
#include "tests/support/platformtest.h"

using namespace platform;

namespace {

// Low byte first: 0x1234 is written as 34 12. Bits above the low 16 are dropped.
void put16le(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
void put32le(std::string& s, uint32_t v) { put16le(s, v & 0xFFFF), put16le(s, v >> 16); }
void put16be(std::string& s, uint32_t v) { s += char(v >> 8 & 0xFF), s += char(v & 0xFF); }
void put32be(std::string& s, uint32_t v) { put16be(s, v >> 16), put16be(s, v & 0xFFFF); }

// A 16-bit PCM WAV file of the given interleaved samples.
std::string wav(const std::vector<int16_t>& samples, uint32_t rate, uint32_t channels) {
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
  // for the data chunk's header make 36, plus two bytes a sample.
  put32le(s, uint32_t(36 + samples.size() * 2));
  s += "WAVEfmt ";
  // The fmt chunk has 16 bytes: format 1 is plain PCM, and the last value here is the bytes per
  // second.
  put32le(s, 16), put16le(s, 1), put16le(s, channels), put32le(s, rate), put32le(s, rate * channels * 2);
  put16le(s, channels * 2), put16le(s, 16);
  s += "data";
  put32le(s, uint32_t(samples.size() * 2));
  for (int16_t v : samples) put16le(s, uint16_t(v));
  return s;
}

// An IFF 8SVX one-shot sample of signed 8-bit samples.
std::string svx(const std::vector<int8_t>& samples, uint32_t rate) {
  // The chunks are built first because the FORM header in front of them needs their total size.
  std::string body;
  body += "VHDR";
  put32be(body, 20);
  // The whole sample is the one-shot part; the repeat part and the samples per cycle are 0, so
  // nothing loops.
  put32be(body, uint32_t(samples.size())), put32be(body, 0), put32be(body, 0);
  // The header has just 16 bits for the rate, so a rate above 65535 would be cut.
  put16be(body, rate);
  // One octave, uncompressed; the value after it is the volume in 16.16 fixed point, 1.0.
  body += char(1), body += char(0);
  put32be(body, 0x10000);
  body += "BODY";
  put32be(body, uint32_t(samples.size()));
  for (int8_t v : samples) body += char(v);
  // IFF chunks start on even offsets. The pad byte is not part of the BODY size written above, but
  // it does count in the FORM size below.
  if (samples.size() & 1) body += char(0);
  std::string s = "FORM";
  put32be(s, uint32_t(4 + body.size()));
  return s + "8SVX" + body;
}

// An AIFF file of big-endian 16-bit samples at 8000 Hz (the rate as an 80-bit extended number).
std::string aiff8k(const std::vector<int16_t>& samples, uint32_t channels) {
  std::string comm = "COMM";
  put32be(comm, 18);
  put16be(comm, channels), put32be(comm, uint32_t(samples.size() / channels)), put16be(comm, 16);
  // The exponent 0x400B less the bias 16383 is 12, and the mantissa 0xFA000000 stands for
  // 1.953125; 1.953125 * 4096 = 8000.
  put16be(comm, 0x400B), put32be(comm, 0xFA000000), put32be(comm, 0);
  std::string ssnd = "SSND";
  // The extra 8 bytes are the offset and block size fields, both 0, that come before the samples.
  put32be(ssnd, uint32_t(8 + samples.size() * 2));
  put32be(ssnd, 0), put32be(ssnd, 0);
  for (int16_t v : samples) put16be(ssnd, uint16_t(v));
  std::string s = "FORM";
  put32be(s, uint32_t(4 + comm.size() + ssnd.size()));
  return s + "AIFF" + comm + ssnd;
}

// Gives repeatable samples from -2000 to 2000, climbing by 37 and wrapping. No value returns
// within 4001 samples, so a shifted or shortened playback changes the hash.
std::vector<int16_t> ramp(size_t n) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = int16_t(int(i * 37 % 4001) - 2000);
  return v;
}

// The message a player sends with each playback: an exec message and what it played.
struct playmessage {
  // Must stay the first member: next() casts the Message pointer it gets from the port back to the
  // whole struct.
  Message msg;
  Object* output;
  Object* sample;
};

// Fixture for the tests below. load() and output() register what they make for disposal, play()
// hands a message to an output and starts it, and next() waits for a message to come back on the
// port.
class Playback : public platformtest {
 protected:
  MsgPort* port = nullptr;
  Library* outputlib = nullptr;
  std::vector<Object*> objects;  // disposed at the end, outputs first

  void SetUp() override {
    platformtest::SetUp();
    outputlib = OpenLibrary("multimedia/audio.output", 52);
    ASSERT_NE(outputlib, nullptr);
    port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
  }
  void TearDown() override {
    // load() puts samples at the front and output() puts outputs at the back, so walking backwards
    // disposes of the outputs first. The port is deleted later, since an output disposed of here
    // may still reply its message to it.
    for (auto i = objects.rbegin(); i != objects.rend(); ++i) DisposeObject(*i);
    EXPECT_EQ(activeplaybacks(), 0);
    DeleteMsgPort(port);
    CloseLibrary(outputlib);
    platformtest::TearDown();
  }

  Object* load(const std::string& path) {
    Object* o = MediaNewObjectTags(MMA_Path, path.c_str(), MMA_StreamName, "file.stream", MMA_Decode, 1);
    if (o) objects.insert(objects.begin(), o);  // samples go after the outputs
    return o;
  }
  Object* output(LONG unit = 0) {
    Object* o = NewObject(nullptr, MMCLASS_AUDIOOUTPUT, MMA_AudioUnit, unit);
    if (o) objects.push_back(o);
    return o;
  }
  // Call this before disposing of an object by hand, or TearDown would dispose of it a second
  // time.
  void forget(Object* o) { std::erase(objects, o); }

  // Connects, asks for the reply and starts, as the sample player does; the start's result.
  IPTR play(Object* sample, Object* out, playmessage& m) {
    // The output gets a pointer to m, not a copy, so m has to stay in place until it comes back on
    // the port.
    m = playmessage{};
    m.msg.mn_Node.ln_Type = NT_MESSAGE;
    m.msg.mn_ReplyPort = port;
    m.msg.mn_Length = sizeof m;
    m.output = out;
    m.sample = sample;
    // Compared with TRUE because a connection can also answer -1, which a plain truth test would
    // accept. On this return no message was handed over, so none will come back.
    if (MediaConnect(sample, 0, out, 0, nullptr) != TRUE) return FALSE;  // through the framework, as the player does
    // Handed over before the start, because a start that fails must already have the message to
    // return.
    DoMethod(out, MMM_ReplyAtEnd, &m.msg);
    return DoMethod(out, MMM_Start, 0);
  }
  ULONG result(Object* out) {
    IPTR v = 0;
    GetAttr(MMA_AudioResult, out, &v);
    return ULONG(v);
  }
  // WaitPort waits but leaves the message queued; GetMsg takes it off. Use this where the reply
  // comes from the playback's thread, and plain GetMsg where it must already be there.
  playmessage* next() { return reinterpret_cast<playmessage*>(WaitPort(port) ? GetMsg(port) : nullptr); }
};

TEST_F(Playback, SamplesPlayForTheirDurationOnTheVirtualClock) {
  std::vector<int16_t> stereo = ramp(2 * 4000);
  // An odd count makes svx() add its pad byte, which must not be played as a sample; 2001 frames
  // at 8000 Hz last 250125 microseconds.
  std::vector<int8_t> bytes(2001);
  std::vector<int16_t> widened(bytes.size());
  for (size_t i = 0; i < bytes.size(); i++) {
    bytes[i] = int8_t(int(i * 7 % 255) - 127);
    // The 8-bit samples are expected to be decoded to 16 bits by a factor of 256, -127 becoming
    // -32512, so the hash is taken over these widened values.
    widened[i] = int16_t(bytes[i] * 256);
  }
  struct c {
    const char* name;
    std::string file;
    ULONG rate, channels;
    uint64_t frames, duration;
    // 0 leaves the sample data unchecked. The 44.1 kHz case uses that and is there for its
    // duration: 440 frames last 9977.3 microseconds, reported as 9978.
    uint64_t hash;
  } cases[] = {
      {"wav 8 kHz stereo", wav(stereo, 8000, 2), 8000, 2, 4000, 500000, audiohash(stereo.data(), stereo.size())},
      {"8svx 8 kHz, odd length", svx(bytes, 8000), 8000, 1, 2001, 250125, audiohash(widened.data(), widened.size())},
      {"aiff 8 kHz stereo", aiff8k(stereo, 2), 8000, 2, 4000, 500000, audiohash(stereo.data(), stereo.size())},
      {"wav 44.1 kHz, duration rounded up", wav(ramp(440), 44100, 1), 44100, 1, 440, 9978, 0},
      {"wav of no frames", wav({}, 22050, 1), 22050, 1, 0, 0, audiohash(nullptr, 0)},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(writefile("RAM:s", k.file));
    Object* sample = load("RAM:s");
    ASSERT_NE(sample, nullptr);
    IPTR rate = 0, channels = 0, frames = 0, duration = 0;
    GetAttrs(sample, MMA_SampleRate, &rate, MMA_SampleChannels, &channels, MMA_SampleFrames, &frames,
             MMA_SampleDuration, &duration);
    EXPECT_EQ(rate, k.rate);
    EXPECT_EQ(channels, k.channels);
    EXPECT_EQ(frames, k.frames);
    EXPECT_EQ(duration, k.duration);

    Object* out = output();
    playmessage m;
    uint64_t t0 = now();
    // The log keeps growing from case to case, so the check is for one more entry than before.
    size_t logged = audioplaybacks().size();
    ASSERT_TRUE(play(sample, out, m));
    EXPECT_EQ(next(), &m);
    EXPECT_EQ(now() - t0, k.duration);  // the clock jumped, exactly to the end of the sample
    EXPECT_EQ(result(out), ULONG(AUDIO_DONE));
    auto log = audioplaybacks();
    ASSERT_EQ(log.size(), logged + 1);
    EXPECT_EQ(log.back().sink, "silent");
    EXPECT_EQ(log.back().frames, k.frames);
    EXPECT_EQ(log.back().rate, k.rate);
    if (k.hash) {
      EXPECT_EQ(log.back().hash, k.hash);
    }
  }
}

// Keeps the fixture's other options and changes the clock mode, so that the test steps time itself
// with advance() and can look at the moment just before the end.
class ManualClock : public Playback {
  bootoptions options() override {
    auto o = Playback::options();
    o.clock = clockmode::manual;
    return o;
  }
};

TEST_F(ManualClock, TheMessageWaitsForTheLastFrame) {
  ASSERT_TRUE(writefile("RAM:s", wav(ramp(800), 8000, 1)));  // 100 ms
  Object* sample = load("RAM:s");
  Object* out = output();
  playmessage m;
  ASSERT_TRUE(play(sample, out, m));
  // These steps and the 999 after them make 99999 microseconds, one short of the sample's 100000.
  for (int i = 0; i < 99; i++) advance(1000);
  advance(999);
  EXPECT_EQ(GetMsg(port), nullptr);
  EXPECT_EQ(result(out), ULONG(AUDIO_PLAYING));
  advance(1);
  EXPECT_EQ(next(), &m);  // WaitPort: the playback's thread replies once it has seen the time
  EXPECT_EQ(result(out), ULONG(AUDIO_DONE));
}

TEST_F(Playback, StoppingOrDisposingReturnsTheMessageAtOnce) {
  ASSERT_TRUE(writefile("RAM:long", wav(ramp(80000), 8000, 1)));  // 10 s
  Object* sample = load("RAM:long");
  ASSERT_NE(sample, nullptr);
  uint64_t t0 = now();

  Object* stopped = output();
  playmessage a;
  ASSERT_TRUE(play(sample, stopped, a));
  // The stop replies the message before it returns, which is why GetMsg is used below and not
  // next(), which could hide a late reply by waiting.
  EXPECT_TRUE(DoMethod(stopped, MMM_Stop));
  EXPECT_EQ(GetMsg(port), &a.msg);  // already there: no wait
  EXPECT_EQ(result(stopped), ULONG(AUDIO_ABORTED));
  EXPECT_FALSE(DoMethod(stopped, MMM_Stop));  // nothing left to stop

  Object* disposed = output();
  playmessage b;
  ASSERT_TRUE(play(sample, disposed, b));
  // Disposing of a playing output has to act like a stop, with the message back by the time
  // DisposeObject returns.
  forget(disposed);
  DisposeObject(disposed);
  EXPECT_EQ(GetMsg(port), &b.msg);

  // A message handed over but never started comes back with the output too.
  Object* idle = output();
  playmessage c{};
  c.msg.mn_ReplyPort = port;
  DoMethod(idle, MMM_ReplyAtEnd, &c.msg);
  forget(idle);
  DisposeObject(idle);
  EXPECT_EQ(GetMsg(port), &c.msg);

  // Had one of the aborts waited for its sample to end, the clock would have moved on by 10 s.
  EXPECT_LT(now() - t0, uint64_t(10000000));
  EXPECT_EQ(GetMsg(port), nullptr);  // each message exactly once
  auto log = audioplaybacks();
  // Two entries for three outputs: the idle one never started, so it leaves no trace in the log.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].result, AUDIO_ABORTED);
  EXPECT_LT(log[0].frames, 80000u);
}

TEST_F(Playback, MissingOrMalformedFilesGiveNoSample) {
  std::string good = wav(ramp(100), 8000, 1);
  std::string nochannels = good;
  // Offset 22 is the 12-byte RIFF header, the 8-byte chunk header and the 2-byte format tag.
  // Clearing the low byte is enough, as the high byte of 1 channel is already 0.
  nochannels[22] = 0;  // fmt channels
  std::string norate = good;
  // The four bytes of the sample rate come straight after the channel count.
  std::memset(&norate[24], 0, 4);
  // Twelve bytes of FORM header and eight of chunk header: the file ends just where the promised
  // 20 bytes of VHDR data should begin.
  std::string svxshort = svx({1, 2, 3}, 8000).substr(0, 20);  // VHDR cut short
  struct c {
    const char* name;
    const char* path;
    std::string contents;  // written unless empty
  } cases[] = {
      {"missing", "RAM:none", ""},
      {"empty", "RAM:empty", std::string(1, '\0').substr(0, 0)},
      {"text", "RAM:text", "this is not a sound at all, only words and more words"},
      {"RIFF header only", "RAM:riff", good.substr(0, 12)},
      {"no channels", "RAM:nochan", nochannels},
      {"rate 0", "RAM:norate", norate},
      {"8SVX cut in its header", "RAM:svx", svxshort},
      {"a drawer", "RAM:drawer", ""},
      {"a FIFO", "RAM:fifo", ""},
  };
  // The loop skips cases with empty contents, so the empty file, the FIFO and the drawer are set
  // up here; RAM:none is left out on purpose.
  ASSERT_TRUE(writefile("RAM:empty", ""));
  ASSERT_EQ(mkfifo(hostpath("RAM:").append("/fifo").c_str(), 0600), 0);  // opening it would block
  ASSERT_TRUE(writefile("RAM:drawer/inside", "x"));
  for (const c& k : cases) {
    SCOPED_TRACE(k.name);
    if (!k.contents.empty()) {
      ASSERT_TRUE(writefile(k.path, k.contents));
    }
    EXPECT_EQ(load(k.path), nullptr);
  }
  // The maker knows the decoded file stream only.
  ASSERT_TRUE(writefile("RAM:good", good));
  EXPECT_EQ(MediaNewObjectTags(MMA_Path, "RAM:good", MMA_StreamName, "memory.stream", MMA_Decode, 1), nullptr);
  EXPECT_EQ(MediaNewObjectTags(MMA_Path, "RAM:good", MMA_StreamName, "file.stream"), nullptr);
  EXPECT_EQ(MediaNewObjectTags(MMA_StreamName, "file.stream", MMA_Decode, 1), nullptr);
  EXPECT_EQ(MediaNewObjectTags(MMA_Path, "", MMA_StreamName, "file.stream", MMA_Decode, 1), nullptr);
  // Fails the next creation and no more: the first load gives nothing, the second works with the
  // same file.
  failnth("MediaObject:file.stream", 1);
  EXPECT_EQ(load("RAM:good"), nullptr);
  EXPECT_NE(load("RAM:good"), nullptr);
}

TEST_F(Playback, AStartThatCannotPlayReturnsItsMessageAtOnce) {
  ASSERT_TRUE(writefile("RAM:s", wav(ramp(8000), 8000, 1)));
  Object* sample = load("RAM:s");
  ASSERT_NE(sample, nullptr);
  uint64_t t0 = now();

  // Nothing connected.
  Object* bare = output();
  playmessage a{};
  a.msg.mn_ReplyPort = port;
  DoMethod(bare, MMM_ReplyAtEnd, &a.msg);
  // With no sample to play the start answers FALSE, yet the message still comes back, so a caller
  // waiting on its port is not left hanging.
  EXPECT_FALSE(DoMethod(bare, MMM_Start, 0));
  EXPECT_EQ(GetMsg(port), &a.msg);
  EXPECT_EQ(result(bare), ULONG(AUDIO_FAILED));

  // No process for the playback.
  Object* noproc = output();
  playmessage b;
  // Without a process the start itself fails, so the reply is already in the port when play()
  // returns.
  failnth("CreateNewProc", 1);
  EXPECT_FALSE(play(sample, noproc, b));
  EXPECT_EQ(GetMsg(port), &b.msg);

  // The device does not open: the playback's thread gives the message back at once.
  Object* nodevice = output();
  playmessage c;
  // Here the process does start, so the start answers TRUE; the failure shows up later in its
  // thread, hence next() and the result attribute.
  failnth("AudioDevice", 1);
  EXPECT_TRUE(play(sample, nodevice, c));
  EXPECT_EQ(next(), &c);
  EXPECT_EQ(result(nodevice), ULONG(AUDIO_FAILED));

  // The sample went away before the start.
  Object* orphan = output();
  Object* gone = load("RAM:s");
  // The output is left connected to a sample that is then disposed of; the start must notice this
  // and not reach for the old object.
  ASSERT_EQ(audioconnect(gone, 0, orphan, 0), TRUE);
  forget(gone);
  DisposeObject(gone);
  playmessage d{};
  d.msg.mn_ReplyPort = port;
  DoMethod(orphan, MMM_ReplyAtEnd, &d.msg);
  EXPECT_FALSE(DoMethod(orphan, MMM_Start, 0));
  EXPECT_EQ(GetMsg(port), &d.msg);

  // None of the four failures may take any time on the virtual clock.
  EXPECT_EQ(now(), t0);
  for (const audioplayback& p : audioplaybacks()) EXPECT_EQ(p.result, AUDIO_FAILED);
}

TEST_F(Playback, UnitsAndConnections) {
  EXPECT_EQ(output(4), nullptr);
  EXPECT_EQ(output(-1), nullptr);
  // Unit 1 is refused once removed, and unit 7 is accepted once set up: which units exist is
  // looked up when the output is made.
  removeaudiounit(1);
  EXPECT_EQ(output(1), nullptr);
  setaudiounit(7, "");
  Object* seven = output(7);
  ASSERT_NE(seven, nullptr);
  IPTR unit = 0;
  EXPECT_TRUE(GetAttr(MMA_AudioUnit, seven, &unit));
  EXPECT_EQ(unit, 7u);
  failnth("MediaObject:audio.output", 1);
  EXPECT_EQ(output(0), nullptr);

  ASSERT_TRUE(writefile("RAM:s", wav(ramp(80), 8000, 1)));
  Object* sample = load("RAM:s");
  Object* other = load("RAM:s");
  Object* out = output();
  // Both ends have port 0 alone in use here, and the direction is fixed, from a sample to an
  // output; the wrong port, the reverse order, two samples or a null object answer FALSE.
  EXPECT_EQ(audioconnect(sample, 1, out, 0), FALSE);
  EXPECT_EQ(audioconnect(out, 0, sample, 0), FALSE);
  EXPECT_EQ(audioconnect(sample, 0, sample, 0), FALSE);
  EXPECT_EQ(audioconnect(nullptr, 0, out, 0), FALSE);
  EXPECT_EQ(audioconnect(sample, 0, out, 0), TRUE);
  EXPECT_EQ(audioconnect(other, 0, out, 0), FALSE);  // one sample per output
  // Objects of other classes are another pairing's business.
  Object* plain = NewObject(nullptr, "rootclass");
  // The third answer, -1, means neither accepted nor refused, and is kept apart from FALSE for
  // that reason.
  EXPECT_EQ(audioconnect(plain, 0, plain, 0), -1);
  DisposeObject(plain);

  playmessage m{};
  m.msg.mn_ReplyPort = port;
  DoMethod(out, MMM_ReplyAtEnd, &m.msg);
  ASSERT_TRUE(DoMethod(seven, MMM_Start, 0) == FALSE);  // nothing connected to unit 7
  ASSERT_TRUE(DoMethod(out, MMM_Start, 0));
  // A second start or a second message is refused while the output plays, and must not disturb the
  // first: m still comes back below.
  EXPECT_FALSE(DoMethod(out, MMM_Start, 0));  // playing already
  EXPECT_FALSE(DoMethod(out, MMM_ReplyAtEnd, &m.msg));
  EXPECT_EQ(next(), &m);
}

TEST_F(Playback, PlaybacksOverlap) {
  ASSERT_TRUE(writefile("RAM:short", wav(ramp(800), 8000, 1)));      // 100 ms
  ASSERT_TRUE(writefile("RAM:long", svx(std::vector<int8_t>(4000, 5), 8000)));  // 500 ms
  Object* tick = load("RAM:short");
  Object* shutter = load("RAM:long");
  ASSERT_TRUE(tick && shutter);
  uint64_t t0 = now();

  // The tick sample on three outputs at 0, 40 and 80 ms, the shutter on unit 2 at 0.
  playmessage m[4];
  Object* outs[4] = {output(), output(2), output(), output()};
  ASSERT_TRUE(play(tick, outs[0], m[0]));
  ASSERT_TRUE(play(shutter, outs[1], m[1]));
  // Lets 40 ms pass between the ticks, so that they overlap: at 80 ms the first still has 20 ms to
  // go and four playbacks are active.
  waitfor(40000, 0);
  ASSERT_TRUE(play(tick, outs[2], m[2]));
  waitfor(40000, 0);
  ASSERT_TRUE(play(tick, outs[3], m[3]));
  EXPECT_EQ(activeplaybacks(), 4);
  // The shutter's sample may go while it plays: the playback keeps its data.
  forget(shutter);
  DisposeObject(shutter);

  // Messages return in the order the playbacks end, not the order they started: the shutter,
  // started second, comes last at 500 ms.
  std::vector<std::pair<playmessage*, uint64_t>> back;
  for (int i = 0; i < 4; i++) {
    playmessage* p = next();
    back.push_back({p, now() - t0});
  }
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0], std::make_pair(&m[0], uint64_t(100000)));
  EXPECT_EQ(back[1], std::make_pair(&m[2], uint64_t(140000)));
  EXPECT_EQ(back[2], std::make_pair(&m[3], uint64_t(180000)));
  EXPECT_EQ(back[3], std::make_pair(&m[1], uint64_t(500000)));
  for (int i = 0; i < 4; i++) EXPECT_EQ(result(outs[i]), ULONG(AUDIO_DONE));
  auto log = audioplaybacks();
  ASSERT_EQ(log.size(), 4u);
  // The log is in order of ending too, so the shutter is entry 3 and the first tick entry 0, whose
  // hash is used again below.
  EXPECT_EQ(log[3].unit, 2);
  EXPECT_EQ(log[3].frames, 4000u);

  // An output plays again once its playback is over, from the beginning.
  playmessage again{};
  again.msg.mn_ReplyPort = port;
  // The connection outlasts the playback, so a new message and a start are enough. The equal hash
  // shows that the sample was played again from its first frame.
  DoMethod(outs[0], MMM_ReplyAtEnd, &again.msg);
  uint64_t t1 = now();
  ASSERT_TRUE(DoMethod(outs[0], MMM_Start, 0));
  EXPECT_EQ(next(), &again);
  EXPECT_EQ(now() - t1, 100000u);
  EXPECT_EQ(audioplaybacks().back().hash, log[0].hash);
}

// The silent mix of a unit as runs of (left channel in 16-bit steps, frames); both sides
// must agree, since every source here is mono.
std::vector<std::pair<int, size_t>> runs(const std::vector<float>& mix) {
  // Frames with left values 1000, 1000, 0 become {1000, 2}, {0, 1}. Rounding to whole 16-bit steps
  // keeps tiny float differences from splitting a run.
  std::vector<std::pair<int, size_t>> r;
  for (size_t i = 0; i + 1 < mix.size(); i += 2) {
    EXPECT_EQ(mix[i], mix[i + 1]) << "frame " << i / 2;
    int v = int(std::lround(mix[i] * 32768.0f));
    if (r.empty() || r.back().first != v)
      r.push_back({v, 1});
    else
      r.back().second++;
  }
  return r;
}

std::vector<int16_t> level(size_t frames, int16_t v) { return std::vector<int16_t>(frames, v); }

TEST_F(Playback, PlaybacksOnOneDeviceAreMixedAndEachEndsOnItsOwn) {
  ASSERT_TRUE(writefile("RAM:a", wav(level(480, 1000), 48000, 1)));  // 10 ms
  // 240 frames at 24000 Hz become 480 in the 48000 Hz mix, and a constant level is unchanged by
  // interpolation, so the runs can be predicted exactly.
  ASSERT_TRUE(writefile("RAM:b", wav(level(240, 2000), 24000, 1)));  // 10 ms, converted
  Object* a = load("RAM:a");
  Object* b = load("RAM:b");
  ASSERT_TRUE(a && b);
  setaudiounit(1, "elsewhere");  // units 0 and 2 share the default device, unit 1 has its own
  // Started at the same virtual time as t0, so the captured frames count from there.
  startaudiocapture();
  const uint64_t t0 = now();

  playmessage m[3];
  Object* outs[3] = {output(0), output(2), output(1)};
  ASSERT_TRUE(play(a, outs[0], m[0]));
  waitfor(5000, 0);
  ASSERT_TRUE(play(b, outs[1], m[1]));
  ASSERT_TRUE(play(a, outs[2], m[2]));
  std::vector<std::pair<playmessage*, uint64_t>> back;
  for (int i = 0; i < 3; i++) {
    playmessage* p = next();
    back.push_back({p, now() - t0});
  }
  EXPECT_EQ(back[0], std::make_pair(&m[0], uint64_t(10000)));
  // The last two playbacks both end at 5 + 10 = 15 ms and may come back in either order, so their
  // times are checked but not which message is which.
  EXPECT_EQ(back[1].second, uint64_t(15000));
  EXPECT_EQ(back[2].second, uint64_t(15000));
  // Runs the clock on to 20 ms, so that the captures also show 240 frames of silence after the
  // end.
  waitfor(5000, 0);

  // 48 frames a millisecond: a alone, a and b summed, b alone, then silence.
  EXPECT_EQ(runs(audiocapture(0)), (std::vector<std::pair<int, size_t>>{{1000, 240}, {3000, 240}, {2000, 240}, {0, 240}}));
  EXPECT_EQ(audiocapture(2), audiocapture(0));
  // Unit 1 hears nothing of the other device: 5 ms of silence, its own 10 ms, then 5 ms of
  // silence.
  EXPECT_EQ(runs(audiocapture(1)), (std::vector<std::pair<int, size_t>>{{0, 240}, {1000, 480}, {0, 240}}));
  EXPECT_TRUE(audiocapture(9).empty());  // no such unit
}

TEST_F(Playback, StoppingOnePlaybackLeavesTheOthersInTheMix) {
  ASSERT_TRUE(writefile("RAM:a", wav(level(48000, 1000), 48000, 1)));  // 1 s
  ASSERT_TRUE(writefile("RAM:b", wav(level(8000, -3000), 8000, 1)));   // 1 s
  Object* a = load("RAM:a");
  Object* b = load("RAM:b");
  ASSERT_TRUE(a && b);
  startaudiocapture();
  const uint64_t t0 = now();
  Object* first = output();
  Object* second = output();
  playmessage ma, mb;
  ASSERT_TRUE(play(a, first, ma));
  ASSERT_TRUE(play(b, second, mb));
  waitfor(10000, 0);
  // Disposes of the first output 10 ms into the mix, while the second plays on.
  forget(first);
  DisposeObject(first);
  EXPECT_EQ(GetMsg(port), &ma.msg);
  waitfor(10000, 0);
  // For 480 frames the sum is 1000 - 3000 = -2000, then b alone gives -3000. The change falls
  // exactly on the frame of the disposal.
  EXPECT_EQ(runs(audiocapture(0)), (std::vector<std::pair<int, size_t>>{{-2000, 480}, {-3000, 480}}));
  EXPECT_EQ(next(), &mb);
  EXPECT_EQ(now() - t0, 1000000u);
  EXPECT_EQ(result(second), ULONG(AUDIO_DONE));
  auto log = audioplaybacks();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].result, AUDIO_ABORTED);
  EXPECT_EQ(log[0].frames, 480u);  // 10 ms of it reached the mix
  // The hash covers the frames that were played, not the whole sample, so it matches 480 samples
  // of the same level.
  EXPECT_EQ(log[0].hash, audiohash(level(480, 1000).data(), 480));
  // Frames are counted at the sample's own rate: 8000, not the 48000 they fill in the mix.
  EXPECT_EQ(log[1].frames, 8000u);
}

}  // namespace
