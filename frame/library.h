// Kestrel.sbar as the system sees it: the resident tag, the module information, the public
// base and the per-task opener bases.
//
// The first open of a task makes an opener base with a jump table of its own and a global
// block (frame/globalblock.h); further opens from that task share both. The last close of the
// task runs the user cleanup and frees the opening, unless processes started from it still
// run: then the opening stays alive and the last of them frees it (frame/process.h).
// Expunge while any opening exists only marks the library for removal.
//
// Vectors (exec's slots): Open, Close, Expunge, Query, then one user vector, mccquery:
//   selector 0 gives the screenbar button class of the caller's opening, every other NULL.
#pragma once

#include "frame/globalblock.h"
#include "platform/exec/exec.h"
#include "platform/utility/utility.h"

constexpr UWORD KESTREL_VERSION = 1;
constexpr UWORD KESTREL_REVISION = 662;
#define KESTREL_NAME "Kestrel.sbar"
#define KESTREL_VSTRING "Kestrel.sbar 1.662 (14.03.21)"
#define KESTREL_IDSTRING "$VER: " KESTREL_VSTRING
#define KESTREL_AUTHOR "Kestrel developers"
#define KESTREL_CREDIT "(c) Kestrel developers"

constexpr ULONG MARKER_PUBLIC = MAKE_ID('P', 'U', 'B', 'L');
constexpr ULONG MARKER_PRIVATE = MAKE_ID('P', 'R', 'I', 'V');
constexpr int KESTREL_USERVECTORS = 1;  // mccquery

// Module information: tag and value, ended by TAG_DONE.
extern const TagItem moduletags[];

// Both bases start with their library header and the marker, so that a vector can tell which
// of the two it was called on.
struct publicbase {
  Library lib;
  ULONG marker;       // "PUBL"
  List openers;       // the opener bases of all opening tasks
  BPTR seglist;       // the file the library was loaded from
  Library* UtilityBase;
};

struct openerbase {
  Library lib;        // a header and jump table of its own
  ULONG marker;       // "PRIV"
  globalblock** context;  // the opening's global context pointer: &global
  globalblock* global;
  publicbase* pub;
  Task* owner;
  ULONG opencount;    // opens by the owning task
};

// The vectors. exec calls libopen/libclose/libexpunge under Forbid.
Library* libinit(BPTR seglist, ExecBase* sysbase);
Library* libopen(Library* base, ULONG version);
BPTR libclose(Library* base);
BPTR libexpunge(Library* base);
BOOL libquery(Library* base, ULONG tag, IPTR* storage);
APTR mccquery(Library* base, LONG which);

// The public base behind either kind of base, or NULL when it is neither.
publicbase* publicof(Library* base);
// The opener base of the calling task on this library (either kind of base), or NULL.
openerbase* openerof(Library* base);

// The resident tag as the loader sees it. frame/resident.cpp exports one under the loader's
// symbol; kestrelresident is the same tag inside the static core, for tests that register the
// module with platform::addresident instead of loading the file.
constexpr ULONG KESTREL_RTFLAGS = RTF_EXTENDED | RTF_PPC;
extern const Resident kestrelresident;
