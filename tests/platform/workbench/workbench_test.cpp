// workbench.library: files dropped on an app window reach its port with real locks.
#include "platform/workbench/workbench.h"

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "tests/support/platformtest.h"

namespace {

class workbench : public platformtest {};

TEST_F(workbench, DroppedFilesArriveAsAppMessage) {
  ASSERT_TRUE(writefile("SYS:Brushes/a.png", "x"));
  ASSERT_TRUE(writefile("SYS:Brushes/b.png", "y"));
  MsgPort* port = CreateMsgPort();
  auto* win = reinterpret_cast<Window*>(0x1000);  // only a key here
  AppWindow* aw = AddAppWindowA(7, 42, win, port, nullptr);
  ASSERT_NE(aw, nullptr);
  EXPECT_EQ(AddAppWindowA(8, 0, win, port, nullptr), nullptr) << "one registration per window";
  // The missing file is left out without failing the drop, and the other two keep their order,
  // hence two arguments below.
  ASSERT_TRUE(platform::dropicons(win, {{"SYS:Brushes", "a.png"}, {"SYS:Brushes", "missing.png"}, {"SYS:Brushes", "b.png"}}));
  auto* am = reinterpret_cast<AppMessage*>(GetMsg(port));
  ASSERT_NE(am, nullptr);
  EXPECT_EQ(am->am_Type, AMTYPE_APPWINDOW);
  EXPECT_EQ(am->am_ID, 7u);
  EXPECT_EQ(am->am_UserData, 42u);
  ASSERT_EQ(am->am_NumArgs, 2);
  // The lock names the drawer and wa_Name the file in it, so the full path is the lock's name with
  // the part appended in the same buffer.
  for (int i = 0; i < 2; i++) {
    char path[500];
    ASSERT_TRUE(NameFromLock(am->am_ArgList[i].wa_Lock, path, sizeof(path)));
    ASSERT_TRUE(AddPart(path, am->am_ArgList[i].wa_Name, sizeof(path)));
    EXPECT_STREQ(path, i == 0 ? "SYS:Brushes/a.png" : "SYS:Brushes/b.png");
  }
  EXPECT_EQ(platform::appmessagesinflight(), 1u);
  // The arguments are read before this, because the reply hands the message back to its sender and
  // ends its time in flight.
  ReplyMsg(&am->am_Message);
  EXPECT_EQ(platform::appmessagesinflight(), 0u);

  // With no usable name left the drop fails and queues nothing: the next message fetched is the
  // one from drophostfiles.
  EXPECT_FALSE(platform::dropicons(win, {{"SYS:Brushes", "missing.png"}, {"SYS:Brushes", "../x"}}));
  EXPECT_TRUE(platform::drophostfiles(win, {hostpath("SYS:Brushes/a.png")}));
  am = reinterpret_cast<AppMessage*>(GetMsg(port));
  ASSERT_NE(am, nullptr);
  EXPECT_STREQ(am->am_ArgList[0].wa_Name, "a.png");
  ReplyMsg(&am->am_Message);
  EXPECT_TRUE(RemoveAppWindow(aw));
  EXPECT_FALSE(platform::dropicons(win, {{"SYS:Brushes", "a.png"}})) << "no app window any more";
  EXPECT_EQ(GetMsg(port), nullptr);
  DeleteMsgPort(port);
}

}  // namespace
