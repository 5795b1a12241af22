// The layer records, the layer stack in the layer list, and the layer methods of the canvas.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/canvaslayer.h"
#include "editor/canvas/layerlist.h"
#include "editor/canvas/render.h"
#include "editor/canvas/undo.h"
#include "frame/runtime.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/layers/layers.h"
#include "platform/mui/area.h"
#include "platform/mui/list.h"
#include "platform/mui/mui.h"
#include "platform/utility/utility.h"

namespace {
constexpr LONG MAXLAYERSIDE = 32767;  // the bitmap limit
}

// ---- records ----

canvaslayer* newcanvaslayer(LONG width, LONG height, CONST_STRPTR name, const uint32_t* pixels, bool* copied) {
  // copied tells the caller whether the pixels were taken over. If only their buffer cannot be
  // allocated, the layer is still returned, with copied left false, and the caller has to decide
  // what to do with it.
  if (copied) *copied = false;
  if (width < 1 || height < 1 || width > MAXLAYERSIDE || height > MAXLAYERSIDE) return nullptr;
  // No constructor runs here, and bitmap, layer, rastport and pending are tested later without
  // having been set, so this counts on taskalloc handing out cleared memory.
  auto* l = static_cast<canvaslayer*>(taskalloc(sizeof(canvaslayer)));
  if (!l) return nullptr;
  l->width = width;
  l->height = height;
  l->opacity = 255;
  l->visible = TRUE;
  snprintf(l->name, sizeof l->name, "%s", name ? name : "New Layer");
  if (pixels) {
    // The product is formed in 64 bits: the largest layer needs 32767 * 32767 * 4 = 4294705156
    // bytes, too much for a signed 32-bit value.
    const size_t bytes = size_t(int64_t(width) * height * 4);
    // The pixels wait here until layergraphics has a rastport to draw them into, because a layer
    // can be made before the canvas is set up.
    if ((l->pending = static_cast<uint32_t*>(taskalloc(bytes)))) {
      memcpy(l->pending, pixels, bytes);
      l->pendingwidth = width;
      l->pendingheight = height;
      if (copied) *copied = true;
    }
  }
  return l;
}

// Builds bitmap, layer info and layer in that order, as each needs the one before. Every step
// tests its own field first, so a call after a failed one goes on from where that stopped. The
// rastport is set last and marks the layer as complete; from then on calls leave its picture
// alone.
bool layergraphics(canvaslayer* l, BitMap* friendbm) {
  if (!l) return false;
  if (l->rastport) return true;  // Setup after Cleanup: the layer keeps what it has
  if (!l->bitmap && !(l->bitmap = AllocBitMap(l->width, l->height, 32, BMF_CLEAR | BMF_DISPLAYABLE | BMF_MINPLANES,
                                              friendbm)))
    return false;
  if (!l->layerinfo && !(l->layerinfo = NewLayerInfo())) return false;
  // The corner coordinates are inclusive, hence the - 1: a layer 100 pixels wide runs from 0 to
  // 99.
  if (!l->layer &&
      !(l->layer = CreateUpfrontLayer(l->layerinfo, l->bitmap, 0, 0, l->width - 1, l->height - 1, 0, nullptr)))
    return false;
  l->rastport = l->layer->rp;
  if (l->pending) {
    WritePixelArray(l->pending, 0, 0, l->pendingwidth * 4, l->rastport, 0, 0, l->pendingwidth, l->pendingheight,
                    RECTFMT_ARGB);
    // Once drawn, the bitmap holds the picture and the waiting copy is no longer needed.
    taskfree(l->pending);
    l->pending = nullptr;
  } else {
    FillPixelArray(l->rastport, 0, 0, l->width, l->height, l->fillcolour);
  }
  return true;
}

// Copes with a half-built layer. The order is the reverse of layergraphics: the layer goes before
// its layer info and the bitmap it draws into. Take the record out of the list first, since the
// list keeps the bare pointer.
void freecanvaslayer(canvaslayer* l) {
  if (!l) return;
  if (l->layer) DeleteLayer(0, l->layer);
  if (l->layerinfo) DisposeLayerInfo(l->layerinfo);
  FreeBitMap(l->bitmap);
  taskfree(l->pending);
  taskfree(l);
}

