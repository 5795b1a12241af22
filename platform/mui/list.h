// List.mui and Listview.mui: a list of entries shown in columns.
//
// A list works without being set up or shown (objects keep their entries and answer every method).
// Entries are pointers: MUIM_List_Construct {entry, pool} makes the stored entry (the default:
// ConstructHook called as (hook, pool, entry), else the entry as given; NULL leaves the entry out),
// MUIM_List_Destruct {entry, pool} frees it on removal (DestructHook, else nothing), and
// MUIM_List_Display {entry, char** columns} fills the column texts (DisplayHook called as (hook,
// columns, entry), else column 0 is the entry as text); entry NULL asks for the title row.
// The columns are as many as MUIA_List_Format has comma-separated parts (at least one), of equal
// width; a part's PREPARSE= (or P=) text, to the end of the part, is put before each of the
// column's texts when drawn, so "\er" right-aligns and "\eb" bolds the column (one line per row;
// the other words, BAR, W=, D= and the like, are kept and ignored). listrows gives the Display
// texts without it.
// MUIA_List_Active (-1 = none) notifies on every set, unchanged and clamped values included:
// MUIV_List_Active_Up at the first entry and _Down at the last stay put and still notify, with
// the resolved position as the value. InsertSingle/Insert keep the active entry where it was
// and set MUIA_List_InsertPosition to the position of the last entry inserted (-1 when none was).
// Removing the active entry makes the next one (or the new last) active, silently.
// Listview.mui is a group around a list (MUIA_Listview_List); it hands every MUIA_List_* attribute
// and MUIM_List_* method on to the list. MUIA_Listview_DoubleClick is an event (every set).
// Scroller: a Listview has a vertical Prop with arrows beside its list (MUIA_Listview_ScrollerPos:
// _Default and _Right at the right, _Left at the left; _None makes none). Its Entries, Visible and
// First follow the list's MUIA_List_Entries, _Visible and _First, set without notification; moving
// it (knob, arrows by one row, paging in the track, repeat while held) sets the list's First with
// notification. It takes room only while the entries do not all fit; otherwise the list has the
// whole width and the scroller a box of no width (not drawn, not hit). The wheel, dragging the
// scroller and its arrows set MUIA_List_First notified; keys move the active entry (First follows
// silently). A disabled Listview disables its scroller too.
//
// Input: the list of a Listview with MUIA_Listview_Input (the default) takes the user's input
// itself, through an event handler node of its own while shown (priority 0, eating what it uses);
// a disabled list or listview takes none. A left press in the list's inner box selects the row
// under it (MUIA_List_Active, notified) and makes the Listview the window's active object when it
// is in the cycle chain; a press below the last entry selects nothing. A second press on the same
// entry within the double-click interval (intuition's DoubleClick on the events' time stamps, the
// virtual clock) sets MUIA_Listview_DoubleClick TRUE; a third press starts over. With
// MUIA_Listview_MultiSelect (Default or Shifted) a Shift-click toggles the row in the selection
// (the first one keeps the entry that was active selected too) and a plain click clears the
// selection; with _Always every click toggles. MUIM_List_NextSelected reports the selection.
// While the list or its Listview is the window's active object: cursor up/down move the active
// entry by one (MUIV_List_Active_Up/Down: at either end it stays and still notifies), Page up/down
// by a page less one row, Home/End to the first/last entry, and Return double-clicks the active
// entry (a repeated Return does not). The wheel over the listview scrolls it by 3 rows (MUIA_List_First, notified; the
// active entry stays). A move by the user's hand always brings the active entry into view; a programmatic set
// of MUIA_List_Active does so with MUIA_List_AutoVisible TRUE (on the list, or on the Listview at
// creation or later). MUIA_List_First stays within the entries; MUIA_List_Visible is the number
// of whole rows shown (0 while not shown). Changing the entries ends a pending double click.
#pragma once

#include <string>
#include <vector>

#include "platform/mui/area.h"
#include "platform/mui/mui.h"

constexpr const char* MUIC_List = "List.mui";
constexpr const char* MUIC_Listview = "Listview.mui";

constexpr ULONG MUIA_List_Active = 0x8042391C;
constexpr ULONG MUIA_List_AutoVisible = 0x8042A445;
constexpr ULONG MUIA_List_ConstructHook = 0x8042894F;
constexpr ULONG MUIA_List_DestructHook = 0x804297CE;
constexpr ULONG MUIA_List_DisplayHook = 0x8042B4D5;
constexpr ULONG MUIA_List_DragSortable = 0x80426099;
constexpr ULONG MUIA_List_Entries = 0x80421654;
constexpr ULONG MUIA_List_First = 0x804238D4;
constexpr ULONG MUIA_List_Format = 0x80423C0A;
constexpr ULONG MUIA_List_InsertPosition = 0x8042D0CD;
constexpr ULONG MUIA_List_Pool = 0x80423431;
constexpr ULONG MUIA_List_Quiet = 0x8042D8C7;
constexpr ULONG MUIA_List_Title = 0x80423E66;
constexpr ULONG MUIA_List_Visible = 0x8042191F;
constexpr ULONG MUIA_List_ShowDropMarks = 0x8042C6F3;
constexpr ULONG MUIA_List_AutoLineHeight = 0x8042A308;  // I: accepted and stored (no effect here)

