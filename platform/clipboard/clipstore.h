// Internal: the clip store behind clipboard.device and clipboard.library.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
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
  // The clip in the other interface's form, made on first use and dropped with the clip: an image
  // clip as the IFF picture the device reads, a byte clip holding an ILBM as the library's image.
  bool iffmade = false;
  std::vector<UBYTE> iff;
  enum class decode { notyet, image, none } decoded = decode::notyet;
  clipimage decodedimage;
};

// Make `u` hold the bytes or the image record as clip `id`, dropping what was derived from the old one.
void holdbytes(unitclip& u, std::vector<UBYTE> bytes, LONG id);
void holdimage(unitclip& u, clipimage image, LONG id);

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
  // The text the host's clipboard is known to hold: what the hook handed over last, or what
  // pastehosttext saw last. None until either happens.
  std::optional<std::string> hosttext;
};

store& state();
unitclip& unitof(ULONG unit);  // with state().lock held; loads CLIPS:<unit> once per boot
// Mirrors a committed byte clip to CLIPS:<unit> (NULL: removes the file); false when it cannot.
bool persist(ULONG unit, const std::vector<UBYTE>* bytes);
// With state().lock held: makes the bytes the unit's clip `id`, as CMD_UPDATE does (fault point
// "clipboard.update", then CLIPS:<unit>); false keeps the old clip and leaves `bytes` alone.
bool commit(ULONG unit, std::vector<UBYTE>& bytes, LONG id);

// With state().lock held. The image clip's IFF form (FORM ILBM), made once per clip; NULL when it
// cannot be made (an inconsistent record, a form beyond maxclipbytes, no memory).
const std::vector<UBYTE>* imageasiff(unitclip& u);
// The byte clip as an image record when it is a FORM ILBM our picture reader takes; else NULL.
const clipimage* bytesasimage(unitclip& u);

}  // namespace platform::clip
