// Other programs' screens and windows, for the screen and window lists a bar's menu reads
// (walked under LockIBase: each screen's Title and DefaultTitle, size, BarHeight, compositing and
// windows; each window's Title, box and owner through UserPort -> mp_SigTask -> the task's name,
// and a shell process's CLI command name).
//
// Each window belongs to a process of its own, named as its entry says and given a CLI record
// with a command name when asked, which opens the window on its screen, closes it when its close
// gadget is used and otherwise keeps it until the scene closes (Ctrl-C). The owner chain can be
// made to end early: no UserPort (IDCMP 0), a shared port with no task (PA_IGNORE, as a program
// that serves several windows from one port may set), or a task without a name.
//
// foreignset() is the set the desktop shows and the tests use: named tasks, a shell process with
// a command name and one with an empty one, a window without a port, one with a taskless port, a
// nameless task, a window with no title and one with an empty title, and titles and a command name
// holding MUI text escapes ("\x1b" and escape letters, one left dangling at the end), so that code
// showing foreign texts can be tested for neutralising them. foreignscreens() adds two screens
// behind the front one: a non-compositing one with only a default title holding escapes, and one
// with neither title.
//
// Failure: a window whose process cannot start or whose window does not open is left out (open()
// returns how many opened); a screen that does not open takes its windows with it. Not
// thread-safe: one task drives a scene.
#pragma once

#include <string>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/intuition/intuition.h"

namespace platform::screenbar {

struct foreignwindow {
  enum class port { own, none, taskless };
  const char* title;  // NULL: the window has no title
  LONG left, top, width, height;
  const char* task;   // the owning process's name; NULL: a task without a name
  bool cli = false;   // the process has a CLI record ...
  const char* command = "";  // ... whose command name (a BSTR) is this, possibly empty
  port userport = port::own;
  ULONG fill = 0xFFE8E8E8;  // the inside's colour
};

struct foreignscreen {
  const char* title;         // NULL: none
  const char* defaulttitle;  // NULL: none
  LONG width, height;
  bool compositing;
  std::vector<foreignwindow> windows;
};

// The windows for a screen of width x height (boxes placed inside it), and the screens behind.
std::vector<foreignwindow> foreignset(LONG width, LONG height);
std::vector<foreignscreen> foreignscreens();

class foreignscene {
 public:
  foreignscene() = default;
  ~foreignscene() { close(); }
  foreignscene(const foreignscene&) = delete;
  foreignscene& operator=(const foreignscene&) = delete;

  // Opens the windows on screen s; returns how many opened.
  size_t open(Screen* s, const std::vector<foreignwindow>& set);
  // Opens each screen behind the others, then its windows; returns how many windows opened.
  size_t openscreens(const std::vector<foreignscreen>& screens);
  // Stops every process (their windows close) and closes the screens the scene opened.
  void close();

  const std::vector<Window*>& windows() const { return opened; }
  const std::vector<Screen*>& screens() const { return ownscreens; }

  struct program;  // one window's process and what it shares with the scene

 private:
  std::vector<program*> programs;
  std::vector<Window*> opened;
  std::vector<Screen*> ownscreens;
};

}  // namespace platform::screenbar
