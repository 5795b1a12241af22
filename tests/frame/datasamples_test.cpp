// The sounds of the module's data drawer, data/Samples/Beep (the countdown's tick, once a second)
// and data/Samples/Kestrel (the shutter), are synthesised here and stored as IFF 8SVX files,
// mono, 8 bits at 22050 Hz. The test checks the shipped copies are this synthesis byte for byte
// and that they play through the bar's sample player as they are. With KESTREL_WRITE_DATA set
// it writes them afresh instead of checking them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/soundplayer.h"
#include "framefixture.h"
#include "platform/dos/sysroot.h"
#include "platform/multimedia/audio.h"
#include "platform/timer/clock.h"

using namespace frametest;

namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

// Signed 8-bit samples from a signal in -1..1, faded out over its last `fade` seconds.
std::vector<int8_t> quantise(const std::vector<double>& s, double fade) {
  std::vector<int8_t> out(s.size());
  const size_t fadelength = size_t(fade * RATE);
  for (size_t i = 0; i < s.size(); i++) {
    double v = s[i];
    const size_t left = s.size() - i;
    if (left < fadelength) v *= double(left) / double(fadelength);
    out[i] = int8_t(std::clamp(std::lround(v * 127.0), -127L, 127L));
  }
  return out;
}

// The countdown's tick: a short, soft mallet note (C6 with a quickly fading fourth partial,
// as a wooden bar rings), 90 ms.
std::vector<int8_t> beep() {
  const size_t n = size_t(0.090 * RATE);
  std::vector<double> s(n);
  const double f = 1046.5;
  for (size_t i = 0; i < n; i++) {
    const double t = double(i) / RATE;
    const double attack = 1.0 - std::exp(-t / 0.0015);
    const double body = std::sin(2 * PI * f * t) * std::exp(-t / 0.024);
    const double bright = std::sin(2 * PI * 3.93 * f * t) * std::exp(-t / 0.006);
    s[i] = 0.42 * attack * (body + 0.3 * bright);
  }
  return quantise(s, 0.012);
}

// The shutter: the blade's click as the shutter opens and a second, softer one as it closes
// 115 ms later, each a burst of bright noise over a short metallic ring and a low thump, with a
// faint rustle of the mechanism between them; 250 ms.
std::vector<int8_t> shutter() {
  const size_t n = size_t(0.250 * RATE);
  std::vector<double> s(n, 0.0);
  uint32_t seed = 0x2545F491u;
  auto noise = [&seed] {  // xorshift32: the same numbers on every machine
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return double(seed) / 2147483648.0 - 1.0;
  };
  std::vector<double> white(n);
  for (double& w : white) w = noise();
  struct click {
    double at, gain, ring;
  } clicks[] = {{0.0, 1.0, 2250.0}, {0.115, 0.75, 2900.0}};
  for (const click& c : clicks)
    for (size_t i = size_t(c.at * RATE); i < n; i++) {
      const double t = double(i) / RATE - c.at;
      const double attack = std::min(1.0, t / 0.0004);
      const double hiss = (white[i] - (i ? white[i - 1] : 0.0)) * 0.5 * std::exp(-t / 0.0035);
      const double ring = std::sin(2 * PI * c.ring * t) * std::exp(-t / 0.009);
      const double thump = std::sin(2 * PI * 140.0 * t) * std::exp(-t / 0.016);
      s[i] += c.gain * attack * (0.9 * hiss + 0.45 * ring + 0.5 * thump);
    }
  double low = 0;  // the rustle: noise through a one-pole low pass, swelling and fading
  for (size_t i = 0; i < n; i++) {
    const double t = double(i) / RATE;
    low += 0.25 * (white[(i * 7 + 3) % n] - low);
    const double swell = t < 0.010 || t > 0.125 ? 0.0 : std::sin(PI * (t - 0.010) / 0.115);
    s[i] += 0.06 * low * swell;
  }
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  for (double& v : s) v *= 0.8 / peak;
  return quantise(s, 0.015);
}

