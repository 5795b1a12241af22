#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "frame/frame.h"
#include "frame/library.h"
#include "frame/ports.h"
#include "frame/process.h"
#include "frame/runtime.h"
#include "frame/startup.h"
#include "framefixture.h"
#include "platform/intuition/intuition.h"
#include "platform/exec/faults.h"

using namespace frametest;

namespace {

using library = opened;

APTR query(Library* base, LONG which) {
  auto fn = libvector<APTR (*)(Library*, LONG)>(base, LIBV_USER);
  return fn ? fn(base, which) : nullptr;
}

TEST_F(library, OpensFromOneTaskShareOneBaseUntilTheLastClose) {
  Library* a = open();
  ASSERT_NE(a, nullptr);
  Library* b = open();
  EXPECT_EQ(a, b);
  EXPECT_EQ(opener(a)->opencount, 2u);
  APTR cls = query(a, 0);
  ASSERT_NE(cls, nullptr);
  const ULONG made = subclassesmade();
  EXPECT_EQ(made, CLASSESONMUI);

  CloseLibrary(b);  // the first close keeps the opening
  EXPECT_EQ(query(a, 0), cls);
  EXPECT_EQ(subclassesmade(), made);
  CloseLibrary(a);  // the last one runs the cleanup
  EXPECT_EQ(subclassesmade(), 0u);
}

TEST_F(library, TwoTasksGetTheirOwnBasesBlocksAndClasses) {
  Library* mine = open();
  ASSERT_NE(mine, nullptr);
  std::promise<Library*> opened;
  std::promise<void> closenow;
  std::promise<void> closed;
  std::thread other([&] {
    Library* theirs = open();
    opened.set_value(theirs);
    closenow.get_future().wait();
    CloseLibrary(theirs);
    closed.set_value();
  });
  Library* theirs = opened.get_future().get();
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_NE(opener(theirs)->global, opener(mine)->global);
  EXPECT_NE(opener(theirs)->lib.lib_Vectors, opener(mine)->lib.lib_Vectors);
  EXPECT_NE(query(theirs, 0), query(mine, 0));
  EXPECT_EQ(opener(theirs)->pub, opener(mine)->pub);
  EXPECT_EQ(opener(mine)->pub->lib.lib_OpenCnt, 2);

  closenow.set_value();
  closed.get_future().wait();
  other.join();
  // The other task's close left this opening working.
  EXPECT_NE(query(mine, 0), nullptr);
  EXPECT_EQ(subclassesmade(), CLASSESONMUI);
  CloseLibrary(mine);
  EXPECT_EQ(subclassesmade(), 0u);
}

TEST_F(library, ClassQueryAnswersOnlySelectorZero) {
  Library* base = open();
  ASSERT_NE(base, nullptr);
  auto* cls = static_cast<MUI_CustomClass*>(query(base, 0));
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->mcc_Class->cl_ID, "Kestrel.sbar");
  EXPECT_EQ(cls->mcc_Module, base);  // tied to the opening's base
  for (LONG which : {1, 2, -1, 0x7FFFFFFF}) EXPECT_EQ(query(base, which), nullptr) << which;
  // Through the public base the query finds the caller's own opening.
  EXPECT_EQ(query(&opener(base)->pub->lib, 0), cls);
  CloseLibrary(base);
}

TEST_F(library, ModuleInformationQuery) {
  Library* base = open();
  ASSERT_NE(base, nullptr);
  Library* pub = &opener(base)->pub->lib;
  auto q = libvector<LibQueryFn>(base, LIBV_QUERY);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(pub->lib_Flags & LIBF_QUERY);

  const struct {
    ULONG tag;
    IPTR number;
    const char* text;
  } cases[] = {
      {0x8100100A, 1, nullptr},   {0x81001007, 1, nullptr},   {0x81001008, 662, nullptr},
      {0x8100100D, 2, nullptr},   {0x8100100E, 4, nullptr},   {0x8100100F, 161, nullptr},
      {0x81001000, 0, "Kestrel.sbar"},
      {0x81001001, 0, "Kestrel.sbar 1.662 (14.03.21) (c) Kestrel developers"},
      {0x81001004, 0, "Kestrel developers"},
      {0x81001002, 0, "Kestrel grabs Everything!"},
  };
  for (Library* on : {base, pub}) {
    for (const auto& c : cases) {
      IPTR v = 0;
      EXPECT_TRUE(q(on, c.tag, &v)) << std::hex << c.tag;
      if (c.text)
        EXPECT_STREQ(reinterpret_cast<const char*>(v), c.text);
      else
        EXPECT_EQ(v, c.number) << std::hex << c.tag;
    }
    IPTR untouched = 0xDEADBEEF;
    EXPECT_FALSE(q(on, 0x81001003, &untouched));
    EXPECT_FALSE(q(on, TAG_DONE, &untouched));
    EXPECT_EQ(untouched, 0xDEADBEEFu);
  }
  CloseLibrary(base);
}

