// The instance data of paintclass, the editor object, and the pieces of the editor that work on
// it: the GUI builders of the main window and the tool windows, the event hook, the brush
// operations, the palette and brush files, the hotkeys.
//
// One editor lives in the task of its MUI application; nothing here is locked. Every gadget
// reference may be NULL when MUI could not make it: users test before they use.
#pragma once

#include <cstdint>

#include "editor/canvas/brush.h"
#include "editor/shell/brushes.h"
#include "editor/shell/guibuilders.h"
#include "imaging/argbimage.h"
#include "platform/commodities/commodities.h"
#include "platform/exec/exec.h"
#include "platform/mui/application.h"
#include "platform/mui/mui.h"

struct FileRequester;

constexpr int PAINTTEXTCOUNT = 57;
constexpr int GADGETTABLESIZE = 100;
constexpr int PAINTCLASSCOUNT = 11;

// The editor's private classes, in the order they are made.
enum paintclassindex {
  PC_DIAL,
  PC_NUMSLIDER,
  PC_NUMBUTTON,
  PC_UNITSTRING,
  PC_CANVAS,
  PC_BRUSHENTRY,
  PC_BRUSHPREVIEW,
  PC_PRESSAREA,
  PC_ICONBUTTON,
  PC_PRESSSWATCH,
  PC_PATTERNLIST,
};

// The event hook's message: the editor, the id and one value.
struct paintdata;
struct hookmessage {
  paintdata* editor;
  IPTR id;
  IPTR value;
};

struct paintdata {
  Object* self;
  char datadir[512];
  WORD userword;
  MUI_CustomClass* classes[PAINTCLASSCOUNT];
  WORD layercount;
  FileRequester* requester;
  char brushdrawer[1024];
  char brushfile[1024];
  brushrecord* currentbrush;
  brushrecord* operationbrush;  // owned
  brushrecord* textbrush;       // owned
  brushrecord* builtin[BUILTINBRUSHSLOTS];  // owned
  Object* firstquickentry;
  Object* userbrushgroup;
  Object* quicksize[4];
  char patternpath[512];
  WORD scrollx, scrolly;
  Object* vscroller;
  Object* hscroller;
  Object* canvas;  // cleared first on disposal: the hook then ignores everything
  Object* canvasarea;   // the canvas with its scrollers, until the editor area takes it
  Object* areagroup;    // the editor area: options bar above, toolbox and canvas below
  Object* statusgroup;  // the status area: a rule and the status bar
  Object* gadgets[GADGETTABLESIZE];
  Object* repeatmenu;
  LONG uservalue;
  argbimage* iconstrip;  // owned
  CONST_STRPTR* texts;   // PAINTTEXTCOUNT entries, owned array, texts not owned
  MUI_InputHandlerNode hotkeyhandler;
  Hook hook;

  // ---- main window ----
  Object* drawmodecycle;
  Object* drawmodepages;
  Object* palettepages;
  Object* colour1;
  Object* colour2;
  Object* brushopacity;
  Object* colouropacity;
  Object* colour2opacity;
  Object* blurradius;
  Object* darken;
  Object* brighten;
  Object* grain;
  Object* mosaicsize;
  Object* keepalpha;
  Object* currentbrushbutton;
  Object* brushsizetext;
  Object* brushlabeltext;
  Object* brushinfogroup;
  Object* toollabelpages;
  Object* tooloptionpages;
  Object* arrowtype;
  Object* arrowsize;
  Object* fillthreshold;
  Object* fillmode;
  Object* splineorder;
  Object* splinepoints;
  Object* toolgroup;
  Object* growbutton;
  Object* shrinkbutton;
  Object* repeatitems[3];
  // status bar
  Object* xtext;
  Object* ytext;
  Object* dragwidthtext;
  Object* dragheighttext;
  Object* diagonaltext;
  Object* angletext;
  Object* speedgauge;
  Object* hextext;
  Object* argbtext;
  Object* centretoggle;
  Object* zoombutton;
  Object* zoomlist;
  Object* zoompop;
  STRPTR* zoomtexts;  // owned: one text per zoom step, NULL-ended

