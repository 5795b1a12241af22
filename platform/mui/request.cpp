// MUI_RequestA (see request.h).
#include "platform/mui/request.h"

#include <deque>
#include <mutex>

#include "platform/exec/exec.h"
#include "platform/exec/rawdofmt.h"

namespace platform::mui {
namespace {

// The script and the records are the process's (tests drive one thing at a time).
struct requeststate {
  std::mutex lock;
  std::deque<LONG> answers;
  std::vector<requestrecord> requests;
};
requeststate& state() {
  static requeststate s;
  return s;
}

}  // namespace

void scriptrequest(LONG answer) {
  std::lock_guard<std::mutex> g(state().lock);
  state().answers.push_back(answer);
}

std::vector<requestrecord> requests() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().requests;
}

void resetrequests() {
  std::lock_guard<std::mutex> g(state().lock);
  state().answers.clear();
  state().requests.clear();
}

}  // namespace platform::mui

using namespace platform::mui;

LONG MUI_RequestA(Object*, Object*, ULONG, CONST_STRPTR title, CONST_STRPTR gadgets, CONST_STRPTR format,
                  APTR params) {
  requestrecord r{title ? title : "", gadgets ? gadgets : "",
                  platform::formattext(format, static_cast<const IPTR*>(params)), 0};
  bool scripted = false;
  {
    std::lock_guard<std::mutex> g(state().lock);
    if (!state().answers.empty()) {
      r.answer = state().answers.front();
      state().answers.pop_front();
      scripted = true;
    }
    state().requests.push_back(r);
  }
  if (!scripted) {
    const IPTR args[] = {IPTR(r.title.c_str()), IPTR(r.gadgets.c_str())};
    KPrintFArgs("MUI: unanswered requester \"%s\" [%s]: the last gadget\n", args);
  }
  return r.answer;
}
