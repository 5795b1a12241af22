// Window.mui: a window holding one root object, its event handlers and its input stage.
//
// Opening (MUIA_Window_Open TRUE, change-only): the root is set up, asked for its sizes and laid
// out to MUIA_Window_Width x Height (default: the root's default size, clamped to its minimum and
// maximum; no borders but the scroller strips below), shown and drawn. Until the display side opens intuition windows the
// window renders into a buffer of its own (a super layer on a private LayerInfo), so _rp, pixels
// and clipping work headless; MUIA_Window_Window is then NULL. Opening fails (Open stays FALSE)
// when the root's Setup fails or the buffer cannot be made. Closing hides, cleans up and frees the
// buffer. MUIA_Window_CloseRequest is an event (every set), sent by the close gadget or
// platform::mui::closerequest.
//
// Resizing: when the intuition window's size changes (IDCMP_NEWSIZE: the size gadget, SizeWindow,
// ChangeWindowBox) the root is hidden, laid out again into the new inner size (kept within its
// minimum and maximum, at the top left; the rest shows the window background), shown and drawn;
// it stays set up. MUIA_Window_Width and Height then read the new inner size and notify (each only
// when it changed). The event goes on to the event handlers afterwards.
//
// Border scrollers: a strip of MUI_SCROLLER_SIZE pixels along the right (bottom, left) edge of the
// window's inner area is the window's border for scrollers when MUIA_Window_UseRightBorderScroller
// (UseBottomBorderScroller) is TRUE or a Prop of the window asks for that border (classes.h). The
// root then gets the inner area less the strips, and the border Props are laid out along their
// strips: the sides from the top down to the bottom strip, the bottom between the side strips.
// MUIA_Window_Width and Height (and the size taken from the root) include the strips.
//
// Input (platform::mui::windowinput): every event goes to the event handler nodes whose
// ehn_Events match its class, wherever the pointer is, highest priority first and in insertion
// order among equals (over a snapshot: nodes removed during the dispatch are skipped, nodes added
// run from the next event). A node with ehn_Class gets CoerceMethod(ehn_Class, ehn_Object,
// MUIM_HandleEvent, imsg, 0), one without a DoMethod. A result with MUI_EventHandlerRC_Eat stops
// the later nodes and the built-in stage; otherwise the built-in stage runs the input modes of
// area.h (the left button), drag and drop (drag.h) and the context menus (the right button).
// Before the nodes, a button press closes the open pop-up panels of the window's application
// that it is not inside of, and is then taken (classes.h, popinput).
//
// Keys (built-in stage): Tab and Shift-Tab move MUIA_Window_ActiveObject along the cycle chain
// (shown, enabled objects with MUIA_CycleChain, depth first in window order, wrapping; from no
// active object Tab takes the first, Shift-Tab the last). Return acknowledges an active string
// (then, with MUIA_String_AdvanceOnCR and the string in the chain, moves on as Tab does), presses
// an active object that has an input mode (down and up in its middle, as a click), and otherwise
// presses MUIA_Window_DefaultObject or, for a string, makes it active. Other characters and the
// cursor keys (left, right, home, end) go to an active string. The active object is outlined
// (windowmark). A key with right-Amiga (IEQUALIFIER_RCOMMAND) is a menu shortcut (menushortcut in
// menu.h). Space clicks an active object with an input mode, as Return does. An enabled active
// control takes its own keys first: a Cycle steps on with Space or cursor down and back with
// Shift-Space or cursor up (wrapping); a Radio moves with the cursor keys (up/left back,
// down/right on, clamped); a Numeric or Slider steps by one with cursor left/right. A Listview
// takes its keys and clicks through its list's own event handler node (list.h). Held keys repeat
// (IEQUALIFIER_REPEAT): typing and the cursor keys act on every repeat; a repeated Return, a
// repeated Space outside a string and a repeated shortcut do nothing. While a menu is held open,
// keys go to it (menukey in menu.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mui/area.h"

constexpr const char* MUIC_Window = "Window.mui";

constexpr ULONG MUIA_Window_Activate = 0x80428D2F;          // ISG
constexpr ULONG MUIA_Window_ActiveObject = 0x80427925;      // SG
constexpr ULONG MUIA_Window_AppWindow = 0x804280CF;         // I
constexpr ULONG MUIA_Window_Borderless = 0x80429B79;        // I
constexpr ULONG MUIA_Window_CloseGadget = 0x8042A110;       // I
constexpr ULONG MUIA_Window_CloseRequest = 0x8042E86E;      // G and notify: every set
constexpr ULONG MUIA_Window_DefaultObject = 0x804294D7;     // ISG
constexpr ULONG MUIA_Window_DepthGadget = 0x80421923;       // I
constexpr ULONG MUIA_Window_DragBar = 0x8042045D;           // I
constexpr ULONG MUIA_Window_Height = 0x80425846;            // ISG: a set counts at the next opening
constexpr ULONG MUIA_Window_ID = 0x804201BD;                // ISG
constexpr ULONG MUIA_Window_IsSubWindow = 0x8042B5AA;       // ISG
constexpr ULONG MUIA_Window_LeftEdge = 0x80426C65;          // ISG: a set moves an open window
constexpr ULONG MUIA_Window_Menustrip = 0x8042855E;         // IG
constexpr ULONG MUIA_Window_Open = 0x80428AA0;              // SG: change-only
constexpr ULONG MUIA_Window_RefWindow = 0x804201F4;         // IS: stored
constexpr ULONG MUIA_Window_RootObject = 0x8042CBA5;        // ISG
constexpr ULONG MUIA_Window_Screen = 0x8042DF4F;            // ISG: the screen to open on (NULL: the
                                                            // default public screen); it must stay open
