/*
 * Builds the public base, gives each opening task an opener base with its own global block, and
 * takes both down again. libopen and openerof find a task's opening by walking the public base's
 * list under Forbid. The public lib_OpenCnt counts the opens of all tasks together, opencount
 * those of one task. The count for a task's last open is given back only in endopening, so
 * libexpunge cannot free the public base while processes still work for a closed opening.
 */
#include "frame/library.h"

#include <new>

#include "frame/context.h"
#include "frame/process.h"
#include "frame/runtime.h"
#include "frame/startup.h"

// libquery searches this table from the top and stops at TAG_DONE, so that entry has to stay last.
// Strings are stored as their addresses.
const TagItem moduletags[] = {
    {0x8100100A, 1},
    {0x81001007, KESTREL_VERSION},
    {0x81001008, KESTREL_REVISION},
    {0x8100100D, 2},
    {0x8100100E, 4},
    {0x8100100F, 161},
    {0x81001000, IPTR(KESTREL_NAME)},
    {0x81001001, IPTR(KESTREL_VSTRING " " KESTREL_CREDIT)},
    {0x81001004, IPTR(KESTREL_AUTHOR)},
    {0x81001002, IPTR("Kestrel grabs Everything!")},
    {TAG_DONE, 0},
};

const Resident kestrelresident = {
    RTC_MATCHWORD, &kestrelresident, &kestrelresident + 1, KESTREL_RTFLAGS, KESTREL_VERSION, NT_LIBRARY, 0,
    KESTREL_NAME, KESTREL_IDSTRING, reinterpret_cast<APTR>(&libinit), KESTREL_REVISION, moduletags,
};

namespace {

// One table for the public base and every opener base; MakeLibrary gives each a copy.
const LIBFUNC vectors[] = {
    reinterpret_cast<LIBFUNC>(&libopen),   reinterpret_cast<LIBFUNC>(&libclose),
    reinterpret_cast<LIBFUNC>(&libexpunge), reinterpret_cast<LIBFUNC>(&libquery),
    reinterpret_cast<LIBFUNC>(&mccquery),  reinterpret_cast<LIBFUNC>(-1),
};

// The member pointer names the global block field that receives the base, so one table drives both
// opening and closing.
struct framelibrary {
  CONST_STRPTR name;
  ULONG version;
  Library* globalblock::*base;
};
const framelibrary framelibraries[] = {
    {"dos.library", 50, &globalblock::DOSBase},
    {"intuition.library", 50, &globalblock::IntuitionBase},
    {"graphics.library", 50, &globalblock::GfxBase},
    {"mathieeedoubbas.library", 37, &globalblock::MathIeeeDoubBasBase},
    {"mathieeedoubtrans.library", 37, &globalblock::MathIeeeDoubTransBase},
};

// NULL gives 0, which matches neither marker; libexpunge writes the same value into a base it is
// about to free.
ULONG markerof(Library* base) {
  // Both bases carry their marker right behind the library header.
  return base ? reinterpret_cast<openerbase*>(base)->marker : 0;
}

// Also runs after an open that stopped halfway: the fields not reached are still NULL from the
// cleared block, and CloseLibrary accepts NULL.
void closeframelibraries(globalblock* g) {
  for (const auto& l : framelibraries) {
    CloseLibrary(g->*l.base);
    g->*l.base = nullptr;
  }
}

globalblock* newglobalblock() {
  APTR mem = AllocVec(sizeof(globalblock), MEMF_PUBLIC | MEMF_CLEAR);
  if (!mem) return nullptr;
  // The block holds mutexes and atomics, so it has to be constructed in place. The ring needs
  // rtinittracked as well, because an empty ring points to itself and not to NULL.
  auto* g = new (mem) globalblock();
  rtinittracked(g);
  return g;
}

void freeglobalblock(globalblock* g) {
  if (!g) return;
  // The memory came from AllocVec, so the destructor is called by hand and delete must not be
  // used.
  g->~globalblock();
  FreeVec(g);
}

}  // namespace

publicbase* publicof(Library* base) {
  switch (markerof(base)) {
    case MARKER_PUBLIC: return reinterpret_cast<publicbase*>(base);
    case MARKER_PRIVATE: return reinterpret_cast<openerbase*>(base)->pub;
    default: return nullptr;
  }
}

