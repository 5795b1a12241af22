// Group.mui and Rectangle.mui: layout of children, and empty spaces and bars.
//
// A group owns its children (MUIA_Group_Child; a NULL child is skipped and the group still made)
// and lays them out on a grid: vertical (the default) is one column, MUIA_Group_Horiz one row,
// MUIA_Group_Columns n / MUIA_Group_Rows n fill n columns / rows row by row. The layout is
// deterministic:
//   - a column's (row's) minimum, maximum and default are the largest of its children's, its
//     weight the largest horizontal (vertical) weight; SameSize/SameWidth/SameHeight give every
//     column (row) the largest minimum and default;
//   - the group's minimum is the sum of the minima plus the spacing (default 4 between cells,
//     MUIA_Group_Spacing/HorizSpacing/VertSpacing), its maximum the sum of the maxima, its default
//     the sum of the defaults; then the frame is added;
//   - the inner box is shared out by weight: each cell gets space * weight / (sum of weights),
//     the rounding remainder going left to right; cells that would leave their minimum or maximum
//     are fixed there and the rest is shared again; weight 0 cells keep their default;
//   - a child smaller than its cell (its maximum) is centred in it;
//   - a Prop in its window's border (classes.h) takes no cell: the window places it.
// Page mode: every child is a page laid out to the whole inner box; the sizes are the largest of
// the pages'; all pages are set up, only MUIA_Group_ActivePage (change-only, clamped to the pages)
// is shown; a switch hides the old page and shows and draws the new one.
// Adding or removing children of a group in an open window relays the window out at once, or at
// MUIM_Group_ExitChange when inside InitChange/ExitChange.
// MUIA_Disabled on a group (at creation or set later) is set on each of its children, and so on
// down: a disabled group's gadgets draw greyed and ignore input; enabling it enables them all.
#pragma once

#include "platform/mui/area.h"

constexpr const char* MUIC_Group = "Group.mui";
constexpr const char* MUIC_Rectangle = "Rectangle.mui";

constexpr ULONG MUIA_Group_ActivePage = 0x80424199;   // ISG: change-only
constexpr ULONG MUIA_Group_Child = 0x804226E6;        // I
constexpr ULONG MUIA_Group_ChildList = 0x80424748;    // G: the ObjectList* of the children
constexpr ULONG MUIA_Group_Columns = 0x8042F416;      // IS
constexpr ULONG MUIA_Group_Horiz = 0x8042536B;        // I
constexpr ULONG MUIA_Group_HorizSpacing = 0x8042C651; // IS
constexpr ULONG MUIA_Group_PageMode = 0x80421A5F;     // I
constexpr ULONG MUIA_Group_Rows = 0x8042B68F;         // IS
constexpr ULONG MUIA_Group_SameHeight = 0x8042037E;   // I
constexpr ULONG MUIA_Group_SameSize = 0x80420860;     // I
constexpr ULONG MUIA_Group_SameWidth = 0x8042B3EC;    // I
constexpr ULONG MUIA_Group_Spacing = 0x8042866D;      // IS
constexpr ULONG MUIA_Group_VertSpacing = 0x8042E1BF;  // IS

constexpr IPTR MUIV_Group_ActivePage_First = 0;
constexpr IPTR MUIV_Group_ActivePage_Last = IPTR(-1);
constexpr IPTR MUIV_Group_ActivePage_Prev = IPTR(-2);
constexpr IPTR MUIV_Group_ActivePage_Next = IPTR(-3);
constexpr IPTR MUIV_Group_ActivePage_Advance = IPTR(-4);

constexpr ULONG MUIM_Group_InitChange = 0x80420887;  // {}
constexpr ULONG MUIM_Group_ExitChange = 0x8042D1CC;  // {}

constexpr ULONG MUIA_Rectangle_BarTitle = 0x80426689;  // I: a text drawn in a horizontal bar
constexpr ULONG MUIA_Rectangle_HBar = 0x8042C943;      // I: a horizontal line in the middle
constexpr ULONG MUIA_Rectangle_VBar = 0x80422204;      // I: a vertical line in the middle
constexpr ULONG MUIA_Rectangle_Shade = 0x80429E96;     // I: brightness offset of the bar (stored)

constexpr LONG MUI_DEFAULT_SPACING = 4;
