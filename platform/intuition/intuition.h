// intuition.library: screens, windows, IDCMP messages, event grabs, requesters and beeps.
//
// Screens form a list front to back from IntuitionBase->FirstScreen. Each screen has a 32-bit
// ARGB bitmap (the background, with the title bar drawn into it), a LayerInfo holding one layer
// per window, and a RastPort on that bitmap: reading the screen's RastPort (ReadPixelArray,
// ReadRGBPixel, BltBitMap from its BitMap) returns what is displayed, the background with every
// window composed over it in depth order, never a pointer sprite. On a screen that composites
// (SA_Compositing, attribute 0x800000AB) windows count with their opacity, per-pixel alpha and
// skin shadows; on other screens they are opaque and shadowless.
//
// Windows: every window owns an ARGB buffer as big as the window (borders included) and a
// RastPort on it, clipped to it; RPort (0,0) is the window's top-left. New windows go to the head
// of their screen's list (FirstWindow) and in front of the other windows. Windows that are not
// borderless get a frame drawn into their buffer (BorderLeft/Top/Right/Bottom), with a title bar
// of the screen's BarHeight when they have a title, drag bar, depth or close gadget; a press in
// the bar of a window with a drag bar drags it, one on its close box sends IDCMP_CLOSEWINDOW.
// Auxiliary windows (WA_ToolWindow, 0x8000008A) are borderless and left out of WhichLayer hit
// tests; WA_StayTop (0x80000108) keeps a window in front of all others. A window's buffer starts
// at alpha WA_BufferAlpha (0x80000112): 255 by default, 0 for a tool window without the tag, so
// such a window starts see-through.
//
// Screens and windows are objects of the object system too: GetAttr/SetAttrs/DoMethod accept
// them (overloads below take Screen* and Window* directly). Closed screens and windows keep
// their memory for a while (the quarantine below), but the oldest go once it is full and their
// addresses may come back: liveness checks compare the Serial too.
//
// Input (platform/input/input.h) reaches intuition synchronously: a left or right press
// activates the window under the pointer (auxiliary windows excluded), keys go to the active
// window, moves go to the active window when it reports the mouse; while a window holds the
// event grab (DoMethod(win, WM_ObtainEvents)) every event of its screen goes to it. Keys that have
// a character arrive as VANILLAKEY when the window asks for it, all others as RAWKEY. The right
// button arrives as MOUSEBUTTONS (MENUDOWN/MENUUP) unless the window has a MenuStrip and no
// RMBTrap. Only the front screen receives input. IntuiMessages
// are ExtIntuiMessages (eim_TabletData set for tablet events), mouse positions relative to the
// window's top-left. Every message must be replied; CloseWindow frees unreplied ones.
//
// Failure: NULL arguments fail quietly (NULL/FALSE/nothing). OpenScreen and OpenWindow fail with
// NULL at the fault points "OpenScreen" and "OpenWindow" (and when memory runs out);
// WM_ObtainEvents fails (0) at "ObtainEvents". Threads: every call is guarded by one lock
// (LockIBase's), so tasks may open, close and move windows concurrently; messages go through
// exec ports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/intuition/boopsi.h"
#include "platform/layers/layers.h"

struct Window;
struct Screen;

namespace platform {
// A number that no other screen or window of this run had: each screen and window gets one
// (Serial) when it is made, so that a check by pointer and serial is exact even when a closed
// one's memory was reused. Never 0.
ULONG newobjectserial();
}  // namespace platform

// ---- IDCMP ---------------------------------------------------------------------------------------------

