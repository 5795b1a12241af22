// The grab job, its regions, the results and the status messages between a grab and its bar.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame/context.h"
#include "frame/ports.h"
#include "grab/grab.h"
#include "tests/frame/framefixture.h"

using namespace frametest;

namespace {

// Checks the records that a grab and its bar share, calling their functions directly without
// starting a grab process. The job tests cover the defaults, text copies and region bounds; the
// region ones run inside guarded with the opened library's global block. The message tests follow
// one path: a port is attached to a channel, senders post through the channel, and drain takes the
// messages off the port, reads their bodies and frees them. Detaching hands the port back, and the
// channel itself lives by its count of holds.
class records : public opened {
 protected:
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    g = opener(base)->global;
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so base can still be NULL
    // here.
    if (base) CloseLibrary(base);
    opened::TearDown();
  }
  template <typename Fn>
  void incontext(Fn fn) {
    guarded(g, 0, [&] {
      fn();
      return 0;
    });
  }
  Library* base = nullptr;
  globalblock* g = nullptr;
};

// Takes everything off a port: (command, message) pairs, ours freed, foreign ones left to the caller.
struct received {
  LONG command;
  std::string path;
  LONG rect[4];
};
std::vector<received> drain(MsgPort* port, statuschannel* ch) {
  std::vector<received> out;
  while (Message* m = GetMsg(port)) {
    // The command is asked for first, because it tells which member of the body may be read.
    LONG c = statusmessagecommand(m, ch);
    EXPECT_NE(c, 0) << "a message of our own was refused";
    auto* sm = reinterpret_cast<statusmessage*>(m);
    received r{c, {}, {}};
    // A tick is read as text too and gives an empty path. The rectangle stays zero for commands
    // other than STATUS_LASTRECT.
    if (c == STATUS_LASTRECT) std::memcpy(r.rect, sm->body.rect, sizeof r.rect);
    else if (c) r.path = sm->body.path;
    // A refused message is listed as well, with command 0, so that the sizes the tests compare
    // count it.
    out.push_back(r);
    if (c) freestatusmessage(m);
  }
  return out;
}

TEST_F(records, FreshJobAndTitlesCutAtTheirField) {
  grabjob job;
  // Garbage in the whole job shows that initgrabjob sets the fields checked below: one it left
  // alone would read 0x55555555.
  std::memset(&job, 0x55, sizeof job);
  initgrabjob(&job);
  EXPECT_EQ(job.lastrectx, -1);
  EXPECT_EQ(job.lastrecty, -1);
  EXPECT_EQ(job.lastrectwidth, -1);
  EXPECT_EQ(job.lastrectheight, -1);
  // The minimum starts near the top of a LONG, so the first region's x lowers it, while the width
  // starts at 0, so the first width raises it.
  EXPECT_EQ(job.regionminx, 0x7FFFFFFE);
  EXPECT_EQ(job.regionmaxwidth, 0);
  EXPECT_TRUE(IsMinListEmpty(&job.regions));
  EXPECT_EQ(job.grabmode, 0);

  std::string title(200, 'T');
  grabjobcopytext(job.screentitle, title.c_str());
  // Of 200 characters 129 stay, followed by the terminator.
  EXPECT_EQ(std::strlen(job.screentitle), 129u);
  grabjobcopytext(job.overlaytext, std::string(1998, 'o').c_str());  // what the setting may hold
  EXPECT_EQ(std::strlen(job.overlaytext), 1998u);
  grabjobcopytext(job.windowtitle, nullptr);
  EXPECT_STREQ(job.windowtitle, "");
}

