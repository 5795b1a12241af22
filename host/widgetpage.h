// The widget page of the desktop's MUI demo: a window of the demo application with one object of
// every widget class of the module, live (press the buttons, drag a colour from a swatch onto the
// adjuster or the pop-up, turn the dial, pick a position). When the page opens, and again at a
// click on the countdown, the countdown runs WIDGETPAGECOUNT seconds on the clock with the emblem
// turning; then the page rests, a still emblem in place of the turning one, and costs nothing.
//
// The classes come from a private opening of the module core linked into the host (the bar uses
// the loaded Kestrel.sbar as always): its public base goes on the library list under
// WIDGETPAGELIBRARY, so that nothing looking for "Kestrel.sbar" finds it. The editor's own
// classes (press states, icon button, dial) are made in that opening the way the editor makes
// them. The window's swatch "marker" is WIDGETPAGEMARKER, so that a screenshot can find the page.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/intuition/boopsi.h"
#include "platform/utility/utility.h"

struct Library;
struct MUI_CustomClass;
struct globalblock;

namespace host {

constexpr const char* WIDGETPAGELIBRARY = "kestrel-widget-demo.library";
constexpr ULONG WIDGETPAGEMARKER = 0xFF1FA35C;
constexpr LONG WIDGETPAGEWIDTH = 640;  // the room the page takes beside the demo window
constexpr LONG WIDGETPAGECOUNT = 5;    // seconds the countdown runs

class widgetpage {
 public:
  widgetpage() = default;
  widgetpage(const widgetpage&) = delete;
  widgetpage& operator=(const widgetpage&) = delete;
  ~widgetpage();  // after the application that holds the window is gone

  // Builds the window into app (not yet open) at (left, top); FALSE when anything fails.
  bool build(Object* app, LONG left, LONG top);
  Object* window() const { return window_; }
  // Moves the countdown on by the clock; called every input round.
  void tick();
  // Counts down again from WIDGETPAGECOUNT with the emblem turning (a click on the countdown).
  void replay();
  // What the status line shows after a change of the dial, the position or a colour.
  void showstatus();
  bool running() const { return running_; }
  Object* countdown() const { return countdown_; }
  Object* emblempages() const { return emblempages_; }  // page 0 turning, 1 still

 private:
  Library* pub_ = nullptr;
  Library* base_ = nullptr;
  globalblock* g_ = nullptr;
  MUI_CustomClass *pressarea_ = nullptr, *pressswatch_ = nullptr, *iconbutton_ = nullptr, *dial_ = nullptr;
  std::vector<uint32_t> icons_;  // the icon buttons' strip: three 24 x 24 cells
  Object* window_ = nullptr;
  Object *status_ = nullptr, *dialobj_ = nullptr, *grid_ = nullptr, *popup_ = nullptr, *countdown_ = nullptr;
  Object* emblempages_ = nullptr;  // the turning emblem, and a still one at rest
  Hook statushook_{}, replayhook_{};
  bool running_ = false;
  uint64_t start_ = 0;
  LONG shown_ = -1;  // the count on show
  char text_[8] = {};
  char status_text_[160] = {};
};

}  // namespace host
