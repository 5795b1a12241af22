// A small library file for the loader test: a public base made by its initialiser and one
// opener base per opening task, each with its own jump table, as a module built for the
// system does it.
#include "platform/exec/exec.h"

namespace {

constexpr ULONG PUBL = MAKE_ID('P', 'U', 'B', 'L');
constexpr ULONG PRIV = MAKE_ID('P', 'R', 'I', 'V');

// The one shared base. Its openers list links the opener bases handed to tasks, and seglist is
// kept so that libexpunge can return it.
struct publicbase {
  Library lib;
  MinList openers;
  ULONG marker;
  BPTR seglist;
};

// lib comes first, so a Library pointer and an openerbase pointer can be cast into each other. The
// jump table sits inside the allocation and is freed along with it.
struct openerbase {
  Library lib;
  MinNode link;
  ULONG marker;
  publicbase* pub;
  Task* owner;
  ULONG opens;
  LIBFUNC vectors[5];
};

int inits = 0;  // initialiser runs since this file was loaded

publicbase* publicof(Library* base) {
  auto* ob = reinterpret_cast<openerbase*>(base);
  if (ob->marker == PRIV) return ob->pub;
  return reinterpret_cast<publicbase*>(base);
}

// While opens remain, this just sets LIBF_DELEXP and returns 0, and libclose finishes the job at
// the last close.
BPTR libexpunge(Library* base) {
  publicbase* pub = publicof(base);
  if (pub->lib.lib_OpenCnt > 0) {
    pub->lib.lib_Flags |= LIBF_DELEXP;
    return 0;
  }
  Remove(&pub->lib.lib_Node);
  // The seglist has to be read before freelibrary releases the memory that holds it.
  BPTR seg = pub->seglist;
  platform::freelibrary(&pub->lib);
  return seg;
}

// Tag 1 reports how often the initialiser has run. An unknown tag returns FALSE and leaves the
// storage untouched.
BOOL libquery(Library* base, ULONG tag, IPTR* storage) {
  publicbase* pub = publicof(base);
  switch (tag) {
    case 1: *storage = IPTR(inits); return TRUE;
    case 0x81001008: *storage = pub->lib.lib_Revision; return TRUE;
    default: return FALSE;
  }
}

BPTR libclose(Library* base);
Library* libopen(Library* base, ULONG version);

// User vector 1: the opening task of the base the caller holds.
Task* libowner(Library* base) {
  auto* ob = reinterpret_cast<openerbase*>(base);
  return ob->marker == PRIV ? ob->owner : nullptr;
}

// Finds the calling task's base in openers or makes one. If task A opens twice and task B once,
// lib_OpenCnt is 3 and the list holds two bases, with opens of 2 and 1.
Library* libopen(Library* base, ULONG version) {
  publicbase* pub = publicof(base);
  Task* me = FindTask(nullptr);
  pub->lib.lib_OpenCnt++;
  // A new open cancels an expunge that was put off earlier.
  pub->lib.lib_Flags &= ~LIBF_DELEXP;
  for (MinNode* n = pub->openers.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
    // link is not the first member, so its offset is subtracted to get back to the base.
    auto* ob = reinterpret_cast<openerbase*>(reinterpret_cast<UBYTE*>(n) - offsetof(openerbase, link));
    if (ob->owner == me) {
      ob->opens++;
      return &ob->lib;
    }
  }
  auto* ob = static_cast<openerbase*>(AllocVec(sizeof(openerbase), MEMF_PUBLIC | MEMF_CLEAR));
  if (!ob) {
    pub->lib.lib_OpenCnt--;
    return nullptr;
  }
  ob->vectors[LIBV_OPEN] = reinterpret_cast<LIBFUNC>(libopen);
  ob->vectors[LIBV_CLOSE] = reinterpret_cast<LIBFUNC>(libclose);
  ob->vectors[LIBV_EXPUNGE] = reinterpret_cast<LIBFUNC>(libexpunge);
  ob->vectors[LIBV_QUERY] = reinterpret_cast<LIBFUNC>(libquery);
  ob->vectors[LIBV_USER] = reinterpret_cast<LIBFUNC>(libowner);
  ob->lib.lib_Vectors = ob->vectors;
  ob->lib.lib_Node.ln_Type = NT_LIBRARY;
  ob->lib.lib_Node.ln_Name = pub->lib.lib_Node.ln_Name;
  ob->lib.lib_Version = UWORD(version);
  ob->lib.lib_Flags = LIBF_SUMUSED | LIBF_CHANGED | LIBF_QUERY;
  ob->marker = PRIV;
  ob->pub = pub;
  ob->owner = me;
  ob->opens = 1;
  AddTailMinList(&pub->openers, &ob->link);
  return &ob->lib;
}

BPTR libclose(Library* base) {
  auto* ob = reinterpret_cast<openerbase*>(base);
  if (ob->marker != PRIV) return 0;
  // pub is fetched first because ob may be freed before the public base is needed again.
  publicbase* pub = ob->pub;
  pub->lib.lib_OpenCnt--;
  if (--ob->opens == 0) {
    RemoveMinNode(&ob->link);
    ob->marker = 0;
    FreeVec(ob);
  }
  if (pub->lib.lib_OpenCnt == 0 && (pub->lib.lib_Flags & LIBF_DELEXP)) return libexpunge(&pub->lib);
  return 0;
}

const LIBFUNC publicvectors[] = {reinterpret_cast<LIBFUNC>(libopen), reinterpret_cast<LIBFUNC>(libclose),
                                 reinterpret_cast<LIBFUNC>(libexpunge), reinterpret_cast<LIBFUNC>(libquery),
                                 reinterpret_cast<LIBFUNC>(libowner), reinterpret_cast<LIBFUNC>(-1)};

// Returns nullptr without a usable sysbase or when MakeLibrary fails; inits counts the runs that
// got a base.
Library* libinit(BPTR seglist, ExecBase* sysbase) {
  if (!sysbase || sysbase->LibNode.lib_Version < 50) return nullptr;
  auto* pub = reinterpret_cast<publicbase*>(MakeLibrary(publicvectors, nullptr, nullptr, sizeof(publicbase), seglist));
  if (!pub) return nullptr;
  inits++;
  pub->seglist = seglist;
  pub->lib.lib_Node.ln_Type = NT_LIBRARY;
  pub->lib.lib_Node.ln_Name = "test.library";
  pub->lib.lib_IdString = "test.library 1.662";
  pub->lib.lib_Version = 1;
  pub->lib.lib_Revision = 662;
  pub->lib.lib_Flags = LIBF_SUMUSED | LIBF_CHANGED | LIBF_QUERY;
  NewMinList(&pub->openers);
  pub->marker = PUBL;
  // Added last, so the library cannot be found before its list, marker and versions are set.
  AddLibrary(&pub->lib);
  return &pub->lib;
}

}  // namespace

// A const at namespace scope has internal linkage by default; this declaration makes the symbol
// external and visible.
extern "C" __attribute__((visibility("default"))) const Resident resident;
const Resident resident = {RTC_MATCHWORD, &resident, &resident + 1, RTF_EXTENDED | RTF_PPC, 1, NT_LIBRARY, 0,
                           "test.library", "$VER: test.library 1.662", reinterpret_cast<APTR>(libinit), 662, nullptr};
