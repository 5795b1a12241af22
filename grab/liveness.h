// Liveness of the screens and windows a grab works on.
//
// A grab never keeps a bare pointer: it keeps a reference (the pointer and the serial number
// the platform gave the screen or window when it was made) and checks it under the intuition
// lock before each use. A screen or window that closed, even one whose memory a new one took,
// fails the check. The snapshots read what a mode needs (box, title, compositing, layer) in the
// same locked stretch as the check, so what they give belongs to the object checked.
//
// screenstillopen / windowstillopen walk the system's screen list and the screen's window list
// with the intuition lock held only while walking; they return the object, or NULL.
#pragma once

#include "grab/grabjob.h"
#include "platform/intuition/intuition.h"

struct screenref {
  Screen* screen;
  ULONG serial;
};
struct windowref {
  Window* window;
  ULONG serial;
};

inline screenref refof(Screen* s) { return {s, s ? s->Serial : 0}; }
inline windowref refof(Window* w) { return {w, w ? w->Serial : 0}; }

Screen* screenstillopen(screenref screen);
Window* windowstillopen(screenref screen, windowref window);
// Any open window with this pointer and serial, on any screen; NULL otherwise.
Window* windowopenanywhere(windowref window);

struct screensnapshot {
  screenref screen;
  LONG width, height;
  LONG mousex, mousey;       // the pointer on the screen
  LONG compositing;
  ULONG firstpointertype;    // the pointer type of its first window, 0 when it has none
  char title[GRABJOB_TITLESIZE];
};
struct windowsnapshot {
  windowref window;
  screenref screen;
  Layer* layer;
  LONG left, top, width, height;
  LONG compositing;          // of its screen
  ULONG pointertype;
  char title[GRABJOB_TITLESIZE];
};

BOOL snapshotscreen(screenref screen, screensnapshot* out);
// The window must still be open (on any screen); its screen comes with it.
BOOL snapshotwindow(windowref window, windowsnapshot* out);
