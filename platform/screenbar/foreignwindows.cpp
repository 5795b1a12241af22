/*
 * Runs one process per window and keeps a record for each that both sides use. open fills the
 * record, starts the process and sleeps until it signals that its window is open or has failed, so
 * windows come up one at a time in the order of the set. The process then serves its window until
 * Ctrl-C or its close gadget. close signals the processes, waits for them, frees their records and
 * only then closes the scene's own screens.
 */
#include "platform/screenbar/foreignwindows.h"

#include <algorithm>

namespace platform::screenbar {

// The strings are copies because the process name, command name and window title are passed as
// pointers into this record, which must therefore outlive the process. The two flags keep a NULL
// title or name apart from an empty one.
struct foreignscene::program {
  foreignwindow spec;
  std::string title, name, command;
  bool hastitle = false, hasname = false;
  Screen* screen = nullptr;
  Task* starter = nullptr;
  LONG readybit = -1;
  Window* window = nullptr;  // set by the process before it reports
  Process* process = nullptr;
  MsgPort shared{};  // the taskless port
};

namespace {

LONG foreignmain(APTR arg, APTR) {
  auto* p = static_cast<foreignscene::program*>(arg);
  // The process was created under the placeholder name "Foreign"; it takes the name away itself,
  // before its window appears in any list.
  if (!p->hasname) FindTask(nullptr)->tc_Node.ln_Name = nullptr;
  const bool own = p->spec.userport == foreignwindow::port::own;
  Window* w = OpenWindowTags(nullptr, WA_CustomScreen, p->screen, WA_Left, p->spec.left, WA_Top, p->spec.top,
                             WA_Width, p->spec.width, WA_Height, p->spec.height, WA_Title,
                             p->hastitle ? p->title.c_str() : nullptr, WA_DragBar, TRUE, WA_DepthGadget, TRUE,
                             WA_CloseGadget, own ? TRUE : FALSE, WA_IDCMP, own ? IDCMP_CLOSEWINDOW : 0,
                             WA_BackFillColor, p->spec.fill, TAG_DONE);
  // The window was opened with no IDCMP flags and so has no port of its own; the shared one is put
  // in by hand. The port is filled in first and attached under LockIBase, the lock that readers of
  // the window lists hold, so they see either no port or a complete one.
  if (w && p->spec.userport == foreignwindow::port::taskless) {
    p->shared.mp_Node.ln_Type = NT_MSGPORT;
    p->shared.mp_Flags = PA_IGNORE;
    p->shared.mp_SigTask = nullptr;
    NewList(&p->shared.mp_MsgList);
    const ULONG lock = LockIBase(0);
    w->UserPort = &p->shared;  // no IDCMP flags: nothing is ever sent to it
    UnlockIBase(lock);
  }
  // Must be stored before the signal, as the starter reads it as soon as it wakes. A NULL is
  // reported the same way, otherwise open would wait forever.
  p->window = w;
  Signal(p->starter, 1u << p->readybit);
  if (!w) return 1;
  // Without a port of its own the window adds no bit, and Ctrl-C alone ends the wait.
  const ULONG portmask = own ? 1u << w->UserPort->mp_SigBit : 0;
  for (bool closing = false; !closing;) {
    closing = (Wait(portmask | SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) != 0;
    // One signal can stand for several messages, so the port is emptied on each wake. The class is
    // read before the reply, after which the message is no longer ours.
    if (own)
      while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
        if (m->Class == IDCMP_CLOSEWINDOW) closing = true;
        ReplyMsg(&m->ExecMessage);
      }
  }
  // Has to come before CloseWindow, while the window still exists and its list entry can be seen
  // by others.
  if (p->spec.userport == foreignwindow::port::taskless) {
    const ULONG lock = LockIBase(0);
    w->UserPort = nullptr;  // the port is the program's, not the window's
    UnlockIBase(lock);
  }
  CloseWindow(w);
  return 0;
}

}  // namespace

std::vector<foreignwindow> foreignset(LONG width, LONG height) {
  // Two rows of four along the bottom of the screen.
  constexpr LONG W = 220, H = 96, GAP = 14;
  // On a 1280 x 720 screen a row is 4 * 220 + 3 * 14 = 922 wide, so x0 is 179 and the upper row
  // starts at 720 - 220 = 500. Box 5 is column 1 of row 1: left 179 + 234 = 413, top 500 + 110 =
  // 610.
  auto box = [&](int i, foreignwindow w) {
    const LONG x0 = std::max<LONG>(0, (width - 4 * W - 3 * GAP) / 2);
    w.left = x0 + (i % 4) * (W + GAP);
    w.top = std::max<LONG>(0, height - 2 * (H + GAP)) + (i / 4) * (H + GAP);
    w.width = W;
    w.height = H;
    return w;
  };
  using port = foreignwindow::port;
  // The escape character stands in a literal of its own because a hex escape takes in every hex
  // digit after it: "\x1bb" would be one number, not escape and b.
  return {
      box(0, {"Clock", 0, 0, 0, 0, "Clock", false, "", port::own, 0xFFF4E8C8}),
      box(1, {"Ed - RAM:notes.txt", 0, 0, 0, 0, "Shell Process", true, "Work:Tools/Ed", port::own, 0xFFFFFFFF}),
      box(2, {"", 0, 0, 0, 0, "Background CLI", true, "", port::own, 0xFFD8E4F0}),
      box(3, {nullptr, 0, 0, 0, 0, "Notepad", false, "", port::own, 0xFFFFFCE0}),
      box(4, {"Status (no port)", 0, 0, 0, 0, "Monitor", false, "", port::none, 0xFFE0F0E0}),
      box(5, {"Shared port", 0, 0, 0, 0, "Viewer", false, "", port::taskless, 0xFFF0E0F0}),
      box(6, {"Nameless task", 0, 0, 0, 0, nullptr, false, "", port::own, 0xFFE8E8E8}),
      box(7, {"\x1b" "bBold\x1b" "n \x1b" "iitalic \x1b" "P[ff0000]red \x1b" "c\x1b" "I[6:15] end\x1b", 0, 0, 0, 0,
              "Escaper", true, "\x1b" "bRun\x1b" "n", port::own, 0xFFFFE0E0}),
  };
}

std::vector<foreignscreen> foreignscreens() {
  using port = foreignwindow::port;
  return {
      {nullptr, "Paint \x1b" "bStudio\x1b" "n", 800, 600, false,
       {{"Canvas", 40, 40, 420, 300, "Paint", false, "", port::own, 0xFFFFFFFF},
        {"Tools", 480, 40, 160, 300, "Paint", false, "", port::own, 0xFFD0D0D0}}},
      {nullptr, nullptr, 640, 480, true, {{"Viewer", 60, 60, 300, 200, "MultiView", true, "SYS:Utilities/MultiView",
                                          port::own, 0xFF202020}}},
  };
}

size_t foreignscene::open(Screen* s, const std::vector<foreignwindow>& set) {
  if (!s) return 0;
  // One signal bit serves the whole set, since each process is waited for before the next starts.
  const BYTE bit = AllocSignal(-1);
  if (bit < 0) return 0;
  size_t n = 0;
  for (const foreignwindow& spec : set) {
    auto* p = new foreignscene::program;
    p->spec = spec;
    p->hastitle = spec.title != nullptr;
    p->title = spec.title ? spec.title : "";
    p->hasname = spec.task != nullptr;
    p->name = spec.task ? spec.task : "Foreign";
    p->command = spec.command ? spec.command : "";
    p->screen = s;
    p->starter = FindTask(nullptr);
    p->readybit = bit;
    // Clears a leftover signal, which would end the wait below before the process had stored its
    // window.
    SetSignal(0, 1u << bit);
    p->process = CreateNewProcTags(NP_Entry, IPTR(&foreignmain), NP_Name, IPTR(p->name.c_str()), NP_Cli,
                                   IPTR(spec.cli ? TRUE : FALSE), NP_CommandName, IPTR(p->command.c_str()), NP_Arg1,
                                   IPTR(p), TAG_DONE);
    if (!p->process) {
      delete p;
      continue;
    }
    Wait(1u << bit);
    if (!p->window) {
      // The process signals before it returns, so it may still be running here; the record can go
      // only once it has ended.
      waitprocess(p->process);
      delete p;
      continue;
    }
    programs.push_back(p);
    opened.push_back(p->window);
    n++;
  }
  FreeSignal(bit);
  return n;
}

size_t foreignscene::openscreens(const std::vector<foreignscreen>& screens) {
  size_t n = 0;
  for (const foreignscreen& fs : screens) {
    Screen* s = OpenScreenTags(nullptr, SA_Width, fs.width, SA_Height, fs.height, SA_Title, fs.title,
                               SA_DefaultTitle, fs.defaulttitle, SA_Compositing, fs.compositing ? TRUE : FALSE,
                               SA_Behind, TRUE, TAG_DONE);
    if (!s) continue;
    // Recorded before its windows open, so close gets to the screen even if none of them does.
    ownscreens.push_back(s);
    n += open(s, fs.windows);
  }
  return n;
}

void foreignscene::close() {
  // All processes are told to stop before the first is waited for, so they shut down side by side.
  for (program* p : programs) Signal(&p->process->pr_Task, SIGBREAKF_CTRL_C);
  for (program* p : programs) {
    waitprocess(p->process);
    delete p;
  }
  programs.clear();
  opened.clear();
  // Screens come last because a screen cannot close while windows are open on it. A screen that
  // was passed to open by the caller is not in this list and stays open.
  for (Screen* s : ownscreens) CloseScreen(s);
  ownscreens.clear();
}

}  // namespace platform::screenbar
