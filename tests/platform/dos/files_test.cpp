/*
 * Drives locks, drawers, file handles and variables through the dos calls and checks the outcome
 * on both sides: the return value with IoErr, and the files in the host directories behind the
 * volumes. Test data is usually put there with hostfile or hostdir, opened under a volume name
 * such as RAM:, and read back with hostread. Names match in any case but keep the case they were
 * made with. Locks and open files share one set of exclusion rules, so a handle left open makes a
 * later open or delete fail. IoErr must be read before the next dos call.
 */
#include <cstring>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/exec/faults.h"
#include "tempsysroot.h"

using Dos = tempsysroot;

TEST_F(Dos, LockFindsExistingObjectsInAnyCase) {
  hostfile("SYS/Data/Screenbar/Kestrel/Watermark.png", "x");
  // The lookup ignores case, but NameFromLock gives the names as they are stored, not as they were
  // asked for.
  BPTR l = Lock("sys:data/screenbar/kestrel/WATERMARK.PNG", SHARED_LOCK);
  ASSERT_NE(l, 0u);
  char name[256];
  ASSERT_TRUE(NameFromLock(l, name, sizeof name));
  EXPECT_STREQ(name, "SYS:Data/Screenbar/Kestrel/Watermark.png");
  // Ten bytes cannot hold the full path. The call fails instead of cutting the name short.
  EXPECT_FALSE(NameFromLock(l, name, 10));
  EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);

  BPTR p = ParentDir(l);
  ASSERT_NE(p, 0u);
  ASSERT_TRUE(NameFromLock(p, name, sizeof name));
  EXPECT_STREQ(name, "SYS:Data/Screenbar/Kestrel");
  UnLock(p);
  UnLock(l);

  BPTR top = Lock("RAM:", SHARED_LOCK);
  ASSERT_NE(top, 0u);
  EXPECT_EQ(ParentDir(top), 0u);
  // The top of a volume has no parent. The error 0 tells this apart from a failure, which also
  // returns 0.
  EXPECT_EQ(IoErr(), 0);
  UnLock(top);
  EXPECT_EQ(Lock("RAM:missing", SHARED_LOCK), 0u);
  EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
}

TEST_F(Dos, SharedAndExclusiveLocksExcludeEachOther) {
  hostdir("RAM/d");
  BPTR a = Lock("RAM:d", SHARED_LOCK);
  BPTR b = Lock("RAM:D", SHARED_LOCK);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(SameLock(a, b), LOCK_SAME);
  // Exclusive access needs every other lock gone, and deleting needs the same. Both shared locks
  // have to be released before the exclusive one below is granted.
  EXPECT_EQ(Lock("RAM:d", EXCLUSIVE_LOCK), 0u);
  EXPECT_EQ(IoErr(), ERROR_OBJECT_IN_USE);
  EXPECT_FALSE(DeleteFile("RAM:d"));
  EXPECT_EQ(IoErr(), ERROR_OBJECT_IN_USE);
  UnLock(a);
  UnLock(b);
  BPTR x = Lock("RAM:d", EXCLUSIVE_LOCK);
  ASSERT_NE(x, 0u);
  // A copy would be a second holder, so an exclusive lock cannot be duplicated.
  EXPECT_EQ(DupLock(x), 0u);
  UnLock(x);
  EXPECT_TRUE(DeleteFile("RAM:d"));
}

