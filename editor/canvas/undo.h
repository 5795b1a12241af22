// The canvas's undo history: records, their kinds and the moves through the history.
//
// Each change of the pixels or of the layer stack is an `undorecord` holding what is needed to
// swap the change out and in again; applying a record swaps, so one step serves undo and redo.
// The records are the entries of the canvas's undo list (undolist.h): position 0 is the base
// record (type 0), the list's active entry is the current position. A record with sub-records
// applies them together with itself, in order.
//
// Memory: the history keeps a byte budget (MUIA_CANVAS_UNDOBUDGET, 256 MB by default). After a
// push the oldest records after the base are dropped while the saved bytes exceed it; the base
// record stays, and the active position and the canvas's current position move down with the
// drop so they keep naming the same record. The change count is a 64-bit counter.
// Saved rectangles are clipped to the layer on every side. A record whose data cannot be saved
// is not made (the change still happens and cannot be undone). With undo disabled at creation
// the history is empty: moves then beep and do nothing.
#pragma once

#include <cstdint>

#include "platform/exec/exec.h"
#include "platform/exec/types.h"

struct BitMap;
struct canvaslayer;
struct canvasinstance;

enum undotype : LONG {
  UNDO_CREATED = 0,      // "Project Created": the base record
  UNDO_BITMAP = 1,       // "Bitmap Operation": a drawing commit
  UNDO_REPEAT = 2,       // "Repeat Operation"
  UNDO_CLEARLAYER = 3,   // "Clear Layer"
  UNDO_LAYERPOS = 4,     // the kinds from here to 17 are named but never made
  UNDO_RENAME = 5,
  UNDO_LAYERALPHA = 6,
  UNDO_LAYERLOCK = 7,
  UNDO_LAYERVISIBLE = 8,
  UNDO_REMOVELAYERS = 9,
  UNDO_ADDLAYER = 10,    // "Add Layer": x is the list position, y a select flag
  UNDO_MERGELAYERS = 11,
  UNDO_COPYLAYERS = 12,
  UNDO_ROTATELAYERS = 13,
  UNDO_FLIPLAYERS = 14,
  UNDO_RESIZELAYERS = 15,
  UNDO_RESCALELAYERS = 16,
  UNDO_REORDERLAYERS = 17,
};
constexpr int UNDOTYPECOUNT = 18;
extern const char* const undonames[UNDOTYPECOUNT];

struct undorecord {
  MinNode node;        // link in the parent's sub-record list
  MinList subrecords;  // applied together with this record, in order
  LONG type;           // undotype
  canvaslayer* layer;  // the layer worked on, or NULL
  APTR spare;          // freed with the record when set
  char* description;   // copy of the text given at creation, or NULL
  WORD undone;         // TRUE while after the current position
  LONG x, y, width, height;
  BitMap* saved;       // types 1, 2, 3 (13..16): the saved pixels, or NULL
  char* savedname;     // type 5
  LONG savedvalue;     // types 6, 7, 8
  canvaslayer** savedlayers;  // type 17
  LONG count;          // LONGs in savedlayers
  int64_t bytes;       // what the record keeps (with its sub-records), for the budget
};

// A new record (not yet in the history), or NULL with undo off, without memory, or when its data
// cannot be saved. Counts one change unless the type is 0; sets NOUNDO FALSE and NOREDO TRUE.
undorecord* makeundo(canvasinstance* c, LONG type, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height,
                     CONST_STRPTR description);
// Drops the redo branch, makes the record and appends it as the new current position; then
// keeps the budget. NULL when no record resulted.
undorecord* pushundo(canvasinstance* c, LONG type, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height,
                     CONST_STRPTR description);
// Adds sub to parent's sub-records (the parent's byte count grows with it).
void addsubundo(undorecord* parent, undorecord* sub);
undorecord* getundo(canvasinstance* c, LONG position);
LONG undocount(canvasinstance* c);
// Frees the records from position 1 on (position >= 1) or from 0 on (position <= 0); NOUNDO and
// NOREDO become TRUE; the current position becomes the last record left (or -1 when none).
void truncateundo(canvasinstance* c, LONG position);
// Undoes or redoes record by record until target is current; beeps and returns 0 when it would
// not move (or the history is empty); 1 after a move.
LONG gotoundo(canvasinstance* c, LONG target);
// Swaps the record's data with the current state (with its sub-records). FALSE when a temporary
// bitmap could not be had (then the screen flashes and nothing changed).
bool applyundo(canvasinstance* c, undorecord* r);
// Frees the sub-records, the saved data (a detached layer of types 9..12 with it) and the record.
void freeundo(undorecord* r);
// Drops the oldest records after the base while the history holds more than the budget.
void keepundobudget(canvasinstance* c);