constexpr ULONG IDCMP_SIZEVERIFY = 0x00000001;
constexpr ULONG IDCMP_NEWSIZE = 0x00000002;
constexpr ULONG IDCMP_REFRESHWINDOW = 0x00000004;
constexpr ULONG IDCMP_MOUSEBUTTONS = 0x00000008;
constexpr ULONG IDCMP_MOUSEMOVE = 0x00000010;
constexpr ULONG IDCMP_GADGETDOWN = 0x00000020;
constexpr ULONG IDCMP_GADGETUP = 0x00000040;
constexpr ULONG IDCMP_REQSET = 0x00000080;
constexpr ULONG IDCMP_MENUPICK = 0x00000100;
constexpr ULONG IDCMP_CLOSEWINDOW = 0x00000200;
constexpr ULONG IDCMP_RAWKEY = 0x00000400;
constexpr ULONG IDCMP_REQVERIFY = 0x00000800;
constexpr ULONG IDCMP_REQCLEAR = 0x00001000;
constexpr ULONG IDCMP_MENUVERIFY = 0x00002000;
constexpr ULONG IDCMP_NEWPREFS = 0x00004000;
constexpr ULONG IDCMP_DISKINSERTED = 0x00008000;
constexpr ULONG IDCMP_DISKREMOVED = 0x00010000;
constexpr ULONG IDCMP_ACTIVEWINDOW = 0x00040000;
constexpr ULONG IDCMP_INACTIVEWINDOW = 0x00080000;
constexpr ULONG IDCMP_DELTAMOVE = 0x00100000;
constexpr ULONG IDCMP_VANILLAKEY = 0x00200000;
constexpr ULONG IDCMP_INTUITICKS = 0x00400000;
constexpr ULONG IDCMP_IDCMPUPDATE = 0x00800000;
constexpr ULONG IDCMP_MENUHELP = 0x01000000;
constexpr ULONG IDCMP_CHANGEWINDOW = 0x02000000;
constexpr ULONG IDCMP_GADGETHELP = 0x04000000;
constexpr ULONG IDCMP_MOUSEOBJECT = 0x40000000;  // MUI's bit in event masks; never sent by intuition

constexpr UWORD SELECTDOWN = 0x68;
constexpr UWORD SELECTUP = 0xE8;
constexpr UWORD MENUDOWN = 0x69;
constexpr UWORD MENUUP = 0xE9;
constexpr UWORD MIDDLEDOWN = 0x6A;
constexpr UWORD MIDDLEUP = 0xEA;

struct IntuiMessage {
  Message ExecMessage;
  ULONG Class;
  UWORD Code;
  UWORD Qualifier;
  APTR IAddress;
  WORD MouseX, MouseY;  // relative to the window's top-left, borders included
  ULONG Seconds, Micros;
  Window* IDCMPWindow;
  IntuiMessage* SpecialLink;
};

struct TabletData {
  UWORD td_XFraction, td_YFraction;
  ULONG td_TabletX, td_TabletY;
  ULONG td_RangeX, td_RangeY;
  TagItem* td_TagList;  // TABLETA_Pressure
};

struct ExtIntuiMessage {
  IntuiMessage eim_IntuiMessage;
  TabletData* eim_TabletData;  // NULL unless the event came from a tablet
};

// ---- screens -------------------------------------------------------------------------------------------

constexpr Tag SA_Dummy = 0x80000020;
constexpr Tag SA_Left = SA_Dummy + 0x01;
constexpr Tag SA_Top = SA_Dummy + 0x02;
constexpr Tag SA_Width = SA_Dummy + 0x03;
constexpr Tag SA_Height = SA_Dummy + 0x04;
constexpr Tag SA_Depth = SA_Dummy + 0x05;  // accepted; screens are always 32-bit
constexpr Tag SA_Title = SA_Dummy + 0x08;
constexpr Tag SA_Font = SA_Dummy + 0x0B;
constexpr Tag SA_Type = SA_Dummy + 0x0D;   // CUSTOMSCREEN or PUBLICSCREEN
constexpr Tag SA_PubName = SA_Dummy + 0x0F;  // makes the screen public under this name
constexpr Tag SA_DisplayID = SA_Dummy + 0x12;
constexpr Tag SA_ShowTitle = SA_Dummy + 0x16;  // default TRUE: the title bar is drawn
constexpr Tag SA_Behind = SA_Dummy + 0x17;     // TRUE: opens at the back of the list
constexpr Tag SA_Quiet = SA_Dummy + 0x18;      // TRUE: no title bar
// ours
constexpr Tag SA_DefaultTitle = 0x80000090;    // STRPTR, may be NULL
constexpr Tag SA_BackColor = 0x80000091;       // 0xAARRGGBB background fill (default 0xFF4A6A8A)
constexpr Tag SA_BackBitMap = 0x80000092;      // BitMap*: the background picture, tiled; copied at open
constexpr Tag SA_Compositing = 0x800000AB;     // BOOL; also the attribute
constexpr Tag SA_SCREENBARSIGNAL = 0x800000A9; // attribute only: the bar signal bit number
constexpr Tag SA_SkinPresent = 0x0800000E;     // attribute only: non-zero when a skin drawer is set
constexpr Tag SA_SkinDrawer = 0x080000C8;      // STRPTR: the skin drawer (copied); also the attribute
constexpr Tag SA_ShadowSize = 0x80000093;      // LONG: skin shadow of new non-borderless windows (all sides)

