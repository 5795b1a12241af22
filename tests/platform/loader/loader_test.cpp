#include <gtest/gtest.h>

#include "tests/support/platformtest.h"

namespace {

using ownerfn = Task* (*)(Library*);

class loader : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    ASSERT_TRUE(install(TESTLIBRARY_FILE, "LIBS:test.library"));
  }

  static IPTR query(Library* base, ULONG tag, IPTR def = 0xDEAD) {
    IPTR v = def;
    auto q = libvector<LibQueryFn>(base, LIBV_QUERY);
    return q && q(base, tag, &v) ? v : def;
  }

  // Opens the library in a process of its own and hands back what it got; the process keeps
  // it open until told (Ctrl-F) and closes it then.
  struct opener {
    Library* base = nullptr;
    Task* starter = nullptr;
    Process* proc = nullptr;
  };
  static LONG openerentry(APTR a, APTR) {
    auto* o = static_cast<opener*>(a);
    o->base = OpenLibrary("test.library", 1);
    Signal(o->starter, SIGBREAKF_CTRL_E);
    Wait(SIGBREAKF_CTRL_F);
    CloseLibrary(o->base);
    return 0;
  }
  void startopener(opener& o) {
    o.starter = FindTask(nullptr);
    o.proc = CreateNewProcTags(NP_Entry, IPTR(openerentry), NP_Name, IPTR("opener"), NP_Arg1, IPTR(&o), TAG_DONE);
    ASSERT_NE(o.proc, nullptr);
    Wait(SIGBREAKF_CTRL_E);
  }
  void stopopener(opener& o) {
    Signal(&o.proc->pr_Task, SIGBREAKF_CTRL_F);
    platform::waitprocess(o.proc);
  }
};

