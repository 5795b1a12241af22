// The editor's own hotkeys: a commodity broker "paintclass Hotkeys" while the editor is set up,
// acting only while one of the editor's windows is active; and the brush clipboard keys.
#include <cstdint>

#include "editor/canvas/canvas.h"
#include "editor/shell/brushclip.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "platform/commodities/commodities.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/window.h"

namespace {

// act tests the gadget range before these commands, so the ids here have to lie at or above
// GADGETTABLESIZE. The function keys take twelve of them, 0x1002 for f1 up to 0x100D for f12,
// which leaves the test shape's 0x1010 clear.
constexpr LONG HOTKEY_COPY = 0x1000;
constexpr LONG HOTKEY_PASTE = 0x1001;
constexpr LONG HOTKEY_FKEYS = 0x1002;
constexpr LONG HOTKEY_TESTSHAPE = 0x1010;

struct hotkey {
  const char* key;
  LONG id;
};
// A small id is an index into d->gadgets, so "P" with 5 presses the filled polygon tool that
// toolbox enters at cell 5. The function key ids are written out and must run on from
// HOTKEY_FKEYS, because act subtracts that base to index fkeymodes.
const hotkey hotkeys[] = {
    {"d", 1},     {"D", 2},     {"v", 3},     {"p", 4},     {"P", 5},     {"a", 14},    {"s", 6},
    {"S", 7},     {"f", 15},    {"r", 8},     {"R", 9},     {".", 21},    {"c", 10},    {"C", 11},
    {"e", 12},    {"E", 13},    {"u", 18},    {"U", 19},    {"Q", 17},    {"b", 22},    {"H", 23},
    {"X", 24},    {"Y", 25},    {"h", 26},    {"x", 29},    {"y", 30},    {"Z", 31},    {"o", 32},
    {"O", 33},    {"m", 20},    {"g", 40},    {"control c", HOTKEY_COPY},  {"control v", HOTKEY_PASTE},
    {"lcommand c", HOTKEY_COPY},            {"lcommand v", HOTKEY_PASTE}, {"f1", 0x1002}, {"f2", 0x1003},
    {"f3", 0x1004}, {"f4", 0x1005}, {"f5", 0x1006}, {"f6", 0x1007}, {"f7", 0x1008}, {"f8", 0x1009},
    {"f9", 0x100A}, {"f10", 0x100B}, {"f11", 0x100C}, {"f12", 0x100D}, {"lshift f12", HOTKEY_TESTSHAPE},
};
// The draw-mode entry each function key chooses.
const LONG fkeymodes[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};

// Returns a filter with its sender attached, for the caller to hang on the broker, or null with
// nothing left allocated.
CxObj* installeditorhotkey(CONST_STRPTR key, MsgPort* port, LONG id) {
  if (!key || !*key) return nullptr;
  CxObj* filter = CxFilter(key);
  if (!filter) return nullptr;
  AttachCxObj(filter, CxSender(port, id));
  // CxFilter records a description it cannot parse and AttachCxObj records a null sender in the
  // same error field, so one test after both steps catches either.
  if (CxObjError(filter)) {
    DeleteCxObjAll(filter);
    debugline("Could not install hotkey \"%s\"", key);
    return nullptr;
  }
  return filter;
}

// A window counts as active only while it is open: a closed window keeps its Activate flag.
bool windowactive(Object* win) {
  IPTR open = 0, active = 0;
  return win && GetAttr(MUIA_Window_Open, win, &open) && open && GetAttr(MUIA_Window_Activate, win, &active) && active;
}

// A string gadget (the Text Creation window's text field, the font field, any numeric entry)
// takes the typing in that window.
bool typing(Object* win) {
  IPTR active = 0;
  if (!win || !GetAttr(MUIA_Window_ActiveObject, win, &active) || !active) return false;
  IPTR contents = 0;
  // The contents are not used: GetAttr returns nonzero when the object knows the attribute, which
  // is what tells a string gadget or a subclass of one from the rest.
  return GetAttr(MUIA_String_Contents, reinterpret_cast<Object*>(active), &contents) != 0;
}

// Keys count while one of the editor's windows is active, and never while a string gadget of
// any of its open windows takes the typing.
bool editorwindowactive(paintdata* d) {
  bool active = false;
  for (Object* w : {_win(d->self), d->brusheswindow, d->symmetrywindow, d->textwindow}) {
    // An inactive window is skipped before typing is asked, so a string field left active in the
    // open text window does not block keys pressed in the main window.
    if (!windowactive(w)) continue;
    if (typing(w)) return false;
    active = true;
  }
  if (active) return true;
  IPTR navactive = 0;
  return d->canvas && GetAttr(MUIA_Window_Activate, d->canvas, &navactive) && navactive;
}

void pressgadget(paintdata* d, LONG id) {
  Object* g = d->gadgets[id];
  if (!g) return;
  IPTR disabled = 0, mode = 0;
  GetAttr(MUIA_Disabled, g, &disabled);
  if (disabled) return;
  GetAttr(MUIA_InputMode, g, &mode);
  // Release notifications wait for MUIA_Pressed to turn FALSE, and setting FALSE alone would be no
  // change, so the button goes down first.
  if (mode == IPTR(MUIV_InputMode_RelVerify)) {
    SetAttrs(g, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(g, MUIA_Pressed, FALSE, TAG_DONE);
  } else {
    SetAttrs(g, MUIA_Selected, TRUE, TAG_DONE);
  }
}

void act(paintdata* d, LONG id) {
  if (id >= 0 && id < GADGETTABLESIZE) return pressgadget(d, id);
  // f11 arrives as 0x100C, gives index 10 and so entry 12, Flip Y; f12 gives entry 13, Clear.
  // Negative, Flip X and Eraser have no function key. A disabled cycle swallows the key.
  if (id >= HOTKEY_FKEYS && id < HOTKEY_FKEYS + 12) {
    IPTR disabled = 0;
    if (d->drawmodecycle) GetAttr(MUIA_Disabled, d->drawmodecycle, &disabled);
    if (d->drawmodecycle && !disabled)
      SetAttrs(d->drawmodecycle, MUIA_Cycle_Active, IPTR(fkeymodes[id - HOTKEY_FKEYS]), TAG_DONE);
    return;
  }
  switch (id) {
    case HOTKEY_TESTSHAPE: {
      const LONG points[4] = {128, 128, 160, 160};
      DoMethod(d->canvas, MUIM_CANVAS_DRAWSHAPE, 6, 1, 0xFFFF0000, 2, IPTR(points));
      return;
    }
    case HOTKEY_COPY:
      if (d->currentbrush && d->currentbrush->kind == BRUSHKIND_IMAGE) {
        if (!copybrushtoclip(d->currentbrush)) return;
      } else {
        DisplayBeep(nullptr);
      }
      return;
    case HOTKEY_PASTE:
      // The record belongs to this function and brushfrompixels reads its pixels, so it is freed
      // after that call.
      if (brushrecord* b = pastebrushfromclip()) {
        brushfrompixels(d, b->width, b->height, b->pixels);
        freebrush(b);
      }
      return;
    default: return;
  }
}

}  // namespace

void installeditorhotkeys(paintdata* d) {
  globalblock* g = currentglobal();
  if (!g || !g->CxBase || d->hotkeyport) return;
  d->hotkeyport = CreateMsgPort();
  if (!d->hotkeyport) return;
  // The first zero is nb_Unique: it lets brokers of the same name exist side by side, one per
  // editor.
  NewBroker nb{NB_VERSION, "paintclass Hotkeys", "pain", "more pain", 0, 0, 0, d->hotkeyport, 0};
  LONG error = 0;
  d->broker = CxBroker(&nb, &error);
  if (!d->broker) {
    debugline("paintclass failed to create broker %lx, error: %ld\n", IPTR(0), error);
    DeleteMsgPort(d->hotkeyport);
    d->hotkeyport = nullptr;
    return;
  }
  ActivateCxObj(d->broker, TRUE);
  d->hotkeyhandler.ihn_Object = d->self;
  // MUI waits for the port's signal and then calls MUIM_PAINTCLASS_HOTKEY on the editor. The node
  // lies inside d and is linked into the application, so it must be removed before d is freed.
  d->hotkeyhandler.ihn_Signals = 1u << d->hotkeyport->mp_SigBit;
  d->hotkeyhandler.ihn_Method = MUIM_PAINTCLASS_HOTKEY;
  if (Object* app = _app(d->self)) {
    DoMethod(app, MUIM_Application_AddInputHandler, IPTR(&d->hotkeyhandler));
    d->handlerinstalled = TRUE;
  }
  for (size_t i = 0; i < sizeof hotkeys / sizeof hotkeys[0]; ++i) {
    if (CxObj* f = installeditorhotkey(hotkeys[i].key, d->hotkeyport, hotkeys[i].id))
      AttachCxObj(d->broker, f);
    else
      debugline("failed to install hotkey on %ld \"%s\"\n", LONG(i * 2), hotkeys[i].key);
  }
}

void removeeditorhotkeys(paintdata* d) {
  if (d->hotkeyport) {
    // The broker goes first so that no new message can arrive while the port is drained, and the
    // port is deleted once it is empty. installeditorhotkeys never leaves a port without a broker.
    DeleteCxObjAll(d->broker);
    d->broker = nullptr;
    while (Message* m = GetMsg(d->hotkeyport)) ReplyMsg(m);
    DeleteMsgPort(d->hotkeyport);
    d->hotkeyport = nullptr;
  }
  if (d->handlerinstalled) {
    if (Object* app = _app(d->self)) DoMethod(app, MUIM_Application_RemInputHandler, IPTR(&d->hotkeyhandler));
    d->handlerinstalled = FALSE;
  }
}

IPTR editorhotkeys(paintdata* d) {
  if (!d->hotkeyport) return 0;
  while (Message* m = GetMsg(d->hotkeyport)) {
    const auto* cx = reinterpret_cast<const CxMsg*>(m);
    // Type and id are copied out before the reply, after which the message is no longer ours to
    // read.
    const ULONG type = CxMsgType(cx);
    const LONG id = CxMsgID(cx);
    ReplyMsg(m);
    // A key dropped here has already been replied to and is not kept for later. Commands from
    // Exchange come as CXM_COMMAND and end here too.
    if (type != CXM_IEVENT || !d->canvas || !editorwindowactive(d)) continue;
    act(d, id);
  }
  return 0;
}
