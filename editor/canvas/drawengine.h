// The canvas's drawing engine: what a person does with the pointer on the canvas, and the map of
// the files that do it.
//
//   input.cpp      MUIM_HandleEvent and MUIM_CANVAS_INPUT: positions, qualifier constraints, speed,
//                  tablet pressure (0..255, the raw value >> 23), the stroke state machine, the
//                  gestures of the interaction modes, keys (wheel zoom, scrolling)
//   tools.cpp      the tools: every tool is one row of the tool table with the same entry points
//                  (press, move, release, preview, commit generator); commit; the shape preview
//   modes.cpp      the interaction modes (pick colour, grab brush, place centre and grid, magnifier,
//                  brush resize and rotate), their starts and ends, the line pattern
//   repeat.cpp     the last operation kept for repetition, MUIM_CANVAS_REPEATLASTDRAWOP, DRAWSHAPE
//   paint.cpp      the stroke mask and scratch buffers; draw modes, erasing and grabbing applied to
//                  layers through the mask; image-brush stamping
// The pixel work itself is in plain functions without the canvas: shape.h (generators, splines,
// arrows), symmetry.h, raster.h (stroke mask, stamps, previews), drawmodes.h (modes as span
// operators, ARGB helpers), floodfill.h, textbrush.h.
//
// Stores grow as a stroke needs (the shape, the polygon copies, the fill spans, the repeat's
// copies), bounded by shapelimit() of the picture. Runs in the editor's task; nothing is locked.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/canvas/brush.h"
#include "editor/canvas/floodfill.h"
#include "editor/canvas/raster.h"
#include "editor/canvas/shape.h"
#include "editor/canvas/symmetry.h"
#include "editor/canvas/drawmodes.h"
#include "platform/exec/types.h"

struct canvasinstance;
struct canvaslayer;
struct IntuiMessage;
struct MUIP_HandleEvent;
struct MUIP_CANVAS_INPUT;
struct MUIP_CANVAS_ON;
struct MUIP_CANVAS_GRABBRUSH;
struct MUIP_CANVAS_DRAWSHAPE;
struct MUIP_CANVAS_REPEATLASTDRAWOP;
struct MUIP_CANVAS_SETPATTERN;

// The longest line pattern the canvas keeps: a stretched pattern as long as the longest outline
// of the largest picture (the editor stretches to the same bound).
constexpr LONG CANVAS_PATTERNMAX = 65536;

// A brush the engine owns (the repeat's copy of the brush an operation used).
struct ownedbrush {
  brushrecord record{};
  std::vector<uint32_t> pixels;
  bool valid = false;
  void copyfrom(const brushrecord* b);
};

// The engine's own state in the canvas (canvasinstance::engine).
struct drawengine {
  std::vector<strokepoint> points;  // the recorded input points of the stroke in progress
  shapepoints shape;        // the shape's points, written by the generators
  polygonlist polys;        // the symmetry copies the rasteriser and the previews read
  std::vector<fillspan> spans;
  grainrandom random;       // this canvas's grain noise
  stampmodifier opacitymod{}, sizemod{};  // the shape modifiers as the rasteriser reads them
  WORD saveddrawmode = -1;  // the user's draw mode during an erasing stroke; -1: none saved
  std::vector<UBYTE> previewmask;
  std::vector<uint32_t> previewpixels;

  // The last operation (the canvas's lastoprecord holds its scalars).
  polygonlist lastpolys;
  std::vector<strokepoint> lastpoints;
  ownedbrush lastbrush;
};

bool enginenew(canvasinstance* c);
void enginedispose(canvasinstance* c);
// Drops the recorded points and restores the saved brush and draw mode (tool and layer changes).
void enginedroppoints(canvasinstance* c);

// Method handlers (the canvas's dispatcher calls these).
IPTR canvashandleevent(canvasinstance* c, MUIP_HandleEvent* msg);
IPTR canvasinput(canvasinstance* c, MUIP_CANVAS_INPUT* msg);
IPTR canvasdrawshape(canvasinstance* c, MUIP_CANVAS_DRAWSHAPE* msg);
IPTR canvasrepeat(canvasinstance* c, MUIP_CANVAS_REPEATLASTDRAWOP* msg);
IPTR canvasmodemethod(canvasinstance* c, ULONG method, IPTR on);
IPTR canvassetpattern(canvasinstance* c, MUIP_CANVAS_SETPATTERN* msg);

// ---- shared inside the engine ----
brushview viewof(const brushrecord* b);
rastersettings rastersettingsof(canvasinstance* c, bool modifiers);
drawmodeparams drawparamsof(canvasinstance* c, uint32_t colour);
uint32_t previewcolourof(canvasinstance* c);
symmetrysettings symmetryof(canvasinstance* c);
// The stroke mask (canvas size, rows width bytes apart); cleared when clear is set. NULL without memory.
UBYTE* strokemask(canvasinstance* c, bool clear);
// The tool's commit (stroke state 0, draw, record, undo, epilogue).
void commitshape(canvasinstance* c);
// Draw mode through the mask onto one layer over a canvas box; Clear and Eraser erase instead.
void applydrawmode(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height, uint32_t colour);
// Erases the box through the mask on the layer, or on every visible layer (NULL), with one undo step.
void cleararea(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height);
// Stamps the image brush's own pixels along the polygon copies onto the layer.
bool stampimagebrush(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height, LONG tool);
// Cuts the masked box out as a brush and reports it (brush-grab mode).
void grabbrush(canvasinstance* c, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height);
// The mode ends (each returns to draw mode and reports to the owner).
void endpickcolour(canvasinstance* c);
void endplacecentre(canvasinstance* c);
void endplacegrid(canvasinstance* c);
void endmagnifier(canvasinstance* c, bool cancelled);
void endbrushresize(canvasinstance* c);
void endbrushrotate(canvasinstance* c);
void endgrabbrush(canvasinstance* c, const uint32_t* pixels, LONG width, LONG height);
// Builds the shape preview of the current tool into the polygon copies (the preview box in the
// canvas's preview bounds); false when there is none.
bool buildshapepreview(canvasinstance* c);
void setpointertype(canvasinstance* c, LONG type);