TEST_F(records, RegionBoundsWidenEvenWithoutANode) {
  incontext([&] {
    grabjob job;
    initgrabjob(&job);
    grabregion* a = addgrabregion(&job, 100, 50, 30, 40);
    ASSERT_NE(a, nullptr);
    // The right and bottom edges lie just outside the region: 100 + 30 = 130 and 50 + 40 = 90.
    EXPECT_EQ(a->right, 130);
    EXPECT_EQ(a->bottom, 90);
    // The second region gets no node, yet its bounds count: its x of 20 stays the minimum and its
    // 80 the greatest height.
    platform::failnth("AllocPooled", 1);
    EXPECT_EQ(addgrabregion(&job, 20, 70, 10, 80), nullptr);
    EXPECT_NE(addgrabregion(&job, 60, 10, 5, 5), nullptr);
    EXPECT_EQ(job.regionminx, 20);
    EXPECT_EQ(job.regionminy, 10);
    EXPECT_EQ(job.regionmaxwidth, 30);   // the largest width argument, not a union box
    EXPECT_EQ(job.regionmaxheight, 80);
    int nodes = 0;
    // An Exec list ends in a tail node whose mln_Succ is NULL, so the loop stops there without
    // counting it.
    for (MinNode* n = job.regions.mlh_Head; n->mln_Succ; n = n->mln_Succ) nodes++;
    EXPECT_EQ(nodes, 2);
    freegrabregions(&job);
    EXPECT_TRUE(IsMinListEmpty(&job.regions));
  });
}

// The iris opens at the centre of all grabbed regions' union box, not at min x + the widest width.
TEST_F(records, RegionCentreIsTheUnionsCentre) {
  incontext([&] {
    grabjob job;
    initgrabjob(&job);
    LONG cx = -1, cy = -1;
    // With no region added there is neither a node nor a bound to take a centre from, and the call
    // says so with FALSE.
    EXPECT_FALSE(grabregioncentre(&job, &cx, &cy));
    addgrabregion(&job, 100, 100, 50, 20);
    EXPECT_TRUE(grabregioncentre(&job, &cx, &cy));
    // 100 + 50 / 2 = 125 across and 100 + 20 / 2 = 110 down.
    EXPECT_EQ(cx, 125);
    EXPECT_EQ(cy, 110);
    addgrabregion(&job, 300, 200, 20, 40);  // union 100..320 x 100..240
    grabregioncentre(&job, &cx, &cy);
    // Half way between the union's edges: (100 + 320) / 2 = 210 and (100 + 240) / 2 = 170. Minimum
    // plus half the widest width would give 125.
    EXPECT_EQ(cx, 210);
    EXPECT_EQ(cy, 170);
    freegrabregions(&job);  // without nodes: the bounds
    EXPECT_TRUE(grabregioncentre(&job, &cx, &cy));
    // The bounds survive the freeing of the nodes. Minimum 100 with the widest width 50 gives 125,
    // and with the greatest height 40 gives 120.
    EXPECT_EQ(cx, 125);
    EXPECT_EQ(cy, 120);
  });
}

TEST_F(records, ResultTable) {
  struct row {
    LONG result;
    LONG kind;
    const char* text;
  } rows[] = {
      {GRABRESULT_SAVED, GRABREPORT_SUCCESS, "Image saved as\n\033b%s\033n\n"},
      {GRABRESULT_NOTSAVED, GRABREPORT_ERROR, "Image \033b%s\033n\ncould not be saved!"},
      {GRABRESULT_NOGFXMEM, GRABREPORT_ERROR, "Out of GFX Memory!"},
      {GRABRESULT_WINDOWGONE, GRABREPORT_ERROR, "Window is gone!"},
      {GRABRESULT_SCREENGONE, GRABREPORT_ERROR, "Screen is gone!"},
      {GRABRESULT_NEEDCOMPOSITING, GRABREPORT_ERROR, "This mode requires Compositing to be enabled!"},
      {GRABRESULT_NORECT, GRABREPORT_ERROR, "No rectangle specified!"},
      {GRABRESULT_ABORTED, GRABREPORT_DEBUG, "User Aborted!"},
  };
  for (const row& r : rows) {
    const grabresultinfo* e = grabresultentry(r.result);
    ASSERT_NE(e, nullptr) << r.result;
    EXPECT_EQ(e->kind, r.kind) << r.result;
    EXPECT_STREQ(e->text, r.text);
  }
  // A number without an entry gives NULL and no default text, so a caller has to test the entry
  // before reading its kind.
  for (LONG unknown : {0, 3, 5, 7, 13, 19, 21, -1}) EXPECT_EQ(grabresultentry(unknown), nullptr) << unknown;
}

