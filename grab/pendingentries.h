// TRANSITIONAL: the save step, the countdown and the result window are built beside the grab
// modes and arrive in the module separately. Until then the modes reach them through weak
// references: where one is not linked in, the grab says so and ends with an error instead of
// calling nothing. This header goes once all three are part of the module.
#pragma once

#include "grab/countdown.h"
#include "grab/infowindow.h"
#include "grab/savegrab.h"

LONG savegrab(CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabjob* job, APTR source, LONG x, LONG y,
              LONG width, LONG height, STRPTR outpath, BOOL alphavalid, BOOL sourceispixels) __attribute__((weak));
LONG countdown(statuschannel* statusport, const grabjob* job) __attribute__((weak));
LONG infowindow(CONST_STRPTR title, CONST_STRPTR message, LONG kind, const grabjob* job) __attribute__((weak));

// The entries as the modes call them: a missing one is a debug line and its failure result.
LONG callsavegrab(CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabjob* job, APTR source, LONG x, LONG y,
                  LONG width, LONG height, STRPTR outpath, BOOL alphavalid, BOOL sourceispixels);
LONG callcountdown(statuschannel* statusport, const grabjob* job);
LONG callinfowindow(CONST_STRPTR title, CONST_STRPTR message, LONG kind, const grabjob* job);
