// Kestrel.sbar as the host gets it: the file loaded through the platform loader.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <iterator>
#include <vector>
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

#if defined(__x86_64__) || defined(__aarch64__)
TEST(ModuleFile, StartedAsAProgramItEndsWithMinusOne) {
  pid_t pid = 0;
  char* const argv[] = {const_cast<char*>(modulefile.c_str()), nullptr};

  ASSERT_EQ(posix_spawn(&pid, modulefile.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);  // -1 as an exit status
}
#endif

// The module keeps its state in the global block of each opening: besides what the toolchain
// puts there, the file has no writable data and one thread-local, the context pointer.
TEST(ModuleFile, HasNoMutableGlobalsButTheContextPointer) {
  std::ifstream in(modulefile, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(file.size(), sizeof(Elf64_Ehdr));
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(file.data());
  ASSERT_EQ(eh->e_ident[EI_CLASS], ELFCLASS64);
  ASSERT_LE(eh->e_shoff + uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr), file.size());
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(file.data() + eh->e_shoff);
  const char* shnames = file.data() + sh[eh->e_shstrndx].sh_offset;
  const Elf64_Shdr* symtab = nullptr;
  for (int i = 0; i < eh->e_shnum; i++)
    if (sh[i].sh_type == SHT_SYMTAB) symtab = &sh[i];
  if (!symtab) GTEST_SKIP() << "the module is stripped";
  const char* names = file.data() + sh[symtab->sh_link].sh_offset;
  const auto* syms = reinterpret_cast<const Elf64_Sym*>(file.data() + symtab->sh_offset);
  size_t count = symtab->sh_size / sizeof(Elf64_Sym);

  auto toolchain = [](const std::string& n) {
    for (const char* prefix : {"DW.ref.", "__odr_asan", "__asan", "__ubsan", "__cpu_model", "__cpu_features", "completed.", "__TMC_END__", "__dso_handle"})
      if (n.rfind(prefix, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> writable, threadlocal;
  for (size_t i = 0; i < count; i++) {
    const Elf64_Sym& sym = syms[i];
    if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= eh->e_shnum) continue;
    std::string section = shnames + sh[sym.st_shndx].sh_name;
    std::string name = names + sym.st_name;
    if (ELF64_ST_TYPE(sym.st_info) == STT_TLS) {
      threadlocal.push_back(name);
    } else if ((section == ".data" || section == ".bss") && ELF64_ST_TYPE(sym.st_info) == STT_OBJECT && !toolchain(name)) {
      writable.push_back(name);
    }
  }
  EXPECT_TRUE(writable.empty()) << "mutable globals: " << ::testing::PrintToString(writable);
  ASSERT_EQ(threadlocal.size(), 1u) << ::testing::PrintToString(threadlocal);
  EXPECT_NE(threadlocal[0].find("context"), std::string::npos);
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
