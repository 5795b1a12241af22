// The interaction modes: starting and ending them, their reports to the owner, and the line pattern.
#include <algorithm>
#include <cstring>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/drawengine.h"
#include "editor/canvas/render.h"
#include "frame/runtime.h"

namespace {

// Does nothing while the canvas has no owner. The message carries four arguments in every case;
// those a caller leaves out go as zero.
void report(canvasinstance* c, ULONG method, IPTR a = 0, IPTR b = 0, IPTR d = 0, IPTR e = 0) {
  if (c->owner) DoMethod(c->owner, method, a, b, d, e);
}

// Every end: back to drawing, no stroke, no preview until the pointer moves again.
void leave(canvasinstance* c) {
  // The mode is already back to drawing when an end function sends its report, so an owner that
  // calls back during the report finds no mode left to end.
  c->mode = CANVASMODE_DRAW;
  c->strokestate = 0;
  c->pointerinside = FALSE;
}

// Entering colour-pick or magnifier mode shows the unfilled tool.
void dropfilled(canvasinstance* c) {
  if (!c->filled) return;
  c->filled = FALSE;
  if (c->owner) SetAttrs(c->owner, MUIA_PAINTCLASS_TOOL, IPTR(c->tool), TAG_DONE);
}

// Ends the current mode as a cancel (the mode methods start by this).
void endcurrent(canvasinstance* c) {
  // In drawing mode nothing matches, so no report is sent. A grab ends here with null pixels and
  // the magnifier with cancelled set, which keeps the navigator from opening.
  switch (c->mode) {
    case CANVASMODE_PICKCOLOUR: endpickcolour(c); break;
    case CANVASMODE_GRABBRUSH: endgrabbrush(c, nullptr, 0, 0); break;
    case CANVASMODE_PLACECENTRE: endplacecentre(c); break;
    case CANVASMODE_MAGNIFIER: endmagnifier(c, true); break;
    case CANVASMODE_PLACEGRID: endplacegrid(c); break;
    case CANVASMODE_BRUSHRESIZE: endbrushresize(c); break;
    case CANVASMODE_BRUSHROTATE: endbrushrotate(c); break;
    default: break;
  }
}

}  // namespace

void endpickcolour(canvasinstance* c) {
  // The mode test has to come before leave, which overwrites the mode. Without it, a call outside
  // this mode would put an old savedbrush over the current brush.
  if (c->mode == CANVASMODE_PICKCOLOUR) c->brush = c->savedbrush;
  leave(c);
  report(c, MUIM_PAINTCLASS_COLOURPICKED, 0, 0);
}

void endplacecentre(canvasinstance* c) {
  leave(c);
  report(c, MUIM_PAINTCLASS_PLACECENTREDONE, 0, 0);
}

void endplacegrid(canvasinstance* c) {
  leave(c);
  report(c, MUIM_PAINTCLASS_PLACEGRIDDONE, 0, 0);
}

void endmagnifier(canvasinstance* c, bool cancelled) {
  leave(c);
  // Goes to the canvas object itself, not to the owner, and only when the magnifier was not
  // cancelled.
  if (!cancelled) DoMethod(c->obj, MUIM_CANVAS_SHOWNAVIGATOR, 1);
}

void endbrushresize(canvasinstance* c) {
  if (c->mode == CANVASMODE_BRUSHRESIZE) c->brush = c->savedbrush;
  leave(c);
  report(c, MUIM_PAINTCLASS_BRUSHRESIZEDONE, 0, 0);
}

void endbrushrotate(canvasinstance* c) {
  if (c->mode == CANVASMODE_BRUSHROTATE) c->brush = c->savedbrush;
  leave(c);
  report(c, MUIM_PAINTCLASS_BRUSHROTATEDONE, 0, 0);
}

// Null pixels report a cancelled grab: the first argument is then 0. A 40 by 30 grab reports 1,
// the buffer, 40, 30.
void endgrabbrush(canvasinstance* c, const uint32_t* pixels, LONG width, LONG height) {
  if (c->mode == CANVASMODE_GRABBRUSH) c->brush = c->savedbrush;
  leave(c);
  report(c, MUIM_PAINTCLASS_BRUSHGRABBED, pixels ? 1 : 0, IPTR(pixels), IPTR(SIPTR(width)), IPTR(SIPTR(height)));
}

