// clipboard.device: a resident device whose commands all complete at once on the clip store.
#include <algorithm>

#include "platform/clipboard/clipstore.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"
#include "platform/exec/kernel.h"

namespace {

using namespace platform::clip;

// A request's io_Unit points into this array, so the unit number is recovered from the pointer's
// position and needs no other record.
Unit units[maxclipunit + 1];

// A request without a unit gives the largest ULONG, which is above maxclipunit, so the range
// checks in clipbeginio and clipclose turn it away.
ULONG unitnumber(IORequest* io) {
  if (!io->io_Unit) return ~0u;
  return ULONG(io->io_Unit - units);
}

// With IOF_QUICK still set the caller sees the result as soon as BeginIO returns, and a reply as
// well would queue a message nobody waits for. Without the flag the reply is what ends the
// caller's wait.
void finish(IORequest* io, BYTE error) {
  io->io_Error = error;
  if (!(io->io_Flags & IOF_QUICK)) ReplyMsg(&io->io_Message);
}

// A message length of 0 counts as not filled in and passes. Any other length must cover a whole
// IOClipReq, because the commands read and write fields beyond a plain IORequest.
void clipopen(Device* dev, IORequest* io, ULONG unit, ULONG) {
  if (unit > maxclipunit || (io->io_Message.mn_Length != 0 && io->io_Message.mn_Length < sizeof(IOClipReq))) {
    io->io_Error = IOERR_OPENFAIL;
    return;
  }
  io->io_Unit = &units[unit];
  io->io_Error = 0;
  dev->dd_Library.lib_OpenCnt++;
  units[unit].unit_OpenCnt++;
}

BPTR clipclose(Device* dev, IORequest* io) {
  {
    // Writers and readers are keyed by the request's address. Dropping them here keeps a later
    // request at the same address from continuing this one's clip; bytes not yet committed are
    // lost.
    std::lock_guard g(state().lock);
    state().writers.erase(io);
    state().readers.erase(io);
  }
  if (dev->dd_Library.lib_OpenCnt) dev->dd_Library.lib_OpenCnt--;
  ULONG u = unitnumber(io);
  if (u <= maxclipunit && units[u].unit_OpenCnt) units[u].unit_OpenCnt--;
  return 0;
}

BPTR clipexpunge(Device* dev) {
  if (dev->dd_Library.lib_OpenCnt) {
    dev->dd_Library.lib_Flags |= LIBF_DELEXP;
    return 0;
  }
  Remove(&dev->dd_Library.lib_Node);
  platform::freelibrary(&dev->dd_Library);
  return 0;
}

BYTE write(IOClipReq* io) {
  store& s = state();
  std::lock_guard g(s.lock);
  auto key = reinterpret_cast<IORequest*>(io);
  writer& w = s.writers[key];
  // A first write, an io_ClipID of 0 or an ID other than this request's own all start a new clip,
  // and anything written but not committed is dropped. The ID stored back lets the next write
  // continue the same clip.
  if (io->io_ClipID == 0 || io->io_ClipID != w.id) {
    w = writer{};
    w.id = ++s.lastid;
    io->io_ClipID = w.id;
  }
  BYTE err = 0;
  // The sum is taken in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and
  // pass the limit.
  if (io->io_Length && !io->io_Data) err = IOERR_BADADDRESS;
  else if (uint64_t(io->io_Offset) + io->io_Length > maxclipbytes) err = IOERR_BADLENGTH;
  else if (platform::faultpoint("clipboard.write")) err = IOERR_BADLENGTH;
  if (err) {
    // The mark stays through later good writes and goes only when a new clip is started, so update
    // refuses the whole clip.
    w.broken = true;
    return err;
  }
  ULONG n = io->io_Length;
  if (n && platform::faultpoint("clipboard.shortwrite")) {
    // A short write still returns 0; the caller sees it in io_Actual, and update sees it in the
    // mark.
    n--;
    w.broken = true;
  }
  uint64_t end = uint64_t(io->io_Offset) + n;
  // The buffer only grows, so rewriting an earlier part keeps the tail. With 4 bytes held, writing
  // 2 at offset 10 gives 12 bytes, of which 4 to 9 are zero.
  if (w.bytes.size() < end) w.bytes.resize(end, 0);
  if (n) std::memcpy(w.bytes.data() + io->io_Offset, io->io_Data, n);
  io->io_Actual = n;
  io->io_Offset += n;
  return 0;
}

// The hook is copied under the lock but called after it is released: the mutex is not recursive,
// so a hook that came back into the clip store would otherwise deadlock.
BYTE update(IOClipReq* io, ULONG unit) {
  std::string hosttext;
  std::function<void(const std::string&)> hook;
  {
    store& s = state();
    std::lock_guard g(s.lock);
    auto key = reinterpret_cast<IORequest*>(io);
    auto it = s.writers.find(key);
    if (it == s.writers.end() || it->second.id != io->io_ClipID) return CBERR_WRITEFAIL;  // nothing written
    bool ok = !it->second.broken && commit(unit, it->second.bytes, it->second.id);
    // The writer goes whether or not the commit worked, so a retry has to write the clip again. It
    // must stay until here because commit takes its bytes.
    s.writers.erase(it);
    if (!ok) return CBERR_WRITEFAIL;
    std::string text;
    if (unit == PRIMARY_CLIP && s.hosthook && platform::ftxttext(unitof(unit).bytes, text)) {
      // The host's clipboard holds C strings: the text up to its first NUL, as UTF-8.
      hosttext = platform::utf8fromlatin1(std::string_view(text).substr(0, text.find('\0')));
      // Recorded under the same lock as the commit, so that pastehosttext recognises this text
      // when the host offers it back.
      s.hosttext = hosttext;
      hook = s.hosthook;
    }
  }
  if (hook) hook(hosttext);
  return 0;
}

BYTE read(IOClipReq* io, ULONG unit) {
  store& s = state();
  std::lock_guard g(s.lock);
  unitclip& u = unitof(unit);
  auto key = reinterpret_cast<IORequest*>(io);
  // The ID taken here pins the read to one clip. If another clip is committed between two reads,
  // the IDs differ and the next read gives 0 bytes without an error, never a mix of both clips.
  if (io->io_ClipID == 0) {
    s.readers[key] = u.id;
    io->io_ClipID = u.id;
  }
  static const std::vector<UBYTE> none;
  const std::vector<UBYTE>* source = &none;
  if (u.id == io->io_ClipID && u.kind == clipkind::bytes) source = &u.bytes;
  if (u.id == io->io_ClipID && u.kind == clipkind::image) {
    source = imageasiff(u);  // an image clip reads as its IFF picture
    if (!source) {
      s.readers.erase(key);
      return IOERR_BADLENGTH;
    }
  }
  const std::vector<UBYTE>& bytes = *source;
  // At offset 8 of a 10-byte clip, a length of 4 finds 2 bytes available: io_Actual becomes 2,
  // io_Offset 10, and the read is finished. An offset past the end gives 0.
  uint64_t avail = io->io_Offset < bytes.size() ? bytes.size() - io->io_Offset : 0;
  ULONG n = ULONG(std::min<uint64_t>(avail, io->io_Length));
  if (n && io->io_Data) std::memcpy(io->io_Data, bytes.data() + io->io_Offset, n);
  io->io_Actual = n;
  io->io_Offset += n;
  if (uint64_t(io->io_Offset) >= bytes.size()) s.readers.erase(key);  // the read is finished
  return 0;
}

void clipbeginio(Device*, IORequest* req) {
  auto* io = reinterpret_cast<IOClipReq*>(req);
  ULONG unit = unitnumber(req);
  // Cleared before anything can fail, so the error paths need not set it.
  io->io_Actual = 0;
  if (unit > maxclipunit) {
    finish(req, IOERR_OPENFAIL);
    return;
  }
  BYTE err;
  switch (io->io_Command) {
    case CMD_WRITE: err = write(io); break;
    case CMD_READ: err = read(io, unit); break;
    case CMD_UPDATE: err = update(io, unit); break;
    default: err = IOERR_NOCMD;
  }
  finish(req, err);
}

LONG clipabortio(Device*, IORequest*) { return -1; }  // nothing is ever in flight

// The order is fixed by Exec's device convention: open, close, expunge, a reserved slot, BeginIO,
// AbortIO, then -1 to end the table.
const LIBFUNC clipvectors[] = {
    reinterpret_cast<LIBFUNC>(clipopen),    reinterpret_cast<LIBFUNC>(clipclose),
    reinterpret_cast<LIBFUNC>(clipexpunge), nullptr,
    reinterpret_cast<LIBFUNC>(clipbeginio), reinterpret_cast<LIBFUNC>(clipabortio),
    reinterpret_cast<LIBFUNC>(-1)};

Library* clipinit(BPTR, ExecBase*) {
  return reinterpret_cast<Library*>(platform::makedevice(clipvectors, CLIPBOARDNAME, 50, "clipboard.device 50.0"));
}

extern const Resident clipresident;
const Resident clipresident = {RTC_MATCHWORD, &clipresident, &clipresident + 1, RTF_PPC, 50, NT_DEVICE, 0,
                               CLIPBOARDNAME, "clipboard.device 50.0", reinterpret_cast<APTR>(clipinit), 0, nullptr};

[[maybe_unused]] const bool registered = [] {
  platform::addresident(&clipresident);
  // The unit array is static and outlives a shutdown, so its counts are reset for the next boot.
  platform::atshutdown([] {
    for (Unit& u : units) u.unit_OpenCnt = 0;
  });
  return true;
}();

}  // namespace
