// The bar's host protocol side: its status port, the bar signal, sounds, the desktop command.
//
// Status port: made at Setup on the bar signal and attached to the bar's status channel
// (grab/statusmessage.h), which the bar holds from OM_NEW to OM_DISPOSE and every grab process
// holds while it runs; so a relayout (Cleanup, Setup) never takes a grab's way back away, and a
// message sent while no port is attached is simply dropped. The first bar set up owns the
// public name "TALON_SBAR" (the look-up and AddPort are one step under Forbid); the others are
// private. Cleanup detaches the port, takes it off the public list and only then drains it.
// Every message taken off the port is checked: only the channel's own kinds (command, length,
// owner mark) are acted on and freed; anything else is replied when it has a reply port and never
// freed, as it is not ours.
//
// Grab processes: every process a bar starts is kept (keepgrabprocess); stopgrabprocesses
// (OM_DISPOSE) sends Ctrl-C to each one still running until all have ended, for at most
// SBAR_STOPATTEMPTS x 5 ticks, and names on the debug output any that would not end.
//
// sendarexx: one command to the desktop's ARexx port "AMBIENT". It fails (sends nothing) when
// rexxsyslib is not open (a screen flash), when no signal bit is free, or without the port; the
// wait for the reply ends after REXXTIMEOUTSECONDS, leaving the message and its port parked
// until the reply comes (they are collected by a later call; never freed while the desktop may
// still reply).
#pragma once

#include "platform/exec/exec.h"
#include "platform/intuition/boopsi.h"

struct sbarinstance;
struct statuschannel;
struct MsgPort;
struct IClass;

constexpr const char* STATUSPORTNAME = "TALON_SBAR";
constexpr const char* DESKTOPPORTNAME = "AMBIENT";
constexpr ULONG REXXTIMEOUTSECONDS = 10;

void openstatusport(sbarinstance* data);
IPTR sbarcleanup(IClass* cl, Object* obj, Msg msg);
IPTR sbarsignal(Object* obj, sbarinstance* data);
// The public bar's channel while its port is public (else NULL), for pages without a bar.
statuschannel* publicstatuschannel();

void keepgrabprocess(sbarinstance* data, Process* process);
void stopgrabprocesses(sbarinstance* data);

LONG playsamplefile(sbarinstance* data, const char* path, struct soundrecord* sound);
LONG playcountdowntick(sbarinstance* data);
LONG opendrawerindesktop(const char* drawer);
LONG desktopcommand(const char* command);
LONG sendarexx(const char* command, STRPTR* result);
// A reply port in the caller's memory: FALSE (nothing to free) when no signal bit is free.
BOOL initport(MsgPort* port);
void freeport(MsgPort* port);
// Frees the parked desktop messages that have been replied (and, at the opening's end, says
// how many never were).
void reapparkedrexx(bool closing);
