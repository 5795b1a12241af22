// The editor object's public IDs: attributes and methods of paintclass. The methods the canvas
// sends to its owner (BRUSHGRABBED ... BRUSHROTATEDONE, BRUSHOP) and MUIA_PAINTCLASS_TOOL are
// declared with the canvas (editor/canvas/canvasclass.h), which both sides include.
#pragma once

#include "editor/canvas/canvasclass.h"

// ---- attributes (I = creation, S = set, G = get) ----
constexpr ULONG MUIA_PAINTCLASS_LAYERCOUNT = 0x800E5707;     // I
constexpr ULONG MUIA_PAINTCLASS_BRUSH = 0x800E5709;          // SG: the current brush
constexpr ULONG MUIA_PAINTCLASS_DATADIR = 0x800E570A;        // ISG: at most 511 characters
constexpr ULONG MUIA_PAINTCLASS_STRINGS = 0x800E570B;        // I: 57 overriding texts
constexpr ULONG MUIA_PAINTCLASS_PIXELS = 0x800E570C;         // I: the picture
constexpr ULONG MUIA_PAINTCLASS_WIDTH = 0x800E570D;          // I
constexpr ULONG MUIA_PAINTCLASS_HEIGHT = 0x800E570E;         // I
constexpr ULONG MUIA_PAINTCLASS_USERVALUE = 0x800E5719;      // SG
constexpr ULONG MUIA_PAINTCLASS_SYMKIND = 0x800E571D;        // SG
constexpr ULONG MUIA_PAINTCLASS_SYMMIRROR = 0x800E571E;      // SG
constexpr ULONG MUIA_PAINTCLASS_SYMCOUNT = 0x800E571F;       // SG
constexpr ULONG MUIA_PAINTCLASS_TILEWIDTH = 0x800E5720;      // SG
constexpr ULONG MUIA_PAINTCLASS_TILEHEIGHT = 0x800E5721;     // SG
constexpr ULONG MUIA_PAINTCLASS_SCALEMETHOD = 0x800E572B;    // SG
constexpr ULONG MUIA_PAINTCLASS_SMOOTHROTATE = 0x800E572C;   // SG
constexpr ULONG MUIA_PAINTCLASS_COLOUROPACITY = 0x800E572D;  // SG
constexpr ULONG MUIA_PAINTCLASS_COLOUR2OPACITY = 0x800E572E; // SG
constexpr ULONG MUIA_PAINTCLASS_BRUSHOPACITY = 0x800E572F;   // SG
constexpr ULONG MUIA_PAINTCLASS_DARKEN = 0x800E5730;         // SG
constexpr ULONG MUIA_PAINTCLASS_BRIGHTEN = 0x800E5731;       // SG
constexpr ULONG MUIA_PAINTCLASS_MOSAICSIZE = 0x800E5732;     // SG
constexpr ULONG MUIA_PAINTCLASS_KEEPALPHA = 0x800E5733;      // SG
constexpr ULONG MUIA_PAINTCLASS_BLURRADIUS = 0x800E5734;     // SG
constexpr ULONG MUIA_PAINTCLASS_GRAIN = 0x800E5735;          // SG
constexpr ULONG MUIA_PAINTCLASS_FILLTHRESHOLD = 0x800E5736;  // SG
constexpr ULONG MUIA_PAINTCLASS_FILLMODE = 0x800E5737;       // SG
constexpr ULONG MUIA_PAINTCLASS_STEPSIZE = 0x800E5738;       // SG
constexpr ULONG MUIA_PAINTCLASS_LINEMODE = 0x800E5739;       // SG
constexpr ULONG MUIA_PAINTCLASS_PATTERNSTRETCH = 0x800E573A; // SG
constexpr ULONG MUIA_PAINTCLASS_SPLINEORDER = 0x800E573B;    // SG
constexpr ULONG MUIA_PAINTCLASS_SPLINEPOINTS = 0x800E573C;   // SG
constexpr ULONG MUIA_PAINTCLASS_DRAWMODE = 0x800E573D;       // SG
constexpr ULONG MUIA_PAINTCLASS_COLOUR1 = 0x800E573E;        // SG
constexpr ULONG MUIA_PAINTCLASS_COLOUR2 = 0x800E573F;        // SG
constexpr ULONG MUIA_PAINTCLASS_ARROWSIZE = 0x800E5743;      // SG
constexpr ULONG MUIA_PAINTCLASS_ARROWTYPE = 0x800E5744;      // SG
constexpr ULONG MUIA_PAINTCLASS_ANTIALIAS = 0x800E5745;      // SG
constexpr ULONG MUIA_PAINTCLASS_NAVWIDTH = 0x800E5746;       // SG
constexpr ULONG MUIA_PAINTCLASS_NAVHEIGHT = 0x800E5747;      // SG
constexpr ULONG MUIA_PAINTCLASS_NAVZOOM = 0x800E5748;        // SG
constexpr ULONG MUIA_PAINTCLASS_USERWORD = 0x800E5749;       // SG
constexpr ULONG MUIA_PAINTCLASS_CENTRE = 0x800E574A;         // SG

// ---- methods ----
constexpr ULONG MUIM_PAINTCLASS_LOADBRUSH = 0x800E5703;    // {path or 0}
constexpr ULONG MUIM_PAINTCLASS_SAVEBRUSH = 0x800E5704;    // {brush or 0, path or 0}
constexpr ULONG MUIM_PAINTCLASS_REMOVEBRUSH = 0x800E5705;  // {brush or 0}
constexpr ULONG MUIM_PAINTCLASS_HOTKEY = 0x800E5706;       // {}
constexpr ULONG MUIM_PAINTCLASS_ENABLE = 0x800E5708;       // {which, disabled}
constexpr ULONG MUIM_PAINTCLASS_GETIMAGE = 0x800E5716;     // {which, buffer, &width, &height, remove}

// BRUSHOP 16 {16, brush or 0}: a clone of the given brush, or of the current one for 0.
constexpr LONG BRUSHOP_CLONE = 16;
