// The mixing arithmetic on its own: sums, clipping, sources that end or start inside a block,
// channel and rate conversion.
#include <gtest/gtest.h>

#include <vector>

#include "platform/multimedia/audio/mix.h"

using namespace platform::audio;

namespace {

// One 16-bit step as a float. The divisor is a power of two, so a sample times unit is exact and
// the tests can compare floats with plain equality; -32768 gives exactly -1, 32767 stays just
// below 1.
constexpr float unit = 1.0f / 32768.0f;

// The source reads the vector in place: keep it alive while mixing.
mixsource source(const std::vector<int16_t>& samples, ULONG rate = mixrate, ULONG channels = 1) {
  mixsource s;
  s.samples = samples.data();
  // A frame holds one sample per channel: the twelve samples of the six-channel case make 2
  // frames.
  s.frames = samples.size() / channels;
  s.rate = rate;
  s.channels = channels;
  return s;
}

// The stereo frames of one block mixed from the sources.
std::vector<float> mix(size_t frames, std::vector<mixsource*> sources) {
  std::vector<float> out(2 * frames, 99.0f);  // overwritten, never added to
  mixblock(out.data(), frames, sources);
  return out;
}

// Turns expected mono values in 16-bit steps into interleaved stereo, each value once for the left
// and once for the right.
std::vector<float> both(std::vector<float> mono) {
  std::vector<float> s;
  for (float v : mono) s.push_back(v * unit), s.push_back(v * unit);
  return s;
}

TEST(Mix, BlocksOfSeveralSources) {
  const std::vector<int16_t> a = {1000, 2000, 3000, 4000}, b = {-500, 500, 700, 0};
  // The sums are 60000, -60000, 32767 and -65536: the first, second and last pass full scale and
  // are cut to 1 or -1, the third must come through untouched.
  const std::vector<int16_t> loud = {30000, -30000, 32767, -32768}, louder = {30000, -30000, 0, -32768};
  const std::vector<int16_t> three = {100, 200, 300};
  // At half the rate the output reads positions 0, 0.5, 1 and 1.5: 0, the midpoint 500, 1000, then
  // 1000 held because no frame follows to blend with; position 2 is past the end.
  const std::vector<int16_t> step = {0, 1000};
  const std::vector<int16_t> lr = {100, -100, 200, -200};                      // stereo
  const std::vector<int16_t> six = {1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 50, 60};  // 5.1
  struct c {
    const char* name;
    std::vector<mixsource> sources;
    size_t frames;
    std::vector<float> expected;
  } cases[] = {
      {"nothing plays: silence", {}, 3, both({0, 0, 0})},
      {"one source as it is", {source(a)}, 4, both({1000, 2000, 3000, 4000})},
      {"two sources sum", {source(a), source(b)}, 4, both({500, 2500, 3700, 4000})},
      {"clipped at full scale both ways, full scale alone is not clipped",
       {source(loud), source(louder)},
       4,
       {1, 1, -1, -1, 32767 * unit, 32767 * unit, -1, -1}},
      {"a source ending inside the block gives silence after", {source(three)}, 5, both({100, 200, 300, 0, 0})},
      {"the other source plays on past it", {source(three), source(a)}, 4, both({1100, 2200, 3300, 4000})},
      {"a stereo source keeps its sides", {source(lr, mixrate, 2)}, 2, {100 * unit, -100 * unit, 200 * unit, -200 * unit}},
      {"of six channels the first two are heard", {source(six, mixrate, 6)}, 2, {1 * unit, 2 * unit, 10 * unit, 20 * unit}},
      {"half the rate: every other frame interpolated, the last held",
       {source(step, mixrate / 2)},
       5,
       both({0, 500, 1000, 1000, 0})},
      {"twice the rate: every other frame", {source(a, mixrate * 2)}, 3, both({1000, 3000, 0})},
  };
  // Not const, because mixing moves each source forward; a case's sources are good for one run.
  for (c& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<mixsource*> ptrs;
    for (mixsource& s : k.sources) ptrs.push_back(&s);
    EXPECT_EQ(mix(k.frames, ptrs), k.expected);
  }
}

TEST(Mix, ASourceStartsAtItsOffsetAndEndsWhenDone) {
  const std::vector<int16_t> a = {1000, 2000, 3000};
  mixsource late = source(a);
  // The offset counts output frames still to wait. A block of 4 takes it from 5 to 1, so the next
  // block has one silent frame and then the three samples, ending exactly at its edge.
  late.offset = 5;
  std::vector<mixsource*> one = {&late};
  EXPECT_EQ(mix(4, one), both({0, 0, 0, 0}));
  EXPECT_EQ(late.offset, 1u);
  EXPECT_EQ(mix(4, one), both({0, 1000, 2000, 3000}));
  EXPECT_TRUE(late.done());
  EXPECT_EQ(mix(2, one), both({0, 0}));

  const std::vector<int16_t> none;
  // With no frames the source is done before any mixing. It and a null entry in the list must both
  // leave silence.
  mixsource empty = source(none);
  EXPECT_TRUE(empty.done());
  EXPECT_EQ(mix(2, {&empty, nullptr}), both({0, 0}));
}

// A constant source stays constant through the interpolation, so the frames it gives can be
// counted in the output; blocks of an odd size check that positions carry across blocks.
TEST(Mix, RateConversionGivesExactLengths) {
  struct c {
    uint64_t frames;
    ULONG rate;
    uint64_t expected;
  } cases[] = {
      {800, 8000, 4800}, {441, 44100, 480}, {1, 22050, 3},    {100, 48000, 100},  {1000, 96000, 500},
      {999, 384000, 125}, {0, 8000, 0},     {44101, 44100, 48002}, {3, 1, 144000},
  };
  // The expected length is frames * 48000 / rate, rounded up: 1 frame at 22050 Hz is 2.18, so 3,
  // and 999 at 384000 Hz is 124.875, so 125.
  for (const c& k : cases) {
    SCOPED_TRACE(testing::Message() << k.frames << " frames at " << k.rate << " Hz");
    EXPECT_EQ(mixframes(k.frames, k.rate), k.expected);
    std::vector<int16_t> samples(size_t(k.frames), 1234);
    mixsource s = source(samples, k.rate);
    uint64_t heard = 0;
    // The block limit makes a source that never gets done fail the count instead of hanging; the
    // longest case, 144000 frames, needs 186 blocks.
    for (int blocks = 0; !s.done() && blocks < 100000; blocks++) {
      std::vector<float> out = mix(777, {&s});
      for (size_t i = 0; i < 777; i++) heard += out[2 * i] != 0.0f;
    }
    EXPECT_EQ(heard, k.expected);
  }
  EXPECT_EQ(mixframes(10, 0), 0u);
}

TEST(Mix, BlockSizeDoesNotChangeTheResult) {
  std::vector<int16_t> samples(2 * 1000);
  // Scatters the values over -10000 to 10000, so that neighbours differ widely and a position off
  // by one frame shows up.
  for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t(int(i * 7919 % 20001) - 10000);
  mixsource whole = source(samples, 44100, 2), pieces = source(samples, 44100, 2);
  const size_t frames = size_t(mixframes(1000, 44100));
  std::vector<float> once = mix(frames, {&whole});
  std::vector<float> joined;
  while (joined.size() < once.size()) {
    // The vectors count floats, two per frame, hence the division. Of the 1089 frames, 83 pieces
    // take 13 and the last takes the remaining 10.
    size_t n = std::min<size_t>(13, (once.size() - joined.size()) / 2);
    std::vector<float> part = mix(n, {&pieces});
    joined.insert(joined.end(), part.begin(), part.end());
  }
  // Exact equality: the fractional position has to carry over from piece to piece without any
  // rounding of its own.
  EXPECT_EQ(joined, once);
  EXPECT_TRUE(whole.done());
  EXPECT_TRUE(pieces.done());
}

}  // namespace
