// undolistclass: the canvas's undo history as a List.mui subclass.
//
// Its entries are the undorecords themselves (the canvas owns them); its active entry is the
// current position. Display: the kind's name, "*" for a record with sub-records, the
// description; an undone record is dimmed. Its context menu holds "Flush History", which sends
// MUIM_CANVAS_FLUSHUNDO {1} to the canvas.
#pragma once

#include "platform/exec/types.h"

struct MUI_CustomClass;

MUI_CustomClass* makeundolistclass();

constexpr ULONG MUIA_UNDOLIST_CANVAS = 0x800A249A;  // I
