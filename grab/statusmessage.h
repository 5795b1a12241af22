// Status messages: the only way a grab process talks back to its bar.
//
// A grab process posts three kinds: play a sample file (STATUS_PLAYSAMPLE), play the countdown
// tick (STATUS_COUNTDOWNTICK), remember the last rectangle for a re-grab (STATUS_LASTRECT). The
// sender allocates each message from public, cleared system memory (AllocVec) and never touches
// it after posting; the bar replies to it and frees it with freestatusmessage.
//
// The status channel stands between the senders and the bar's port, because the port lives
// only from the bar's Setup to its Cleanup (it uses the bar's signal, read at Setup), and Setup
// and Cleanup repeat while a bar lives (a relayout, the host's reopen) while grab processes go
// on. The bar makes the channel once (statuschannelnew, holding it), attaches its port at Setup
// and detaches it at Cleanup before it drains and deletes the port, and releases its hold at
// disposal. Every grab process holds the channel from its start to its end, so the channel is
// freed by whoever lets go last. A sender's look at the attached port and its post happen under
// one Forbid, and so does the detach: once statuschanneldetach returned, nothing more arrives
// on the old port. With no port attached a message is dropped (freed by the sender).
//
// Every message carries the channel's owner mark. The bar takes a message as its own only when
// statusmessagecommand says so (length, command and mark all fit); anything else on its public
// port is foreign: reply it when it has a reply port, never free it.
//
// All senders return 0; a NULL channel, no memory or no port send nothing and report nothing;
// sendplaysample sends nothing for an empty path and cuts a longer path at 2047 characters.
#pragma once

#include <cstddef>

#include "platform/exec/exec.h"

enum : LONG {
  STATUS_PLAYSAMPLE = 1,
  STATUS_COUNTDOWNTICK = 2,
  STATUS_LASTRECT = 42,
};

constexpr size_t STATUS_PATHSIZE = 2048;

struct statusmessage {
  Message message;      // NT_MESSAGE, no reply port, mn_Length = the whole message
  LONG command;         // STATUS_*
  ULONG ownermark;      // the channel's mark
  union {
    char path[STATUS_PATHSIZE];  // STATUS_PLAYSAMPLE (a path), STATUS_COUNTDOWNTICK (empty)
    LONG rect[4];                // STATUS_LASTRECT: x, y, width, height
  } body;
};

// The lengths of the two shapes of message.
constexpr UWORD STATUSLENGTH_TEXT = UWORD(sizeof(statusmessage));
constexpr UWORD STATUSLENGTH_RECT = UWORD(offsetof(statusmessage, body) + 4 * sizeof(LONG));

struct statuschannel;

// The channel, held once by its maker; NULL when memory runs out.
statuschannel* statuschannelnew();
// Holds are counted atomically; the last release frees the channel (NULL is harmless).
statuschannel* statuschannelhold(statuschannel* ch);
void statuschannelrelease(statuschannel* ch);
LONG statuschannelholds(const statuschannel* ch);  // the number of holders, 0 for NULL
// Attaches the bar's port (replacing none); detach returns the port that was attached.
void statuschannelattach(statuschannel* ch, MsgPort* port);
MsgPort* statuschanneldetach(statuschannel* ch);
MsgPort* statuschannelport(const statuschannel* ch);  // the attached port, NULL when none
ULONG statuschannelmark(const statuschannel* ch);     // the owner mark of its messages

LONG sendplaysample(statuschannel* port, CONST_STRPTR path);
LONG sendcountdowntick(statuschannel* port);
LONG sendlastrect(statuschannel* port, LONG x, LONG y, LONG width, LONG height);

// The bar's check of a message taken off its port: the command when the message is one of the
// channel's own (a known command with its length and the channel's mark), else 0. A path body is
// then zero-terminated within its field.
LONG statusmessagecommand(const Message* m, const statuschannel* ch);
// Frees a message that statusmessagecommand accepted.
void freestatusmessage(Message* m);
