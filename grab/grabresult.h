// How a grab ended: the one integer every grab mode and the save step return, and what the
// grab process shows for it (grabprocess, grab/grabprocess.h).
//
// grabresultentry gives a result's catalog number, built-in text and report kind; NULL for
// GRABRESULT_NONE and every value that is not in the table (those are reported as nothing).
// The SAVED and NOTSAVED texts take the output path as their one %s.
#pragma once

#include "platform/exec/types.h"

enum : LONG {
  GRABRESULT_NONE = 0,              // cancelled, or already reported
  GRABRESULT_SAVED = 1,
  GRABRESULT_NOTSAVED = 2,          // writing the file failed (encoder time-out)
  GRABRESULT_NOGFXMEM = 4,          // a picture, bitmap or buffer could not be had
  GRABRESULT_WINDOWGONE = 6,        // the window closed before the grab
  GRABRESULT_SCREENGONE = 8,        // the screen closed before the grab
  GRABRESULT_NEEDCOMPOSITING = 10,  // the mode needs a compositing screen
  GRABRESULT_NORECT = 12,           // re-grab without a stored rectangle
  GRABRESULT_ABORTED = 20,          // countdown aborted, drawer refused, preview cancelled
};

// Report kinds (grabreport).
enum : LONG {
  GRABREPORT_SUCCESS = 0,
  GRABREPORT_ERROR = 1,
  GRABREPORT_DEBUG = 2,
};

struct grabresultinfo {
  LONG result;
  LONG catalog;         // the text's catalog number
  CONST_STRPTR text;    // built-in English text
  LONG kind;            // GRABREPORT_*
  BOOL withpath;        // the text takes the output path
};

const grabresultinfo* grabresultentry(LONG result);
