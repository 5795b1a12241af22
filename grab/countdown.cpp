// The countdown before a grab and the shutter after it.
#include "grab/countdown.h"

#include "frame/builders.h"
#include "frame/catalog.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "grab/countdownstate.h"
#include "grab/iris.h"
#include "grab/loopticker.h"
#include "grab/shadowwindow.h"
#include "platform/dos/dos.h"
#include "platform/mui/application.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "widgets/countdown.h"

namespace {

// 1000000 / 40000 = 25 ticks a second, which must agree with COUNTDOWNTICKSPERSECOND or the
// seconds shown drift from real ones.
constexpr ULONG TICKMICROS = 40000;


// Owns the private window class and the application. Once build succeeds the application owns the
// window and everything in it, so win, number and gauge are borrowed pointers that die with app.
struct countdownwindow {
  MUI_CustomClass* mcc = nullptr;
  Object* app = nullptr;
  Object* win = nullptr;
  Object* number = nullptr;
  Object* gauge = nullptr;

  // Builds from the inside out: buttons and gauge, root group, window, application, then the
  // notifications. On false the window is not open, and what mcc already holds is left for the
  // destructor, so the caller only has to drop the struct.
  bool build(const grabjob* job, LONG total) {
    globalblock* g = currentglobal();
    if (!(mcc = makeshadowwindowclass())) return false;
    Object* grab = textbutton(getcatstr("Grab", 14));
    Object* plus = textbutton("+1");
    Object* abort = textbutton(getcatstr("Abort", 155));
    number = g && g->countdownclass
                 ? NewObject(g->countdownclass->mcc_Class, nullptr, MUIA_DrawStyle, 1, MUIA_InputMode,
                             MUIV_InputMode_RelVerify, TAG_DONE)
                 : nullptr;
    // The gauge counts ticks, not seconds: a delay of 5 gives a maximum of 125, so the bar moves
    // smoothly between seconds.
    gauge = MUI_NewObject(MUIC_Gauge, MUIA_Frame, MUIV_Frame_None, MUIA_Background, "7:1|eeeeee|a0a0a0", MUIA_Gauge_Horiz,
                          TRUE, MUIA_Gauge_Max, total, MUIA_Gauge_Current, 0, MUIA_DrawStyle, 2, MUIA_Gauge_InfoText,
                          getcatstr("Seconds", 154), MUIA_Gauge_Font, "Bitstream Vera Sans/20", TAG_DONE);
    Object* strip = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Frame,
                                  MUIV_Frame_None, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0,
                                  MUIA_InnerBottom, 0, MUIA_Background, "2:eeeeeeee,eeeeeeee,eeeeeeee", MUIA_FixWidth,
                                  200, MUIA_FixHeight, 20, MUIA_Group_Child, space(100), TAG_DONE);
    Object* buttons = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Background, "2:a0a0a0a0,a0a0a0a0,a0a0a0a0",
                                    MUIA_Group_Child, grab, MUIA_Group_Child, space(30), MUIA_Group_Child, plus,
                                    MUIA_Group_Child, space(30), MUIA_Group_Child, abort, TAG_DONE);
    Object* root = MUI_NewObject(
        MUIC_Group, MUIA_Group_Spacing, 0, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom,
        0, MUIA_Frame, MUIV_Frame_Group, MUIA_Background, 0x23, MUIA_Group_Child,
        MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, "\033c", MUIA_Text_Contents, job->localtypename, MUIA_Background,
                      "7:1|a0a0a0|eeeeee", TAG_DONE),
        MUIA_Group_Child, space2(100), MUIA_Group_Child,
        MUI_NewObject(MUIC_Text, MUIA_Text_Contents, getcatstr("\033c\033bGrabbing in ...", 153), MUIA_Background,
                      "7:1|a0a0a0|eeeeee", TAG_DONE),
        MUIA_Group_Child, strip, MUIA_Group_Child, space2(0), MUIA_Group_Child, number, MUIA_Group_Child, space2(0),
        MUIA_Group_Child, gauge, MUIA_Group_Child, buttons, TAG_DONE);
    win = root ? NewObject(mcc->mcc_Class, nullptr, MUIA_Window_Title, IPTR(0), MUIA_Window_ID, MAKE_ID('T', 'A', 'L', '2'),
                           MUIA_Window_DepthGadget, FALSE, MUIA_Window_DragBar, FALSE, MUIA_Window_SizeGadget, FALSE,
                           MUIA_Window_CloseGadget, FALSE, MUIA_Window_Borderless, TRUE, MUIA_Window_Activate, FALSE,
                           MUIA_SHADOWWINDOW_SHADOW, TRUE, MUIA_Window_NoShadowFlag, TRUE, MUIA_Window_RootObject,
                           IPTR(root), TAG_DONE)
               : nullptr;
    if (!win) {
      if (root) MUI_DisposeObject(root);
      return false;
    }
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Kestrel Countdown", MUIA_Application_Version,
                        "$VER: Kestrel.sbar 1.662 (14.03.21)", MUIA_Application_Description, "Kestrel grabs Everything!",
                        MUIA_Application_Base, "MARLIN", MUIA_Application_UseCommodities, FALSE,
                        MUIA_Application_Window, IPTR(win), TAG_DONE);
    if (!app) {
      MUI_DisposeObject(win);
      win = nullptr;
      return false;
    }
    // Nothing here acts on a click directly. Each notification queues an id in the application,
    // MUIM_Application_NewInput hands it to the loop in countdown, and countdownstate::press gives
    // it its meaning.
    DoMethod(win, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
             COUNTDOWNID_CLOSE);
    // MUIA_Pressed turning FALSE is the release of the button. The number takes part because it
    // was made with RelVerify input, and it shares the id of "+1"; it can be null, hence the test
    // in the loop.
    const std::pair<Object*, LONG> notes[] = {{abort, COUNTDOWNID_ABORT}, {grab, COUNTDOWNID_GRAB}, {plus, COUNTDOWNID_PLUSONE}, {number, COUNTDOWNID_PLUSONE}};
    for (const auto& [o, id] : notes)
      if (o) DoMethod(o, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, id);
    SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(win, MUIA_SHADOWWINDOW_OPACITY, 0xE0E0E0E0u, TAG_DONE);
    shownumber(job->delay);
    return true;
  }
  void shownumber(LONG n) {
    if (!number) return;
    // 11 characters hold the longest LONG, "-2147483648".
    textbuf<11> t;
    textformat(&t, "%ld", n);
    SetAttrs(number, MUIA_COUNTDOWN_TEXT, IPTR(t.text), TAG_DONE);
  }
  void update(LONG fade, LONG percent) {
    if (number) DoMethod(number, MUIM_COUNTDOWN_UPDATE, fade, percent);
  }
  // The application goes first and takes the window with it; a custom class can be deleted only
  // when no object of it is left.
  ~countdownwindow() {
    if (app) MUI_DisposeObject(app);
    if (mcc) MUI_DeleteCustomClass(mcc);
  }
};

}  // namespace