constexpr ULONG MUIA_Window_SizeGadget = 0x8042E33D;        // I
constexpr ULONG MUIA_Window_Title = 0x8042AD3D;             // ISG: a text or NULL
constexpr ULONG MUIA_Window_TopEdge = 0x80427C66;           // ISG: a set moves an open window
constexpr ULONG MUIA_Window_UseBottomBorderScroller = 0x80424E79;  // IG
constexpr ULONG MUIA_Window_UseRightBorderScroller = 0x8042C05E;   // IG
constexpr ULONG MUIA_Window_Width = 0x8042DCAE;             // ISG: a set counts at the next opening
constexpr ULONG MUIA_Window_Window = 0x80426A42;            // G: the intuition window or NULL
constexpr ULONG MUIA_Window_NoShadowFlag = 0x80429528;      // I: stored (ours: a flag for the host)
constexpr ULONG MUIA_AppMessage = 0x80421955;               // notify: every set

constexpr ULONG MUIM_Window_AddEventHandler = 0x804203B7;  // {MUI_EventHandlerNode*}
constexpr ULONG MUIM_Window_RemEventHandler = 0x8042679E;  // {MUI_EventHandlerNode*}

struct MUI_EventHandlerNode {
  MinNode ehn_Node;
  BYTE ehn_Reserved;
  BYTE ehn_Priority;
  UWORD ehn_Flags;
  Object* ehn_Object;
  IClass* ehn_Class;
  ULONG ehn_Events;
};

namespace platform::mui {

// Sends one input event into the window (see above). FALSE when win is no open window.
BOOL windowinput(Object* win, IntuiMessage* imsg);
// The IDCMP port of the window's intuition window while open, else NULL; the application reads it.
MsgPort* windowport(Object* win);
// App windows (MUIA_Window_AppWindow TRUE): while open, the intuition window is an app window of
// workbench.library, and files dropped on it (the live desktop's drops, platform::dropicons, or
// dropfiles in muidriver.h) wait on windowappport until the application's input round hands them
// out with windowappmessage: one AppMessage to the deepest shown area under the drop point
// (am_MouseX/Y, window coordinates) that has a MUIA_AppMessage notification, or else to the window
// itself, as MUIA_AppMessage (an event: the notifications get the message as the trigger value).
// The message is replied as soon as the set returns: keep nothing of it. A window that is no app
// window, or whose registration failed (it opens all the same), has no port and gets nothing.
MsgPort* windowappport(Object* win);
bool windowappmessage(Object* win);  // FALSE when none was waiting
// The window's buffer rastport while open, else NULL.
RastPort* windowrastport(Object* win);
// Sends a close request (MUIA_Window_CloseRequest TRUE, as the close gadget does).
void closerequest(Object* win);
// Brackets a change of the window's object tree: the first begin hides and cleans up the root of
// an open window, the matching end sets it up, lays it out, shows and draws it again.
void windowchange(Object* win, bool begin);
// Forgets obj as the window's held (pressed) object, and when gone also as its active and default
// object; areas call it when they hide, clean up or are disposed.
void windowforget(Object* win, Object* obj, bool gone = false);
// The MUIA_Timer of a held relverify object: first after MUI_TIMER_DELAY, then every
// MUI_TIMER_REPEAT microseconds of the virtual clock, one tick per input round at most.
// windowtimerdue gives the time of the next tick (UINT64_MAX when nothing is held);
// windowtimers ticks when it is due. The application calls both in its input rounds.
constexpr uint64_t MUI_TIMER_DELAY = 300000;
constexpr uint64_t MUI_TIMER_REPEAT = 50000;
uint64_t windowtimerdue(Object* win);
void windowtimers(Object* win);
// Marks obj when it is its open window's active object (not strings, which show their cursor):
// a 1-pixel LOOK_ACTIVE (MPEN_MARK) outline on the edge of its box. MUI_Redraw calls it after
// every draw.
constexpr ULONG LOOK_ACTIVE = LOOK_PENS[MPEN_MARK];
void windowmark(Object* obj);
// A border Prop tells its window at Setup which border it sits in (MUIV_Prop_UseWinBorder_Left,
// _Right or _Bottom), and at Cleanup that it left (_None). The next layout of the window follows.
void windowborder(Object* win, Object* obj, LONG side);
// The event handler nodes of a window, in dispatch order.
std::vector<MUI_EventHandlerNode*> eventhandlers(Object* win);
// Keys for String objects (string.cpp): a typed key (13 Return, 8 backspace); whether obj is one.
bool stringkey(Object* string, UWORD code);
// Cursor keys of a multi-line string (up, down, Home, End by line); FALSE for other strings/keys.
bool stringrawkey(Object* string, UWORD code);
bool isstring(Object* obj);

}  // namespace platform::mui
