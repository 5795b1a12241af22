// User start-up and cleanup of an opening: the delay names, the libraries of the module, the
// auxiliary custom classes and the screenbar button class.
//
// userinit runs inside the library open with the new opening's context; FALSE fails the open
// after usercleanup has released whatever was made. diskfont.library missing shows the
// requester "Could not open diskfont.library v37"; muimaster.library missing, a class that
// cannot be made or want of memory fail without one. Optional libraries simply stay NULL.
//
// The auxiliary classes get their behaviour from the subsystems that own them (the widget classes
// from widgets/); a class whose subsystem has not given it one yet is made on its named
// superclass with a dispatcher that passes every method on, so that the creation order, the
// failure paths and the cleanup are real.
#pragma once

#include "platform/exec/types.h"
#include "platform/intuition/boopsi.h"

struct MUI_CustomClass;
struct Library;

BOOL userinit();
LONG usercleanup();
BOOL makeclasses();
void freeclasses();
// A custom class of the current opening on a built-in superclass (by name) or on another
// custom class: the class carries the opening's global block in cl_UserData, where its
// dispatcher finds it (classglobal). NULL when MUI cannot make it.
MUI_CustomClass* newcustomclass(CONST_STRPTR supername, MUI_CustomClass* supermcc, ULONG instsize,
                                DISPATCHER dispatcher, Library* base = nullptr);
// The opening a class of the module belongs to.
struct globalblock;
globalblock* classglobal(IClass* cl);

MUI_CustomClass* makesbarclass(CONST_STRPTR supername, CONST_STRPTR classid, ULONG instsize,
                               DISPATCHER dispatcher, Library* base);
// A one-button requester titled "Kestrel.sbar" with `text` as its body, shown literally (it is
// passed to the requester as the argument of "%s", never as a format). Returns 0.
LONG errorrequester(CONST_STRPTR text);

// The libraries userinit opens, in its order (name, version, required).
struct userlibrary {
  CONST_STRPTR name;
  ULONG version;
  BOOL required;
};
extern const userlibrary userlibraries[13];
