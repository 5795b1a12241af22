// The two sinks: silence that keeps time on the virtual clock, and SDL2 audio.
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/audio/audiointernal.h"
#include "platform/timer/clock.h"

namespace platform::audio {

namespace {

// Plays nothing and takes as long as the frames would: the end of every chunk is a deadline
// counted from the start, so rounding never accumulates over chunks.
class silentsink final : public sink {
 public:
  bool open(ULONG r, ULONG, uint64_t from) override {
    if (faultpoint("AudioDevice")) return false;
    rate = r;
    start = from;
    return true;
  }
  bool play(const int16_t*, uint64_t frames, const std::atomic<bool>& abort) override {
    played += frames;
    return waitto(start + (played * 1000000 + rate - 1) / rate, abort);
  }
  bool drain(const std::atomic<bool>& abort) override { return !abort; }
  const char* name() const override { return "silent"; }

 private:
  static bool waitto(uint64_t deadline, const std::atomic<bool>& abort) {
    if (abort) return false;
    if (waituntil(deadline, SIGBREAKF_CTRL_C)) return false;
    return !abort;
  }
  ULONG rate = 1;
  uint64_t start = 0, played = 0;
};

std::mutex sdllock;  // SDL's init and device opening, from several playback threads
bool sdlstarted = false;

// Runs fn on a thread of SDL's own and waits for it. SDL keeps per-thread state (its error
// text) that it frees only for its own threads, so the calls that set it are made there.
template <typename F>
void onsdlthread(F fn) {
  auto entry = [](void* f) -> int {
    (*static_cast<F*>(f))();
    return 0;
  };
  if (SDL_Thread* t = SDL_CreateThread(entry, "audio", &fn))
    SDL_WaitThread(t, nullptr);
  else
    fn();
}

class sdlsink final : public sink {
 public:
  explicit sdlsink(std::string d) : device(std::move(d)) {}
  ~sdlsink() override {
    if (!dev) return;
    std::lock_guard<std::mutex> g(sdllock);
    onsdlthread([this] { SDL_CloseAudioDevice(dev); });
  }
  bool open(ULONG r, ULONG ch, uint64_t) override {
    if (faultpoint("AudioDevice")) return false;
    std::lock_guard<std::mutex> g(sdllock);
    SDL_AudioSpec want{}, have{};
    want.freq = int(r);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(ch);
    want.samples = 1024;
    onsdlthread([&] {
      if (!sdlstarted && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
      sdlstarted = true;
      // No changes allowed: SDL converts to whatever the device takes.
      dev = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have, 0);
    });
    if (!dev) return false;
    rate = r;
    framebytes = 2 * ch;
    latencyus = uint64_t(have.samples) * 1000000 / r;
    SDL_PauseAudioDevice(dev, 0);
    return true;
  }
  bool play(const int16_t* samples, uint64_t frames, const std::atomic<bool>& abort) override {
    // Keep about a fifth of a second queued ahead.
    const Uint32 ahead = Uint32(rate / 5 * framebytes);
    while (SDL_GetQueuedAudioSize(dev) > ahead)
      if (!pause(abort)) return false;
    return SDL_QueueAudio(dev, samples, Uint32(frames * framebytes)) == 0 && !abort;
  }
  bool drain(const std::atomic<bool>& abort) override {
    while (SDL_GetQueuedAudioSize(dev) > 0)
      if (!pause(abort)) return false;
    // What the device took last is still being heard.
    return waitfor(latencyus, SIGBREAKF_CTRL_C) == 0 && !abort;
  }
  const char* name() const override { return "sdl"; }

 private:
  static bool pause(const std::atomic<bool>& abort) { return waitfor(10000, SIGBREAKF_CTRL_C) == 0 && !abort; }
  std::string device;
  SDL_AudioDeviceID dev = 0;
  ULONG rate = 1;
  uint64_t framebytes = 2, latencyus = 0;
};

}  // namespace

std::unique_ptr<sink> makesilentsink() { return std::make_unique<silentsink>(); }
std::unique_ptr<sink> makesdlsink(const std::string& device) { return std::make_unique<sdlsink>(device); }

void sdlshutdown() {
  std::lock_guard<std::mutex> g(sdllock);
  if (sdlstarted) onsdlthread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
  sdlstarted = false;
}

}  // namespace platform::audio
