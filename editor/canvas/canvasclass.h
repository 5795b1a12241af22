// canvasclass: the editor's paint surface, an Area.mui subclass. Public IDs, messages and values.
//
// The editor object creates the class with makecanvasclass() (one class per editor, or one shared
// by its editors), creates its canvas with NewObject(cl->mcc_Class, ...) and the tags below,
// disposes of the canvas with its window and frees the class with freecanvasclass() after the
// last canvas is gone. The canvas makes its own layer list, undo list and navigator view classes
// in OM_NEW and deletes them in OM_DISPOSE. Nothing here needs the editor: the editor's IDs the
// canvas sends (the owner methods, MUIA_PAINTCLASS_TOOL) are declared here so that both sides use
// one set of values.
//
// Threading: a canvas lives in the task of its MUI application; nothing is locked.
// Failures: OM_NEW fails (NULL) when the superclass, a work array, a region, a list or the
// navigator cannot be made; everything made so far is freed again.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"
#include "platform/intuition/boopsi.h"

struct MUI_CustomClass;

MUI_CustomClass* makecanvasclass();
void freecanvasclass(MUI_CustomClass* mcc);  // NULL: no-op

// ---- attributes (I = OM_NEW, S = OM_SET, G = OM_GET, N = notifies) -------------------------------
constexpr ULONG MUIA_CANVAS_WIDTH = 0x800E5203;           // I G, at least 1
constexpr ULONG MUIA_CANVAS_HEIGHT = 0x800E5204;          // I G, at least 1
constexpr ULONG MUIA_CANVAS_OWNER = 0x800E5205;           // I S: receives the owner methods
constexpr ULONG MUIA_CANVAS_ONTEXT = 0x800E5206;          // I S: layer list texts, passed on
constexpr ULONG MUIA_CANVAS_OFFTEXT = 0x800E5207;
constexpr ULONG MUIA_CANVAS_LOCKEDTEXT = 0x800E5208;
constexpr ULONG MUIA_CANVAS_UNLOCKEDTEXT = 0x800E5209;
constexpr ULONG MUIA_CANVAS_LINKEDTEXT = 0x800E520A;
constexpr ULONG MUIA_CANVAS_UNLINKEDTEXT = 0x800E520B;
constexpr ULONG MUIA_CANVAS_LEFT = 0x800E520C;            // S G N: scroll position
constexpr ULONG MUIA_CANVAS_TOP = 0x800E520D;             // S G N
constexpr ULONG MUIA_CANVAS_VISWIDTH = 0x800E520E;        // G N: visible canvas pixels
constexpr ULONG MUIA_CANVAS_VISHEIGHT = 0x800E520F;       // G N
constexpr ULONG MUIA_CANVAS_ZOOM = 0x800E5210;            // S G N: percent
constexpr ULONG MUIA_CANVAS_ZOOMINDEX = 0x800E5211;       // S G N: step 0..32
constexpr ULONG MUIA_CANVAS_CENTRE = 0x800E5212;          // S G
constexpr ULONG MUIA_CANVAS_ZOOMTOFIT = 0x800E5213;       // S G
constexpr ULONG MUIA_CANVAS_BACKGROUND = 0x800E5214;      // I S G: 0..3
constexpr ULONG MUIA_CANVAS_CHECKSIZE = 0x800E5215;       // I S G
constexpr ULONG MUIA_CANVAS_CHECKCOLOUR1 = 0x800E5216;    // I S G, alpha forced to 0xFF
constexpr ULONG MUIA_CANVAS_CHECKCOLOUR2 = 0x800E5217;    // I S G, alpha forced to 0xFF
constexpr ULONG MUIA_CANVAS_HOLDBACKGROUND = 0x800E5218;  // S G
constexpr ULONG MUIA_CANVAS_BRUSH = 0x800E5219;           // I S G: const brushrecord*
constexpr ULONG MUIA_CANVAS_TOOL = 0x800E521A;            // I S G: TOOL_*
constexpr ULONG MUIA_CANVAS_DRAWMODE = 0x800E521B;        // I S G: DRAWMODE_*
constexpr ULONG MUIA_CANVAS_COLOUR1 = 0x800E521C;         // I S G, alpha forced to 0xFF
constexpr ULONG MUIA_CANVAS_COLOUR2 = 0x800E521D;         // I S G, alpha forced to 0xFF
constexpr ULONG MUIA_CANVAS_DARKEN = 0x800E521E;
constexpr ULONG MUIA_CANVAS_BRIGHTEN = 0x800E521F;
constexpr ULONG MUIA_CANVAS_MOSAICSIZE = 0x800E5220;
constexpr ULONG MUIA_CANVAS_KEEPALPHA = 0x800E5221;
constexpr ULONG MUIA_CANVAS_BLURRADIUS = 0x800E5222;
constexpr ULONG MUIA_CANVAS_GRAIN = 0x800E5223;
constexpr ULONG MUIA_CANVAS_COLOUROPACITY = 0x800E5224;
constexpr ULONG MUIA_CANVAS_COLOUR2OPACITY = 0x800E5225;  // clamped to 0..255
constexpr ULONG MUIA_CANVAS_BRUSHOPACITY = 0x800E5226;
constexpr ULONG MUIA_CANVAS_FILLED = 0x800E5227;
constexpr ULONG MUIA_CANVAS_ARROWSIZE = 0x800E5228;
constexpr ULONG MUIA_CANVAS_ARROWTYPE = 0x800E5229;
constexpr ULONG MUIA_CANVAS_FILLTHRESHOLD = 0x800E522A;
constexpr ULONG MUIA_CANVAS_FILLMODE = 0x800E522B;
constexpr ULONG MUIA_CANVAS_SPLINEORDER = 0x800E522E;
constexpr ULONG MUIA_CANVAS_SPLINEPOINTS = 0x800E522F;
constexpr ULONG MUIA_CANVAS_SYMMETRY = 0x800E5230;
constexpr ULONG MUIA_CANVAS_SYMMETRYKIND = 0x800E5231;    // clamped to 0..1
constexpr ULONG MUIA_CANVAS_SYMMETRYMIRROR = 0x800E5232;  // clamped to 0..1
constexpr ULONG MUIA_CANVAS_SYMMETRYCOUNT = 0x800E5233;   // clamped to 1..180
constexpr ULONG MUIA_CANVAS_TILEWIDTH = 0x800E5234;
constexpr ULONG MUIA_CANVAS_TILEHEIGHT = 0x800E5235;
constexpr ULONG MUIA_CANVAS_CHANGES = 0x800E5236;         // I S G N: the change count
constexpr ULONG MUIA_CANVAS_NAVWIDTH = 0x800E5237;        // I S G
constexpr ULONG MUIA_CANVAS_NAVHEIGHT = 0x800E5238;       // I S G
constexpr ULONG MUIA_CANVAS_NAVZOOM = 0x800E5239;         // I: step; S G: percent
constexpr ULONG MUIA_CANVAS_POINTERX = 0x800E523A;        // N: pointer status, set by the input code
constexpr ULONG MUIA_CANVAS_POINTERY = 0x800E523B;
constexpr ULONG MUIA_CANVAS_DRAGWIDTH = 0x800E523C;
constexpr ULONG MUIA_CANVAS_DRAGHEIGHT = 0x800E523D;
constexpr ULONG MUIA_CANVAS_DRAGDIAGONAL = 0x800E523E;
constexpr ULONG MUIA_CANVAS_SPEED = 0x800E523F;
constexpr ULONG MUIA_CANVAS_DRAGANGLE = 0x800E5240;
constexpr ULONG MUIA_CANVAS_PIXEL = 0x800E5241;
constexpr ULONG MUIA_CANVAS_QUIET = 0x800E5242;           // S G
constexpr ULONG MUIA_CANVAS_ACTIVELAYER = 0x800E5243;     // S G N
constexpr ULONG MUIA_CANVAS_LAYERCHANGED = 0x800E5244;    // N
constexpr ULONG MUIA_CANVAS_UNDOPOS = 0x800E5245;         // S N; -2 = the undo list's active entry
constexpr ULONG MUIA_CANVAS_UNDOENABLED = 0x800E5246;     // I S G
constexpr ULONG MUIA_CANVAS_NOUNDO = 0x800E5247;          // N
constexpr ULONG MUIA_CANVAS_NOREDO = 0x800E5248;          // N
constexpr ULONG MUIA_CANVAS_NOREPEAT = 0x800E5249;        // N
constexpr ULONG MUIA_CANVAS_SHAPEOPACITYMODE = 0x800E524A;  // I S G: the four modifier groups
constexpr ULONG MUIA_CANVAS_SHAPEOPACITYINVERSE = 0x800E524B;
constexpr ULONG MUIA_CANVAS_SHAPEOPACITY1 = 0x800E524C;
constexpr ULONG MUIA_CANVAS_SHAPEOPACITY2 = 0x800E524D;
constexpr ULONG MUIA_CANVAS_SHAPEOPACITYSPEED = 0x800E524E;
constexpr ULONG MUIA_CANVAS_SHAPESIZEMODE = 0x800E524F;
constexpr ULONG MUIA_CANVAS_SHAPESIZEINVERSE = 0x800E5250;
constexpr ULONG MUIA_CANVAS_SHAPESIZE1 = 0x800E5251;
constexpr ULONG MUIA_CANVAS_SHAPESIZE2 = 0x800E5252;
constexpr ULONG MUIA_CANVAS_SHAPESIZESPEED = 0x800E5253;
constexpr ULONG MUIA_CANVAS_BRUSHOPACITYMODE = 0x800E5254;
constexpr ULONG MUIA_CANVAS_BRUSHOPACITYINVERSE = 0x800E5255;
constexpr ULONG MUIA_CANVAS_BRUSHOPACITY1 = 0x800E5256;
constexpr ULONG MUIA_CANVAS_BRUSHOPACITY2 = 0x800E5257;
constexpr ULONG MUIA_CANVAS_BRUSHOPACITYSPEED = 0x800E5258;
constexpr ULONG MUIA_CANVAS_BRUSHSIZEMODE = 0x800E5259;
constexpr ULONG MUIA_CANVAS_BRUSHSIZEINVERSE = 0x800E525A;
constexpr ULONG MUIA_CANVAS_BRUSHSIZE = 0x800E525B;
constexpr ULONG MUIA_CANVAS_BRUSHSIZESPEED = 0x800E525C;
// Ours: the undo history's byte budget (I S G, bytes, default 256 MB; 0 keeps no bound). The
// oldest records beyond it are dropped, never the base record.
constexpr ULONG MUIA_CANVAS_UNDOBUDGET = 0x800E525D;

