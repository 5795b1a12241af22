// The result notification window, as the grab process's report calls it (the window itself
// lives beside it).
//
// infowindow shows title and message (texts with MUI text escapes, already formatted) in a small
// window that closes by itself after the job's notification time; kind 0 is a success, any other
// an error (the job's "errors only" setting may hide a success). job may be NULL. Returns 0.
#pragma once

#include "grab/grabjob.h"

LONG infowindow(CONST_STRPTR title, CONST_STRPTR message, LONG kind, const grabjob* job);
