// Inside sample playback: the decoded sample, the mixers a playback joins, and the records
// behind the two classes (shared by filestream.cpp and audiooutput.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/multimedia/audio.h"

namespace platform::audio {

// 16-bit interleaved PCM, immutable once made; shared by every playback of it.
struct pcmsample {
  ULONG rate = 0;
  ULONG channels = 0;
  std::vector<int16_t> data;
  uint64_t frames() const { return channels ? data.size() / channels : 0; }
  uint64_t durationus() const { return rate ? (frames() * 1000000 + rate - 1) / rate : 0; }
};

constexpr uint64_t maxsamplebytes = uint64_t(64) << 20;

// Decodes a host file; NULL when it is no sound libsndfile reads or breaks the limits of audio.h.
std::shared_ptr<const pcmsample> decodesample(const std::string& hostpath);

// A mixer: every playback on one host device is mixed into one stream (mix.h). There is one
// mixer per device of the unit map, so units that share a device share its mixer.
// play() runs on the playback's process: it adds the sample to the mix as started at `start`
// on the clock, returns when the sample has been heard to its end (AUDIO_DONE) or when abort is
// set and the process gets Ctrl-C (AUDIO_ABORTED: it is out of the mix on return), or at once
// with AUDIO_FAILED; frames is how far into the sample the mix came.
struct playresult {
  ULONG result = AUDIO_FAILED;
  uint64_t frames = 0;
};
class mixer {
 public:
  virtual ~mixer() = default;
  virtual playresult play(const std::shared_ptr<const pcmsample>& pcm, uint64_t start, const std::atomic<bool>& abort) = 0;
  virtual const char* name() const = 0;
};

// The mixers of a device. silent: always there (NULL only at the "AudioDevice" fault point),
// mixing as the clock passes and keeping the mix only for audiocapture(). sdl: opens SDL's
// device on first use (NULL when it does not open) and closes it a while after its last
// playback (audio.h).
std::shared_ptr<mixer> silentmixer(const std::string& device);
std::shared_ptr<mixer> sdlmixer(const std::string& device);
void mixersreset();  // at boot and at shutdown: closes SDL's devices and quits its audio
// The silent mix of a device since startaudiocapture() (audio.h); empty when not capturing.
std::vector<float> capturedmix(const std::string& device);

struct samplerec {
  std::shared_ptr<const pcmsample> pcm;
  std::vector<Object*> outputs;  // outputs connected to it
};

samplerec* samplerecord(Object* o);  // NULL when o is no file.stream object
void disconnectsample(samplerec& r);  // a sample going away: its outputs forget it
IClass* makestreamclass();

}  // namespace platform::audio
