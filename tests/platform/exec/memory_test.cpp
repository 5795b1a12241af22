// Memory, pools, lists and the fault points of exec's resource calls.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/platformtest.h"

namespace {

class memory : public platformtest {};

// The recorded size is the one asked for, not a rounded one: 20 stays 20. The cleared check is
// folded into one flag, so a bad block of 1 MiB gives a single failure instead of a million.
TEST_F(memory, AllocVecRecordsItsSize) {
  const ULONG sizes[] = {1, 20, 40, 2072, 4096, 1u << 20};
  for (ULONG size : sizes) {
    auto* p = static_cast<UBYTE*>(AllocVec(size, MEMF_PUBLIC | MEMF_CLEAR));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(platform::allocsize(p), size);
    bool clear = true;
    for (ULONG i = 0; i < size; i++) clear = clear && p[i] == 0;
    EXPECT_TRUE(clear) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    FreeVec(p);
  }
  EXPECT_EQ(platform::allocsize(nullptr), 0u);
}

TEST_F(memory, BadSizesFail) {
  // Zero and sizes with the top bit set are refused. Near 0xFFFFFFFF, adding even a small header
  // in 32 bits would wrap to a tiny block.
  const ULONG sizes[] = {0, 0x80000000u, 0xFFFFFFFFu};
  for (ULONG size : sizes) {
    EXPECT_EQ(AllocVec(size, MEMF_ANY), nullptr) << size;
    EXPECT_EQ(AllocMem(size, MEMF_CLEAR), nullptr) << size;
  }
  FreeVec(nullptr);
  FreeMem(nullptr, 10);
}

TEST_F(memory, PoolsFreeEverythingAtDelete) {
  EXPECT_EQ(CreatePool(MEMF_ANY, 0, 0), nullptr);
  EXPECT_EQ(CreatePool(MEMF_ANY, 256, 512), nullptr) << "threshold above the puddle";
  APTR pool = CreatePool(MEMF_PUBLIC | MEMF_CLEAR, 4096, 256);
  ASSERT_NE(pool, nullptr);
  std::vector<UBYTE*> blocks;
  // The sizes run 1, 4, 13, 40, 121, 364, 1093, 3280, 9841, so they fall below the threshold of
  // 256, between it and the puddle size of 4096, and above the puddle.
  for (ULONG size = 1; size < 20000; size = size * 3 + 1) {
    auto* p = static_cast<UBYTE*>(AllocPooled(pool, size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[size - 1], 0) << "a MEMF_CLEAR pool clears";
    // Filling each block to its last byte lets a later block that overlaps it show up as not
    // cleared.
    std::memset(p, 0xAB, size);
    blocks.push_back(p);
  }
  // FreePooled needs the size of the allocation: blocks[1] has 4 bytes and blocks[2] has 13.
  FreePooled(pool, blocks[1], 4);
  APTR other = CreatePool(MEMF_ANY, 1024, 1024);
  FreePooled(other, blocks[2], 13);  // not the other pool's: ignored
  // This kind of block records its own size, so FreeVecPooled is not given one.
  auto* v = static_cast<UBYTE*>(AllocVecPooled(pool, 300));
  EXPECT_EQ(platform::allocsize(v), 300u);
  FreeVecPooled(pool, v);
  EXPECT_EQ(AllocPooled(pool, 0), nullptr);
  EXPECT_EQ(AllocPooled(nullptr, 10), nullptr);
  DeletePool(other);
  DeletePool(pool);  // the rest goes with it (the leak checker watches)
  DeletePool(nullptr);
}

// Three tasks use one pool at once: two processes and the test itself. Each worker keeps every
// third block, 667 out of 2000, for DeletePool to release, so the pool may go only after both
// processes have been joined.
TEST_F(memory, PoolsServeSeveralTasksAtOnce) {
  APTR pool = CreatePool(MEMF_PUBLIC, 4096, 256);
  auto worker = [](APTR p, APTR) -> LONG {
    for (int i = 0; i < 2000; i++) {
      APTR m = AllocVecPooled(p, ULONG(8 + i % 100));
      if (!m) return 1;
      if (i % 3) FreeVecPooled(p, m);
    }
    return 0;
  };
  // The plus turns the lambda, which captures nothing, into a plain function pointer that fits in
  // a tag. A failed start is noticed below, since waitprocess gives -1 for a null process.
  Process* a = CreateNewProcTags(NP_Entry, IPTR(+worker), NP_Arg1, IPTR(pool), TAG_DONE);
  Process* b = CreateNewProcTags(NP_Entry, IPTR(+worker), NP_Arg1, IPTR(pool), TAG_DONE);
  EXPECT_EQ(worker(pool, nullptr), 0);
  EXPECT_EQ(platform::waitprocess(a), 0);
  EXPECT_EQ(platform::waitprocess(b), 0);
  DeletePool(pool);
}

TEST_F(memory, FaultPointsFailTheNthCall) {
  struct point {
    const char* name;
    // Cleans up without looking at the result, so the release calls also have to accept null when
    // the fault strikes.
    std::function<bool()> attempt;  // true when the call succeeded (and cleaned up)
  };
  // The pool and the port are made before any fault is armed, so they don't count as calls.
  APTR pool = CreatePool(MEMF_ANY, 1024, 256);
  MsgPort* port = CreateMsgPort();
  const point points[] = {
      {"AllocVec", [] { APTR p = AllocVec(8, 0); FreeVec(p); return p != nullptr; }},
      {"AllocMem", [] { APTR p = AllocMem(8, 0); FreeMem(p, 8); return p != nullptr; }},
      {"CreatePool", [] { APTR p = CreatePool(0, 64, 64); DeletePool(p); return p != nullptr; }},
      {"AllocPooled", [&] { APTR p = AllocPooled(pool, 8); FreePooled(pool, p, 8); return p != nullptr; }},
      {"CreateMsgPort", [] { MsgPort* p = CreateMsgPort(); DeleteMsgPort(p); return p != nullptr; }},
      {"CreateIORequest", [&] { IORequest* io = CreateIORequest(port, sizeof(IOStdReq)); DeleteIORequest(io); return io != nullptr; }},
      {"CreateNewProc", [] {
         Process* p = CreateNewProcTags(NP_Entry, IPTR(+[](APTR, APTR) -> LONG { return 0; }), TAG_DONE);
         platform::waitprocess(p);
         return p != nullptr;
       }},
  };
  for (const point& p : points) {
    // Counting starts here: the first attempt passes, the second fails and the third passes again,
    // which shows that the fault hits one call and then lets go. failnever disarms the point
    // before the next one is tried.
    platform::failnth(p.name, 2);
    EXPECT_TRUE(p.attempt()) << p.name;
    EXPECT_FALSE(p.attempt()) << p.name;
    EXPECT_TRUE(p.attempt()) << p.name;
    platform::failnever(p.name);
  }
  DeleteMsgPort(port);
  DeletePool(pool);
}

TEST_F(memory, ListsKeepTheirOrder) {
  List l;
  NewList(&l);
  EXPECT_TRUE(IsListEmpty(&l));
  EXPECT_EQ(RemHead(&l), nullptr);
  EXPECT_EQ(RemTail(&l), nullptr);
  Node n[5]{};
  const char* names[] = {"a", "b", "c", "d", "e"};
  const BYTE pris[] = {0, 5, 0, -3, 5};
  for (int i = 0; i < 5; i++) {
    n[i].ln_Name = names[i];
    n[i].ln_Pri = pris[i];
    // Enqueue places a node behind those of equal or higher priority: a, then ba, bac, bacd, and
    // finally e goes behind b, the other node with 5, giving beacd.
    Enqueue(&l, &n[i]);
  }
  std::string order;
  // The walk ends at the list's tail marker, whose ln_Succ is null, not at a null x.
  for (Node* x = l.lh_Head; x->ln_Succ; x = x->ln_Succ) order += x->ln_Name;
  EXPECT_EQ(order, "beacd") << "by priority, first come first within one";
  EXPECT_EQ(FindName(&l, "c"), &n[2]);
  EXPECT_EQ(FindName(&l, "z"), nullptr);
  // Without a the list is becd; taking b from the head and d from the tail leaves ec. Adding d at
  // the head and b at the tail gives decb.
  Remove(&n[0]);
  EXPECT_EQ(RemHead(&l), &n[1]);
  EXPECT_EQ(RemTail(&l), &n[3]);
  AddHead(&l, &n[3]);
  AddTail(&l, &n[1]);
  order.clear();
  for (Node* x = l.lh_Head; x->ln_Succ; x = x->ln_Succ) order += x->ln_Name;
  EXPECT_EQ(order, "decb");
}

}  // namespace
