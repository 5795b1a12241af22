// A system root for the fuzz targets that read files: booted once in a fresh temporary folder
// and removed when the program ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/sysroot.h"

inline const std::string& fuzzroot() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/kestrel-fuzz-XXXXXX";
    if (!mkdtemp(tmpl) || !platform::bootsysroot(tmpl)) std::abort();
    std::atexit([] {
      std::string r = platform::sysrootfolder();
      platform::shutdownsysroot();
      std::error_code ec;
      if (!r.empty()) std::filesystem::remove_all(r, ec);
    });
    return std::string(tmpl);
  }();
  return root;
}
