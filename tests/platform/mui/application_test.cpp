/*
 * Drives MUI application objects through return IDs, pushed methods, input handlers, drag and
 * drop, config items and window removal. The tests build an object tree, act on it with helpers
 * such as click, press and drag, and then run input rounds. Where a test needs to see an event, a
 * notification turns it into a ReturnID that a later round hands back. Two small dispatchers
 * support this: counterdispatch counts the ticks of input handlers, and dropdispatch records a
 * drop in its own user data. Timing is compared exactly because the clock is virtual, and custom
 * classes are deleted after their objects.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/mui/application.h"
#include "platform/mui/group.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

// An empty fixture that runs these tests with the set-up and teardown of platformtest.
class Application : public platformtest {};

// A counter over Notify.mui: M_TICK counts and, at LIMIT ticks, returns ID 77 to the application.
constexpr ULONG M_TICK = TAG_USER | 0x5501, C_LIMIT = TAG_USER | 0x5502, C_COUNT = TAG_USER | 0x5503;
// Both fields start at zero, as BOOPSI clears instance data. A limit left at 0 is not met by
// counting up from 1, so such an object counts without returning an ID.
struct counterdata {
  LONG count, limit;
};
IPTR counterdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // In OM_NEW obj is not yet an instance, so the superclass has to create the object first and
      // the instance data is taken from its result.
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) INST_DATA<counterdata>(cl, o)->limit = LONG(GetTagData(C_LIMIT, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
      return IPTR(o);
    }
    case OM_GET:
      // Only C_COUNT is answered here; other attributes break out of the switch to the superclass.
      if (reinterpret_cast<opGet*>(msg)->opg_AttrID == C_COUNT) {
        *reinterpret_cast<opGet*>(msg)->opg_Storage = IPTR(INST_DATA<counterdata>(cl, obj)->count);
        return TRUE;
      }
      break;
    case M_TICK: {
      auto* d = INST_DATA<counterdata>(cl, obj);
      // The test is for equality, so the ID is returned once: with a limit of 3, ticks 1 and 2 are
      // silent, tick 3 returns 77 and tick 4 is silent again. The object must be under an
      // application by then, since _app(obj) receives the ID.
      if (++d->count == d->limit) DoMethod(_app(obj), MUIM_Application_ReturnID, 77);
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

// Covers the order of return IDs, whether they come from pushed methods or from notifications.
TEST_F(Application, NewInputReturnsPushedAndNotifiedIDsInOrder) {
  Object* b = MUI_NewObject(MUIC_Rectangle, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_FixWidth, 20,
                            MUIA_FixHeight, 20, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_ID, 0x54414C32, MUIA_Window_RootObject, b, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Kestrel Countdown", MUIA_Application_Window,
                              win, TAG_DONE);
  ASSERT_TRUE(app);
  EXPECT_EQ(_app(b), app);
  EXPECT_EQ(_win(b), win);
  // The 2 counts the values that follow: the method ID and its one argument.
  DoMethod(b, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 2);
  DoMethod(win, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
           MUIV_Application_ReturnID_Quit);
  ULONG sigs = 0;
  // With nothing queued the round returns 0 and fills sigs with the signals to wait for, here just
  // the application's own.
  EXPECT_EQ(LONG(DoMethod(app, MUIM_Application_NewInput, &sigs)), 0);
  EXPECT_EQ(sigs, ULONG(get(app, MUIA_Application_Signal)));
  EXPECT_NE(sigs, 0u);
  // A pushed set runs at the next round, and a pushed ReturnID comes back from that round.
  DoMethod(app, MUIM_Application_PushMethod, win, 3, MUIM_Set, MUIA_Window_Open, TRUE);
  DoMethod(app, MUIM_Application_PushMethod, app, 2, MUIM_Application_ReturnID, 3);
  // Pushing only queues the method, so the window is still closed until the round below.
  EXPECT_EQ(get(win, MUIA_Window_Open), 0u);
  EXPECT_EQ(LONG(DoMethod(app, MUIM_Application_NewInput, &sigs)), 3);
  EXPECT_EQ(get(win, MUIA_Window_Open), 1u);
  // Both events happen before the next round, yet a round returns one ID at a time: 2 for the
  // click, then Quit for the close request, then 0.
  click(b);
  closerequest(win);
  EXPECT_EQ(inputround(app), 2);
  EXPECT_EQ(inputround(app), MUIV_Application_ReturnID_Quit);
  EXPECT_EQ(inputround(app), 0);
  MUI_DisposeObject(app);
  // Disposing of the application takes its window and button along, so no object is left.
  EXPECT_EQ(muiobjects(), 0u);
}

// One object is ticked by a 50 ms timer and another by a signal; both use M_TICK, and their
// separate counts show which handler ran.
TEST_F(Application, TimerAndSignalHandlersRunOnTheVirtualClock) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(counterdata), counterdispatch);
  Object* timed = NewObject(mcc->mcc_Class, nullptr, C_LIMIT, 3, TAG_DONE);
  // Has no limit, so a signal is counted without ending the loop with an ID.
  Object* signalled = NewObject(mcc->mcc_Class, nullptr, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, TAG_DONE);
  ASSERT_TRUE(app && timed && signalled);
  // Children of a family under the application share its link.
  Object* holder = MUI_NewObject(MUIC_Family, MUIA_Family_Child, timed, MUIA_Family_Child, signalled, TAG_DONE);
  // Adding the family links its children too, which M_TICK relies on to reach the application.
  DoMethod(app, OM_ADDMEMBER, holder);
  ASSERT_EQ(_app(timed), app);

  MUI_InputHandlerNode tick{};
  tick.ihn_Object = timed;
  tick.ihn_Flags = MUIIHNF_TIMER;
  tick.ihn_Millis = 50;
  tick.ihn_Method = M_TICK;
  const BYTE bit = AllocSignal(-1);
  MUI_InputHandlerNode sig{};
  sig.ihn_Object = signalled;
  sig.ihn_Signals = 1u << bit;
  sig.ihn_Method = M_TICK;
  // Read before the handler is added, so that the first interval is part of the measured time.
  const uint64_t start = platform::now();
  DoMethod(app, MUIM_Application_AddInputHandler, &tick);
  DoMethod(app, MUIM_Application_AddInputHandler, &sig);
  EXPECT_EQ(rununtilid(app), 77);
  // The clock counts microseconds: 3 x 50 ms = 150000.
  EXPECT_EQ(platform::now() - start, 150000u) << "three ticks of 50 ms";
  EXPECT_EQ(get(signalled, C_COUNT), 0u);
  Signal(FindTask(nullptr), 1u << bit);
  ULONG sigs = 0;
  inputround(app);
  // Wait returns the signals that arrived. NewInput reads them from sigs to find the handler to
  // run, then overwrites sigs with the mask for the next wait, which the check on the handler's
  // bit looks at.
  sigs = Wait(1u << bit | ULONG(get(app, MUIA_Application_Signal)));
  DoMethod(app, MUIM_Application_NewInput, &sigs);
  EXPECT_EQ(get(signalled, C_COUNT), 1u);
  EXPECT_TRUE(sigs & (1u << bit)) << "the handler's signals are part of the mask";
  // The nodes are local variables and point to objects that are about to go, so both are taken out
  // before the application is disposed.
  DoMethod(app, MUIM_Application_RemInputHandler, &tick);
  DoMethod(app, MUIM_Application_RemInputHandler, &sig);
  // One second would be 20 more periods of 50 ms, so a timer still registered would show in the
  // count.
  platform::advance(1000000);
  EXPECT_EQ(inputround(app), 0);
  EXPECT_EQ(get(timed, C_COUNT), 3u) << "a removed timer stays quiet";
  FreeSignal(bit);
  MUI_DisposeObject(app);
  // The class can go only after its instances, which were disposed of with the application.
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

// A timer of 0 ms depends on rounds instead of time, and must not leave a waiting loop asleep.
TEST_F(Application, AMillisZeroTimerRunsInEveryRoundAndWakesAWaitingLoop) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(counterdata), counterdispatch);
  // With a limit of 5, the three rounds below stay short of it and return no ID; the two ticks
  // after them reach it.
  Object* timed = NewObject(mcc->mcc_Class, nullptr, C_LIMIT, 5, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, TAG_DONE);
  ASSERT_TRUE(app && timed);
  DoMethod(app, OM_ADDMEMBER, MUI_NewObject(MUIC_Family, MUIA_Family_Child, timed, TAG_DONE));
  MUI_InputHandlerNode tick{};
  tick.ihn_Object = timed;
  tick.ihn_Flags = MUIIHNF_TIMER;
  tick.ihn_Millis = 0;
  tick.ihn_Method = M_TICK;
  DoMethod(app, MUIM_Application_AddInputHandler, &tick);
  const uint64_t start = platform::now();
  for (int i = 0; i < 3; i++) inputround(app);
  EXPECT_EQ(get(timed, C_COUNT), 3u) << "back-to-back rounds each run it";
  // The clock stands still across the three rounds, which shows that the ticks came from the
  // rounds alone.
  EXPECT_EQ(platform::now(), start) << "no clock time was needed";
  // A loop that waits for signals is woken for it: the waits end and the ticks go on.
  EXPECT_EQ(rununtilid(app), 77);
  EXPECT_EQ(get(timed, C_COUNT), 5u);
  DoMethod(app, MUIM_Application_RemInputHandler, &tick);
  MUI_DisposeObject(app);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

// Two applications live in two tasks, and an ID pushed from one task must come out of the loop in
// the other.
TEST_F(Application, ApplicationsInOtherTasksRunTheirOwnLoops) {
  // Atomic because the spawned process writes them while this task reads them.
  std::atomic<Object*> other{nullptr};
  std::atomic<LONG> result{0};
  // The lambda captures locals by reference, so the process has to end before this test returns;
  // waitprocess below sees to that.
  Process* p = spawn("second app", [&]() -> LONG {
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Kestrel Preview", TAG_DONE);
    if (!app) return 1;
    // Publishes the application to the test, which waits for this pointer before it pushes
    // anything.
    other = app;
    result = rununtilid(app, 100000);
    // Disposed of in the task that created it.
    MUI_DisposeObject(app);
    return 0;
  });
  ASSERT_TRUE(p);
  Object* mine = MUI_NewObject(MUIC_Application, TAG_DONE);
  while (!other.load()) platform::waitfor(1000, 0);
  EXPECT_NE(get(other.load(), MUIA_Application_Task), get(mine, MUIA_Application_Task));
  // Pushing from this task wakes the other application's loop, which runs the method there.
  DoMethod(other.load(), MUIM_Application_PushMethod, other.load(), 2, MUIM_Application_ReturnID,
           MUIV_Application_ReturnID_Quit);
  // The 0 is the lambda's own return value. Once the process has ended its application is gone, so
  // other must not be used after this line.
  EXPECT_EQ(platform::waitprocess(p), 0);
  EXPECT_EQ(result.load(), MUIV_Application_ReturnID_Quit);
  // The Quit went to the other application, so this one has no ID waiting.
  EXPECT_EQ(inputround(mine), 0);
  MUI_DisposeObject(mine);
}

// Holding the mouse button down over a RelVerify object counts MUIA_Timer up while the pointer is
// inside it.
TEST_F(Application, AHeldButtonRepeatsOnTheVirtualClock) {
  Object* plus = MUI_NewObject(MUIC_Rectangle, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_FixWidth, 10,
                               MUIA_FixHeight, 10, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, plus, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  // Fires when the counter reaches 3, so ticks 1 and 2 return no ID.
  DoMethod(plus, MUIM_Notify, MUIA_Timer, 3, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 9);
  const uint64_t start = platform::now();
  press(win, 5, 5);
  EXPECT_EQ(rununtilid(app), 9);
  // The first tick comes after the longer start delay and the next two after one repeat interval
  // each.
  EXPECT_EQ(platform::now() - start, MUI_TIMER_DELAY + 2 * MUI_TIMER_REPEAT);
  // Moving out pauses the ticks; releasing ends them.
  moveto(win, 50, 50);
  platform::advance(1000000);
  inputround(app);
  EXPECT_EQ(get(plus, MUIA_Timer), 3u);
  release(win, 50, 50);
  // Coming back in after the release must not start the ticks again, so the counter is still 3
  // after another second.
  moveto(win, 5, 5);
  platform::advance(1000000);
  inputround(app);
  EXPECT_EQ(get(plus, MUIA_Timer), 3u);
  MUI_DisposeObject(app);
}

// A drop target that accepts only sources with user data 7 and records the drop.
IPTR dropdispatch(IClass* cl, Object* obj, Msg msg) {
  // Reads the message as an array of IPTRs: w[0] is the method ID, w[1] the source object, and
  // w[2] and w[3] the drop position.
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  if (msg->MethodID == MUIM_DragQuery) return get(reinterpret_cast<Object*>(w[1]), MUIA_UserData) == 7;
  if (msg->MethodID == MUIM_DragDrop) {
    // Packs the position into one number the test can read back: x = 3 and y = 4 give 3004.
    SetAttrs(obj, MUIA_UserData, IPTR(w[2] * 1000 + w[3]), TAG_DONE);
    return 0;
  }
  return DoSuperMethodA(cl, obj, msg);
}

// Tries the ways a drag can fail, one at a time, around a single drop that works.
TEST_F(Application, DragAndDropAsksTheTarget) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Rectangle, nullptr, 0, dropdispatch);
  Object* target = NewObject(mcc->mcc_Class, nullptr, MUIA_Dropable, TRUE, MUIA_FixWidth, 30, MUIA_FixHeight, 20, TAG_DONE);
  Object* good = MUI_NewObject(MUIC_Rectangle, MUIA_Draggable, TRUE, MUIA_UserData, 7, TAG_DONE);
  Object* refused = MUI_NewObject(MUIC_Rectangle, MUIA_Draggable, TRUE, MUIA_UserData, 8, TAG_DONE);
  // Carries the accepted user data 7 but is not draggable, so its refusal cannot come from the
  // query.
  Object* fixed = MUI_NewObject(MUIC_Rectangle, MUIA_UserData, 7, TAG_DONE);
  Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, target, MUIA_Group_Child, good,
                              MUIA_Group_Child, refused, MUIA_Group_Child, fixed, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, 200, MUIA_Window_Height, 20,
                              MUIA_Window_RootObject, row, TAG_DONE);
  EXPECT_FALSE(drag(good, target, 1, 1)) << "not in an open window";
  set(win, MUIA_Window_Open, TRUE);
  // Read after opening, because the layout has placed the target by then.
  const LONG x = _left(target) + 3, y = _top(target) + 4;
  EXPECT_FALSE(drag(fixed, target, x, y)) << "not draggable";
  EXPECT_FALSE(drag(refused, target, x, y)) << "refused by the query";
  // Still 0, so none of the refused drags reached MUIM_DragDrop.
  EXPECT_EQ(get(target, MUIA_UserData), 0u);
  // The source is acceptable here; only the drop point, which lies on the source itself, is wrong.
  EXPECT_FALSE(drag(good, target, _left(good) + 1, y)) << "the drop point is not on the target";
  EXPECT_TRUE(drag(good, target, x, y));
  EXPECT_EQ(get(target, MUIA_UserData), IPTR(x * 1000 + y));
  EXPECT_FALSE(drag(target, good, _left(good) + 1, 1)) << "neither draggable nor droppable";
  MUI_DisposeObject(win);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

// A number comes back in the storage itself, while a text comes back as a pointer to its
// characters.
TEST_F(Application, ConfigItemsByValueAndByPointer) {
  Object* button = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, button, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  setconfignumber(app, 0x100, 42);
  setconfigtext(app, 0x101, "Bitstream Vera Sans/20");
  // A recognisable filler, so that a value left unwritten can be told from one that was stored.
  IPTR v = 0xDEAD;
  EXPECT_TRUE(DoMethod(button, MUIM_GetConfigItem, 0x100, &v));
  EXPECT_EQ(v, 42u);
  EXPECT_TRUE(DoMethod(button, MUIM_GetConfigItem, 0x101, &v));
  EXPECT_STREQ(reinterpret_cast<const char*>(v), "Bitstream Vera Sans/20");
  v = 0xDEAD;
  EXPECT_FALSE(DoMethod(button, MUIM_GetConfigItem, 0x102, &v));
  EXPECT_EQ(v, 0xDEADu) << "a missing item leaves the storage alone";
  // The requests are logged in the order asked, the one for the missing item included.
  EXPECT_EQ(configrequests(app), (std::vector<ULONG>{0x100, 0x101, 0x102}));
  Object* loose = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
  EXPECT_FALSE(DoMethod(loose, MUIM_GetConfigItem, 0x100, &v)) << "no application, no settings";
  MUI_DisposeObject(loose);
  MUI_DisposeObject(app);
}

// The navigator is added in the canvas's Setup and removed in its Cleanup, possibly while open.
TEST_F(Application, RemovingAnOpenWindowClosesItAndItCanComeBack) {
  Object* root = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 30, MUIA_FixHeight, 20, TAG_DONE);
  Object* nav = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "navigator", MUIA_Window_RootObject, root, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, nav, TAG_DONE);
  ASSERT_TRUE(app);
  // Two different IDs tell the cases apart: 6 for the window being closed, 5 for its close
  // request.
  DoMethod(nav, MUIM_Notify, MUIA_Window_Open, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 6);
  DoMethod(nav, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 5);
  // Both ways of removing a member have to behave the same.
  for (ULONG remove : {ULONG(OM_REMMEMBER), ULONG(MUIM_Family_Remove)}) {
    set(nav, MUIA_Window_Open, TRUE);
    ASSERT_EQ(get(nav, MUIA_Window_Open), 1u);
    MsgPort* port = windowport(nav);
    ASSERT_NE(port, nullptr);
    ULONG sigs = 0;
    DoMethod(app, MUIM_Application_NewInput, &sigs);
    // An open window adds its port's signal to the mask, without which the loop would sleep
    // through its input.
    EXPECT_TRUE(sigs & (1u << port->mp_SigBit)) << "the loop waits for the window's input";

    EXPECT_TRUE(DoMethod(app, remove, nav));
    EXPECT_EQ(get(nav, MUIA_Window_Open), 0u) << "closed before it left";
    EXPECT_EQ(windowport(nav), nullptr);
    // The link is cleared for the window and for the object inside it.
    EXPECT_EQ(_app(nav), nullptr);
    EXPECT_EQ(_app(root), nullptr);
    EXPECT_EQ(inputround(app), 6) << "the close notified the application it was still part of";

    // Puts the window back, so that the second pass starts from the same state as the first.
    EXPECT_TRUE(DoMethod(app, OM_ADDMEMBER, nav));
    EXPECT_EQ(_app(root), app);
  }
  // Back in, reopened, it is heard again.
  set(nav, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(nav, MUIA_Window_Open), 1u);
  closerequest(nav);
  EXPECT_EQ(inputround(app), 5);
  // A closed window leaves without a close.
  set(nav, MUIA_Window_Open, FALSE);
  EXPECT_EQ(inputround(app), 6);
  EXPECT_TRUE(DoMethod(app, OM_REMMEMBER, nav));
  // The 6 from closing was already fetched, so a 0 here shows that removing a closed window sends
  // no second one.
  EXPECT_EQ(inputround(app), 0);
  MUI_DisposeObject(app);
  EXPECT_EQ(get(nav, MUIA_Window_Open), 0u);
  // The window was taken out of the application and outlived it, so it needs its own disposal.
  MUI_DisposeObject(nav);
}

}  // namespace
