// MUI_RequestA (see request.h).
#include "platform/mui/request.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/exec/rawdofmt.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/modal.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::mui {
namespace {

// The script, the records and the driver are the process's (tests drive one thing at a time).
struct requeststate {
  std::mutex lock;
  // First in, first out: scriptrequest appends at the back and each MUI_RequestA call takes one
  // from the front.
  std::deque<LONG> answers;
  std::vector<requestrecord> requests;
  requestdriver driver;
};
// Made on first use and never deleted, so code that runs late, such as the shutdown hook below,
// still finds a live object whatever the order of static destruction.
requeststate& state() {
  static auto* s = new requeststate;
  return *s;
}

// The initializer is run for its side effect, hooking the cleanup into shutdown; the value itself
// is not read.
[[maybe_unused]] const bool registered = [] {
  platform::atshutdown([] {
    std::lock_guard<std::mutex> g(state().lock);
    state().answers.clear();
    state().requests.clear();
    state().driver = nullptr;
  });
  return true;
}();

// Gives a copy, so the driver runs without the lock held and may itself call scriptrequest or
// requests, which take the same non-recursive mutex.
requestdriver currentdriver() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().driver;
}

void record(const requestrecord& r) {
  std::lock_guard<std::mutex> g(state().lock);
  state().requests.push_back(r);
}

void unanswered(const requestrecord& r, const char* why) {
  // The arguments are borrowed pointers into r, so r must outlive the print call.
  const IPTR args[] = {IPTR(r.title.c_str()), IPTR(r.gadgets.c_str()), IPTR(why)};
  KPrintFArgs("MUI: unanswered requester \"%s\" [%s]: %s\n", args);
}

constexpr UWORD rawkey_escape = 0x45;
constexpr UWORD commandkeys = IEQUALIFIER_LCOMMAND | IEQUALIFIER_RCOMMAND | IEQUALIFIER_CONTROL |
                              IEQUALIFIER_LALT | IEQUALIFIER_RALT;

// Return IDs: gadget i (from the left) is i + 1; Escape and the close gadget answer as the
// rightmost one does.
LONG idof(size_t i) { return LONG(i) + 1; }

// The key letters of the requester's window, Escape included.
bool requestkey(const std::vector<requestgadget>& gadgets, Object* app, const IntuiMessage& im) {
  // Also keeps size() - 1 below from wrapping round on an empty list.
  if (gadgets.empty()) return false;
  auto answer = [&](size_t i) {
    DoMethod(app, MUIM_Application_ReturnID, idof(i));
    return true;
  };
  // Escape is accepted both as a raw key and, below, as the character 27, whichever form the
  // message arrives in.
  if (im.Class == IDCMP_RAWKEY) return im.Code == rawkey_escape ? answer(gadgets.size() - 1) : false;
  if (im.Class != IDCMP_VANILLAKEY) return false;
  if (im.Code == 27) return answer(gadgets.size() - 1);
  // Shift is not among the command keys, so Shift-Y still matches a gadget with key "y". Codes
  // above 0xFF are refused because the cast to char would cut them down to some other letter.
  if (im.Qualifier & commandkeys || im.Code > 0xFF) return false;
  const char c = char(std::tolower(int(im.Code)));
  // When two gadgets share a key letter, the leftmost one answers.
  for (size_t i = 0; i < gadgets.size(); ++i)
    if (gadgets[i].key && gadgets[i].key == c) return answer(i);
  return false;
}

// The intuition window to centre over: the reference window's, else the first open one of the app.
Window* referencewindow(Object* app, Object* refwin) {
  // A window object that is not open on a screen gives NULL here, so a closed reference window
  // falls through to the application's windows.
  if (refwin)
    if (auto* w = reinterpret_cast<Window*>(get(refwin, MUIA_Window_Window))) return w;
  if (app)
    for (Object* win : children(app))
      if (auto* w = reinterpret_cast<Window*>(get(win, MUIA_Window_Window))) return w;
  return nullptr;
}

