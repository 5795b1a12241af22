// Brush palette entries, brush files (loaded in any picture format, saved as PNG), brush
// replacement and the replies the canvas sends when one of its modes ends.
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "imaging/pictureload.h"
#include "imaging/pngencode.h"
#include "platform/asl/asl.h"
#include "platform/dos/dos.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/area.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "widgets/colour.h"

namespace {

// A null source gives an empty string and a long one is cut at size - 1, so the result is always
// terminated: with size 4, "brush" becomes "bru". size must be at least 1, because size - 1 would
// wrap around at 0.
void copycut(char* to, size_t size, const char* from) {
  const size_t n = from ? strnlen(from, size - 1) : 0;
  std::memcpy(to, from ? from : "", n);
  to[n] = 0;
}

// The requester's answer joined into path; FALSE when cancelled or without a requester.
bool askfile(paintdata* d, const char* title, bool save, char* path, size_t size) {
  if (!d->requester) return false;
  const TagItem tags[] = {{ASLFR_TitleText, IPTR(title)},
                          {ASLFR_DoSaveMode, IPTR(save)},
                          {ASLFR_InitialDrawer, IPTR(d->brushdrawer)},
                          {ASLFR_InitialFile, IPTR(d->brushfile)},
                          {TAG_DONE, 0}};
  // Cancelling returns before anything is stored, so the remembered drawer and file keep the
  // previous answer.
  if (!AslRequest(d->requester, tags)) return false;
  copycut(d->brushdrawer, sizeof d->brushdrawer, d->requester->fr_Drawer);
  copycut(d->brushfile, sizeof d->brushfile, d->requester->fr_File);
  // The path is built from the stored copies, so joinedbuffers can later build the same path
  // without asking. AddPart adds the separator where one is needed and fails when the result does
  // not fit into size.
  copycut(path, size, d->brushdrawer);
  return AddPart(path, d->brushfile, ULONG(size));
}

bool joinedbuffers(paintdata* d, char* path, size_t size) {
  copycut(path, size, d->brushdrawer);
  return AddPart(path, d->brushfile, ULONG(size));
}

// Every entry of the user brush group that shows the brush.
std::vector<Object*> entriesshowing(paintdata* d, const brushrecord* b) {
  // The matches are gathered in a list of their own, so removebrush can take entries out of the
  // group without disturbing the walk over its children.
  std::vector<Object*> out;
  // An empty result also decides ownership: removebrush frees a brush only when an entry showed
  // it.
  if (!d->userbrushgroup) return out;
  for (Object* e : platform::mui::children(d->userbrushgroup)) {
    IPTR shown = 0;
    GetAttr(MUIA_BRUSHENTRY_BRUSH, e, &shown);
    if (reinterpret_cast<const brushrecord*>(shown) == b) out.push_back(e);
  }
  return out;
}

bool writewhole(CONST_STRPTR path, const UBYTE* bytes, size_t length) {
  BPTR fh = Open(path, MODE_NEWFILE);
  if (!fh) return false;
  // A short write counts as failure, but the file is still closed. Close has a say in the result
  // too, because data may be written out only then.
  const bool written = Write(fh, bytes, LONG(length)) == LONG(length);
  const bool closed = Close(fh);
  return written && closed;
}

// Pops a mode button back up once the canvas mode behind it has ended. Clearing MUIA_Selected may
// trigger notifications; the user data is written silently.
void released(Object* button) {
  if (!button) return;
  SetAttrs(button, MUIA_Selected, FALSE, TAG_DONE);
  SetAttrs(button, MUIA_NoNotify, TRUE, MUIA_UserData, 10, TAG_DONE);
}

}  // namespace

// On a null result the brush still belongs to the caller, who has to free it. The callers put the
// InitChange and ExitChange pair around this call so that the group is laid out once.
Object* addbrushentry(paintdata* d, Object* group, brushrecord* brush) {
  MUI_CustomClass* c = d->classes[PC_BRUSHENTRY];
  if (!c || !group) return nullptr;
  Object* e = NewObject(c->mcc_Class, nullptr, MUIA_Group_Spacing, 0, MUIA_Frame, MUIV_Frame_Button, MUIA_Background,
                        MUII_ButtonBack, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_BRUSHENTRY_BRUSH, IPTR(brush),
                        MUIA_BRUSHENTRY_EDITOR, IPTR(d->self), MUIA_ContextMenu, TRUE, TAG_DONE);
  if (!e) return nullptr;
  DoMethod(group, OM_ADDMEMBER, IPTR(e));
  // Releasing the entry calls the editor's hook. The values after the hook lie in the order of
  // hookmessage: editor, event id, value. The entry is passed rather than its brush, so event 27
  // reads the brush at the time of the press and finds the new one after replacebrush. The 5
  // counts the values that follow it.
  if (d->self)
    DoMethod(e, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 27, IPTR(e));
  return e;
}

