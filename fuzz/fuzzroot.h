// System roots for the fuzz targets that read files: a fresh folder in memory (/dev/shm when
// there is one: files rewritten a million times cost nothing there), removed when the program
// ends. fuzzroot() boots the system root alone; fuzzplatform() boots the whole platform on it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/sysroot.h"
#include "platform/exec/boot.h"

inline std::string fuzzfolder() {
  static const std::string folder = [] {
    std::error_code ec;
    std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/kestrel-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    static std::string removed = tmpl;
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(removed, e);
    });
    return tmpl;
  }();
  return folder;
}

inline const std::string& fuzzroot() {
  static const std::string root = [] {
    if (!platform::bootsysroot(fuzzfolder())) std::abort();
    return fuzzfolder();
  }();
  return root;
}

inline void fuzzplatform() {
  static const bool up = [] {
    platform::bootoptions o;
    o.root = fuzzfolder();
    o.clock = platform::clockmode::autoadvance;
    return platform::boot(o);
  }();
  if (!up) std::abort();
}
