/*
 * Ties the life of an opening to its processes by counting holds. The starter takes the hold and
 * the new process releases it, so the block exists before the process first runs.
 */
#include "frame/process.h"

#include "frame/context.h"
#include "platform/utility/utility.h"

namespace {

struct startrecord {
  globalblock* g;
  processbody body;
  APTR data;
};

LONG processentry(APTR arg1, APTR) {
  auto* rec = static_cast<startrecord*>(arg1);
  // Copied to the stack so the record can go at once, whatever the body does.
  startrecord start = *rec;
  FreeVec(rec);
  LONG result = guarded(start.g, LONG(-1), [&] { return start.body(start.data); });
  globalrelease(start.g);
  return result;
}

}  // namespace

BOOL globalhold(globalblock* g) {
  if (!g) return FALSE;
  // Forbid keeps a close from slipping in between the test and the count.
  Forbid();
  BOOL ok = !g->closed;
  if (ok) g->holds++;
  Permit();
  return ok;
}

void globalrelease(globalblock* g) {
  if (!g) return;
  Forbid();
  if (--g->holds == 0 && g->closed) endopening(g->base);
  Permit();
}

BOOL globalclose(globalblock* g) {
  g->closed = true;
  return g->holds > 0;
}

Process* startopeningprocess(processbody body, APTR data, const TagItem* tags) {
  globalblock* g = currentglobal();
  if (!body || !globalhold(g)) return nullptr;
  auto* rec = static_cast<startrecord*>(AllocVec(sizeof(startrecord), MEMF_PUBLIC | MEMF_CLEAR));
  if (!rec) {
    globalrelease(g);
    return nullptr;
  }
  *rec = {g, body, data};
  const TagItem all[] = {
      {NP_Entry, IPTR(&processentry)},
      {NP_Arg1, IPTR(rec)},
      tags ? TagItem{TAG_MORE, IPTR(tags)} : TagItem{TAG_DONE, 0},
  };
  Process* p = CreateNewProc(all);
  if (!p) {
    // No process exists to free the record or release the hold, so both happen here.
    FreeVec(rec);
    globalrelease(g);
  }
  return p;
}
