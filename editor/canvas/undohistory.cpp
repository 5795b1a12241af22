// The undo history: records, pushes, moves, truncation, the byte budget, and the canvas methods
// UNDO, REDO, FLUSHUNDO and RESET.
#include <algorithm>
#include <cstring>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/render.h"
#include "editor/canvas/undo.h"
#include "editor/canvas/undolist.h"
#include "editor/canvas/view.h"
#include "editor/canvas/zoom.h"
#include "frame/runtime.h"
#include "platform/layers/layers.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/list.h"
#include "platform/mui/mui.h"
#include "platform/mui/notify.h"
#include "platform/mui/request.h"

// Keeps a canvas's changes as records in a list object and moves between them by swapping each
// record's saved data with the current state. pushundo drops the redo branch, has makeundo copy
// the pixels as they are now, appends the record and trims to the budget, so it has to run before
// the pixels change. UNDO and REDO only move the list's active entry; the notification set by
// undonotify carries that to the canvas, where gotoundo applies the records. The active entry,
// undopos and undobytes must agree, so entries are removed only with the notification off and the
// list quiet.
const char* const undonames[UNDOTYPECOUNT] = {
    "Project Created", "Bitmap Operation", "Repeat Operation", "Clear Layer",   "Layer Position", "ReName Layer",
    "Layer Alpha",     "Layer Lock",       "Layer Visible",    "Remove Layers", "Add Layer",      "Merge Layers",
    "Copy Layers",     "Rotate Layers",    "Flip Layers",      "Resize Layers", "Rescale Layers", "Reorder Layers",
};

namespace {

// Decides in makeundo which kinds save pixels. The switch in applyundo names the same three kinds
// itself, so a new pixel kind has to be added in both places.
bool pixeltype(LONG type) {
  return type == UNDO_BITMAP || type == UNDO_REPEAT || type == UNDO_CLEARLAYER;
}

// The part of a record's rectangle that lies on its layer, in layer coordinates, clipped on
// every side. Types 1 and 2 take the rectangle relative to the layer's position.
struct cliprect {
  LONG x, y, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};
cliprect clipped(const undorecord* r) {
  const canvaslayer* l = r->layer;
  int64_t x = r->x, y = r->y;
  if (r->type != UNDO_CLEARLAYER) {
    x -= l->x;
    y -= l->y;
  }
  // With a layer at x 50, 100 wide, and a record at x 40, 30 wide, x is -10, so x0 is 0, x1 is
  // min(20, 100) = 20 and the width is 20. The sums are made in 64 bits because x + width could
  // overflow a LONG. A rectangle wholly beside the layer gets width or height 0.
  int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>(x + r->width, l->width), y1 = std::min<int64_t>(y + r->height, l->height);
  return {LONG(x0), LONG(y0), LONG(std::max<int64_t>(0, x1 - x0)), LONG(std::max<int64_t>(0, y1 - y0))};
}

// Switching on adds a notification to the list, so calls must come in off/on pairs; a second "on"
// without an "off" would run every move twice.
void undonotify(canvasinstance* c, bool on) {
  if (!c->undolist) return;
  if (on)
    DoMethod(c->undolist, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, c->obj, 3, MUIM_Set, MUIA_CANVAS_UNDOPOS,
             MUIV_TriggerValue);
  else
    DoMethod(c->undolist, MUIM_KillNotifyObj, MUIA_List_Active, c->obj);
}

void listquiet(canvasinstance* c, bool quiet) { SetAttrs(c->undolist, MUIA_List_Quiet, IPTR(quiet), TAG_DONE); }

// MUIA_NoNotify keeps a position set by the canvas itself from coming back as a request to move.
// The cast through SIPTR keeps -1 (no active entry) negative in the wider IPTR.
void setlistactive(canvasinstance* c, LONG pos) {
  SetAttrs(c->undolist, MUIA_NoNotify, TRUE, MUIA_List_Active, IPTR(SIPTR(pos)), TAG_DONE);
}

// Takes the record at pos out of the list and frees it, keeping the byte count.
void dropat(canvasinstance* c, LONG pos) {
  undorecord* r = getundo(c, pos);
  if (!r) return;
  // The list must let go of the pointer before the record is freed, and the byte count is read
  // from the record, so freeundo comes last.
  DoMethod(c->undolist, MUIM_List_Remove, IPTR(SIPTR(pos)));
  c->undobytes -= r->bytes;
  freeundo(r);
}

// Drops the redo branch: every record after the current position.
void dropredo(canvasinstance* c) {
  undonotify(c, false);
  listquiet(c, true);
  IPTR active = IPTR(-1);
  GetAttr(MUIA_List_Active, c->undolist, &active);
  // Each drop moves the later records down by one, so the loop drops the same position until
  // nothing is there: with five records and p = 2, position 3 is dropped twice.
  LONG p = LONG(SIPTR(active));
  while (getundo(c, p + 1)) dropat(c, p + 1);
  listquiet(c, false);
  undonotify(c, true);
}

}  // namespace