TEST_F(records, MessagesArriveWithTheirBodies) {
  LONG bit = AllocSignal(-1);
  MsgPort* port = createport(bit, nullptr);
  statuschannel* ch = statuschannelnew();
  statuschannelattach(ch, port);
  EXPECT_EQ(sendplaysample(ch, "SYS:Data/Screenbar/Kestrel/Samples/Kestrel"), 0);
  // The result is 0 here as for a path that is sent, so it does not tell whether a message went
  // out.
  EXPECT_EQ(sendplaysample(ch, ""), 0);       // never sent
  EXPECT_EQ(sendplaysample(ch, nullptr), 0);
  std::string longpath(3000, 'p');
  sendplaysample(ch, longpath.c_str());
  sendcountdowntick(ch);
  sendlastrect(ch, 50, 80, 51, 21);
  auto got = drain(port, ch);
  // Six sends make four messages, since the empty and the NULL path leave none.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].command, STATUS_PLAYSAMPLE);
  EXPECT_EQ(got[0].path, "SYS:Data/Screenbar/Kestrel/Samples/Kestrel");
  // 3000 characters are cut to 2047 and the terminator.
  EXPECT_EQ(got[1].path, std::string(2047, 'p'));
  EXPECT_EQ(got[2].command, STATUS_COUNTDOWNTICK);
  EXPECT_EQ(got[2].path, "");
  EXPECT_EQ(got[3].command, STATUS_LASTRECT);
  EXPECT_EQ(got[3].rect[0], 50);
  EXPECT_EQ(got[3].rect[3], 21);
  // NULL channels send nothing and harm nothing.
  EXPECT_EQ(sendcountdowntick(nullptr), 0);
  EXPECT_EQ(sendlastrect(nullptr, 1, 2, 3, 4), 0);

  // The channel does not own the port: detaching returns it and the caller deletes it. The signal
  // bit goes last, as the port was made with it.
  EXPECT_EQ(statuschanneldetach(ch), port);
  statuschannelrelease(ch);
  deleteport(port);
  FreeSignal(bit);
}

TEST_F(records, ForeignAndMalformedMessagesAreRefused) {
  statuschannel* ch = statuschannelnew();
  statuschannel* other = statuschannelnew();
  struct shape {
    const char* what;
    UWORD length;
    LONG command;
    bool othermark;
  } shapes[] = {
      {"foreign mark", STATUSLENGTH_TEXT, STATUS_PLAYSAMPLE, true},
      {"short", sizeof(Message), STATUS_PLAYSAMPLE, false},
      {"rect length, text command", STATUSLENGTH_RECT, STATUS_PLAYSAMPLE, false},
      {"text length, rect command", STATUSLENGTH_TEXT, STATUS_LASTRECT, false},
      {"unknown command", STATUSLENGTH_TEXT, 3, false},
      {"over-long", STATUSLENGTH_TEXT + 4, STATUS_COUNTDOWNTICK, false},
  };
  for (const shape& s : shapes) {
    // Spare bytes lie behind the message because one row claims more than the text length. The
    // buffer is zeroed, so a row differs from a good message just in the fields set below.
    std::vector<UBYTE> mem(sizeof(statusmessage) + 8, 0);
    auto* m = reinterpret_cast<statusmessage*>(mem.data());
    m->message.mn_Length = s.length;
    m->command = s.command;
    // The mark is made from the channel, so a message meant for another channel is refused even
    // when its length and command fit.
    m->ownermark = statuschannelmark(s.othermark ? other : ch);
    EXPECT_EQ(statusmessagecommand(&m->message, ch), 0) << s.what;
  }
  // An unterminated path of our own is cut within its field.
  std::vector<UBYTE> mem(sizeof(statusmessage), 'x');
  auto* m = reinterpret_cast<statusmessage*>(mem.data());
  m->message.mn_Length = STATUSLENGTH_TEXT;
  m->command = STATUS_PLAYSAMPLE;
  m->ownermark = statuschannelmark(ch);
  EXPECT_EQ(statusmessagecommand(&m->message, ch), STATUS_PLAYSAMPLE);
  EXPECT_EQ(std::strlen(m->body.path), STATUS_PATHSIZE - 1);
  EXPECT_EQ(statusmessagecommand(nullptr, ch), 0);
  statuschannelrelease(ch);
  statuschannelrelease(other);
}

