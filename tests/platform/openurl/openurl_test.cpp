// openurl.library: what is recorded and what may reach the host's opener.
#include "platform/openurl/openurl.h"

#include <gtest/gtest.h>

#include "tests/support/platformtest.h"

namespace {

class openurl : public platformtest {};

TEST_F(openurl, WebAddressesOnly) {
  struct row {
    const char* url;
    bool ok;
  } rows[] = {
      {"https://kestrel.example/", true},  {"HTTP://a.example/x?y=1&z=2#f", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
      {"https://", false},                 {"https://a b", false},
      {"https://a\n--help", false},        {"-https://a", false},
      {"https://a.example/\x7f", false},   {"ftp://a.example/", false},
  };
  for (const row& r : rows) EXPECT_EQ(URL_OpenA(r.url, nullptr), r.ok ? TRUE : FALSE) << r.url;
  // The scheme and characters are acceptable here, so the refusal must come from the length: 8 +
  // 5000 = 5008 characters.
  EXPECT_EQ(URL_OpenA(std::string(5000, 'h').insert(0, "https://").c_str(), nullptr), FALSE);
  EXPECT_EQ(URL_OpenA(nullptr, nullptr), FALSE);
  auto urls = platform::openedurls();
  // Refused addresses are recorded as well: ten rows and the overlong one make eleven entries,
  // while the NULL call adds none.
  ASSERT_EQ(urls.size(), std::size(rows) + 1);
  EXPECT_EQ(urls[0], "https://kestrel.example/");
}

TEST_F(openurl, LibraryCanBeAbsent) {
  // Opened once beforehand, so that the NULL after absent() is known to come from that call and
  // not from a library that never opens.
  Library* lib = OpenLibrary("openurl.library", 0);
  ASSERT_NE(lib, nullptr);
  CloseLibrary(lib);
  absent("openurl.library");
  EXPECT_EQ(OpenLibrary("openurl.library", 0), nullptr);
}

}  // namespace
