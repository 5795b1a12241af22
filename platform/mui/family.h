// Family.mui: an ordered list of child objects that the family owns and disposes with itself.
//
// Children come from MUIA_Family_Child tags at creation (a NULL child is skipped, the family is
// still made) and from OM_ADDMEMBER / MUIM_Family_AddTail, AddHead and Insert later; OM_REMMEMBER /
// MUIM_Family_Remove give a child back to the caller. An object sits in one family at a time:
// adding one that already has a parent fails (returns FALSE) and changes nothing.
// Children are linked to the family as their parent (MUIA_Parent) and share its window and
// application links. MUIM_SetUData, SetUDataOnce, FindUData and GetUData reach the family itself
// and then every child, depth first, in list order. Disposing a family disposes its children first,
// from the head.
// Walking the children: APTR state = list->mlh_Head; while (Object* c = NextObject(&state)) ...
// with list from MUIA_Family_List.
#pragma once

#include "platform/mui/notify.h"

constexpr const char* MUIC_Family = "Family.mui";

constexpr ULONG MUIM_Family_AddHead = 0x8042E200;   // {obj}
constexpr ULONG MUIM_Family_AddTail = 0x8042D752;   // {obj}
constexpr ULONG MUIM_Family_Insert = 0x80424D34;    // {obj, pred}: after pred (NULL: at the head)
constexpr ULONG MUIM_Family_Remove = 0x8042F8A9;    // {obj}
constexpr ULONG MUIM_Family_Sort = 0x80421C49;      // {obj1, obj2, ..., NULL}: the new order
constexpr ULONG MUIM_Family_Transfer = 0x8042C14A;  // {family}: moves every child there

constexpr ULONG MUIA_Family_Child = 0x8042C696;       // I: one child per tag
constexpr ULONG MUIA_Family_List = 0x80424B9E;        // G: ObjectList* of the children
constexpr ULONG MUIA_Family_ChildCount = 0x80DF0101;  // G (ours): number of children

struct MUIP_Family_Insert {
  STACKED ULONG MethodID;
  Object* obj;
  Object* pred;
};