// ---- the stack ----

canvaslayer* getlayer(canvasinstance* c, LONG index) {
  if (!c->layerlist) return nullptr;
  APTR e = nullptr;
  DoMethod(c->layerlist, MUIM_List_GetEntry, index == -1 ? MUIV_List_GetEntry_Active : IPTR(SIPTR(index)), &e);
  if (index < -1) return nullptr;
  return static_cast<canvaslayer*>(e);
}

// A hidden active layer counts as none, so callers get null for it; getlayer with -1 returns it
// regardless of visibility.
canvaslayer* activelayer(canvasinstance* c) {
  canvaslayer* l = getlayer(c, -1);
  return l && l->visible ? l : nullptr;
}

RastPort* activerastport(canvasinstance* c) {
  canvaslayer* l = activelayer(c);
  return l ? l->rastport : nullptr;
}

LONG layercount(canvasinstance* c) {
  IPTR n = 0;
  if (c->layerlist) GetAttr(MUIA_List_Entries, c->layerlist, &n);
  return LONG(n);
}

// Searches from the front by pointer and returns -1 when the record is not in the list, also for a
// null l.
LONG layerindex(canvasinstance* c, const canvaslayer* l) {
  for (LONG i = 0;; i++) {
    canvaslayer* e = getlayer(c, i);
    if (!e) return -1;
    if (e == l) return i;
  }
}

// Only unlinks the record. It stays allocated, and freeing it is up to the caller.
void removelayer(canvasinstance* c, canvaslayer* l) {
  LONG i = layerindex(c, l);
  if (i >= 0) DoMethod(c->layerlist, MUIM_List_Remove, IPTR(SIPTR(i)));
}

LONG getactivelayer(canvasinstance* c) {
  IPTR a = IPTR(-1);
  if (c->layerlist) GetAttr(MUIA_List_Active, c->layerlist, &a);
  return LONG(SIPTR(a));
}

// Returns the position the layer really got. With layer 2 active, LAYERPOS_ACTIVE inserts at 2 and
// pushes that layer down, while LAYERPOS_BELOWACTIVE inserts at 3; with no active layer both use
// 0. Unknown negative positions go to the bottom.
LONG insertlayer(canvasinstance* c, canvaslayer* l, LONG position) {
  LONG active = getactivelayer(c);
  IPTR at;
  switch (position) {
    case LAYERPOS_BOTTOM: at = MUIV_List_Insert_Bottom; break;
    case LAYERPOS_ACTIVE: at = IPTR(std::max<LONG>(active, 0)); break;
    case LAYERPOS_BELOWACTIVE: at = IPTR(active < 0 ? 0 : active + 1); break;
    default: at = position >= 0 ? IPTR(position) : MUIV_List_Insert_Bottom; break;
  }
  DoMethod(c->layerlist, MUIM_List_InsertSingle, l, at);
  // Read back from the list, because the requested place may be a symbolic value such as
  // MUIV_List_Insert_Bottom and not an index.
  IPTR pos = IPTR(-1);
  GetAttr(MUIA_List_InsertPosition, c->layerlist, &pos);
  return LONG(SIPTR(pos));
}

void setactivelayer(canvasinstance* c, LONG position) {
  // MUIA_NoNotify keeps the notification from layernotify quiet; otherwise this change would come
  // back to the canvas as a set of MUIA_CANVAS_ACTIVELAYER.
  if (c->layerlist) SetAttrs(c->layerlist, MUIA_NoNotify, TRUE, MUIA_List_Active, IPTR(SIPTR(position)), TAG_DONE);
}

// Connects the list's active entry to MUIA_CANVAS_ACTIVELAYER of the canvas, or cuts that
// connection. Calls must pair up: switching on twice would add a second notification.
void layernotify(canvasinstance* c, bool on) {
  if (!c->layerlist) return;
  if (on)
    DoMethod(c->layerlist, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, c->obj, 3, MUIM_Set, MUIA_CANVAS_ACTIVELAYER,
             MUIV_TriggerValue);
  else
    DoMethod(c->layerlist, MUIM_KillNotifyObj, MUIA_List_Active, c->obj);
}

// ---- life cycle ----

