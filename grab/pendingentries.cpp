// TRANSITIONAL: see grab/pendingentries.h.
#include "grab/pendingentries.h"

#include "frame/runtime.h"
#include "grab/grabresult.h"

// A weak function that is not linked in has a null address, which is what the test checks. On the
// fallback path a pixel source is freed here, so the caller must not use it afterwards; any other
// source stays the caller's.
LONG callsavegrab(CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabjob* job, APTR source, LONG x, LONG y,
                  LONG width, LONG height, STRPTR outpath, BOOL alphavalid, BOOL sourceispixels) {
  if (savegrab)
    return savegrab(drawer, filetemplate, job, source, x, y, width, height, outpath, alphavalid, sourceispixels);
  debugline("CORVID: the save step is not part of this build\n");
  if (sourceispixels) taskfree(source);
  return GRABRESULT_NOGFXMEM;
}

LONG callcountdown(statuschannel* statusport, const grabjob* job) {
  if (countdown) return countdown(statusport, job);
  return COUNTDOWN_GRAB;  // no delay and no shutter: the grab goes on at once
}

// The fallback prints only the message; title and kind are dropped, and the result is 0.
LONG callinfowindow(CONST_STRPTR title, CONST_STRPTR message, LONG kind, const grabjob* job) {
  if (infowindow) return infowindow(title, message, kind, job);
  debugline("CORVID: %s\n", message ? message : "");
  return 0;
}