constexpr UWORD CUSTOMSCREEN = 0x000F;
constexpr UWORD PUBLICSCREEN = 0x0002;
constexpr UWORD SHOWTITLE = 0x0010;
constexpr UWORD SCREENBEHIND = 0x0080;
constexpr UWORD SCREENQUIET = 0x0100;

struct NewScreen {
  WORD LeftEdge, TopEdge, Width, Height, Depth;
  UBYTE DetailPen, BlockPen;
  UWORD ViewModes;
  UWORD Type;
  TextAttr* Font;
  UBYTE* DefaultTitle;
  APTR Gadgets;
  BitMap* CustomBitMap;
};

struct Screen {
  Screen* NextScreen = nullptr;
  Window* FirstWindow = nullptr;
  WORD LeftEdge = 0, TopEdge = 0;
  WORD Width = 0, Height = 0;
  WORD MouseY = 0, MouseX = 0;  // the pointer in screen coordinates
  UWORD Flags = 0;
  UBYTE* Title = nullptr;         // may be NULL
  UBYTE* DefaultTitle = nullptr;  // may be NULL
  BYTE BarHeight = 0, BarVBorder = 0, BarHBorder = 0, MenuVBorder = 0, MenuHBorder = 0;
  BYTE WBorTop = 0, WBorLeft = 0, WBorRight = 0, WBorBottom = 0;
  TextAttr* Font = nullptr;
  struct ViewPort ViewPort;
  struct RastPort RastPort;       // on BitMap; reads return the displayed picture
  struct BitMap BitMap;           // 32-bit ARGB: the background
  struct Layer_Info LayerInfo;    // one layer per window
  APTR UserData = nullptr;
  // ours
  BOOL Compositing = FALSE;
  LONG BarSignal = -1;            // SA_SCREENBARSIGNAL, a bit number owned by the host
  STRPTR PubName = nullptr;       // NULL for a custom screen
  STRPTR SkinDrawer = nullptr;    // NULL when no skin
  LONG ShadowSize = 0;
  ULONG BackColor = 0xFF4A6A8A;
  ULONG Beeps = 0;
  LONG PubLocks = 0;
  BOOL Open = FALSE;
  ULONG Serial = platform::newobjectserial();
};

Screen* OpenScreen(const NewScreen* ns);
Screen* OpenScreenTagList(const NewScreen* ns, const TagItem* tags);
namespace platform { Screen* openscreentags(const NewScreen* ns, const IPTR* pairs); }
template <typename... A>
Screen* OpenScreenTags(const NewScreen* ns, A... args) {
  const IPTR pairs[] = {platform::boopsidetail::word(args)..., 0, 0};
  return platform::openscreentags(ns, pairs);
}
// FALSE while windows are open or public locks are held.
BOOL CloseScreen(Screen* s);
void ScreenToFront(Screen* s);
void ScreenToBack(Screen* s);
void ShowTitle(Screen* s, BOOL show);
void SetScreenTitle(Screen* s, CONST_STRPTR title);  // ours: redraws the bar

