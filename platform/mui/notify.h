// Notify.mui: the root of every MUI class. It holds an object's notifications, its user data and
// its links to parent, window and application.
//
// MUIM_Notify(attr, value, dest, n, method, args...) installs a notification: when a set of attr
// reaches Notify's OM_SET (the object's classes passed the tag on to their superclass) with that
// value, or with any value for MUIV_EveryTime, the method with its n-1 arguments is sent to dest.
// dest is an object or one of MUIV_Notify_Self/_Window/_Application/_Parent, resolved when the
// notification fires (a destination that does not exist then is skipped). MUIV_TriggerValue in the
// arguments becomes the new value, MUIV_NotTriggerValue its boolean negation (0 -> TRUE, else FALSE).
//
// Delivery is synchronous and depth-first: a notification runs inside the SetAttrs that caused it,
// and the sets its action makes deliver their own notifications before it returns. Notifications
// of one object run in the order they were installed; the tags of one set are handled in tag order,
// each with its own notifications. MUIA_NoNotify TRUE anywhere in a set's tag list silences the
// whole set (and only that set). Notify itself filters nothing: classes that want change-only
// attributes drop the unchanged tags before they pass the set on (see muiclass.h).
// Installing or killing notifications during a delivery is safe: new ones first fire on the next
// set, killed ones never fire again. An object disposed by one of its own notifications stops
// delivering at once.
// Values compare as pointer-sized words, and a 32-bit value matches whether it was passed signed or
// unsigned (-1 and 0xFFFFFFFF are the same trigger).
#pragma once

#include "platform/intuition/boopsi.h"

constexpr const char* MUIC_Notify = "Notify.mui";

// ---- methods -----------------------------------------------------------------------------------
constexpr ULONG MUIM_CallHook = 0x8042B96B;      // {hook, args...}: CallHookPkt(hook, obj, &args[0])
constexpr ULONG MUIM_FindUData = 0x8042C196;     // {udata}: the first object with that user data
constexpr ULONG MUIM_GetUData = 0x8042ED0C;      // {udata, attr, storage}: GetAttr on that object
constexpr ULONG MUIM_KillNotify = 0x8042D240;    // {attr}: removes every notification on attr
constexpr ULONG MUIM_KillNotifyObj = 0x8042B145; // {attr, dest}: only those aimed at dest
constexpr ULONG MUIM_MultiSet = 0x8042D356;      // {attr, value, obj1, ..., NULL}: not on self
constexpr ULONG MUIM_NoNotifySet = 0x8042216F;   // {attr, value}: set without notifications
constexpr ULONG MUIM_Notify = 0x8042C9CB;        // {attr, value, dest, n, method, args...}
constexpr ULONG MUIM_Set = 0x8042549A;           // {attr, value}
constexpr ULONG MUIM_SetUData = 0x8042C920;      // {udata, attr, value}: every match (children too)
constexpr ULONG MUIM_SetUDataOnce = 0x8042CA19;  // {udata, attr, value}: the first match only
constexpr ULONG MUIM_Export = 0x80420F1C;        // {dataspace}: answers 0 here
constexpr ULONG MUIM_Import = 0x8042D012;        // {dataspace}: answers 0 here
// Ours: a family links a child to its parent (and through it to window and application).
constexpr ULONG MUIM_ConnectParent = 0x80DF0001;     // {parent}
constexpr ULONG MUIM_DisconnectParent = 0x80DF0002;  // {}

struct MUIP_Notify {
  STACKED ULONG MethodID;
  STACKED ULONG TrigAttr;
  IPTR TrigVal;
  APTR DestObj;
  STACKED ULONG FollowParams;
  // followed by FollowParams words: the method and its arguments
};
struct MUIP_Set {
  STACKED ULONG MethodID;
  STACKED ULONG Attr;
  IPTR Val;
};
struct MUIP_SetUData {
  STACKED ULONG MethodID;
  IPTR udata;
  STACKED ULONG attr;
  IPTR val;
};
struct MUIP_CallHook {
  STACKED ULONG MethodID;
  Hook* hook;
  // followed by the argument words
};

// ---- attributes --------------------------------------------------------------------------------
constexpr ULONG MUIA_ApplicationObject = 0x8042D3EE;  // G: the object's application or NULL
constexpr ULONG MUIA_HelpNode = 0x80420B85;           // ISG: a text pointer, stored
constexpr ULONG MUIA_NoNotify = 0x804237F9;           // S: TRUE silences the set it is in
constexpr ULONG MUIA_ObjectID = 0x8042D76E;           // ISG: a free ULONG (settings persistence)
constexpr ULONG MUIA_Parent = 0x8042E35F;             // G: the family object holding this one
constexpr ULONG MUIA_UserData = 0x80420313;           // ISG: a free word
constexpr ULONG MUIA_WindowObject = 0x8042669E;       // G: the object's window object or NULL
constexpr ULONG MUIA_Version = 0x80422301;            // G: the library version of this MUI
constexpr ULONG MUIA_Revision = 0x80427EAA;           // G: its revision

// ---- special values ----------------------------------------------------------------------------
constexpr IPTR MUIV_EveryTime = 0x49893131;
constexpr IPTR MUIV_TriggerValue = 0x49893131;
constexpr IPTR MUIV_NotTriggerValue = 0x49893133;

constexpr IPTR MUIV_Notify_Self = 1;
constexpr IPTR MUIV_Notify_Window = 2;
constexpr IPTR MUIV_Notify_Application = 3;
constexpr IPTR MUIV_Notify_Parent = 4;

// Notifications hold at most this many words after the method count.
constexpr ULONG MUI_MaxNotifyParams = 64;

// ---- accessors ---------------------------------------------------------------------------------
// The links of a Notify object; NULL for a NULL object or one that is no Notify object.
Object* _app(Object* obj);
Object* _win(Object* obj);
Object* _parent(Object* obj);