undorecord* makeundo(canvasinstance* c, LONG type, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height,
                     CONST_STRPTR description) {
  if (!c->undoenabled || type < 0 || type >= UNDOTYPECOUNT) return nullptr;
  auto* r = static_cast<undorecord*>(taskalloc(sizeof(undorecord)));
  if (!r) return nullptr;
  NewMinList(&r->subrecords);
  r->type = type;
  r->layer = layer;
  r->x = x;
  r->y = y;
  r->width = width;
  r->height = height;
  r->bytes = sizeof(undorecord);
  if (pixeltype(type)) {
    // A clear needs a layer bitmap to save. The other two pixel kinds only need the layer: without
    // a bitmap, or with an empty clip, they give a record with no saved pixels, which applyundo
    // passes over.
    if (!layer || (type == UNDO_CLEARLAYER && !layer->bitmap)) {
      taskfree(r);
      return nullptr;
    }
    cliprect k = clipped(r);
    if (!k.empty() && layer->bitmap) {
      // The layer's own bitmap is the friend, so the copy gets a matching format. Without memory
      // no record is made, since one without its pixels could not bring them back.
      r->saved = AllocBitMap(k.w, k.h, 32, BMF_CLEAR | BMF_MINPLANES, layer->bitmap);
      if (!r->saved) {
        taskfree(r);
        return nullptr;
      }
      BltBitMap(layer->bitmap, k.x, k.y, r->saved, 0, 0, k.w, k.h, 0xC0, 0xFF, nullptr);
      // Four bytes for each 32-bit pixel: a 100 x 50 area adds 20000. The cast comes first so that
      // the product is made in 64 bits.
      r->bytes += int64_t(k.w) * k.h * 4;
    }
  }
  if (description) {
    size_t n = strlen(description) + 1;
    if ((r->description = static_cast<char*>(taskalloc(n)))) memcpy(r->description, description, n);
    r->bytes += int64_t(n);
  }
  // The base record stands for the starting state and is no change.
  if (type != UNDO_CREATED) c->changes++;
  setself(c, MUIA_CANVAS_NOUNDO, FALSE);
  setself(c, MUIA_CANVAS_NOREDO, TRUE);
  return r;
}

undorecord* pushundo(canvasinstance* c, LONG type, canvaslayer* layer, LONG x, LONG y, LONG width, LONG height,
                     CONST_STRPTR description) {
  if (!c->undolist) return nullptr;
  // The redo branch goes even if no record can be made afterwards: the change still happens, and
  // the undone records would then swap their pixels into a picture they no longer fit.
  dropredo(c);
  undorecord* r = makeundo(c, type, layer, x, y, width, height, description);
  if (!r) return nullptr;
  DoMethod(c->undolist, MUIM_List_InsertSingle, r, MUIV_List_Insert_Bottom);
  c->undopos = undocount(c) - 1;
  setlistactive(c, c->undopos);
  c->undobytes += r->bytes;
  setself(c, MUIA_CANVAS_CHANGES, IPTR(SIPTR(c->changes + 1)));
  keepundobudget(c);
  return r;
}

void addsubundo(undorecord* parent, undorecord* sub) {
  if (!parent || !sub) return;
  // From here the parent owns sub, and freeundo frees both. The node is the record's first field,
  // which lets applyundo and freeundo cast a list node straight back to its record.
  AddTailMinList(&parent->subrecords, &sub->node);
  parent->bytes += sub->bytes;
}

undorecord* getundo(canvasinstance* c, LONG position) {
  // Negative positions are stopped here because the list reads -1 as "the active entry" and would
  // return a record instead of NULL.
  if (!c->undolist || position < 0) return nullptr;
  APTR e = nullptr;
  DoMethod(c->undolist, MUIM_List_GetEntry, IPTR(SIPTR(position)), &e);
  return static_cast<undorecord*>(e);
}

