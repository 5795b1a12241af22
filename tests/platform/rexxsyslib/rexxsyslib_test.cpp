// rexxsyslib.library: a command sent to the desktop's port the way the bar sends it, and the
// fake desktop's answers.
#include "platform/rexxsyslib/rexxsyslib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/sysroot.h"
#include "platform/rexxsyslib/desktop.h"
#include "platform/exec/faults.h"
#include "tests/support/platformtest.h"

namespace {

class rexx : public platformtest {
 protected:
  // Sends cmd to "AMBIENT" and waits for the reply; the result code, or -1 when no port.
  LONG send(const char* cmd) {
    MsgPort* reply = CreateMsgPort();
    RexxMsg* rm = CreateRexxMsg(reply, nullptr, "AMBIENT");
    EXPECT_NE(rm, nullptr);
    // The length counts the terminating NUL, so "quit" is passed with length 5.
    rm->rm_Args[0] = CreateArgstring(cmd, ULONG(std::strlen(cmd) + 1));
    rm->rm_Action = LONG(RXCOMM);
    // Finding the port and putting the message happen under one Forbid, because the port's owner
    // could otherwise remove it between the two calls and leave PutMsg with a dead pointer.
    Forbid();
    MsgPort* port = FindPort("AMBIENT");
    if (port) PutMsg(port, &rm->rm_Node);
    Permit();
    LONG result = -1;
    // Waiting is right only if the message was sent: without a port nobody would reply and
    // WaitPort would never return. The result then stays -1, which none of the answers tested here
    // uses.
    if (port) {
      WaitPort(reply);
      // The message has to be taken off the reply port before both are freed below.
      EXPECT_EQ(GetMsg(reply), &rm->rm_Node);
      result = rm->rm_Result1;
      // A non-zero rm_Result2 is treated as an argstring that now belongs to the sender, so it is
      // freed here.
      if (rm->rm_Result2) DeleteArgstring(reinterpret_cast<STRPTR>(rm->rm_Result2));
    }
    // The argstring goes first, as its pointer is kept in the message and DeleteRexxMsg does not
    // free arguments.
    DeleteArgstring(rm->rm_Args[0]);
    DeleteRexxMsg(rm);
    DeleteMsgPort(reply);
    return result;
  }
};

TEST_F(rexx, DesktopRecordsAndAnswers) {
  EXPECT_EQ(send("loaduri \"file://x\""), -1) << "no desktop, nothing sent";
  {
    platform::fakedesktop desk;
    ASSERT_TRUE(desk.ok());
    EXPECT_EQ(send("loaduri \"file://SYS:Grabs?mode=thumbs&view=icons\""), 0);
    // The set answer overrules the parser: "second" is no valid command and would give RC_ERROR,
    // so a 5 shows that the chosen code came back.
    desk.setanswer(platform::fakedesktop::answer::fail, 5);
    EXPECT_EQ(send("second"), 5);
    auto cmds = desk.commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0], "loaduri \"file://SYS:Grabs?mode=thumbs&view=icons\"");
    EXPECT_EQ(cmds[1], "second");
    platform::fakedesktop second;
    EXPECT_FALSE(second.ok()) << "the port name is taken";
  }
  // The block above ended the desktop, and its port must have gone with it.
  EXPECT_EQ(FindPort("AMBIENT"), nullptr);
}

TEST_F(rexx, NeverReplyingDesktopRepliesWhenItStops) {
  // Port and message are made outside the block because they must outlive the desktop, which
  // replies to the message it still holds when it is destroyed.
  MsgPort* reply = CreateMsgPort();
  RexxMsg* rm = CreateRexxMsg(reply, nullptr, "AMBIENT");
  rm->rm_Args[0] = CreateArgstring("x", 2);
  {
    platform::fakedesktop desk;
    desk.setanswer(platform::fakedesktop::answer::never);
    Forbid();
    PutMsg(FindPort("AMBIENT"), &rm->rm_Node);
    Permit();
    // Give it time to take the message; nothing comes back.
    Delay(5);
    // Both checks are needed: the empty reply port shows that no answer came, the recorded command
    // that the desktop did take the message.
    EXPECT_EQ(GetMsg(reply), nullptr);
    EXPECT_EQ(desk.commands().size(), 1u);
  }
  WaitPort(reply);
  EXPECT_EQ(GetMsg(reply), &rm->rm_Node);
  // 20 is the desktop's own failure code for a message it gives back unanswered at its end, so a
  // waiting sender is released and can tell this from success.
  EXPECT_EQ(rm->rm_Result1, 20);
  DeleteArgstring(rm->rm_Args[0]);
  DeleteRexxMsg(rm);
  DeleteMsgPort(reply);
}