// Selects an entry the way a click does. The notification from addbrushentry waits for FALSE, and
// TRUE comes first so that this is a real change.
void pressentry(Object* entry) {
  if (!entry) return;
  SetAttrs(entry, MUIA_Pressed, TRUE, TAG_DONE);
  SetAttrs(entry, MUIA_Pressed, FALSE, TAG_DONE);
}

void brushfrompixels(paintdata* d, LONG width, LONG height, const uint32_t* pixels) {
  brushrecord* b = pixelbrush(pixels, width, height, 0, BRUSHKIND_IMAGE);
  if (!b) return;
  // Until an entry shows the brush, this function owns it, so both early exits below free it.
  if (!d->userbrushgroup) {
    freebrush(b);
    return;
  }
  DoMethod(d->userbrushgroup, MUIM_Group_InitChange);
  Object* e = addbrushentry(d, d->userbrushgroup, b);
  DoMethod(d->userbrushgroup, MUIM_Group_ExitChange);
  if (!e) {
    freebrush(b);
    return;
  }
  pressentry(e);
  if (d->drawmodecycle) SetAttrs(d->drawmodecycle, MUIA_Cycle_Active, DRAWMODE_BRUSH, TAG_DONE);
}

// The path comes from the first source at hand: the given one, the requester, or the remembered
// drawer and file. A result of 1 means that a picture was read.
IPTR loadbrush(paintdata* d, CONST_STRPTR given) {
  char path[2048];
  if (given) {
    copycut(path, sizeof path, given);
  } else if (d->requester) {
    if (!askfile(d, "Load Brush", false, path, sizeof path)) return 0;  // cancelled: nothing, no beep
  } else if (!joinedbuffers(d, path, sizeof path)) {
    DisplayBeep(nullptr);
    return 0;
  }
  argbimage* pic = loadpicturefile(path);
  if (!pic || !pic->pixels) {
    freepicture(pic);
    DisplayBeep(nullptr);
    return 0;
  }
  brushfrompixels(d, pic->width, pic->height, pic->pixels);
  freepicture(pic);
  return 1;
}

IPTR savebrush(paintdata* d, brushrecord* brush, CONST_STRPTR given) {
  if (!brush) brush = d->currentbrush;
  char path[2048] = "";
  if (given) {
    copycut(path, sizeof path, given);
    char drawer[1024];
    // Cutting at PathPart leaves the drawer: "Work:brushes/a.png" is remembered as "Work:brushes"
    // and "a.png", where the next requester then starts.
    copycut(drawer, sizeof drawer, path);
    *PathPart(drawer) = 0;
    copycut(d->brushdrawer, sizeof d->brushdrawer, drawer);
    copycut(d->brushfile, sizeof d->brushfile, FilePart(path));
  } else if (d->requester) {
    // An empty path stands for every way of getting no name, a cancelled requester included, and
    // leads to the beep below.
    if (!askfile(d, "Save brush", true, path, sizeof path)) path[0] = 0;
  } else if (!joinedbuffers(d, path, sizeof path)) {
    path[0] = 0;
  }
  if (!path[0]) {
    DisplayBeep(nullptr);
    return 0;
  }
  if (!brush || !brush->pixels) return 0;
  const pngplanes p = pngargb(brush->pixels);
  size_t length = 0;
  ULONG error = 0;
  UBYTE* png = pngencode(brush->width, brush->height, p.red, p.green, p.blue, p.alpha, 4, 9, -1, &length, &error);
  if (!png) {
    DisplayBeep(nullptr);
    return 0;
  }
  // The new file is written beside the old one and takes its place only when it is whole, so a
  // failed save leaves the old file as it was.
  char temporary[2100];
  // The longest path has 2047 characters; with ".part" and the terminator that makes 2053, which
  // fits.
  std::snprintf(temporary, sizeof temporary, "%s.part", path);
  bool ok = writewhole(temporary, png, length);
  pngfree(png);
  if (ok) {
    DeleteFile(path);
    ok = Rename(temporary, path);
  }
  if (!ok) {
    DeleteFile(temporary);
    DisplayBeep(nullptr);
    return 0;
  }
  return 1;
}

