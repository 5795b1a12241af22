// Status messages from grab processes to their bar, through a channel that outlives the port.
#include "grab/statusmessage.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

struct statuschannel {
  std::atomic<LONG> holds{1};
  MsgPort* port = nullptr;  // read and written under Forbid only
  ULONG mark = 0;
};

namespace {

constexpr ULONG STATUSOWNERBASE = 0x4B535441;  // "KSTA"

// Allocates a cleared message of the given shape, or NULL.
statusmessage* newmessage(const statuschannel* ch, LONG command, UWORD length) {
  auto* m = static_cast<statusmessage*>(AllocVec(length, MEMF_PUBLIC | MEMF_CLEAR));
  if (!m) return nullptr;
  m->message.mn_Node.ln_Type = NT_MESSAGE;
  m->message.mn_ReplyPort = nullptr;
  m->message.mn_Length = length;
  m->command = command;
  m->ownermark = ch->mark;
  return m;
}

// The check of the attached port and the post are one step under Forbid; with no port the
// message is still ours and freed here.
void post(statuschannel* ch, statusmessage* m) {
  Forbid();
  MsgPort* port = ch->port;
  if (port) PutMsg(port, &m->message);
  Permit();
  if (!port) FreeVec(m);
}

}  // namespace

statuschannel* statuschannelnew() {
  void* mem = AllocVec(sizeof(statuschannel), MEMF_PUBLIC | MEMF_CLEAR);
  if (!mem) return nullptr;
  auto* ch = new (mem) statuschannel;
  auto a = uintptr_t(ch);
  ch->mark = STATUSOWNERBASE ^ ULONG(a) ^ ULONG(uint64_t(a) >> 32);
  return ch;
}

statuschannel* statuschannelhold(statuschannel* ch) {
  if (ch) ch->holds.fetch_add(1, std::memory_order_relaxed);
  return ch;
}

void statuschannelrelease(statuschannel* ch) {
  if (!ch) return;
  if (ch->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  ch->~statuschannel();
  FreeVec(ch);
}

LONG statuschannelholds(const statuschannel* ch) { return ch ? ch->holds.load(std::memory_order_acquire) : 0; }

void statuschannelattach(statuschannel* ch, MsgPort* port) {
  if (!ch) return;
  Forbid();
  ch->port = port;
  Permit();
}

MsgPort* statuschanneldetach(statuschannel* ch) {
  if (!ch) return nullptr;
  Forbid();
  MsgPort* port = ch->port;
  ch->port = nullptr;
  Permit();
  return port;
}

MsgPort* statuschannelport(const statuschannel* ch) {
  if (!ch) return nullptr;
  Forbid();
  MsgPort* port = ch->port;
  Permit();
  return port;
}

ULONG statuschannelmark(const statuschannel* ch) { return ch ? ch->mark : 0; }

LONG sendplaysample(statuschannel* port, CONST_STRPTR path) {
  if (!port || !path || !*path) return 0;
  statusmessage* m = newmessage(port, STATUS_PLAYSAMPLE, STATUSLENGTH_TEXT);
  if (!m) return 0;
  std::strncpy(m->body.path, path, STATUS_PATHSIZE - 1);
  post(port, m);
  return 0;
}

LONG sendcountdowntick(statuschannel* port) {
  if (!port) return 0;
  if (statusmessage* m = newmessage(port, STATUS_COUNTDOWNTICK, STATUSLENGTH_TEXT)) post(port, m);
  return 0;
}

LONG sendlastrect(statuschannel* port, LONG x, LONG y, LONG width, LONG height) {
  if (!port) return 0;
  statusmessage* m = newmessage(port, STATUS_LASTRECT, STATUSLENGTH_RECT);
  if (!m) return 0;
  m->body.rect[0] = x;
  m->body.rect[1] = y;
  m->body.rect[2] = width;
  m->body.rect[3] = height;
  post(port, m);
  return 0;
}

LONG statusmessagecommand(const Message* m, const statuschannel* ch) {
  if (!m || !ch) return 0;
  UWORD length = m->mn_Length;
  if (length != STATUSLENGTH_TEXT && length != STATUSLENGTH_RECT) return 0;
  // From here the message is at least STATUSLENGTH_RECT bytes long, as its sender said.
  auto* sm = reinterpret_cast<const statusmessage*>(m);
  if (sm->ownermark != ch->mark) return 0;
  switch (sm->command) {
    case STATUS_PLAYSAMPLE:
    case STATUS_COUNTDOWNTICK:
      if (length != STATUSLENGTH_TEXT) return 0;
      const_cast<statusmessage*>(sm)->body.path[STATUS_PATHSIZE - 1] = 0;
      return sm->command;
    case STATUS_LASTRECT:
      return length == STATUSLENGTH_RECT ? sm->command : 0;
    default:
      return 0;
  }
}

void freestatusmessage(Message* m) { FreeVec(m); }
