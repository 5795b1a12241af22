// A system root in a fresh temporary folder, removed again at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/sysroot.h"

class tempsysroot : public ::testing::Test {
 protected:
  std::string root;

  void SetUp() override {
    char tmpl[] = "/tmp/kestrel-dos-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    writemap();
    ASSERT_TRUE(platform::bootsysroot(root));
  }
  void TearDown() override {
    platform::shutdownsysroot();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // A test may write a volumes.map before boot by overriding this.
  virtual void writemap() {}

  // Makes a host file below the root with the given text.
  void hostfile(const std::string& rel, const std::string& text = "") {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  void hostdir(const std::string& rel) { std::filesystem::create_directories(std::filesystem::path(root) / rel); }
  bool hostexists(const std::string& rel) { return std::filesystem::exists(std::filesystem::path(root) / rel); }
  std::string hostread(const std::string& rel) {
    std::ifstream in(std::filesystem::path(root) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};
