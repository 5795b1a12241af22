// Libraries: the system list, the registered residents, absent names, and the loader that
// dlopen()s a library file from LIBS: and finds its resident tag through RESIDENT_SYMBOL.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/exec/kernel.h"

namespace platform {

List& devicelist();
void unloadseglist(BPTR seglist);

namespace {

// exec's own base: vectors that only count opens.
Library* execopen(Library* base, ULONG) {
  base->lib_OpenCnt++;
  return base;
}
BPTR execclose(Library* base) {
  if (base->lib_OpenCnt) base->lib_OpenCnt--;
  return 0;
}
// exec's base is a member of libstate, not a MakeLibrary block, so it must not be freed here; 0
// also tells RemLibrary that there is no file to unload.
BPTR execexpunge(Library*) { return 0; }
// Assigned straight to lib_Vectors without passing through MakeLibrary, so unlike builtinvectors
// it needs no -1 terminator.
LIBFUNC execvectors[] = {reinterpret_cast<LIBFUNC>(execopen), reinterpret_cast<LIBFUNC>(execclose),
                         reinterpret_cast<LIBFUNC>(execexpunge), nullptr};

// Two guards divide this state: the mutex covers residents, absent names, loaded files and also
// the builtins() list, while the library list is walked and changed under Forbid.
struct libstate {
  List libraries;
  ExecBase exec{};
  std::mutex lock;  // residents, absent names, loaded files
  std::vector<const Resident*> residents;
  std::set<std::string> absent;
  struct loaded {
    void* handle;
    std::string path;
  };
  // A std::list keeps its entries in place while others come and go, so a seglist made from an
  // entry's address holds until unloadseglist erases that entry.
  std::list<loaded> files;  // a file's seglist is the address of its entry here
  libstate() {
    NewList(&libraries);
    exec.LibNode.lib_Node.ln_Type = NT_LIBRARY;
    exec.LibNode.lib_Node.ln_Name = "exec.library";
    exec.LibNode.lib_Version = 51;
    exec.LibNode.lib_Revision = 0;
    exec.LibNode.lib_IdString = "exec.library 51.0 (kestrel platform)";
    exec.LibNode.lib_Vectors = execvectors;
    AddTail(&libraries, &exec.LibNode.lib_Node);
  }
};

libstate& libs() {
  // Never deleted, so SysBase and the lists stay valid while static destructors run at exit.
  static libstate* s = new libstate;
  return *s;
}

// Built-in libraries: counting vectors; the base is made at the first open of a boot.
struct builtin {
  std::string name;
  UWORD version, revision;
  // At least sizeof(Library), checked at registration; MakeLibrary refuses more than 0xFFFF, so a
  // larger value makes the open fail.
  ULONG basesize;
  void (*setup)(Library*);
};
std::list<builtin>& builtins() {
  static auto* b = new std::list<builtin>;
  return *b;
}

// A new open cancels a pending expunge. If an expunge was put off at count 1, this open makes the
// count 2 and clears LIBF_DELEXP, so the two closes that follow leave the library listed.
Library* builtinopen(Library* base, ULONG) {
  base->lib_OpenCnt++;
  base->lib_Flags &= ~LIBF_DELEXP;
  return base;
}
// While the library is open the expunge is only noted, and the last close carries it out. The node
// lies inside the block being freed, so it is unlinked first. The result is 0 in both cases
// because no loaded file stands behind a built-in.
BPTR builtinexpunge(Library* base) {
  if (base->lib_OpenCnt) {
    base->lib_Flags |= LIBF_DELEXP;
    return 0;
  }
  Remove(&base->lib_Node);
  freelibrary(base);
  return 0;
}
BPTR builtinclose(Library* base) {
  if (base->lib_OpenCnt) base->lib_OpenCnt--;
  // builtinexpunge frees the base, so nothing may read it after this call.
  if (base->lib_OpenCnt == 0 && (base->lib_Flags & LIBF_DELEXP)) return builtinexpunge(base);
  return 0;
}
// The nullptr is an ordinary fourth slot and is copied into the jump table; only the -1 ends the
// count.
const LIBFUNC builtinvectors[] = {reinterpret_cast<LIBFUNC>(builtinopen), reinterpret_cast<LIBFUNC>(builtinclose),
                                  reinterpret_cast<LIBFUNC>(builtinexpunge), nullptr, reinterpret_cast<LIBFUNC>(-1)};

Library* makebuiltin(CONST_STRPTR name) {
  const builtin* found = nullptr;
  {
    std::lock_guard<std::mutex> g(libs().lock);
    for (const builtin& b : builtins())
      if (b.name == name) found = &b;
  }
  if (!found) return nullptr;
  Library* base = MakeLibrary(builtinvectors, nullptr, nullptr, found->basesize, 0);
  if (!base) return nullptr;
  base->lib_Node.ln_Name = found->name.c_str();
  base->lib_Version = found->version;
  base->lib_Revision = found->revision;
  base->lib_Flags = LIBF_SUMUSED | LIBF_CHANGED;
  // Runs before AddLibrary, so the base is filled in by the time FindName can return it.
  if (found->setup) found->setup(base);
  AddLibrary(base);
  return base;
}

// The tag has to point at itself, so a match word that occurs by chance does not pass. A NULL tag
// is rejected too, which lets loadfile pass on the result of dlsym unchecked.
bool validresident(const Resident* r) {
  return r && r->rt_MatchWord == RTC_MATCHWORD && r->rt_MatchTag == r && r->rt_Name && r->rt_Init;
}

// Loads a library file: dlopen, the resident, its initialiser. Under Forbid.
Library* loadfile(CONST_STRPTR name) {
  std::string path = findlibraryfile(name);
  if (path.empty()) return nullptr;
  // RTLD_NOW makes an unresolved symbol fail here instead of at the first call into the library.
  // RTLD_LOCAL keeps the file's symbols out of the lookups of others, as each library file defines
  // the same RESIDENT_SYMBOL.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "platform: cannot load %s: %s\n", path.c_str(), dlerror());
    return nullptr;
  }
  auto* r = static_cast<const Resident*>(dlsym(handle, RESIDENT_SYMBOL));
  if (!validresident(r) || r->rt_Type != NT_LIBRARY) {
    std::fprintf(stderr, "platform: %s has no valid resident tag \"%s\"\n", path.c_str(), RESIDENT_SYMBOL);
    dlclose(handle);
    return nullptr;
  }
  // Asked under another spelling of a name already loaded ("kestrel.sbar"): the same library.
  if (Node* n = FindName(&libs().libraries, r->rt_Name)) {
    // dlopen counts references, so if this very file is already loaded, only the extra reference
    // is given back.
    dlclose(handle);
    return reinterpret_cast<Library*>(n);
  }
  libstate::loaded* entry;
  {
    // The entry has to exist before the initialiser runs, because its address is the seglist
    // handed over. The library gives that value back from its expunge, and unloadseglist finds the
    // handle by it.
    std::lock_guard<std::mutex> g(libs().lock);
    libs().files.push_back({handle, path});
    entry = &libs().files.back();
  }
  BPTR seglist = MKBADDR(entry);
  auto init = reinterpret_cast<ResidentInitFn>(r->rt_Init);
  Library* base = init(seglist, SysBase);
  if (!base) {
    // A refused initialisation takes back both the entry and the dlopen.
    unloadseglist(seglist);
    return nullptr;
  }
  // A set ln_Succ means the initialiser has already listed the base; adding it twice would corrupt
  // the list.
  if (!base->lib_Node.ln_Succ) AddLibrary(base);
  // The listed library of the requested name is preferred; base is the answer when the file was
  // asked for under a spelling that differs from its own name.
  return FindName(&libs().libraries, name) ? reinterpret_cast<Library*>(FindName(&libs().libraries, name)) : base;
}

}  // namespace