TEST_F(rexx, ArgstringsKeepLengthAndRefuseBadInput) {
  // Seven characters and the literal's NUL make 8 bytes. The copy must go by the given length,
  // since stopping at the first NUL would keep just "abc".
  STRPTR a = CreateArgstring("abc\0def", 8);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LengthArgstring(a), 8u);
  EXPECT_EQ(std::memcmp(a, "abc\0def", 8), 0);
  // One more zero follows the counted bytes, so an argstring can be read as a C string even if its
  // data has no NUL.
  EXPECT_EQ(a[8], 0);
  DeleteArgstring(a);
  EXPECT_EQ(CreateArgstring(nullptr, 1), nullptr);
  // The length alone must lead to the refusal, before any copying: the source here has two bytes.
  EXPECT_EQ(CreateArgstring("x", maxargstring + 1), nullptr);
  EXPECT_EQ(CreateRexxMsg(nullptr, nullptr, "AMBIENT"), nullptr);
  // Makes the next CreateArgstring call fail, which stands for running out of memory with
  // otherwise usable input.
  platform::failnth("CreateArgstring", 1);
  EXPECT_EQ(CreateArgstring("x", 1), nullptr);
  // Both calls must accept NULL; the test passes by getting past them.
  DeleteArgstring(nullptr);
  DeleteRexxMsg(nullptr);
}

TEST_F(rexx, FakeDesktopAnswersAsTheDesktopParses) {
  platform::fakedesktop desk;
  ASSERT_TRUE(desk.ok());
  EXPECT_EQ(send("loaduri \"file://RAM:Nowhere?mode=thumbs&view=icons\""), RC_OK) << "it opens nothing, so any drawer";
  EXPECT_EQ(send("loaduri \"http://example.org\""), RC_ERROR);
  EXPECT_EQ(send("quit"), RC_ERROR);
  // Refused commands are recorded too, hence three entries for one accepted and two refused.
  EXPECT_EQ(desk.commands().size(), 3u);
}

TEST_F(rexx, CommandsParseOrAreRefused) {
  struct row {
    const char* text;
    LONG rc;
    const char* drawer;
    const char* mode;
    const char* view;
  };
  // Accepted rows show that verb and scheme ignore case, outer blanks are skipped, and the query
  // starts at "?", so "#" and "&" before it belong to the drawer. Unknown keys such as x=1 are
  // ignored, and a key without a value leaves its field empty. Among the refused are a drawer
  // without a volume, an unclosed quote, text after the address and a line break.
  const row rows[] = {
      {"loaduri \"file://SYS:Grabs?mode=thumbs&view=icons\"", RC_OK, "SYS:Grabs", "thumbs", "icons"},
      {"  LoadURI   \"FILE://RAM:My Grabs/Today?view=list&x=1&mode\"  ", RC_OK, "RAM:My Grabs/Today", "", "list"},
      {"loaduri file://RAM:", RC_OK, "RAM:", "", ""},
      {"loaduri \"file://Work:a#b&c\"", RC_OK, "Work:a#b&c", "", ""},
      {"loaduri \"file://RAM:a;b $(x) `y`\"", RC_OK, "RAM:a;b $(x) `y`", "", ""},
      {"loaduri \"http://example.org/\"", RC_ERROR, "", "", ""},
      {"loaduri \"file:/RAM:x\"", RC_ERROR, "", "", ""},
      {"loaduri \"file://?mode=thumbs\"", RC_ERROR, "", "", ""},
      {"loaduri \"file://\"", RC_ERROR, "", "", ""},
      {"loaduri \"file:///etc\"", RC_ERROR, "", "", ""},
      {"loaduri \"file://Grabs\"", RC_ERROR, "", "", ""},
      {"loaduri", RC_ERROR, "", "", ""},
      {"loaduri \"\"", RC_ERROR, "", "", ""},
      {"loaduri \"file://RAM:x", RC_ERROR, "", "", ""},
      {"loaduri \"file://RAM:x\" extra", RC_ERROR, "", "", ""},
      {"loaduri file://RAM:x extra", RC_ERROR, "", "", ""},
      {"loaduri \"file://RAM:x\ny\"", RC_ERROR, "", "", ""},
      {"openwindow \"file://RAM:\"", RC_ERROR, "", "", ""},
      {"", RC_ERROR, "", "", ""},
  };
  for (const row& r : rows) {
    const platform::desktopcommand c = platform::parsedesktopcommand(r.text);
    EXPECT_EQ(c.rc, r.rc) << r.text;
    // A refused command must explain itself in error; its other fields are not looked at.
    if (r.rc != RC_OK) {
      EXPECT_FALSE(c.error.empty()) << r.text;
      continue;
    }
    // The verb comes back in lower case, also for the row that spells it "LoadURI".
    EXPECT_EQ(c.verb, "loaduri");
    EXPECT_EQ(c.drawer, r.drawer) << r.text;
    EXPECT_EQ(c.mode, r.mode) << r.text;
    EXPECT_EQ(c.view, r.view) << r.text;
  }
  EXPECT_EQ(platform::parsedesktopcommand(nullptr).rc, RC_ERROR);
}

