// What a bar module meets in the host's task besides the protocol: its screen's beeps counted,
// the error requester recorded and answered at once, global variables, the desktop's "AMBIENT"
// port, the URL recorder, and hotkeys typed into the input stream reaching the bar's commodity
// port on the bar signal, which the host hands on as MUIM_SCREENBAR_SIGNAL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/ports.h"
#include "frame/startup.h"
#include "platform/commodities/commodities.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/openurl/openurl.h"
#include "platform/rexxsyslib/rexxsyslib.h"
#include "platform/screenbar/sbarhost.h"
#include "tests/support/platformtest.h"

using platform::screenbar::sbarhost;

namespace {

constexpr ULONG STUB_BEEP = 0x800F2101, STUB_ERROR = 0x800F2102, STUB_VAR = 0x800F2103, STUB_REXX = 0x800F2104,
                STUB_URL = 0x800F2105;
constexpr LONG HOTKEY_ID = 300;

// What the bar saw; one bar at a time in these tests.
struct barstate {
  MsgPort* cxport = nullptr;
  CxObj* broker = nullptr;
  std::vector<LONG> hotkeys;  // IDs of the hotkey messages drained on the signal
  int signals = 0;
};
barstate bar;

// Sends one command to the desktop's ARexx port and waits for the answer, as a bar does: -1 when
// the desktop answered with result 0, 0 otherwise or when there is no desktop.
LONG desktopcommand(const char* cmd) {
  MsgPort* reply = CreateMsgPort();
  if (!reply) return 0;
  LONG result = 0;
  if (RexxMsg* rm = CreateRexxMsg(reply, nullptr, "AMBIENT")) {
    rm->rm_Args[0] = CreateArgstring(cmd, ULONG(std::strlen(cmd) + 1));
    rm->rm_Action = LONG(RXCOMM);
    Forbid();
    MsgPort* desk = FindPort("AMBIENT");
    if (desk) PutMsg(desk, &rm->rm_Node);
    Permit();
    if (desk) {
      WaitPort(reply);
      GetMsg(reply);
      result = rm->rm_Result1 == 0 ? -1 : 0;
    }
    DeleteArgstring(rm->rm_Args[0]);
    DeleteRexxMsg(rm);
  }
  DeleteMsgPort(reply);
  return result;
}

IPTR stubdispatch(IClass* cl, Object* obj, Msg msg) {
  const IPTR* w = reinterpret_cast<const IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_Setup: {
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      IPTR sig = 0;
      if (!GetAttr(SA_SCREENBARSIGNAL, OBJ(_screen(obj)), &sig)) return TRUE;
      bar.cxport = createport(LONG(sig), nullptr);
      NewBroker nb{NB_VERSION, "Stub.sbar Hotkeys", "Stub", "Grab hotkeys", NBU_UNIQUE, 0, 0, bar.cxport, 0};
      bar.broker = bar.cxport ? CxBroker(&nb, nullptr) : nullptr;
      if (bar.broker) {
        CxObj* filter = CxFilter("ctrl prtscr");
        AttachCxObj(filter, CxSender(bar.cxport, HOTKEY_ID));
        AttachCxObj(bar.broker, filter);
        ActivateCxObj(bar.broker, TRUE);
      }
      return TRUE;
    }
    case MUIM_Cleanup:
      if (bar.broker) DeleteCxObjAll(bar.broker);
      bar.broker = nullptr;
      if (bar.cxport)
        while (Message* m = GetMsg(bar.cxport)) ReplyMsg(m);
      deleteport(bar.cxport);
      bar.cxport = nullptr;
      break;
    case MUIM_SCREENBAR_SIGNAL:
      bar.signals++;
      if (bar.cxport)
        while (auto* m = reinterpret_cast<CxMsg*>(GetMsg(bar.cxport))) {
          if (CxMsgType(m) == CXM_IEVENT) bar.hotkeys.push_back(CxMsgID(m));
          ReplyMsg(reinterpret_cast<Message*>(m));
        }
      return 0;
    case STUB_BEEP: DisplayBeep(_screen(obj)); return 0;
    case STUB_ERROR: return IPTR(errorrequester(reinterpret_cast<CONST_STRPTR>(w[1])));
    case STUB_VAR: {
      // As the menu reads its switch: global variables only, a two-byte buffer, so one character.
      char buf[2];
      if (GetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", buf, sizeof buf, GVF_GLOBAL_ONLY) < 0) return IPTR(-1);
      return IPTR(UBYTE(buf[0]));
    }
    case STUB_REXX: return IPTR(desktopcommand(reinterpret_cast<const char*>(w[1])));
    case STUB_URL: return IPTR(URL_OpenA(reinterpret_cast<CONST_STRPTR>(w[1]), nullptr));
  }
  return DoSuperMethodA(cl, obj, msg);
}

class HostStubs : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    bar = barstate{};
    mcc = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, 0, stubdispatch);
    ASSERT_NE(mcc, nullptr);
    ASSERT_TRUE(host.useclass(mcc));
    id = host.addbar();
    ASSERT_NE(id, 0u);
    button = host.bar(id)->button;
  }
  void TearDown() override {
    host.closemodule();
    EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
    platformtest::TearDown();
  }
  MUI_CustomClass* mcc = nullptr;
  sbarhost host;
  ULONG id = 0;
  Object* button = nullptr;
};

