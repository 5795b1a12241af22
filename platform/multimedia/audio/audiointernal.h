// Inside sample playback: the decoded sample, the sinks a playback feeds, and the records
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

// Where a playback's frames go. open() then play() for every chunk, then drain(); play and
// drain return false when the playback was aborted (the flag, or Ctrl-C on the process).
// start is the clock when the caller started the playback: the silent sink's time runs from
// there, however late the playback's process gets going.
class sink {
 public:
  virtual ~sink() = default;
  virtual bool open(ULONG rate, ULONG channels, uint64_t start) = 0;
  virtual bool play(const int16_t* samples, uint64_t frames, const std::atomic<bool>& abort) = 0;
  virtual bool drain(const std::atomic<bool>& abort) = 0;
  virtual const char* name() const = 0;
};
std::unique_ptr<sink> makesilentsink();
std::unique_ptr<sink> makesdlsink(const std::string& device);
void sdlshutdown();  // quits SDL's audio when it was started

struct samplerec {
  std::shared_ptr<const pcmsample> pcm;
  std::vector<Object*> outputs;  // outputs connected to it
};

samplerec* samplerecord(Object* o);  // NULL when o is no file.stream object
void disconnectsample(samplerec& r);  // a sample going away: its outputs forget it
IClass* makestreamclass();

}  // namespace platform::audio