// The bar's port goes at Cleanup while grabs go on: their messages are dropped (and freed) until
// the next Setup attaches a port again, and the channel lives until its last holder lets go.
TEST_F(records, ChannelOutlivesThePortAndItsMaker) {
  LONG bit = AllocSignal(-1);
  statuschannel* ch = statuschannelnew();
  // A hold adds one to the count. The two pointers stand for the bar's share and the grab's, and
  // each is released once.
  statuschannel* grab = statuschannelhold(ch);
  EXPECT_EQ(statuschannelholds(ch), 2);

  MsgPort* first = createport(bit, nullptr);
  statuschannelattach(ch, first);
  sendcountdowntick(grab);
  EXPECT_EQ(statuschanneldetach(ch), first);   // Cleanup
  sendlastrect(grab, 1, 2, 3, 4);              // dropped: no port
  // The tick was posted before the detach and still waits at the old port, so it is drained and
  // freed before that port is deleted.
  EXPECT_EQ(drain(first, ch).size(), 1u);
  deleteport(first);

  MsgPort* second = createport(bit, nullptr);  // Setup again
  statuschannelattach(ch, second);
  sendlastrect(grab, 5, 6, 7, 8);
  auto got = drain(second, ch);
  // The rectangle sent while no port was attached is not kept for later; the new port sees just
  // the one sent after it was attached.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rect[0], 5);
  statuschanneldetach(ch);
  deleteport(second);

  statuschannelrelease(ch);                    // the bar is disposed; the grab still sends
  EXPECT_EQ(statuschannelholds(grab), 1);
  sendplaysample(grab, "T:x");
  statuschannelrelease(grab);                  // the last one frees it (ASan sees a leak otherwise)
  FreeSignal(bit);
}

// Senders on other threads against a detach: every message either arrives before the detach
// or is dropped by its sender; nothing is posted to a port that is gone.
TEST_F(records, DetachAgainstConcurrentSenders) {
  LONG bit = AllocSignal(-1);
  MsgPort* port = createport(bit, nullptr);
  statuschannel* ch = statuschannelnew();
  statuschannelattach(ch, port);
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; t++) {
    // The hold is taken here, before the thread runs, so the channel cannot vanish under a sender
    // that starts late. The thread gives it back itself.
    statuschannel* held = statuschannelhold(ch);
    senders.emplace_back([held] {
      for (int i = 0; i < 200; i++) sendlastrect(held, i, i, 1, 1);
      statuschannelrelease(held);
    });
  }
  MsgPort* gone = statuschanneldetach(ch);
  // The detach falls anywhere among the sends, so this can be 0 up to 4 * 200 = 800. Once it has
  // returned, the port's queue can no longer grow.
  size_t before = drain(gone, ch).size();
  // The port is looked at again after the senders are done; before the joins an empty queue would
  // prove nothing.
  for (auto& s : senders) s.join();
  EXPECT_EQ(GetMsg(gone), nullptr) << "a message reached the port after its detach";
  EXPECT_LE(before, 800u);
  deleteport(gone);
  statuschannelrelease(ch);
  FreeSignal(bit);
}

TEST_F(records, CompositingFlagOfTheScreen) {
  EXPECT_EQ(screencompositing(nullptr), 0);
  Screen* comp = OpenScreenTags(nullptr, SA_Width, 64, SA_Height, 48, SA_Compositing, TRUE, TAG_DONE);
  Screen* plain = OpenScreenTags(nullptr, SA_Width, 64, SA_Height, 48, SA_Compositing, FALSE, TAG_DONE);
  ASSERT_TRUE(comp && plain);
  // The flag is tested as nonzero, not as TRUE, and a NULL screen counts as one without
  // compositing.
  EXPECT_NE(screencompositing(comp), 0);
  EXPECT_EQ(screencompositing(plain), 0);
  CloseScreen(comp);
  CloseScreen(plain);
}

}  // namespace
