// rexxsyslib.library: a command sent to the desktop's port the way the bar sends it, and the
// fake desktop's answers.
#include "platform/rexxsyslib/rexxsyslib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos/dos.h"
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
    rm->rm_Args[0] = CreateArgstring(cmd, ULONG(std::strlen(cmd) + 1));
    rm->rm_Action = LONG(RXCOMM);
    Forbid();
    MsgPort* port = FindPort("AMBIENT");
    if (port) PutMsg(port, &rm->rm_Node);
    Permit();
    LONG result = -1;
    if (port) {
      WaitPort(reply);
      EXPECT_EQ(GetMsg(reply), &rm->rm_Node);
      result = rm->rm_Result1;
      if (rm->rm_Result2) DeleteArgstring(reinterpret_cast<STRPTR>(rm->rm_Result2));
    }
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
    desk.setanswer(platform::fakedesktop::answer::fail, 5);
    EXPECT_EQ(send("second"), 5);
    auto cmds = desk.commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0], "loaduri \"file://SYS:Grabs?mode=thumbs&view=icons\"");
    EXPECT_EQ(cmds[1], "second");
    platform::fakedesktop second;
    EXPECT_FALSE(second.ok()) << "the port name is taken";
  }
  EXPECT_EQ(FindPort("AMBIENT"), nullptr);
}

TEST_F(rexx, NeverReplyingDesktopRepliesWhenItStops) {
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
    EXPECT_EQ(GetMsg(reply), nullptr);
    EXPECT_EQ(desk.commands().size(), 1u);
  }
  WaitPort(reply);
  EXPECT_EQ(GetMsg(reply), &rm->rm_Node);
  EXPECT_EQ(rm->rm_Result1, 20);
  DeleteArgstring(rm->rm_Args[0]);
  DeleteRexxMsg(rm);
  DeleteMsgPort(reply);
}

TEST_F(rexx, ArgstringsKeepLengthAndRefuseBadInput) {
  STRPTR a = CreateArgstring("abc\0def", 8);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LengthArgstring(a), 8u);
  EXPECT_EQ(std::memcmp(a, "abc\0def", 8), 0);
  EXPECT_EQ(a[8], 0);
  DeleteArgstring(a);
  EXPECT_EQ(CreateArgstring(nullptr, 1), nullptr);
  EXPECT_EQ(CreateArgstring("x", maxargstring + 1), nullptr);
  EXPECT_EQ(CreateRexxMsg(nullptr, nullptr, "AMBIENT"), nullptr);
  platform::failnth("CreateArgstring", 1);
  EXPECT_EQ(CreateArgstring("x", 1), nullptr);
  DeleteArgstring(nullptr);
  DeleteRexxMsg(nullptr);
}

}  // namespace