// NULL name: the default public screen, opened on first need (platform::setdefaultscreen).
Screen* LockPubScreen(CONST_STRPTR name);
void UnlockPubScreen(CONST_STRPTR name, Screen* s);
Screen* GetDefaultPubScreen(STRPTR namebuf);  // not locked; namebuf (MAXPUBSCREENNAME+1) may be NULL
constexpr ULONG MAXPUBSCREENNAME = 139;
// Ours: holds any open screen by address as LockPubScreen holds a public one (UnlockPubScreen(NULL,
// s) lets go); NULL when s is NULL or closed.
namespace platform { Screen* lockscreen(Screen* s); }

// ---- windows -------------------------------------------------------------------------------------------

constexpr ULONG WFLG_SIZEGADGET = 0x00000001;
constexpr ULONG WFLG_DRAGBAR = 0x00000002;
constexpr ULONG WFLG_DEPTHGADGET = 0x00000004;
constexpr ULONG WFLG_CLOSEGADGET = 0x00000008;
constexpr ULONG WFLG_SMART_REFRESH = 0x00000000;
constexpr ULONG WFLG_SIMPLE_REFRESH = 0x00000040;
constexpr ULONG WFLG_SUPER_BITMAP = 0x00000080;
constexpr ULONG WFLG_BACKDROP = 0x00000100;
constexpr ULONG WFLG_REPORTMOUSE = 0x00000200;
constexpr ULONG WFLG_GIMMEZEROZERO = 0x00000400;
constexpr ULONG WFLG_BORDERLESS = 0x00000800;
constexpr ULONG WFLG_ACTIVATE = 0x00001000;
constexpr ULONG WFLG_WINDOWACTIVE = 0x00002000;
constexpr ULONG WFLG_RMBTRAP = 0x00010000;
constexpr ULONG WFLG_NOCAREREFRESH = 0x00020000;

constexpr Tag WA_Dummy = 0x80000063;
constexpr Tag WA_Left = WA_Dummy + 0x01;
constexpr Tag WA_Top = WA_Dummy + 0x02;
constexpr Tag WA_Width = WA_Dummy + 0x03;
constexpr Tag WA_Height = WA_Dummy + 0x04;
constexpr Tag WA_IDCMP = WA_Dummy + 0x07;
constexpr Tag WA_Flags = WA_Dummy + 0x08;
constexpr Tag WA_Title = WA_Dummy + 0x0B;
constexpr Tag WA_ScreenTitle = WA_Dummy + 0x0C;
constexpr Tag WA_CustomScreen = WA_Dummy + 0x0D;
constexpr Tag WA_MinWidth = WA_Dummy + 0x0F;
constexpr Tag WA_MinHeight = WA_Dummy + 0x10;
constexpr Tag WA_MaxWidth = WA_Dummy + 0x11;
constexpr Tag WA_MaxHeight = WA_Dummy + 0x12;
constexpr Tag WA_InnerWidth = WA_Dummy + 0x13;
constexpr Tag WA_InnerHeight = WA_Dummy + 0x14;
constexpr Tag WA_PubScreenName = WA_Dummy + 0x15;
constexpr Tag WA_PubScreen = WA_Dummy + 0x16;
constexpr Tag WA_PubScreenFallBack = WA_Dummy + 0x17;
constexpr Tag WA_MouseQueue = WA_Dummy + 0x1A;
constexpr Tag WA_RptQueue = WA_Dummy + 0x1C;
constexpr Tag WA_SizeGadget = WA_Dummy + 0x1D;
constexpr Tag WA_DragBar = WA_Dummy + 0x1E;
constexpr Tag WA_DepthGadget = WA_Dummy + 0x1F;
constexpr Tag WA_CloseGadget = WA_Dummy + 0x20;
constexpr Tag WA_Backdrop = WA_Dummy + 0x21;
constexpr Tag WA_ReportMouse = WA_Dummy + 0x22;
constexpr Tag WA_NoCareRefresh = WA_Dummy + 0x23;
constexpr Tag WA_RMBTrap = WA_Dummy + 0x24;
constexpr Tag WA_Borderless = 0x80000088;   // also the attribute ("Borderless" shadow variant)
constexpr Tag WA_Activate = 0x80000089;     // also the attribute: TRUE while the window is active
constexpr Tag WA_ToolWindow = 0x8000008A;   // ours: borderless and left out of hit tests
constexpr Tag WA_SimpleRefresh = 0x8000008B;
constexpr Tag WA_SmartRefresh = 0x8000008C;
constexpr Tag WA_GimmeZeroZero = 0x80000090;
constexpr Tag WA_PointerType = 0x80000107;  // also the attribute and SetWindowPointer's tag
constexpr Tag WA_StayTop = 0x80000108;      // ours: stays in front of every other window
constexpr Tag WA_Opacity = 0x8000010B;      // top byte is the level; -1 opaque; also the attribute
constexpr Tag WA_ShapeByAlpha = 0x8000010C; // ours: recorded (the buffer's alpha always shapes a window)
constexpr Tag WA_BufferAlpha = 0x80000112;  // ours: the alpha (0..255) the window's buffer starts with
constexpr Tag WA_ShadowTop = 0x80000113;    // skin shadow sizes; also the attributes
constexpr Tag WA_ShadowLeft = 0x80000114;
constexpr Tag WA_ShadowRight = 0x80000115;
constexpr Tag WA_ShadowBottom = 0x80000116;
constexpr Tag WA_Pointer = 0x80000117;      // ours: const PointerImage* (see SetWindowPointer)
constexpr Tag WA_BackFillColor = 0x80000118;  // ours: 0xAARRGGBB fill of the inside (default 0xFFD8D8D8)