LONG undocount(canvasinstance* c) {
  IPTR n = 0;
  if (c->undolist) GetAttr(MUIA_List_Entries, c->undolist, &n);
  return LONG(n);
}

void truncateundo(canvasinstance* c, LONG position) {
  if (!c->undolist) return;
  undonotify(c, false);
  listquiet(c, true);
  LONG from = std::max<LONG>(position, 0);
  // Runs from the end so that the positions still to be dropped do not shift: with four records
  // and from = 1 it drops 3, 2 and 1. From 0 on it leaves an empty list and undopos -1.
  for (LONG n = undocount(c); n-- > from;) dropat(c, n);
  c->undopos = undocount(c) - 1;
  setlistactive(c, c->undopos);
  listquiet(c, false);
  undonotify(c, true);
  setself(c, MUIA_CANVAS_NOUNDO, TRUE);
  setself(c, MUIA_CANVAS_NOREDO, TRUE);
}

void keepundobudget(canvasinstance* c) {
  // A budget of 0 or less means no limit.
  if (!c->undolist || c->undobudget <= 0 || c->undobytes <= c->undobudget) return;
  undonotify(c, false);
  listquiet(c, true);
  while (c->undobytes > c->undobudget) {
    LONG n = undocount(c);
    if (c->undopos >= 1) {
      // The oldest done record: its change stays in the picture, the base now stands for it.
      dropat(c, 1);
      c->undopos--;
    } else if (n > 1 && c->undopos < n - 1) {
      // Only undone records are left above the base: the newest of them goes first, so that no
      // record is ever redone without the ones before it.
      dropat(c, n - 1);
    } else {
      // Only the base is left; it stays even when it alone is over the budget, and this is what
      // ends the loop.
      break;
    }
  }
  setlistactive(c, c->undopos);
  listquiet(c, false);
  undonotify(c, true);
  setself(c, MUIA_CANVAS_NOUNDO, c->undopos <= 0);
  setself(c, MUIA_CANVAS_NOREDO, c->undopos >= undocount(c) - 1);
}

bool applyundo(canvasinstance* c, undorecord* r) {
  switch (r->type) {
    case UNDO_BITMAP:
    case UNDO_REPEAT:
    case UNDO_CLEARLAYER: {
      canvaslayer* l = r->layer;
      // With nothing to swap, the record still counts as applied and its sub-records still run
      // after the switch.
      if (!l || !r->saved || !l->bitmap) break;
      cliprect k = clipped(r);
      if (k.empty()) break;
      // The temporary bitmap is allocated before anything is touched, so a failure leaves the
      // layer and the record as they were.
      BitMap* now = AllocBitMap(k.w, k.h, 32, BMF_CLEAR | BMF_MINPLANES, l->bitmap);
      if (!now) {
        canvasbeep(c);
        return false;
      }
      // Three steps make the swap: the current pixels go to the new bitmap, the saved ones to the
      // layer, and the new bitmap becomes the saved one. Applying the record again therefore
      // brings the change back.
      BltBitMap(l->bitmap, k.x, k.y, now, 0, 0, k.w, k.h, 0xC0, 0xFF, nullptr);
      BltBitMap(r->saved, 0, 0, l->bitmap, k.x, k.y, k.w, k.h, 0xC0, 0xFF, nullptr);
      FreeBitMap(r->saved);
      r->saved = now;
      adddirty(c, l->x + k.x, l->y + k.y, k.w, k.h);
      break;
    }
    case UNDO_ADDLAYER: {
      canvaslayer* l = r->layer;
      if (!l) break;
      // The detached flag gives the direction: a layer in the list is taken out (undo), one
      // outside is put back at position x (redo). It also tells freeundo whether the record owns
      // the layer, so it has to follow each move.
      if (!l->detached) {
        removelayer(c, l);
        l->detached = TRUE;
      } else {
        LONG pos = insertlayer(c, l, r->x);
        if (r->y) setactivelayer(c, pos);
        l->detached = FALSE;
      }
      adddirty(c, 0, 0, c->width, c->height);
      break;
    }
    default: break;
  }
  for (MinNode* n = r->subrecords.mlh_Head; n && n->mln_Succ; n = n->mln_Succ)
    applyundo(c, reinterpret_cast<undorecord*>(n));
  return true;
}