TEST_F(loader, OneTaskSharesABaseAndTwoTasksGetTwo) {
  Library* a = OpenLibrary("test.library", 1);
  ASSERT_NE(a, nullptr);
  Library* b = OpenLibrary("test.library", 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(libvector<ownerfn>(a, LIBV_USER)(a), FindTask(nullptr));

  opener other;
  startopener(other);
  ASSERT_NE(other.base, nullptr);
  EXPECT_NE(other.base, a);
  EXPECT_EQ(libvector<ownerfn>(other.base, LIBV_USER)(other.base), &other.proc->pr_Task);

  // The bases carry their own jump tables; each answers the query through the public base.
  EXPECT_NE(a->lib_Vectors, other.base->lib_Vectors);
  EXPECT_EQ(query(a, 0x81001008), 662u);
  EXPECT_EQ(query(other.base, 0x81001008), 662u);
  EXPECT_EQ(query(a, 0x81001007), 0xDEADu);  // unknown tag: storage untouched
  EXPECT_EQ(query(a, 1), 1u);                // initialised once for all openers

  // The first close of two leaves the base working; the other task's opening is not touched.
  CloseLibrary(b);
  EXPECT_EQ(libvector<ownerfn>(a, LIBV_USER)(a), FindTask(nullptr));
  CloseLibrary(a);
  EXPECT_EQ(libvector<ownerfn>(other.base, LIBV_USER)(other.base), &other.proc->pr_Task);
  stopopener(other);
}

TEST_F(loader, ExpungeWhileOpenDefersAndTheLastCloseUnloads) {
  Library* a = OpenLibrary("test.library", 1);
  ASSERT_NE(a, nullptr);
  // RemLibrary goes to the Expunge of the base handed in: with an opening outstanding it only marks.
  EXPECT_EQ(RemLibrary(a), 0u);
  EXPECT_EQ(query(a, 0x81001008), 662u);
  CloseLibrary(a);  // the last close expunges, and the file is unloaded
  // A fresh load runs the initialiser again in a fresh copy of the file.
  Library* again = OpenLibrary("test.library", 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(query(again, 1), 1u);
  CloseLibrary(again);
}

TEST_F(loader, KeptLoadedWhileUnused) {
  Library* a = OpenLibrary("test.library", 1);
  CloseLibrary(a);
  Library* b = OpenLibrary("test.library", 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(query(b, 1), 1u);  // still the same load: no second initialisation
  CloseLibrary(b);
}

struct refusal {
  const char* name;
  ULONG version;
  const char* why;
};

TEST_F(loader, RefusesWhatItCannotOpen) {
  ASSERT_TRUE(writefile("LIBS:junk.library", "not a library"));
  const refusal cases[] = {
      {"test.library", 2, "newer than the file"},
      {"missing.library", 0, "no such file"},
      {"junk.library", 0, "not a loadable file"},
      {"../test.library", 0, "outside LIBS:"},
      {"SYS:test.library", 0, "a path, not a name"},
  };
  for (const refusal& c : cases) EXPECT_EQ(OpenLibrary(c.name, c.version), nullptr) << c.why;
  platform::setabsent("test.library");
  EXPECT_EQ(OpenLibrary("test.library", 1), nullptr) << "made absent";
  platform::setabsent("test.library", false);
  platform::failnth("OpenLibrary:test.library", 1);
  EXPECT_EQ(OpenLibrary("test.library", 1), nullptr) << "failed on purpose";
  Library* ok = OpenLibrary("test.library", 1);
  EXPECT_NE(ok, nullptr);
  CloseLibrary(ok);
  CloseLibrary(nullptr);
}

TEST_F(loader, NamesAreCaseInsensitiveInTheDrawer) {
  ASSERT_TRUE(install(TESTLIBRARY_FILE, "LIBS:Other/Test.Library"));
  // The file is found whatever the case of the drawer; its resident names the library.
  Library* a = OpenLibrary("other/test.library", 1);
  ASSERT_NE(a, nullptr);
  // Another spelling of a loaded library's file is the same library, not a second copy.
  Library* b = OpenLibrary("TEST.LIBRARY", 1);
  EXPECT_EQ(b, a);
  EXPECT_EQ(query(b, 1), 1u);
  CloseLibrary(b);
  CloseLibrary(a);
}

// A resident registered statically (no file) is initialised at the first open.
// No Open and Close of its own (exec counts the opens); its Expunge frees the base.
BPTR staticexpunge(Library* base) {
  Remove(&base->lib_Node);
  platform::freelibrary(base);
  return 0;
}
const LIBFUNC staticvectors[] = {nullptr, nullptr, reinterpret_cast<LIBFUNC>(staticexpunge), reinterpret_cast<LIBFUNC>(-1)};
Library* staticinit(BPTR, ExecBase*) {
  Library* lib = MakeLibrary(staticvectors, nullptr, nullptr, sizeof(Library), 0);
  lib->lib_Node.ln_Name = "static.library";
  lib->lib_Version = 7;
  AddLibrary(lib);
  return lib;
}
extern const Resident staticresident;
const Resident staticresident = {RTC_MATCHWORD, &staticresident, &staticresident + 1, 0, 7, NT_LIBRARY, 0,
                                 "static.library", "static.library 7.0", reinterpret_cast<APTR>(staticinit), 0,
                                 nullptr};

TEST_F(loader, StaticResident) {
  platform::addresident(&staticresident);
  Library* a = OpenLibrary("static.library", 7);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->lib_OpenCnt, 1);
  EXPECT_EQ(OpenLibrary("static.library", 8), nullptr);
  CloseLibrary(a);
  EXPECT_EQ(a->lib_OpenCnt, 0);
  platform::remresident(&staticresident);
}

TEST_F(loader, ExecReportsVersion50OrLater) {
  Library* exec = OpenLibrary("exec.library", 50);
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(exec, &SysBase->LibNode);
  EXPECT_GE(SysBase->LibNode.lib_Version, 50);
  CloseLibrary(exec);
}

}  // namespace

namespace {

struct fontbase {
  Library lib;
  int extra;
};

const bool fontregistered = [] {
  platform::addbuiltinlibrary("diskfont.library", 50, 3, sizeof(fontbase),
                              [](Library* base) { reinterpret_cast<fontbase*>(base)->extra = 99; });
  return true;
}();

class builtins : public platformtest {};

TEST_F(builtins, OpenByVersionAndShareOneBase) {
  struct ask {
    ULONG version;
    bool opens;
  };
  const ask cases[] = {{0, true}, {37, true}, {50, true}, {51, false}};
  for (const ask& c : cases) {
    Library* lib = OpenLibrary("diskfont.library", c.version);
    EXPECT_EQ(lib != nullptr, c.opens) << c.version;
    if (!lib) continue;
    EXPECT_EQ(lib->lib_Revision, 3);
    EXPECT_EQ(reinterpret_cast<fontbase*>(lib)->extra, 99);
    EXPECT_EQ(lib->lib_OpenCnt, 1);
    CloseLibrary(lib);
  }
  Library* a = OpenLibrary("diskfont.library", 37);
  Library* b = OpenLibrary("diskfont.library", 37);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->lib_OpenCnt, 2);
  EXPECT_EQ(RemLibrary(a), 0u);  // open: only marked
  EXPECT_NE(a->lib_Flags & LIBF_DELEXP, 0);
  CloseLibrary(a);
  CloseLibrary(b);  // the last close frees it; the next open makes a fresh base
  Library* c = OpenLibrary("diskfont.library", 37);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->lib_Flags & LIBF_DELEXP, 0);
  CloseLibrary(c);
}

