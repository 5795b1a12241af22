// Drag and drop with the mouse, for the window's input stage (window.cpp); internal to MUI.
//
// A left press that reaches the built-in stage over an object with MUIA_Draggable TRUE (the
// deepest shown one under the pointer) makes it the drag candidate. A move of more than
// MUI_DRAG_THRESHOLD pixels from the press point (in x or y) starts the drag: from then on the
// press is no longer a click (the window cancels a relverify hold silently) and the moves belong
// to the drag. While dragging, the deepest shown object under the pointer with MUIA_Dropable TRUE
// (never the source itself) is asked MUIM_DragQuery {source} once each time the pointer enters it.
// The release sends MUIM_DragDrop {source, x, y} (window coordinates of the release) to the object
// under the pointer when it accepted; a release anywhere else drops nothing. Every release ends
// the candidate, dragged or not.
#pragma once

#include "platform/mui/area.h"

namespace platform::mui {

constexpr LONG MUI_DRAG_THRESHOLD = 3;

struct dragstate {
  Object* source = nullptr;  // the candidate or the object being dragged
  LONG x0 = 0, y0 = 0;       // the press point
  bool active = false;       // past the threshold
  Object* target = nullptr;  // the last object asked, and its answer
  bool accepted = false;
  ULONG drops = 0;           // drops made so far (the driver counts them)
  Object* lastdrop = nullptr;
};

// A left press in the built-in stage: records the candidate (or none).
void dragpress(dragstate& s, Object* root, const IntuiMessage* imsg);
// A pointer move: true while a drag is active (it may have started with this move).
bool dragmove(dragstate& s, Object* root, const IntuiMessage* imsg);
// A left release: true when it ended an active drag (dropping or not); the candidate is gone.
bool dragrelease(dragstate& s, Object* root, const IntuiMessage* imsg);
// obj leaves the window (hidden, cleaned up or disposed): a drag from or over it ends.
void dragforget(dragstate& s, Object* obj);

// The drag state of an open window, or NULL (window.cpp).
const dragstate* windowdrag(Object* win);

}  // namespace platform::mui