bool layersnew(canvasinstance* c, TagItem* tags) {
  if (!(c->layerlistclass = makelayerlistclass())) return false;
  // Same order as the MUIA_LAYERLIST_ text attributes, since the loop below turns index i into
  // MUIA_LAYERLIST_ONTEXT + i.
  static const ULONG textattrs[] = {MUIA_CANVAS_ONTEXT,       MUIA_CANVAS_OFFTEXT,    MUIA_CANVAS_LOCKEDTEXT,
                                    MUIA_CANVAS_UNLOCKEDTEXT, MUIA_CANVAS_LINKEDTEXT, MUIA_CANVAS_UNLINKEDTEXT};
  // Room for the canvas, up to six texts and TAG_DONE: 1 + 6 + 1 = 8. Texts absent from tags are
  // left out, so the list class uses its own defaults.
  TagItem t[8];
  int n = 0;
  t[n++] = {MUIA_LAYERLIST_CANVAS, IPTR(c->obj)};
  for (int i = 0; i < 6; i++)
    if (const TagItem* ti = FindTagItem(textattrs[i], tags)) t[n++] = {MUIA_LAYERLIST_ONTEXT + i, ti->ti_Data};
  t[n] = {TAG_DONE, 0};
  if (!(c->layerlist = NewObjectA(c->layerlistclass->mcc_Class, nullptr, t))) return false;
  layernotify(c, true);
  c->quiet = FALSE;
  c->fullredraw = FALSE;
  c->lastinserted = -1;
  return true;
}

// Also cleans up after a layersnew that failed halfway, as list and class are tested separately.
void layersdispose(canvasinstance* c) {
  if (c->layerlist) {
    layernotify(c, false);
    SetAttrs(c->layerlist, MUIA_List_Quiet, TRUE, TAG_DONE);
    // The list's destruct frees nothing, so the records are freed here. Each one is removed before
    // it is freed, and the next moves up to position 0 until getlayer finds none.
    while (canvaslayer* l = getlayer(c, 0)) {
      DoMethod(c->layerlist, MUIM_List_Remove, IPTR(0));
      freecanvaslayer(l);
    }
    MUI_DisposeObject(c->layerlist);
    c->layerlist = nullptr;
  }
  // The class can go only after its last object, so the list is disposed of first.
  if (c->layerlistclass) MUI_DeleteCustomClass(c->layerlistclass);
  c->layerlistclass = nullptr;
}

void layerssetup(canvasinstance* c) {
  BitMap* friendbm = canvasfriend(c);
  // Layers made before setup get their graphics now; those that already have a rastport are passed
  // over.
  for (LONG i = 0; canvaslayer* l = getlayer(c, i); i++) layergraphics(l, friendbm);
  // The composite is made once and kept for later setups. It comes with stalerows, one byte for
  // each canvas row.
  if (!c->composite) {
    c->composite = AllocBitMap(c->width, c->height, 32, BMF_CLEAR | BMF_DISPLAYABLE | BMF_MINPLANES, friendbm);
    if (c->composite && (c->compositeinfo = NewLayerInfo()))
      c->compositelayer =
          CreateUpfrontLayer(c->compositeinfo, c->composite, 0, 0, c->width - 1, c->height - 1, 0, nullptr);
    c->compositerp = c->compositelayer ? c->compositelayer->rp : nullptr;
    taskfree(c->stalerows);
    c->stalerows = static_cast<UBYTE*>(taskalloc(size_t(c->height)));
    c->stalerowcount = 0;
    if (!c->stalerows) {
      // Without the row marks nothing can wait: no composite, as when it could not be made.
      if (c->compositelayer) DeleteLayer(0, c->compositelayer);
      // The layer and its info go before the bitmap, and the cleared fields make later code see
      // that there is no composite: canvasgetimage, for one, tests compositerp.
      if (c->compositeinfo) DisposeLayerInfo(c->compositeinfo);
      FreeBitMap(c->composite);
      c->compositelayer = nullptr;
      c->compositeinfo = nullptr;
      c->composite = nullptr;
      c->compositerp = nullptr;
    }
  }
  c->fullredraw = TRUE;
}

// ---- methods ----