  // ---- Brushes window ----
  Object* brusheswindow;
  Object* builtingroup;
  Object* scalecycle;
  Object* smoothrotate;
  Object* modifierpages;
  Object* shapeopacitycycle;
  Object* shapesizecycle;
  Object* brushopacitycycle;
  Object* brushsizecycle;
  Object* modifierspeed[4];
  Object* modifiervalues[4];
  Object* linemode;
  Object* linemodepages;
  Object* stepsize;
  Object* patternpop;
  Object* patterntext;
  Object* patternlist;
  Object* patternstretch;
  Object* resizepop;
  Object* resizemode;
  Object* resizepercent;
  Object* resizepages;
  Object* resizewidth;
  Object* resizeheight;
  Object* resizesize;
  Object* resizekeep;
  Object* rotatepop;
  Object* rotateangle;

  // ---- Symmetry Options window ----
  Object* symmetrywindow;
  Object* symkind;
  Object* symmirror;
  Object* symcount;
  Object* sympages;
  Object* placecentre;
  Object* tilewidth;
  Object* tileheight;

  // ---- Text Creation window ----
  Object* textwindow;
  Object* textinput;
  Object* textpreview;
  Object* fontpop;
  Object* fontstring;
  Object* textcolour;
  Object* textopacity;
  Object* antialias;
  Object* align;
  Object* textmode;
  Object* backcolour;
  Object* backopacity;
  Object* smoothness;
  Object* textsize;
  Object* boldness;
  Object* direction;
  Object* angleslider;
  Object* anglefield;
  Object* distance;

  // ---- hotkeys ----
  MsgPort* hotkeyport;
  CxObj* broker;
  WORD handlerinstalled;
  ownedblocks owned;  // inline icon pictures, cell records and texts made for this editor
  WORD appnotified;  // the window's AppMessage notification is made once, not at every Setup
  // The tool windows open when the editor was last cleaned up (bit 0 Brushes, 1 Symmetry
  // Options, 2 Text Creation): a relayout of the main window runs Cleanup and Setup, and the
  // windows leave the application in between; MUIM_Show opens them again.
  UWORD reopen;
};

// The text for built-in text number index: the overriding text when the editor has one.
CONST_STRPTR locstr(const paintdata* d, CONST_STRPTR builtin, LONG index);

// ---- gadget accessors (0 / "" for a missing gadget) ----
LONG cycleactive(Object* cycle);
LONG checkstate(Object* check);
LONG numericvalue(Object* numeric);
CONST_STRPTR stringcontents(Object* string);
ULONG colourvalue(Object* field);

// ---- the event hook (editorhook.cpp) ----
IPTR editorhook(Hook* hook, Object* object, hookmessage* message);
void selectbrush(paintdata* d, brushrecord* brush);
void updatelinepattern(paintdata* d);
void hookcall(paintdata* d, IPTR id, IPTR value);  // the hook, called directly

// ---- the main window (mainwindow.cpp) ----
// Before the editor object exists: the canvas with its scrollers and the two empty top-level
// groups (editor area, status area); FALSE when one cannot be made (nothing is left then).
BOOL buildeditorgui(paintdata* d, const uint32_t* pixels, LONG width, LONG height, Object** area, Object** status);
// Once it exists: the options bar, toolbox, status bar, Brushes window and Repeat menu.
void filleditorgui(paintdata* d);
void wireeditor(paintdata* d);    // the notifications of the main window and Brushes window
void buildpalettes(paintdata* d); // the tool radio rule
void modaltool(paintdata* d, Object* button);  // joins the modal brush tools' radio rule

// ---- tool windows (symmetrywindow.cpp, textwindow.cpp) ----
void symmetrywindow(paintdata* d);
void textcreationwindow(paintdata* d);

// ---- brushes (brushops.cpp, brushpalette.cpp) ----
IPTR brushop(paintdata* d, const IPTR* message);
Object* addbrushentry(paintdata* d, Object* group, brushrecord* brush);
void brushfrompixels(paintdata* d, LONG width, LONG height, const uint32_t* pixels);
IPTR loadbrush(paintdata* d, CONST_STRPTR path);
IPTR savebrush(paintdata* d, brushrecord* brush, CONST_STRPTR path);
IPTR removebrush(paintdata* d, brushrecord* brush);
IPTR canvasreply(paintdata* d, const IPTR* message);
void replacebrush(paintdata* d, brushrecord* old, brushrecord* fresh);
void pressentry(Object* entry);  // press and release: the entry's brush becomes current

// ---- hotkeys (hotkeys.cpp) ----
void installeditorhotkeys(paintdata* d);
void removeeditorhotkeys(paintdata* d);
IPTR editorhotkeys(paintdata* d);
