// Shared inside the canvas and its drawing engine: the instance, the handlers the dispatcher
// calls and the small services every part uses. Not for the editor shell (it has canvas.h).
#pragma once

#include "editor/canvas/canvasclass.h"
#include "editor/canvas/canvasdata.h"
#include "platform/intuition/boopsi.h"

struct canvaslayer;

inline canvasinstance* canvasof(IClass* cl, Object* obj) { return INST_DATA<canvasinstance>(cl, obj); }

// Sets an attribute on the canvas itself, so that notifications reach its observers.
void setself(canvasinstance* c, ULONG attr, IPTR value);
// Sets it without notifications.
void nnsetself(canvasinstance* c, ULONG attr, IPTR value);
// Flashes the canvas's screen (or the default one).
void canvasbeep(canvasinstance* c);
// The screen's bitmap for friend allocations, or NULL (headless, not set up).
BitMap* canvasfriend(canvasinstance* c);

// Layers (layers.cpp).
bool layersnew(canvasinstance* c, TagItem* tags);
void layersdispose(canvasinstance* c);
void layerssetup(canvasinstance* c);
IPTR canvasnewlayer(canvasinstance* c, MUIP_CANVAS_NEWLAYER* msg);
IPTR canvasaddlayer(canvasinstance* c, MUIP_CANVAS_ADDLAYER* msg);
IPTR canvasclearlayer(canvasinstance* c, MUIP_CANVAS_CLEARLAYER* msg);
IPTR canvasgetimage(canvasinstance* c, MUIP_CANVAS_GETIMAGE* msg);
void setactivelayer(canvasinstance* c, LONG position);
LONG getactivelayer(canvasinstance* c);
void layernotify(canvasinstance* c, bool on);  // the list's active entry -> ACTIVELAYER

// Undo (undohistory.cpp).
bool undonew(canvasinstance* c);
void undodispose(canvasinstance* c);
IPTR canvasundo(canvasinstance* c);
IPTR canvasredo(canvasinstance* c);
IPTR canvasflushundo(canvasinstance* c, MUIP_CANVAS_FLUSHUNDO* msg);
IPTR canvasreset(canvasinstance* c, MUIP_CANVAS_RESET* msg);
void setundopos(canvasinstance* c, LONG position);
void ensureundobase(canvasinstance* c);  // a history switched on while empty gets its base

// View and navigator (view.cpp).
bool viewnew(canvasinstance* c);
void viewdispose(canvasinstance* c);
void viewsetup(canvasinstance* c);
void viewcleanup(canvasinstance* c);
void viewshow(canvasinstance* c);
void viewhide(canvasinstance* c);
void setscroll(canvasinstance* c, LONG left, LONG top);         // LEFT / TOP
void setzoomstep(canvasinstance* c, LONG step);                 // ZOOM / ZOOMINDEX
void setcentre(canvasinstance* c, LONG on);
void setnavzoom(canvasinstance* c, LONG percent);
IPTR canvasrelayout(canvasinstance* c, MUIP_CANVAS_RELAYOUT* msg);
IPTR canvasshownavigator(canvasinstance* c, MUIP_CANVAS_ON* msg);
IPTR canvasupdatenavigator(canvasinstance* c, MUIP_CANVAS_UPDATENAVIGATOR* msg);
IPTR canvasnavtick(canvasinstance* c);

// Rendering (render.cpp).
IPTR canvasdrawmethod(canvasinstance* c, ULONG flags);