// Runs the registered resident of that name and type (segList 0); the library or device it
// added, or NULL. Under Forbid.
Library* initresident(CONST_STRPTR name, UBYTE type) {
  const Resident* found = nullptr;
  {
    std::lock_guard<std::mutex> g(libs().lock);
    // The search does not stop at a match, so of several residents with this name and type the one
    // registered last is used. The lock is released before the initialiser runs, since an
    // initialiser that opens a library needs the same mutex in isabsent.
    for (const Resident* r : libs().residents)
      if (r->rt_Type == type && std::strcmp(r->rt_Name, name) == 0) found = r;
  }
  if (!found) return nullptr;
  Library* base = reinterpret_cast<ResidentInitFn>(found->rt_Init)(0, SysBase);
  if (!base) return nullptr;
  List* list = type == NT_DEVICE ? &devicelist() : &libs().libraries;
  if (!base->lib_Node.ln_Succ) {
    if (type == NT_DEVICE)
      AddDevice(reinterpret_cast<Device*>(base));
    else
      AddLibrary(base);
  }
  Node* n = FindName(list, name);
  return n ? reinterpret_cast<Library*>(n) : base;
}

// Closes the file behind a seglist. A value that matches no entry, such as one already unloaded,
// does nothing. dlclose runs after the lock is released because it can run the file's destructors,
// and those may call back in here.
void unloadseglist(BPTR seglist) {
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> g(libs().lock);
    for (auto it = libs().files.begin(); it != libs().files.end(); ++it)
      if (MKBADDR(&*it) == seglist) {
        handle = it->handle;
        libs().files.erase(it);
        break;
      }
  }
  if (handle) dlclose(handle);
}

