// The auxiliary windows of the grab modes, and the shape of their selection loops.
//
// All are borderless, topmost tool windows on the grabbed screen (left out of hit tests, so a
// pick under a marker finds the window beneath), titled "Marlin":
//   openselectwindow   1 x 1, invisible to the user, gets every input event of the screen once
//                      the mode obtains them (WM_ObtainEvents); mouse buttons and keys, plus the
//                      caller's extra classes (mouse moves for dragging);
//   openshapewindow    the whole screen, see-through, shows the outline being drawn; gets mouse
//                      buttons, moves, keys and ticks;
//   openmarkwindow     a translucent box of one colour (opacity in the top byte) filled with it;
//   openmagnifierwindow 1 x 1, moved and drawn by the magnifier.
// Each returns NULL when the window does not open (or the screen is gone).
//
// A selection loop waits on the window's port and Ctrl-C (selectwait), takes every message off
// the port and replies to it (selectnext), and ends on: Esc or "f" (cancel), the right button
// released (cancel, or the polygon's end), Ctrl-C (cancel), or the left button released after a
// press (the mode's selection step).
#pragma once

#include "grab/liveness.h"
#include "platform/intuition/intuition.h"

constexpr CONST_STRPTR GRABWINDOWTITLE = "Marlin";
constexpr ULONG MARKER_OPACITY = 0x80;
constexpr ULONG MARKER_COLOUR = 0x8080AAFF;       // light blue, half transparent
constexpr ULONG MARKER_EDGECOLOUR_PLAIN = 0x80FFFF00;  // the edges on a screen without compositing

Window* openselectwindow(screenref screen, ULONG extraclasses);
Window* openshapewindow(screenref screen);
Window* openmarkwindow(screenref screen, LONG x, LONG y, LONG width, LONG height, ULONG opacity, ULONG colour);
Window* openmagnifierwindow(screenref screen);
// Moves and sizes a marker window and fills it with its colour again.
void placemarkwindow(Window* w, LONG x, LONG y, LONG width, LONG height, ULONG colour);
void closegrabwindow(Window* w);  // NULL is harmless

// One input of a selection loop, the position in screen coordinates.
struct selectinput {
  ULONG cls;
  UWORD code;
  UWORD qualifier;
  LONG x, y;
};

enum class selectkind { none, cancel, leftdown, leftup, rightup, move, rawkey, tick };
selectkind classify(const selectinput& in);

// Waits for the window's port, Ctrl-C and the extra signals; returns the signals received.
ULONG selectwait(Window* w, ULONG extrasignals);
// The next message of the window's port, copied and replied; FALSE when the port is empty.
BOOL selectnext(Window* w, selectinput* out);
// Ctrl-C received (and taken) since the last look.
BOOL ctrlc(ULONG signals);

// Obtains every input event of the screen for w and sets the aiming pointer; FALSE on failure.
BOOL obtainevents(Window* w, ULONG pointertype);
void releaseevents(Window* w);

// The window under the screen position (its reference, taken in the same locked stretch), with
// its screen's layers locked around the look-up; {NULL, 0} for the background (tool windows
// never count).
windowref windowunder(screenref screen, LONG x, LONG y);
