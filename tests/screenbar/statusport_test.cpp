// The status port and its channel: what a grab's messages do, what foreign ones do not, the
// public name, a relayout and a disposal while grabs run, and the desktop command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "grab/statusmessage.h"
#include "platform/dos/dos.h"
#include "platform/exec/faults.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/menu.h"
#include "platform/rexxsyslib/rexxsyslib.h"
#include "screenbar/menu.h"
#include "screenbar/settingids.h"
#include "screenbar/sbarclass.h"
#include "screenbar/statusport.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

using statusport = sbartest;

bool enabled(Object* item) {
  IPTR v = 0;
  GetAttr(MUIA_Menuitem_Enabled, item, &v);
  return v != 0;
}

TEST_F(statusport, LastRectangleEnablesReGrab) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  EXPECT_FALSE(enabled(d->grabitems[GRABTYPE_REGRAB]));
  sendlastrect(d->channel, 5, 6, 70, 80);
  host->deliversignal();
  EXPECT_TRUE(enabled(d->grabitems[GRABTYPE_REGRAB]));
  EXPECT_EQ(d->job.lastrectx, 5);
  EXPECT_EQ(d->job.lastrecty, 6);
  EXPECT_EQ(d->job.lastrectwidth, 70);
  EXPECT_EQ(d->job.lastrectheight, 80);
  platform::mui::scriptmenu(IPTR(d->grabitems[GRABTYPE_REGRAB]));
  DoMethod(button(), MUIM_SBAR_POPUP);
  ASSERT_EQ(recordedgrab::starts().size(), 1u);
  const grabjob& j = recordedgrab::starts()[0].job;
  EXPECT_EQ(j.grabmode, GRABMODE_REGRAB);
  EXPECT_EQ(j.grabtype, GRABTYPE_REGRAB);
  EXPECT_EQ(j.lastrectwidth, 70) << "the re-grab gets the rectangle";
  EXPECT_EQ(j.fillbackground, 0) << "record 7 has no fill settings";
  EXPECT_STREQ(j.typename_, "Rectangle");
}

TEST_F(statusport, ForeignAndMalformedMessagesAreDroppedUnharmed) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  MsgPort* replies = CreateMsgPort();
  ASSERT_NE(replies, nullptr);
  auto ours = [&](LONG command, UWORD length) {
    auto* m = static_cast<statusmessage*>(AllocVec(sizeof(statusmessage), MEMF_PUBLIC | MEMF_CLEAR));
    m->message.mn_Length = length;
    m->command = command;
    m->ownermark = statuschannelmark(d->channel);
    return m;
  };
  // Foreign or malformed: the bar must neither act on them nor free them.
  struct foreign {
    const char* what;
    statusmessage* m;
    bool replyport;
  } cases[] = {
      {"a short one", ours(STATUS_LASTRECT, 12), false},
      {"an over-long one", ours(STATUS_PLAYSAMPLE, 5000), false},
      {"a rectangle with a text's length", ours(STATUS_LASTRECT, STATUSLENGTH_TEXT), false},
      {"a sample with a rectangle's length", ours(STATUS_PLAYSAMPLE, STATUSLENGTH_RECT), false},
      {"an unknown command", ours(7, STATUSLENGTH_TEXT), false},
      {"another mark", ours(STATUS_LASTRECT, STATUSLENGTH_RECT), false},
      {"a message with a reply port", ours(STATUS_LASTRECT, STATUSLENGTH_RECT), true},
  };
  cases[5].m->ownermark ^= 1;
  for (auto& c : cases) {
    c.m->body.rect[0] = 999;
    if (c.replyport) c.m->message.mn_ReplyPort = replies;
  }
  // And one of ours whose path fills its field to the end: it is cut within the field.
  statusmessage* unterminated = ours(STATUS_PLAYSAMPLE, STATUSLENGTH_TEXT);
  std::memset(unterminated->body.path, 'A', sizeof unterminated->body.path);
  Forbid();
  MsgPort* port = FindPort(STATUSPORTNAME);
  ASSERT_EQ(port, d->statusport);
  for (auto& c : cases) PutMsg(port, &c.m->message);
  PutMsg(port, &unterminated->message);
  Permit();
  host->deliversignal();
  EXPECT_EQ(d->job.lastrectx, -1) << "nothing foreign reached the job";
  EXPECT_FALSE(enabled(d->grabitems[GRABTYPE_REGRAB]));
  EXPECT_EQ(GetMsg(replies), &cases[6].m->message) << "a message with a reply port goes back";
  EXPECT_EQ(GetMsg(replies), nullptr);
  for (auto& c : cases) FreeVec(c.m);  // still ours to free (ASan: never freed twice)
  DeleteMsgPort(replies);
}

TEST_F(statusport, WaitingMessagesAreFreedAtCleanupWithoutActing) {
  const ULONG id = host->addbar();
  ASSERT_NE(id, 0u);
  sbarinstance* d = data(button());
  sendlastrect(d->channel, 1, 2, 3, 4);
  sendcountdowntick(d->channel);
  sendplaysample(d->channel, "T:nosuch");
  ASSERT_TRUE(host->reopenbar(id));  // Cleanup drains them (LSan: none is left)
  EXPECT_EQ(d->job.lastrectx, -1);
  EXPECT_NE(d->statusport, nullptr);
  host->deliversignal();
  EXPECT_EQ(d->job.lastrectx, -1) << "no message survived on the old port";
}

