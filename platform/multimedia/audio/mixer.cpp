// The mixers: one per host device, silent on the virtual clock or through one SDL2 device.
#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <set>
#include <mutex>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/audio/audiointernal.h"
#include "platform/multimedia/audio/mix.h"
#include "platform/timer/clock.h"

namespace platform::audio {

namespace {

constexpr uint64_t lingerus = 2000000;                // an idle SDL device stays open this long
constexpr uint64_t retryus = 60000000;                // a device that did not open is left alone this long
constexpr uint64_t maxcaptureframes = 20 * mixrate;  // the silent mix kept for tests: 20 s
constexpr size_t blockframes = 1024;

// One playback in a mixer. The mixer's lock guards src and ended.
struct voice {
  std::shared_ptr<const pcmsample> pcm;
  mixsource src;
  Task* task = nullptr;  // SDL: woken with `signal` when the mix has taken the last frame
  ULONG signal = 0;
  bool ended = false;
};

std::shared_ptr<voice> makevoice(const std::shared_ptr<const pcmsample>& pcm) {
  auto v = std::make_shared<voice>();
  v->pcm = pcm;
  v->src.samples = pcm->data.data();
  v->src.frames = pcm->frames();
  v->src.rate = pcm->rate;
  v->src.channels = pcm->channels;
  return v;
}

// The voices of one mix and the block step both kinds share. Callers hold `lock`.
struct voiceset {
  std::mutex lock;
  std::vector<std::shared_ptr<voice>> voices;
  std::vector<mixsource*> sources;  // scratch for mixblock, kept as large as voices

  void addlocked(std::shared_ptr<voice> v) {
    voices.push_back(std::move(v));
    sources.reserve(voices.size());
  }
  void eraselocked(const voice* v) {
    std::erase_if(voices, [v](const std::shared_ptr<voice>& x) { return x.get() == v; });
  }
  // Mixes one block and lets go of the voices that ended in it, waking their tasks.
  void mixlocked(float* out, size_t frames) {
    sources.clear();
    for (auto& v : voices) sources.push_back(&v->src);
    mixblock(out, frames, sources);
    std::erase_if(voices, [](const std::shared_ptr<voice>& v) {
      if (!v->src.done()) return false;
      v->ended = true;
      if (v->task) Signal(v->task, v->signal);
      return true;
    });
  }
};

uint64_t frameat(uint64_t us) { return us * mixrate / 1000000; }

// ---- The silent mixer: mixes lazily up to the clock's present whenever a playback comes or
// goes (or a test reads the capture), so the clock is never held or woken for it.
class silent final : public mixer {
 public:
  silent(bool capturing, uint64_t capturestart) : cursor(frameat(now())) {
    if (capturing) startcapture(capturestart);
  }

  playresult play(const std::shared_ptr<const pcmsample>& pcm, uint64_t start, const std::atomic<bool>& abort) override {
    std::shared_ptr<voice> v = makevoice(pcm);
    {
      std::lock_guard<std::mutex> g(set.lock);
      catchuplocked();
      // Started a moment ago (a real clock moves while the process gets going): from now on.
      uint64_t at = frameat(start);
      v->src.offset = at > cursor ? at - cursor : 0;
      set.addlocked(v);
    }
    bool heard = !abort && waituntil(start + pcm->durationus(), SIGBREAKF_CTRL_C) == 0 && !abort;
    std::lock_guard<std::mutex> g(set.lock);
    catchuplocked();
    if (heard) {
      // The last output frame may lie a few microseconds ahead: it is mixed when the clock
      // gets there.
      return {AUDIO_DONE, pcm->frames()};
    }
    set.eraselocked(v.get());
    return {AUDIO_ABORTED, std::min(v->src.index, pcm->frames())};
  }
  const char* name() const override { return "silent"; }

  void startcapture(uint64_t fromframe) {
    std::lock_guard<std::mutex> g(set.lock);
    catchuplocked();
    captured.clear();
    capturing = true;
    capturefrom = fromframe;
    padlocked();
  }
  std::vector<float> capture() {
    std::lock_guard<std::mutex> g(set.lock);
    catchuplocked();
    return captured;
  }

 private:
  // The capture covers every frame from capturefrom to the cursor (silence before this mixer
  // existed included), up to its limit.
  void padlocked() {
    if (!capturing || cursor <= capturefrom) return;
    uint64_t want = std::min(cursor - capturefrom, maxcaptureframes) * mixchannels;
    if (captured.size() < want) captured.resize(size_t(want), 0.0f);
  }
  void catchuplocked() {
    const uint64_t to = frameat(now());
    while (cursor < to) {
      if (set.voices.empty()) {
        cursor = to;  // nothing plays: silence, not worth mixing
        padlocked();
        break;
      }
      size_t n = size_t(std::min<uint64_t>(blockframes, to - cursor));
      set.mixlocked(block, n);
      if (capturing && cursor >= capturefrom) {
        uint64_t room = maxcaptureframes * mixchannels - std::min<uint64_t>(captured.size(), maxcaptureframes * mixchannels);
        captured.insert(captured.end(), block, block + std::min<uint64_t>(room, n * mixchannels));
      }
      cursor += n;
    }
  }