// Pointer types (WA_PointerType).
constexpr ULONG POINTERTYPE_NORMAL = 0;
constexpr ULONG POINTERTYPE_BUSY = 1;
constexpr ULONG POINTERTYPE_NONE = 2;
constexpr ULONG POINTERTYPE_DOT = 3;
constexpr ULONG POINTERTYPE_AIMING = 6;
constexpr ULONG POINTERTYPE_HANDWRITING = 8;
constexpr ULONG POINTERTYPE_COUNT = 17;  // 0..16

// A pointer image of our own: ARGB pixels and the hot spot.
struct PointerImage {
  const ULONG* pixels;
  LONG width, height;
  LONG hotx, hoty;
};

struct NewWindow {
  WORD LeftEdge, TopEdge, Width, Height;
  UBYTE DetailPen, BlockPen;
  ULONG IDCMPFlags;
  ULONG Flags;
  APTR FirstGadget;
  APTR CheckMark;
  UBYTE* Title;
  struct Screen* Screen;
  struct BitMap* BitMap;
  WORD MinWidth, MinHeight;
  UWORD MaxWidth, MaxHeight;
  UWORD Type;
};

struct Window {
  Window* NextWindow = nullptr;
  WORD LeftEdge = 0, TopEdge = 0;  // on the screen
  WORD Width = 0, Height = 0;      // borders included
  WORD MouseY = 0, MouseX = 0;     // relative to the window's top-left
  WORD MinWidth = 1, MinHeight = 1;
  UWORD MaxWidth = 0x7FFF, MaxHeight = 0x7FFF;
  ULONG Flags = 0;
  APTR MenuStrip = nullptr;
  UBYTE* Title = nullptr;          // may be NULL or empty
  RastPort* RPort = nullptr;       // the window's own ARGB buffer, (0,0) at its top-left
  BYTE BorderLeft = 0, BorderTop = 0, BorderRight = 0, BorderBottom = 0;
  Screen* WScreen = nullptr;
  Layer* WLayer = nullptr;         // WLayer->Window points back here
  MsgPort* UserPort = nullptr;     // NULL while the IDCMP mask is 0
  MsgPort* WindowPort = nullptr;
  ULONG IDCMPFlags = 0;
  UBYTE* ScreenTitle = nullptr;
  WORD GZZWidth = 0, GZZHeight = 0;  // the inside
  APTR UserData = nullptr;
  // ours
  ULONG Opacity = 0xFFFFFFFF;
  ULONG PointerType = POINTERTYPE_NORMAL;
  const PointerImage* Pointer = nullptr;
  LONG Shadow[4] = {0, 0, 0, 0};   // top, left, right, bottom
  BOOL ToolWindow = FALSE;
  BOOL StayTop = FALSE;
  BOOL ShapeByAlpha = FALSE;
  ULONG BackFillColor = 0xFFD8D8D8;
  BitMap* Buffer = nullptr;        // the window's picture (RPort->BitMap)
  BOOL Open = FALSE;
  ULONG Serial = platform::newobjectserial();
};

