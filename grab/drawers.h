// The save drawer: made sure of before anything is read or written.
//
// ensuredrawer: an empty drawer text is a refusal; a drawer that exists is taken; otherwise a
// requester asks whether to create it ("_Create" / "_Abort"). A drawer that cannot be created is
// reported at once through the grab's error report and ends the save (never late, in the writer).
//
// makedrawerpath creates every missing level of a path ("RAM:a/b/c": RAM:a, RAM:a/b, RAM:a/b/c),
// levels that exist being passed over; at most 24 levels below the volume, and the whole path
// within 1023 characters. FALSE (nothing created) for a deeper or longer path, and FALSE when the
// last level does not exist afterwards.
//
// muisafetext copies a text for insertion into a MUI text (a path, a drawer name): the escape
// character, which would start a text escape, becomes "?".
#pragma once

#include <string>

#include "grab/grabjob.h"
#include "platform/exec/types.h"

constexpr LONG DRAWERMAXLEVELS = 24;

enum : LONG { DRAWER_READY = 0, DRAWER_REFUSED = 1, DRAWER_FAILED = 2 };

LONG ensuredrawer(const grabjob* job, CONST_STRPTR drawer);
BOOL makedrawerpath(CONST_STRPTR path);
std::string muisafetext(CONST_STRPTR text);
