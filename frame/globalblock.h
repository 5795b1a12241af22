// The global block of an opening: all of the module's state for one opening task.
//
// Made cleared by the first open of a task, shared by that task's further opens and by the
// processes the module starts from it (frame/process.h), freed when the last of them is done.
// Code reaches it through currentglobal() (frame/context.h).
//
// Locks: `memlock` guards the tracked-memory list, `formatlock` the formatting scratch; the pool
// locks itself. Fields below "program globals" are written at start-up and at cleanup only, in
// the opening task, and read by everyone in between. A subsystem whose state is shared by the
// processes of an opening adds its fields here together with a lock of its own.
#pragma once

#include <atomic>
#include <mutex>

#include "imaging/resample.h"
#include "platform/exec/exec.h"

struct openerbase;
struct MUI_CustomClass;
struct statuschannel;
struct parkedrexx;

// Header in front of every tracked block (rtalloc): a ring through the block's sentinel.
struct globalblock;
struct trackedblock {
  trackedblock* next;
  trackedblock* prev;
  globalblock* owner;  // the opening whose list holds the block
  size_t magic;        // guards rtfree against addresses that are not ours; keeps 16-byte alignment
};

constexpr size_t FORMATSCRATCHSIZE = 280000;
constexpr int DELAYNAMECOUNT = 11;

struct globalblock {
  // ---- run time ----
  openerbase* base;           // the opening this block belongs to (the running library base)
  Task* owner;                // the opening task
  std::mutex memlock;
  APTR pool;                  // the opening's memory pool (public, cleared)
  trackedblock tracked;       // sentinel of the tracked-memory ring
  size_t trackedcount;
  // Users of the block besides the opening itself: processes started from it (each holds one).
  std::atomic<LONG> holds;
  std::atomic<bool> closed;   // the opening's last close has happened

  // ---- the frame's libraries ----
  Library* DOSBase;
  Library* IntuitionBase;
  Library* GfxBase;
  Library* MathIeeeDoubBasBase;
  Library* MathIeeeDoubTransBase;

  // ---- program globals ----
  CONST_STRPTR delaynames[DELAYNAMECOUNT];
  Library* OpenURLBase;
  Library* MultimediaBase;
  Library* ClipboardBase;
  Library* AslBase;
  Library* DataTypesBase;
  Library* LayersBase;
  Library* CyberGfxBase;
  Library* UtilityBase;
  Library* CxBase;
  Library* RexxSysBase;
  Library* IconBase;
  Library* DiskfontBase;
  Library* MUIMasterBase;
  Library* LocaleBase;        // no catalog is opened: stays NULL
  APTR catalog;               // NULL
  MUI_CustomClass* rotopictureclass;
  MUI_CustomClass* valuepairclass;
  MUI_CustomClass* opacitybarclass;
  MUI_CustomClass* prefsliderclass;
  MUI_CustomClass* positionclass;
  MUI_CustomClass* countdownclass;
  MUI_CustomClass* colourdropareaclass;
  MUI_CustomClass* colourswatchclass;
  MUI_CustomClass* colourpopupclass;
  MUI_CustomClass* colouradjustclass;
  MUI_CustomClass* sbarclass;

  // ---- the screenbar's shared state ----
  // The channel of the bar whose status port carries the public name (read and written under
  // Forbid, with the port's AddPort/RemPort), for settings pages built on an object not set up.
  statuschannel* publicstatus;
  // Desktop commands whose reply did not come in time: kept until it does (the opening task only).
  parkedrexx* parkedcommands;

  // ---- shared by the opening's tasks and processes ----
  // The resampler's table cache: every module caller (the save step's resize, the editor's brush
  // scaling) passes &scalecache; the editor runs initscalecache and freescalecache on it. It
  // locks itself; its tables go with the block.
  resamplecache scalecache;
  // The editors alive in the opening: the first one fills the cache's table list, the last one
  // empties it, so no editor frees tables under another (editorlock guards the count).
  std::mutex editorlock;
  LONG editors;

  // ---- the save step ----
  std::mutex savenamelock;    // a numbered file name is probed and reserved under it

  // ---- formatting scratch, last ----
  std::mutex formatlock;
  char formatscratch[FORMATSCRATCHSIZE];
};

// The tracked-memory list of a block (frame/runtime.cpp): made empty at the block's start,
// freed whole when the opening ends.
void rtinittracked(globalblock* g);
void rtfreeall(globalblock* g);