TEST_F(Dos, BadHandlesFailCleanly) {
  int local;
  // A non-null address that no Lock or Open ever returned. The calls must recognise it as foreign
  // without using what it points to.
  BPTR bogus = BPTR(&local);
  char buf[16];
  FileInfoBlock fib;
  EXPECT_FALSE(NameFromLock(bogus, buf, sizeof buf));
  EXPECT_EQ(IoErr(), ERROR_INVALID_LOCK);
  EXPECT_FALSE(Examine(0, &fib));
  // Failure is -1, because 0 from Read means the end of the file.
  EXPECT_EQ(Read(bogus, buf, 4), -1);
  EXPECT_EQ(Write(0, buf, 4), -1);
  EXPECT_EQ(FGets(bogus, buf, sizeof buf), nullptr);
  EXPECT_FALSE(Close(bogus));
  // UnLock has no result to test, so the bad handle shows up only in IoErr.
  UnLock(bogus);
  EXPECT_EQ(IoErr(), ERROR_INVALID_LOCK);
  BPTR l = Lock("RAM:", SHARED_LOCK);
  EXPECT_EQ(Read(l, buf, 4), -1);  // a lock is not a file
  EXPECT_EQ(Open(nullptr, MODE_OLDFILE), 0u);
  EXPECT_EQ(Open("RAM:x", 12345), 0u);
  EXPECT_EQ(IoErr(), ERROR_ACTION_NOT_KNOWN);
  EXPECT_EQ(Lock(nullptr, SHARED_LOCK), 0u);
  EXPECT_EQ(CreateDir(nullptr), 0u);
  EXPECT_FALSE(DeleteFile(nullptr));
  EXPECT_FALSE(Rename(nullptr, "RAM:x"));
  UnLock(l);
}

TEST_F(Dos, CreateDirOnAnExistingDrawerFails) {
  BPTR l = CreateDir("RAM:Grabs");
  ASSERT_NE(l, 0u);
  // CreateDir returns a lock on the new drawer, which the caller has to release.
  UnLock(l);
  EXPECT_TRUE(hostexists("RAM/Grabs"));
  struct {
    const char* path;
    LONG error;
  } cases[] = {
      {"RAM:Grabs", ERROR_OBJECT_EXISTS},
      {"ram:GRABS", ERROR_OBJECT_EXISTS},
      {"RAM:", ERROR_OBJECT_EXISTS},
      {"RAM:No/Such/Parent", ERROR_OBJECT_NOT_FOUND},
      {"NOVOL:x", ERROR_DEVICE_NOT_MOUNTED},
  };
  // An existing drawer is an error in any spelling, and so is the top of a volume. Missing parents
  // are not created on the way.
  for (auto& c : cases) {
    EXPECT_EQ(CreateDir(c.path), 0u) << c.path;
    EXPECT_EQ(IoErr(), c.error) << c.path;
  }
  hostfile("RAM/plain");
  EXPECT_EQ(CreateDir("RAM:plain"), 0u);
  EXPECT_EQ(IoErr(), ERROR_OBJECT_EXISTS);
  // The parent exists but is a file, so nothing can be made inside it.
  EXPECT_EQ(CreateDir("RAM:plain/sub"), 0u);
}

TEST_F(Dos, ExamineAndExNextWalkADrawer) {
  hostfile("RAM/d/b.txt", "12345");
  hostfile("RAM/d/a.txt", "");
  hostdir("RAM/d/sub");
  BPTR l = Lock("RAM:d", SHARED_LOCK);
  FileInfoBlock fib;
  // Examine describes the drawer itself and has to come first, since ExNext carries on from the
  // same fib.
  ASSERT_TRUE(Examine(l, &fib));
  EXPECT_STREQ(fib.fib_FileName, "d");
  EXPECT_GT(fib.fib_DirEntryType, 0);
  std::vector<std::string> seen;
  // Each entry is flattened to its name, a slash for a drawer, and its size, so b.txt with five
  // bytes becomes "b.txt5". The entries come sorted by name although b.txt was made first.
  while (ExNext(l, &fib)) seen.push_back(std::string(fib.fib_FileName) + (fib.fib_DirEntryType > 0 ? "/" : "") +
                                         std::to_string(fib.fib_Size));
  // ExNext also returns false on failure. This code is what marks a complete walk.
  EXPECT_EQ(IoErr(), ERROR_NO_MORE_ENTRIES);
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt0", "b.txt5", "sub/0"}));
  UnLock(l);
}

