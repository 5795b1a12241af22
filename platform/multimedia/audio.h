// Sample playback through the multimedia framework: a decoded sample ("file.stream") connected
// to an audio output ("audio.output") that plays it on its own thread and replies a message to
// the caller's port when it ends.
//
//   Object* sample = MediaNewObjectTags(MMA_Path, path, MMA_StreamName, "file.stream", MMA_Decode, 1, TAG_DONE);
//   Object* out = NewObject(NULL, MMCLASS_AUDIOOUTPUT, MMA_AudioUnit, unit, TAG_DONE);
//   platform::audioconnect(sample, 0, out, 0);      // MediaConnect routes here (see below)
//   DoMethod(out, MMM_ReplyAtEnd, &message);         // replied from the playback's thread
//   DoMethod(out, MMM_Start, 0);                     // starts playing, returns at once
//   ... the message arrives on its reply port when the sample has played ...
//   DisposeObject(out); DisposeObject(sample);
//
// Decoding is done by libsndfile at creation (WAV, AIFF, IFF 8SVX, AU, FLAC, Ogg and the rest
// it reads), into 16-bit PCM kept in memory: the object is NULL when the file is missing,
// unreadable, not a sound libsndfile knows, has 0 or more than 8 channels, a rate outside
// 1..384000 Hz, or more than 64 MiB of decoded samples. One sample may be connected to several
// outputs, one after another or at the same time; every playback starts at the beginning and
// keeps the sample's data alive, so a sample may be disposed while it plays.
//
// An output plays on a unit of the unit map. The map gives each unit a host device: at boot
// units 0 to 3, all on SDL's default device (""); setaudiounit() points a unit at a named SDL
// device or adds a unit, removeaudiounit() takes one out. NewObject fails for a unit that is
// not in the map (there is no fallback to unit 0). Each start runs one playback process that
// joins the mixer of its unit's device and then replies the message given with MMM_ReplyAtEnd
// (if any); its result is then readable as MMA_AudioResult. The message comes back in every
// case, exactly once:
// - played to the end: after the sample's duration (AUDIO_DONE);
// - stopped with MMM_Stop or by disposing the output: before that call returns (AUDIO_ABORTED);
//   only that playback stops, the others in the mix play on;
// - a start that cannot play (nothing connected, the device cannot be had, no process):
//   at once, MMM_Start then returning FALSE when it knew before starting (AUDIO_FAILED);
// - an output disposed with a message that was never started: replied by the dispose.
// So a caller's port can be deleted as soon as every output it used has been disposed.
//
// Mixing: one mixer per device (units that share a device share it). Every playback on it is
// converted to 48 kHz stereo (linear interpolation; mono on both sides, channels past the second
// dropped) and summed, clipped at full scale. The SDL2 mixer opens its device at that format
// with the first playback and closes it 2 s (on the clock) after the last one ends; the mixing
// runs in SDL's callback. The silent mixer does the same arithmetic as the virtual clock
// passes and throws the result away unless a test captures it (startaudiocapture).
// audiosink::automatic (the default) takes SDL2 only when the clock runs in real time, the
// process is not under test (KESTREL_TESTING unset), KESTREL_AUDIO is not "silent" and the
// device opens; otherwise the silent mixer, which keeps each playback's time on the clock
// (several at once, each ending at its own time; no real time passes under the autoadvance or
// manual clock) and never fails. audiosink::sdl fails a playback whose device does not open.
// An SDL playback takes real time whatever the clock.
//
// Fault points: "MediaObject:file.stream", "MediaObject:audio.output" (creation),
// "AudioDevice" (a playback cannot have its device's mixer, so it fails), and exec's
// "CreateNewProc" for the playback process.
// Threads: an output and its samples belong to one task (the one that made them); the
// playbacks run on processes of their own ("audio.output playback"; one ends just after its
// reply, and disposing its output waits for that) and touch only their own copy of the state
// and, under the mixer's lock, their voice in the mix that SDL's callback reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/multimedia/multimedia.h"

