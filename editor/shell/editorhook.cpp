// The editor's one event hook: every gadget event that needs more than a value passed to the
// canvas. Also making a brush current and building the canvas's line pattern.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/canvas/canvas.h"
#include "editor/canvas/textbrush.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/guibuilders.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "editor/shell/sizing.h"
#include "editor/shell/linepatterns.h"
#include "frame/helpers.h"
#include "imaging/argbimage.h"
#include "platform/dos/dos.h"
#include "frame/runtime.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/menu.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "platform/workbench/workbench.h"
#include "widgets/colour.h"
#include "widgets/iconbutton.h"
#include "widgets/press.h"

namespace {

// For values that merely follow from another gadget: no notification runs, so the change cannot
// come back as a new event.
void nnset(Object* o, ULONG attr, IPTR value) {
  if (o) SetAttrs(o, MUIA_NoNotify, TRUE, attr, value, TAG_DONE);
}
// Notifications do run here, so whatever is attached to the attribute follows the change. As in
// nnset, a missing gadget is skipped.
void set(Object* o, ULONG attr, IPTR value) {
  if (o) SetAttrs(o, attr, value, TAG_DONE);
}
void settextf(Object* o, const char* text) { settext(o, text); }

// The text brush settings as the Text Creation window's gadgets hold them.
textbrushsettings textsettings(paintdata* d) {
  textbrushsettings s{};
  s.text = stringcontents(d->textinput);
  s.font = stringcontents(d->fontstring);
  s.antialias = checkstate(d->antialias) != 0;
  s.align = cycleactive(d->align);
  s.textcolour = colourvalue(d->textcolour);
  // Percent becomes 0..255, with the multiplication first because dividing first would give 0
  // below 100: 50 gives 127 and 100 gives 255.
  s.textalpha = numericvalue(d->textopacity) * 255 / 100;
  s.mode = cycleactive(d->textmode);
  s.background = colourvalue(d->backcolour);
  s.backgroundalpha = numericvalue(d->backopacity) * 255 / 100;
  s.smoothness = numericvalue(d->smoothness);
  s.boldness = numericvalue(d->boldness);
  s.size = numericvalue(d->textsize);
  s.direction = numericvalue(d->direction);
  s.distance = numericvalue(d->distance);
  s.distancemax = 64;
  return s;
}

brushrecord* rendertext(paintdata* d, bool preview) {
  argbimage* pic = texttobrush(textsettings(d), preview);
  if (!pic) return nullptr;
  // If no brush can be made, the pixels stay with the picture and are freed along with it.
  brushrecord* b = newbrush(pic->width, pic->height, 0, BRUSHKIND_IMAGE, pic->pixels);
  if (b) pic->pixels = nullptr;  // the brush took them
  freepicture(pic);
  return b;
}

void rendertextpreview(paintdata* d) {
  brushrecord* b = rendertext(d, true);
  if (!b) {
    debugline("RENDER FAILED\n");
    return;
  }
  set(d->textpreview, MUIA_BRUSHPREVIEW_BRUSH, IPTR(b));
  // The preview object keeps only a pointer, so the old brush may go only after the new one has
  // been set. When rendering fails, the old brush and its preview stay.
  freebrush(d->textbrush);
  d->textbrush = b;
}

// The text is rendered anew instead of handing over the preview's brush, so the palette entry and
// d->textbrush never share one brush and each can be freed by itself.
void createtextbrush(paintdata* d) {
  brushrecord* b = rendertext(d, false);
  if (!b) return;
  rethumbbrush(b);
  if (!d->userbrushgroup) {
    freebrush(b);
    return;
  }
  DoMethod(d->userbrushgroup, MUIM_Group_InitChange);
  Object* entry = addbrushentry(d, d->userbrushgroup, b);
  DoMethod(d->userbrushgroup, MUIM_Group_ExitChange);
  if (!entry) {
    freebrush(b);
    return;
  }
  pressentry(entry);
  set(d->drawmodecycle, MUIA_Cycle_Active, DRAWMODE_BRUSH);
}

void showtoolpages(paintdata* d, LONG tool) {
  // Page 0 serves every tool without options of its own.
  const LONG page = tool == TOOL_ARROW ? 1 : tool == TOOL_FILL ? 2 : tool == TOOL_SPLINE ? 3 : 0;
  set(d->toollabelpages, MUIA_Group_ActivePage, IPTR(page));
  set(d->tooloptionpages, MUIA_Group_ActivePage, IPTR(page));
}

void modifiermode(paintdata* d, ULONG canvasattr, Object* other, int row, IPTR v) {
  set(d->canvas, canvasattr, v);
  // Shape size and shape opacity cannot both use the same mode: with size at 2, switching opacity
  // to 2 puts size back to 0. Both may be 0, hence the first test.
  if (v != 0 && other && IPTR(cycleactive(other)) == v) set(other, MUIA_Cycle_Active, 0);
  // The speed gadget counts only in mode 1, and its parent is hidden with it so that the whole row
  // disappears.
  if (d->modifierspeed[row]) set(_parent(d->modifierspeed[row]), MUIA_ShowMe, v == 1);
  set(d->modifiervalues[row], MUIA_Disabled, v == 0);
}

void grabbrushselected(paintdata* d, IPTR selected) {
  if (selected) {
    set(d->gadgets[9], MUIA_Selected, TRUE);
    if (d->rotatepop) DoMethod(d->rotatepop, MUIM_Popstring_Close, 0);
    if (d->resizepop) DoMethod(d->resizepop, MUIM_Popstring_Close, 0);
  }
  // The same loop locks these gadgets while a brush is being grabbed and unlocks them afterwards.
  for (LONG g : {0, 1, 4, 6, 8, 10, 12, 15, 16, 35}) set(d->gadgets[g], MUIA_Disabled, selected ? TRUE : FALSE);
  set(d->placecentre, MUIA_Disabled, selected ? TRUE : FALSE);
  IPTR rmb = 0;
  if (d->gadgets[22]) GetAttr(MUIA_PRESS_RMB, d->gadgets[22], &rmb);
  // The canvas gets 0 to end the grab, 1 to start it, or 2 when the button reports MUIA_PRESS_RMB.
  // Event 19 sends the same 1 and 2.
  DoMethod(d->canvas, MUIM_CANVAS_GRABBRUSH, selected ? 1 + (rmb ? 1 : 0) : 0);
}

// The new size comes from the percentage in resize mode 1, otherwise from the width and height
// fields for an image brush, or from the single size field for other kinds, where w and h are
// equal.
void resizebrush(paintdata* d) {
  const brushrecord* b = d->currentbrush;
  if (!b) return;
  const bool image = b->kind == BRUSHKIND_IMAGE;
  LONG w, h;
  if (cycleactive(d->resizemode) == 1) {
    const LONG p = numericvalue(d->resizepercent);
    w = percentsize(image ? b->width : b->size, p);
    h = percentsize(image ? b->height : b->size, p);
  } else if (image) {
    w = numericvalue(d->resizewidth);
    h = numericvalue(d->resizeheight);
  } else {
    w = h = numericvalue(d->resizesize);
  }
  if (d->resizepop) DoMethod(d->resizepop, MUIM_Popstring_Close, 0);
  if (w <= 0 || h <= 0) {
    DisplayBeep(nullptr);
    return;
  }
  // Operation 19 takes the size first, then width and height. Event 28 sends only a size and two
  // zeros; here the width also fills the first place, which for a brush that is not an image is
  // its size.
  DoMethod(d->self, MUIM_PAINTCLASS_BRUSHOP, 19, IPTR(w), IPTR(w), IPTR(h));
}

void keepaspect(paintdata* d, Object* changed, Object* other, LONG value, bool widthchanged) {
  const brushrecord* b = d->currentbrush;
  // The tests for positive width and height also keep the division below from dividing by zero.
  if (!checkstate(d->resizekeep) || !b || b->width <= 0 || b->height <= 0 || !changed) return;
  const double r = widthchanged ? double(b->height) / b->width : double(b->width) / b->height;
  // For a brush of 200 by 100, a new width of 50 gives 50 * 0.5 = 25 as height. The other field is
  // set silently, or its own event would adjust the first one in return.
  nnset(other, MUIA_Numeric_Value, IPTR(std::lround(value * r)));
}

// Only the fields change here; the brush itself is resized when event 52 reads them.
void doublehalve(paintdata* d, bool twice) {
  const brushrecord* b = d->currentbrush;
  if (!b) return;
  // Doubling is done in 64 bits, so a large value cannot overflow before it is limited to
  // EDITORSIZEMAX. Halving rounds down: 5 becomes 2.
  auto step = [&](LONG v) { return twice ? LONG(std::min<int64_t>(int64_t(v) * 2, EDITORSIZEMAX)) : v / 2; };
  if (b->kind == BRUSHKIND_IMAGE) {
    LONG w = step(numericvalue(d->resizewidth)), h = step(numericvalue(d->resizeheight));
    aspectfit(b->width, b->height, &w, &h, checkstate(d->resizekeep));
    nnset(d->resizewidth, MUIA_Numeric_Value, IPTR(w));
    nnset(d->resizeheight, MUIA_Numeric_Value, IPTR(h));
  } else {
    nnset(d->resizesize, MUIA_Numeric_Value, IPTR(step(numericvalue(d->resizesize))));
  }
}

void droppedicons(paintdata* d, const AppMessage* am) {
  if (!am) return;
  for (LONG i = 0; i < am->am_NumArgs; ++i) {
    char path[1024] = "";
    // An icon whose path cannot be built is skipped and the others still load. Without a lock, the
    // path is the name alone.
    if (am->am_ArgList[i].wa_Lock && !NameFromLock(am->am_ArgList[i].wa_Lock, path, sizeof path)) continue;
    if (!AddPart(path, am->am_ArgList[i].wa_Name ? am->am_ArgList[i].wa_Name : "", sizeof path)) continue;
    DoMethod(d->self, MUIM_PAINTCLASS_LOADBRUSH, IPTR(path));
  }
}

// A missing scroller counts as position 0. The editor keeps the position for itself and passes the
// same one to the canvas.
void relayout(paintdata* d) {
  IPTR x = 0, y = 0;
  if (d->hscroller) GetAttr(MUIA_Prop_First, d->hscroller, &x);
  if (d->vscroller) GetAttr(MUIA_Prop_First, d->vscroller, &y);
  d->scrollx = WORD(x);
  d->scrolly = WORD(y);
  DoMethod(d->canvas, MUIM_CANVAS_RELAYOUT, x, y);
}

void fontstep(paintdata* d, LONG step) {
  char font[512];
  fontsizestep(stringcontents(d->fontstring), step, font, sizeof font);
  set(d->fontstring, MUIA_String_Contents, IPTR(font));
}

void reloadpatterns(paintdata* d) {
  char path[1024];
  // The line pattern is set again even when no default path was found, so that the canvas matches
  // the list as it is now.
  if (defaultpatternpath(d->datadir, path, sizeof path)) loadlinepatterns(d->patternlist, d->patternpop, d->patternpath, path);
  updatelinepattern(d);
}

// What v holds depends on the event: a number, a flag, an object, a message, a colour or the bits
// of a float. The ids must match those in the notifications, such as 27 in addbrushentry.
void handle(paintdata* d, IPTR id, IPTR v) {
  char text[64];
  switch (id) {
    case 1: {
      auto* button = reinterpret_cast<Object*>(v);
      IPTR tool = 0, filled = 0;
      if (!button) return;
      GetAttr(MUIA_ICONBUTTON_TOOL, button, &tool);
      GetAttr(MUIA_ICONBUTTON_FILLED, button, &filled);
      nnset(d->canvas, MUIA_CANVAS_TOOL, tool);
      nnset(d->canvas, MUIA_CANVAS_FILLED, filled);
      showtoolpages(d, LONG(tool));
      return;
    }
    case 2: {
      LONG mode = LONG(v);
      // The unavailable mode is replaced by tint. The cycle is corrected silently, because its
      // notification would bring the same event again; canvas and pages then follow the corrected
      // mode.
      if (mode == DRAWMODE_UNAVAILABLE) {
        mode = DRAWMODE_TINT;
        nnset(d->drawmodecycle, MUIA_Cycle_Active, IPTR(mode));
      }
      set(d->canvas, MUIA_CANVAS_DRAWMODE, IPTR(mode));
      set(d->drawmodepages, MUIA_Group_ActivePage, IPTR(mode));
      set(d->palettepages, MUIA_Group_ActivePage, 0);
      return;
    }
    case 3: case 4: case 5: case 6:
      std::snprintf(text, sizeof text, "%ld", long(SIPTR(v)));
      settextf(id == 3 ? d->xtext : id == 4 ? d->ytext : id == 5 ? d->dragwidthtext : d->dragheighttext, text);
      return;
    case 7: case 9: {
      float f;
      // The value carries the bit pattern of a float, so it is copied rather than converted:
      // 0x3FC00000 prints as "1.50". The byte B0 adds the degree sign for the angle.
      const uint32_t bits = uint32_t(v);
      std::memcpy(&f, &bits, sizeof f);
      std::snprintf(text, sizeof text, id == 7 ? "%.2f" : "%.2f\xB0", double(f));
      settextf(id == 7 ? d->diagonaltext : d->angletext, text);
      return;
    }
    case 8: set(d->speedgauge, MUIA_Gauge_Current, v); return;
    case 10: {
      // Alpha comes first in both texts: 0xFF102030 gives "255,016,032,048" and "$ff102030".
      const uint32_t c = uint32_t(v);
      std::snprintf(text, sizeof text, "%03lu,%03lu,%03lu,%03lu", (unsigned long)(c >> 24), (unsigned long)((c >> 16) & 0xFF),
                    (unsigned long)((c >> 8) & 0xFF), (unsigned long)(c & 0xFF));
      settextf(d->argbtext, text);
      std::snprintf(text, sizeof text, "$%08lx", (unsigned long)c);
      settextf(d->hextext, text);
      return;
    }
    case 11: rendertextpreview(d); return;
    case 12: createtextbrush(d); return;
    case 15: case 16:
      set(d->canvas, id == 15 ? MUIA_CANVAS_TILEWIDTH : MUIA_CANVAS_TILEHEIGHT, IPTR(numericvalue(reinterpret_cast<Object*>(v))));
      return;
    case 17: {
      LONG copies = 0;
      BOOL mirror = FALSE;
      // An unknown preset leaves all gadgets alone. For a known one, the button is selected last,
      // when kind, mirror and count are already in place.
      if (!symmetrypreset(LONG(v), &copies, &mirror)) return;
      set(d->symkind, MUIA_Cycle_Active, 0);
      set(d->symmirror, MUIA_Cycle_Active, mirror ? 1 : 0);
      set(d->symcount, MUIA_Numeric_Value, IPTR(copies));
      set(d->gadgets[21], MUIA_Selected, TRUE);
      return;
    }
    case 18: grabbrushselected(d, v); return;
    case 19: {
      IPTR selected = 0;
      if (d->gadgets[22]) GetAttr(MUIA_Selected, d->gadgets[22], &selected);
      // The mode is sent again only while the grab button is down; otherwise this would start a
      // grab.
      if (selected) DoMethod(d->canvas, MUIM_CANVAS_GRABBRUSH, v + 1);
      return;
    }
    case 20: modifiermode(d, MUIA_CANVAS_SHAPEOPACITYMODE, d->shapesizecycle, 0, v); return;
    case 21: modifiermode(d, MUIA_CANVAS_SHAPESIZEMODE, d->shapeopacitycycle, 1, v); return;
    case 24: {
      IPTR flags = 0;
      for (int i = 0; i < 3; ++i) {
        IPTR checked = 0;
        if (d->repeatitems[i]) GetAttr(MUIA_Menuitem_Checked, d->repeatitems[i], &checked);
        // Each checked menu item sets the bit of its position: items 0 and 2 give 5.
        if (checked) flags |= IPTR(1) << i;
      }
      DoMethod(d->canvas, MUIM_CANVAS_REPEATLASTDRAWOP, flags);
      return;
    }
    case 26: droppedicons(d, reinterpret_cast<const AppMessage*>(v)); return;
    case 27: {
      IPTR brush = 0;
      if (v) GetAttr(MUIA_BRUSHENTRY_BRUSH, reinterpret_cast<Object*>(v), &brush);
      if (brush) selectbrush(d, reinterpret_cast<brushrecord*>(brush));
      return;
    }
    case 28: {
      const LONG* sizes = d->currentbrush ? quicksizes(d->currentbrush->kind) : nullptr;
      // v is unsigned, so this one test also keeps a negative number from indexing the sizes.
      if (sizes && v < 4) DoMethod(d->self, MUIM_PAINTCLASS_BRUSHOP, 19, IPTR(sizes[v]), 0, 0);
      return;
    }
    case 51:
      DoMethod(d->self, MUIM_PAINTCLASS_BRUSHOP, 13, IPTR(numericvalue(d->rotateangle)));
      if (d->rotatepop) DoMethod(d->rotatepop, MUIM_Popstring_Close, 0);
      return;
    case 52: resizebrush(d); return;
    case 53: keepaspect(d, d->resizewidth, d->resizeheight, LONG(SIPTR(v)), true); return;
    case 54: keepaspect(d, d->resizeheight, d->resizewidth, LONG(SIPTR(v)), false); return;
    case 55: doublehalve(d, true); return;
    case 56: doublehalve(d, false); return;
    case 57: case 58: updatelinepattern(d); return;
    case 59: reloadpatterns(d); return;
    case 60: relayout(d); return;
    case 61:
      // The font string has to change first, since the preview reads its settings from the
      // gadgets.
      fontstep(d, LONG(SIPTR(v)));
      rendertextpreview(d);
      return;
    case 62: {
      // The slider or field moved the background angle: the dial (1..360) shows 0 as 360.
      const LONG angle = LONG(SIPTR(v));
      nnset(d->direction, MUIA_Numeric_Value, IPTR(angle <= 0 ? 360 : angle));
      return;
    }
    default: return;  // 22, 23, 25, 50: nothing to do
  }
}

}  // namespace