TEST_F(Dos, FilesWriteReadSeekAndLines) {
  BPTR fh = Open("RAM:Lines.txt", MODE_NEWFILE);
  ASSERT_NE(fh, 0u);
  EXPECT_EQ(Open("RAM:lines.txt", MODE_OLDFILE), 0u);  // a new file is exclusive
  EXPECT_EQ(IoErr(), ERROR_OBJECT_IN_USE);
  EXPECT_EQ(FPuts(fh, "first line\r\n"), 0);
  EXPECT_EQ(Write(fh, "second\n", 7), 7);
  EXPECT_EQ(FPutC(fh, 'x'), 'x');
  ASSERT_TRUE(Close(fh));
  EXPECT_EQ(hostread("RAM/Lines.txt"), "first line\r\nsecond\nx");

  fh = Open("ram:LINES.TXT", MODE_OLDFILE);
  ASSERT_NE(fh, 0u);
  char buf[8];
  // A buffer of 8 takes seven characters and the terminator.
  EXPECT_STREQ(FGets(fh, buf, sizeof buf), "first l");  // a long line comes in pieces
  EXPECT_STREQ(FGets(fh, buf, sizeof buf), "ine\r\n");  // and keeps its carriage return
  EXPECT_EQ(FGetC(fh), 's');
  // Passing -1 pushes back the character read last, so the next line starts with its 's' again.
  EXPECT_EQ(UnGetC(fh, -1), 's');
  EXPECT_STREQ(FGets(fh, buf, sizeof buf), "second\n");
  EXPECT_STREQ(FGets(fh, buf, sizeof buf), "x");
  // A stale error is planted first, to show that reaching the end resets it to 0.
  SetIoErr(99);
  EXPECT_EQ(FGets(fh, buf, sizeof buf), nullptr);
  EXPECT_EQ(IoErr(), 0);  // the end, not an error
  // Seek returns the position before the move. The file has 12 + 7 + 1 = 20 bytes and was read to
  // its end, so the answer is 20, and offset 6 is the 'l' of "line".
  EXPECT_EQ(Seek(fh, 6, OFFSET_BEGINNING), 20);
  EXPECT_EQ(Read(fh, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "line");
  // Reading four bytes from 6 left the position at 10. One before the end is byte 19, the final
  // 'x'.
  EXPECT_EQ(Seek(fh, -1, OFFSET_END), 10);
  EXPECT_EQ(FGetC(fh), 'x');
  EXPECT_EQ(FGetC(fh), ENDSTREAMCH);
  // Seeking past the end fails and does not move: the next Seek still reports 20.
  EXPECT_EQ(Seek(fh, 5, OFFSET_END), -1);
  EXPECT_EQ(IoErr(), ERROR_SEEK_ERROR);
  EXPECT_EQ(Seek(fh, 0, OFFSET_BEGINNING), 20);
  // Only the byte at position 0 is replaced; the rest of the file stays.
  EXPECT_EQ(FPuts(fh, "F"), 0);  // a write after reading lands at the reading position
  ASSERT_TRUE(Close(fh));
  EXPECT_EQ(hostread("RAM/Lines.txt"), "First line\r\nsecond\nx");
}

TEST_F(Dos, OpenModes) {
  EXPECT_EQ(Open("RAM:none", MODE_OLDFILE), 0u);  // the probe for a free number
  EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
  // This mode creates the file if it is missing and lets others open it as well. MODE_NEWFILE is
  // refused as long as one of these handles is open.
  BPTR rw = Open("RAM:rw", MODE_READWRITE);
  ASSERT_NE(rw, 0u);
  BPTR rw2 = Open("RAM:RW", MODE_READWRITE);  // shared
  ASSERT_NE(rw2, 0u);
  EXPECT_EQ(Open("RAM:rw", MODE_NEWFILE), 0u);
  Close(rw);
  Close(rw2);
  EXPECT_EQ(Open("RAM:", MODE_OLDFILE), 0u);
  EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE);
  hostdir("RAM/dir");
  EXPECT_EQ(Open("RAM:dir", MODE_NEWFILE), 0u);
  EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE);
  EXPECT_EQ(Open("RAM:nodir/x", MODE_NEWFILE), 0u);
  EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
}