constexpr int64_t CANVAS_UNDOBUDGET_DEFAULT = int64_t(256) << 20;

// ---- methods (message fields after the ID; all LONG/IPTR) ----------------------------------------
constexpr ULONG MUIM_CANVAS_MAGNIFIER = 0x800E6202;          // {on}
constexpr ULONG MUIM_CANVAS_SHOWNAVIGATOR = 0x800E6203;      // {open}
constexpr ULONG MUIM_CANVAS_UPDATENAVIGATOR = 0x800E6204;    // {x, y, width, height, zoom}
constexpr ULONG MUIM_CANVAS_NAVTICK = 0x800E6205;            // {}
constexpr ULONG MUIM_CANVAS_INPUT = 0x800E6206;              // {class, code, qualifier, x, y}
constexpr ULONG MUIM_CANVAS_RELAYOUT = 0x800E6207;           // {x, y}
constexpr ULONG MUIM_CANVAS_CLEARLAYER = 0x800E6208;         // {index}
constexpr ULONG MUIM_CANVAS_RESET = 0x800E6209;              // {width, height, droplayers}
constexpr ULONG MUIM_CANVAS_DRAWSHAPE = 0x800E620A;          // {tool, filled, colour, count, points}
constexpr ULONG MUIM_CANVAS_PICKCOLOUR = 0x800E620B;         // {on}
constexpr ULONG MUIM_CANVAS_GRABBRUSH = 0x800E620C;          // {variant}
constexpr ULONG MUIM_CANVAS_UNDO = 0x800E620D;               // {}
constexpr ULONG MUIM_CANVAS_REDO = 0x800E620E;               // {}
constexpr ULONG MUIM_CANVAS_NOP = 0x800E620F;                // {}: returns 0
constexpr ULONG MUIM_CANVAS_FLUSHUNDO = 0x800E6210;          // {position}
constexpr ULONG MUIM_CANVAS_REPEATLASTDRAWOP = 0x800E6211;   // {flags}
constexpr ULONG MUIM_CANVAS_PLACECENTRE = 0x800E6212;        // {on}
constexpr ULONG MUIM_CANVAS_PLACEGRID = 0x800E6213;          // {on}
constexpr ULONG MUIM_CANVAS_BRUSHRESIZE = 0x800E6214;        // {on}
constexpr ULONG MUIM_CANVAS_BRUSHROTATE = 0x800E6215;        // {on}
constexpr ULONG MUIM_CANVAS_ADDLAYER = 0x800E621D;           // {position, name}: list position or -1
constexpr ULONG MUIM_CANVAS_NEWLAYER = 0x800E621E;           // {position, name, pixels, width, height, colour}
constexpr ULONG MUIM_CANVAS_GETIMAGE = 0x800E621F;           // {which, buffer, LONG* width, LONG* height, remove}
constexpr ULONG MUIM_CANVAS_SETPATTERN = 0x800E6220;         // {bytes, lastindex}

