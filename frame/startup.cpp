#include "frame/startup.h"

#include "frame/catalog.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/helpers.h"
#include "frame/library.h"
#include "frame/requester.h"
#include "frame/runtime.h"
#include "frame/textbuffer.h"
#include "platform/exec/exec.h"
#include "platform/mui/mui.h"
#include "screenbar/screenbar.h"
#include "widgets/widgets.h"


// Row i is stored through openbases[i], so a row added, removed or moved here needs the same
// change there. A TRUE in the last column makes a failed open end the start-up.
const userlibrary userlibraries[13] = {
    {"openurl.library", 2, FALSE},
    {"multimedia/multimedia.class", 52, FALSE},
    {"clipboard.library", 0, FALSE},
    {"asl.library", 37, FALSE},
    {"datatypes.library", 37, FALSE},
    {"layers.library", 37, FALSE},
    {"cybergraphics.library", 0, FALSE},
    {"utility.library", 37, FALSE},
    {"commodities.library", 0, FALSE},
    {"rexxsyslib.library", 37, FALSE},
    {"icon.library", 37, FALSE},
    {"diskfont.library", 37, TRUE},
    {"muimaster.library", 11, TRUE},
};

namespace {

using basefield = Library* globalblock::*;

// Where each library of the table above lands, in the same order.
const basefield openbases[13] = {
    &globalblock::OpenURLBase,   &globalblock::MultimediaBase, &globalblock::ClipboardBase,
    &globalblock::AslBase,       &globalblock::DataTypesBase,  &globalblock::LayersBase,
    &globalblock::CyberGfxBase,  &globalblock::UtilityBase,    &globalblock::CxBase,
    &globalblock::RexxSysBase,   &globalblock::IconBase,       &globalblock::DiskfontBase,
    &globalblock::MUIMasterBase,
};

// The cleanup's order, which is not the opening order.
const basefield closebases[13] = {
    &globalblock::MUIMasterBase, &globalblock::MultimediaBase, &globalblock::OpenURLBase,
    &globalblock::ClipboardBase, &globalblock::AslBase,        &globalblock::IconBase,
    &globalblock::RexxSysBase,   &globalblock::DiskfontBase,   &globalblock::CxBase,
    &globalblock::DataTypesBase, &globalblock::UtilityBase,    &globalblock::LayersBase,
    &globalblock::CyberGfxBase,
};

// The position is the catalog offset as well: entry 3, "3 Seconds", is looked up as
// CATSTR_DELAY_FIRST + 3. Reordering the texts would pair them with the wrong translations.
const char* const delaytexts[DELAYNAMECOUNT] = {
    "Immediate",  "1 Second",   "2 Seconds",  "3 Seconds",  "5 Seconds",  "10 Seconds",
    "15 Seconds", "20 Seconds", "25 Seconds", "30 Seconds", "60 Seconds",
};

using classfield = MUI_CustomClass* globalblock::*;
struct auxclass {
  classfield field;
  CONST_STRPTR supername;
  MUI_CustomClass* (*make)();  // the class with its behaviour; NULL: a placeholder on supername
};
// Creation order; freeclasses goes the other way. The four colour classes follow them, made
// together by makecolourclasses.
const auxclass auxclasses[] = {
    {&globalblock::rotopictureclass, "Area.mui", makerotopictureclass},
    {&globalblock::valuepairclass, "Menuitem.mui", makevaluepairclass},
    {&globalblock::opacitybarclass, "Numeric.mui", makeopacitybarclass},
    {&globalblock::prefsliderclass, "Slider.mui", makeprefsliderclass},
    {&globalblock::positionclass, "Group.mui", makepositionclass},
    {&globalblock::countdownclass, "Area.mui", makecountdownclass},
};

// The dispatcher of a class whose behaviour its own subsystem has not given it yet. Like every
// dispatcher of the module it is an entry point: the class's opening becomes the context and
// nothing raised inside gets out.
IPTR passdispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return DoSuperMethodA(cl, obj, msg); });
}