IPTR removebrush(paintdata* d, brushrecord* brush) {
  if (!brush) brush = d->currentbrush;
  if (!brush) return 0;
  const std::vector<Object*> shown = entriesshowing(d, brush);
  if (!shown.empty()) {
    DoMethod(d->userbrushgroup, MUIM_Group_InitChange);
    for (Object* e : shown) {
      // An entry has to leave its group before it is disposed of, since MUI does not allow
      // disposing of an object that still has a parent.
      DoMethod(d->userbrushgroup, OM_REMMEMBER, IPTR(e));
      MUI_DisposeObject(e);
    }
    DoMethod(d->userbrushgroup, MUIM_Group_ExitChange);
  }
  // The press normally changes currentbrush through event 27, and the next test then finds nothing
  // left to do. The brush must stop being current before it is freed below.
  if (d->currentbrush == brush) pressentry(d->firstquickentry);
  if (d->currentbrush == brush) selectbrush(d, d->builtin[0]);  // no quick palette to press
  if (!shown.empty()) {
    if (d->textbrush == brush) d->textbrush = nullptr;
    if (d->operationbrush == brush) d->operationbrush = nullptr;
    freebrush(brush);
  }
  return 0;
}

void replacebrush(paintdata* d, brushrecord* old, brushrecord* fresh) {
  // The entries are collected before any is changed; afterwards they show fresh and would no
  // longer match old.
  const std::vector<Object*> shown = entriesshowing(d, old);
  for (Object* e : shown) SetAttrs(e, MUIA_BRUSHENTRY_BRUSH, IPTR(fresh), TAG_DONE);
  if (d->currentbrush == old) selectbrush(d, fresh);
  if (!shown.empty()) {
    freebrush(old);
  } else if (d->operationbrush != fresh && d->textbrush != fresh) {
    // A brush of nobody's (a built-in or the operation brush was replaced): the editor keeps it
    // as its operation brush so that it is freed with the editor.
    // The one it held before goes, also when that was the brush just replaced (an operation on
    // the operation brush): nothing shows it any more and the canvas holds the fresh one.
    brushrecord* previous = d->operationbrush;
    d->operationbrush = fresh;
    // currentbrush is compared as selectbrush left it above, so this test has to stay behind that
    // call.
    if (previous && previous != d->currentbrush && previous != d->textbrush) freebrush(previous);
  }
}

IPTR canvasreply(paintdata* d, const IPTR* w) {
  switch (w[0]) {
    case MUIM_PAINTCLASS_COLOURPICKED:
      if (w[1]) {
        // The picked colour is made opaque: 0x00123456 is shown as 0xFF123456.
        if (d->colour1) SetAttrs(d->colour1, MUIA_COLOURSWATCH_ARGB, IPTR(0xFF000000u | (ULONG(w[2]) & 0xFFFFFF)), TAG_DONE);
      } else if (Object* pipette = d->gadgets[16]) {
        SetAttrs(pipette, MUIA_Selected, FALSE, TAG_DONE);
        SetAttrs(pipette, MUIA_NoNotify, TRUE, MUIA_UserData, 10, TAG_DONE);
      }
      return 0;
    case MUIM_PAINTCLASS_BRUSHGRABBED:
      // A nonzero w[1] means that pixels came along: w[2] points to them, w[3] and w[4] are width
      // and height. The grab button is released in either case.
      if (w[1]) brushfrompixels(d, LONG(w[3]), LONG(w[4]), reinterpret_cast<const uint32_t*>(w[2]));
      if (Object* grab = d->gadgets[22]) {
        SetAttrs(grab, MUIA_Selected, FALSE, TAG_DONE);
        SetAttrs(grab, MUIA_NoNotify, TRUE, MUIA_UserData, 10, TAG_DONE);
      }
      return 0;
    case MUIM_PAINTCLASS_PLACECENTREDONE: released(d->placecentre); return 0;
    case MUIM_PAINTCLASS_BRUSHRESIZEDONE: released(d->gadgets[44]); return 0;
    case MUIM_PAINTCLASS_BRUSHROTATEDONE: released(d->gadgets[58]); return 0;
    default: return 0;
  }
}
