// The editor's canvas, as the editor shell and the drawing engine use it. One include for the lot.
//
// Class       canvasclass (canvasclass.h): makecanvasclass/freecanvasclass; every MUIA_CANVAS_*,
//             MUIM_CANVAS_* and its message, the owner methods MUIM_PAINTCLASS_*, and the values
//             TOOL_*, DRAWMODE_*, CANVASMODE_*, BACKGROUND_*, LAYERPOS_*, GETIMAGE_*.
// Instance    canvasinstance (canvasdata.h): the whole state of one canvas, with pointnode,
//             polyrecord, modifierrecord and lastoprecord; the drawing engine works on it.
// Layers      canvaslayer and the stack routines getlayer/activelayer/activerastport/layerindex/
//             insertlayer/removelayer, layergraphics (canvaslayer.h); layerlistclass (layerlist.h).
// Undo        undorecord, undonames, makeundo/pushundo/addsubundo/gotoundo/truncateundo and the
//             byte budget (undo.h); undolistclass (undolist.h).
// View        zoom steps zoomlevels/zoomlevel/zoomindex/zoomunscale (zoom.h); the view geometry,
//             scrolling and the navigator (view.h); navviewclass (navview.h).
// Rendering   the composite, dirty regions and output to the window at every zoom (render.h);
//             the span compositing it rests on is imaging/layerblend.h.
// Brushes     brushrecord, brushthumbrecord and the fallback defaultbrush (brush.h).
#pragma once

#include "editor/canvas/brush.h"
#include "editor/canvas/canvasclass.h"
#include "editor/canvas/canvasdata.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/layerlist.h"
#include "editor/canvas/navview.h"
#include "editor/canvas/undo.h"
#include "editor/canvas/undolist.h"
#include "editor/canvas/zoom.h"