// Invalid tags are dropped silently, and the same tag is kept once. The pointer itself is stored,
// so the tag must outlive its registration or be taken out with remresident.
void addresident(const Resident* resident) {
  if (!validresident(resident)) return;
  std::lock_guard<std::mutex> g(libs().lock);
  if (std::find(libs().residents.begin(), libs().residents.end(), resident) == libs().residents.end())
    libs().residents.push_back(resident);
}

void remresident(const Resident* resident) {
  std::lock_guard<std::mutex> g(libs().lock);
  auto& r = libs().residents;
  r.erase(std::remove(r.begin(), r.end(), resident), r.end());
}

void addbuiltinlibrary(const char* name, UWORD version, UWORD revision, ULONG basesize, void (*setup)(Library*)) {
  if (!name || basesize < sizeof(Library)) return;
  std::lock_guard<std::mutex> g(libs().lock);
  for (builtin& b : builtins())
    if (b.name == name) {
      b = builtin{name, version, revision, basesize, setup};
      return;
    }
  builtins().push_back(builtin{name, version, revision, basesize, setup});
}

// An absent name fails in OpenLibrary before the list is searched, so even a library that is
// already listed cannot be opened again. Bases opened earlier are not touched.
void setabsent(const char* name, bool absent) {
  if (!name) return;
  std::lock_guard<std::mutex> g(libs().lock);
  if (absent)
    libs().absent.insert(name);
  else
    libs().absent.erase(name);
}

bool isabsent(const char* name) {
  if (!name) return false;
  std::lock_guard<std::mutex> g(libs().lock);
  return libs().absent.count(name) != 0;
}

void freelibrary(Library* library) {
  if (!library) return;
  // The base sits behind its jump table, so stepping back lib_NegSize bytes gives the address
  // AllocMem returned: with a 32-byte table the block starts at base - 32.
  FreeMem(reinterpret_cast<UBYTE*>(library) - library->lib_NegSize, library->lib_NegSize + library->lib_PosSize);
}

// Every library and device is expunged; what stays open is dropped from the lists (and a
// file stays loaded: its code may still be referenced).
void libraries_shutdown() {
  for (int pass = 0; pass < 2; pass++) {
    List* list = pass == 0 ? &libs().libraries : &devicelist();
    for (;;) {
      Forbid();
      // Unused ones first: expunging a library closes what it opened itself (a module's
      // utility.library), so those are unused by the time their turn comes.
      Node* victim = nullptr;
      for (Node* n = list->lh_Head; n->ln_Succ; n = n->ln_Succ)
        if (n != &libs().exec.LibNode.lib_Node) {
          if (!victim) victim = n;
          if (reinterpret_cast<Library*>(n)->lib_OpenCnt == 0) {
            victim = n;
            break;
          }
        }
      // Only exec's own base, or nothing at all, is left on this list.
      if (!victim) {
        Permit();
        break;
      }
      auto* lib = reinterpret_cast<Library*>(victim);
      if (lib->lib_OpenCnt)
        std::fprintf(stderr, "platform: %s still open %u times at shutdown\n", lib->lib_Node.ln_Name ? lib->lib_Node.ln_Name : "?",
                     unsigned(lib->lib_OpenCnt));
      // An expunge may free the base, so from here on victim is compared as an address and read
      // only if the list still holds it. Either way it leaves the list, which lets the outer loop
      // move on.
      BPTR seg = pass == 0 ? RemLibrary(lib) : RemDevice(reinterpret_cast<Device*>(lib));
      (void)seg;
      // Still listed (a deferred expunge): drop it.
      for (Node* n = list->lh_Head; n->ln_Succ; n = n->ln_Succ)
        if (n == victim) {
          Remove(victim);
          victim->ln_Succ = victim->ln_Pred = nullptr;
          break;
        }
      Permit();
    }
  }
  // Registered residents and built-ins stay for the next boot; only the absent names and exec's
  // open count are reset.
  std::lock_guard<std::mutex> g(libs().lock);
  libs().absent.clear();
  libs().exec.LibNode.lib_OpenCnt = 0;
}

}  // namespace platform

ExecBase* SysBase = &platform::libs().exec;