// Messages. Every field is one IPTR wide, as the methods are sent with DoMethod.
struct MUIP_CANVAS_ON {  // MAGNIFIER, SHOWNAVIGATOR, PICKCOLOUR, PLACECENTRE, PLACEGRID, BRUSHRESIZE, BRUSHROTATE
  ULONG MethodID;
  IPTR on;
};
struct MUIP_CANVAS_GRABBRUSH {
  ULONG MethodID;
  IPTR variant;
};
struct MUIP_CANVAS_UPDATENAVIGATOR {
  ULONG MethodID;
  SIPTR x, y, width, height, zoom;
};
struct MUIP_CANVAS_INPUT {
  ULONG MethodID;
  SIPTR cls, code, qualifier, x, y;
};
struct MUIP_CANVAS_RELAYOUT {
  ULONG MethodID;
  SIPTR x, y;
};
struct MUIP_CANVAS_CLEARLAYER {
  ULONG MethodID;
  SIPTR index;
};
struct MUIP_CANVAS_RESET {
  ULONG MethodID;
  SIPTR width, height, droplayers;
};
struct MUIP_CANVAS_DRAWSHAPE {
  ULONG MethodID;
  SIPTR tool, filled, colour, count;
  const LONG* points;  // count (x, y) pairs
};
struct MUIP_CANVAS_FLUSHUNDO {
  ULONG MethodID;
  SIPTR position;
};
struct MUIP_CANVAS_REPEATLASTDRAWOP {
  ULONG MethodID;
  SIPTR flags;
};
struct MUIP_CANVAS_ADDLAYER {
  ULONG MethodID;
  SIPTR position;
  CONST_STRPTR name;
};
struct MUIP_CANVAS_NEWLAYER {
  ULONG MethodID;
  SIPTR position;
  CONST_STRPTR name;
  const uint32_t* pixels;  // width x height ARGB words, rows width x 4 bytes apart, or NULL
  SIPTR width, height;
  SIPTR colour;            // not used
};
struct MUIP_CANVAS_GETIMAGE {
  ULONG MethodID;
  SIPTR which;      // GETIMAGE_*, or a list position of 0 or more
  uint32_t* buffer; // rows *width x 4 bytes apart
  LONG* width;      // in: the buffer's width; out: the width copied
  LONG* height;     // in: the buffer's height; out: the height copied
  SIPTR remove;     // TRUE: the layers are taken out and freed
};
struct MUIP_CANVAS_SETPATTERN {
  ULONG MethodID;
  const UBYTE* bytes;
  SIPTR lastindex;
};

