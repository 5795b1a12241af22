// The test fixture of the platform: every test gets a fresh platform instance.
//
//   class mytest : public platformtest {};          // autoadvance clock, temporary root
//   TEST_F(mytest, Something) { ... serial() ... }
//
//   class nodiskfont : public platformtest {
//     platform::bootoptions options() override { auto o = platformtest::options(); o.absent = {"diskfont.library"}; return o; }
//   };
//
// SetUp boots (the test's thread becomes a task), TearDown shuts down and fails the test when
// a process it started is still running. spawn() starts a process from a lambda. The clock runs in autoadvance mode unless options()
// says otherwise, so waits of any length take no real time and run the same way every time.
// The serial debug output is captured from boot on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/exec/serial.h"
#include "platform/timer/clock.h"

class platformtest : public ::testing::Test {
 protected:
  // How the instance boots; override and adjust the base's result.
  virtual platform::bootoptions options() {
    platform::bootoptions o;
    o.clock = platform::clockmode::autoadvance;
    o.walltime = (int64_t(17000) * 86400 + 12 * 3600) * 1000000;  // a fixed wall time: 2024-07-18 12:00
    return o;
  }

  void SetUp() override { ASSERT_TRUE(platform::boot(options())) << "the platform did not boot"; }

  void TearDown() override {
    int left = platform::runningprocesses();
    platform::shutdown();  // stops what is left (Ctrl-C) before the bodies go
    bodies.clear();
    EXPECT_EQ(left, 0) << "processes were still running at the end of the test";
  }

  // The serial debug output since boot (or the last clearserial()).
  std::string serial() const { return platform::serialtext(); }
  std::vector<std::string> seriallines() const { return platform::seriallines(); }
  void clearserial() { platform::clearserial(); }

  // The host path of a system path ("LIBS:", "SYS:Data"); "" when it names nothing.
  std::string hostpath(const std::string& path) const {
    platform::resolvedpath r = platform::resolve(path.c_str());
    return r.ok ? r.host : "";
  }

  // Copies a host file into the system root under a system path ("LIBS:test.library").
  bool install(const std::string& hostfile, const std::string& path) {
    std::string host = hostpath(path);
    if (host.empty() || !makeparent(host)) return false;
    std::error_code ec;
    std::filesystem::copy_file(hostfile, host, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  }

  // Writes a file in the system root; drawers are made as needed.
  bool writefile(const std::string& path, const std::string& contents) {
    std::string host = hostpath(path);
    if (host.empty() || !makeparent(host)) return false;
    std::ofstream f(host, std::ios::binary);
    f << contents;
    return bool(f);
  }

  void absent(const char* name) { platform::setabsent(name); }

  // Starts a process running body (its result is the exit code); NULL when it cannot start.
  // Join it with platform::waitprocess(); TearDown fails the test when one is still running.
  Process* spawn(const char* name, std::function<LONG()> body, LONG priority = 0) {
    bodies.push_back(std::make_unique<std::function<LONG()>>(std::move(body)));
    return CreateNewProcTags(NP_Entry, IPTR(&runbody), NP_Name, IPTR(name), NP_Priority, IPTR(priority), NP_Arg1,
                             IPTR(bodies.back().get()), TAG_DONE);
  }

 private:
  std::vector<std::unique_ptr<std::function<LONG()>>> bodies;
  static LONG runbody(APTR body, APTR) { return (*static_cast<std::function<LONG()>*>(body))(); }
  static bool makeparent(const std::string& host) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    return !ec;
  }
};