IPTR editorhook(Hook* hook, Object* object, hookmessage* message) {
  // The hook is made with the editor's opening as its data: that is the context of its work.
  return guarded(static_cast<globalblock*>(hook ? hook->h_Data : nullptr), IPTR(0), [&]() -> IPTR {
    if (!message || !message->editor || !message->editor->canvas) return 0;  // disposal under way
    handle(message->editor, message->id, message->value);
    return 0;
  });
}

// Lets code raise an event as a notification would. The message may live on the stack because the
// hook has finished with it when this returns.
void hookcall(paintdata* d, IPTR id, IPTR value) {
  hookmessage m{d, id, value};
  editorhook(&d->hook, d->self, &m);
}

// Ownership does not change here. The brush must outlive its time as current brush, because the
// editor and the canvas are both given the pointer.
void selectbrush(paintdata* d, brushrecord* brush) {
  if (!brush) return;
  const bool image = brush->kind == BRUSHKIND_IMAGE;
  // Quick sizes are for brushes that are not images; the gadgets in the next loop are for images
  // only.
  for (Object* q : d->quicksize) set(q, MUIA_Disabled, image);
  for (LONG g : {24, 25, 27, 28, 29, 30, 54, 31, 57, 55, 56, 58, 59, 43}) set(d->gadgets[g], MUIA_Disabled, !image);
  set(d->scalecycle, MUIA_Disabled, !image);
  set(d->smoothrotate, MUIA_Disabled, !image);
  // This comes before updatelinepattern, which takes kind and size from the current brush.
  d->currentbrush = brush;
  set(d->canvas, MUIA_CANVAS_BRUSH, IPTR(brush));
  char size[32];
  if (image)
    std::snprintf(size, sizeof size, "%ldx%ld", long(brush->width), long(brush->height));
  else
    std::snprintf(size, sizeof size, "%ld", long(brush->size));
  Object* parent = d->brushsizetext ? _parent(d->brushsizetext) : nullptr;
  // Both texts change inside one group change, so the row is laid out once.
  if (parent) DoMethod(parent, MUIM_Group_InitChange);
  set(d->brushsizetext, MUIA_Text_Contents, IPTR(size));
  set(d->brushlabeltext, MUIA_Text_Contents, IPTR(brush->label));
  if (parent) DoMethod(parent, MUIM_Group_ExitChange);
  updatelinepattern(d);
  set(d->modifierpages, MUIA_Group_ActivePage, image ? 1 : 0);
}