constexpr ULONG MUIA_Listview_DoubleClick = 0x80424635;
constexpr ULONG MUIA_Listview_DragType = 0x80425CD3;
constexpr ULONG MUIA_Listview_Input = 0x8042682D;
constexpr ULONG MUIA_Listview_List = 0x8042BCCE;
constexpr ULONG MUIA_Listview_MultiSelect = 0x80427E08;
constexpr ULONG MUIA_Listview_ScrollerPos = 0x80DF0501;  // IG (ours): where the scroller sits

constexpr ULONG MUIM_List_Clear = 0x8042AD89;         // {}
constexpr ULONG MUIM_List_Construct = 0x8042D662;     // {entry, pool}
constexpr ULONG MUIM_List_Destruct = 0x80427D51;      // {entry, pool}
constexpr ULONG MUIM_List_Display = 0x80425377;       // {entry, char** array}
constexpr ULONG MUIM_List_GetEntry = 0x804280EC;      // {pos, APTR* entry}
constexpr ULONG MUIM_List_Insert = 0x80426C87;        // {APTR* entries, count (-1: NULL-ended), pos}
constexpr ULONG MUIM_List_InsertSingle = 0x804254D5;  // {entry, pos}
constexpr ULONG MUIM_List_NextSelected = 0x80425F17;  // {LONG* pos}
constexpr ULONG MUIM_List_Redraw = 0x80427993;        // {pos}
constexpr ULONG MUIM_List_Remove = 0x8042647E;        // {pos}
constexpr ULONG MUIM_List_Select = 0x804252D8;        // {pos, seltype, LONG* state}

constexpr IPTR MUIV_List_Insert_Top = 0;
constexpr IPTR MUIV_List_Insert_Active = IPTR(-1);
constexpr IPTR MUIV_List_Insert_Sorted = IPTR(-2);
constexpr IPTR MUIV_List_Insert_Bottom = IPTR(-3);
constexpr IPTR MUIV_List_Active_Off = IPTR(-1);
constexpr IPTR MUIV_List_Active_Top = IPTR(-2);
constexpr IPTR MUIV_List_Active_Bottom = IPTR(-3);
constexpr IPTR MUIV_List_Active_Up = IPTR(-4);
constexpr IPTR MUIV_List_Active_Down = IPTR(-5);
constexpr IPTR MUIV_List_GetEntry_Active = IPTR(-1);
constexpr IPTR MUIV_List_Remove_First = 0;
constexpr IPTR MUIV_List_Remove_Active = IPTR(-1);
constexpr IPTR MUIV_List_Remove_Last = IPTR(-2);
constexpr IPTR MUIV_List_Remove_Selected = IPTR(-3);
constexpr IPTR MUIV_List_Redraw_Active = IPTR(-1);
constexpr IPTR MUIV_List_Redraw_All = IPTR(-2);
constexpr LONG MUIV_List_NextSelected_Start = -1;
constexpr LONG MUIV_List_NextSelected_End = -1;
constexpr IPTR MUIV_List_Select_Off = 0;
constexpr IPTR MUIV_List_Select_On = 1;
constexpr IPTR MUIV_List_Select_Toggle = 2;
constexpr IPTR MUIV_List_Select_Ask = 3;
constexpr IPTR MUIV_Listview_MultiSelect_None = 0;
constexpr IPTR MUIV_Listview_MultiSelect_Default = 1;
constexpr IPTR MUIV_Listview_MultiSelect_Shifted = 2;
constexpr IPTR MUIV_Listview_MultiSelect_Always = 3;
constexpr IPTR MUIV_Listview_ScrollerPos_Default = 0;  // at the right
constexpr IPTR MUIV_Listview_ScrollerPos_Left = 1;
constexpr IPTR MUIV_Listview_ScrollerPos_Right = 2;
constexpr IPTR MUIV_Listview_ScrollerPos_None = 3;

namespace platform::mui {

// The column texts of every entry through MUIM_List_Display ("a,b,c" per entry), of a list or a
// listview.
std::vector<std::string> listrows(Object* list);
// Runs the list's own key handling for imsg as though the list were the window's active object
// (for windows that pass cursor keys on to a list, as asl's requesters do). TRUE when taken.
BOOL listkey(Object* listview, const IntuiMessage* imsg);
// Makes pos active and double-clicks it (MUIA_Listview_DoubleClick TRUE on the listview, or on
// the list when it stands alone).
void doubleclick(Object* listview, LONG pos);

}  // namespace platform::mui