// Skips a member that is NULL and clears it after deletion, so a second cleanup does not delete
// the same class twice.
void deleteclass(classfield field) {
  globalblock* g = currentglobal();
  if (g->*field) MUI_DeleteCustomClass(g->*field);
  g->*field = nullptr;
}

}  // namespace

MUI_CustomClass* newcustomclass(CONST_STRPTR supername, MUI_CustomClass* supermcc, ULONG instsize,
                                DISPATCHER dispatcher, Library* base) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(base, supername, supermcc, instsize, dispatcher);
  if (mcc) mcc->mcc_Class->cl_UserData = IPTR(currentglobal());
  return mcc;
}

globalblock* classglobal(IClass* cl) { return cl ? reinterpret_cast<globalblock*>(cl->cl_UserData) : nullptr; }

BOOL makeclasses() {
  globalblock* g = currentglobal();
  for (const auto& c : auxclasses) {
    g->*c.field = c.make ? c.make() : newcustomclass(c.supername, nullptr, 0, passdispatcher);
    if (!(g->*c.field)) return FALSE;
  }
  return makecolourclasses();
}

void freeclasses() {
  freecolourclasses();
  for (size_t i = sizeof auxclasses / sizeof auxclasses[0]; i-- > 0;) deleteclass(auxclasses[i].field);
}

MUI_CustomClass* makesbarclass(CONST_STRPTR supername, CONST_STRPTR classid, ULONG instsize,
                               DISPATCHER dispatcher, Library* base) {
  MUI_CustomClass* mcc = newcustomclass(supername, nullptr, instsize, dispatcher, base);
  if (mcc) mcc->mcc_Class->cl_ID = classid;
  return mcc;
}

BOOL userinit() {
  globalblock* g = currentglobal();
  const userlibrary* failed = nullptr;
  try {
    for (int i = 0; i < DELAYNAMECOUNT; i++) g->delaynames[i] = getcatstr(delaytexts[i], CATSTR_DELAY_FIRST + i);
    for (int i = 0; i < 13; i++) {
      const userlibrary& l = userlibraries[i];
      g->*openbases[i] = OpenLibrary(l.name, l.version);
      if (g->*openbases[i] || !l.required) continue;
      failed = &l;
      if (openbases[i] == &globalblock::DiskfontBase) raisecode(errorcode("LIB"));
      raisecode(errorcode("NOMU"));  // muimaster: fails without a requester
    }
    g->base->lib.lib_Version = g->MUIMasterBase->lib_Version;
    g->base->lib.lib_Revision = g->MUIMasterBase->lib_Revision;
    if (!makeclasses()) raisecode(errorcode("CLAS"));
    g->sbarclass = makebuttonclass(&g->base->lib);
    if (!g->sbarclass) raisecode(errorcode("CLAS"));
    return TRUE;
  } catch (const raisederror& e) {
    if (e.code == errorcode("LIB") && failed) {
      textbuf<200> message;
      textformat(&message, getcatstr("Could not open %s v%ld", CATSTR_COULDNOTOPEN), failed->name, LONG(failed->version));
      errorrequester(message.text);
    }
  }
  usercleanup();
  return FALSE;
}

LONG usercleanup() {
  globalblock* g = currentglobal();
  if (!g) return 0;
  closescreenbar();
  deleteclass(&globalblock::sbarclass);
  freeclasses();
  for (basefield f : closebases) {
    CloseLibrary(g->*f);
    g->*f = nullptr;
  }
  return 0;
}

LONG errorrequester(CONST_STRPTR text) {
  // The body is always the argument of "%s": a text that holds a '%' (a user's hotkey, a
  // file name) is shown as it is and never read as a format.
  const IPTR args[] = {IPTR(text ? text : "")};
  showrequester(KESTREL_NAME, "%s", "OK", args);
  return 0;
}
