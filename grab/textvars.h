// Text variables of the overlay text and the post-grab command.
//
// expandtextvars replaces, one after the other and each over the whole text so far: "\n" (a
// backslash and n) by a line feed, %v the version text, %fp the drawer joined with the file
// name, %f the file name, %p the drawer, %rw %rh the saved size, %g %t the grab type names,
// %st %wt the screen and window titles, %y %m %d %H %M %S, %D (14.03.2021) and %T (09:05:30).
// A value inserted by an earlier variable is searched by the later ones (a title holding "%d"
// gets the day). The result is cut at the destination's capacity.
//
// expandcommand makes the post-grab command line for our command runner (platform/dos/dos.h)
// instead, where every inserted value must stay inside its word. It reads the template once,
// word by word by the runner's own rules, and inserts each value as finished text that no
// later variable scans: line feeds, carriage returns and NULs are dropped from it; inside a
// word the person quoted, the value is escaped by the runner's * rules (no quotes added, and
// the word is marked as text when it holds a title); a bare word that holds a variable is
// quoted as a whole (as text when it holds a title, else as a path). Titles get their date
// variables expanded before they are made safe. No value can add a word, a redirection or a
// second command. FALSE (dest empty) when the line does not fit the destination: a cut line
// could change its words.
#pragma once

#include "frame/textbuffer.h"
#include "grab/grabjob.h"
#include "grab/grabtime.h"
#include "platform/exec/types.h"

constexpr CONST_STRPTR KESTREL_VERSIONTEXT = "1.662 (14.03.21)";
constexpr size_t OVERLAYTEXTSIZE = 2500;
constexpr size_t COMMANDTEXTSIZE = 2024;

textbuffer* expandtextvars(textbuffer* dest, CONST_STRPTR texttemplate, const grabjob* job, CONST_STRPTR drawer,
                           CONST_STRPTR filename, const grabtimes* t, LONG width, LONG height);

BOOL expandcommand(textbuffer* dest, CONST_STRPTR commandtemplate, const grabjob* job, CONST_STRPTR drawer,
                   CONST_STRPTR filename, const grabtimes* t, LONG width, LONG height);
