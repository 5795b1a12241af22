// Tablet records reaching an event handler: from the driver's raw event call and from the live
// input stream through intuition and the application's loop.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Tablet : public platformtest {};

// What a handler read from one event.
struct reading {
  // False means the event came without a tablet record. The tablet fields below then keep their
  // zeros, while the mouse fields are filled in either case.
  bool tablet = false;
  LONG pressure = 0;
  ULONG x = 0, y = 0, rangex = 0, rangey = 0;
  WORD mousex = 0, mousey = 0;
  bool operator==(const reading&) const = default;
};

// A pad that reads every pointer event as a drawing canvas does: the message as an
// ExtIntuiMessage, the pressure from its tablet record.
struct paddata {
  // The window holds a pointer to this node between Show and Hide, so the node lives in the
  // instance data and must be removed before the object goes.
  MUI_EventHandlerNode ehn;
  std::vector<reading>* log;
};

IPTR paddispatch(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<paddata>(cl, obj);
  switch (msg->MethodID) {
    case MUIM_Show: {
      DoSuperMethodA(cl, obj, msg);
      // The fixture hands its log over in mcc_UserData. It is read here, on Show, so it has to be
      // set before the window opens.
      d->log = static_cast<std::vector<reading>*>(reinterpret_cast<MUI_CustomClass*>(cl->cl_UserData)->mcc_UserData);
      d->ehn = MUI_EventHandlerNode{};
      d->ehn.ehn_Object = obj;
      d->ehn.ehn_Class = cl;
      d->ehn.ehn_Events = IDCMP_MOUSEMOVE | IDCMP_MOUSEBUTTONS;
      DoMethod(_win(obj), MUIM_Window_AddEventHandler, &d->ehn);
      return TRUE;
    }
    case MUIM_Hide:
      // Breaking out leads to the superclass call at the end, so the handler is gone before the
      // area itself is hidden.
      DoMethod(_win(obj), MUIM_Window_RemEventHandler, &d->ehn);
      break;
    case MUIM_HandleEvent: {
      // The plain message is the first member of the extended one, so both share an address and
      // the cast reaches the tablet pointer behind it.
      auto* eim = reinterpret_cast<ExtIntuiMessage*>(reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg);
      reading r;
      r.mousex = eim->eim_IntuiMessage.MouseX;
      r.mousey = eim->eim_IntuiMessage.MouseY;
      if (const TabletData* td = eim->eim_TabletData) {
        r.tablet = true;
        // A record without a pressure tag reads as 0. The cast to LONG brings back the sign that
        // the unsigned tag value hides.
        r.pressure = LONG(GetTagData(TABLETA_Pressure, 0, td->td_TagList));
        r.x = td->td_TabletX;
        r.y = td->td_TabletY;
        r.rangex = td->td_RangeX;
        r.rangey = td->td_RangeY;
      }
      d->log->push_back(r);
      // The event is eaten without asking the superclass, and each call adds exactly one reading,
      // so the log size counts the events delivered.
      return MUI_EventHandlerRC_Eat;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

class TabletPad : public Tablet {
 protected:
  std::vector<reading> log;
  MUI_CustomClass* mcc = nullptr;
  Object *pad = nullptr, *win = nullptr, *app = nullptr;
  Window* iwin = nullptr;
  void SetUp() override {
    Tablet::SetUp();
    mcc = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(paddata), paddispatch);
    ASSERT_NE(mcc, nullptr);
    mcc->mcc_UserData = &log;
    pad = NewObject(mcc->mcc_Class, nullptr, MUIA_FixWidth, 80, MUIA_FixHeight, 60, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "pad", MUIA_Window_LeftEdge, 30, MUIA_Window_TopEdge, 40,
                        MUIA_Window_RootObject, pad, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
    ASSERT_NE(app, nullptr);
    set(win, MUIA_Window_Open, TRUE);
    iwin = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
    ASSERT_NE(iwin, nullptr);
    // Opening the window may itself cause pointer events. They are run through the loop first and
    // then dropped, so a test counts from zero.
    inputround(app);
    log.clear();
  }
  void TearDown() override {
    // The application disposes of its window and the pad with it. The class can be deleted only
    // after that, since it must have no objects left.
    MUI_DisposeObject(app);
    if (mcc) {
      EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
    }
    Tablet::TearDown();
  }
};

TEST_F(TabletPad, TheDriverCarriesPressureAsTheInputStreamDoes) {
  const LONG x = _left(pad) + 10, y = _top(pad) + 5;
  ASSERT_TRUE(sendevent(win, IDCMP_MOUSEMOVE, 0, x, y, 0, tabletrecord{0x40000000}));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].tablet);
  // The shift keeps the top bits of the pressure: 0x40000000 >> 23 is 0x80, half of the 0x100
  // steps from zero to full.
  EXPECT_EQ(ULONG(log[0].pressure) >> 23, 0x80u) << "half pressure";
  EXPECT_EQ(log[0].x, ULONG(iwin->LeftEdge + x)) << "the point on the screen";
  EXPECT_EQ(log[0].y, ULONG(iwin->TopEdge + y));
  EXPECT_EQ(log[0].rangex, ULONG(iwin->WScreen->Width));
  EXPECT_EQ(log[0].rangey, ULONG(iwin->WScreen->Height));

  // The same point and pressure through the live path: pointer move, intuition, the loop.
  platform::tablet(iwin->LeftEdge + x, iwin->TopEdge + y, 0x40000000);
  inputround(app);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], log[0]) << "the handler cannot tell the two apart";

  // Given tablet values are used as they are; pressure keeps its sign; a plain event has none.
  log.clear();
  // Written as a subtraction because 0x80000000 does not fit a signed 32-bit value. This is the
  // lowest LONG, so a lost sign would show here.
  sendevent(win, IDCMP_MOUSEBUTTONS, SELECTDOWN, x, y, 0, tabletrecord{-0x7FFFFFFF - 1, 500, 600, 1000, 2000});
  sendevent(win, IDCMP_MOUSEMOVE, 0, x, y, 0, tabletrecord{0x7FFFFFFF, -5, -7});
  sendevent(win, IDCMP_MOUSEMOVE, 0, x, y);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].pressure, -0x7FFFFFFF - 1);
  EXPECT_EQ((reading{true, -0x7FFFFFFF - 1, 500, 600, 1000, 2000, WORD(x), WORD(y)}), log[0]);
  EXPECT_EQ(log[1].pressure, 0x7FFFFFFF);
  EXPECT_EQ(log[1].x, ULONG(iwin->LeftEdge + x)) << "a negative tablet x means the event's point";
  EXPECT_FALSE(log[2].tablet);
}

}  // namespace
