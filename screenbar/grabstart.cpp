/*
 * Turns an action code from the menu or a hotkey into a finished grab job and a running grab
 * process. The code picks a row of a fixed table, which sets the mode, type and names. The
 * per-type settings and the delay come from the bar's instance data. The job is that instance's
 * own, so each start writes over fields the last one left.
 */
#include "screenbar/grabstart.h"

#include "frame/catalog.h"
#include "frame/helpers.h"
#include "grab/grabprocess.h"
#include "screenbar/sbarinstance.h"
#include "screenbar/statusport.h"

namespace {

const LONG delaytable[11] = {0, 1, 2, 3, 5, 10, 15, 20, 25, 30, 60};

// One row per action code. Codes 2 and 10 differ in mode but share GRABTYPE_WINDOW, so both use
// the same per-type settings.
struct grabkind {
  WORD mode;
  WORD type;
  const char* english;
  const char* localized;
  LONG catalog;
};
// By action code 1..10.
const grabkind kinds[10] = {
    {GRABMODE_SCREEN, GRABTYPE_SCREEN, "Screen", "Screen", 39},
    {GRABMODE_WINDOWS, GRABTYPE_WINDOW, "Window", "Window", 40},
    {GRABMODE_RECTANGLE, GRABTYPE_RECTANGLE, "Rectangle", "Rectangle", 41},
    {GRABMODE_WINDOWRECT, GRABTYPE_WINDOWRECTANGLE, "WindowRectangle", "WindowRectangle", 42},
    {GRABMODE_FREEHAND, GRABTYPE_FREEHAND, "Freehand", "Freehand", 43},
    {GRABMODE_ELLIPSE, GRABTYPE_ELLIPSE, "Ellipse", "Ellipse", 44},
    {GRABMODE_POLYGON, GRABTYPE_POLYLINE, "PolyLine", "PolyLine", 45},
    {GRABMODE_REGRAB, GRABTYPE_REGRAB, "Rectangle", "Rectangle", 41},
    {GRABMODE_SCREEN, GRABTYPE_SCREEN, "Screen", "Screen", 39},
    {GRABMODE_THISWINDOW, GRABTYPE_WINDOW, "Window", "Window", 40},
};

}  // namespace

// Index 7 gives 20 seconds; index 12 is clamped to 10 and gives 60.
LONG delayseconds(LONG index) { return delaytable[index < 0 ? 0 : index > 10 ? 10 : index]; }

// Returns 0 on every path, so the result does not tell whether a process was started.
LONG startgrab(Object* obj, sbarinstance* data, LONG code, APTR target, IPTR value) {
  (void)obj;
  if (code < 1 || code > 10) return 0;
  grabjob& job = data->job;
  job.delay = delayseconds(data->delayindex);
  const grabkind& k = kinds[code - 1];
  job.grabmode = k.mode;
  job.grabtype = k.type;
  // Codes 9 and 10 carry their Screen or Window address in value, so the caller's target is
  // dropped.
  if (code == 9 || code == 10) target = reinterpret_cast<APTR>(value);
  grabjobcopytext(job.typename_, k.english);
  CONST_STRPTR local = getcatstr(k.localized, k.catalog);
  grabjobcopytext(job.localtypename, local);
  const grabtyperecord& r = data->types[k.type];
  job.fillbackground = r.fillbackground;
  job.fillcolour = r.fillcolour;
  job.activatewindow = r.activatewindow;
  if (job.shuttersound) {
    // In the sample's name %t becomes the localized type name and %g the English one.
    textbuf<511> path;
    strreplace(&path, data->shuttersample, "%t", local);
    strreplace(&path, path.text, "%g", k.english);
    textbuf<254> cut;
    textcopy(&cut, path.text);
    grabjobcopytext(job.shuttersample, cut.text);
  } else {
    job.shuttersample[0] = 0;
  }
  // The titles are cleared so that those of an earlier grab do not stay in the reused job.
  job.screentitle[0] = 0;
  job.windowtitle[0] = 0;
  Process* started = nullptr;
  startgrabprocess(target, data->savedrawer, data->procname, &job, data->channel, &started);
  keepgrabprocess(data, started);
  return 0;
}

IPTR attrvalue(Object* obj, ULONG attr) {
  IPTR v = 0;
  if (!obj || !GetAttr(attr, obj, &v)) return 0;
  return v;
}
