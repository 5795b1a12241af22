// The desktop's MUI demo: a window with one object of every built-in class (platform/mui/demo.h)
// and the widget page with one object of every widget class of the module (host/widgetpage.h),
// on the desktop screen, served once per frame of the live view.
#pragma once

#include <memory>

#include "host/widgetpage.h"
#include "platform/mui/demo.h"

namespace host {

class muidemo {
 public:
  muidemo() = default;
  muidemo(const muidemo&) = delete;
  muidemo& operator=(const muidemo&) = delete;
  ~muidemo();
  // One input round of the demo application; after its close gadget the window closes for good.
  void inputround();
  bool open() const;
  widgetpage* page() const { return page_.get(); }  // NULL without one

 private:
  friend std::unique_ptr<muidemo> startmuidemo(LONG left, LONG top);
  platform::mui::demo d_;
  std::unique_ptr<widgetpage> page_;  // goes after the application that holds its window
};

// Builds and opens the demo window at (left, top) of the default public screen and the widget
// page left of it. Prints what it did; NULL when the demo cannot be built or opened (a widget
// page that cannot be is left out, with a line saying so).
std::unique_ptr<muidemo> startmuidemo(LONG left, LONG top);

}  // namespace host