TEST_F(HostStubs, BeepsRequestersAndVariables) {
  Screen* s = host.bar(id)->screen;
  const ULONG before = platform::beeps(s);
  DoMethod(button, STUB_BEEP);
  EXPECT_EQ(platform::beeps(s), before + 1) << "the bar's own screen flashes";

  // The error requester returns at once in the host's task, recorded as the module shows it.
  EXPECT_EQ(DoMethod(button, STUB_ERROR, IPTR("Could not install hotkey \"ctrl %s\"")), 0u);
  const auto shown = platform::requesters();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Kestrel.sbar");
  EXPECT_EQ(shown[0].text, "Could not install hotkey \"ctrl %s\"");
  EXPECT_EQ(shown[0].gadgets, "OK");
  EXPECT_EQ(shown[0].window, nullptr) << "not tied to a window";

  // Global only: a local variable of the name is not seen; only the first character counts.
  EXPECT_EQ(LONG(DoMethod(button, STUB_VAR)), -1);
  ASSERT_TRUE(SetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", "1", -1, GVF_LOCAL_ONLY));
  EXPECT_EQ(LONG(DoMethod(button, STUB_VAR)), -1);
  ASSERT_TRUE(SetVar("KESTREL_SBAR_UNBROKENMENUSHORTCUTS", "27", -1, GVF_GLOBAL_ONLY));
  EXPECT_EQ(DoMethod(button, STUB_VAR), IPTR('2'));
}

TEST_F(HostStubs, DesktopPortAndUrlRecorder) {
  const char* cmd = "loaduri \"file://RAM:Grabs?mode=thumbs&view=icons\"";
  EXPECT_EQ(DoMethod(button, STUB_REXX, IPTR(cmd)), 0u) << "no desktop: nothing is sent";
  {
    platform::fakedesktop desk;
    ASSERT_TRUE(desk.ok());
    EXPECT_EQ(LONG(DoMethod(button, STUB_REXX, IPTR(cmd))), -1);
    desk.setanswer(platform::fakedesktop::answer::fail);
    EXPECT_EQ(DoMethod(button, STUB_REXX, IPTR(cmd)), 0u);
    EXPECT_EQ(desk.commands(), (std::vector<std::string>{cmd, cmd}));
  }
  EXPECT_TRUE(DoMethod(button, STUB_URL, IPTR("https://kestrel.example/")));
  EXPECT_FALSE(DoMethod(button, STUB_URL, IPTR("file:///etc/passwd")));
  EXPECT_EQ(platform::openedurls(), (std::vector<std::string>{"https://kestrel.example/", "file:///etc/passwd"}));
}

TEST_F(HostStubs, TypedHotkeysArriveOnTheBarSignal) {
  ASSERT_NE(bar.broker, nullptr);
  host.inputround();
  EXPECT_EQ(bar.signals, 0);
  // Typed as a person does, qualifier key first; the hotkey fires once, on the key going down.
  platform::presskey(RAWKEY_CONTROL);
  platform::typekey(RAWKEY_PRTSCR);
  platform::releasekey(RAWKEY_CONTROL);
  platform::typekey(RAWKEY_PRTSCR);  // without ctrl: no hotkey
  host.inputround();
  EXPECT_EQ(bar.signals, 1) << "the message on the bar's port raised the bar signal";
  EXPECT_EQ(bar.hotkeys, (std::vector<LONG>{HOTKEY_ID}));
  // After a reopen (Cleanup, Setup) the new broker gets the key again.
  ASSERT_TRUE(host.reopenbar(id));
  platform::presskey(RAWKEY_CONTROL);
  platform::typekey(RAWKEY_PRTSCR);
  platform::releasekey(RAWKEY_CONTROL);
  host.inputround();
  EXPECT_EQ(bar.hotkeys, (std::vector<LONG>{HOTKEY_ID, HOTKEY_ID}));
}

}  // namespace
