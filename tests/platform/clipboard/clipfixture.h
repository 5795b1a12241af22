// The clipboard tests' fixture: unit 0 opened through clipboard.device, and the sequences a text
// writer and a reader use.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "tests/support/platformtest.h"

// All helpers share the single request io. The device moves io_Offset along after each transfer,
// so a sequence sets offset and clip ID to 0 once and then only sends pieces.
class clipboard : public platformtest {
 protected:
  MsgPort* port = nullptr;
  IOClipReq* io = nullptr;

  void SetUp() override {
    platformtest::SetUp();
    port = CreateMsgPort();
    io = reinterpret_cast<IOClipReq*>(CreateIORequest(port, sizeof(IOClipReq)));
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(OpenDevice(CLIPBOARDNAME, PRIMARY_CLIP, reinterpret_cast<IORequest*>(io), 0), 0);
  }
  void TearDown() override {
    // SetUp may stop early, leaving io null or never opened; only an opened request has a device
    // to close.
    if (io) {
      if (io->io_Device) CloseDevice(reinterpret_cast<IORequest*>(io));
      DeleteIORequest(reinterpret_cast<IORequest*>(io));
    }
    DeleteMsgPort(port);
    platformtest::TearDown();
  }

  // True only if the whole length was moved, so a short transfer counts as a failure even without
  // an error code.
  bool cmd(UWORD command, const void* data, ULONG length) {
    io->io_Command = command;
    io->io_Data = static_cast<STRPTR>(const_cast<void*>(data));
    io->io_Length = length;
    return DoIO(reinterpret_cast<IORequest*>(io)) == 0 && io->io_Actual == length;
  }
  bool write4(ULONG v) {
    // Big-endian byte order, whatever the host's.
    UBYTE b[4] = {UBYTE(v >> 24), UBYTE(v >> 16), UBYTE(v >> 8), UBYTE(v)};
    return cmd(CMD_WRITE, b, 4);
  }
  // The text writer's sequence: offset 0 once, five 4-byte writes, the text, a pad, the update.
  bool writetext(const std::string& text) {
    io->io_Offset = 0;
    io->io_Error = 0;
    io->io_ClipID = 0;
    ULONG l = ULONG(text.size()), p = (l + 1) & ~1u;
    // The form size is 12 + p: 4 for FTXT, 8 for the CHRS header, and the padded text. CHRS itself
    // stores the unpadded l.
    bool ok = write4(MAKE_ID('F', 'O', 'R', 'M')) && write4(12 + p) && write4(MAKE_ID('F', 'T', 'X', 'T')) &&
              write4(MAKE_ID('C', 'H', 'R', 'S')) && write4(l) && cmd(CMD_WRITE, text.data(), l);
    if (ok && (l & 1)) ok = cmd(CMD_WRITE, "", 1);
    // Sent even if a write failed; ok remembers that failure because this call overwrites
    // io_Error.
    io->io_Command = CMD_UPDATE;
    DoIO(reinterpret_cast<IORequest*>(io));
    return ok && io->io_Error == 0;
  }
  // The whole current clip, read in pieces of `chunk` bytes.
  std::vector<UBYTE> readall(ULONG chunk) {
    std::vector<UBYTE> out;
    io->io_Offset = 0;
    io->io_ClipID = 0;
    std::vector<UBYTE> buf(chunk);
    for (;;) {
      io->io_Command = CMD_READ;
      io->io_Data = reinterpret_cast<STRPTR>(buf.data());
      io->io_Length = chunk;
      // An error ends the loop like the end of the clip, so the caller gets just the bytes read so
      // far.
      if (DoIO(reinterpret_cast<IORequest*>(io)) != 0 || io->io_Actual == 0) break;
      out.insert(out.end(), buf.begin(), buf.begin() + io->io_Actual);
    }
    return out;
  }
  // Writes raw bytes as one clip in pieces of `chunk` and commits it.
  bool writebytes(const std::vector<UBYTE>& b, ULONG chunk) {
    io->io_Offset = 0;
    io->io_ClipID = 0;
    bool ok = true;
    for (size_t at = 0; at < b.size() && ok; at += chunk)
      ok = cmd(CMD_WRITE, b.data() + at, ULONG(std::min<size_t>(chunk, b.size() - at)));
    io->io_Command = CMD_UPDATE;
    // DoIO stands first so that the update is sent even when ok is false.
    return DoIO(reinterpret_cast<IORequest*>(io)) == 0 && ok;
  }
  // Builds the expected clip without the device, so that writer and reader are checked against an
  // independent image.
  static std::vector<UBYTE> ftxt(const std::string& text) {
    ULONG l = ULONG(text.size()), p = (l + 1) & ~1u;
    std::vector<UBYTE> v;
    auto be = [&](ULONG x) {
      for (int s = 24; s >= 0; s -= 8) v.push_back(UBYTE(x >> s));
    };
    v.insert(v.end(), {'F', 'O', 'R', 'M'});
    be(12 + p);
    v.insert(v.end(), {'F', 'T', 'X', 'T', 'C', 'H', 'R', 'S'});
    be(l);
    v.insert(v.end(), text.begin(), text.end());
    if (l & 1) v.push_back(0);
    return v;
  }
};