TEST_F(Dos, NilIsTheNullDevice) {
  BPTR in = Open("NIL:", MODE_NEWFILE);
  BPTR out = Open("NIL:", MODE_NEWFILE);  // twice: the command's input and output
  ASSERT_NE(in, 0u);
  ASSERT_NE(out, 0u);
  char buf[4];
  // Input is at its end at once, while output reports everything as written.
  EXPECT_EQ(Read(in, buf, 4), 0);
  EXPECT_EQ(FGets(in, buf, 4), nullptr);
  EXPECT_EQ(Write(out, "abc", 3), 3);
  EXPECT_EQ(FPuts(out, "abc"), 0);
  EXPECT_TRUE(Close(in));
  EXPECT_TRUE(Close(out));
  EXPECT_EQ(Lock("NIL:", SHARED_LOCK), 0u);
}

TEST_F(Dos, WriteFailuresAreReported) {
  BPTR fh = Open("RAM:full", MODE_NEWFILE);
  // A fault is used up by the call it hits, so it is armed again for FPuts, which fails through
  // the same fault point.
  platform::failnth("Write", 1);
  EXPECT_EQ(Write(fh, "abc", 3), -1);
  EXPECT_EQ(IoErr(), ERROR_DISK_FULL);
  platform::failnth("Write", 1);
  EXPECT_EQ(FPuts(fh, "abc"), -1);
  platform::clearfaults();
  Close(fh);
  platform::failnth("Open", 1);
  EXPECT_EQ(Open("RAM:x", MODE_NEWFILE), 0u);
  EXPECT_EQ(IoErr(), ERROR_NO_FREE_STORE);
  platform::clearfaults();
}

TEST_F(Dos, DeleteAndRename) {
  hostfile("RAM/a.txt", "A");
  hostfile("RAM/b.txt", "B");
  hostfile("RAM/full/x");
  // The target differs from b.txt only in case and so counts as existing.
  EXPECT_FALSE(Rename("RAM:a.txt", "RAM:B.TXT"));
  EXPECT_EQ(IoErr(), ERROR_OBJECT_EXISTS);
  EXPECT_FALSE(Rename("RAM:a.txt", "SYS:a.txt"));
  EXPECT_EQ(IoErr(), ERROR_RENAME_ACROSS_DEVICES);
  // The old and new names match each other when case is ignored, so the check for an existing
  // target must not trip over the file itself.
  EXPECT_TRUE(Rename("RAM:a.txt", "RAM:A.txt"));  // only the case changes
  EXPECT_TRUE(hostexists("RAM/A.txt"));
  EXPECT_FALSE(hostexists("RAM/a.txt"));
  EXPECT_TRUE(Rename("ram:a.TXT", "RAM:full/c.txt"));
  EXPECT_EQ(hostread("RAM/full/c.txt"), "A");
  EXPECT_FALSE(DeleteFile("RAM:full"));
  EXPECT_EQ(IoErr(), ERROR_DIRECTORY_NOT_EMPTY);
  EXPECT_FALSE(DeleteFile("RAM:gone"));
  EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
  EXPECT_TRUE(DeleteFile("RAM:B.txt"));
  EXPECT_FALSE(hostexists("RAM/b.txt"));
}

TEST_F(Dos, CurrentDirIsPerThread) {
  hostfile("RAM/Work/f", "1");
  BPTR work = Lock("RAM:Work", SHARED_LOCK);
  BPTR old = CurrentDir(work);
  EXPECT_EQ(old, 0u);
  BPTR f = Open("f", MODE_OLDFILE);
  EXPECT_NE(f, 0u);
  Close(f);
  // Starts as 1 so that the 0 expected below must come from the thread's own Open.
  BPTR elsewhere = 1;
  std::thread([&] { elsewhere = Open("f", MODE_OLDFILE); }).join();
  EXPECT_EQ(elsewhere, 0u);
  BPTR here = Lock("", SHARED_LOCK);
  EXPECT_EQ(SameLock(here, work), LOCK_SAME);
  UnLock(here);
  // CurrentDir hands back the lock it replaces. The old one is put back first, so that work is no
  // longer the current drawer when it is unlocked.
  EXPECT_EQ(CurrentDir(old), work);
  UnLock(work);
}

