// The worker-start service: process start with a hand-shake.
#include "frame/workerstart.h"

#include "frame/errorcode.h"
#include "frame/process.h"
#include "platform/utility/utility.h"

// Shared by starter and child for the hand-shake only. The starter allocates it and frees it as
// soon as the child's signal wakes it.
struct startblock {
  Task* starter;
  LONG sigbit;
  LONG code;         // the child's failure code, 0 for none
  LONG value;        // the child's value on success
  startentry entry;
  APTR argument;
  // Points at a local of workerbody, so the child can still test it after the starter has freed
  // the block.
  bool* reported;    // the child's own flag: processstarted was called
};

namespace {

// Code and value must be stored before the signal, since the starter reads them as soon as it
// wakes.
void report(startblock* sb, LONG code, LONG value) {
  sb->code = code;
  sb->value = value;
  Task* starter = sb->starter;
  ULONG mask = 1UL << sb->sigbit;
  *sb->reported = true;
  Signal(starter, mask);  // the block may be gone from here on
}

LONG workerbody(APTR data) {
  auto* sb = static_cast<startblock*>(data);
  bool reported = false;
  sb->reported = &reported;
  startentry entry = sb->entry;
  APTR argument = sb->argument;
  LONG result = -1;
  try {
    result = entry(sb, argument);
  } catch (const raisederror& e) {
    // A raised code of 0 is reported as "PROC", because the starter would take 0 for success.
    if (!reported) report(sb, e.code ? LONG(e.code) : LONG(errorcode("PROC")), 0);
    throw;
  } catch (...) {
    if (!reported) report(sb, LONG(errorcode("PROC")), 0);
    throw;
  }
  // Without an earlier report the entry's result is the code: returning 5 makes startprocess give
  // NULL with *result 5.
  if (!reported) report(sb, result, 0);
  return result;
}

}  // namespace

void processstarted(startblock* sb, LONG value) {
  if (sb && !*sb->reported) report(sb, 0, value);
}

Process* startprocess(startentry entry, LONG priority, CONST_STRPTR name, APTR argument, ULONG stacksize,
                      const TagItem* extratags, LONG* result) {
  LONG dummy;
  if (!result) result = &dummy;
  auto* sb = static_cast<startblock*>(AllocVec(sizeof(startblock), MEMF_PUBLIC | MEMF_CLEAR));
  if (!sb) {
    *result = LONG(errorcode("MEM"));
    return nullptr;
  }
  sb->sigbit = AllocSignal(-1);
  if (sb->sigbit < 0) {
    FreeVec(sb);
    *result = LONG(errorcode("SIG"));
    return nullptr;
  }
  sb->starter = FindTask(nullptr);
  sb->entry = entry;
  sb->argument = argument;
  const TagItem tags[] = {
      {NP_Name, IPTR(name)},
      {NP_Priority, IPTR(priority)},
      {NP_StackSize, 10000},
      {NP_PPCStackSize, stacksize ? stacksize : 16000},
      extratags ? TagItem{TAG_MORE, IPTR(extratags)} : TagItem{TAG_DONE, 0},
  };
  Process* p = startopeningprocess(&workerbody, sb, tags);
  // No child exists to signal, so waiting here would never end.
  if (!p) {
    FreeSignal(sb->sigbit);
    FreeVec(sb);
    *result = LONG(errorcode("PROC"));
    return nullptr;
  }
  Wait(1UL << sb->sigbit);
  // Both fields are copied out before the block is freed.
  LONG code = sb->code;
  LONG value = sb->value;
  FreeSignal(sb->sigbit);
  FreeVec(sb);
  if (code) {
    *result = code;
    return nullptr;
  }
  *result = value;
  return p;
}
