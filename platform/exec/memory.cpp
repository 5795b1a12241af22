// System memory and pools. Every block carries a header with its size (allocsize) and, for
// pooled blocks, the links of its pool's list, so DeletePool frees what is left.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/exec/exec.h"
#include "platform/exec/faults.h"

namespace {

constexpr ULONG MAGIC_LIVE = 0x4B4D454D;  // "KMEM"
constexpr ULONG MAGIC_DEAD = 0x44454144;
constexpr ULONG MAXSIZE = 0x7FFFFFFF;

// The alignment makes the header a multiple of 16 bytes, so the memory behind it stays aligned
// too. With 8-byte pointers it takes 32 bytes: a request for 100 allocates 132 and returns the
// address 32 bytes in.
struct alignas(16) blockheader {
  blockheader* next;
  blockheader* prev;
  void* pool;
  ULONG size;
  ULONG magic;
};

struct pool {
  std::mutex lock;
  ULONG flags;
  ULONG puddle;
  ULONG thresh;
  // The head is a sentinel that points at itself while the pool is empty, so unlinking never meets
  // a NULL neighbour.
  blockheader head;  // circular list of blocks
};

std::atomic<uint64_t> liveblocks{0};

void* rawalloc(ULONG size, ULONG flags, void* owner) {
  if (size == 0 || size > MAXSIZE) return nullptr;
  size_t total = sizeof(blockheader) + size_t(size);
  auto* h = static_cast<blockheader*>((flags & MEMF_CLEAR) ? std::calloc(1, total) : std::malloc(total));
  if (!h) return nullptr;
  h->next = h->prev = nullptr;
  h->pool = owner;
  h->size = size;
  h->magic = MAGIC_LIVE;
  ++liveblocks;
  return h + 1;
}

// Reads the bytes in front of the address, so memory must be NULL or a pointer that rawalloc
// handed out, not one into the middle of a block.
blockheader* headerof(const void* memory) {
  if (!memory) return nullptr;
  auto* h = const_cast<blockheader*>(static_cast<const blockheader*>(memory) - 1);
  return h->magic == MAGIC_LIVE ? h : nullptr;
}

void rawfree(blockheader* h) {
  --liveblocks;
  h->magic = MAGIC_DEAD;
  std::free(h);
}

}  // namespace

APTR AllocMem(ULONG size, ULONG flags) {
  if (platform::faultpoint("AllocMem")) return nullptr;
  return rawalloc(size, flags, nullptr);
}

void FreeMem(APTR memory, ULONG) {
  // The size argument is ignored, as the header holds it. Pooled blocks are left alone: they are
  // still linked in their pool, and DeletePool would walk into freed memory.
  if (blockheader* h = headerof(memory); h && !h->pool) rawfree(h);
}

APTR AllocVec(ULONG size, ULONG flags) {
  if (platform::faultpoint("AllocVec")) return nullptr;
  return rawalloc(size, flags, nullptr);
}

void FreeVec(APTR memory) { FreeMem(memory, 0); }

uint64_t platform::livememoryblocks() { return liveblocks.load(); }

ULONG platform::allocsize(CONST_APTR memory) {
  blockheader* h = headerof(memory);
  return h ? h->size : 0;
}

APTR CreatePool(ULONG flags, ULONG puddleSize, ULONG threshSize) {
  if (platform::faultpoint("CreatePool")) return nullptr;
  if (puddleSize == 0 || threshSize > puddleSize) return nullptr;
  auto* p = new (std::nothrow) pool;
  if (!p) return nullptr;
  p->flags = flags;
  p->puddle = puddleSize;
  p->thresh = threshSize;
  p->head.next = p->head.prev = &p->head;
  return p;
}

// Does not take the pool's lock, which is destroyed with it, so other threads must have finished
// with the pool.
void DeletePool(APTR poolp) {
  auto* p = static_cast<pool*>(poolp);
  if (!p) return;
  for (blockheader* h = p->head.next; h != &p->head;) {
    // Read before rawfree, since the link lies in the block being freed.
    blockheader* next = h->next;
    rawfree(h);
    h = next;
  }
  delete p;
}

APTR AllocPooled(APTR poolp, ULONG size) {
  auto* p = static_cast<pool*>(poolp);
  if (!p || platform::faultpoint("AllocPooled")) return nullptr;
  void* m = rawalloc(size, p->flags, p);
  if (!m) return nullptr;
  blockheader* h = static_cast<blockheader*>(m) - 1;
  // Only the linking needs the lock; the allocation is done before it is taken.
  std::lock_guard<std::mutex> g(p->lock);
  h->next = p->head.next;
  h->prev = &p->head;
  p->head.next->prev = h;
  p->head.next = h;
  return m;
}

void FreePooled(APTR poolp, APTR memory, ULONG) {
  auto* p = static_cast<pool*>(poolp);
  blockheader* h = headerof(memory);
  if (!p || !h || h->pool != p) return;  // not this pool's block: leave it alone
  {
    std::lock_guard<std::mutex> g(p->lock);
    h->prev->next = h->next;
    h->next->prev = h->prev;
  }
  rawfree(h);
}

// Counted at the "AllocPooled" fault point, having none of its own.
APTR AllocVecPooled(APTR poolp, ULONG size) { return AllocPooled(poolp, size); }
void FreeVecPooled(APTR poolp, APTR memory) { FreePooled(poolp, memory, 0); }
