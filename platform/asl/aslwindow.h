// asl.library's requester windows (internal): a file/drawer requester and a font requester built
// from MUI objects, run modally on the caller's task until the user answers.
#pragma once

#include <string>

#include "platform/asl/asl.h"

namespace asl {

struct filequery {
  std::string title, drawer, file, pattern;
  bool save = false, drawersonly = false;
};
// TRUE when the user accepted; q.drawer and q.file hold the answer (file "" for drawers only).
bool runfilewindow(filequery& q);

struct fontquery {
  std::string title, family;  // family without ".font"
  UWORD size = 0;
};
bool runfontwindow(fontquery& q);

// The installed window driver (a copy; empty when none).
platform::aslwindowdriver currentdriver();

// Helpers of the file requester, exposed for the library's own use.
std::string joinpath(const std::string& drawer, const std::string& name);
std::string parentpath(const std::string& drawer);
bool matchpattern(const std::string& pattern, const std::string& name);  // "#?", "*", "?"; case-insensitive

}  // namespace asl
