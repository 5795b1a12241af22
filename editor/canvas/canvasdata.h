// The instance data of canvasclass: everything one canvas owns and every setting it draws with.
//
// One struct, shared by the files of the canvas (class core, layers, undo, view, rendering) and
// of its drawing engine (input, tools, rasteriser, draw modes, fill, text brushes), which all work
// on it through INST_DATA of the canvas class. The canvas owns its layers, undo records,
// regions, bitmaps, work arrays, point and polygon records, the navigator window and the three
// list and view classes it makes. Brushes are the editor's, except the lastop's clone.
//
// Widths: counts, sizes and positions that large pictures can overflow are 32-bit or wider; the
// change count is 64-bit. The work arrays hold CANVAS_MAXPOINTS entries each and never grow.
#pragma once

#include <cstdint>

#include "platform/exec/exec.h"
#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"
#include "platform/mui/application.h"
#include "platform/mui/window.h"
#include "platform/timer/timer.h"

struct brushrecord;
struct drawengine;
struct timerobj;
struct MUI_CustomClass;

constexpr LONG CANVAS_MAXPOINTS = 8000;  // points of one stroke or shape
constexpr int CANVAS_LONGARRAYS = 9;     // the LONG work arrays
constexpr int CANVAS_WIDEARRAYS = 2;     // the 64-bit float work arrays
// What the nine LONG arrays are for (indices into canvasinstance::longwork).
enum {
  WORK_X = 0, WORK_Y, WORK_SPEED, WORK_PRESSURE,  // the shape's point arrays
  WORK_ROTX, WORK_ROTY,                            // symmetry's rotated offsets
  WORK_SPANY, WORK_SPANX1, WORK_SPANX2,            // flood fill's spans (y, first x, last x)
};
enum { WIDE_OFFX = 0, WIDE_OFFY };                 // symmetry's offsets from the centre

constexpr ULONG CANVAS_EVENTS = 0x418;  // IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY
constexpr ULONG CANVAS_NAVTICKMS = 50;

// One recorded input point (allocated from the task pool, in pointlist).
struct pointnode {
  MinNode node;
  LONG x, y;
  LONG speed;
  LONG pressure;
};

// One symmetry copy of the shape (task pool, in polylist).
struct polyrecord {
  MinNode node;
  LONG count;
  LONG* x;
  LONG* y;
  LONG* speed;
  LONG* pressure;
  LONG lastindex;  // 0; not used
};

// A pressure or speed modifier of shape opacity, shape size, brush opacity or brush size.
struct modifierrecord {
  WORD mode;       // 0 off, 1 velocity, 2 pressure
  WORD inverse;
  WORD fullspeed;  // pixels per 100 ms
  WORD value1;     // the brush size group keeps its size here
  WORD value2;
};

// The last drawing operation, kept for repetition.
constexpr int LASTOPDESCSIZE = 128;
struct lastoprecord {
  LONG offsetx, offsety;
  LONG count;         // recorded points; -1 while nothing is recorded
  MinList polylist;   // copies of the finished shape's polyrecords
  LONG* x;            // CANVAS_MAXPOINTS each
  LONG* y;
  LONG* third;
  LONG tool;
  ULONG colour;       // colour 1 with the colour opacity as alpha
  LONG filled;
  LONG drawmode;
  brushrecord* brush; // a clone, owned by the record
  LONG minx, miny, maxx, maxy;
  char description[LASTOPDESCSIZE];
};

struct canvasinstance {
  // ---- self ----
  Object* obj;
  IClass* cl;

  // ---- work arrays ----
  LONG* longwork[CANVAS_LONGARRAYS];    // CANVAS_MAXPOINTS LONGs each
  double* widework[CANVAS_WIDEARRAYS];  // CANVAS_MAXPOINTS doubles each
  LONG pointcount;                      // points in the shape arrays

  // ---- input list, clock, owner, regions ----
  MinList pointlist;     // pointnode
  timerobj* timer;       // only for its device: the E-clock reads
  uint64_t eclockbase;   // milliseconds of the E-clock at Setup, this canvas's own
  Object* owner;
  Region* dirty;         // D: canvas pixels changed since the last draw
  Region* carry;         // K: pixels to blend again at the next draw
  Region* preview;       // R: pixels covered by this draw's preview and markers
  Region* border;        // the part of the inner box outside the picture (view coordinates)
  Region* stale;         // composite pixels not blended yet because they were out of view
  UBYTE* stalerows;      // per composite row: 1 when the row waits to be blended (below 100 %
  LONG stalerowcount;    //   only the rows the view samples are blended); with the composite

