// The desktop's MUI demo: a window with one object of every built-in class (platform/mui/demo.h)
// on the desktop screen, served once per frame of the live view.
#pragma once

#include <memory>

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

 private:
  friend std::unique_ptr<muidemo> startmuidemo(LONG left, LONG top);
  platform::mui::demo d_;
};

// Builds and opens the demo window at (left, top) of the default public screen. Prints what it
// did; NULL when it cannot be built or opened.
std::unique_ptr<muidemo> startmuidemo(LONG left, LONG top);

}  // namespace host