void centre(Window* w, Window* over) {
  if (!w || !w->WScreen) return;
  const Screen* s = w->WScreen;
  const LONG cx = over ? over->LeftEdge + over->Width / 2 : s->Width / 2;
  const LONG cy = over ? over->TopEdge + over->Height / 2 : s->Height / 2;
  // With a 200 wide window over one at left 100, width 400, cx is 300 and left is 200; over one at
  // left 0, width 100, it would be -50 and is clamped to 0. The inner max keeps the upper bound
  // from going below 0 when the window is larger than the screen, which std::clamp requires.
  const LONG left = std::clamp<LONG>(cx - w->Width / 2, 0, std::max<LONG>(0, s->Width - w->Width));
  const LONG top = std::clamp<LONG>(cy - w->Height / 2, 0, std::max<LONG>(0, s->Height - w->Height));
  // MoveWindow takes distances, not a position.
  MoveWindow(w, left - w->LeftEdge, top - w->TopEdge);
}

// Builds the window, runs it until an answer, and gives the answer (-1: it could not open).
LONG runrequester(Object* callerapp, Object* refwin, const requestrecord& r, const std::vector<requestgadget>& gadgets) {
  Object* body = MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, "\033c", MUIA_Text_Contents, r.text.c_str(), MUIA_Frame,
                               MUIV_Frame_Text, MUIA_Background, MUII_TextBack, MUIA_UserData, request_text, TAG_DONE);
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_SameWidth, TRUE, TAG_DONE);
  std::vector<Object*> buttons;
  Object* def = nullptr;
  for (size_t i = 0; i < gadgets.size() && row; ++i) {
    Object* b = MUI_MakeObject(MUIO_Button, gadgets[i].shown.c_str());
    // Stopping early leaves fewer buttons than gadgets, and the count check below then turns that
    // into a failed build.
    if (!b) break;
    nnset(b, MUIA_UserData, request_gadget + i);
    // From here the button belongs to row and goes when row is disposed.
    DoMethod(row, OM_ADDMEMBER, b);
    buttons.push_back(b);
    if (gadgets[i].isdefault && !def) def = b;
  }
  Object* root = body && row && buttons.size() == gadgets.size()
                     ? MUI_NewObject(MUIC_Group, MUIA_Group_Child, body, MUIA_Group_Child, row, TAG_DONE)
                     : nullptr;
  Object* win = root ? MUI_NewObject(MUIC_Window, MUIA_Window_Title, r.title.empty() ? nullptr : r.title.c_str(),
                                     MUIA_Window_RootObject, root, MUIA_Window_RefWindow, refwin,
                                     MUIA_Window_SizeGadget, FALSE, MUIA_Window_DefaultObject, def,
                                     MUIA_Window_ActiveObject, def, TAG_DONE)
                     : nullptr;
  Object* app = win ? MUI_NewObject(MUIC_Application, MUIA_Application_Title, "requester", MUIA_Application_Window,
                                    win, TAG_DONE)
                    : nullptr;
  // Only the outermost object that was made is disposed, since it takes its children with it; body
  // and row are freed separately only while no group holds them.
  if (!app) {
    if (win) MUI_DisposeObject(win);
    else if (root) MUI_DisposeObject(root);
    else {
      MUI_DisposeObject(body);
      MUI_DisposeObject(row);
    }
    return -1;
  }
  // MUIA_Pressed going FALSE is the release of the button. Clicks, keys and the close gadget all
  // end in the same return IDs, so run.answer is the one place that maps them.
  for (size_t i = 0; i < buttons.size(); ++i)
    DoMethod(buttons[i], MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
             idof(i));
  DoMethod(win, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
           idof(gadgets.size() - 1));

  modalrun run;
  run.app = app;
  run.win = win;
  // With three gadgets the IDs 1, 2, 3 become 1, 2, 0; a lone gadget's ID 1 becomes 0. An ID
  // outside the row gives -1.
  run.answer = [&](LONG id) -> int {
    if (id < 1 || size_t(id) > gadgets.size()) return -1;
    return size_t(id) == gadgets.size() ? 0 : int(id);
  };
  run.keys = [&](const IntuiMessage& im) { return requestkey(gadgets, app, im); };
  run.keypriority = 1;  // before the window's own keys
  // Centring waits for the opening because the intuition window, with its final size, exists only
  // then.
  run.opened = [&] { centre(reinterpret_cast<Window*>(get(win, MUIA_Window_Window)), referencewindow(callerapp, refwin)); };
  run.driver = currentdriver();
  run.keepctrlc = true;  // the caller's own loop still sees it
  const LONG answer = runmodal(run);
  MUI_DisposeObject(app);
  return answer;
}

}  // namespace

