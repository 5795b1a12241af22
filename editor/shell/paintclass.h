// paintclass: the image editor as one MUI object (a Group.mui). The preview host makes the class
// for its application, creates one editor with the picture and asks it for the edited picture
// with MUIM_PAINTCLASS_GETIMAGE. IDs in editor/shell/paintids.h.
//
// OM_NEW makes the editor's eleven private classes, decodes its icon strip, makes the 35
// built-in brushes, builds the whole GUI (editor/shell/mainwindow.cpp), the Symmetry Options and
// Text Creation windows, and fills the canvas with the picture as its bottom layer; it fails
// (NULL) when any of that cannot be had, with everything made so far freed again.
// Single-threaded: one editor lives in the task of its MUI application.
#pragma once

struct MUI_CustomClass;
MUI_CustomClass* makepaintclass();
void freepaintclass(MUI_CustomClass* mcc);  // after the last editor is disposed of; NULL: no-op