// runiris gets the sample too, and a non-zero return from it ends the step. With the iris off, or
// when runiris returns 0, the sample is sent from here.
LONG shutter(statuschannel* statusport, const grabjob* job) {
  if (job->iris != 0 && runiris(statusport, job->shuttersample, job) != 0) return 0;
  sendplaysample(statusport, job->shuttersample);
  return 0;
}

// Each round takes at most one button id, waits, and on a timer tick advances the count and
// redraws. The count alone decides the end, by its result becoming non-zero; the window only shows
// it. A delay of 0 or less fires the shutter at once, with no window, no tick sound and no pause.
LONG countdown(statuschannel* statusport, const grabjob* job) {
  if (job->delay <= 0) {
    shutter(statusport, job);
    return COUNTDOWN_GRAB;
  }
  // Declared outside the inner block because its result is needed after the window and the ticker
  // have been destroyed at the block's end.
  countdownstate count(job->delay);
  {
    countdownwindow window;
    // A window that cannot be built does not stop the grab: the countdown runs on with timer and
    // sounds alone.
    const bool haswindow = job->countdownwindow && window.build(job, count.total);
    loopticker ticker;
    ticker.make(0, TICKMICROS);
    ticker.start();
    ULONG sigs = 0;
    while (count.result == 0) {
      if (haswindow) {
        // The call returns a queued id, or 0 for none, and fills sigs with the signals the window
        // needs. It must run before the wait, which would otherwise not wake for a click.
        const LONG id = LONG(DoMethod(window.app, MUIM_Application_NewInput, IPTR(&sigs)));
        const LONG before = count.total;
        count.press(id);
        if (count.result) break;
        // Of the ids only "+1" changes the total, so the gauge's maximum and the number are
        // refreshed for it alone. After Grab the next tick redraws them.
        if (count.total != before) {
          SetAttrs(window.gauge, MUIA_Gauge_Max, count.total, TAG_DONE);
          window.shownumber(count.left);
        }
      }
      const tickwait w = ticker.wait(haswindow ? sigs : 0);
      // Tested before the tick, so that a break arriving together with the last tick still aborts.
      if (w.signals & SIGBREAKF_CTRL_C) {
        count.result = COUNTDOWN_ABORTED;
        SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // the caller's loops see it too
        break;
      }
      if (!w.ticked) continue;  // the subticks advance on timer ticks only
      // Started again before the drawing below, so that drawing time falls within the next
      // interval instead of lengthening it.
      ticker.start();
      const countdownstate::step s = count.advance();
      if (haswindow) SetAttrs(window.gauge, MUIA_Gauge_Current, count.tick, TAG_DONE);
      if (s.second) {
        if (haswindow) {
          window.shownumber(count.left);
          // Zero fade and percent put the animation back to its start for the new number.
          window.update(0, 0);
        }
      } else if (haswindow) {
        window.update(s.fade, s.percent);
      }
      if (s.sound) sendcountdowntick(statusport);
    }
  }
  const LONG result = count.result;
  if (result == COUNTDOWN_GRAB) {
    // 10 ticks of 1/50 second, so 0.2 seconds; the wait is the same when no window was shown.
    Delay(10);  // the window is gone from the screen before the shutter
    shutter(statusport, job);
  }
  return result;
}
