/*
 * Starts processes with chosen handles and checks what they inherit, then what a shutdown does to
 * handles still open. An entry function returns 0 on success and another number for the step that
 * failed, and waitprocess passes that number to the test. The test waits before it closes or reads
 * what the process used.
 */
#include "platform/dos/dos.h"
#include "tests/support/platformtest.h"

using DosProcess = platformtest;

// A process's standard output is its NP_Output handle, and a command it runs writes there.
TEST_F(DosProcess, CommandsRunWithTheProcessesOutput) {
  BPTR log = Open("RAM:log", MODE_NEWFILE);
  ASSERT_NE(log, 0u);
  auto entry = [](APTR, APTR) -> LONG {
    if (Output() == 0) return 1;
    // Flushing puts the process's line into the file before the command writes its own, which
    // fixes the order read back below.
    if (FPuts(Output(), "from the process\n") != 0 || !Flush(Output())) return 2;
    return SystemTagList("sh -c \"echo from the command\"", nullptr);
  };
  Process* p = CreateNewProcTags(NP_Entry, IPTR(+entry), NP_Output, log, NP_Name, IPTR("dos test"), TAG_DONE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform::waitprocess(p), 0);
  // The process did not close the handle it was given, so this remains the test's job.
  EXPECT_TRUE(Close(log));
  BPTR in = Open("RAM:log", MODE_OLDFILE);
  char line[64];
  EXPECT_STREQ(FGets(in, line, sizeof line), "from the process\n");
  EXPECT_STREQ(FGets(in, line, sizeof line), "from the command\n");
  Close(in);
  // Outside a process, a thread without handles of its own has NIL: ones.
  EXPECT_NE(Output(), 0u);
  EXPECT_EQ(Write(Output(), "x", 1), 1);
}

TEST_F(DosProcess, ShutdownClosesWhatIsLeftOpen) {
  BPTR fh = Open("RAM:left", MODE_NEWFILE);
  BPTR l = Lock("RAM:", EXCLUSIVE_LOCK);
  ASSERT_NE(fh, 0u);
  ASSERT_NE(l, 0u);
  ASSERT_EQ(FPuts(fh, "kept"), 0);
  platform::shutdown();
  ASSERT_TRUE(platform::boot(options()));
  // A handle from before the restart is unknown to the new session and is refused like any foreign
  // one.
  EXPECT_FALSE(Close(fh));
  EXPECT_EQ(IoErr(), ERROR_INVALID_LOCK);
  char name[8];
  EXPECT_FALSE(NameFromLock(l, name, sizeof name));
  EXPECT_NE(GetProgramDir(), 0u);
}

TEST_F(DosProcess, CurrentDirOfAProcessIsItsRecord) {
  BPTR work = CreateDir("RAM:Work");
  ASSERT_NE(work, 0u);
  // Static because the entry becomes a plain function pointer and so cannot capture a local.
  static BPTR seen;
  seen = 0;
  auto entry = [](APTR, APTR) -> LONG {
    BPTR ram = Lock("RAM:", SHARED_LOCK);
    seen = CurrentDir(ram);  // hands back what NP_CurrentDir gave
    BPTR f = Open("made-here", MODE_NEWFILE);
    Close(f);
    // Putting the first drawer back returns the RAM: lock, which can then be released.
    UnLock(CurrentDir(seen));
    // The handle is closed by now; only whether it was non-zero still matters.
    return f ? 0 : 1;
  };
  Process* p = CreateNewProcTags(NP_Entry, IPTR(+entry), NP_CurrentDir, work, TAG_DONE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(platform::waitprocess(p), 0);
  EXPECT_EQ(seen, work);
  BPTR made = Lock("RAM:made-here", SHARED_LOCK);
  EXPECT_NE(made, 0u);
  UnLock(made);
  UnLock(work);
}