IPTR canvasnewlayer(canvasinstance* c, MUIP_CANVAS_NEWLAYER* msg) {
  // The size in the message counts only together with pixels; an empty layer takes the size of the
  // canvas.
  LONG w = msg->pixels ? LONG(msg->width) : c->width;
  LONG h = msg->pixels ? LONG(msg->height) : c->height;
  if (msg->pixels && (msg->width < 1 || msg->height < 1)) return IPTR(-1);  // nothing to hold: refused
  bool copied = false;
  canvaslayer* l = newcanvaslayer(w, h, msg->name, msg->pixels, &copied);
  if (!l) return IPTR(-1);
  if (msg->pixels && !copied) {
    // Without its pixels the layer would stand there transparent: a lost picture that looks fine.
    freecanvaslayer(l);
    return IPTR(-1);
  }
  // Before setup the layer goes into the list without graphics, and layerssetup supplies them
  // later.
  if (c->setup) layergraphics(l, canvasfriend(c));
  LONG pos = insertlayer(c, l, LONG(msg->position));
  c->lastinserted = pos;
  // The record needs the position the layer ended up at, so it follows the insertion.
  pushundo(c, UNDO_ADDLAYER, l, pos, 0, 0, 0, nullptr);
  requestfullredraw(c);
  return IPTR(SIPTR(pos));
}

IPTR canvasaddlayer(canvasinstance* c, MUIP_CANVAS_ADDLAYER* msg) {
  // Null pixels make canvasnewlayer ignore the zero width and height and use the canvas size.
  MUIP_CANVAS_NEWLAYER m = {MUIM_CANVAS_NEWLAYER, msg->position, msg->name, nullptr, 0, 0, 0};
  return canvasnewlayer(c, &m);
}

namespace {

void dropinputpoints(canvasinstance* c) {
  while (!IsMinListEmpty(&c->pointlist)) taskfree(RemHeadMinList(&c->pointlist));
}

// Clears one layer to transparent. The undo record is made before the fill, while the old pixels
// are still there. With a parent it becomes part of that record, otherwise an entry of its own.
void clearone(canvasinstance* c, canvaslayer* l, undorecord* parent) {
  if (!l || !l->rastport) return;  // no graphics: no record, nothing cleared
  if (parent) {
    if (undorecord* r = makeundo(c, UNDO_CLEARLAYER, l, 0, 0, l->width, l->height, nullptr)) addsubundo(parent, r);
  } else {
    pushundo(c, UNDO_CLEARLAYER, l, 0, 0, l->width, l->height, nullptr);
  }
  FillPixelArray(l->rastport, 0, 0, l->width, l->height, 0x00000000);
}

}  // namespace

IPTR canvasclearlayer(canvasinstance* c, MUIP_CANVAS_CLEARLAYER* msg) {
  adddirty(c, 0, 0, c->width, c->height);
  LONG index = LONG(msg->index);
  // Index 0 and up clears that layer and -1 the active one; anything below -1 clears the whole
  // stack.
  if (index >= -1) {
    clearone(c, getlayer(c, index), nullptr);
  } else {
    canvaslayer* first = getlayer(c, 0);
    undorecord* parent = nullptr;
    if (first && first->rastport) {
      // The record of the first layer becomes the parent and the others are attached to it, so
      // clearing the stack is a single entry in the history. Without a parent the remaining layers
      // are cleared with no record.
      parent = pushundo(c, UNDO_CLEARLAYER, first, 0, 0, first->width, first->height, nullptr);
      FillPixelArray(first->rastport, 0, 0, first->width, first->height, 0x00000000);
    }
    for (LONG i = 1; canvaslayer* l = getlayer(c, i); i++) {
      if (parent) {
        clearone(c, l, parent);
      } else if (l->rastport) {
        FillPixelArray(l->rastport, 0, 0, l->width, l->height, 0x00000000);
      }
    }
    // The sub-records were added after pushundo had returned, so the budget is checked again with
    // all of them in place.
    keepundobudget(c);
  }
  c->fullredraw = TRUE;
  MUI_Redraw(c->obj, MADF_DRAWOBJECT);
  dropinputpoints(c);
  return 0;
}

