// The owned, ordered child list behind Family.mui, for every class that holds children: Family and
// its subclasses (menus), and classes built on other superclasses that own children too (groups,
// applications with their windows).
//
// A class keeps a childlist in its instance data, calls initchildren in OM_NEW after its
// superclass, and first thing in its dispatcher offers every method to childmethod, which answers
// the family methods (OM_ADDMEMBER, OM_REMMEMBER, MUIM_Family_*, MUIA_Family_List and
// MUIA_Family_ChildCount gets), links children to the owner (MUIM_ConnectParent), carries the
// user-data methods down the tree after the owner's superclass has had them, and disposes the
// children in OM_DISPOSE (before passing it on). It returns false for every other method.
// Semantics are those of family.h: NULL children are skipped, an object sits in one list at a time,
// a child disposed on its own leaves the list.
#pragma once

#include "platform/mui/muiclass.h"

namespace platform::mui {

struct childlist {
  ObjectList list;
};

// Sets up an empty list and adds every non-NULL child given with childtag in tags (in order).
void initchildren(childlist* children, Object* owner, const TagItem* tags, ULONG childtag);

// Handles a method for the children of owner (see above); cl is the owner's class at this level.
bool childmethod(childlist* children, IClass* cl, Object* owner, Msg msg, IPTR* result);

// Adds (tail, or after pred / at the head) or removes one child; FALSE when refused.
BOOL addchild(childlist* children, Object* owner, Object* child, Object* pred, bool tail);
BOOL removechild(childlist* children, Object* child);
ULONG countchildren(const childlist* children);

}  // namespace platform::mui
