// The screenbar button's instance data: everything of the running module in the host's task.
//
// Written by the settings model (screenbar/settings.cpp), the button class (sbarclass.cpp), the
// host protocol and status port (statusport.cpp), the menu (menu.cpp), grab start
// (grabstart.cpp), the hotkeys (hotkeys.cpp) and the settings page (settingspage*.cpp). One
// object per bar; every field is touched only in the task that owns the object.
#pragma once

#include "frame/soundplayer.h"
#include "frame/textbuffer.h"
#include "grab/grabjob.h"
#include "grab/statusmessage.h"
#include "platform/exec/exec.h"
#include "platform/mui/window.h"
#include "platform/utility/utility.h"

struct argbimage;
struct CxObj;

constexpr int HOTKEYTEXTSIZE = 32;  // 31 characters and the zero

// One grab type's options (0 Screen, 1 Window, 2 Rectangle, 3 Window Rectangle, 4 Freehand,
// 5 Ellipse, 6 Poly Line, 7 ReGrab).
struct grabtyperecord {
  WORD type;
  WORD fillbackground;
  LONG fillcolour;
  LONG activatewindow;
  CxObj* hotkey;  // the type's commodity filter, NULL when none
  char hotkeytext[HOTKEYTEXTSIZE];
};

// A grab process the bar started; kept until it has ended, so that disposal can stop every one.
struct grabprocessnode {
  grabprocessnode* next;
  Process* process;  // the record outlives the process's end (exec keeps it)
};

// A per-screen submenu the menu appended at its last opening.
struct screenmenunode {
  screenmenunode* next;
  Object* submenu;
};

struct sbarinstance {
  WORD pressed;   // held down as a release-verify button
  WORD selected;  // MUIA_Selected as last set
  WORD disabled;  // MUIA_Disabled as last set
  WORD hover;     // MUIA_SBAR_HOVER
  char imagepath[256];
  char savedrawer[512];
  grabtyperecord types[GRABTYPECOUNT];
  grabjob job;  // the options of the next grab
  argbimage* image;   // the five-frame strip as loaded, or NULL
  argbimage* scaled;  // scaled to the frame size while shown, or NULL
  MUI_EventHandlerNode ehnode;
  WORD frameoffset;  // first row of the current frame in the scaled strip
  WORD framewidth;
  WORD frameheight;
  WORD objectwidth;
  WORD barheight;  // the screen's bar height + 1

  Object* strip;     // the pop-up menu strip
  Object* grabmenu;  // its one menu
  Object* delayitems[11];
  Object* pointeritem;  // "Grab Mouse-Pointer"
  Object* shadowsitem;  // "Grab Window Shadows"
  Object* previewitem;  // "Show Preview"
  Object* grabitems[GRABTYPECOUNT];
  Object* countdownitem;
  Object* notifyitems[2];
  Object* irisitems[3];
  Object* formatitems[7];
  Object* optionitems[5];  // script, shutter sound, countdown sound, watermark, overlay
  Object* fixedchildren;   // the last child of the menu that is not a per-screen submenu

  soundplayer* player;
  textbuffer* procname;  // the name of the grab process started last
  LONG delayindex;
  char shuttersample[256];    // at most 254 characters
  char countdownsample[512];  // at most 511 characters
  soundrecord* countdownsound;
  WORD countdownsoundflag;
  MsgPort* cxport;
  CxObj* broker;
  MsgPort* statusport;     // from Setup to Cleanup, attached to the channel
  statuschannel* channel;  // held from OM_NEW to OM_DISPOSE; grab processes hold it too
  Hook prefshook;
  Object* countdownfield;  // the settings page's sample fields, while a page exists
  Object* shutterfield;

  // ---- ours ----
  Object* self;
  LONG audiounit;      // the unit the player is (or will be) made for
  BOOL issetup;        // between Setup and Cleanup
  BOOL statuspublic;   // the status port carries the public name
  grabprocessnode* processes;
  screenmenunode* screenmenus;
};