TEST_F(Dos, ProgramDirIsTheDataDrawer) {
  BPTR p = GetProgramDir();
  ASSERT_NE(p, 0u);
  char name[128];
  ASSERT_TRUE(NameFromLock(p, name, sizeof name));
  EXPECT_STREQ(name, "SYS:Data/Screenbar/Kestrel");
  UnLock(p);  // owned by the system: harmless
  EXPECT_EQ(GetProgramDir(), p);
}

TEST_F(Dos, Variables) {
  char buf[2];
  EXPECT_EQ(GetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", buf, 2, GVF_GLOBAL_ONLY), -1);
  ASSERT_TRUE(SetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", "17\n", -1, GVF_GLOBAL_ONLY));
  EXPECT_TRUE(hostexists("ENV/KESTREL_SBAR_UNBROKENMENUSHORTCUTS"));
  // Two bytes hold one digit and the terminator, so "17" is cut to "1" and the result counts only
  // what was stored. A caller finds out about the cut from IoErr.
  EXPECT_EQ(GetVar("kestrel_sbar_unbrokenmenushortcuts", buf, 2, GVF_GLOBAL_ONLY), 1);
  EXPECT_STREQ(buf, "1");
  EXPECT_EQ(IoErr(), 2);  // the whole value's length, up to its line feed
  ASSERT_TRUE(SetVar("Local", "here", -1, GVF_LOCAL_ONLY));
  char big[16];
  // With no flags the local variable is found, in any case. Asking for global ones only skips it,
  // and another thread does not see it.
  EXPECT_EQ(GetVar("LOCAL", big, sizeof big, 0), 4);
  EXPECT_EQ(GetVar("Local", big, sizeof big, GVF_GLOBAL_ONLY), -1);
  LONG other = 0;
  std::thread([&] { other = GetVar("Local", big, sizeof big, 0); }).join();
  EXPECT_EQ(other, -1);
  ASSERT_TRUE(SetVar("Saved", "v", 1, GVF_GLOBAL_ONLY | GVF_SAVE_VAR));
  // The save flag also writes the value to the ENVARC directory.
  EXPECT_EQ(hostread("ENVARC/Saved"), "v");
  // A null value deletes the variable.
  EXPECT_TRUE(SetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", nullptr, 0, GVF_GLOBAL_ONLY));
  EXPECT_EQ(GetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", buf, 2, GVF_GLOBAL_ONLY), -1);
  EXPECT_EQ(GetVar(nullptr, buf, 2, 0), -1);
  EXPECT_FALSE(SetVar("a:b", "x", -1, 0));
}

TEST_F(Dos, ThreadsUseFilesAtOnce) {
  hostdir("RAM/shared");
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the results are read after the joins, so no lock
  // is needed.
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &good] {
      std::string name = "RAM:shared/f" + std::to_string(t);
      BPTR fh = Open(name.c_str(), MODE_NEWFILE);
      for (int i = 0; i < 200; ++i) FPuts(fh, ("line " + std::to_string(i) + "\n").c_str());
      Close(fh);
      // The shared lock on the drawer is held while a file in it is opened and read; the two do
      // not exclude each other.
      BPTR d = Lock("RAM:shared", SHARED_LOCK);
      fh = Open(name.c_str(), MODE_OLDFILE);
      char buf[32];
      // A line counts only if it carries the number expected next. After a lost or mixed-up line
      // the count stops advancing, so 200 means all lines are there in order.
      int lines = 0;
      while (FGets(fh, buf, sizeof buf)) lines += std::string(buf) == "line " + std::to_string(lines) + "\n";
      Close(fh);
      UnLock(d);
      good[size_t(t)] = lines;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(good, std::vector<int>(8, 200));
  EXPECT_TRUE(DeleteFile("RAM:shared/f0"));  // nothing is left locked
}