// A pattern is a run of bytes together with the index of its last one, so a pattern of n bytes has
// last = n - 1. It depends on the brush and the line gadgets, so a change to either has to end up
// here.
void updatelinepattern(paintdata* d) {
  if (!d->canvas) return;
  const brushrecord* b = d->currentbrush;
  const LONG k = b ? patternscale(b->kind, b->width, b->height) : 1;
  UBYTE* made = nullptr;
  const UBYTE* bytes = nullptr;
  LONG last = 0;
  if (cycleactive(d->linemode) == 0) {
    const LONG s = numericvalue(d->stepsize);
    if (s > 0) {
      // One mark is followed by s - 1 empty steps: s = 5 gives 1,0,0,0,0 and last = 4. MEMF_CLEAR
      // supplies the zeros.
      made = static_cast<UBYTE*>(AllocVec(ULONG(s + 31), MEMF_CLEAR));
      if (!made) return;
      made[0] = 1;
      last = s - 1;
    } else {
      // With step size 0 the spacing follows the brush: a single mark is stretched by its scale.
      // Without a brush, or when stretching fails, the pattern is one mark with no gap.
      const UBYTE one = 1;
      made = b ? stretchpattern(&one, 0, k, &last) : nullptr;
      if (!made) {
        made = static_cast<UBYTE*>(AllocVec(32, MEMF_CLEAR));
        if (!made) return;
        made[0] = 1;
        last = 0;
      }
    }
    bytes = made;
  } else {
    patternentry* e = nullptr;
    if (d->patternlist) DoMethod(d->patternlist, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, IPTR(&e));
    // With no active list entry, the name is cleared and the canvas is told that there is no
    // pattern.
    if (!e) {
      set(d->patterntext, MUIA_Text_Contents, IPTR(""));
      DoMethod(d->canvas, MUIM_CANVAS_SETPATTERN, 0, 0);
      return;
    }
    set(d->patterntext, MUIA_Text_Contents, IPTR(e->name));
    bytes = e->pattern;
    last = e->last;
    if (checkstate(d->patternstretch) && b) {
      // Stretching makes a new array and a new last index, while the entry keeps its own bytes for
      // the next brush.
      made = stretchpattern(e->pattern, e->last, k, &last);
      if (!made) return;
      bytes = made;
    }
  }
  DoMethod(d->canvas, MUIM_CANVAS_SETPATTERN, IPTR(bytes), IPTR(last));
  // Only memory made here is freed. An unstretched list pattern leaves made null, because its
  // bytes belong to the entry.
  if (made) FreeVec(made);
}