IPTR canvasmodemethod(canvasinstance* c, ULONG method, IPTR on) {
  if (!c->engine) return 0;
  if (method == MUIM_CANVAS_GRABBRUSH) {
    // Without this return endcurrent would report a cancelled grab. grabvariant also keeps the
    // value of the first request.
    if (c->mode == CANVASMODE_GRABBRUSH && on) return 0;  // already grabbing: nothing changes
    endcurrent(c);
    if (on) {
      c->mode = CANVASMODE_GRABBRUSH;
      // A value of 1 gives variant 0, where grabbrush reads one layer; other non-zero values give
      // 1, where it flattens the visible layers.
      c->grabvariant = WORD(on != 1);
      c->strokestate = 0;
    }
    updateredraw(c);
    return 0;
  }
  // Must run before a new mode saves the brush. Going from colour-pick to brush resize, it first
  // puts the real brush back; otherwise savedbrush would take the default brush and the real one
  // would be lost.
  endcurrent(c);
  if (!on) {
    updateredraw(c);
    return 0;
  }
  switch (method) {
    case MUIM_CANVAS_MAGNIFIER:
      c->mode = CANVASMODE_MAGNIFIER;
      dropfilled(c);
      c->strokestate = 0;
      break;
    case MUIM_CANVAS_PICKCOLOUR:
      c->mode = CANVASMODE_PICKCOLOUR;
      c->savedbrush = c->brush;
      c->brush = &defaultbrush;
      dropfilled(c);
      c->strokestate = 0;
      break;
    case MUIM_CANVAS_PLACECENTRE:
      c->strokestate = 0;
      c->mode = CANVASMODE_PLACECENTRE;
      break;
    case MUIM_CANVAS_PLACEGRID:
      c->strokestate = 0;
      c->mode = CANVASMODE_PLACEGRID;
      break;
    case MUIM_CANVAS_BRUSHRESIZE: {
      c->savedbrush = c->brush;
      c->brush = &defaultbrush;
      c->strokestate = 0;
      c->keepaspect = FALSE;
      // savedbrush may be null, in which case resizing starts from the default brush's size.
      const brushrecord* b = c->savedbrush ? c->savedbrush : &defaultbrush;
      c->resizewidth = b->width;
      c->resizeheight = b->height;
      c->mode = CANVASMODE_BRUSHRESIZE;
      break;
    }
    case MUIM_CANVAS_BRUSHROTATE:
      c->savedbrush = c->brush;
      c->brush = &defaultbrush;
      c->strokestate = 0;
      c->rotateangle = 0;
      c->mode = CANVASMODE_BRUSHROTATE;
      break;
    default: break;
  }
  updateredraw(c);
  return 0;
}

IPTR canvassetpattern(canvasinstance* c, MUIP_CANVAS_SETPATTERN* msg) {
  // The index of the last entry, not a count: a last index of 7 means 8 bytes, hence the + 1 in
  // the allocation and the copy.
  const LONG last = std::clamp<LONG>(LONG(msg->lastindex), 0, CANVAS_PATTERNMAX - 1);
  // patterncapacity is also a last index. A buffer that is large enough is kept, so shorter
  // patterns need no new memory.
  if (c->pattern && c->patterncapacity < last) {
    taskfree(c->pattern);
    c->pattern = nullptr;
  }
  c->patternlast = last;
  if (!c->pattern) {
    c->pattern = static_cast<UBYTE*>(taskalloc(size_t(last) + 1));
    c->patterncapacity = c->pattern ? last : 0;
  }
  if (!c->pattern) {  // no memory: stamp at every step with no pattern at all
    c->patternlast = 0;
    c->patterncapacity = 0;
    return 0;
  }
  // The sender must supply last + 1 readable bytes. A last index of 0, or no bytes, leaves the
  // single entry 1 and patternlast 0, which rastersettingsof treats as no pattern.
  if (last > 0 && msg->bytes) {
    std::memcpy(c->pattern, msg->bytes, size_t(last) + 1);
  } else {
    c->pattern[0] = 1;
    c->patternlast = 0;
  }
  return 0;
}
