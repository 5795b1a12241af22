// The result window: a borderless application of its own that shows a title and a message and
// closes by itself after the notification time, at once or fading out.
#include "grab/infowindow.h"

#include "frame/builders.h"
#include "frame/catalog.h"
#include "frame/runtime.h"
#include "grab/loopticker.h"
#include "grab/shadowwindow.h"
#include "platform/mui/application.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace {

// Indexed by the job's notifytime, 0 to 5: a setting of 3 shows the window for 5 seconds.
constexpr ULONG notifyseconds[] = {1, 2, 3, 5, 10, 60};
// The pause between two fade steps, a twentieth of a second.
constexpr ULONG FADEMICROS = 50000;

// Formatting goes into the preparse string, apart from the contents. Minimum and maximum are both
// tied to the text, so the layout neither squeezes nor widens it.
Object* sizedtext(CONST_STRPTR preparse, CONST_STRPTR text) {
  return MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, preparse, MUIA_Text_Contents, text, MUIA_Text_SetMin, TRUE,
                       MUIA_Text_SetMax, TRUE, TAG_DONE);
}

}  // namespace

// Builds class, window and application in turn, then runs its own input loop until the button, a
// close request, Ctrl-C or the timer ends it, so the caller is blocked for that time. Without a
// job the window stays 3 seconds and fades slowly.
LONG infowindow(CONST_STRPTR title, CONST_STRPTR message, LONG kind, const grabjob* job) {
  if (job && job->notifyerrorsonly == 1 && kind == 0) return 0;
  ULONG seconds = 3, step = 3;
  bool fade = true;
  if (job) {
    // Clamped so that the index stays inside the table: -1 reads entry 0 and 9 reads entry 5.
    seconds = notifyseconds[job->notifytime < 0 ? 0 : job->notifytime > 5 ? 5 : job->notifytime];
    fade = job->notifyclose != 0;
    // The fade's counter grows by this from 1 to below 256: 3 gives 85 steps, a little over 4
    // seconds, and 10 gives 26 steps, about 1.3 seconds.
    step = job->notifyclose == 2 ? 10 : 3;
  }

  MUI_CustomClass* mcc = makeshadowwindowclass();
  Object* okay = nullptr;
  Object* win = nullptr;
  Object* app = nullptr;
  if (mcc) {
    okay = textbutton(getcatstr("Okay", 152));
    Object* buttons = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, space(30), MUIA_Group_Child,
                                    okay, MUIA_Group_Child, space(30), TAG_DONE);
    Object* root = MUI_NewObject(
        MUIC_Group, MUIA_Group_Spacing, 0, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom,
        0, MUIA_Frame, MUIV_Frame_Group, MUIA_Background, 0x23, MUIA_Group_Child, sizedtext("\033c\033b", "Kestrel.sbar"),
        MUIA_Group_Child, space2(1), MUIA_Group_Child, sizedtext("\033b\033c", title ? title : ""), MUIA_Group_Child,
        space(100), MUIA_Group_Child, sizedtext("\033c", message ? message : ""), MUIA_Group_Child, space(100),
        MUIA_Group_Child, buttons, MUIA_Group_Child, space(100), TAG_DONE);
    // A failed stage hands null to the next one, so the single test of app further down catches a
    // failure at any stage.
    win = root ? NewObject(mcc->mcc_Class, nullptr, MUIA_Window_Title, IPTR(0), MUIA_Window_ID, MAKE_ID('T', 'A', 'L', '1'),
                           MUIA_Window_DepthGadget, FALSE, MUIA_Window_DragBar, FALSE, MUIA_Window_SizeGadget, FALSE,
                           MUIA_Window_CloseGadget, FALSE, MUIA_Window_Borderless, TRUE, MUIA_Window_Activate, FALSE,
                           MUIA_SHADOWWINDOW_SHADOW, TRUE, MUIA_Window_RootObject, IPTR(root), TAG_DONE)
               : nullptr;
    if (!win && root) MUI_DisposeObject(root);
    app = win ? MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Kestrel Info", MUIA_Application_Version,
                              "$VER: Kestrel.sbar 1.662 (14.03.21)", MUIA_Application_Description,
                              "Kestrel grabs Everything!", MUIA_Application_Base, "MARLIN",
                              MUIA_Application_UseCommodities, FALSE, MUIA_Application_Window, IPTR(win), TAG_DONE)
              : nullptr;
    if (!app && win) MUI_DisposeObject(win);
  }
  if (!app) {
    debugline("Marlin: error() could not create app: error: \"%s\"\n", message ? message : "");
    if (mcc) MUI_DeleteCustomClass(mcc);
    return 0;
  }
  // Both ways of closing arrive as the same return ID, which the loop takes from the application's
  // input method.
  DoMethod(win, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
           MUIV_Application_ReturnID_Quit);
  if (okay)
    DoMethod(okay, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID,
             MUIV_Application_ReturnID_Quit);

  loopticker ticker;
  ticker.make(seconds, 0);
  ticker.start();
  SetAttrs(win, MUIA_Window_Open, TRUE, TAG_DONE);
  // Read back because opening can fail without an error; the loop is then skipped and only the
  // clean-up runs.
  IPTR open = FALSE;
  GetAttr(MUIA_Window_Open, win, &open);
  if (open) {
    ULONG counter = 0;
    ULONG sigs = 0;
    for (bool done = false; !done;) {
      // This call also fills sigs with the signals to wait for, so it has to come before each
      // wait.
      if (LONG(DoMethod(app, MUIM_Application_NewInput, IPTR(&sigs))) == MUIV_Application_ReturnID_Quit) break;
      const tickwait w = ticker.wait(sigs);
      if (w.signals & SIGBREAKF_CTRL_C) {
        SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // for the caller's loops as well
        break;
      }
      if (!w.ticked) continue;
      if (!fade) break;
      // The first tick ends the full display time and only switches the timer to the fade's pace;
      // the opacity changes from the next tick on.
      if (counter == 0) {
        ticker.set(0, FADEMICROS);
        ticker.start();
        counter = 1;
      } else if (counter < 256) {
        ticker.start();
        // The opacity sits in the top byte: counter 1 gives 0xFF000000 and 128 gives 0x80000000.
        // The test above keeps the difference at 1 or more.
        SetAttrs(win, MUIA_SHADOWWINDOW_OPACITY, IPTR((256 - counter) << 24), TAG_DONE);
        counter += step;
      } else {
        done = true;
      }
    }
    SetAttrs(win, MUIA_Window_Open, FALSE, TAG_DONE);
  }
  // Disposing of the application takes its window along, and the class may go only once no object
  // of it is left.
  MUI_DisposeObject(app);
  MUI_DeleteCustomClass(mcc);
  return 0;
}
