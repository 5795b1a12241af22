// The button's pop-up menu: built once at OM_NEW, given one submenu per open screen (listing its
// windows) at every opening, its options ticked from the running button's copy of the settings
// and the hotkeys shown next to the grab items. Each item is a valuepairclass item carrying an
// action code (MENUCODE_*) and a value; the pop-up returns the chosen item and the button acts.
//
// Other programs' screen titles, window titles and task names are shown as plain text: their
// escape characters are taken out before they reach MUI's text engine.
// The per-screen submenus are tracked by the button itself, so the fixed part of the menu may
// change without breaking the rebuild. The environment variable
// KESTREL_SBAR_UNBROKENMENUSHORTCUTS beginning with a digit 1..9 puts the hotkeys into the items'
// shortcut column; otherwise they end the items' titles. Both are set afresh at each opening.
#pragma once

#include "platform/intuition/boopsi.h"

struct sbarinstance;
struct IClass;
struct textbuffer;

constexpr ULONG MUIA_VALUEPAIR_FIRST = 0x800E5101;   // ISG: the item's action code
constexpr ULONG MUIA_VALUEPAIR_SECOND = 0x800E5102;  // ISG: its value

enum : LONG {
  MENUCODE_NONE = 0,
  MENUCODE_SCREEN = 1,
  MENUCODE_WINDOW = 2,
  MENUCODE_RECTANGLE = 3,
  MENUCODE_WINDOWRECT = 4,
  MENUCODE_FREEHAND = 5,
  MENUCODE_ELLIPSE = 6,
  MENUCODE_POLYGON = 7,
  MENUCODE_REGRAB = 8,
  MENUCODE_THISSCREEN = 9,
  MENUCODE_THISWINDOW = 10,
  MENUCODE_GRABPOINTER = 11,
  MENUCODE_WINDOWSHADOWS = 12,
  MENUCODE_DELAY = 13,
  MENUCODE_PREVIEW = 14,
  MENUCODE_COUNTDOWN = 15,
  MENUCODE_NOTIFY = 16,
  MENUCODE_IRIS = 17,
  MENUCODE_FORMAT = 18,
  MENUCODE_USESCRIPT = 19,
  MENUCODE_SHUTTERSOUND = 20,
  MENUCODE_COUNTDOWNSOUND = 21,
  MENUCODE_WATERMARK = 22,
  MENUCODE_OVERLAY = 23,
  MENUCODE_OPENDRAWER = 24,
};

IPTR valuepairdispatcher(IClass* cl, Object* obj, Msg msg);
ULONG valuepairinstancesize();

// Item builders (each item's MUIA_UserData is the item itself). NULL when MUI fails.
Object* menuaction(CONST_STRPTR title, LONG code, IPTR value);
Object* menutoggle(CONST_STRPTR title, LONG code, IPTR value);
Object* menuradio(CONST_STRPTR title, LONG code, LONG index);
Object* menubar();
void setmenushortcut(Object* item, CONST_STRPTR text);

// The strip and its fixed items (OM_NEW); NULL items are left out.
void buildmenu(sbarinstance* data);
LONG popupmenu(Object* obj, sbarinstance* data);
LONG screenmenus(sbarinstance* data);
LONG grabmenutitles(sbarinstance* data);
void freescreenmenus(sbarinstance* data);
// The window items need a compositing screen: disabled on one that does not composite.
void showcompositingitems(sbarinstance* data, bool compositing);
// Copies a foreign text for a menu title with the escape character taken out.
void appendplain(textbuffer* buf, const char* text);
// Carries out a chosen item's action (code, value) as the pop-up does.
LONG menuaction_do(Object* obj, sbarinstance* data, LONG code, IPTR value);