Library* MakeLibrary(const LIBFUNC* vectors, CONST_APTR, APTR init, ULONG dataSize, BPTR segList) {
  // Both sizes are stored in UWORD fields, hence the upper limit on dataSize.
  if (dataSize < sizeof(Library) || dataSize > 0xFFFF) return nullptr;
  size_t count = 0;
  if (vectors)
    while (vectors[count] != reinterpret_cast<LIBFUNC>(-1) && count < 1024) count++;
  // No terminator within 1024 slots counts as a bad table.
  if (count == 1024) return nullptr;
  // The jump table in front of the base, rounded so the base stays aligned.
  size_t neg = (count * sizeof(LIBFUNC) + 15) & ~size_t(15);
  // The table size is rounded up to 16: with 8-byte pointers, five vectors take 40 bytes and neg
  // becomes 48. Clearing the block also leaves ln_Succ NULL, which marks the new base as not yet
  // listed.
  auto* block = static_cast<UBYTE*>(AllocMem(ULONG(neg + dataSize), MEMF_PUBLIC | MEMF_CLEAR));
  if (!block) return nullptr;
  auto* table = reinterpret_cast<LIBFUNC*>(block);
  for (size_t i = 0; i < count; i++) table[i] = vectors[i];
  auto* lib = reinterpret_cast<Library*>(block + neg);
  lib->lib_NegSize = UWORD(neg);
  lib->lib_PosSize = UWORD(dataSize);
  lib->lib_Vectors = count ? table : nullptr;
  lib->lib_Node.ln_Type = NT_LIBRARY;
  // The initialiser's result replaces the base, so it can refuse by returning NULL. Nothing here
  // frees the block then; that is left to the initialiser.
  if (init) lib = reinterpret_cast<Library* (*)(Library*, BPTR, ExecBase*)>(init)(lib, segList, SysBase);
  return lib;
}

void AddLibrary(Library* library) {
  if (!library) return;
  library->lib_Node.ln_Type = library->lib_Node.ln_Type == NT_DEVICE ? NT_DEVICE : NT_LIBRARY;
  Forbid();
  AddTail(&platform::libs().libraries, &library->lib_Node);
  Permit();
}

BPTR RemLibrary(Library* library) {
  if (!library) return 0;
  Forbid();
  BPTR seg = 0;
  try {
    if (auto expunge = libvector<LibExpungeFn>(library, LIBV_EXPUNGE))
      seg = expunge(library);
    else
      Remove(&library->lib_Node);
  } catch (...) {
    seg = 0;  // an exception never leaves exec; Forbid is given back below
  }
  Permit();
  // The expunge code may live in the file being closed, so the file is unloaded only after the
  // call has returned. The returned seglist is therefore already spent and tells the caller only
  // that the library went.
  if (seg) platform::unloadseglist(seg);
  return seg;
}

Library* OpenLibrary(CONST_STRPTR name, ULONG version) {
  if (!name) return nullptr;
  // Two points are asked, a general one and one per library, such as
  // "OpenLibrary:utility.library". When the general one fails the call, the named one is not asked
  // and does not count it.
  if (platform::faultpoint("OpenLibrary") || platform::faultpoint((std::string("OpenLibrary:") + name).c_str()))
    return nullptr;
  if (platform::isabsent(name)) return nullptr;
  Forbid();
  Library* opened = nullptr;
  try {
    // Sources are tried in order, and each runs only if those before gave nothing: the list, a
    // registered resident, a built-in, then a file in LIBS:.
    auto* lib = reinterpret_cast<Library*>(FindName(&platform::libs().libraries, name));
    if (!lib) lib = platform::initresident(name, NT_LIBRARY);
    if (!lib) lib = platform::makebuiltin(name);
    if (!lib) lib = platform::loadfile(name);
    // A library that is too old for the request stays listed with its open count unchanged, so a
    // later call asking for less can still open it.
    if (lib && lib->lib_Version >= version) {
      if (auto open = libvector<LibOpenFn>(lib, LIBV_OPEN)) {
        opened = open(lib, version);
      } else {
        lib->lib_OpenCnt++;
        opened = lib;
      }
    }
  } catch (...) {
    opened = nullptr;  // a vector or initialiser that throws fails the open
  }
  Permit();
  return opened;
}

void CloseLibrary(Library* library) {
  if (!library) return;
  Forbid();
  BPTR seg = 0;
  try {
    if (auto close = libvector<LibCloseFn>(library, LIBV_CLOSE))
      seg = close(library);
    else if (library->lib_OpenCnt)
      library->lib_OpenCnt--;
  } catch (...) {
    seg = 0;
  }
  Permit();
  // The last close may have run a postponed expunge and freed the library, so only the seglist is
  // used from here on.
  if (seg) platform::unloadseglist(seg);
}