TEST_F(library, ExpungeWhileOpenOnlyDefers) {
  // Without an expunge the library stays on the system list after its last close: with the
  // resident withdrawn, a new open still finds it.
  Library* base = open();
  ASSERT_NE(base, nullptr);
  CloseLibrary(base);
  platform::remresident(&kestrelresident);
  base = open();
  ASSERT_NE(base, nullptr);

  Library* pub = &opener(base)->pub->lib;
  EXPECT_EQ(RemLibrary(pub), 0u);
  EXPECT_TRUE(pub->lib_Flags & LIBF_DELEXP);
  EXPECT_NE(query(base, 0), nullptr);  // still working
  CloseLibrary(base);                  // the last close carries out the expunge
  EXPECT_EQ(open(), nullptr);          // gone from the system, and no resident to make it again
}

TEST_F(library, InitialiserRefusesOldExec) {
  ExecBase old{};
  old.LibNode.lib_Version = 49;
  EXPECT_EQ(libinit(0, &old), nullptr);
}

TEST_F(library, MissingDiskfontShowsTheRequesterOnceAndFails) {
  platform::setabsent("diskfont.library");
  EXPECT_EQ(open(), nullptr);
  auto shown = platform::requesters();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Kestrel.sbar");
  EXPECT_EQ(shown[0].text, "Could not open diskfont.library v37");
  EXPECT_EQ(shown[0].gadgets, "OK");
  EXPECT_EQ(subclassesmade(), 0u);
}

TEST_F(library, OptionalLibrariesMayBeMissing) {
  for (const char* name : {"openurl.library", "rexxsyslib.library", "commodities.library"})
    platform::setabsent(name);
  Library* base = open();
  ASSERT_NE(base, nullptr);
  globalblock* g = opener(base)->global;
  EXPECT_EQ(g->OpenURLBase, nullptr);
  EXPECT_EQ(g->RexxSysBase, nullptr);
  EXPECT_EQ(g->CxBase, nullptr);
  EXPECT_NE(g->DiskfontBase, nullptr);
  EXPECT_STREQ(g->delaynames[0], "Immediate");
  EXPECT_STREQ(g->delaynames[10], "60 Seconds");
  // The opening reports MUI's version numbers.
  EXPECT_EQ(base->lib_Version, g->MUIMasterBase->lib_Version);
  CloseLibrary(base);
}

TEST_F(library, FailuresHalfWayCleanUpOnlyWhatWasMade) {
  // The n-th class creation fails: n-1 classes were made and must go again, with no requester.
  for (int n = 1; n <= 11; n++) {
    platform::clearserial();
    platform::failnth("MUI_CreateCustomClass", uint64_t(n));
    EXPECT_EQ(open(), nullptr) << n;
    platform::clearfaults();
    EXPECT_EQ(subclassesmade(), 0u) << n;
    EXPECT_TRUE(platform::seriallines().empty()) << n;
  }
  // A frame library or muimaster missing fails quietly as well.
  for (const char* name : {"dos.library", "intuition.library", "graphics.library", "mathieeedoubbas.library",
                           "mathieeedoubtrans.library", "muimaster.library"}) {
    platform::setabsent(name);
    EXPECT_EQ(open(), nullptr) << name;
    platform::setabsent(name, false);
    EXPECT_EQ(subclassesmade(), 0u) << name;
  }
  EXPECT_TRUE(platform::seriallines().empty());
  EXPECT_TRUE(platform::requesters().empty());
  // After all that the library opens normally.
  Library* base = open();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(opener(base)->pub->lib.lib_OpenCnt, 1);
  CloseLibrary(base);
}

