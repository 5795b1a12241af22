// The mixing arithmetic: rate and channel conversion into a float sum, then clipping.
#include "platform/multimedia/audio/mix.h"

#include <algorithm>

namespace platform::audio {

uint64_t mixframes(uint64_t frames, ULONG rate) {
  if (!rate) return 0;
  // frames is below 2^32 (the decoder's size limit), so the product fits.
  return (frames * mixrate + rate - 1) / rate;
}

namespace {

// Adds one source into the block from output frame `from` on; returns when the block is full
// or the source has ended.
void addsource(float* out, size_t from, size_t frames, mixsource& s) {
  constexpr float scale = 1.0f / 32768.0f;
  const uint64_t whole = s.rate / mixrate, part = s.rate % mixrate;
  const uint64_t last = s.frames - 1;
  const ULONG ch = s.channels;
  const size_t right = ch >= 2 ? 1 : 0;
  for (size_t k = from; k < frames && s.index < s.frames; k++) {
    const int16_t* a = s.samples + s.index * ch;
    const int16_t* b = s.samples + std::min(s.index + 1, last) * ch;
    const float t = float(s.fraction) / float(mixrate);
    const float l = float(a[0]) + (float(b[0]) - float(a[0])) * t;
    const float r = float(a[right]) + (float(b[right]) - float(a[right])) * t;
    out[2 * k] += l * scale;
    out[2 * k + 1] += r * scale;
    s.index += whole;
    s.fraction += part;
    if (s.fraction >= mixrate) {
      s.fraction -= mixrate;
      s.index++;
    }
  }
}

}  // namespace

void mixblock(float* out, size_t frames, std::span<mixsource* const> sources) {
  std::fill(out, out + 2 * frames, 0.0f);
  for (mixsource* s : sources) {
    if (!s || !s->samples || !s->channels || !s->rate || s->done()) continue;
    const uint64_t skip = std::min<uint64_t>(s->offset, frames);
    s->offset -= skip;
    addsource(out, size_t(skip), frames, *s);
  }
  for (size_t i = 0; i < 2 * frames; i++) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace platform::audio
