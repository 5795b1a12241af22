// A module opening with a grab job of the bar's defaults, a fixed time stamp and helpers for
// the save drawer, shared by the save step's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "grab/grab.h"
#include "grab/grabtime.h"
#include "platform/dos/dos.h"
#include "platform/dos/sysroot.h"
#include "platform/utility/utility.h"
#include "tests/frame/framefixture.h"

namespace savetest {

// 14 March 2021, 09:05:30.
inline QUAD fixedseconds() {
  ClockData cd{30, 5, 9, 14, 3, 2021, 0};
  return Date2Amiga(&cd);
}

inline std::string hostof(const std::string& path) {
  platform::resolvedpath r = platform::resolve(path.c_str());
  return r.ok ? r.host : "";
}

class savefixture : public frametest::opened {
 protected:
  // Waits of any length pass at once, so the processes of a test can wait for each other.
  platform::bootoptions options() override {
    auto o = opened::options();
    o.clock = platform::clockmode::autoadvance;
    return o;
  }
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    g = frametest::opener(base)->global;
    initgrabjob(&job);
    grabjobcopytext(job.typename_, "Window");
    grabjobcopytext(job.localtypename, "Window");
    grabjobcopytext(job.filename, "%tGrab_%D_%n.%x");
    job.format = 0;
    job.pngcompression = 6;
    job.jpegquality = 90;
    job.sequence = 1;
    grabtimetexts(fixedseconds(), &times);
    std::filesystem::create_directories(std::filesystem::path(hostof("RAM:")) / "Grabs");
  }
  void TearDown() override {
    if (base) CloseLibrary(base);
    opened::TearDown();
  }
  template <typename Fn>
  auto incontext(Fn fn) {
    using R = decltype(fn());
    if constexpr (std::is_void_v<R>) {
      guarded(g, 0, [&] {
        fn();
        return 0;
      });
    } else {
      return guarded(g, R{}, fn);
    }
  }
  static void touch(const std::string& path, const std::string& contents = "x") {
    std::ofstream(hostof(path), std::ios::binary) << contents;
  }
  static bool hostexists(const std::string& path) { return std::filesystem::exists(hostof(path)); }
  static std::string readfile(const std::string& path) {
    std::ifstream f(hostof(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  Library* base = nullptr;
  globalblock* g = nullptr;
  grabjob job{};
  grabtimes times{};
};

}  // namespace savetest
