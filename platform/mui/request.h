// MUI_RequestA: a question with a row of answer gadgets.
//
// MUI_RequestA(app, win, flags, title, gadgets, format, args): the format is formatted with
// RawDoFmt's rules; the result is the gadget number, 1 for the leftmost, 2 the next, ..., and 0 for
// the rightmost. Headless it takes the next scripted answer; with none it answers 0 (the last,
// negative gadget) and writes a debug line. Every requester is recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/mui/mui.h"

constexpr LONG MUI_RequestA_Default = 0;

LONG MUI_RequestA(Object* app, Object* win, ULONG flags, CONST_STRPTR title, CONST_STRPTR gadgets,
                  CONST_STRPTR format, APTR params);

namespace platform::mui {

// Requesters: scripted answers, and what was asked.
void scriptrequest(LONG answer);
struct requestrecord {
  std::string title, gadgets, text;
  LONG answer;
};
std::vector<requestrecord> requests();
// Back to no scripted answers and no records (resetmenus does it too).
void resetrequests();

}  // namespace platform::mui
