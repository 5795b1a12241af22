// The editor shell, as the preview host and the tests use it. One include for the lot.
//
// Editor       paintclass (paintclass.h): makepaintclass/freepaintclass; its attributes and methods
//              (paintids.h); the instance data and the pieces that work on it (paintdata.h): the main
//              window and Brushes window (mainwindow.cpp, editorwiring.cpp), the event hook with
//              selectbrush and updatelinepattern (editorhook.cpp), brush operations (brushops.cpp),
//              the palette, brush files and canvas replies (brushpalette.cpp), hotkeys (hotkeys.cpp),
//              the Symmetry Options and Text Creation windows (symmetrywindow.cpp, textwindow.cpp).
// Preview      previewwindow (grab/preview.h, preview.cpp): the editor inside a grab.
// Brushes      newbrush/freebrush, the generated brushes, thumbnails, labels and the 35 built-ins
//              (brushes.h); brushes through the clipboard (brushclip.h).
// Gadgets      unitstringclass, numformatclass, patternlistclass, brushpreviewclass, brushentryclass
//              (gadgets.h); the builders of texts, icon buttons, sliders and fields (guibuilders.h).
// Data         the icon strip (iconstrip.h); line pattern files (linepatterns.h); the size, pattern
//              and font arithmetic (sizing.h).
#pragma once

#include "editor/shell/brushclip.h"
#include "editor/shell/brushes.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/guibuilders.h"
#include "editor/shell/iconstrip.h"
#include "editor/shell/linepatterns.h"
#include "editor/shell/paintclass.h"
#include "editor/shell/paintids.h"
#include "editor/shell/sizing.h"
