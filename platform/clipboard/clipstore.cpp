// The clip store shared by clipboard.device and clipboard.library: one clip per unit, bytes or an
// image record, with the byte clips mirrored in CLIPS:<unit>.
#include "platform/clipboard/clipstore.h"
#include "platform/dos/hostfile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"

namespace platform::clip {

// Created on first use and never deleted, so it works during static initialisation and for code
// that runs late at exit.
store& state() {
  static auto* s = new store;
  return *s;
}

namespace {

std::string clipfile(ULONG unit) {
  resolvedpath r = resolve(("CLIPS:" + std::to_string(unit)).c_str());
  return r.ok ? r.host : "";
}

}  // namespace

unitclip& unitof(ULONG unit) {
  store& s = state();
  unitclip& u = s.units[unit];
  if (!u.loaded) {
    u.loaded = true;
    // Only a regular file: a FIFO or device in the clip's place is refused before any read.
    std::vector<UBYTE> bytes;
    if (readregularfile(clipfile(unit), maxclipbytes, bytes) == regularread::ok) holdbytes(u, std::move(bytes), ++s.lastid);
  }
  return u;
}

// Resetting the whole unit also drops the derived forms of the old clip. The loaded flag is
// carried over, or the next unitof would read the file over the new clip.
void holdbytes(unitclip& u, std::vector<UBYTE> bytes, LONG id) {
  bool loaded = u.loaded;
  u = unitclip{};
  u.loaded = loaded;
  u.kind = clipkind::bytes;
  u.bytes = std::move(bytes);
  u.id = id;
}

void holdimage(unitclip& u, clipimage image, LONG id) {
  bool loaded = u.loaded;
  u = unitclip{};
  u.loaded = loaded;
  u.kind = clipkind::image;
  u.image = std::move(image);
  u.id = id;
}

bool persist(ULONG unit, const std::vector<UBYTE>* bytes) {
  std::string file = clipfile(unit);
  // An unresolvable CLIPS: counts as success only before boot; once booted it fails the commit.
  if (file.empty()) return !booted();  // without a root the clip lives in memory only
  std::error_code ec;
  if (!bytes) {
    // The error is ignored because having no file to remove is the normal case.
    std::filesystem::remove(file, ec);
    return true;
  }
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  // The bytes go to a neighbour of the real file, which is replaced only by the rename below, so a
  // failure on the way leaves the old clip's file whole.
  std::string temp = file + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    // Buffered data may fail only when it is flushed, so the stream is tested again afterwards.
    // The enclosing block closes the file before the rename.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool commit(ULONG unit, std::vector<UBYTE>& bytes, LONG id) {
  // The file comes first and memory second, so a failure leaves the old clip in both, and the
  // caller's bytes are moved from only on success.
  if (faultpoint("clipboard.update") || !persist(unit, &bytes)) return false;
  holdbytes(unitof(unit), std::move(bytes), id);
  return true;
}

// Clearing the units also clears their loaded flags, so the next boot reads the files again. The
// ID counter runs on, so old IDs are not handed out twice.
[[maybe_unused]] const bool registered = [] {
  atshutdown([] {
    std::lock_guard g(state().lock);
    state().units.clear();
    state().writers.clear();
    state().readers.clear();
    state().hosthook = nullptr;
    state().hosttext.reset();
  });
  return true;
}();

}  // namespace platform::clip

namespace platform {

static ULONG be32(const UBYTE* p) { return ULONG(p[0]) << 24 | ULONG(p[1]) << 16 | ULONG(p[2]) << 8 | p[3]; }

bool ftxttext(const std::vector<UBYTE>& c, std::string& text) {
  if (c.size() < 12 || std::memcmp(c.data(), "FORM", 4) != 0 || std::memcmp(c.data() + 8, "FTXT", 4) != 0) return false;
  // The form ends at its stated size or at the bytes present, whichever is less. For the text
  // "Hi!" the clip has 24 bytes and a stated size of 16, so the end is 24; CHRS at 12 with length
  // 3 ends at 23 and fits.
  uint64_t end = std::min<uint64_t>(c.size(), uint64_t(be32(c.data() + 4)) + 8);
  uint64_t p = 12;
  while (p + 8 <= end) {
    ULONG len = be32(c.data() + p + 4);
    if (p + 8 + uint64_t(len) > end) return false;
    if (std::memcmp(c.data() + p, "CHRS", 4) == 0) {
      text.assign(reinterpret_cast<const char*>(c.data() + p + 8), len);
      return true;
    }
    // Chunks are padded to even length: one of 5 bytes moves on by 14.
    p += 8 + uint64_t(len) + (len & 1);
  }
  return false;
}

std::vector<UBYTE> clipbytes(ULONG unit) {
  if (unit > maxclipunit) return {};
  std::lock_guard g(clip::state().lock);
  clip::unitclip& u = clip::unitof(unit);
  return u.kind == clip::clipkind::bytes ? u.bytes : std::vector<UBYTE>{};
}

// Unlike commit, this keeps the new clip in memory even when the file cannot be written, and it
// does not call the host hook.
void setclipbytes(ULONG unit, const std::vector<UBYTE>& bytes) {
  if (unit > maxclipunit || bytes.size() > maxclipbytes) return;
  std::lock_guard g(clip::state().lock);
  clip::unitclip& u = clip::unitof(unit);
  clip::holdbytes(u, bytes, ++clip::state().lastid);
  clip::persist(unit, &u.bytes);
}

void clearclip(ULONG unit) {
  if (unit > maxclipunit) return;
  std::lock_guard g(clip::state().lock);
  clip::unitclip& u = clip::unitof(unit);
  u = clip::unitclip{};
  // Marks the empty unit as already looked up, so it does not load the file again.
  u.loaded = true;
  clip::persist(unit, nullptr);
}

// The record is stored unchecked; imageasiff and ReadClipImageA test its consistency when it is
// read.
void setclipimage(ULONG unit, const clipimage& image) {
  if (unit > maxclipunit) return;
  std::lock_guard g(clip::state().lock);
  clip::unitclip& u = clip::unitof(unit);
  clip::holdimage(u, image, ++clip::state().lastid);
  clip::persist(unit, nullptr);
}

// Answers for a stored image record only; a byte clip holding an ILBM gives false here, though
// ReadClipImageA would decode it.
bool getclipimage(ULONG unit, clipimage& image) {
  if (unit > maxclipunit) return false;
  std::lock_guard g(clip::state().lock);
  clip::unitclip& u = clip::unitof(unit);
  if (u.kind != clip::clipkind::image) return false;
  image = u.image;
  return true;
}

void setcliphosthook(std::function<void(const std::string& text)> hook) {
  std::lock_guard g(clip::state().lock);
  clip::state().hosthook = std::move(hook);
}

}  // namespace platform
