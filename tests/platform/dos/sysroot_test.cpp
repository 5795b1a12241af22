/*
 * Checks the mapping from volume paths to host paths and back, in a fresh root folder that the
 * fixture boots before each test and deletes after it. A test lays out host files below root, then
 * compares what resolve reports: the host path, the name in its stored spelling, whether the
 * target exists, or an error. Volumes come from the boot itself, from a volumes.map that must be
 * written before the boot, or from setvolume afterwards.
 */
#include <sys/stat.h>

#include <thread>

#include "platform/dos/doserrors.h"
#include "tempsysroot.h"

using namespace platform;

using SysRoot = tempsysroot;

TEST_F(SysRoot, EveryVolumeIsAFolderBelowTheRoot) {
  for (const char* v : {"SYS", "RAM", "MOSSYS", "ENV", "ENVARC", "LIBS", "CLIPS", "T", "C"}) {
    EXPECT_TRUE(hostexists(v)) << v;
    EXPECT_EQ(hostpath((std::string(v) + ":").c_str()), root + "/" + v);
  }
  EXPECT_TRUE(hostexists("SYS/Data/Screenbar/Kestrel"));
  EXPECT_EQ(hostpath("LIBS:Kestrel.sbar"), root + "/LIBS/Kestrel.sbar");
  EXPECT_EQ(hostpath("NIL:"), "/dev/null");
  EXPECT_TRUE(resolve("nil:").nil);
}

TEST_F(SysRoot, NamesAreCaseInsensitiveAndCasePreserving) {
  hostfile("SYS/Data/Skins/WindowShadowTL.png");
  struct {
    const char* path;
    const char* host;  // below the root
    const char* name;
    bool exists;
  } cases[] = {
      {"SYS:Data/Skins/WindowShadowTL.png", "SYS/Data/Skins/WindowShadowTL.png", "SYS:Data/Skins/WindowShadowTL.png", true},
      {"sys:data/skins/WINDOWSHADOWTL.PNG", "SYS/Data/Skins/WindowShadowTL.png", "SYS:Data/Skins/WindowShadowTL.png", true},
      {"Sys:DATA/New/Deeper.TXT", "SYS/Data/New/Deeper.TXT", "SYS:Data/New/Deeper.TXT", false},
      {"SYS:Data/Skins//x", "SYS/Data/x", "SYS:Data/x", false},
      {"SYS:Data/Skins/", "SYS/Data/Skins", "SYS:Data/Skins", true},
      {"PROGDIR:Configs", "SYS/Data/Screenbar/Kestrel/Configs", "SYS:Data/Screenbar/Kestrel/Configs", false},
      {"PROGDIR:/", "SYS/Data/Screenbar", "SYS:Data/Screenbar", true},
  };
  // DATA folds to the existing Data, but from New on nothing exists, so the caller's spelling
  // stays and ok is still true. An empty component climbs one level: Skins//x leaves Skins and
  // gives SYS:Data/x, while a single trailing slash only ends the name.
  for (auto& c : cases) {
    resolvedpath r = resolve(c.path);
    ASSERT_TRUE(r.ok) << c.path;
    EXPECT_EQ(r.host, root + "/" + c.host) << c.path;
    EXPECT_EQ(r.name, c.name) << c.path;
    EXPECT_EQ(r.exists, c.exists) << c.path;
  }
}

TEST_F(SysRoot, ExactMatchWinsOverAFoldedOne) {
  // Needs a host file system that keeps the three spellings apart.
  hostfile("RAM/abc");
  hostfile("RAM/ABC");
  hostfile("RAM/Abc");
  EXPECT_EQ(resolve("RAM:Abc").name, "RAM:Abc");
  EXPECT_EQ(resolve("RAM:aBC").name, "RAM:ABC");  // the first in byte order
}

TEST_F(SysRoot, BadPathsFailWithAnError) {
  // Climbing past a volume's root fails: in a///b the first slash ends a, the second climbs back
  // to the root and the third goes above it. The host's own . and .. are refused as components.
  struct {
    const char* path;
    LONG error;
  } cases[] = {
      {nullptr, ERROR_OBJECT_NOT_FOUND},
      {"NOWHERE:x", ERROR_DEVICE_NOT_MOUNTED},
      {"SYS:a:b", ERROR_INVALID_COMPONENT_NAME},
      {"SYS:/", ERROR_OBJECT_NOT_FOUND},
      {"SYS:a//../x", ERROR_INVALID_COMPONENT_NAME},
      {"SYS:..", ERROR_INVALID_COMPONENT_NAME},
      {"RAM:./x", ERROR_INVALID_COMPONENT_NAME},
      {"SYS:a///b", ERROR_OBJECT_NOT_FOUND},
  };
  for (auto& c : cases) {
    resolvedpath r = resolve(c.path);
    EXPECT_FALSE(r.ok) << (c.path ? c.path : "NULL");
    EXPECT_EQ(r.error, c.error) << (c.path ? c.path : "NULL");
  }
  EXPECT_EQ(hostpath("NOWHERE:x"), "");
}

