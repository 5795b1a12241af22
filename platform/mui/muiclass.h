// For the writers of built-in MUI classes: registration and the helpers they share.
//
// A built-in class is described by a muiclassdesc and listed in the table in muimaster.cpp. It is
// made on first use (MUI_GetClass), below its superclass, and added to the public BOOPSI classes
// under its name.
#pragma once

#include <vector>

#include "platform/mui/mui.h"

namespace platform::mui {

struct muiclassdesc {
  const char* name;       // "Notify.mui"
  const char* supername;  // "rootclass" for Notify, else a built-in class
  ULONG instsize;
  DISPATCHER dispatcher;
};

// Passes an OM_SET on to the superclass without the items listed in drop (pointers to items of
// msg's tag list, as NextTagItem returned them), so that values a change-only attribute already had
// reach no notification. With nothing to drop the message goes on unchanged. The copy is on the heap
// only when something is dropped.
IPTR DoSuperSetWithout(IClass* cl, Object* obj, opSet* msg, const std::vector<const TagItem*>& drop);

// Sets the window and application links of a Notify object (for Window and Application classes,
// which then connect their children). Children connected later inherit them.
void setnotifylinks(Object* obj, Object* window, Object* application);

// Whether obj is an object of cl or of a subclass of it.
bool isa(Object* obj, IClass* cl);

// Trigger comparison: equal words, or equal 32-bit values however they were widened.
bool sameword(IPTR a, IPTR b);

// Reports one delivered notification to the traces of muidriver.h.
void tracenotify(Object* source, ULONG attr, IPTR value, Object* target, const std::vector<IPTR>& msg);

// The built-in classes' dispatchers (one file each).
IPTR notifydispatcher(IClass* cl, Object* obj, Msg msg);
IPTR familydispatcher(IClass* cl, Object* obj, Msg msg);
ULONG notifyinstsize();
ULONG familyinstsize();

}  // namespace platform::mui
