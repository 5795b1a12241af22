// The editor's icon strip: every picture of the toolbox, the brush tools and the status bar.
//
// A 1464 x 48 RGBA PNG held in the module (made from editor/shell/iconstrip.png at build time),
// decoded once per editor with the picture loader. Cell n is the 24 x 24 picture at column
// 24 x (n mod 61) and row 24 x (n div 61); the cell numbers are the editor's gadget numbers.
#pragma once

#include "platform/exec/types.h"

constexpr LONG ICONSTRIPWIDTH = 1464;
constexpr LONG ICONSTRIPHEIGHT = 48;
constexpr LONG ICONCELLSIZE = 24;
constexpr LONG ICONSTRIPCOLUMNS = 61;

extern const UBYTE iconstrippng[];
extern const ULONG iconstrippngsize;