Window* OpenWindow(const NewWindow* nw);
Window* OpenWindowTagList(const NewWindow* nw, const TagItem* tags);
namespace platform { Window* openwindowtags(const NewWindow* nw, const IPTR* pairs); }
template <typename... A>
Window* OpenWindowTags(const NewWindow* nw, A... args) {
  const IPTR pairs[] = {platform::boopsidetail::word(args)..., 0, 0};
  return platform::openwindowtags(nw, pairs);
}
void CloseWindow(Window* w);  // frees unreplied messages; the UserPort goes with it

// Size limits, borders included. At open WA_MinWidth/WA_MinHeight default to the border sizes
// (0 too), a maximum of 0 means the size the window opens with and ~0 (as UWORD, 0xFFFF) no limit;
// the limits are widened where they would not admit the opening size. They bound the size
// gadget's drag and SizeWindow/ChangeWindowBox. WindowLimits changes them later: 0 leaves a
// limit as it is, ~0 lifts a maximum; it returns FALSE and keeps the old limits when the window's
// current size lies outside the new ones (or a minimum exceeds its maximum).
BOOL WindowLimits(Window* w, LONG minwidth, LONG minheight, ULONG maxwidth, ULONG maxheight);

// Geometry takes effect at once (the buffer is resized before the call returns; its content is
// kept where it overlaps, new parts filled). Windows are kept at least 1x1; they may lie partly
// off the screen; sizes are held within the window's limits. Each change sends IDCMP_CHANGEWINDOW
// (and NEWSIZE for size changes) when asked. A window with WFLG_SIZEGADGET has a size gadget in the
// right end of its bottom border (which is made tall enough to hold it): a left drag of it sizes
// the window live, within its limits and the screen, sending IDCMP_SIZEVERIFY at the press (not
// waited for), IDCMP_NEWSIZE at each change and IDCMP_CHANGEWINDOW at the release.
void MoveWindow(Window* w, LONG dx, LONG dy);
void SizeWindow(Window* w, LONG dw, LONG dh);
void ChangeWindowBox(Window* w, LONG left, LONG top, LONG width, LONG height);
void WindowToFront(Window* w);
void WindowToBack(Window* w);
void ActivateWindow(Window* w);
BOOL ModifyIDCMP(Window* w, ULONG flags);  // makes or deletes the UserPort as needed; FALSE when no port
void SetWindowTitles(Window* w, CONST_STRPTR title, CONST_STRPTR screentitle);  // (STRPTR)-1 keeps one
void RefreshWindowFrame(Window* w);

// SetWindowPointerA(win, {WA_PointerType, type} / {WA_Pointer, image}); every call is recorded.
void SetWindowPointerA(Window* w, const TagItem* tags);
namespace platform { void setwindowpointer(Window* w, const IPTR* pairs); }
template <typename... A>
void SetWindowPointer(Window* w, A... args) {
  const IPTR pairs[] = {platform::boopsidetail::word(args)..., 0, 0};
  platform::setwindowpointer(w, pairs);
}

// WindowAction: WAC_ACTIVATE (11) activates; WAC_TOFRONT/WAC_TOBACK reorder; others are ignored.
constexpr ULONG WAC_TOFRONT = 4;
constexpr ULONG WAC_TOBACK = 5;
constexpr ULONG WAC_ACTIVATE = 11;
void WindowAction(Window* w, ULONG action, const TagItem* tags);