// A private base is returned as it is, whichever task asks. On the public base the calling task
// must be the owner, so a process started from an opening gets NULL there and has to pass the
// opener base.
openerbase* openerof(Library* base) {
  if (markerof(base) == MARKER_PRIVATE) return reinterpret_cast<openerbase*>(base);
  publicbase* pub = publicof(base);
  if (!pub) return nullptr;
  Task* me = FindTask(nullptr);
  Forbid();
  openerbase* found = nullptr;
  for (Node* n = pub->openers.lh_Head; n->ln_Succ; n = n->ln_Succ) {
    // The cast holds because the list node is the first member of the library header, and the
    // header the first member of openerbase.
    auto* ob = reinterpret_cast<openerbase*>(n);
    if (ob->owner == me) {
      found = ob;
      break;
    }
  }
  Permit();
  return found;
}

Library* libinit(BPTR seglist, ExecBase* sysbase) {
  if (!sysbase || sysbase->LibNode.lib_Version < 50) return nullptr;
  auto* pub = reinterpret_cast<publicbase*>(MakeLibrary(vectors, nullptr, nullptr, sizeof(publicbase), seglist));
  if (!pub) return nullptr;
  pub->seglist = seglist;
  pub->lib.lib_Version = KESTREL_VERSION;
  pub->lib.lib_Revision = KESTREL_REVISION;
  pub->lib.lib_Flags = LIBF_SUMUSED | LIBF_CHANGED | LIBF_QUERY;
  pub->UtilityBase = OpenLibrary("utility.library", 39);
  if (!pub->UtilityBase) {
    platform::freelibrary(&pub->lib);
    return nullptr;
  }
  pub->lib.lib_Node.ln_Name = KESTREL_NAME;
  pub->lib.lib_IdString = KESTREL_IDSTRING;
  pub->lib.lib_Node.ln_Type = NT_LIBRARY;
  NewList(&pub->openers);
  pub->marker = MARKER_PUBLIC;
  // The list and the marker are set before this, since other tasks can open the library as soon as
  // it is public.
  AddLibrary(&pub->lib);
  return &pub->lib;
}

// Frees everything of an opening whose opener base is already off the public list, and gives
// up its count on the public base. Runs in the context of the opening.
void endopening(openerbase* ob) {
  globalblock* g = ob->global;
  // Kept in a local because ob is freed before the count on the public base is lowered.
  publicbase* pub = ob->pub;
  {
    // The scope ends before the block is freed, so the context never points to freed memory.
    // Inside it the order matters: usercleanup still has libraries, pool and tracked memory to
    // work with.
    contextscope scope(g);
    try {
      usercleanup();
    } catch (...) {
      // cleanup raises nothing by design; whatever went wrong, the memory still goes below
    }
    closeframelibraries(g);
    DeletePool(g->pool);
    g->pool = nullptr;
    rtfreeall(g);
  }
  freeglobalblock(g);
  platform::freelibrary(&ob->lib);
  // Lowered last: while the teardown runs the count stays above 0, and an expunge only marks the
  // library.
  if (pub->lib.lib_OpenCnt > 0) pub->lib.lib_OpenCnt--;
}

