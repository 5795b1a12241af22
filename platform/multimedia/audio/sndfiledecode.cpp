// Decoding a sample file into memory through libsndfile.
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/multimedia/audio/audiointernal.h"
#include "platform/dos/hostfile.h"

#include <unistd.h>

namespace platform::audio {

namespace {

uint32_t be32(const unsigned char* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

// The byte length of an IFF sample's BODY chunk, or -1. libsndfile reads an odd-length
// BODY's pad byte as one more sample, so the decoder stops at the chunk's own length.
int64_t iffbodybytes(const std::string& hostpath) {
  int fd = openregularfile(hostpath);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!f) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  unsigned char h[12];
  int64_t body = -1;
  if (std::fread(h, 1, 12, f) == 12 && std::memcmp(h, "FORM", 4) == 0) {
    long at = 12;
    unsigned char c[8];
    while (std::fseek(f, at, SEEK_SET) == 0 && std::fread(c, 1, 8, f) == 8) {
      uint32_t size = be32(c + 4);
      if (std::memcmp(c, "BODY", 4) == 0) {
        body = size;
        break;
      }
      if (size > uint32_t(0x7FFFFFFF) - uint32_t(at) - 9) break;
      at += 8 + long(size) + long(size & 1);
    }
  }
  std::fclose(f);
  return body;
}

}  // namespace

std::shared_ptr<const pcmsample> decodesample(const std::string& hostpath) {
  // Only regular files: a FIFO or a device would block the opening task. The check is made on
  // the descriptor the decoder then reads.
  int fd = openregularfile(hostpath);
  if (fd < 0) return nullptr;
  SF_INFO info{};
  SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  struct closer {
    SNDFILE* f;
    ~closer() { sf_close(f); }
  } c{f};
  if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 384000 || info.frames < 0)
    return nullptr;
  const uint64_t channels = uint64_t(info.channels);
  uint64_t maxframes = maxsamplebytes / (2 * channels);
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_SVX) {
    int64_t body = iffbodybytes(hostpath);
    uint64_t width = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8 ? 1 : 2;
    if (body < 0) return nullptr;
    maxframes = std::min(maxframes, uint64_t(body) / (width * channels));
    if (info.frames != SF_COUNT_MAX) info.frames = std::min<sf_count_t>(info.frames, sf_count_t(maxframes));
  }
  if (info.frames != SF_COUNT_MAX && uint64_t(info.frames) > maxframes) return nullptr;

  auto pcm = std::shared_ptr<pcmsample>(new (std::nothrow) pcmsample);
  if (!pcm) return nullptr;
  pcm->rate = ULONG(info.samplerate);
  pcm->channels = ULONG(channels);
  try {
    // The header's frame count is a hint only: a truncated file gives what it holds.
    if (info.frames != SF_COUNT_MAX) pcm->data.reserve(size_t(uint64_t(info.frames) * channels));
    constexpr sf_count_t chunk = 4096;
    std::vector<int16_t> buffer(size_t(chunk * channels));
    for (;;) {
      sf_count_t got = sf_readf_short(f, buffer.data(), chunk);
      if (got <= 0) break;
      if (pcm->frames() + uint64_t(got) > maxframes) {
        if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_SVX) return nullptr;
        got = sf_count_t(maxframes - pcm->frames());  // the pad byte and anything after the BODY
        if (got == 0) break;
      }
      pcm->data.insert(pcm->data.end(), buffer.begin(), buffer.begin() + ptrdiff_t(uint64_t(got) * channels));
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (sf_error(f) != SF_ERR_NO_ERROR) return nullptr;
  return pcm;
}

}  // namespace platform::audio
