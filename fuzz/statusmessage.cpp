// Status messages as the bar takes them off its port. The first byte picks what arrives:
//  0: a grab's own messages, made by the senders from the rest of the input (a sample path,
//     a rectangle), which must come back exactly (the path cut at 2047 characters);
//  else: any block of memory, as long as its mn_Length says (at least a Message), its bytes
//     from the input and, when the byte's bit 1 is set, the channel's own mark in place. The
//     check reads nothing beyond the block; what it accepts has a known command of its shape
//     and a path ending inside its field.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "fuzz/fuzzroot.h"
#include "grab/statusmessage.h"
#include "platform/exec/exec.h"

namespace {

LONG le32(const uint8_t* p) { return LONG(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

Message* takeone(MsgPort* port) {
  Message* m = GetMsg(port);
  if (GetMsg(port)) __builtin_trap();  // one message in, one out
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzplatform();
  static statuschannel* channel = statuschannelnew();
  static MsgPort* port = CreateMsgPort();
  if (!channel || !port) __builtin_trap();
  statuschannelattach(channel, port);
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  data++, size--;

  if (pick == 0) {
    std::string path(reinterpret_cast<const char*>(data), size);
    path = path.substr(0, path.find('\0'));
    sendplaysample(channel, path.c_str());
    Message* m = takeone(port);
    if (path.empty() != (m == nullptr)) __builtin_trap();
    if (m) {
      if (statusmessagecommand(m, channel) != STATUS_PLAYSAMPLE) __builtin_trap();
      if (path.substr(0, STATUS_PATHSIZE - 1) != reinterpret_cast<statusmessage*>(m)->body.path) __builtin_trap();
      freestatusmessage(m);
    }
    if (size >= 16) {
      sendlastrect(channel, le32(data), le32(data + 4), le32(data + 8), le32(data + 12));
      m = takeone(port);
      if (!m || statusmessagecommand(m, channel) != STATUS_LASTRECT) __builtin_trap();
      for (int i = 0; i < 4; i++)
        if (reinterpret_cast<statusmessage*>(m)->body.rect[i] != le32(data + 4 * i)) __builtin_trap();
      freestatusmessage(m);
    }
    return 0;
  }

  // A block of exactly the length it claims.
  if (size < 2) return 0;
  const UWORD length = UWORD(data[0] | data[1] << 8);
  data += 2, size -= 2;
  const size_t blocksize = std::max<size_t>(length, sizeof(Message));
  auto* block = static_cast<uint8_t*>(AllocVec(ULONG(blocksize), MEMF_PUBLIC | MEMF_CLEAR));
  if (!block) return 0;
  std::memcpy(block, data, std::min(size, blocksize));
  auto* m = reinterpret_cast<Message*>(block);
  m->mn_Node.ln_Succ = m->mn_Node.ln_Pred = nullptr;
  m->mn_ReplyPort = nullptr;
  m->mn_Length = length;
  const size_t markat = offsetof(statusmessage, ownermark);
  if ((pick & 2) && blocksize >= markat + sizeof(ULONG)) {
    const ULONG mark = statuschannelmark(channel);
    std::memcpy(block + markat, &mark, sizeof mark);
  }
  PutMsg(port, m);
  if (takeone(port) != m) __builtin_trap();
  const LONG command = statusmessagecommand(m, channel);
  if (command) {
    auto* sm = reinterpret_cast<statusmessage*>(m);
    const bool text = command == STATUS_PLAYSAMPLE || command == STATUS_COUNTDOWNTICK;
    if (!text && command != STATUS_LASTRECT) __builtin_trap();
    if (length != (text ? STATUSLENGTH_TEXT : STATUSLENGTH_RECT)) __builtin_trap();
    if (text && !std::memchr(sm->body.path, 0, STATUS_PATHSIZE)) __builtin_trap();
    freestatusmessage(m);  // ours: the bar frees it
  } else {
    FreeVec(block);  // foreign: its sender frees it
  }
  return 0;
}