class nodiskfont : public platformtest {
  platform::bootoptions options() override {
    auto o = platformtest::options();
    o.absent = {"diskfont.library"};
    return o;
  }
};

TEST_F(nodiskfont, AbsentForThisBootOnly) {
  EXPECT_EQ(OpenLibrary("diskfont.library", 37), nullptr);
  EXPECT_TRUE(platform::isabsent("diskfont.library"));
  platform::shutdown();
  ASSERT_TRUE(platform::boot(platformtest::options()));
  Library* lib = OpenLibrary("diskfont.library", 37);
  EXPECT_NE(lib, nullptr);
  CloseLibrary(lib);
}

}  // namespace

namespace {

Library* throwingopen(Library*, ULONG) { throw 42; }
BPTR throwingexpunge(Library* base) {
  Remove(&base->lib_Node);
  platform::freelibrary(base);
  return 0;
}
const LIBFUNC throwingvectors[] = {reinterpret_cast<LIBFUNC>(throwingopen), nullptr,
                                   reinterpret_cast<LIBFUNC>(throwingexpunge), reinterpret_cast<LIBFUNC>(-1)};
Library* throwinginit(BPTR, ExecBase*) {
  Library* lib = MakeLibrary(throwingvectors, nullptr, nullptr, sizeof(Library), 0);
  lib->lib_Node.ln_Name = "throwing.library";
  AddLibrary(lib);
  return lib;
}
extern const Resident throwingresident;
const Resident throwingresident = {RTC_MATCHWORD, &throwingresident, &throwingresident + 1, 0, 1, NT_LIBRARY, 0,
                                   "throwing.library", "throwing.library 1.0", reinterpret_cast<APTR>(throwinginit),
                                   0, nullptr};

class vectors : public platformtest {};

TEST_F(vectors, AnExceptionFromAVectorFailsTheOpenAndReleasesForbid) {
  platform::addresident(&throwingresident);
  EXPECT_EQ(OpenLibrary("throwing.library", 0), nullptr);
  Process* p = spawn("forbids", [] {
    Forbid();
    Permit();
    return LONG(0);
  });
  EXPECT_EQ(platform::waitprocess(p), 0);
  platform::remresident(&throwingresident);
}

}  // namespace
