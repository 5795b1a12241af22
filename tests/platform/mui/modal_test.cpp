// The one modal runner of the requester windows: answers, the driver, and what Ctrl-C leaves.
#include "platform/mui/modal.h"

#include <gtest/gtest.h>

#include "platform/exec/exec.h"
#include "platform/mui/application.h"
#include "platform/mui/controls.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

// Runs a one-button window through runmodal and checks the result, the window's state and the
// Ctrl-C signal afterwards. A click on the button sends return ID 7 to the application; runmodal
// passes such IDs to the answer callback until one gives a result. The driver callback plays the
// user.
class Modal : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    button = MUI_MakeObject(MUIO_Button, "Go");
    win = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, button, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
    ASSERT_NE(app, nullptr);
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 7);
  }
  void TearDown() override {
    MUI_DisposeObject(app);
    // A Ctrl-C left pending would cancel a modal run in the next test.
    SetSignal(0, SIGBREAKF_CTRL_C);
    platformtest::TearDown();
  }
  Object *button = nullptr, *win = nullptr, *app = nullptr;
};

TEST_F(Modal, AnswersThroughTheDriverAndClosesTheWindow) {
  modalrun run;
  run.app = app;
  run.win = win;
  std::vector<LONG> ids;
  // A result of -1 keeps the window running, so ID 99 is seen and passed over, while 7 ends the
  // run with 3.
  run.answer = [&](LONG id) {
    ids.push_back(id);
    return id == 7 ? 3 : -1;
  };
  bool opened = false;
  run.opened = [&] { opened = get(win, MUIA_Window_Open) != 0; };
  run.driver = [&](Object* w, int step) {
    if (step == 0) DoMethod(app, MUIM_Application_ReturnID, 99);  // not an answer: goes on
    else click(button);
    return true;
  };
  EXPECT_EQ(runmodal(run), 3);
  EXPECT_TRUE(opened);
  EXPECT_EQ(ids, (std::vector<LONG>{99, 7}));
  EXPECT_EQ(get(win, MUIA_Window_Open), IPTR(FALSE));

  // The same window is run again, which works because the first run closed it without disposing
  // it. The cancel value 5 cannot be mistaken for the answer 3.
  run.driver = [](Object*, int) { return false; };  // a driver that gives up cancels
  run.cancel = 5;
  EXPECT_EQ(runmodal(run), 5);
}

TEST_F(Modal, CtrlCCancelsAndIsKeptOrUsedUp) {
  for (bool keep : {true, false}) {
    modalrun run;
    run.app = app;
    run.win = win;
    run.answer = [](LONG) { return 1; };
    run.keepctrlc = keep;
    // The signal is raised before the run starts. An answer would give 1, so the 0 shows that the
    // run was cancelled.
    SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
    EXPECT_EQ(runmodal(run), 0) << keep;
    // SetSignal returns the old signals while clearing Ctrl-C, so this check also resets the state
    // for the next round.
    EXPECT_EQ((SetSignal(0, SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) != 0, keep);
  }
}

}  // namespace