IPTR canvasgetimage(canvasinstance* c, MUIP_CANVAS_GETIMAGE* msg) {
  LONG positions[GETIMAGE_MAXPOSITIONS];
  int count = 0;
  const LONG which = LONG(msg->which);
  if (which == GETIMAGE_SELECTED) {
    LONG pos = MUIV_List_NextSelected_Start;
    for (;;) {
      // pos is both input and output: the list continues from the position it holds and writes
      // back the next one, or the end mark.
      DoMethod(c->layerlist, MUIM_List_NextSelected, &pos);
      if (pos == MUIV_List_NextSelected_End || count == GETIMAGE_MAXPOSITIONS) break;
      positions[count++] = pos;
    }
  } else if (which == GETIMAGE_ALL) {
    for (LONG i = 0, n = layercount(c); i < n && count < GETIMAGE_MAXPOSITIONS; i++) positions[count++] = i;
  } else if (which == GETIMAGE_ACTIVE) {
    LONG a = getactivelayer(c);
    if (a >= 0) positions[count++] = a;
  } else if (which >= 0) {
    positions[count++] = which;
  }
  c->lastinserted = -1;
  if (!count) {
    canvasbeep(c);
    return 0;
  }
  // Without the composite nothing can be flattened: the buffer and the layers stay as they are.
  if (!c->compositerp) return 0;
  const bool remove = msg->remove != 0;
  // The composite serves as scratch space for the flattened picture, so it starts out fully
  // transparent.
  FillPixelArray(c->compositerp, 0, 0, c->width, c->height, 0x00000000);
  canvaslayer* walked[GETIMAGE_MAXPOSITIONS];
  int nwalked = 0;
  // Goes from the last position to the first, so that the entry nearest the top of the list is
  // painted last and ends up in front: positions 0, 1, 2 are drawn as 2, 1, 0.
  for (int i = count; i-- > 0;) {
    canvaslayer* l = getlayer(c, positions[i]);
    if (!l) continue;
    // Noted before the visibility test, so hidden layers are removed as well although they add
    // nothing to the picture. Pointers are kept because positions shift with each removal.
    walked[nwalked++] = l;
    if (!l->visible || !l->bitmap) continue;
    // The multiplication repeats the opacity byte across the 32-bit mix level: 128 (0x80) becomes
    // 0x80808080, and 255 becomes 0xFFFFFFFF, fully opaque. Clamping keeps the product within 32
    // bits.
    const ULONG level = ULONG(std::clamp<LONG>(l->opacity, 0, 255)) * 0x01010101u;
    TagItem t[] = {{BLTBMA_MixLevel, level}, {BLTBMA_Mode, 0}, {TAG_DONE, 0}};
    BltBitMapRastPortAlpha(l->bitmap, 0, 0, c->compositerp, 0, 0, std::min(l->width, c->width),
                           std::min(l->height, c->height), t);
  }
  if (remove) {
    // The history may point to these layers (their Add Layer records, pixel records): it goes
    // first, so that no record is left holding a freed layer.
    truncateundo(c, 1);
    // Removing entries can change the active one; the canvas should not be sent a new active layer
    // for each step.
    layernotify(c, false);
    for (int i = 0; i < nwalked; i++) {
      removelayer(c, walked[i]);
      freecanvaslayer(walked[i]);
    }
    layernotify(c, true);
  }
  // The row length is the caller's width in bytes: one that does not fit a LONG is refused.
  if (msg->buffer && msg->width && msg->height && *msg->width > 0 && *msg->height > 0 &&
      *msg->width <= LONG(0x7FFFFFFF / 4)) {
    // The caller's width still sets the row length, while the copied area is limited to the
    // canvas. With a canvas 640 wide and a buffer 800 wide, rows are 3200 bytes apart, 640 pixels
    // are filled in each, and 640 is reported back.
    LONG w = std::min(c->width, *msg->width), h = std::min(c->height, *msg->height);
    ReadPixelArray(msg->buffer, 0, 0, *msg->width * 4, c->compositerp, 0, 0, w, h, RECTFMT_ARGB);
    *msg->width = w;
    *msg->height = h;
  }
  // The composite now holds the flattened picture instead of the canvas view, so it has to be
  // rebuilt completely.
  c->fullredraw = TRUE;
  return 0;
}
