// The shape preview of a draw: the place where the drawing engine's preview generators plug in.
//
// The tools' generators (dot, pen, line, polygon, spline, rectangle, ellipse, arrow), symmetry and
// the preview stamping belong to the drawing engine, which replaces this file with its own
// builder. Until then the canvas shows no shape preview; markers and everything else render.
#include "editor/canvas/canvasdata.h"
#include "editor/canvas/render.h"

bool shapepreview(canvasinstance* c, ULONG* colour) { return false; }
