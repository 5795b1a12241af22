// Kestrel.sbar as the host gets it: the file loaded through the platform loader.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <future>
#include <string>
#include <thread>

#include "../framefixture.h"

using namespace frametest;

namespace {

const std::string modulefile = std::string(KESTREL_BINARY_DIR) + "/libs/Kestrel.sbar";

class loaded : public booted {
 protected:
  platform::bootoptions options() override {
    platform::bootoptions o = booted::options();
    o.libsdir = std::string(KESTREL_BINARY_DIR) + "/libs";
    return o;
  }
};

APTR classquery(Library* base, LONG which) {
  auto fn = libvector<APTR (*)(Library*, LONG)>(base, LIBV_USER);
  return fn ? fn(base, which) : nullptr;
}

TEST(ModuleFile, ExportsOnlyTheResidentTag) {
  void* handle = dlopen(modulefile.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto* r = static_cast<const Resident*>(dlsym(handle, RESIDENT_SYMBOL));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->rt_MatchWord, RTC_MATCHWORD);
  EXPECT_EQ(r->rt_MatchTag, r);
  EXPECT_EQ(r->rt_EndSkip, r + 1);
  EXPECT_EQ(r->rt_Flags, RTF_EXTENDED | RTF_PPC);
  EXPECT_EQ(r->rt_Version, 1);
  EXPECT_EQ(r->rt_Type, NT_LIBRARY);
  EXPECT_STREQ(r->rt_Name, "Kestrel.sbar");
  EXPECT_STREQ(r->rt_IdString, "$VER: Kestrel.sbar 1.662 (14.03.21)");
  EXPECT_EQ(r->rt_Revision, 662);
  for (const char* hidden : {"libinit", "libopen", "mccquery", "moduletags", "kestrelresident", "_Z7libinitmP8ExecBase"})
    EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden;
  dlclose(handle);
}

using loader = loaded;

TEST_F(loader, HostOpensTheFileAndQueriesItsClass) {
  Library* base = OpenLibrary("Kestrel.sbar", 1);
  ASSERT_NE(base, nullptr);
  // The vectors are the file's code, not the copy of the frame linked into this test.
  EXPECT_NE(base->lib_Vectors[LIBV_OPEN], reinterpret_cast<LIBFUNC>(&libopen));
  auto* cls = static_cast<MUI_CustomClass*>(classquery(base, 0));
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->mcc_Class->cl_ID, "Kestrel.sbar");
  EXPECT_EQ(classquery(base, 1), nullptr);

  IPTR revision = 0;
  EXPECT_TRUE(libvector<LibQueryFn>(base, LIBV_QUERY)(base, 0x81001008, &revision));
  EXPECT_EQ(revision, 662u);

  // A second task gets its own opening from the same file.
  std::promise<APTR> theirs;
  std::thread([&] {
    Library* b = OpenLibrary("Kestrel.sbar", 1);
    theirs.set_value(b ? classquery(b, 0) : nullptr);
    CloseLibrary(b);
  }).join();
  APTR other = theirs.get_future().get();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, cls);

  Library* pub = &reinterpret_cast<openerbase*>(base)->pub->lib;
  EXPECT_EQ(RemLibrary(pub), 0u);  // open: deferred
  CloseLibrary(base);               // the last close expunges: the file is unloaded
  EXPECT_EQ(subclassesmade(), 0u);
  // Loaded again on the next open.
  Library* again = OpenLibrary("Kestrel.sbar", 1);
  ASSERT_NE(again, nullptr);
  pub = &reinterpret_cast<openerbase*>(again)->pub->lib;
  CloseLibrary(again);
  EXPECT_NE(RemLibrary(pub), 0u);  // nothing open: gone, with the file's segment list
}

}  // namespace
