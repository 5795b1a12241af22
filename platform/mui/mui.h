// muimaster.library: the object core of our MUI.
//
// Built-in classes are found by name ("Notify.mui", "Family.mui", ... as they are added); they are
// made on first use, shared by every task, and live until the process ends. Custom classes are made
// on a built-in class (by name) or on another custom class (by pointer) and are plain BOOPSI
// classes without a public name: their objects are made with NewObjectA(mcc->mcc_Class, NULL, tags)
// (MUI_NewObjectA takes the name of a built-in class).
//
// Failure behaviour: unknown class names, NULL arguments and allocation failures give NULL/FALSE.
// MUI_DeleteCustomClass refuses (FALSE, the class stays usable) while objects or subclasses of the
// class live: delete subclasses first and only after their objects are gone.
// Threads: classes may be made, used and deleted from any task; an object belongs to one task.
// Exceptions thrown by a dispatcher or hook travel to the caller of the MUI call, as in boopsi.h.
#pragma once

#include "platform/intuition/boopsi.h"
#include "platform/mui/family.h"
#include "platform/mui/notify.h"

struct Library;

// The version of this MUI as the library reports it (MUIA_Version, lib_Version of its base).
constexpr ULONG MUIMASTER_VERSION = 20;
constexpr ULONG MUIMASTER_REVISION = 0;

struct MUI_CustomClass {
  APTR mcc_UserData;    // free for the creator
  Library* mcc_Module;  // the library base the class was made with, or NULL
  IClass* mcc_Super;    // the superclass
  IClass* mcc_Class;    // the class itself: NewObjectA(mcc_Class, NULL, tags)
};

// A custom class below the built-in class supername, or below supermcc when that is given, with
// datasize bytes of cleared instance data and the dispatcher. base ties the class to a library
// (kept in mcc_Module). mcc_Class->cl_UserData points back to the MUI_CustomClass. NULL when the
// superclass does not exist or memory runs out.
MUI_CustomClass* MUI_CreateCustomClass(Library* base, ClassID supername, MUI_CustomClass* supermcc,
                                       ULONG datasize, DISPATCHER dispatcher);
// FALSE (and nothing changes) while objects or subclasses of it live; NULL: FALSE.
BOOL MUI_DeleteCustomClass(MUI_CustomClass* mcc);

// The built-in class of that name, or NULL. MUI_FreeClass is a no-op (built-in classes stay).
IClass* MUI_GetClass(ClassID classname);
void MUI_FreeClass(IClass* cl);

// A new object of the built-in class, or NULL.
Object* MUI_NewObjectA(ClassID classname, TagItem* tags);
// Disposes obj (and whatever it owns). NULL is harmless.
void MUI_DisposeObject(Object* obj);

template <typename... A>
Object* MUI_NewObject(ClassID classname, A... args) {
  auto t = platform::boopsidetail::tags(args...);
  return MUI_NewObjectA(classname, t.data());
}