// Window methods (DoMethod on a window).
constexpr ULONG WM_ObtainEvents = 0x80000065;  // every event of the screen to this window; 0 on failure
constexpr ULONG WM_ReleaseEvents = 0x80000066;

// The lock of the screen and window lists (recursive; also taken by every intuition call).
ULONG LockIBase(ULONG dummy);
void UnlockIBase(ULONG lock);

struct IntuitionBase {
  Library LibNode;
  Window* ActiveWindow;
  Screen* ActiveScreen;
  Screen* FirstScreen;  // the front screen
};
// OpenLibrary("intuition.library", 50) returns this base (the object-system calls of boopsi.h are
// this library's too). platform::intuitionbase() gives it without a caller's open.
namespace platform { IntuitionBase* intuitionbase(); }

// Object-system access on screens and windows (see the attribute tags above).
inline Object* OBJ(Screen* s) { return reinterpret_cast<Object*>(s); }
inline Object* OBJ(Window* w) { return reinterpret_cast<Object*>(w); }
inline ULONG GetAttr(ULONG id, Screen* s, IPTR* storage) { return GetAttr(id, OBJ(s), storage); }
inline ULONG GetAttr(ULONG id, Window* w, IPTR* storage) { return GetAttr(id, OBJ(w), storage); }
template <typename... A>
IPTR SetAttrs(Window* w, A... args) { return SetAttrs(OBJ(w), args...); }
template <typename... A>
IPTR SetAttrs(Screen* s, A... args) { return SetAttrs(OBJ(s), args...); }
template <typename... A>
IPTR DoMethod(Window* w, ULONG methodID, A... args) { return DoMethod(OBJ(w), methodID, args...); }

// ---- requesters, beeps, time ---------------------------------------------------------------------------

struct EasyStruct {
  ULONG es_StructSize;
  ULONG es_Flags;
  CONST_STRPTR es_Title;
  CONST_STRPTR es_TextFormat;    // formatted like RawDoFmt with args
  CONST_STRPTR es_GadgetFormat;  // gadget labels separated by '|'
};
// Logs "REQUESTER title: text [gadgets]" to the serial output and records it. The answer: the
// test responder's when one is installed (platform::setrequesterresponder); otherwise, when a
// person can answer (the live desktop called platform::setliverequesters(true) and the process
// is not under tests, KESTREL_TESTING unset) or a requester driver is installed, a requester
// window; otherwise at once the default answer, 1 for the first gadget with several, 0 for a
// single gadget (also when the window cannot open).
// The window opens on w's screen (or the default public screen), centred over w (or the screen),
// titled es_Title (or w's title, or "Request"); it shows the formatted text line by line (split
// at "\n", each line cut to the window) and the gadgets of es_GadgetFormat (split at "|") in a
// row, the first at the left, the last at the right. The rightmost answers 0, the others 1, 2, ...
// from the left. It is modal for the calling task, which waits in it: a left press and release on
// one gadget answers it; Return (or Enter) answers the leftmost gadget (the one with a second
// outline), Escape the rightmost (0); Ctrl-C to the task answers 0 and stays set for the caller.
LONG EasyRequestArgs(Window* w, const EasyStruct* es, ULONG* idcmp, const APTR args);

// NULL: every screen flashes. Counted per screen and in total.
void DisplayBeep(Screen* s);

void CurrentTime(ULONG* seconds, ULONG* micros);  // the platform clock's wall time
BOOL DoubleClick(ULONG s1, ULONG m1, ULONG s2, ULONG m2);  // within the double-click interval