// Layer insert positions (NEWLAYER, ADDLAYER) besides a list position of 0 or more (0 = top).
constexpr LONG LAYERPOS_BOTTOM = -1;
constexpr LONG LAYERPOS_TOP = 0;
constexpr LONG LAYERPOS_ACTIVE = -2;
constexpr LONG LAYERPOS_BELOWACTIVE = -3;
// CLEARLAYER: -1 the active layer; any other negative index every layer.
constexpr LONG CLEARLAYER_ACTIVE = -1;
constexpr LONG CLEARLAYER_ALL = -2;
// GETIMAGE which.
constexpr LONG GETIMAGE_ACTIVE = -1;
constexpr LONG GETIMAGE_ALL = -2;
constexpr LONG GETIMAGE_SELECTED = -3;
constexpr int GETIMAGE_MAXPOSITIONS = 256;

// ---- owner protocol (sent to MUIA_CANVAS_OWNER) ------------------------------------------------
constexpr ULONG MUIM_PAINTCLASS_BRUSHGRABBED = 0x800E6216;      // {ok, pixels, width, height}
constexpr ULONG MUIM_PAINTCLASS_COLOURPICKED = 0x800E6217;      // {ok, argb}
constexpr ULONG MUIM_PAINTCLASS_PLACECENTREDONE = 0x800E6218;   // {0, 0}
constexpr ULONG MUIM_PAINTCLASS_PLACEGRIDDONE = 0x800E6219;     // {0, 0}
constexpr ULONG MUIM_PAINTCLASS_BRUSHRESIZEDONE = 0x800E621A;   // {0, 0}
constexpr ULONG MUIM_PAINTCLASS_BRUSHROTATEDONE = 0x800E621B;   // {0, 0}
constexpr ULONG MUIM_PAINTCLASS_BRUSHOP = 0x800E5702;           // {operation, arguments...}
constexpr ULONG MUIA_PAINTCLASS_TOOL = 0x800E571A;              // set on the owner

