// Internal: the clip store behind clipboard.device and clipboard.library.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clipboard/clipboard.h"

namespace platform::clip {

enum class clipkind { none, bytes, image };

struct unitclip {
  bool loaded = false;  // CLIPS:<unit> was looked at in this boot
  clipkind kind = clipkind::none;
  std::vector<UBYTE> bytes;
  clipimage image;
  LONG id = 0;
};

struct writer {  // a clip being written through one request
  LONG id = 0;
  bool broken = false;  // a write failed or was short: the update refuses the clip
  std::vector<UBYTE> bytes;
};

struct store {
  std::mutex lock;
  std::map<ULONG, unitclip> units;
  std::map<IORequest*, writer> writers;
  std::map<IORequest*, LONG> readers;  // the clip a request is reading
  LONG lastid = 0;
  std::function<void(const std::string&)> hosthook;
};

store& state();
unitclip& unitof(ULONG unit);  // with state().lock held; loads CLIPS:<unit> once per boot
// Mirrors a committed byte clip to CLIPS:<unit> (NULL: removes the file); false when it cannot.
bool persist(ULONG unit, const std::vector<UBYTE>* bytes);

}  // namespace platform::clip