void be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift & 0xFF);
}
void be16(std::string& out, uint32_t v) { out += char(v >> 8 & 0xFF), out += char(v & 0xFF); }
void chunk(std::string& out, const char* id, const std::string& body) {
  out += id;
  be32(out, uint32_t(body.size()));
  out += body;
  if (body.size() & 1) out += '\0';
}

// An IFF 8SVX file of one-shot samples: VHDR, NAME and BODY.
std::string svx(const std::string& name, const std::vector<int8_t>& samples) {
  std::string vhdr;
  be32(vhdr, uint32_t(samples.size()));  // one-shot part: all of it
  be32(vhdr, 0);                         // no repeat part
  be32(vhdr, 0);                         // samples per cycle: not an instrument
  be16(vhdr, RATE);
  vhdr += char(1);  // one octave
  vhdr += char(0);  // not compressed
  be32(vhdr, 0x10000);  // full volume (16.16)
  std::string form = "8SVX";
  chunk(form, "VHDR", vhdr);
  // The name is stored with a NUL to an even length: libsndfile loses its place after a pad byte
  // following an odd NAME chunk.
  chunk(form, "NAME", name.size() & 1 ? name + '\0' : name);
  chunk(form, "BODY", std::string(samples.begin(), samples.end()));
  std::string file;
  chunk(file, "FORM", form);
  return file;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class datasamples : public opened {
 protected:
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    bit = AllocSignal(-1);
    ASSERT_GE(bit, 0);
    scope = new contextscope(opener(base)->global);
  }
  void TearDown() override {
    delete scope;
    FreeSignal(bit);
    EXPECT_EQ(platform::activeplaybacks(), 0);
    if (base) CloseLibrary(base);
    opened::TearDown();
  }

  Library* base = nullptr;
  contextscope* scope = nullptr;
  LONG bit = -1;
};

TEST_F(datasamples, DataSamplesAreOurSynthesisAndPlayWhole) {
  const struct {
    const char* name;
    std::vector<int8_t> samples;
  } sounds[] = {{"Beep", beep()}, {"Kestrel", shutter()}};
  const std::string data = std::string(KESTREL_TEST_DIR) + "/../../data/Samples/";
  soundplayer* player = soundplayernew(bit, 0);
  ASSERT_NE(player, nullptr);
  for (const auto& s : sounds) {
    SCOPED_TRACE(s.name);
    const std::string want = svx(s.name, s.samples);
    if (std::getenv("KESTREL_WRITE_DATA")) {
      std::filesystem::create_directories(data);
      std::ofstream(data + s.name, std::ios::binary) << want;
    }
    const std::string shipped = slurp(data + s.name);
    ASSERT_FALSE(shipped.empty()) << data << s.name;
    EXPECT_TRUE(shipped == want) << data << s.name
                                 << " differs from the synthesis (KESTREL_WRITE_DATA=1 writes it)";

    // Where the module finds it, decoded and played to its end by the bar's player.
    const std::string path = std::string("SYS:Data/Screenbar/Kestrel/Samples/") + s.name;
    const std::string host = platform::hostpath(path.c_str());
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << shipped;
    soundrecord* sound = soundload(path.c_str());
    ASSERT_NE(sound, nullptr) << "the decoder refuses it";
    soundkeep(sound);  // looked at after its playback is collected
    ASSERT_NE(soundplay(player, sound), nullptr);
    platform::advance(uint64_t(s.samples.size()) * 1000000 / RATE + 1000);
    while (sound->playbacks > 0) {
      Wait(1u << bit);
      soundreap(player);
    }
    soundfree(sound);
    const auto played = platform::audioplaybacks();
    ASSERT_FALSE(played.empty());
    const platform::audioplayback& p = played.back();
    EXPECT_EQ(p.result, AUDIO_DONE);
    EXPECT_EQ(p.rate, ULONG(RATE));
    EXPECT_EQ(p.channels, 1u);
    EXPECT_EQ(p.frames, s.samples.size()) << "every sample and no pad byte";
    std::vector<int16_t> pcm;
    for (int8_t v : s.samples) pcm.push_back(int16_t(v * 256));
    EXPECT_EQ(p.hash, platform::audiohash(pcm.data(), pcm.size())) << "decoded as written";
  }
  soundplayerdispose(player);
}

}  // namespace
