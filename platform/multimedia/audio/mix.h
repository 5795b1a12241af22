// The mixing arithmetic of an audio unit: every playback on a device is converted to one output
// format (48 kHz, stereo, 32-bit float) and summed, with the sum clipped to full scale.
//
// Pure functions over buffers, no state of their own: the SDL mixer runs them in its device
// callback, the silent mixer as the virtual clock passes.
//
// Conversion: mono is heard on both sides; of more than two channels the first two are kept
// (left, right) and the rest dropped. Rates are converted by linear interpolation at exact
// rational steps (no drift over long samples): a source of n frames at r Hz gives exactly
// mixframes(n, r) = ceil(n * 48000 / r) output frames. Downsampling is not low-pass filtered;
// the samples played here are short effects recorded at or below the output rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/exec/types.h"

namespace platform::audio {

constexpr ULONG mixrate = 48000;
constexpr ULONG mixchannels = 2;

// One source being mixed: 16-bit interleaved frames, and where it stands. offset output frames
// of silence come first (a playback that starts inside a block); then output frame k of the
// source sits at source position k * rate / mixrate, kept as index + fraction / mixrate.
struct mixsource {
  const int16_t* samples = nullptr;
  uint64_t frames = 0;
  ULONG rate = mixrate;
  ULONG channels = 1;
  uint64_t offset = 0;
  uint64_t index = 0;
  uint64_t fraction = 0;  // 0 .. mixrate - 1
  bool done() const { return index >= frames; }
};

// Output frames a source of `frames` frames at `rate` Hz gives (0 for a rate of 0).
uint64_t mixframes(uint64_t frames, ULONG rate);

// Writes `frames` stereo frames to out (2 * frames floats, overwritten): the sum of every source
// that has not ended, each from its offset on, clipped to [-1, 1]. Moves every source along by
// what it gave; a source that ends inside the block contributes silence from there.
void mixblock(float* out, size_t frames, std::span<mixsource* const> sources);

}  // namespace platform::audio