std::vector<requestgadget> parsegadgets(const char* gadgets) {
  std::vector<requestgadget> out;
  if (!gadgets || !*gadgets) return out;
  bool havedefault = false;
  const std::string all = gadgets;
  size_t start = 0;
  for (;;) {
    // Empty pieces count as gadgets: "A||B" gives three, and "A|" gives two, the empty one being
    // the rightmost that answers 0.
    const size_t bar = all.find('|', start);
    std::string label = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    requestgadget g;
    if (!label.empty() && label[0] == '*') {
      label.erase(0, 1);
      // A "*" on a later label is still stripped, but only the first one marks a default.
      g.isdefault = !havedefault;
      havedefault = true;
    }
    // Only the first "_" is a mark; later ones stay in the label. "_Save" gives key 's', label
    // "Save" and a shown text with just the "S" underlined.
    const size_t mark = label.find('_');
    if (mark != std::string::npos && mark + 1 < label.size()) {
      const char c = label[mark + 1];
      g.key = char(std::tolower(static_cast<unsigned char>(c)));
      g.label = label.substr(0, mark) + label.substr(mark + 1);
      g.shown = label.substr(0, mark) + "\033u" + c + "\033n" + label.substr(mark + 2);
    } else {
      if (mark != std::string::npos) label.erase(mark, 1);  // a "_" with nothing after it
      g.label = g.shown = label;
    }
    out.push_back(std::move(g));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

void scriptrequest(LONG answer) {
  std::lock_guard<std::mutex> g(state().lock);
  state().answers.push_back(answer);
}

std::vector<requestrecord> requests() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().requests;
}

// An installed driver stays; only shutdown or setrequestdriver removes it.
void resetrequests() {
  std::lock_guard<std::mutex> g(state().lock);
  state().answers.clear();
  state().requests.clear();
}

void setrequestdriver(requestdriver driver) {
  std::lock_guard<std::mutex> g(state().lock);
  state().driver = std::move(driver);
}

}  // namespace platform::mui

using namespace platform::mui;

LONG MUI_RequestA(Object* app, Object* win, ULONG, CONST_STRPTR title, CONST_STRPTR gadgets, CONST_STRPTR format,
                  APTR params) {
  // The answer starts at 0, which is what the paths that open no window return.
  requestrecord r{title ? title : "", gadgets ? gadgets : "",
                  platform::formattext(format, static_cast<const IPTR*>(params)), 0};
  bool scripted = false, driven = false;
  {
    // The answer is tested and taken under one lock, so no two calls get the same one. The block
    // must end before record(), which locks the same mutex again.
    std::lock_guard<std::mutex> g(state().lock);
    if (!state().answers.empty()) {
      r.answer = state().answers.front();
      state().answers.pop_front();
      scripted = true;
    }
    driven = bool(state().driver);
  }
  if (scripted) {
    record(r);
    return r.answer;
  }
  const std::vector<requestgadget> list = parsegadgets(gadgets);
  bool show = driven;
  // Any value of the variable counts as set, even an empty one. The screen lock is only a probe
  // and is released at once; the window takes its own when it opens.
  if (!show && !std::getenv("KESTREL_TESTING")) {
    Screen* s = LockPubScreen(nullptr);
    show = s != nullptr;
    if (s) UnlockPubScreen(nullptr, s);
  }
  if (!show || list.empty()) {
    record(r);
    unanswered(r, list.empty() ? "no gadgets, 0" : "the last gadget");
    return r.answer;
  }
  // Must come before runrequester, which takes the window title from r.
  if (!title && app) r.title = reinterpret_cast<const char*>(get(app, MUIA_Application_Title, IPTR("")));
  // The earlier state is kept and written back, rather than FALSE, so an application that was
  // already asleep is not woken.
  const IPTR asleep = app ? get(app, MUIA_Application_Sleep) : 0;
  if (app) set(app, MUIA_Application_Sleep, TRUE);
  const LONG answer = runrequester(app, win, r, list);
  if (app) set(app, MUIA_Application_Sleep, asleep);
  // The raw answer is kept apart from r.answer so that the check below can tell a window that
  // failed to open from a rightmost gadget that was pressed.
  r.answer = answer < 0 ? 0 : answer;
  if (!title) r.title.clear();  // recorded as the caller gave it
  // Recorded only once the window is done, so requests() does not list this one while its driver
  // runs, and a requester answered meanwhile comes before it.
  record(r);
  if (answer < 0) unanswered(r, "the window did not open, the last gadget");
  return r.answer;
}
