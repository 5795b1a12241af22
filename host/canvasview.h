// The canvas on a grab of the desktop, in a window of its own: until the editor exists, this is
// how the canvas's view can be tried by hand (host option --canvas).
//
// startcanvasview grabs the screen's composed picture as it is now, opens the module (the host
// registers the module's resident first, so the bar and the canvas share one copy), makes the
// canvas class and a window on that screen holding the canvas with the grab as its only layer, a
// zoom slider (the 33 steps) and the window's border scrollers bound to the canvas's scroll
// position. inputround serves the window; after its close gadget it closes for good.
// Failure: NULL with a line on stdout when the grab, the module, the class or the window fails.
#pragma once

#include <memory>

#include "platform/exec/types.h"
#include "platform/intuition/boopsi.h"

struct Screen;
struct Library;
struct MUI_CustomClass;
struct globalblock;

namespace host {

class canvasview {
 public:
  canvasview() = default;
  canvasview(const canvasview&) = delete;
  canvasview& operator=(const canvasview&) = delete;
  ~canvasview();
  void inputround();
  bool open() const;

  Object* canvas = nullptr;
  Object* window = nullptr;
  Object* app = nullptr;
  Object* zoom = nullptr;
  Object* hscroll = nullptr;
  Object* vscroll = nullptr;
  LONG width = 0, height = 0;  // the grab's size

 private:
  friend std::unique_ptr<canvasview> startcanvasview(Screen* screen);
  void follow();
  Library* base = nullptr;
  globalblock* global = nullptr;
  MUI_CustomClass* mcc = nullptr;
};

std::unique_ptr<canvasview> startcanvasview(Screen* screen);

}  // namespace host
