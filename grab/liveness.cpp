// Liveness checks and snapshots of screens and windows, under the intuition lock.
#include "grab/liveness.h"

#include <cstring>

namespace {

// The destructor gives the key back on every way out of a function, early returns included, so no
// path leaves the system's lists locked.
struct ibaselock {
  ULONG key = LockIBase(0);
  ~ibaselock() { UnlockIBase(key); }
};

// The caller must hold the lock. A pointer match settles the search: for a reference {P, 7}, a
// screen at P with serial 9 is a newer one in the same memory, and the answer is NULL.
Screen* findscreen(screenref s) {
  if (!s.screen) return nullptr;
  for (Screen* scr = platform::intuitionbase()->FirstScreen; scr; scr = scr->NextScreen)
    if (scr == s.screen) return scr->Serial == s.serial && scr->Open ? scr : nullptr;
  return nullptr;
}

// Takes a NULL screen, so findscreen's result can be passed in unchecked.
Window* findwindow(Screen* scr, windowref w) {
  if (!scr || !w.window) return nullptr;
  for (Window* win = scr->FirstWindow; win; win = win->NextWindow)
    if (win == w.window) return win->Serial == w.serial && win->Open ? win : nullptr;
  return nullptr;
}

void copytitle(char* field, const UBYTE* title) {
  grabjobcopytext(field, GRABJOB_TITLESIZE, reinterpret_cast<const char*>(title));
}

}  // namespace

// The lock is gone once this returns. A caller that goes on to read the screen must hold LockIBase
// around both the call and the reading, as newmagnifier and drawmagnifier do.
Screen* screenstillopen(screenref screen) {
  ibaselock lock;
  return findscreen(screen);
}

// A window that is open on another screen than the given one counts as gone here;
// windowopenanywhere still finds it.
Window* windowstillopen(screenref screen, windowref window) {
  ibaselock lock;
  return findwindow(findscreen(screen), window);
}

Window* windowopenanywhere(windowref window) {
  ibaselock lock;
  for (Screen* scr = platform::intuitionbase()->FirstScreen; scr; scr = scr->NextScreen)
    if (Window* w = findwindow(scr, window)) return w;
  return nullptr;
}

BOOL snapshotscreen(screenref screen, screensnapshot* out) {
  ibaselock lock;
  Screen* s = findscreen(screen);
  if (!s || !out) return FALSE;
  out->screen = screen;
  out->width = s->Width;
  out->height = s->Height;
  out->mousex = s->MouseX;
  out->mousey = s->MouseY;
  out->compositing = s->Compositing ? 1 : 0;
  out->firstpointertype = s->FirstWindow ? s->FirstWindow->PointerType : 0;
  copytitle(out->title, s->Title);
  return TRUE;
}

BOOL snapshotwindow(windowref window, windowsnapshot* out) {
  ibaselock lock;
  // This call takes the lock a second time and releases only its own hold. The outer one lasts to
  // the return, so w stays valid while its fields are copied.
  Window* w = windowopenanywhere(window);
  if (!w || !out) return FALSE;
  out->window = window;
  out->screen = refof(w->WScreen);
  out->layer = w->WLayer;
  out->left = w->LeftEdge;
  out->top = w->TopEdge;
  out->width = w->Width;
  out->height = w->Height;
  out->compositing = w->WScreen && w->WScreen->Compositing ? 1 : 0;
  out->pointertype = w->PointerType;
  copytitle(out->title, w->Title);
  return TRUE;
}