void freeundo(undorecord* r) {
  // A record that is in the history must go through dropat instead, which also unlinks it and
  // takes its bytes off the count.
  if (!r) return;
  while (MinNode* n = RemHeadMinList(&r->subrecords)) freeundo(reinterpret_cast<undorecord*>(n));
  FreeBitMap(r->saved);
  taskfree(r->savedname);
  taskfree(r->savedlayers);
  if (r->type >= UNDO_REMOVELAYERS && r->type <= UNDO_COPYLAYERS && r->layer && r->layer->detached)
    freecanvaslayer(r->layer);  // nothing else owns a layer that is out of the list
  taskfree(r->spare);
  taskfree(r->description);
  taskfree(r);
}

LONG gotoundo(canvasinstance* c, LONG target) {
  const LONG n = undocount(c);
  if (target < 0 || n == 0) {
    canvasbeep(c);
    return 0;
  }
  target = std::clamp<LONG>(target, 0, n - 1);
  const LONG current = std::clamp<LONG>(c->undopos, 0, n - 1);
  // The list may already show another entry, for instance after a request past the end that was
  // clamped back, so its active entry is set to the real position again.
  if (target == current) {
    canvasbeep(c);
    setlistactive(c, current);
    return 0;
  }
  if (target < current) {
    // The record at i leads from state i - 1 to state i, so going from 4 to 2 applies 4 and then
    // 3, and going back applies 3 and then 4. Any other order would swap pixels that belong to a
    // different state.
    for (LONG i = current; i > target; i--) {
      undorecord* r = getundo(c, i);
      r->undone = TRUE;
      DoMethod(c->undolist, MUIM_List_Redraw, IPTR(SIPTR(i)));
      applyundo(c, r);
      c->changes--;
    }
  } else {
    for (LONG i = current + 1; i <= target; i++) {
      undorecord* r = getundo(c, i);
      r->undone = FALSE;
      DoMethod(c->undolist, MUIM_List_Redraw, IPTR(SIPTR(i)));
      applyundo(c, r);
      c->changes++;
    }
  }
  c->undopos = target;
  for (LONG i = target + 1; i < n; i++) {
    getundo(c, i)->undone = TRUE;
    DoMethod(c->undolist, MUIM_List_Redraw, IPTR(SIPTR(i)));
  }
  setlistactive(c, target);
  setself(c, MUIA_CANVAS_CHANGES, IPTR(SIPTR(c->changes)));
  setself(c, MUIA_CANVAS_NOUNDO, target == 0);
  setself(c, MUIA_CANVAS_NOREDO, target == n - 1);
  // The records only marked dirty areas, so a move over many of them is drawn once, at its end.
  updateredraw(c);
  return 1;
}

// ---- life cycle ----

namespace {
void pushbase(canvasinstance* c) {
  // The base goes in without pushundo, which would count it against the budget. makeundo has just
  // set NOUNDO to FALSE, so both flags are set again below. With undo off no base is made and
  // undopos becomes -1.
  if (undorecord* base = makeundo(c, UNDO_CREATED, nullptr, 0, 0, 0, 0, nullptr)) {
    DoMethod(c->undolist, MUIM_List_InsertSingle, base, MUIV_List_Insert_Bottom);
    c->undobytes += base->bytes;
  }
  c->undopos = undocount(c) - 1;
  setlistactive(c, c->undopos);
  c->changes = 0;
  setself(c, MUIA_CANVAS_NOUNDO, TRUE);
  setself(c, MUIA_CANVAS_NOREDO, TRUE);
}
}  // namespace

void ensureundobase(canvasinstance* c) {
  if (c->undolist && c->undoenabled && undocount(c) == 0) pushbase(c);
}

bool undonew(canvasinstance* c) {
  // On failure whatever was made stays in its field; undodispose checks both fields and frees what
  // is there.
  if (!(c->undolistclass = makeundolistclass())) return false;
  if (!(c->undolist = NewObject(c->undolistclass->mcc_Class, nullptr, MUIA_ContextMenu, TRUE, MUIA_UNDOLIST_CANVAS,
                                c->obj, TAG_DONE)))
    return false;
  undonotify(c, true);
  pushbase(c);
  return true;
}