constexpr Tag MMA_Decode = 0x8EDA0001;      // TRUE: decode the stream (file.stream: always)
constexpr Tag MMA_StreamName = 0x8EDA0008;  // the stream class, "file.stream"
constexpr Tag MMA_AudioUnit = 0x8EDA0131;   // the output's unit, 0 when absent
constexpr Tag MMA_AudioResult = 0x8EDA7F01; // OM_GET on an output: an audioresult below (ours)
// Sample facts, OM_GET on a file.stream object (ours).
constexpr Tag MMA_SampleRate = 0x8EDA7F02;
constexpr Tag MMA_SampleChannels = 0x8EDA7F03;
constexpr Tag MMA_SampleFrames = 0x8EDA7F04;
constexpr Tag MMA_SampleDuration = 0x8EDA7F05;  // microseconds, rounded up

constexpr ULONG MMM_Stop = 0x8EDA0053;  // ends the running playback; its message is back on return

enum audioresult : ULONG { AUDIO_IDLE = 0, AUDIO_PLAYING = 1, AUDIO_DONE = 2, AUDIO_ABORTED = 3, AUDIO_FAILED = 4 };

constexpr CONST_STRPTR MMCLASS_FILESTREAM = "file.stream";
constexpr CONST_STRPTR MMCLASS_AUDIOOUTPUT = "audio.output";

// The framework's object maker. Knows the decoded file stream: MMA_StreamName "file.stream",
// MMA_Path a system path, MMA_Decode TRUE; NULL for anything else or when decoding fails.
Object* MediaNewObjectTagList(TagItem* tags);
template <typename... A>
Object* MediaNewObjectTags(A... args) {
  auto t = platform::boopsidetail::tags(args...);
  return MediaNewObjectTagList(t.data());
}

namespace platform {

// The audio pairing of the framework's connect call: a file.stream's port 0 to an
// audio.output's port 0. TRUE when joined; FALSE when the pair is wrong, the output plays or
// already has a sample. -1 when neither object is an audio object (another pairing's business).
LONG audioconnect(Object* source, ULONG sourceport, Object* destination, ULONG destinationport);

// Makes the classes; opening "multimedia/audio.output" or "multimedia/file.stream" (built in,
// version 52) does it, and so does MediaNewObjectTagList.
void audioclasses();

enum class audiosink { automatic, silent, sdl };
void setaudiosink(audiosink sink);  // reset to automatic at every boot
audiosink getaudiosink();

// The unit map: unit -> host device name ("" is SDL's default device). At boot: 0..3 -> "".
void setaudiounit(LONG unit, const std::string& device);
void removeaudiounit(LONG unit);  // NewObject then fails for that unit

// One finished playback, in the order they ended: the latest 256 (cleared at boot; tests read it).
struct audioplayback {
  LONG unit = 0;
  std::string sink;  // "silent" or "sdl"
  ULONG rate = 0, channels = 0;
  uint64_t frames = 0;  // frames of the sample the mix took (all of it when played to the end)
  uint64_t hash = 0;    // FNV-1a over the 16-bit samples of those frames, as little-endian bytes
  audioresult result = AUDIO_IDLE;
  uint64_t started = 0, ended = 0;  // the clock at the start and at the reply
};
std::vector<audioplayback> audioplaybacks();
int activeplaybacks();  // playbacks started and not yet replied

// Tests: the silent mix of a unit's device from startaudiocapture() to now, as interleaved
// stereo floats at 48 kHz (at most 20 s; frame k is at clock time k / 48000 s after the start,
// rounded down). Empty before startaudiocapture() or for a unit not in the map. Cleared at boot.
void startaudiocapture();
std::vector<float> audiocapture(LONG unit);
// SDL2 devices open now: one per device in use or lingering after its last playback.
int audiodevicesopen();
// SDL2 device opens tried since boot. A device that did not open is not tried again for a
// minute: its playbacks meanwhile go silent (or fail, with the SDL sink forced).
uint64_t audiodevicetries();

// FNV-1a as audioplayback::hash computes it, for tests that know the samples.
uint64_t audiohash(const int16_t* samples, size_t count, uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace platform
