// TRANSITIONAL: see grab/pendingreport.h.
#include "grab/pendingreport.h"

#include "frame/runtime.h"
#include "grab/grabresult.h"
#include "grab/infowindow.h"

// Tries the linked-in report first, then a debug line for the debug kind, then the window. Any
// remaining kind other than success gets the error title.
void savereport(const grabjob* job, LONG kind, CONST_STRPTR text) {
  if (!text) text = "";
  if (grabreport) return grabreport(job, kind, text);
  if (kind == GRABREPORT_DEBUG) {
    debugline("CORVID: %s\n", text);
    return;
  }
  infowindow(kind == GRABREPORT_SUCCESS ? "\033o\033P[ff00a000]Success!" : "\033o\033P[ffff0000]ERROR", text, kind, job);
}
