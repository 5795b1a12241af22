// The desktop: the default public screen with a backdrop and a few demo windows of our own that
// draw real content (text, a picture, shapes), so that grabs have something to grab, and other
// programs' windows and screens (platform/screenbar/foreignwindows.h) for the bar's menu to list:
// windows of named tasks and shell processes, one without a port, untitled ones, titles holding
// text escapes, and two screens behind the desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/intuition/intuition.h"
#include "platform/screenbar/foreignwindows.h"

namespace host {

struct desktop {
  Screen* screen = nullptr;
  std::vector<Window*> windows;  // the demo windows
  std::unique_ptr<platform::screenbar::foreignscene> foreign;  // the other programs
  std::function<void()> serve;  // run once per frame of the live view (the screenbar's input round)
};

// Opens the default public screen (size and compositing from o), the demo windows and the other
// programs with their screens. FALSE when the screen does not open.
bool opendesktop(const platform::screenoptions& o, desktop& d);
// Handles the demo windows' messages (close gadgets); returns false once every demo window is gone.
bool servedesktop(desktop& d);
void closedesktop(desktop& d);

// The live view: shows the front screen in an SDL2 window and feeds its mouse and keyboard into
// the input stream until the window closes or `seconds` pass (0: no limit). windowshot: a PNG of
// what the window showed last ("" for none). While it runs, committed text clips reach the host's
// clipboard, files dropped on the window reach the app window under the pointer, the pointer
// follows the windows' pointer types, and with openurls the host opens http(s) URLs. Returns false
// when no display can be opened.
// The SDL window lives on a thread of its own, which pumps its events into the input stream and
// presents the screen; the calling task runs servedesktop and d.serve meanwhile, and pop-up menus
// are live (platform::mui::livepopups), so a modal loop on the calling task keeps the view going.
// When the view ends it sends Ctrl-C to the calling task (ending a pop-up it waits in), joins the
// thread and clears that Ctrl-C before it returns.
bool runliveview(desktop& d, double seconds, const std::string& windowshot, bool openurls = true);
// The usable area of the display the live view would open on (without its panels); false when
// there is no display.
bool displayarea(LONG& width, LONG& height);

}  // namespace host
