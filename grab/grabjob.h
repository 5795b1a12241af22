// The grab job: one fixed-layout record that holds everything a single grab needs.
//
// The bar keeps one grabjob in its instance data, keeps it up to date from the settings and
// completes it when a grab starts; startgrabprocess (grab/grabprocess.h) copies the whole record
// into the new process, which from then on works on its own copy only, so settings changed while
// a grab runs never reach it. The record is copied as bytes: it holds no pointers that outlive
// the copy except the region list, which the grab process makes empty in its copy.
//
// Text fields are zero-terminated arrays; every writer cuts at capacity - 1 (grabjobcopytext).
// Each text field holds at least as much as its setting may store (screenbar settings table).
//
// addgrabregion appends a region node (the opening's task pool) and widens the job's bounds;
// the bounds widen even when the node cannot be had (NULL then). freegrabregions empties the
// list. Both run in the grab process only.
#pragma once

#include <cstddef>

#include "platform/exec/exec.h"

// Grab modes (the job's grab mode field).
enum : WORD {
  GRABMODE_SCREEN = 1,      // the whole target screen
  GRABMODE_WINDOWS = 2,     // one or several windows picked by the user
  GRABMODE_RECTANGLE = 3,   // a dragged rectangle
  GRABMODE_WINDOWRECT = 4,  // the screen area under a clicked window
  GRABMODE_FREEHAND = 5,
  GRABMODE_ELLIPSE = 6,
  GRABMODE_POLYGON = 7,
  GRABMODE_REGRAB = 8,      // the last rectangle again
  GRABMODE_THISSCREEN = 9,  // a given screen: the bar stores it as GRABMODE_SCREEN; treated like 1
  GRABMODE_THISWINDOW = 10, // a given window, composited with its shadow
};

// Grab types (the job's grab type field, index of the per-type settings and names).
enum : WORD {
  GRABTYPE_SCREEN = 0,
  GRABTYPE_WINDOW = 1,
  GRABTYPE_RECTANGLE = 2,
  GRABTYPE_WINDOWRECTANGLE = 3,
  GRABTYPE_FREEHAND = 4,
  GRABTYPE_ELLIPSE = 5,
  GRABTYPE_POLYLINE = 6,
  GRABTYPE_REGRAB = 7,
  GRABTYPECOUNT = 8,
};

// Field sizes in bytes (a field holds size - 1 characters).
constexpr size_t GRABJOB_TYPENAMESIZE = 34;
constexpr size_t GRABJOB_LOCALTYPENAMESIZE = 64;
constexpr size_t GRABJOB_SCRIPTSIZE = 256;         // setting: at most 254
constexpr size_t GRABJOB_WATERMARKFILESIZE = 130;  // setting: at most 129
constexpr size_t GRABJOB_OVERLAYTEXTSIZE = 2000;   // setting: at most 1998
constexpr size_t GRABJOB_OVERLAYFONTSIZE = 130;    // setting: at most 127
constexpr size_t GRABJOB_FILENAMESIZE = 130;       // setting: at most 129
constexpr size_t GRABJOB_SHUTTERSAMPLESIZE = 256;  // at most 254
constexpr size_t GRABJOB_TITLESIZE = 130;          // titles are cut to 129 characters
constexpr size_t GRABJOB_POINTERDRAWERSIZE = 256;  // setting: at most 253

// One grabbed region: a node of the job's region list.
struct grabregion {
  MinNode node;
  LONG x, y, width, height;
  LONG right, bottom;  // x + width, y + height
};

constexpr LONG GRABREGION_STARTMIN = 0x7FFFFFFE;