  voiceset set;
  uint64_t cursor;  // the next output frame, counted from clock 0
  float block[blockframes * mixchannels];
  bool capturing = false;
  uint64_t capturefrom = 0;
  std::vector<float> captured;
};

// ---- SDL2: one device per mixer at the mix format; SDL converts to what the hardware takes.
class sdl final : public mixer {
 public:
  ~sdl() override = default;  // the device is closed by the closer before the last reference goes

  bool open(const std::string& device);
  SDL_AudioDeviceID id() const { return dev; }

  playresult play(const std::shared_ptr<const pcmsample>& pcm, uint64_t, const std::atomic<bool>& abort) override;
  const char* name() const override { return "sdl"; }

  // Under the registry's lock: the playbacks that hold this mixer, and the idle count that
  // tells a linger event whether the mixer was used again since it was scheduled.
  int users = 0;
  uint64_t idles = 0;

 private:
  static void callback(void* self, Uint8* stream, int len) {
    auto* m = static_cast<sdl*>(self);
    std::lock_guard<std::mutex> g(m->set.lock);
    m->set.mixlocked(reinterpret_cast<float*>(stream), size_t(len) / (sizeof(float) * mixchannels));
  }
  voiceset set;
  SDL_AudioDeviceID dev = 0;
  uint64_t latencyus = 0;
};

playresult sdl::play(const std::shared_ptr<const pcmsample>& pcm, uint64_t, const std::atomic<bool>& abort) {
  BYTE bit = AllocSignal(-1);
  if (bit < 0) return {AUDIO_FAILED, 0};
  const ULONG mask = 1UL << bit;
  std::shared_ptr<voice> v = makevoice(pcm);
  v->task = FindTask(nullptr);
  v->signal = mask;
  {
    std::lock_guard<std::mutex> g(set.lock);
    set.addlocked(v);
  }
  // SDL's thread wakes us. The clock is not held meanwhile: on a virtual clock the other tasks'
  // time goes on while the device plays in real time.
  bool heard = false;
  while (!abort) {
    ULONG got = Wait(mask | SIGBREAKF_CTRL_C);
    std::lock_guard<std::mutex> g(set.lock);
    if (v->ended) {
      heard = true;
      break;
    }
    if (got & SIGBREAKF_CTRL_C) break;
  }
  playresult r{AUDIO_DONE, pcm->frames()};
  {
    std::lock_guard<std::mutex> g(set.lock);
    heard = heard || v->ended;
    if (!heard) {
      set.eraselocked(v.get());
      r = {AUDIO_ABORTED, std::min(v->src.index, pcm->frames())};
    }
  }
  // What the device took last is still being heard.
  if (heard && !abort) waitfor(latencyus, SIGBREAKF_CTRL_C);
  SetSignal(0, mask);
  FreeSignal(bit);
  return r;
}

// ---- The registry of mixers, the SDL subsystem and the closer of idle devices.
struct registry {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<silent>> silents;
  std::map<std::string, std::shared_ptr<sdl>> sdls;
  bool capturing = false;
  uint64_t capturefrom = 0;
  bool sdlstarted = false;
  // The closer: an SDL thread that closes idle devices, so that the clock's thread (which runs
  // the linger events) never waits for SDL's audio thread to finish.
  SDL_Thread* closer = nullptr;
  std::condition_variable wake;
  std::vector<std::pair<std::string, std::shared_ptr<sdl>>> toclose;
  std::multiset<std::string> closing;  // devices queued or being closed: not to be opened meanwhile
  // Devices that did not open, and when: tried again only after a while, as every failed try
  // costs time and has the sound libraries print their complaints again.
  std::map<std::string, uint64_t> refused;
  uint64_t tries = 0;  // SDL device opens tried since boot
  bool stopping = false;
};

registry& reg() {
  static registry* r = new registry;
  return *r;
}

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

int closerloop(void*) {
  registry& r = reg();
  std::unique_lock<std::mutex> lk(r.lock);
  for (;;) {
    r.wake.wait(lk, [&] { return r.stopping || !r.toclose.empty(); });
    std::vector<std::pair<std::string, std::shared_ptr<sdl>>> batch;
    batch.swap(r.toclose);
    lk.unlock();
    for (auto& [device, m] : batch) SDL_CloseAudioDevice(m->id());
    lk.lock();
    // The callback is done with the mixers once their devices are closed.
    for (auto& [device, m] : batch) r.closing.erase(r.closing.find(device));
    batch.clear();
    r.wake.notify_all();
    if (r.stopping && r.toclose.empty()) return 0;
  }
}

bool sdl::open(const std::string& device) {
  registry& r = reg();  // held by the caller
  SDL_AudioSpec want{}, have{};
  want.freq = int(mixrate);
  want.format = AUDIO_F32SYS;
  want.channels = Uint8(mixchannels);
  want.samples = 1024;
  want.callback = &sdl::callback;
  want.userdata = this;
  onsdlthread([&] {
    if (!r.sdlstarted && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    r.sdlstarted = true;
    // No changes allowed: SDL converts the mix to whatever the device takes.
    dev = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have, 0);
  });
  if (!dev) return false;
  if (!r.closer) r.closer = SDL_CreateThread(closerloop, "audio closer", nullptr);
  if (!r.closer) {
    onsdlthread([&] { SDL_CloseAudioDevice(dev); });
    dev = 0;
    return false;
  }
  latencyus = uint64_t(have.samples) * 1000000 / mixrate;
  SDL_PauseAudioDevice(dev, 0);
  return true;
}

// A playback has let go of an SDL mixer; when it was the last, the device closes after the
// linger unless a playback comes first.
void release(const std::shared_ptr<sdl>& m, const std::string& device) {
  registry& r = reg();
  std::lock_guard<std::mutex> g(r.lock);
  if (--m->users > 0) return;
  const uint64_t idle = ++m->idles;
  std::weak_ptr<sdl> weak = m;
  scheduleat(now() + lingerus, [weak, idle, device] {
    registry& r = reg();
    std::lock_guard<std::mutex> g(r.lock);
    std::shared_ptr<sdl> m = weak.lock();
    auto at = r.sdls.find(device);
    if (!m || m->users > 0 || m->idles != idle || at == r.sdls.end() || at->second != m) return;
    r.sdls.erase(at);
    r.closing.insert(device);
    r.toclose.push_back({device, std::move(m)});
    r.wake.notify_all();
  });
}

// The playback's hold on an SDL mixer, released when it is done.
class sdlhold final : public mixer {
 public:
  sdlhold(std::shared_ptr<sdl> m, std::string d) : m(std::move(m)), device(std::move(d)) {}
  ~sdlhold() override { release(m, device); }
  playresult play(const std::shared_ptr<const pcmsample>& pcm, uint64_t start, const std::atomic<bool>& abort) override {
    return m->play(pcm, start, abort);
  }
  const char* name() const override { return "sdl"; }