// Runs the live desktop with an opener that records host paths instead of starting anything. Tests
// send commands through the inherited send() and compare what was recorded.
class livedesktop : public rexx {
 protected:
  void SetUp() override {
    rexx::SetUp();
    // The opener keeps a pointer to this fixture, and the path is recorded even when openerworks
    // makes it report failure.
    platform::setdesktopopener([this](const std::string& host) {
      std::lock_guard g(lock);
      opened.push_back(host);
      return openerworks;
    });
  }
  void TearDown() override {
    // The desktop is stopped before the fixture goes away, since its opener uses the members
    // below. This also runs in tests where it was already stopped or did not start.
    platform::stoplivedesktop();
    if (!outside.empty()) std::filesystem::remove_all(outside);
    rexx::TearDown();
  }
  // Returns a copy made under the lock, so a caller can go through it while the opener may add
  // more.
  std::vector<std::string> openedpaths() {
    std::lock_guard g(lock);
    return opened;
  }
  // Resolves links in the host path, so that a root which is itself reached through a link still
  // compares equal.
  static std::string canonical(const std::string& host) { return std::filesystem::canonical(host).string(); }
  std::mutex lock;
  std::vector<std::string> opened;
  bool openerworks = true;
  // Stays empty unless a test creates the directory, and TearDown removes it only when set.
  std::filesystem::path outside;
};

TEST_F(livedesktop, OpensExistingDrawersOnTheSystemOnly) {
  for (const char* d : {"RAM:Grabs", "RAM:a;b $(touch x) `y` 'q'"}) {
    BPTR l = CreateDir(d);
    ASSERT_NE(l, 0u) << d;
    UnLock(l);
  }
  // A plain file inside a drawer, for the row which shows that existing is not enough: the target
  // must be a drawer.
  BPTR fh = Open("RAM:Grabs/shot.png", MODE_NEWFILE);
  ASSERT_NE(fh, 0u);
  Close(fh);
  // A link inside the root that leads out of it.
  outside = std::filesystem::temp_directory_path() / ("kestrel-outside-" + std::to_string(::getpid()));
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink(outside, hostpath("SYS:") + "/Escape");

  ASSERT_TRUE(platform::startlivedesktop());
  EXPECT_TRUE(platform::startlivedesktop()) << "a second start keeps the first";
  struct row {
    const char* command;
    LONG rc;
    const char* opens;  // the system path whose host path the opener gets, or NULL
  };
  // The second row differs from the first in case and a trailing slash and must still open the
  // same drawer. The names with shell characters must arrive unchanged.
  const row rows[] = {
      {"loaduri \"file://RAM:Grabs?mode=thumbs&view=icons\"", RC_OK, "RAM:Grabs"},
      {"loaduri \"file://ram:grabs/?mode=thumbs&view=icons\"", RC_OK, "RAM:Grabs"},
      {"loaduri \"file://RAM:a;b $(touch x) `y` 'q'?mode=thumbs\"", RC_OK, "RAM:a;b $(touch x) `y` 'q'"},
      {"loaduri \"file://RAM:Missing?mode=thumbs\"", RC_ERROR, nullptr},
      {"loaduri \"file://RAM:Grabs/shot.png\"", RC_ERROR, nullptr},
      {"loaduri \"file://SYS:Escape\"", RC_ERROR, nullptr},
      {"loaduri \"file://NOVOLUME:x\"", RC_ERROR, nullptr},
      {"loaduri \"http://example.org\"", RC_ERROR, nullptr},
  };
  for (const row& r : rows) {
    // Counting before and after ties each opening to its own command; a refused one must leave the
    // count as it was.
    const size_t before = openedpaths().size();
    EXPECT_EQ(send(r.command), r.rc) << r.command;
    const std::vector<std::string> now = openedpaths();
    if (!r.opens) {
      EXPECT_EQ(now.size(), before) << r.command << ": nothing opened";
      continue;
    }
    ASSERT_EQ(now.size(), before + 1) << r.command;
    EXPECT_EQ(now.back(), canonical(hostpath(r.opens))) << r.command;
  }
  EXPECT_FALSE(std::filesystem::exists(hostpath("RAM:") + "/x")) << "nothing ran through a shell";
  EXPECT_NE(serial().find("desktop: refused \"loaduri \"file://SYS:Escape\"\": outside the system's volumes"),
            std::string::npos);
  // The drawer exists and the command is valid, so RC_FATAL sets a failed opener apart from the
  // RC_ERROR of a refused command.
  openerworks = false;
  EXPECT_EQ(send("loaduri \"file://RAM:Grabs\""), RC_FATAL) << "an opener that did not start";
  platform::stoplivedesktop();
  EXPECT_FALSE(platform::livedesktoprunning());
  EXPECT_EQ(FindPort("AMBIENT"), nullptr);
  EXPECT_EQ(send("loaduri \"file://RAM:Grabs\""), -1);
}

TEST_F(livedesktop, APortTakenByAnotherDesktopIsNotStolen) {
  platform::fakedesktop desk;
  ASSERT_TRUE(desk.ok());
  EXPECT_FALSE(platform::startlivedesktop());
  EXPECT_FALSE(platform::livedesktoprunning());
  // The fake desktop answers from parsing alone, so RC_OK together with its one recorded command
  // shows who received the message.
  EXPECT_EQ(send("loaduri \"file://RAM:\""), RC_OK);
  EXPECT_EQ(desk.commands().size(), 1u) << "the command reached the one that owns the port";
}

}  // namespace