Library* libopen(Library* base, ULONG version) {
  if (markerof(base) != MARKER_PUBLIC) return nullptr;
  auto* pub = reinterpret_cast<publicbase*>(base);
  Forbid();  // exec holds it already; taken again so direct calls are as safe
  // Counted before anything can fail, so each failure has to give it back: directly below when
  // memory runs out, through endopening later on.
  pub->lib.lib_OpenCnt++;
  // A new open cancels a removal that was waiting for the last close.
  pub->lib.lib_Flags &= UBYTE(~LIBF_DELEXP);

  Task* me = FindTask(nullptr);
  for (Node* n = pub->openers.lh_Head; n->ln_Succ; n = n->ln_Succ) {
    auto* ob = reinterpret_cast<openerbase*>(n);
    // A second open by the same task gets the same base: opencount goes from 1 to 2 and no new
    // global block is made.
    if (ob->owner == me) {
      ob->opencount++;
      Permit();
      return &ob->lib;
    }
  }

  auto* ob = reinterpret_cast<openerbase*>(MakeLibrary(vectors, nullptr, nullptr, sizeof(openerbase), 0));
  globalblock* g = ob ? newglobalblock() : nullptr;
  if (!g) {
    if (ob) platform::freelibrary(&ob->lib);
    pub->lib.lib_OpenCnt--;
    Permit();
    return nullptr;
  }
  ob->lib.lib_Node.ln_Type = NT_LIBRARY;
  ob->lib.lib_Node.ln_Name = pub->lib.lib_Node.ln_Name;
  ob->lib.lib_IdString = pub->lib.lib_IdString;
  ob->lib.lib_Flags = LIBF_SUMUSED | LIBF_CHANGED | LIBF_QUERY;
  ob->lib.lib_Version = UWORD(version);
  ob->lib.lib_Revision = pub->lib.lib_Revision;
  ob->lib.lib_OpenCnt = pub->lib.lib_OpenCnt;
  ob->marker = MARKER_PRIVATE;
  ob->global = g;
  ob->context = &ob->global;
  ob->pub = pub;
  ob->owner = me;
  ob->opencount = 1;
  g->base = ob;
  g->owner = me;
  // Listed before userinit runs, so openerof already finds the opening by then. The failure path
  // takes it off again, as endopening expects.
  AddTail(&pub->openers, &ob->lib.lib_Node);

  bool ok = true;
  for (const auto& l : framelibraries) {
    g->*l.base = OpenLibrary(l.name, l.version);
    if (!(g->*l.base)) {
      ok = false;
      break;
    }
  }
  if (ok) {
    g->pool = CreatePool(MEMF_PUBLIC | MEMF_CLEAR, 4096, 256);
    ok = g->pool != nullptr;
  }
  // A code raised in userinit becomes FALSE here and fails the open like a plain FALSE return.
  if (ok) ok = guarded(g, FALSE, [] { return userinit(); }) != FALSE;
  if (!ok) {
    // userinit has cleaned up after itself; endopening's cleanup finds nothing left to close.
    Remove(&ob->lib.lib_Node);
    endopening(ob);
    Permit();
    return nullptr;
  }
  Permit();
  return &ob->lib;
}

BPTR libclose(Library* base) {
  // Only the base that libopen returned can be closed; a call on the public base changes nothing.
  if (markerof(base) != MARKER_PRIVATE) return 0;
  auto* ob = reinterpret_cast<openerbase*>(base);
  publicbase* pub = ob->pub;
  Forbid();
  // After two opens by one task the first close lowers both counts and leaves the opening alone;
  // the second goes on below.
  if (ob->opencount > 1) {
    ob->opencount--;
    pub->lib.lib_OpenCnt--;
    Permit();
    return 0;
  }
  ob->opencount = 0;
  Remove(&ob->lib.lib_Node);
  // Processes started from the opening still run: the last of them ends it (frame/process.cpp).
  if (!globalclose(ob->global)) endopening(ob);
  BPTR result = 0;
  // When processes still hold the opening its count has not been given back, so the test fails and
  // the public base stays.
  if (pub->lib.lib_OpenCnt == 0 && (pub->lib.lib_Flags & LIBF_DELEXP)) result = libexpunge(&pub->lib);
  Permit();
  return result;
}

BPTR libexpunge(Library* base) {
  publicbase* pub = publicof(base);
  if (!pub) return 0;
  Forbid();
  if (pub->lib.lib_OpenCnt > 0) {
    pub->lib.lib_Flags |= LIBF_DELEXP;
    Permit();
    return 0;
  }
  CloseLibrary(pub->UtilityBase);
  pub->UtilityBase = nullptr;
  Remove(&pub->lib.lib_Node);
  // Read before the base is freed; the caller needs it to unload the code.
  BPTR seglist = pub->seglist;
  pub->marker = 0;
  platform::freelibrary(&pub->lib);
  Permit();
  return seglist;
}

BOOL libquery(Library* base, ULONG tag, IPTR* storage) {
  if (!publicof(base) || !storage) return FALSE;
  for (const TagItem* t = moduletags; t->ti_Tag != TAG_DONE; t++) {
    if (t->ti_Tag == tag) {
      *storage = t->ti_Data;
      return TRUE;
    }
  }
  return FALSE;
}

APTR mccquery(Library* base, LONG which) {
  openerbase* ob = openerof(base);
  if (!ob) return nullptr;
  // The handler turns a raised code into NULL and makes the opening current, which currentglobal()
  // relies on.
  return guarded(ob->global, APTR(nullptr), [&]() -> APTR {
    return which == 0 ? static_cast<APTR>(currentglobal()->sbarclass) : nullptr;
  });
}