// ---- values ---------------------------------------------------------------------------------------
// Tools (MUIA_CANVAS_TOOL).
constexpr LONG TOOL_DOT = 0;
constexpr LONG TOOL_PEN = 1;
constexpr LONG TOOL_LINE = 2;
constexpr LONG TOOL_POLYGON = 3;
constexpr LONG TOOL_SPLINE = 4;
constexpr LONG TOOL_RECTANGLE = 5;
constexpr LONG TOOL_CIRCLE = 6;
constexpr LONG TOOL_ELLIPSE = 7;
constexpr LONG TOOL_ARROW = 8;
constexpr LONG TOOL_FILL = 9;
constexpr int TOOLCOUNT = 10;

// Draw modes (MUIA_CANVAS_DRAWMODE).
constexpr LONG DRAWMODE_BRUSH = 0;
constexpr LONG DRAWMODE_COLOUR = 1;
constexpr LONG DRAWMODE_UNAVAILABLE = 2;
constexpr LONG DRAWMODE_TINT = 3;
constexpr LONG DRAWMODE_BLUR = 4;
constexpr LONG DRAWMODE_DARKEN = 5;
constexpr LONG DRAWMODE_BRIGHTEN = 6;
constexpr LONG DRAWMODE_GREY = 7;
constexpr LONG DRAWMODE_GRAIN = 8;
constexpr LONG DRAWMODE_MOSAIC = 9;
constexpr LONG DRAWMODE_NEGATIVE = 10;
constexpr LONG DRAWMODE_FLIPX = 11;
constexpr LONG DRAWMODE_FLIPY = 12;
constexpr LONG DRAWMODE_CLEAR = 13;
constexpr LONG DRAWMODE_ERASER = 14;
constexpr int DRAWMODECOUNT = 15;

// Interaction modes (the canvas's mode field).
constexpr LONG CANVASMODE_DRAW = 0;
constexpr LONG CANVASMODE_PICKCOLOUR = 1;
constexpr LONG CANVASMODE_GRABBRUSH = 2;
constexpr LONG CANVASMODE_PLACECENTRE = 3;
constexpr LONG CANVASMODE_MAGNIFIER = 4;
constexpr LONG CANVASMODE_PLACEGRID = 6;
constexpr LONG CANVASMODE_BRUSHRESIZE = 8;
constexpr LONG CANVASMODE_BRUSHROTATE = 9;

// Background kinds (MUIA_CANVAS_BACKGROUND).
constexpr LONG BACKGROUND_BLACK = 0;    // transparent black
constexpr LONG BACKGROUND_WHITE = 1;    // 0x00FFFFFF
constexpr LONG BACKGROUND_PLAIN = 2;    // check colour 1
constexpr LONG BACKGROUND_CHECKER = 3;  // squares of the check size
