// commodities.library: brokers, filters, senders and translators over the input stream.
//
// Every input event is offered to the active brokers, highest nb_Pri first (equal: oldest first),
// before intuition sees it. Under a broker each active object is run in attach order: a filter
// whose description matches runs its own children, a sender posts a CXM_IEVENT message with its ID
// and a copy of the event to its port, a translator swallows the event (no later broker and not
// intuition sees it). Brokers start inactive; filters, senders and translators start active.
// The repeats (IEQUALIFIER_REPEAT) of a key whose press a broker swallowed are swallowed as well,
// also when no filter asks for repeats and so none fires on them.
// Messages are replied with ReplyMsg; a message that is never replied is freed at shutdown.
//
// Input descriptions (ParseIX, CxFilter, SetFilter), words separated by blanks:
//     [class] {qualifier} [upstroke | -upstroke] key
//   class:      "rawkey" (the default)
//   qualifiers: lshift rshift capslock control ctrl lalt ralt lcommand rcommand, and the synonyms
//               shift alt caps (either side); numericpad and the mouse buttons are accepted
//               and required when given; "repeat" lets the key's repeats (IEQUALIFIER_REPEAT)
//               fire as well as its press, which without it fires once per press
//   key:        a named key (f1..f12 prtscr esc tab return enter backspace del delete space help
//               up down left right home end pageup pagedown insert), case-insensitive, or one
//               printable character, case-significant, matched as the key that types it on the
//               US keymap ("D" is shift d, "." the full stop key)
// Keywords are whole words. The standard qualifiers (shifts, ctrl, alts, commands) match exactly:
// "f12" does not fire while lshift is held. Caps Lock is the exception: it is neither required nor
// refused for any key (IEQUALIFIER_CAPSLOCK is left out of ix_QualMask) unless the description
// names it ("capslock" or "caps", which then require it). It never stands in for Shift: "D" is
// shift+d with Caps Lock on or off, and d with Caps Lock alone (which types "D") matches "d", not
// "D". An empty description parses to a filter that matches nothing; anything else that does not
// parse sets COERR_BADFILTER and matches nothing.
//
// Thread-safe: one lock guards every object. Objects are freed with DeleteCxObj/DeleteCxObjAll, and
// every object left over at shutdown.
#pragma once

#include <string>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/input/input.h"

struct CxObj;
struct CxMsg;

struct NewBroker {
  BYTE nb_Version;
  CONST_STRPTR nb_Name;   // at most 24 characters are kept
  CONST_STRPTR nb_Title;  // 40
  CONST_STRPTR nb_Descr;  // 40
  WORD nb_Unique;
  WORD nb_Flags;
  BYTE nb_Pri;
  MsgPort* nb_Port;
  WORD nb_ReservedChannel;
};

constexpr BYTE NB_VERSION = 5;
constexpr WORD NBU_DUPLICATE = 0;
constexpr WORD NBU_UNIQUE = 1;  // refuse a second broker of the name
constexpr WORD NBU_NOTIFY = 2;  // tell the first broker (CXCMD_UNIQUE) when one is refused
constexpr WORD COF_SHOW_HIDE = 4;
constexpr int CBD_NAMELEN = 24;
constexpr int CBD_TITLELEN = 40;
constexpr int CBD_DESCRLEN = 40;

// CxBroker errors.
constexpr LONG CBERR_OK = 0;
constexpr LONG CBERR_SYSERR = 1;   // no memory, no name, no port
constexpr LONG CBERR_DUP = 2;      // a unique name is taken
constexpr LONG CBERR_VERSION = 3;  // nb_Version below NB_VERSION

// CxObjError bits.
constexpr LONG COERR_ISNULL = 1;
constexpr LONG COERR_NULLATTACH = 2;
constexpr LONG COERR_BADFILTER = 4;
constexpr LONG COERR_BADTYPE = 8;

// Object types.
constexpr ULONG CX_INVALID = 0;
constexpr ULONG CX_FILTER = 1;
constexpr ULONG CX_SEND = 3;
constexpr ULONG CX_TRANSLATE = 5;
constexpr ULONG CX_BROKER = 6;

// Message types and commands.
constexpr ULONG CXM_IEVENT = 0x20;
constexpr ULONG CXM_COMMAND = 0x40;
constexpr LONG CXCMD_DISABLE = 15;
constexpr LONG CXCMD_ENABLE = 17;
constexpr LONG CXCMD_APPEAR = 19;
constexpr LONG CXCMD_DISAPPEAR = 21;
constexpr LONG CXCMD_KILL = 23;
constexpr LONG CXCMD_UNIQUE = 25;

// A parsed description.
struct IX {
  UBYTE ix_Version;
  UBYTE ix_Class;  // IX_NOMATCH: matches nothing (the empty description)
  UWORD ix_Code;
  UWORD ix_CodeMask;
  UWORD ix_Qualifier;
  UWORD ix_QualMask;
  UWORD ix_QualSame;  // IXSYM_ bits: either key of the pair stands for both
};
constexpr UBYTE IX_VERSION = 2;
constexpr UBYTE IX_NOMATCH = 0xFF;
constexpr UWORD IXSYM_SHIFT = 1;
constexpr UWORD IXSYM_CAPS = 2;
constexpr UWORD IXSYM_ALT = 4;
constexpr UWORD IX_NORMALQUALS = 0x00FF;

// 0 when the description parses (an empty one included), -1 otherwise; ix is filled either way
// (with IX_NOMATCH on failure). NULL parses like "".
LONG ParseIX(CONST_STRPTR description, IX* ix);
BOOL MatchIX(const InputEvent* ev, const IX* ix);

CxObj* CxBroker(const NewBroker* nb, LONG* error);
CxObj* CxFilter(CONST_STRPTR description);
CxObj* CxSender(MsgPort* port, LONG id);
CxObj* CxTranslate(InputEvent* replacement);  // NULL swallows; a replacement list is not supported and also swallows
void AttachCxObj(CxObj* head, CxObj* co);     // NULL co: COERR_NULLATTACH on head; NULL head: co is deleted
void DeleteCxObj(CxObj* co);                  // detaches it; its children stay, parentless
void DeleteCxObjAll(CxObj* co);
LONG ActivateCxObj(CxObj* co, LONG on);       // the previous state
LONG CxObjError(const CxObj* co);
void ClearCxObjError(CxObj* co);
ULONG CxObjType(const CxObj* co);
void SetFilter(CxObj* filter, CONST_STRPTR description);
void SetFilterIX(CxObj* filter, const IX* ix);
LONG SetCxObjPri(CxObj* co, LONG pri);

ULONG CxMsgType(const CxMsg* msg);
LONG CxMsgID(const CxMsg* msg);
APTR CxMsgData(const CxMsg* msg);  // CXM_IEVENT: the event (valid until the reply)

namespace platform {

// The input stream's entry: offers one event to the brokers; true when it was swallowed.
bool cxofferevent(InputEvent& ev);
// A raw key down (or up) with exactly these qualifiers, as the input stream would deliver it.
bool cxkey(UWORD code, UWORD qualifier, bool up = false);
// Sends a CXM_COMMAND message with the command to the named broker's port; false when none.
bool cxcommand(const char* broker, LONG command);

// What tests observe.
struct cxfilterinfo {
  std::string description;
  LONG error;
  bool active;
};
struct cxbrokerinfo {
  std::string name, title, descr;
  bool active;
  LONG pri;
  std::vector<cxfilterinfo> filters;  // the filters directly below the broker, in order
};
std::vector<cxbrokerinfo> cxbrokers();
uint64_t cxmessagesposted();

}  // namespace platform
