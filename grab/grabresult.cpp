// The grab results and their reports.
#include "grab/grabresult.h"

namespace {

// Maps a grab's result code to its report through a constant table; withpath is TRUE in just the
// rows whose text holds a %s, and a new row must keep the two in step.
const grabresultinfo results[] = {
    {GRABRESULT_SAVED, 133, "Image saved as\n\033b%s\033n\n", GRABREPORT_SUCCESS, TRUE},
    {GRABRESULT_NOTSAVED, 134, "Image \033b%s\033n\ncould not be saved!", GRABREPORT_ERROR, TRUE},
    {GRABRESULT_NOGFXMEM, 135, "Out of GFX Memory!", GRABREPORT_ERROR, FALSE},
    {GRABRESULT_WINDOWGONE, 137, "Window is gone!", GRABREPORT_ERROR, FALSE},
    {GRABRESULT_SCREENGONE, 138, "Screen is gone!", GRABREPORT_ERROR, FALSE},
    {GRABRESULT_NEEDCOMPOSITING, 139, "This mode requires Compositing to be enabled!", GRABREPORT_ERROR, FALSE},
    {GRABRESULT_NORECT, 140, "No rectangle specified!", GRABREPORT_ERROR, FALSE},
    {GRABRESULT_ABORTED, 141, "User Aborted!", GRABREPORT_DEBUG, FALSE},
};

}  // namespace

// The pointer leads into the static table, so the caller must not free it.
const grabresultinfo* grabresultentry(LONG result) {
  for (const grabresultinfo& r : results)
    if (r.result == result) return &r;
  return nullptr;
}