 private:
  std::shared_ptr<sdl> m;
  std::string device;
};

}  // namespace

std::shared_ptr<mixer> silentmixer(const std::string& device) {
  if (faultpoint("AudioDevice")) return nullptr;
  registry& r = reg();
  std::lock_guard<std::mutex> g(r.lock);
  auto& m = r.silents[device];
  if (!m) m = std::make_shared<silent>(r.capturing, r.capturefrom);
  return m;
}

std::shared_ptr<mixer> sdlmixer(const std::string& device) {
  if (faultpoint("AudioDevice")) return nullptr;
  registry& r = reg();
  std::unique_lock<std::mutex> g(r.lock);
  // Some drivers open a device once only: a close under way is finished first.
  r.wake.wait(g, [&] { return !r.closing.contains(device); });
  if (auto at = r.refused.find(device); at != r.refused.end()) {
    if (now() - at->second < retryus) return nullptr;
    r.refused.erase(at);
  }
  auto& m = r.sdls[device];
  if (!m) {
    auto fresh = std::make_shared<sdl>();
    r.tries++;
    if (!fresh->open(device)) {
      r.sdls.erase(device);
      r.refused[device] = now();
      return nullptr;
    }
    m = std::move(fresh);
  }
  m->users++;
  return std::make_shared<sdlhold>(m, device);
}

std::vector<float> capturedmix(const std::string& device) {
  std::shared_ptr<silent> m;
  {
    registry& r = reg();
    std::lock_guard<std::mutex> g(r.lock);
    if (!r.capturing) return {};
    auto& at = r.silents[device];  // a device nothing played on yet: silence since the start
    if (!at) at = std::make_shared<silent>(r.capturing, r.capturefrom);
    m = at;
  }
  return m->capture();
}

void mixersreset() {
  registry& r = reg();
  SDL_Thread* closer = nullptr;
  {
    std::lock_guard<std::mutex> g(r.lock);
    r.silents.clear();
    r.refused.clear();
    r.tries = 0;
    r.capturing = false;
    // Every playback has ended by now: the open devices are idle.
    for (auto& [device, m] : r.sdls) r.closing.insert(device), r.toclose.push_back({device, m});
    r.sdls.clear();
    r.stopping = true;
    r.wake.notify_all();
    closer = r.closer;
    r.closer = nullptr;
  }
  if (closer) SDL_WaitThread(closer, nullptr);
  std::lock_guard<std::mutex> g(r.lock);
  r.stopping = false;
  r.toclose.clear();
  r.closing.clear();
  if (r.sdlstarted) onsdlthread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
  r.sdlstarted = false;
}

}  // namespace platform::audio

namespace platform {

void startaudiocapture() {
  audio::registry& r = audio::reg();
  std::lock_guard<std::mutex> g(r.lock);
  r.capturing = true;
  r.capturefrom = audio::frameat(now());
  for (auto& [device, m] : r.silents) m->startcapture(r.capturefrom);
}

int audiodevicesopen() {
  audio::registry& r = audio::reg();
  std::lock_guard<std::mutex> g(r.lock);
  return int(r.sdls.size());
}

uint64_t audiodevicetries() {
  audio::registry& r = audio::reg();
  std::lock_guard<std::mutex> g(r.lock);
  return r.tries;
}

}  // namespace platform
