/*
 * Puts a small header in front of each rtalloc and poolalloc block, so that freeing needs the
 * address alone. Tracked blocks form a ring in the global block, changed under memlock and emptied
 * by rtfreeall when the opening ends.
 */
#include "frame/runtime.h"

#include "frame/context.h"
#include "frame/errorcode.h"
#include "frame/globalblock.h"
#include "platform/exec/exec.h"

namespace {

constexpr size_t TRACKMAGIC = 0x54524B44;  // "TRKD"
constexpr size_t MAXBLOCK = 0x7FFFFFFF;

[[noreturn]] void nomemory() { raisecode(errorcode("MEM")); }

// poolalloc's header: where the block came from and how big it is.
struct poolheader {
  APTR pool;
  IPTR size;
};
// Keeps the address behind the header as well aligned as the header itself, up to 16 bytes.
static_assert(sizeof(poolheader) % 16 == 0);

}  // namespace

APTR rtalloc(size_t size) {
  // The header size is subtracted from the limit, not added to size, so a huge size cannot wrap
  // around.
  if (size == 0 || size > MAXBLOCK - sizeof(trackedblock)) nomemory();
  auto* h = static_cast<trackedblock*>(AllocVec(ULONG(size + sizeof(trackedblock)), MEMF_PUBLIC | MEMF_CLEAR));
  if (!h) nomemory();
  h->owner = currentglobal();
  h->magic = TRACKMAGIC;
  if (globalblock* g = h->owner) {
    std::lock_guard lock(g->memlock);
    // Linked in before the sentinel, at the tail; the ring needs no case for an empty list.
    h->next = &g->tracked;
    h->prev = g->tracked.prev;
    g->tracked.prev->next = h;
    g->tracked.prev = h;
    g->trackedcount++;
  } else {
    h->next = h->prev = h;  // outside any opening: untracked
  }
  return h + 1;
}

void rtfree(APTR p) {
  if (!p) return;
  auto* h = static_cast<trackedblock*>(p) - 1;
  if (h->magic != TRACKMAGIC) return;  // not one of ours (or freed twice): leave it alone
  // The owner comes from the header, so a block may be freed while another context is current.
  if (globalblock* g = h->owner) {
    std::lock_guard lock(g->memlock);
    h->prev->next = h->next;
    h->next->prev = h->prev;
    g->trackedcount--;
  }
  h->magic = 0;
  FreeVec(h);
}

void rtinittracked(globalblock* g) {
  g->tracked.next = g->tracked.prev = &g->tracked;
  g->tracked.owner = g;
  g->tracked.magic = 0;
}

void rtfreeall(globalblock* g) {
  std::lock_guard lock(g->memlock);
  trackedblock* h = g->tracked.next;
  while (h != &g->tracked) {
    // Read before FreeVec, as the link lies in the freed block.
    trackedblock* next = h->next;
    h->magic = 0;
    FreeVec(h);
    h = next;
  }
  g->tracked.next = g->tracked.prev = &g->tracked;
  g->trackedcount = 0;
}

APTR taskalloc(size_t size) {
  globalblock* g = currentglobal();
  if (!g || !g->pool || size == 0 || size > MAXBLOCK) return nullptr;
  return AllocVecPooled(g->pool, ULONG(size));  // the pool locks itself and clears
}

void taskfree(APTR p) {
  globalblock* g = currentglobal();
  // The pool is that of the current context, so the same opening must be current as at taskalloc.
  if (p && g && g->pool) FreeVecPooled(g->pool, p);
}

APTR poolalloc(APTR pool, LONG size) {
  if (size <= 0 || size_t(size) > MAXBLOCK - sizeof(poolheader)) nomemory();
  ULONG total = ULONG(size_t(size) + sizeof(poolheader));
  auto* h = static_cast<poolheader*>(pool ? AllocPooled(pool, total) : AllocVec(total, MEMF_PUBLIC));
  if (!h) nomemory();
  // poolfree picks FreePooled or FreeVec by this field and adds the header size back to size.
  h->pool = pool;
  h->size = IPTR(size);
  return h + 1;
}

void poolfree(APTR p) {
  if (!p) return;
  auto* h = static_cast<poolheader*>(p) - 1;
  if (h->pool)
    FreePooled(h->pool, h, ULONG(h->size + sizeof(poolheader)));
  else
    FreeVec(h);
}