TEST_F(SysRoot, RelativePathsFollowTheThreadsCurrentDirectory) {
  hostdir("RAM/Work/Sub");
  EXPECT_EQ(resolve("x").name, "SYS:x");
  setcurrentdir("RAM:Work");
  EXPECT_EQ(resolve("sub/y").name, "RAM:Work/Sub/y");
  EXPECT_EQ(resolve("/y").name, "RAM:y");
  EXPECT_EQ(resolve(":y").name, "RAM:y");
  EXPECT_EQ(resolve("").name, "RAM:Work");
  std::string other;
  // The current directory belongs to the thread, so a new one starts at SYS: although this one is
  // in RAM:Work.
  std::thread([&] { other = resolve("x").name; }).join();
  EXPECT_EQ(other, "SYS:x");
}

TEST_F(SysRoot, ReverseMappingFindsTheVolume) {
  EXPECT_EQ(systempath(root + "/RAM/a/b"), "RAM:a/b");
  EXPECT_EQ(systempath(root + "/SYS"), "SYS:");
  EXPECT_EQ(systempath("/etc/passwd"), "");
  EXPECT_TRUE(isvolumepath("ram:x"));
  EXPECT_TRUE(isvolumepath("NIL:"));
  EXPECT_FALSE(isvolumepath("http://x"));
  EXPECT_FALSE(isvolumepath("a/b:c"));
  EXPECT_FALSE(isvolumepath(":x"));
}

class SysRootMap : public tempsysroot {
  void writemap() override {
    hostdir("elsewhere");
    // The base SetUp calls this between making root and booting. A target may be a volume path, an
    // absolute host path or a name relative to root; the colon after WORK and the spaces around =
    // are optional. The temporary stream closes at the end of the statement, so the boot finds the
    // whole text.
    std::ofstream(root + "/volumes.map") << "# our layout\nLIBS = SYS:Libs\nWORK: = " << root
                                          << "/elsewhere\nRAM=ramdisk\n";
  }
};

TEST_F(SysRootMap, TheMapFileOverridesAndAdds) {
  EXPECT_EQ(hostpath("LIBS:Kestrel.sbar"), root + "/SYS/Libs/Kestrel.sbar");
  EXPECT_EQ(resolve("LIBS:Kestrel.sbar").name, "SYS:Libs/Kestrel.sbar");
  EXPECT_EQ(hostpath("work:f"), root + "/elsewhere/f");
  EXPECT_EQ(hostpath("RAM:f"), root + "/ramdisk/f");
  EXPECT_TRUE(hostexists("ramdisk"));
}

// Works without the fixture, whose SetUp insists on a successful boot.
TEST(SysRootBoot, ABadMapRefusesTheBoot) {
  // A line that does not parse, and a FIFO in the map's place (read, it would hang the boot).
  for (bool fifo : {false, true}) {
    char tmpl[] = "/tmp/kestrel-dos-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    if (fifo) ASSERT_EQ(mkfifo((root + "/volumes.map").c_str(), 0666), 0);
    else std::ofstream(root + "/volumes.map") << "SYS /somewhere\n";
    EXPECT_FALSE(bootsysroot(root)) << fifo;
    EXPECT_FALSE(sysrootbooted());
    EXPECT_FALSE(resolve("SYS:").ok);
    std::filesystem::remove_all(root);
  }
}

TEST_F(SysRoot, VolumesCanBeAddedAndAssignsCannotLoop) {
  EXPECT_TRUE(setvolume("Work:", "work"));
  EXPECT_TRUE(hostexists("work"));
  EXPECT_EQ(hostpath("WORK:x"), root + "/work/x");
  EXPECT_TRUE(setvolume("Pics", "Work:Pictures"));
  EXPECT_EQ(resolve("pics:a.png").name, "Work:Pictures/a.png");
  // An assign to itself is accepted here; the loop shows only when resolve follows it.
  EXPECT_TRUE(setvolume("LOOP", "LOOP:x"));
  EXPECT_EQ(resolve("LOOP:y").error, ERROR_TOO_MANY_LEVELS);
  EXPECT_FALSE(setvolume("NIL", "x"));
  EXPECT_FALSE(setvolume("a/b", "x"));
  EXPECT_TRUE(removevolume("pics"));
  EXPECT_EQ(resolve("Pics:a").error, ERROR_DEVICE_NOT_MOUNTED);
  EXPECT_FALSE(removevolume("pics"));
}