namespace platform {

// Boot state: the default public screen that LockPubScreen(NULL) opens when none is there.
struct screenoptions {
  LONG width = 1920, height = 1080;
  bool compositing = true;
  std::string title = "Kestrel Desktop";
  std::string pubname = "Desktop";
  std::string skindrawer;  // "" for none
  LONG shadowsize = 8;     // skin shadow of its ordinary windows
};
void setdefaultscreen(const screenoptions& o);  // takes effect for the next default screen

// Requesters.
struct requesterrecord {
  std::string title, text, gadgets;
  Window* window;
};
using requesterresponder = std::function<LONG(const requesterrecord& r)>;
void setrequesterresponder(requesterresponder fn);  // NULL: the default answer
std::vector<requesterrecord> requesters();
// The live desktop turns requester windows on while a person can answer them (off at boot).
void setliverequesters(bool on);
// A driver for requester windows: while one is installed, an unscripted requester opens its
// window even under tests, and its loop calls the driver with the window and a step count from 0
// whenever no message is waiting. The driver acts through the input stream (click, typekey, ...)
// and returns false to give up (the requester then answers 0; so it does after 100000 idle steps).
// An empty function removes it; shutdown removes it too.
using requesterdriver = std::function<bool(Window* w, int step)>;
void setrequesterdriver(requesterdriver driver);
// The gadgets of an open requester window, left to right, with their boxes relative to the
// window's top-left (as IntuiMessage mouse positions are), and its body lines; empty for any
// other window.
struct requestergadget {
  std::string label;
  LONG answer;
  LONG left, top, width, height;
};
std::vector<requestergadget> requestergadgets(const Window* w);
std::vector<std::string> requesterlines(const Window* w);

// Beeps.
ULONG beeps(const Screen* s);  // that screen's
ULONG totalbeeps();            // DisplayBeep calls

// The double-click interval (default 500,000 us).
void setdoubleclickinterval(uint64_t micros);

// Window events for tests.
enum class windowevent { open, close, move, size, activate, tofront, toback, pointer, obtainevents, releaseevents };
struct windowrecord {
  windowevent what;
  Window* window;
  LONG a, b, c, d;  // open/move/size: left, top, width, height; pointer: the type
};
std::vector<windowrecord> windowevents();
void clearwindowevents();
Window* eventgrabowner(const Screen* s);  // NULL when none
// The tags a window was opened with, in order (TAG_DONE not included).
std::vector<TagItem> windowtags(const Window* w);

// Requests a close as the close gadget does (IDCMP_CLOSEWINDOW when asked for).
void requestclose(Window* w);
// Sends IDCMP_INTUITICKS to the active window (the live desktop does it ten times a second).
void intuitick();

// Screenshots: the displayed picture of a screen, or a window's own buffer, as PNG.
// (x, y, w, h) picks a box (w or h <= 0: all). FALSE when it cannot be written.
bool savescreenpng(Screen* s, const char* path, LONG x = 0, LONG y = 0, LONG w = 0, LONG h = 0);
bool savewindowpng(Window* w, const char* path);
// The displayed picture of a screen box (outside the screen: 0x00000000).
std::vector<ULONG> screenpixels(Screen* s, LONG x, LONG y, LONG w, LONG h);

// Redraw notification for a live view: called (in the thread that changed something) after a
// screen's picture may have changed; the host redraws from its own thread.
void setdisplaychanged(std::function<void(Screen*)> fn);

// Writes a skin drawer at a system path: "SkinConfig" with "FILEEXTENSION <extension>" (CRLF line
// ends when asked) and the images WindowShadow{TL,TM,TR,BL,BM,BR,LT,LM,LB,RT,RM,RB}<extension>, PNG
// pictures whose height (top, bottom) or width (left, right) is that side's shadow size, with the
// alpha of the shadow the composer draws. A side of size 0 gets no images. FALSE on failure.
bool makeskindrawer(const char* syspath, LONG top, LONG left, LONG right, LONG bottom, const char* extension = ".png",
                    bool crlf = false);

// Closed screens and windows kept so that their addresses are not reused (they count in
// platform::boopsiobjectcount() until shutdown; at most 4096, the oldest go first).
size_t quarantinedobjects();

void resetintuition();  // at shutdown: closes what is left and frees the quarantine

}  // namespace platform
