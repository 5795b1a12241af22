// The save step, the countdown and the result window as the grab tests see them: recorders.
#include <cstring>

#include "frame/runtime.h"
#include "grabfixture.h"

namespace grabtest {

// Stands in for the last steps of a grab, noting what they were given in one shared record and
// returning what the test has set there. Grab processes write the record while the test reads it,
// so its lock guards the lists and settings.
doubles& recorded() {
  static doubles d;
  return d;
}

}  // namespace grabtest

using grabtest::recorded;

LONG savegrab(CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabjob* job, APTR source, LONG x, LONG y,
              LONG width, LONG height, STRPTR outpath, BOOL alphavalid, BOOL sourceispixels) {
  grabtest::savedgrab s{x, y, width, height, alphavalid, sourceispixels, {}, *job, {}};
  s.pixels.resize(size_t(width) * size_t(height));
  // A pixel buffer passes to this function, which frees it after copying; a RastPort is read and
  // stays the caller's.
  if (sourceispixels) {
    std::memcpy(s.pixels.data(), source, s.pixels.size() * 4);
    taskfree(source);
  } else {
    ReadPixelArray(s.pixels.data(), 0, 0, width * 4, static_cast<RastPort*>(source), x, y, width, height, RECTFMT_ARGB);
  }
  if (!alphavalid)
    for (ULONG& p : s.pixels) p |= 0xFF000000u;
  // The job's copy still points at the grab's own region nodes, so their numbers are taken now.
  for (MinNode* n = job->regions.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
    auto* r = reinterpret_cast<const grabregion*>(n);
    s.regions.insert(s.regions.end(), {r->x, r->y, r->width, r->height});
  }
  std::strcpy(outpath, "RAM:Grab.png");
  std::lock_guard<std::mutex> l(recorded().lock);
  recorded().saves.push_back(std::move(s));
  return recorded().saveresult;
}

LONG countdown(statuschannel* statusport, const grabjob* job) {
  std::function<LONG(const grabjob*)> fn;
  {
    std::lock_guard<std::mutex> l(recorded().lock);
    recorded().countdowns++;
    // Copied under the lock but called outside it: the function may wait for the test, which needs
    // the same lock.
    fn = recorded().countdown;
  }
  return fn ? fn(job) : COUNTDOWN_GRAB;
}

LONG infowindow(CONST_STRPTR title, CONST_STRPTR message, LONG kind, const grabjob* job) {
  std::lock_guard<std::mutex> l(recorded().lock);
  recorded().reports.push_back({title ? title : "", message ? message : "", kind});
  return 0;
}
