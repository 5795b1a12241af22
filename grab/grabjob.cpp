// The grab job record and its region list.
#include "grab/grabjob.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/runtime.h"

// The + 1 in these checks is the terminating zero; raising a setting's limit means raising the
// field size too.
static_assert(sizeof(grabjob::overlaytext) >= 1998 + 1, "overlay text holds what its setting stores");
static_assert(sizeof(grabjob::script) >= 254 + 1 && sizeof(grabjob::shuttersample) >= 254 + 1);
static_assert(sizeof(grabjob::pointerdrawer) >= 253 + 1 && sizeof(grabjob::overlayfont) >= 127 + 1);
static_assert(sizeof(grabjob::watermarkfile) >= 129 + 1 && sizeof(grabjob::filename) >= 129 + 1);

void initgrabjob(grabjob* job) {
  if (!job) return;
  std::memset(job, 0, sizeof(*job));
  job->lastrectx = job->lastrecty = job->lastrectwidth = job->lastrectheight = -1;
  // Zeroed bytes are not a valid empty Exec list, so the header has to be set up after the memset.
  resetgrabregions(job);
}

void grabjobcopytext(char* field, size_t size, CONST_STRPTR text) {
  if (!field || !size) return;
  size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
  // memmove allows text to lie inside the field itself. With size 4, "abcdef" is stored as "abc".
  if (n) std::memmove(field, text, n);
  field[n] = 0;
}

// Forgets the nodes without freeing them. That suits a byte copy of a job, whose list pointers
// still refer to the original record; for a list that owns nodes, call freegrabregions first.
void resetgrabregions(grabjob* job) {
  NewMinList(&job->regions);
  job->regionminx = job->regionminy = GRABREGION_STARTMIN;
  job->regionmaxwidth = job->regionmaxheight = 0;
}

grabregion* addgrabregion(grabjob* job, LONG x, LONG y, LONG width, LONG height) {
  if (!job) return nullptr;
  job->regionminx = std::min(job->regionminx, x);
  job->regionminy = std::min(job->regionminy, y);
  // This is the widest single region, not the span of all: widths 20 and 30 give 30 wherever they
  // lie.
  job->regionmaxwidth = std::max(job->regionmaxwidth, width);
  job->regionmaxheight = std::max(job->regionmaxheight, height);
  auto* r = static_cast<grabregion*>(taskalloc(sizeof(grabregion)));
  if (!r) return nullptr;
  r->x = x;
  r->y = y;
  r->width = width;
  r->height = height;
  r->right = LONG(int64_t(x) + width);
  r->bottom = LONG(int64_t(y) + height);
  AddTailMinList(&job->regions, &r->node);
  return r;
}

// The list stays valid and empty, so a second call does nothing. The bounds keep their values.
void freegrabregions(grabjob* job) {
  if (!job) return;
  while (MinNode* n = RemHeadMinList(&job->regions)) taskfree(n);
}

BOOL grabregioncentre(const grabjob* job, LONG* cx, LONG* cy) {
  LONG x = 0, y = 0;
  BOOL found = FALSE;
  if (job) {
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    // The node whose successor is null is the list's tail marker, not a region, so the walk stops
    // before it.
    for (MinNode* n = job->regions.mlh_Head; n && n->mln_Succ; n = n->mln_Succ) {
      auto* r = reinterpret_cast<const grabregion*>(n);
      left = std::min<int64_t>(left, r->x);
      top = std::min<int64_t>(top, r->y);
      right = std::max<int64_t>(right, int64_t(r->x) + r->width);
      bottom = std::max<int64_t>(bottom, int64_t(r->y) + r->height);
    }
    if (left != INT64_MAX) {
      // Regions at x = 10 width 20 and x = 50 width 30 span 10 to 80, giving 45.
      x = LONG(left + (right - left) / 2);
      y = LONG(top + (bottom - top) / 2);
      found = TRUE;
    } else if (job->regionminx != GRABREGION_STARTMIN) {
      // The same two regions known only by their bounds give 10 + 30 / 2 = 25, an approximation.
      x = LONG(int64_t(job->regionminx) + job->regionmaxwidth / 2);
      y = LONG(int64_t(job->regionminy) + job->regionmaxheight / 2);
      found = TRUE;
    }
  }
  // Either output pointer may be null.
  if (cx) *cx = x;
  if (cy) *cy = y;
  return found;
}
