// The tool table: every drawing tool as one row with the same entry points, so that adding a tool
// never touches the input code, the commit or the preview.
//
//   press     recordpress: the press that starts a stroke records its position as the first point
//   move      recordmove: every pointer movement while the button is held records a point
//   release   clicked: a release does not finish the shape; further presses add points and a press
//             near the first point (or the menu button) closes it (Polygon, Spline)
//   preview   the generator the rendering runs while the shape is dragged
//   commit    the generator the commit runs; the freehand ones consume the recorded points
#pragma once

#include "platform/exec/types.h"

struct canvasinstance;

struct tooldef {
  const char* name;      // the operation's description ("Filled " in front when filled)
  bool fillable;         // the filled flag counts (every tool but Dot and Line)
  bool recordpress;
  bool recordmove;
  bool clicked;
  void (*preview)(canvasinstance* c);  // NULL: no preview (Fill)
  void (*commit)(canvasinstance* c);
};

extern const tooldef tooltable[];  // TOOLCOUNT rows, in tool order