struct grabjob {
  WORD grabmode;                    // GRABMODE_*
  WORD grabtype;                    // GRABTYPE_*
  LONG barsignal;                   // the bar's signal bit (not read by the grab)
  char typename_[GRABJOB_TYPENAMESIZE];           // "Screen", "Window", ... (English)
  char localtypename[GRABJOB_LOCALTYPENAMESIZE];  // the same through the catalog
  WORD usescript;
  char script[GRABJOB_SCRIPTSIZE];
  WORD watermark;
  char watermarkfile[GRABJOB_WATERMARKFILESIZE];
  WORD watermarkpos;                // 0..8, row-major 3 x 3
  WORD watermarkopacity;            // percent
  WORD overlay;
  char overlaytext[GRABJOB_OVERLAYTEXTSIZE];
  WORD overlayopacity;              // percent
  WORD overlaypos;                  // 0..8
  LONG overlaycolour;               // 0xAARRGGBB
  WORD overlayeffect;               // 0..3
  WORD overlayeffectamount;
  LONG overlayeffectcolour;         // 0xAARRGGBB
  char overlayfont[GRABJOB_OVERLAYFONTSIZE];  // "name/size"
  char filename[GRABJOB_FILENAMESIZE];        // the file-name template
  char shuttersample[GRABJOB_SHUTTERSAMPLESIZE];  // expanded path; empty when the sound is off
  WORD shuttersound;
  char screentitle[GRABJOB_TITLESIZE];  // filled by the grab
  char windowtitle[GRABJOB_TITLESIZE];  // filled by the grab (the first picked window's)
  LONG delay;                       // countdown in seconds
  WORD format;                      // 0..6
  WORD pngcompression;              // 0..9
  WORD jpegquality;                 // 1..100
  WORD tiffcompression;             // 0..4
  WORD ilbmalpha;
  WORD deepalpha;
  WORD sunrasteralpha;
  WORD rawformat;                   // 0..5
  WORD sequence;
  WORD preview;
  LONG activatewindow;              // the grab type's "Activate Window"
  WORD fillbackground;              // the grab type's "Fill Background"
  LONG fillcolour;                  // the grab type's background colour 0xAARRGGBB
  WORD countdownwindow;
  WORD iris;                        // 0 never, 1 always, 2 auto
  WORD notifyerrorsonly;
  WORD notifytime;                  // index into {1, 2, 3, 5, 10, 60} s
  WORD notifyclose;                 // 0..2
  WORD resize;                      // 0..3
  LONG resizewidth;
  LONG resizeheight;
  LONG interpolation;               // 0..5
  WORD keepaspect;
  WORD clipboard;
  WORD magnifier;
  WORD grabpointer;
  WORD pointeropacity;              // 0..255
  char pointerdrawer[GRABJOB_POINTERDRAWERSIZE];
  LONG pointertype;                 // filled by the grab: the system pointer type, 0 for none
  WORD windowshadows;
  LONG mousex;                      // filled by the grab: relative to the picture's left edge
  LONG mousey;                      //   and top edge
  LONG lastrectx;                   // the last rectangle grabbed; -1 when none
  LONG lastrecty;
  LONG lastrectwidth;
  LONG lastrectheight;
  MinList regions;                  // grabregion nodes (the grab process's copy only)
  LONG regionminx;                  // GRABREGION_STARTMIN at the start
  LONG regionminy;
  LONG regionmaxwidth;              // 0 at the start
  LONG regionmaxheight;
};

// A fresh job: every field 0 or empty, the last rectangle -1, -1, -1, -1, empty regions.
void initgrabjob(grabjob* job);

// Copies text into a job text field of the given size, cut at size - 1 characters (NULL: "").
void grabjobcopytext(char* field, size_t size, CONST_STRPTR text);
template <size_t N>
void grabjobcopytext(char (&field)[N], CONST_STRPTR text) {
  grabjobcopytext(field, N, text);
}

// The job copy's region list made empty and its bounds reset (the grab process's start).
void resetgrabregions(grabjob* job);
grabregion* addgrabregion(grabjob* job, LONG x, LONG y, LONG width, LONG height);
void freegrabregions(grabjob* job);

// The centre of the union box of the job's regions (halves truncated toward zero): where the
// iris opens. Without region nodes it falls back to the bounds: min x + max width / 2, min y +
// max height / 2. FALSE (and 0, 0) when nothing was recorded.
BOOL grabregioncentre(const grabjob* job, LONG* cx, LONG* cy);