  // ---- view ----
  LONG viewwidth, viewheight;    // inner box
  WORD centre;
  LONG left, top;                // scroll position, canvas pixels
  LONG viswidth, visheight;      // canvas pixels shown
  LONG zoomwidth, zoomheight;    // view pixels the shown part takes
  LONG offsetx, offsety;         // where the picture starts in the inner box
  WORD zoomstep;                 // 0..32
  LONG zoom;                     // percent in use
  WORD fit;
  BitScaleArgs scale;
  BitMap* zoombitmap;            // zoomed view, zoomwidth x zoomheight
  WORD notifyguard;              // set while the canvas notifies its own scroll and zoom
  // What the window shows (for the partial redraw after a scroll): the scroll, zoom and offsets
  // of the last output, and whether it is valid.
  LONG shownleft, showntop, shownzoom, shownoffsetx, shownoffsety;
  WORD shownvalid;
  // Work done by the draws so far (pixels blended into the composite, pixels scaled into the
  // zoomed view), for the tests and the benchmark that check what a redraw touches.
  int64_t composedpixels, scaledpixels;

  // ---- undo ----
  MUI_CustomClass* undolistclass;
  Object* undolist;
  LONG undopos;          // current position
  WORD undoenabled;
  int64_t changes;       // the change count
  int64_t undobudget;    // bytes; 0 keeps no bound
  int64_t undobytes;     // bytes the records keep now

  // ---- input state ----
  LONG strokestate;      // 0 idle, 1 select stroke, 2 erasing stroke
  LONG curx, cury;       // current point, canvas pixels
  LONG startx, starty;   // drag start
  LONG prevobjx, prevobjy, prevviewx, prevviewy;
  uint64_t speedtime;    // ms of the last speed sample
  LONG speedx, speedy;
  LONG speed;            // pixels per 100 ms
  LONG pressure;
  WORD keepaspect;
  LONG resizewidth, resizeheight;
  double rotateangle;
  LONG dragwidth, dragheight;
  double dragdiagonal, dragangle;
  WORD pointerinside;
  WORD synthetic;
  LONG pointertype;      // the window pointer type last set
  ULONG menuclicksecs, menuclickmicros;
  WORD redrawrequest;    // bit 0 update, bit 1 full
  WORD gridon;
  LONG gridwidth, gridheight, gridx, gridy;
  LONG magx, magy, magwidth, magheight;
  WORD grabvariant;      // brush grab from all visible layers
  WORD grabsource;

  // ---- picture ----
  LONG width, height;    // at least 1
  WORD background;       // BACKGROUND_*
  LONG checksize;
  WORD holdbackground;
  ULONG checkcolour1, checkcolour2;  // alpha 0xFF
  BitMap* backgroundbm;

  // ---- layers ----
  MUI_CustomClass* layerlistclass;
  Object* layerlist;
  LONG lastinserted;     // index of the last inserted layer
  WORD quiet;
  WORD fullredraw;
  BitMap* composite;     // canvas size, 32 bit; between Setup and Cleanup
  Layer_Info* compositeinfo;
  Layer* compositelayer;
  RastPort* compositerp;
  BitMap* scratch;       // previews are drawn here (grow-only)
  Layer_Info* scratchinfo;
  Layer* scratchlayer;
  RastPort* scratchrp;
  UBYTE* strokemask;     // (width + 1) x (height + 1) bytes, or NULL
  LONG maskwidth, maskheight;
  uint32_t* argbscratch; // grow-only ARGB buffer
  LONG argbscratchwidth, argbscratchheight;
  LONG previewminx, previewminy, previewmaxx, previewmaxy;

  // ---- navigator ----
  Object* navwindow;
  char navtitle[64];
  MUI_CustomClass* navviewclass;
  Object* navview;
  Object* navvscroll;
  Object* navhscroll;
  LONG navwidth, navheight, navzoom;
  LONG navx, navy;
  LONG navviswidth, navvisheight;
  WORD navtick;
  MUI_InputHandlerNode navhandler;
  WORD navhandlerinstalled;

  // ---- drawing settings ----
  const brushrecord* brush;
  const brushrecord* savedbrush;
  modifierrecord shapeopacity, shapesize, brushopacitymod, brushsizemod;
  UBYTE* pattern;
  LONG patternlast;      // wide enough for a pattern stretched across the largest picture
  LONG patterncapacity;
  LONG drawmode;
  WORD drawmodeword;
  WORD saveddrawmode;
  ULONG colour1, colour2;
  LONG darken, brighten, mosaicsize;
  WORD keepalpha;
  LONG blurradius, grain;
  LONG colouropacity, colour2opacity, brushopacity;
  LONG arrowsize, arrowtype;
  LONG fillthreshold, fillmode;
  LONG splineorder, splinepoints;
  LONG symx, symy;
  LONG symmetrykind, symmetrymirror, symmetrycount;
  LONG tilewidth, tileheight;
  LONG symmetry;
  LONG mode;             // CANVASMODE_*
  LONG tool;             // TOOL_*
  LONG filled;
  LONG liverecords;

  // ---- last operation, polygons, event handler ----
  lastoprecord lastop;
  MinList polylist;      // polyrecord: the current shape's symmetry copies
  LONG shapex1, shapey1, shapex2, shapey2;  // the shape's bounding box
  MUI_EventHandlerNode eventnode;
  WORD eventinstalled;
  WORD setup;            // between Setup and Cleanup
  WORD shown;            // between Show and Hide

  // ---- the drawing engine's growing stores and state (drawengine.h) ----
  drawengine* engine;
};
