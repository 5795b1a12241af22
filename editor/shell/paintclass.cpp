// paintclass: the image editor as one MUI object, a Group.mui that owns its canvas, brushes, tool
// windows and hotkeys. Gadgets hold nearly every setting; OM_SET and OM_GET reach them.
#include "editor/shell/paintclass.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/iconstrip.h"
#include "editor/shell/linepatterns.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "frame/startup.h"
#include "imaging/imagememory.h"
#include "imaging/pictureload.h"
#include "imaging/resample.h"
#include "platform/asl/asl.h"
#include "platform/dos/dos.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "widgets/colour.h"
#include "widgets/dial.h"
#include "widgets/iconbutton.h"
#include "widgets/press.h"

namespace {

// How an attribute of the editor reaches the gadget that holds it.
struct gadgetattr {
  ULONG id;
  // A pointer to member, so one constant table serves every editor; the gadget itself is looked up
  // in the instance at each call and may be null.
  Object* paintdata::*gadget;
  ULONG attr;  // the gadget's own attribute
};

// paintset and paintget both search this table, so one row makes an attribute settable and
// readable. Setting MUIA_PAINTCLASS_KEEPALPHA, for example, sets MUIA_Selected on d->keepalpha,
// and getting it reads the same attribute back.
const gadgetattr gadgetattrs[] = {
    {MUIA_PAINTCLASS_SYMKIND, &paintdata::symkind, MUIA_Cycle_Active},
    {MUIA_PAINTCLASS_SYMMIRROR, &paintdata::symmirror, MUIA_Cycle_Active},
    {MUIA_PAINTCLASS_SYMCOUNT, &paintdata::symcount, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_TILEWIDTH, &paintdata::tilewidth, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_TILEHEIGHT, &paintdata::tileheight, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_SCALEMETHOD, &paintdata::scalecycle, MUIA_Cycle_Active},
    {MUIA_PAINTCLASS_SMOOTHROTATE, &paintdata::smoothrotate, MUIA_Selected},
    {MUIA_PAINTCLASS_COLOUROPACITY, &paintdata::colouropacity, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_COLOUR2OPACITY, &paintdata::colour2opacity, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_BRUSHOPACITY, &paintdata::brushopacity, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_DARKEN, &paintdata::darken, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_BRIGHTEN, &paintdata::brighten, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_MOSAICSIZE, &paintdata::mosaicsize, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_KEEPALPHA, &paintdata::keepalpha, MUIA_Selected},
    {MUIA_PAINTCLASS_BLURRADIUS, &paintdata::blurradius, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_GRAIN, &paintdata::grain, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_FILLTHRESHOLD, &paintdata::fillthreshold, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_FILLMODE, &paintdata::fillmode, MUIA_Cycle_Active},
    {MUIA_PAINTCLASS_STEPSIZE, &paintdata::stepsize, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_LINEMODE, &paintdata::linemode, MUIA_Cycle_Active},
    {MUIA_PAINTCLASS_PATTERNSTRETCH, &paintdata::patternstretch, MUIA_Selected},
    {MUIA_PAINTCLASS_SPLINEORDER, &paintdata::splineorder, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_SPLINEPOINTS, &paintdata::splinepoints, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_DRAWMODE, &paintdata::drawmodecycle, MUIA_Cycle_Active},
    {MUIA_PAINTCLASS_COLOUR1, &paintdata::colour1, MUIA_COLOURSWATCH_ARGB},
    {MUIA_PAINTCLASS_COLOUR2, &paintdata::colour2, MUIA_COLOURSWATCH_ARGB},
    {MUIA_PAINTCLASS_ARROWSIZE, &paintdata::arrowsize, MUIA_Numeric_Value},
    {MUIA_PAINTCLASS_ARROWTYPE, &paintdata::arrowtype, MUIA_Cycle_Active},
    {MUIA_PAINTCLASS_ANTIALIAS, &paintdata::antialias, MUIA_Selected},
    {MUIA_PAINTCLASS_CENTRE, &paintdata::centretoggle, MUIA_Selected},
};

// Attributes the editor passes straight to its canvas.
struct canvasattr {
  ULONG id, canvasid;
};
const canvasattr canvasattrs[] = {
    {MUIA_PAINTCLASS_NAVWIDTH, MUIA_CANVAS_NAVWIDTH},
    {MUIA_PAINTCLASS_NAVHEIGHT, MUIA_CANVAS_NAVHEIGHT},
    {MUIA_PAINTCLASS_NAVZOOM, MUIA_CANVAS_NAVZOOM},
};

// The toolbox button of each canvas tool.
const LONG toolgadget[10] = {0, 1, 3, 4, 6, 8, 10, 12, 14, 15};

paintdata* dataof(IClass* cl, Object* obj) { return INST_DATA<paintdata>(cl, obj); }

// Copies at most sizeof datadir - 1 characters and then terminates, so a longer path is cut short.
// A null dir leaves an empty string.
void copydatadir(paintdata* d, CONST_STRPTR dir) {
  const size_t n = dir ? strnlen(dir, sizeof d->datadir - 1) : 0;
  std::memcpy(d->datadir, dir ? dir : "", n);
  d->datadir[n] = 0;
}

// Everything OM_NEW made before the object existed, freed when it fails.
struct newparts {
  MUI_CustomClass* classes[PAINTCLASSCOUNT] = {};
  argbimage* strip = nullptr;
  brushrecord* builtin[BUILTINBRUSHSLOTS] = {};
  CONST_STRPTR* texts = nullptr;
  STRPTR* zoomtexts = nullptr;
  bool brushesmade = false;
};

// The walk stops at the first null entry, so the slot after the last text has to be zero; paintnew
// allocates ZOOMSTEPS + 1 slots for that reason. The same walk handles a list that was only partly
// filled when an allocation failed.
void freezoomtexts(STRPTR* texts) {
  if (!texts) return;
  for (STRPTR* t = texts; *t; ++t) taskfree(*t);
  taskfree(texts);
}

void deleteclasses(MUI_CustomClass** c) {
  // Every subclass before its superclass.
  freegadgetclass(c[PC_BRUSHPREVIEW]);
  freedialclass(c[PC_DIAL]);
  freegadgetclass(c[PC_PATTERNLIST]);
  freegadgetclass(c[PC_NUMBUTTON]);
  freegadgetclass(c[PC_NUMSLIDER]);
  freegadgetclass(c[PC_UNITSTRING]);
  // Goes before PC_PRESSAREA because paintnew passes that class to makeiconbuttonclass as the
  // superclass.
  freeiconbuttonclass(c[PC_ICONBUTTON]);
  freepressclass(c[PC_PRESSSWATCH]);
  freepressclass(c[PC_PRESSAREA]);
  freegadgetclass(c[PC_BRUSHENTRY]);
  freecanvasclass(c[PC_CANVAS]);
  for (int i = 0; i < PAINTCLASSCOUNT; ++i) c[i] = nullptr;
}

// Used by the failure paths of paintnew, while p still counts as the owner. Once the object
// exists, paintdispose does this work from the instance instead. The brushesmade flag keeps
// freebuiltinbrushes away from slots that were not made successfully.
void freeparts(newparts& p) {
  deleteclasses(p.classes);
  freepicture(p.strip);
  if (p.brushesmade) freebuiltinbrushes(p.builtin);
  taskfree(p.texts);
  freezoomtexts(p.zoomtexts);
}

// The opening's resampler tables: made by the first editor, freed after the last one.
void holdscalecache() {
  if (globalblock* g = currentglobal()) {
    // The lock covers the count and the building of the tables together; otherwise a second editor
    // could see a count of 1 while the tables are still unfinished.
    std::lock_guard<std::mutex> hold(g->editorlock);
    // The old count is tested: the first editor sees 0 and builds the tables, the second sees 1
    // and only adds itself.
    if (g->editors++ == 0) initscalecache(&g->scalecache, 64);
  }
}
// Must balance each holdscalecache exactly once: on every failing return of paintnew, or else at
// the end of paintdispose.
void releasescalecache() {
  if (globalblock* g = currentglobal()) {
    std::lock_guard<std::mutex> hold(g->editorlock);
    // With two editors the first release goes from 2 to 1 and keeps the tables; the second reaches
    // 0 and frees them. The test for > 0 keeps the count from going negative.
    if (g->editors > 0 && --g->editors == 0) freescalecache(&g->scalecache);
  }
}

// Makes all parts and the whole GUI before calling the superclass, because the group takes its
// children from the creation tags. Up to that call any failure undoes what was made and returns 0.
// After it no step fails the creation, so the object always reaches its caller and paintdispose
// takes over the cleaning up.
IPTR paintnew(IClass* cl, Object* obj, opSet* msg) {
  const TagItem* tags = msg->ops_AttrList;
  newparts p;
  holdscalecache();
  // 2. the private classes, in their order
  p.classes[PC_DIAL] = makedialclass();
  p.classes[PC_NUMSLIDER] = makenumformatclass(MUIC_Slider);
  p.classes[PC_NUMBUTTON] = makenumformatclass(MUIC_Numericbutton);
  p.classes[PC_UNITSTRING] = makeunitstringclass();
  p.classes[PC_CANVAS] = makecanvasclass();
  p.classes[PC_BRUSHENTRY] = makebrushentryclass();
  p.classes[PC_BRUSHPREVIEW] = makebrushpreviewclass();
  p.classes[PC_PRESSAREA] = makepressareaclass();
  // Needs the press area class as its superclass. If that one failed this entry stays null as
  // well, and the loop below turns either into a failure.
  p.classes[PC_ICONBUTTON] = p.classes[PC_PRESSAREA] ? makeiconbuttonclass(p.classes[PC_PRESSAREA]) : nullptr;
  p.classes[PC_PRESSSWATCH] = makepressswatchclass();
  p.classes[PC_PATTERNLIST] = makepatternlistclass();
  bool ok = true;
  for (MUI_CustomClass* c : p.classes) ok = ok && c;
  // 3. the icon strip; 4. the built-in brushes
  if (ok) ok = (p.strip = loadpicturemem(iconstrippng, iconstrippngsize)) != nullptr;
  if (ok) ok = p.brushesmade = makebuiltinbrushes(p.builtin);
  // 5. the texts; 6. the zoom step texts
  if (ok) ok = (p.texts = static_cast<CONST_STRPTR*>(taskalloc(sizeof(CONST_STRPTR) * PAINTTEXTCOUNT))) != nullptr;
  if (ok) {
    // Only the pointers are copied, so the caller's strings must outlive the editor and the array
    // must hold PAINTTEXTCOUNT entries. Null entries are allowed: locstr answers those with its
    // built-in text.
    if (const auto* given = reinterpret_cast<CONST_STRPTR const*>(GetTagData(MUIA_PAINTCLASS_STRINGS, 0, tags)))
      for (int i = 0; i < PAINTTEXTCOUNT; ++i) p.texts[i] = given[i];
    // The extra slot is the end mark that freezoomtexts looks for.
    ok = (p.zoomtexts = static_cast<STRPTR*>(taskalloc(sizeof(STRPTR) * (ZOOMSTEPS + 1)))) != nullptr;
    for (int i = 0; ok && i < ZOOMSTEPS; ++i) {
      // Each text has its own block, freed one by one in freezoomtexts. A level of 100 becomes
      // "100%"; snprintf never writes more than the 21 bytes.
      ok = (p.zoomtexts[i] = static_cast<STRPTR>(taskalloc(21))) != nullptr;
      if (ok) std::snprintf(p.zoomtexts[i], 21, "%ld%%", long(zoomlevels[i]));
    }
  }
  if (!ok) {
    freeparts(p);
    releasescalecache();
    return 0;
  }
  // 7. the picture
  const auto* pixels = reinterpret_cast<const uint32_t*>(GetTagData(MUIA_PAINTCLASS_PIXELS, 0, tags));
  // A size that isn't given counts as 1. Both values also set the scroller ranges and the size of
  // the bottom layer further down.
  const LONG width = LONG(GetTagData(MUIA_PAINTCLASS_WIDTH, 1, tags));
  const LONG height = LONG(GetTagData(MUIA_PAINTCLASS_HEIGHT, 1, tags));

  // 8. the GUI, built into a scratch instance that becomes the object's once it exists
  auto* scratch = static_cast<paintdata*>(imaging::imagealloc(sizeof(paintdata), true, "AllocVec"));
  if (!scratch) {
    freeparts(p);
    releasescalecache();
    return 0;
  }
  // From here scratch and p name the same parts. Until the object exists p remains the owner, so
  // the failure paths free scratch as a bare block and leave its contents to freeparts.
  std::memcpy(scratch->classes, p.classes, sizeof p.classes);
  scratch->iconstrip = p.strip;
  std::memcpy(scratch->builtin, p.builtin, sizeof p.builtin);
  scratch->texts = p.texts;
  scratch->zoomtexts = p.zoomtexts;
  scratch->currentbrush = p.builtin[0];
  Object *area = nullptr, *status = nullptr;
  // Fills in scratch and hands back the two objects that become the group's children.
  if (!buildeditorgui(scratch, pixels, width, height, &area, &status)) {
    imaging::imagefree(scratch);
    freeparts(p);
    releasescalecache();
    return 0;
  }
  // 9. the group itself
  TagItem front[] = {{MUIA_Group_Horiz, FALSE},
                     {MUIA_Group_Child, IPTR(area)},
                     {MUIA_Group_Child, IPTR(status)},
                     {TAG_MORE, IPTR(tags)}};
  // The caller's message stays unchanged: the copy points at front, whose TAG_MORE continues with
  // the caller's own tags. Both live on the stack, which is enough as they are needed only during
  // the call.
  opSet copy = *msg;
  copy.ops_AttrList = front;
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
  if (!o) {
    imaging::imagefree(scratch);
    freeparts(p);
    releasescalecache();
    return 0;
  }
  // 10. the instance
  paintdata* d = dataof(cl, o);
  // A plain byte copy, with scratch freed right after it. Nothing built so far may therefore keep
  // an address inside scratch, and whatever needs the address of an instance field, such as the
  // hook, is set up below on d.
  std::memcpy(d, scratch, sizeof *d);
  imaging::imagefree(scratch);
  d->self = o;
  d->hotkeyhandler.ihn_Object = o;
  d->hotkeyhandler.ihn_Method = MUIM_PAINTCLASS_HOTKEY;
  // The canvas was created before the editor object existed, so it can learn its owner only now.
  SetAttrs(d->canvas, MUIA_CANVAS_OWNER, IPTR(o), TAG_DONE);
  // The directory comes from the tag if there is one, else from the program's own directory, else
  // it is the "PROGDIR:" assign.
  if (CONST_STRPTR dir = reinterpret_cast<CONST_STRPTR>(GetTagData(MUIA_PAINTCLASS_DATADIR, 0, tags))) {
    copydatadir(d, dir);
  } else if (!NameFromLock(GetProgramDir(), d->datadir, sizeof d->datadir)) {
    copydatadir(d, "PROGDIR:");
  }
  d->layercount = WORD(GetTagData(MUIA_PAINTCLASS_LAYERCOUNT, 1, tags));
  // The picture itself needs a layer, so zero or a negative count becomes 1.
  if (d->layercount < 1) d->layercount = 1;
  d->uservalue = 0;
  d->operationbrush = d->textbrush = nullptr;
  // 11. the hook, the notifications, the Symmetry Options window, the requester, the colours
  d->hook.h_Entry = reinterpret_cast<HOOKFUNC>(editorhook);
  // The hook carries the global block; the editor instance travels as a parameter of each
  // notification instead.
  d->hook.h_Data = currentglobal();
  filleditorgui(d);
  wireeditor(d);
  symmetrywindow(d);
  // Without AslBase there is no requester, and paintdispose tests the pointer before it frees it.
  if (globalblock* g = currentglobal(); g && g->AslBase)
    d->requester = static_cast<FileRequester*>(
        AllocAslRequest(ASL_FileRequest, std::array<TagItem, 2>{{{ASLFR_InitialDrawer, IPTR(d->datadir)}, {TAG_DONE, 0}}}.data()));
  std::snprintf(d->brushdrawer, sizeof d->brushdrawer, "%s", d->datadir);
  std::snprintf(d->brushfile, sizeof d->brushfile, "brush.png");
  // Alpha is the top byte: the first colour starts as opaque red, the second as opaque black.
  if (d->colour1) SetAttrs(d->colour1, MUIA_COLOURSWATCH_ARGB, 0xFFFF0000, TAG_DONE);
  if (d->colour2) SetAttrs(d->colour2, MUIA_COLOURSWATCH_ARGB, 0xFF000000, TAG_DONE);
  // The scrollers count in picture pixels, the vertical one over the height and the horizontal one
  // over the width.
  if (d->vscroller) SetAttrs(d->vscroller, MUIA_Prop_Entries, IPTR(height), TAG_DONE);
  if (d->hscroller) SetAttrs(d->hscroller, MUIA_Prop_Entries, IPTR(width), TAG_DONE);
  d->scrollx = d->scrolly = 0;
  // 12. the tool radio group and palettes, the Text Creation window, the start brush
  buildpalettes(d);
  textcreationwindow(d);
  selectbrush(d, d->builtin[0]);
  d->userword = 0;
  // 13. the layers: the picture is the bottom one, named after the count
  SetAttrs(d->canvas, MUIA_CANVAS_UNDOENABLED, FALSE, MUIA_CANVAS_QUIET, TRUE, TAG_DONE);
  // Letters run downwards from the count. With three layers the picture is "C", and the loop adds
  // "B" for n = 1 and "A" for n = 2. A single layer is just "A".
  char name[2] = {char('A' + d->layercount - 1), 0};
  DoMethod(d->canvas, MUIM_CANVAS_NEWLAYER, 0, IPTR(name), IPTR(pixels), IPTR(width), IPTR(height), 0);
  for (LONG n = 1; n < d->layercount; ++n) {
    char upper[2] = {char('A' + d->layercount - n - 1), 0};
    DoMethod(d->canvas, MUIM_CANVAS_ADDLAYER, 0, IPTR(upper));
  }
  // Ends the stretch begun before MUIM_CANVAS_NEWLAYER. Undo and quiet mode must be switched back
  // after the last layer, or the canvas would stay in its set-up state.
  SetAttrs(d->canvas, MUIA_CANVAS_ACTIVELAYER, 0, MUIA_CANVAS_QUIET, FALSE, MUIA_CANVAS_UNDOENABLED, TRUE, TAG_DONE);
  // 14. the line patterns
  char path[1024];
  // If no path can be formed the pattern list isn't loaded, but updatelinepattern still runs.
  if (defaultpatternpath(d->datadir, path, sizeof path)) loadlinepatterns(d->patternlist, d->patternpop, d->patternpath, path);
  updatelinepattern(d);
  // The 5 counts the words that follow it, from MUIM_CallHook to MUIV_TriggerValue. Made after the
  // layers, so tool changes during the set-up don't come through this notification.
  DoMethod(d->canvas, MUIM_Notify, MUIA_CANVAS_TOOL, MUIV_EveryTime, IPTR(o), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 25,
           MUIV_TriggerValue);
  return IPTR(o);
}

// The order matters here. Whatever is needed after the superclass call is first copied to locals,
// because that call destroys the instance together with the gadgets. Data that gadgets still point
// to, and the classes they belong to, are released only afterwards.
IPTR paintdispose(IClass* cl, Object* obj, Msg msg) {
  paintdata* d = dataof(cl, obj);
  d->canvas = nullptr;  // the hook ignores everything from now on
  if (d->requester) FreeAslRequest(d->requester);
  d->requester = nullptr;
  // The user brushes belong to their palette entries: collected now, freed once the entries
  // (in the Brushes window) are gone.
  std::vector<brushrecord*> userbrushes;
  // An entry that gives no brush leaves b at 0 and is passed over. The search in the list keeps a
  // brush shown by two entries from being freed twice; the text and operation brushes are left out
  // since they are freed separately below.
  if (d->userbrushgroup)
    for (Object* e : platform::mui::children(d->userbrushgroup)) {
      IPTR b = 0;
      GetAttr(MUIA_BRUSHENTRY_BRUSH, e, &b);
      auto* brush = reinterpret_cast<brushrecord*>(b);
      if (brush && std::find(userbrushes.begin(), userbrushes.end(), brush) == userbrushes.end() &&
          brush != d->textbrush && brush != d->operationbrush)
        userbrushes.push_back(brush);
    }
  freebrush(d->textbrush);
  freebrush(d->operationbrush);
  d->textbrush = d->operationbrush = nullptr;
  // The tool windows and the Repeat menu are no children of the editor (the pop-ups sit in the
  // Brushes window and go with it).
  if (d->repeatmenu) {
    // The gadget outlives the menu for a moment, so it must let go of it before the menu is
    // disposed.
    if (d->gadgets[35]) SetAttrs(d->gadgets[35], MUIA_ContextMenu, 0, TAG_DONE);
    MUI_DisposeObject(d->repeatmenu);
    d->repeatmenu = nullptr;
  }
  // paintcleanup takes these windows out of the application, which leaves them without a parent
  // and makes them the editor's to dispose. A window that still has a parent is left to that
  // parent.
  for (Object* w : {d->textwindow, d->symmetrywindow, d->brusheswindow})
    if (w && !_parent(w)) MUI_DisposeObject(w);
  freepicture(d->iconstrip);
  taskfree(d->texts);
  freezoomtexts(d->zoomtexts);
  MUI_CustomClass* classes[PAINTCLASSCOUNT];
  // Copies of the pointers, as d->classes and d->builtin are gone after the superclass call.
  std::memcpy(classes, d->classes, sizeof classes);
  brushrecord* builtin[BUILTINBRUSHSLOTS];
  std::memcpy(builtin, d->builtin, sizeof builtin);
  ownedblocks owned = d->owned;  // inline icon pictures, cell records and texts the gadgets show
  // d is invalid from here on; only the locals may be used.
  const IPTR result = DoSuperMethodA(cl, obj, msg);  // the group and every child, the canvas too
  // Built-in brushes outlive the palette entries that show them; the icon records the gadgets
  // that showed them.
  freebuiltinbrushes(builtin);
  for (brushrecord* b : userbrushes) freebrush(b);
  freeowned(&owned);
  // A class can be deleted only when none of its objects are left, so this has to follow the
  // disposal of the windows and the group.
  deleteclasses(classes);
  releasescalecache();
  return result;
}

// Goes through the tags in order, so a later duplicate wins. Tags kept in the instance use
// continue to skip the tables; others break out of the switch and are looked up there. The whole
// list then goes to the superclass, which handles the group's own attributes.
IPTR paintset(IClass* cl, Object* obj, opSet* msg) {
  paintdata* d = dataof(cl, obj);
  const TagItem* state = msg->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    switch (t->ti_Tag) {
      // Stores just the pointer: selectbrush isn't called and the previous brush isn't freed.
      case MUIA_PAINTCLASS_BRUSH: d->currentbrush = reinterpret_cast<brushrecord*>(t->ti_Data); continue;
      case MUIA_PAINTCLASS_DATADIR: copydatadir(d, reinterpret_cast<CONST_STRPTR>(t->ti_Data)); continue;
      case MUIA_PAINTCLASS_USERVALUE: d->uservalue = LONG(t->ti_Data); continue;
      case MUIA_PAINTCLASS_USERWORD: d->userword = WORD(t->ti_Data); continue;
      case MUIA_PAINTCLASS_TOOL: {
        const LONG tool = LONG(t->ti_Data);
        // Tool 5, for example, selects gadgets[8]. Numbers outside 0 to 9 are ignored, which keeps
        // the index inside toolgadget; the two must change together.
        if (tool >= 0 && tool < 10 && d->gadgets[toolgadget[tool]])
          SetAttrs(d->gadgets[toolgadget[tool]], MUIA_Selected, TRUE, TAG_DONE);
        continue;
      }
      default: break;
    }
    // A setting whose gadget doesn't exist is dropped silently, as there is no other place that
    // holds it.
    for (const gadgetattr& g : gadgetattrs)
      if (g.id == t->ti_Tag && d->*g.gadget) SetAttrs(d->*g.gadget, g.attr, t->ti_Data, TAG_DONE);
    for (const canvasattr& c : canvasattrs)
      if (c.id == t->ti_Tag && d->canvas) SetAttrs(d->canvas, c.canvasid, t->ti_Data, TAG_DONE);
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Returns TRUE for each attribute it knows, even when the gadget behind it is missing; the value
// is then 0, written before the gadget is asked. Unknown attributes go to the superclass.
IPTR paintget(IClass* cl, Object* obj, opGet* msg) {
  paintdata* d = dataof(cl, obj);
  IPTR* out = msg->opg_Storage;
  switch (msg->opg_AttrID) {
    case MUIA_PAINTCLASS_BRUSH: *out = IPTR(d->currentbrush); return TRUE;
    // Hands out the instance's own buffer: its text changes with the next MUIA_PAINTCLASS_DATADIR
    // and it dies with the editor.
    case MUIA_PAINTCLASS_DATADIR: *out = IPTR(d->datadir); return TRUE;
    case MUIA_PAINTCLASS_USERVALUE: *out = IPTR(d->uservalue); return TRUE;
    case MUIA_PAINTCLASS_USERWORD: *out = IPTR(d->userword); return TRUE;
    // These two keep the canvas's own attribute IDs, so they are passed on without a table row.
    case MUIA_CANVAS_WIDTH:
    case MUIA_CANVAS_HEIGHT:
      *out = 0;
      if (d->canvas) GetAttr(msg->opg_AttrID, d->canvas, out);
      return TRUE;
    default: break;
  }
  for (const gadgetattr& g : gadgetattrs)
    if (g.id == msg->opg_AttrID) {
      *out = 0;
      if (d->*g.gadget) GetAttr(g.attr, d->*g.gadget, out);
      return TRUE;
    }
  for (const canvasattr& c : canvasattrs)
    if (c.id == msg->opg_AttrID) {
      *out = 0;
      if (d->canvas) GetAttr(c.canvasid, d->canvas, out);
      return TRUE;
    }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The superclass goes first, and if it fails nothing has been installed that would need undoing.
// Setup can run many times in the life of one editor, so each step must bear repeating after
// paintcleanup.
IPTR paintsetup(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  paintdata* d = dataof(cl, obj);
  installeditorhotkeys(d);
  Object* app = _app(obj);
  Object* win = _win(obj);
  for (Object* w : {d->brusheswindow, d->symmetrywindow, d->textwindow})
    if (w && app && !_parent(w)) {
      // The tool windows are placed relative to the editor's window, which is known only once the
      // editor is set up.
      SetAttrs(w, MUIA_Window_RefWindow, IPTR(win), TAG_DONE);
      DoMethod(app, OM_ADDMEMBER, IPTR(w));
    }
  // A picture dropped on the editor's window becomes a brush; the notification is made once.
  if (win && !d->appnotified) {
    DoMethod(win, MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, IPTR(obj), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 26,
             MUIV_TriggerValue);
    d->appnotified = TRUE;
  }
  return TRUE;
}

// Undoes paintsetup in reverse, with the superclass last because _app is still needed here. It
// also notes which tool windows were open, for paintshow to open again.
IPTR paintcleanup(IClass* cl, Object* obj, Msg msg) {
  paintdata* d = dataof(cl, obj);
  Object* app = _app(obj);
  UWORD bit = 1;
  d->reopen = 0;
  for (Object* w : {d->brusheswindow, d->symmetrywindow, d->textwindow}) {
    IPTR open = 0;
    // Bit values follow the order of the list: Brushes 1, Symmetry 2, Text 4. With Brushes and
    // Text open the result is 5. The state is read before the window leaves the application.
    if (w && GetAttr(MUIA_Window_Open, w, &open) && open) d->reopen |= bit;
    if (w && app && _parent(w) == app) DoMethod(app, OM_REMMEMBER, IPTR(w));
    // Shifts even for a missing window, so the other windows keep their bits.
    bit <<= 1;
  }
  removeeditorhotkeys(d);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR paintshow(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  paintdata* d = dataof(cl, obj);
  UWORD bit = 1;
  // Must list the windows in the same order as paintcleanup, or the bits would open the wrong
  // ones.
  for (Object* w : {d->brusheswindow, d->symmetrywindow, d->textwindow}) {
    if (w && (d->reopen & bit) && _parent(w)) SetAttrs(w, MUIA_Window_Open, TRUE, TAG_DONE);
    bit <<= 1;
  }
  // Used up once, so a later Show without a Cleanup before it doesn't reopen windows the user has
  // closed since.
  d->reopen = 0;
  return TRUE;
}

// The first argument picks the gadget: 0 is gadgets[18], 1 is gadgets[19] and 2 is gadgets[35].
// Other numbers do nothing.
IPTR paintenable(paintdata* d, const IPTR* w) {
  const LONG which = LONG(w[1]);
  const IPTR disabled = w[2];
  if (which == 0 || which == 1) {
    if (Object* b = d->gadgets[which == 0 ? 18 : 19]) {
      // Cleared whether the button is being disabled or enabled, so it never comes back still
      // pressed in.
      SetAttrs(b, MUIA_Selected, FALSE, TAG_DONE);
      SetAttrs(b, MUIA_Disabled, disabled, TAG_DONE);
    }
  } else if (which == 2 && d->gadgets[35]) {
    SetAttrs(d->gadgets[35], MUIA_Disabled, disabled, TAG_DONE);
  }
  return 0;
}

// Width and height work both ways: the caller's values go in and the canvas's answer comes back
// through the same pointers. Either pointer may be null, which passes 0 in and drops the answer.
// Without a canvas the caller's values stay untouched.
IPTR paintgetimage(paintdata* d, const IPTR* w) {
  if (!d->canvas) return 0;
  auto* wp = reinterpret_cast<LONG*>(w[3]);
  auto* hp = reinterpret_cast<LONG*>(w[4]);
  LONG width = wp ? *wp : 0, height = hp ? *hp : 0;
  DoMethod(d->canvas, MUIM_CANVAS_GETIMAGE, w[1], w[2], IPTR(&width), IPTR(&height), w[5]);
  if (wp) *wp = width;
  if (hp) *hp = height;
  return 0;
}

IPTR paintdispatch(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&]() -> IPTR {
    // The message seen as a row of words, with the method's first argument at w[1].
    const IPTR* w = reinterpret_cast<const IPTR*>(msg);
    switch (msg->MethodID) {
      case OM_NEW: return paintnew(cl, obj, reinterpret_cast<opSet*>(msg));
      case OM_DISPOSE: return paintdispose(cl, obj, msg);
      case OM_SET: return paintset(cl, obj, reinterpret_cast<opSet*>(msg));
      case OM_GET: return paintget(cl, obj, reinterpret_cast<opGet*>(msg));
      case MUIM_Setup: return paintsetup(cl, obj, msg);
      case MUIM_Cleanup: return paintcleanup(cl, obj, msg);
      case MUIM_Show: return paintshow(cl, obj, msg);
      case MUIM_Export: return 0;  // the editor's gadgets keep nothing between runs
      case MUIM_PAINTCLASS_ENABLE: return paintenable(dataof(cl, obj), w);
      case MUIM_PAINTCLASS_GETIMAGE: return paintgetimage(dataof(cl, obj), w);
      case MUIM_PAINTCLASS_BRUSHOP: return brushop(dataof(cl, obj), w);
      case MUIM_PAINTCLASS_LOADBRUSH: return loadbrush(dataof(cl, obj), reinterpret_cast<CONST_STRPTR>(w[1]));
      case MUIM_PAINTCLASS_SAVEBRUSH:
        return savebrush(dataof(cl, obj), reinterpret_cast<brushrecord*>(w[1]), reinterpret_cast<CONST_STRPTR>(w[2]));
      case MUIM_PAINTCLASS_REMOVEBRUSH: return removebrush(dataof(cl, obj), reinterpret_cast<brushrecord*>(w[1]));
      case MUIM_PAINTCLASS_HOTKEY: return editorhotkeys(dataof(cl, obj));
      // The five replies share one handler, which gets the whole message to tell them apart.
      case MUIM_PAINTCLASS_BRUSHGRABBED:
      case MUIM_PAINTCLASS_COLOURPICKED:
      case MUIM_PAINTCLASS_PLACECENTREDONE:
      case MUIM_PAINTCLASS_BRUSHRESIZEDONE:
      case MUIM_PAINTCLASS_BRUSHROTATEDONE: return canvasreply(dataof(cl, obj), w);
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

// Falls back to the built-in text when there is no instance, no table, an index out of range or a
// null entry, so the result is null only if builtin is.
CONST_STRPTR locstr(const paintdata* d, CONST_STRPTR builtin, LONG index) {
  if (d && d->texts && index >= 0 && index < PAINTTEXTCOUNT && d->texts[index]) return d->texts[index];
  return builtin;
}

// Like the readers below, takes a null gadget and then answers with the zero that v starts with.
LONG cycleactive(Object* cycle) {
  IPTR v = 0;
  if (cycle) GetAttr(MUIA_Cycle_Active, cycle, &v);
  return LONG(v);
}
LONG checkstate(Object* check) {
  IPTR v = 0;
  if (check) GetAttr(MUIA_Selected, check, &v);
  // Any nonzero state becomes exactly 1.
  return v ? 1 : 0;
}
LONG numericvalue(Object* numeric) {
  IPTR v = 0;
  if (numeric) GetAttr(MUIA_Numeric_Value, numeric, &v);
  // Goes through the signed type so that a negative slider value keeps its sign.
  return LONG(SIPTR(v));
}
CONST_STRPTR stringcontents(Object* string) {
  IPTR v = 0;
  if (string) GetAttr(MUIA_String_Contents, string, &v);
  // Never null, so callers can use it as a string directly. The text belongs to the gadget and has
  // to be copied if it is to outlast a change of its contents.
  return v ? reinterpret_cast<CONST_STRPTR>(v) : "";
}
ULONG colourvalue(Object* field) {
  IPTR v = 0;
  if (field) GetAttr(MUIA_COLOURSWATCH_ARGB, field, &v);
  return ULONG(v);
}

// The instance size must be that of paintdata, since paintnew copies a whole scratch paintdata
// into it.
MUI_CustomClass* makepaintclass() { return newcustomclass(MUIC_Group, nullptr, sizeof(paintdata), paintdispatch); }
// Call it only after the last editor object is disposed; a null class is ignored.
void freepaintclass(MUI_CustomClass* mcc) {
  if (mcc) MUI_DeleteCustomClass(mcc);
}
