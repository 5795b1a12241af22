// MUI_RequestA: a question with a row of answer gadgets.
//
// MUI_RequestA(app, win, flags, title, gadgets, format, args): the format is formatted with
// RawDoFmt's rules into the body text, which goes through the text escape engine (text.h). gadgets
// is a "|"-separated list of gadget labels: a leading "*" marks the default gadget (the first one
// so marked), "_" before a character makes that character the gadget's key (shown underlined,
// matched without case). The result is the gadget number, 1 for the leftmost, 2 the next, ..., and
// 0 for the rightmost.
//
// How it is answered, in this order:
//   - a scripted answer waiting (platform::mui::scriptrequest) is taken as it stands;
//   - with a requester driver installed, or outside tests (KESTREL_TESTING unset) when there is a
//     default public screen, a window opens there, centred over win (or over the first open window
//     of app, else on the screen), and runs modally on the caller's task in an application of its
//     own; app, when given, is put to sleep (MUIA_Application_Sleep) meanwhile and set back after.
//     The window holds the body and one button per gadget; the default gadget is the window's
//     default and active object (Return presses it, Tab moves on), a key letter or a click answers
//     its gadget, Escape, the close gadget and Ctrl-C (raised again for the caller) answer 0;
//   - otherwise (headless, under tests with no driver) it answers 0, the last, negative gadget,
//     and writes a debug line.
// A NULL or empty gadget list opens nothing and answers 0; a window that cannot be made answers 0
// with a debug line. A NULL title takes app's title in the window. Every requester is recorded
// with its answer. Not thread-safe per application: call it from the task that owns app.
#pragma once

#include <functional>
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

// One gadget of a gadget list: its label without the marks, the label as shown (the key letter
// wrapped in "\eu" ... "\en"), its key (lower case, 0 for none) and whether it is the default.
struct requestgadget {
  std::string label, shown;
  char key = 0;
  bool isdefault = false;
};
std::vector<requestgadget> parsegadgets(const char* gadgets);  // NULL or "": none

// A driver for the requester window, as for asl's windows: while one is installed, a request with
// no scripted answer opens its window even under tests (headless it draws into a buffer), and the
// window's loop calls the driver at each idle round with the window and a step count from 0. The
// driver acts through the MUI driver (click, key, rawkey, ...) and returns false to give up (the
// request then answers 0; so does a driver still idling after 100000 steps). An empty function
// removes it; shutdown removes it too.
using requestdriver = std::function<bool(Object* window, int step)>;
void setrequestdriver(requestdriver driver);

// MUIA_UserData of the window's objects (find them with findudata).
enum requestobject : IPTR {
  request_text = 0xA5200001,    // the body (Text.mui)
  request_gadget = 0xA5200100,  // + n: the n-th gadget from the left (0 the leftmost)
};

}  // namespace platform::mui
