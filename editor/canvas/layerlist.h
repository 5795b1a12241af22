// layerlistclass: the canvas's layer stack as a List.mui subclass.
//
// Its entries are the canvaslayer records themselves (construct keeps the record, destruct
// frees nothing: the canvas owns them); its active entry is the active layer. It is never put
// in a window by the canvas; its display (seven columns: visibility, name, position, size,
// opacity, lock, link; a locked layer in bold) serves a layer panel.
#pragma once

#include "platform/exec/types.h"

struct MUI_CustomClass;

MUI_CustomClass* makelayerlistclass();

constexpr ULONG MUIA_LAYERLIST_CANVAS = 0x800A149F;        // I S
constexpr ULONG MUIA_LAYERLIST_ONTEXT = 0x800A14A0;        // I: "On"
constexpr ULONG MUIA_LAYERLIST_OFFTEXT = 0x800A14A1;       // I: "Off"
constexpr ULONG MUIA_LAYERLIST_LOCKEDTEXT = 0x800A14A2;    // I: "Locked"
constexpr ULONG MUIA_LAYERLIST_UNLOCKEDTEXT = 0x800A14A3;  // I: ""
constexpr ULONG MUIA_LAYERLIST_LINKEDTEXT = 0x800A14A4;    // I: "Linked"
constexpr ULONG MUIA_LAYERLIST_UNLINKEDTEXT = 0x800A14A5;  // I: ""
constexpr int LAYERLISTTEXTSIZE = 32;
