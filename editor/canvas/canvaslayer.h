// One layer of the canvas picture and the layer stack's access routines.
//
// A `canvaslayer` owns a 32-bit bitmap of its own size with a LayerInfo and one upfront layer
// whose RastPort every drawing operation writes to. The layers are the entries of the canvas's
// layer list (layerlist.h): position 0 is the top layer, the highest position the bottom one,
// and the list's active entry is the active layer. A layer belongs to the canvas while listed,
// and to the undo record that took it out while it is detached (undo.h).
//
// Graphics need the screen, so a layer made before the canvas is set up keeps a copy of its
// pixels as pending pixels until MUIM_Setup gives it its bitmap (layergraphics); a layer that
// has graphics already keeps them (Setup after Cleanup changes nothing). A step that fails
// leaves the later fields empty: such a layer has no RastPort and drawing on it does nothing.
// Sizes: width and height are at most 32767 (the bitmap limit); byte counts are 64-bit.
#pragma once

#include <cstdint>

#include "platform/exec/types.h"

struct BitMap;
struct RastPort;
struct Layer;
struct Layer_Info;
struct canvasinstance;

constexpr int LAYERNAMESIZE = 32;

struct canvaslayer {
  WORD detached;        // TRUE while held only by an undo record
  BitMap* bitmap;       // width x height, depth 32, or NULL
  Layer_Info* layerinfo;
  Layer* layer;
  RastPort* rastport;   // the layer's RastPort, or NULL without graphics
  uint32_t* pending;    // pixels waiting for the graphics (width x height words), or NULL
  LONG pendingwidth;
  LONG pendingheight;
  ULONG fillcolour;     // ARGB used when graphics come without pixels: 0
  LONG linked;
  LONG locked;
  LONG opacity;         // 0..255, used when compositing
  WORD visible;         // invisible layers are skipped by compositing and drawing
  char name[LAYERNAMESIZE + 1];
  LONG x, y;            // position on the canvas, 0, 0
  LONG width, height;   // size of the bitmap
};

// A new record of width x height (NULL when the record cannot be had, or for an empty size);
// with pixels (rows width x 4 bytes apart) it keeps a copy as pending pixels, and `copied` (when
// given) says whether that copy could be made. The name is cut at 32 characters; NULL gives
// "New Layer".
canvaslayer* newcanvaslayer(LONG width, LONG height, CONST_STRPTR name, const uint32_t* pixels, bool* copied);
// Gives the layer its bitmap, LayerInfo, Layer and RastPort (friend: the screen's bitmap, or
// NULL) and writes its pending pixels (or its fill colour). A layer that has a RastPort already
// is left alone. FALSE when a step failed.
bool layergraphics(canvaslayer* l, BitMap* friendbm);
// Frees the graphics, the pending pixels and the record. NULL: no-op.
void freecanvaslayer(canvaslayer* l);

// The layer stack of a canvas (all read the canvas's layer list):
canvaslayer* getlayer(canvasinstance* c, LONG index);     // -1: the active entry; NULL when none
canvaslayer* activelayer(canvasinstance* c);              // the active layer when visible, else NULL
RastPort* activerastport(canvasinstance* c);              // its RastPort, or NULL
LONG layerindex(canvasinstance* c, const canvaslayer* l); // list position, -1 when absent
LONG layercount(canvasinstance* c);
void removelayer(canvasinstance* c, canvaslayer* l);      // out of the list if there; not freed
// Inserts at a LAYERPOS_* code or a list position; returns the record's new list position.
LONG insertlayer(canvasinstance* c, canvaslayer* l, LONG position);