TEST_F(statusport, FirstBarOwnsThePublicName) {
  ASSERT_NE(host->addbar(), 0u);
  Screen* other = OpenScreenTags(nullptr, SA_Width, 320, SA_Height, 200, SA_Behind, TRUE, TAG_DONE);
  ASSERT_NE(other, nullptr);
  const ULONG second = host->addbar(nullptr, other);
  ASSERT_NE(second, 0u);
  sbarinstance* d1 = data(button());
  sbarinstance* d2 = data(host->bar(second)->button);
  EXPECT_TRUE(d1->statuspublic);
  EXPECT_FALSE(d2->statuspublic);
  EXPECT_EQ(d2->statusport->mp_Node.ln_Name, nullptr);
  Forbid();
  EXPECT_EQ(FindPort(STATUSPORTNAME), d1->statusport);
  Permit();
  EXPECT_EQ(publicstatuschannel(), nullptr) << "outside the module there is no opening";
  host->removebar(host->bars().front().id);
  Forbid();
  EXPECT_EQ(FindPort(STATUSPORTNAME), nullptr) << "the second bar stays private for its set-up";
  Permit();
  host.reset();
  EXPECT_TRUE(CloseScreen(other));
}

TEST_F(statusport, RelayoutKeepsARunningGrabsWayBack) {
  const ULONG id = host->addbar();
  ASSERT_NE(id, 0u);
  sbarinstance* d = data(button());
  recordedgrab::runprocesses(true);
  platform::mui::scriptmenu(IPTR(d->grabitems[GRABTYPE_RECTANGLE]));
  DoMethod(button(), MUIM_SBAR_POPUP);
  ASSERT_EQ(recordedgrab::running(), 1);
  EXPECT_EQ(statuschannelholds(d->channel), 2);
  ASSERT_TRUE(host->reopenbar(id));
  EXPECT_EQ(recordedgrab::running(), 1) << "a relayout does not stop the grab";
  EXPECT_EQ(statuschannelholds(d->channel), 2);
  // The grab reports its rectangle after the relayout: it reaches the bar on its new port.
  Process* p = recordedgrab::starts()[0].process;
  Signal(&p->pr_Task, SIGBREAKF_CTRL_D);
  for (int i = 0; i < 100 && d->job.lastrectx != 10; i++) {
    Delay(1);
    host->deliversignal();
  }
  EXPECT_EQ(d->job.lastrectx, 10);
  EXPECT_EQ(d->job.lastrectwidth, 300);
}

TEST_F(statusport, DisposalStopsEveryGrab) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  recordedgrab::runprocesses(true);
  for (int i = 0; i < 3; i++) {
    platform::mui::scriptmenu(IPTR(d->grabitems[GRABTYPE_SCREEN]));
    DoMethod(button(), MUIM_SBAR_POPUP);
  }
  ASSERT_EQ(recordedgrab::running(), 3);
  host->removebar(host->bars().front().id);
  EXPECT_EQ(recordedgrab::running(), 0) << "every one, not only the last";
  EXPECT_EQ(serial().find("Could not quit"), std::string::npos);
}

TEST_F(statusport, DisposalGivesUpOnAGrabThatWillNotEnd) {
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  recordedgrab::runprocesses(true, true);
  platform::mui::scriptmenu(IPTR(d->grabitems[GRABTYPE_SCREEN]));
  DoMethod(button(), MUIM_SBAR_POPUP);
  ASSERT_EQ(recordedgrab::running(), 1);
  statuschannel* ch = statuschannelhold(d->channel);
  host->removebar(host->bars().front().id);
  EXPECT_EQ(recordedgrab::running(), 1);
  EXPECT_NE(serial().find("D: Marlin: Could not quit \"Corvid.1\""), std::string::npos) << serial();
  EXPECT_EQ(statuschannelholds(ch), 2) << "the grab still holds its channel; the bar let go";
  sendlastrect(ch, 1, 1, 1, 1);  // no port attached: dropped, harmless
  recordedgrab::stopall();
  statuschannelrelease(ch);
}

TEST_F(statusport, DesktopCommand) {
  platform::fakedesktop desk;
  ASSERT_TRUE(desk.ok());
  ASSERT_NE(host->addbar(), 0u);
  sbarinstance* d = data(button());
  host->settext(CFG_SAVEDRAWER, "RAM:My \"Grabs\"\x07/");
  platform::mui::scriptmenupath({"Grab", "Open Kestrel Drawer"});
  DoMethod(button(), MUIM_SBAR_POPUP);
  ASSERT_EQ(desk.commands().size(), 1u);
  EXPECT_EQ(desk.commands()[0], "loaduri \"file://RAM:My%20%22Grabs%22%07/?mode=thumbs&view=icons\"");
  (void)d;
  // A desktop that never answers: the command gives up after its time-out.
  desk.setanswer(platform::fakedesktop::answer::never);
  platform::mui::scriptmenupath({"Grab", "Open Kestrel Drawer"});
  DoMethod(button(), MUIM_SBAR_POPUP);  // returns: the clock jumps to the time-out
  EXPECT_EQ(desk.commands().size(), 2u);
  // The reply that comes late (the desktop answers what it kept when it stops) lands on the
  // parked port and is collected at the next command or at the close.
  desk.setanswer(platform::fakedesktop::answer::ok);
  platform::mui::scriptmenupath({"Grab", "Open Kestrel Drawer"});
  DoMethod(button(), MUIM_SBAR_POPUP);
  EXPECT_EQ(desk.commands().size(), 3u);
  // With no signal bit free for the reply the command is not sent (no bit of others is borrowed).
  platform::failnth("AllocSignal", 1);
  platform::mui::scriptmenupath({"Grab", "Open Kestrel Drawer"});
  DoMethod(button(), MUIM_SBAR_POPUP);
  platform::clearfaults();
  EXPECT_EQ(desk.commands().size(), 3u);
}

}  // namespace