void undodispose(canvasinstance* c) {
  if (c->undolist) {
    undonotify(c, false);
    listquiet(c, true);
    // The list does not free its entries, so the records are dropped before the list is disposed.
    // The class goes last because the list object needs it.
    for (LONG n = undocount(c); n-- > 0;) dropat(c, n);
    MUI_DisposeObject(c->undolist);
    c->undolist = nullptr;
  }
  if (c->undolistclass) MUI_DeleteCustomClass(c->undolistclass);
  c->undolistclass = nullptr;
}

// ---- methods ----

IPTR canvasundo(canvasinstance* c) {
  // The notification must fire here, so this does not use setlistactive: the change of the active
  // entry is what starts the move.
  if (c->undolist) SetAttrs(c->undolist, MUIA_List_Active, MUIV_List_Active_Up, TAG_DONE);
  return 0;
}

IPTR canvasredo(canvasinstance* c) {
  if (c->undolist) SetAttrs(c->undolist, MUIA_List_Active, MUIV_List_Active_Down, TAG_DONE);
  return 0;
}

void setundopos(canvasinstance* c, LONG position) {
  // -2 asks for the list's active entry; other values go to gotoundo as they are, which refuses
  // negative ones and clamps those past the end.
  if (position == -2) {
    IPTR a = IPTR(-1);
    GetAttr(MUIA_List_Active, c->undolist, &a);
    position = LONG(SIPTR(a));
  }
  gotoundo(c, position);
}

IPTR canvasflushundo(canvasinstance* c, MUIP_CANVAS_FLUSHUNDO* msg) {
  if (undocount(c) <= 1) return 0;
  // The application and window exist for the object only between setup and cleanup.
  Object* app = c->setup ? _app(c->obj) : nullptr;
  Object* win = c->setup ? _win(c->obj) : nullptr;
  LONG answer = MUI_RequestA(app, win, 0, nullptr, "_Yes|*_Cancel",
                             "Do you really want to flush the complete Undo History?", nullptr);
  // The rightmost button, Cancel, answers 0.
  if (answer == 0) return 0;
  truncateundo(c, LONG(msg->position));
  if (undocount(c) == 0) pushbase(c);  // a flush from 0 on still leaves a history to stand on
  return 0;
}

IPTR canvasreset(canvasinstance* c, MUIP_CANVAS_RESET* msg) {
  listquiet(c, true);
  // The history goes before the layers, because freeundo looks into a record's layer to see
  // whether it is detached.
  truncateundo(c, 0);
  pushbase(c);
  listquiet(c, false);
  if (msg->droplayers) {
    layernotify(c, false);
    while (canvaslayer* l = getlayer(c, 0)) {
      removelayer(c, l);
      freecanvaslayer(l);
    }
    layernotify(c, true);
  }
  c->width = LONG(std::clamp<SIPTR>(msg->width, 1, 32767));
  c->height = LONG(std::clamp<SIPTR>(msg->height, 1, 32767));
  if (c->setup) {
    // The layer goes before its layer info and its bitmap, as it uses both. The cleared fields let
    // layerssetup build the composite anew at the size set above.
    if (c->compositelayer) DeleteLayer(0, c->compositelayer);
    if (c->compositeinfo) DisposeLayerInfo(c->compositeinfo);
    FreeBitMap(c->composite);
    c->compositelayer = nullptr;
    c->compositeinfo = nullptr;
    c->composite = nullptr;
    c->compositerp = nullptr;
    taskfree(c->stalerows);
    c->stalerows = nullptr;
    c->stalerowcount = 0;
    layerssetup(c);
  }
  rebuildbackground(c);
  c->zoomstep = ZOOMSTEP_100;
  c->zoom = zoomlevel(ZOOMSTEP_100);
  c->fit = FALSE;
  // viewclamp needs the visible size that viewgeometry works out from the new canvas size and
  // zoom, so the order matters.
  viewgeometry(c);
  viewclamp(c, 0, 0, true);
  c->notifyguard = TRUE;
  setself(c, MUIA_CANVAS_ZOOM, IPTR(c->zoom));
  setself(c, MUIA_CANVAS_ZOOMINDEX, IPTR(c->zoomstep));
  c->notifyguard = FALSE;
  if (c->navvscroll) SetAttrs(c->navvscroll, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, IPTR(c->height), TAG_DONE);
  if (c->navhscroll) SetAttrs(c->navhscroll, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, IPTR(c->width), TAG_DONE);
  c->symx = c->width / 2;
  c->symy = c->height / 2;
  requestfullredraw(c);
  return 0;
}
