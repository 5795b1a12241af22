// "audio.output": plays a connected sample on a unit, each start on a playback process of its
// own, and replies the caller's message when that playback ends.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/exec/boot.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/audio/audiointernal.h"

namespace platform {

namespace {

using audio::pcmsample;
using audio::samplerec;

// One playback: made by MMM_Start, run by its process, kept by the output until joined.
struct playback {
  std::shared_ptr<const pcmsample> pcm;
  Message* message = nullptr;
  LONG unit = 0;
  std::string device;
  audiosink mode = audiosink::automatic;
  uint64_t started = 0;  // the clock at MMM_Start
  std::atomic<bool> abort{false};
  // Leaves AUDIO_PLAYING in finish, before the log and the reply, so the process can still be
  // using this record when the value is already final. Freeing the record takes a join, not a look
  // at this field.
  std::atomic<ULONG> result{AUDIO_PLAYING};
  Process* process = nullptr;
};

struct outputrec {
  LONG unit = 0;
  std::string device;
  // Not owned. It is cleared from this side by unlink or from the sample's side by
  // disconnectsample, both under the state lock.
  Object* input = nullptr;      // the connected sample
  Message* pending = nullptr;   // given with MMM_ReplyAtEnd, not yet handed to a playback
  std::unique_ptr<playback> current;
  ULONG result = AUDIO_IDLE;    // of the last playback, once it is joined
};

struct outputinst {
  // Instance memory is raw and runs no constructors, so the C++ record lives on the heap: OM_NEW
  // stores it, OM_DISPOSE deletes it.
  outputrec* rec;
};

struct audiostate {
  std::mutex lock;  // the unit map, the sink mode, the log and the links between objects
  std::map<LONG, std::string> units;
  audiosink mode = audiosink::automatic;
  std::vector<audioplayback> log;
  // Raised before a playback runs and lowered in logplayback under the same lock that adds its log
  // entry, so a playback leaves the count and enters the log in one step.
  int active = 0;
  void reset() {
    std::lock_guard<std::mutex> g(lock);
    units = {{0, ""}, {1, ""}, {2, ""}, {3, ""}};
    mode = audiosink::automatic;
    log.clear();
  }
};

audiostate& state() {
  // Never freed, so code that still runs during static destruction finds it intact.
  static audiostate* s = [] {
    auto* a = new audiostate;
    a->reset();
    return a;
  }();
  return *s;
}

std::atomic<IClass*> outputclass{nullptr};
constexpr size_t maxlog = 256;

outputrec* outputrecord(Object* o) {
  IClass* cl = outputclass;
  // The class comparison is exact: an object of a subclass gives null too, as does any object
  // before the class exists.
  if (!o || !cl || OCLASS(o) != cl) return nullptr;
  return INST_DATA<outputinst>(cl, o)->rec;
}

// An explicit sdl wins even on a virtual clock. The automatic choice takes SDL only on the real
// clock, with KESTREL_TESTING unset (an empty value counts as set) and KESTREL_AUDIO not equal to
// "silent".
bool wantsdl(audiosink mode) {
  if (mode == audiosink::sdl) return true;
  if (mode == audiosink::silent || getclockmode() != clockmode::real || std::getenv("KESTREL_TESTING")) return false;
  const char* env = std::getenv("KESTREL_AUDIO");
  return !(env && std::strcmp(env, "silent") == 0);
}

void logplayback(const playback& p, const char* sinkname, uint64_t frames, uint64_t hash, uint64_t started, ULONG result) {
  audioplayback e;
  e.unit = p.unit;
  e.sink = sinkname;
  if (p.pcm) e.rate = p.pcm->rate, e.channels = p.pcm->channels;
  e.frames = frames;
  e.hash = hash;
  e.result = audioresult(result);
  e.started = started;
  e.ended = now();
  std::lock_guard<std::mutex> g(state().lock);
  // A long-running host plays a tick every second: keep the latest only.
  if (state().log.size() >= maxlog) state().log.erase(state().log.begin());
  state().log.push_back(std::move(e));
  state().active--;
}

// The last thing a playback does: its result, the log, then the message (after which the
// caller may free everything, so nothing of the playback is touched again).
void finish(playback& p, const char* sinkname, uint64_t frames, uint64_t hash, uint64_t started, ULONG result) {
  // Stored before the reply, so a caller woken by its message already reads the final result and
  // may start the output again.
  p.result = result;
  logplayback(p, sinkname, frames, hash, started, result);
  if (Message* m = p.message) {
    p.message = nullptr;
    ReplyMsg(m);
  }
}

LONG playbackentry(APTR arg, APTR) {
  playback& p = *static_cast<playback*>(arg);
  const uint64_t started = p.started;
  std::shared_ptr<audio::mixer> m;
  const char* sinkname = "silent";
  if (wantsdl(p.mode)) {
    m = audio::sdlmixer(p.device);
    sinkname = "sdl";
  }
  // Without a device the automatic choice keeps the time in silence instead.
  if (!m && p.mode != audiosink::sdl) {
    m = audio::silentmixer(p.device);
    sinkname = "silent";
  }
  audio::playresult r;
  if (m) {
    sinkname = m->name();
    r = m->play(p.pcm, started, p.abort);
  }
  m.reset();  // let go of the device before the reply
  const pcmsample& pcm = *p.pcm;
  // Covers only the frames the mixer reports as played: a stereo sample stopped after 1000 frames
  // hashes its first 2000 values.
  uint64_t hash = audiohash(pcm.data.data(), size_t(r.frames * pcm.channels));
  finish(p, sinkname, r.frames, hash, started, r.result);
  return 0;
}

// Ends the output's playback (asking it to stop when abort) and joins its process.
void joinplayback(outputrec& r, bool abort) {
  if (!r.current) return;
  playback& p = *r.current;
  if (abort && p.result == AUDIO_PLAYING) {
    // The flag goes before the signal: a mixer that has not begun to wait tests abort first, and
    // one already waiting is woken by the break.
    p.abort = true;
    Signal(&p.process->pr_Task, SIGBREAKF_CTRL_C);
  }
  // Needed even when the result is final, because the process may still be inside finish with a
  // reference to the playback freed below.
  waitprocess(p.process);
  r.result = p.result;
  r.current.reset();
}

bool playing(const outputrec& r) { return r.current && r.current->result == AUDIO_PLAYING; }

// Reports a start that never got a process through the same path as a real one: logged with no
// sink name and 0 frames, and the message replied. The count is raised first because logplayback
// lowers it.
void failstart(outputrec& r, Message* m, const std::shared_ptr<const pcmsample>& pcm) {
  playback p;
  p.pcm = pcm;
  p.unit = r.unit;
  p.message = m;
  {
    std::lock_guard<std::mutex> g(state().lock);
    state().active++;
  }
  finish(p, "", 0, audiohash(nullptr, 0), now(), AUDIO_FAILED);
  r.result = AUDIO_FAILED;
}

// A refused start during a playback leaves the pending message alone. Past that check the message
// is used up whatever happens: it goes to the new playback or comes back through failstart.
IPTR startplayback(outputrec& r) {
  if (playing(r)) return FALSE;
  joinplayback(r, false);  // a playback that has ended
  Message* m = r.pending;
  r.pending = nullptr;
  samplerec* sample = audio::samplerecord(r.input);
  if (!sample) {
    failstart(r, m, nullptr);
    return FALSE;
  }
  auto p = std::unique_ptr<playback>(new (std::nothrow) playback);
  if (!p) {
    failstart(r, m, sample->pcm);
    return FALSE;
  }
  // Shares the decoded data, so the playback survives the sample being disconnected meanwhile.
  p->pcm = sample->pcm;
  p->message = m;
  p->unit = r.unit;
  p->device = r.device;
  // Taken here and not in the new process, so the time the process needs to get going does not
  // move the playback's end on the silent mixer.
  p->started = now();
  {
    std::lock_guard<std::mutex> g(state().lock);
    p->mode = state().mode;
    // Counted before the process exists, since it may run to its end and lower the count before
    // the creating call returns.
    state().active++;
  }
  p->process = CreateNewProcTags(NP_Entry, IPTR(&playbackentry), NP_Name, IPTR("audio.output playback"), NP_Arg1,
                                 IPTR(p.get()), TAG_DONE);
  if (!p->process) {
    {
      std::lock_guard<std::mutex> g(state().lock);
      // Takes back the count above, because failstart raises and lowers its own.
      state().active--;
    }
    failstart(r, m, sample->pcm);
    return FALSE;
  }
  r.current = std::move(p);
  r.result = AUDIO_PLAYING;
  return TRUE;
}

void unlink(outputrec& r, Object* self) {
  std::lock_guard<std::mutex> g(state().lock);
  if (samplerec* s = audio::samplerecord(r.input)) std::erase(s->outputs, self);
  r.input = nullptr;
}

IPTR outputdispatch(IClass* cl, Object* obj, Msg msg) {
  // On OM_NEW there is no instance yet, so no record can be read from obj.
  outputrec* r = msg->MethodID == OM_NEW ? nullptr : INST_DATA<outputinst>(cl, obj)->rec;
  switch (msg->MethodID) {
    case OM_NEW: {
      if (faultpoint("MediaObject:audio.output")) return 0;
      LONG unit = LONG(GetTagData(MMA_AudioUnit, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
      // Built before the superclass makes the object, so an unknown unit or lack of memory fails
      // with nothing to dispose. If the superclass fails, the unique_ptr frees the record.
      std::unique_ptr<outputrec> n(new (std::nothrow) outputrec);
      if (!n) return 0;
      {
        std::lock_guard<std::mutex> g(state().lock);
        auto u = state().units.find(unit);
        if (u == state().units.end()) return 0;
        n->unit = unit;
        n->device = u->second;
      }
      IPTR o = DoSuperMethodA(cl, obj, msg);
      if (o) INST_DATA<outputinst>(cl, reinterpret_cast<Object*>(o))->rec = n.release();
      return o;
    }
    case OM_DISPOSE:
      if (r) {
        // Stops the playback; its process has replied its message when the join returns.
        joinplayback(*r, true);
        // A message handed over but never followed by a start still goes back to its owner.
        if (Message* m = r->pending) {
          r->pending = nullptr;
          ReplyMsg(m);
        }
        unlink(*r, obj);
        delete r;
        INST_DATA<outputinst>(cl, obj)->rec = nullptr;
      }
      break;
    case OM_GET: {
      auto* m = reinterpret_cast<opGet*>(msg);
      if (r && m->opg_AttrID == MMA_AudioResult) {
        *m->opg_Storage = r->current ? r->current->result.load() : r->result;
        return TRUE;
      }
      if (r && m->opg_AttrID == MMA_AudioUnit) {
        *m->opg_Storage = IPTR(SIPTR(r->unit));
        return TRUE;
      }
      break;
    }
    case MMM_ReplyAtEnd:
      if (!r || playing(*r)) return FALSE;
      r->pending = reinterpret_cast<mmpReplyAtEnd*>(msg)->message;
      return TRUE;
    case MMM_Start:
      return r ? startplayback(*r) : FALSE;
    case MMM_Stop:
      // Also TRUE for a playback that ended by itself but was not joined yet; it then keeps its
      // own result.
      if (!r || !r->current) return FALSE;
      joinplayback(*r, true);
      return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

void setupclasses(Library*) { audioclasses(); }

[[maybe_unused]] const bool registered = [] {
  for (const char* name : {"multimedia/audio.output", "multimedia/file.stream"})
    addbuiltinlibrary(name, 52, 0, sizeof(Library), setupclasses);
  atboot([] { state().reset(); });
  atboot([] { audio::mixersreset(); });
  atshutdown([] { audio::mixersreset(); });
  return true;
}();

}  // namespace

// Can be called repeatedly, as both library names share it. If MakeClass fails, outputclass stays
// null and the next call tries again.
void audioclasses() {
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  audio::makestreamclass();
  if (outputclass) return;
  IClass* cl = MakeClass(MMCLASS_AUDIOOUTPUT, "rootclass", nullptr, sizeof(outputinst), 0, outputdispatch);
  if (!cl) return;
  AddClass(cl);
  outputclass = cl;
}

// Gives -1 when neither object is a sample or an output, and FALSE when one is but the link is not
// possible: wrong direction, a port other than 0, an input already taken, or a playback running.
LONG audioconnect(Object* source, ULONG sourceport, Object* destination, ULONG destinationport) {
  samplerec* s = audio::samplerecord(source);
  outputrec* o = outputrecord(destination);
  if (!s && !o && !audio::samplerecord(destination) && !outputrecord(source)) return -1;
  if (!s || !o || sourceport != 0 || destinationport != 0 || o->input || playing(*o)) return FALSE;
  std::lock_guard<std::mutex> g(state().lock);
  o->input = source;
  s->outputs.push_back(destination);
  return TRUE;
}

void audio::disconnectsample(samplerec& s) {
  std::lock_guard<std::mutex> g(state().lock);
  for (Object* o : s.outputs)
    if (outputrec* r = outputrecord(o)) r->input = nullptr;
  s.outputs.clear();
}

void setaudiosink(audiosink sink) {
  std::lock_guard<std::mutex> g(state().lock);
  state().mode = sink;
}

audiosink getaudiosink() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().mode;
}

// Outputs copy the device name when they are created, so a change here reaches only those made
// later.
void setaudiounit(LONG unit, const std::string& device) {
  std::lock_guard<std::mutex> g(state().lock);
  state().units[unit] = device;
}

void removeaudiounit(LONG unit) {
  std::lock_guard<std::mutex> g(state().lock);
  state().units.erase(unit);
}

std::vector<audioplayback> audioplaybacks() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().log;
}

int activeplaybacks() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().active;
}

uint64_t audiohash(const int16_t* samples, size_t count, uint64_t hash) {
  for (size_t i = 0; i < count; i++) {
    // Unsigned, so the shift below brings in no sign bits. The low byte goes first on any host:
    // 0x1234 feeds 0x34, then 0x12. A count of 0 returns the hash passed in without touching
    // samples.
    uint16_t v = uint16_t(samples[i]);
    hash = (hash ^ (v & 0xFF)) * 0x100000001b3ull;
    hash = (hash ^ (v >> 8)) * 0x100000001b3ull;
  }
  return hash;
}

}  // namespace platform

namespace platform {

std::vector<float> audiocapture(LONG unit) {
  std::string device;
  {
    std::lock_guard<std::mutex> g(state().lock);
    auto u = state().units.find(unit);
    if (u == state().units.end()) return {};
    device = u->second;
  }
  // Called after the state lock is released, as it takes the mixers' own locks and may mix.
  // Captures belong to devices, so units naming the same device get the same one.
  return audio::capturedmix(device);
}

}  // namespace platform