// A process started from the opening keeps it alive past the task's last close.
LONG waitforgo(APTR data) {
  auto* go = static_cast<std::atomic<int>*>(data);
  go->store(1);
  Wait(SIGBREAKF_CTRL_F);
  // The opening's services still work here after the close.
  APTR p = rtalloc(64);
  rtfree(p);
  return currentglobal() ? 7 : 0;
}

TEST_F(library, OpeningOutlivesItsProcesses) {
  Library* base = open();
  ASSERT_NE(base, nullptr);
  globalblock* g = opener(base)->global;
  std::atomic<int> running{0};
  Process* p = guarded(g, static_cast<Process*>(nullptr), [&] {
    const TagItem tags[] = {{NP_Name, IPTR("Kestrel test process")}, {TAG_DONE, 0}};
    return startopeningprocess(waitforgo, &running, tags);
  });
  ASSERT_NE(p, nullptr);
  while (!running.load()) std::this_thread::yield();

  CloseLibrary(base);
  EXPECT_EQ(subclassesmade(), CLASSESONMUI);  // not yet: the process still runs in the opening
  Signal(&p->pr_Task, SIGBREAKF_CTRL_F);
  EXPECT_EQ(platform::waitprocess(p), 7);
  EXPECT_EQ(subclassesmade(), 0u);  // the last one out ended the opening
  // The task opens afresh.
  Library* again = open();
  ASSERT_NE(again, nullptr);
  CloseLibrary(again);
}

TEST_F(library, NoProcessStartsOnAClosedOpening) {
  Library* base = open();
  ASSERT_NE(base, nullptr);
  globalblock* g = opener(base)->global;
  std::atomic<int> running{0};
  platform::failnth("CreateNewProc", 1);
  Process* p = guarded(g, static_cast<Process*>(nullptr), [&] { return startopeningprocess(waitforgo, &running, nullptr); });
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(g->holds.load(), 0);  // the failed start left nothing held
  CloseLibrary(base);
  EXPECT_EQ(subclassesmade(), 0u);
}

}  // namespace

namespace {

IPTR passon(IClass* cl, Object* obj, Msg msg) { return DoSuperMethodA(cl, obj, msg); }

TEST_F(library, ClassesCarryTheirOpening) {
  Library* base = open();
  ASSERT_NE(base, nullptr);
  globalblock* g = opener(base)->global;
  auto* cls = static_cast<MUI_CustomClass*>(query(base, 0));
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(classglobal(cls->mcc_Class), g);
  EXPECT_EQ(classglobal(g->colouradjustclass->mcc_Class), g);
  // Objects of the button class can be made and disposed while its real behaviour is pending.
  Object* obj = NewObjectA(cls->mcc_Class, nullptr, nullptr);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(OCLASS(obj), cls->mcc_Class);
  DisposeObject(obj);
  // A subclass made by another part of the module on one of the frame's classes.
  MUI_CustomClass* sub = guarded(g, static_cast<MUI_CustomClass*>(nullptr),
                                 [&] { return newcustomclass(nullptr, g->positionclass, 8, passon); });
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(classglobal(sub->mcc_Class), g);
  EXPECT_TRUE(MUI_DeleteCustomClass(sub));
  CloseLibrary(base);
}

TEST_F(library, NamedPortsAreFoundUntilDeleted) {
  BYTE bit = AllocSignal(-1);
  ASSERT_GE(bit, 0);
  char name[] = "KESTREL_TEST_PORT";
  MsgPort* port = createport(bit, name);
  ASSERT_NE(port, nullptr);
  name[0] = 'X';  // the port keeps a copy of its name
  EXPECT_EQ(FindPort("KESTREL_TEST_PORT"), port);
  EXPECT_EQ(port->mp_SigBit, bit);
  deleteport(port);
  EXPECT_EQ(FindPort("KESTREL_TEST_PORT"), nullptr);
  EXPECT_EQ(AllocSignal(bit), -1);  // the bit stays the caller's
  MsgPort* anonymous = createport(bit, nullptr);
  ASSERT_NE(anonymous, nullptr);
  EXPECT_EQ(anonymous->mp_Node.ln_Name, nullptr);
  deleteport(anonymous);
  deleteport(nullptr);
  platform::failnth("AllocVec", 2);  // the name copy
  EXPECT_EQ(createport(bit, "KESTREL_TEST_PORT"), nullptr);
  EXPECT_EQ(FindPort("KESTREL_TEST_PORT"), nullptr);
  FreeSignal(bit);
}

}  // namespace
