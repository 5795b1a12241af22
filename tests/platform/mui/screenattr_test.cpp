// Window.mui's MUIA_Window_Screen: a window opens on the screen it is given.
#include <gtest/gtest.h>

#include "platform/intuition/intuition.h"
#include "platform/mui/classes.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

namespace {

class WindowScreenAttr : public platformtest {};

Window* intuitionwindow(Object* win) { return reinterpret_cast<Window*>(platform::mui::get(win, MUIA_Window_Window)); }

TEST_F(WindowScreenAttr, OpensOnTheGivenScreenAndAClosedOneFails) {
  Screen* other = OpenScreenTags(nullptr, SA_Width, 640, SA_Height, 480, SA_Title, "Other", SA_Behind, TRUE, TAG_DONE);
  ASSERT_NE(other, nullptr);
  Screen* def = GetDefaultPubScreen(nullptr);
  Object* root = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Screen, other, MUIA_Window_RootObject, root, TAG_DONE);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(platform::mui::get(win, MUIA_Window_Screen), IPTR(other));
  platform::mui::set(win, MUIA_Window_Open, TRUE);
  ASSERT_TRUE(platform::mui::get(win, MUIA_Window_Open));
  ASSERT_NE(intuitionwindow(win), nullptr);
  EXPECT_EQ(intuitionwindow(win)->WScreen, other);
  EXPECT_EQ(_screen(root), other);
  EXPECT_FALSE(CloseScreen(other)) << "the open window holds its screen";

  // A change counts from the next opening; NULL is the default public screen again.
  platform::mui::set(win, MUIA_Window_Screen, IPTR(0));
  EXPECT_EQ(intuitionwindow(win)->WScreen, other);
  platform::mui::set(win, MUIA_Window_Open, FALSE);
  platform::mui::set(win, MUIA_Window_Open, TRUE);
  ASSERT_NE(intuitionwindow(win), nullptr);
  EXPECT_EQ(intuitionwindow(win)->WScreen, def);
  platform::mui::set(win, MUIA_Window_Open, FALSE);
  EXPECT_TRUE(CloseScreen(other)) << "the closed window let go of it";

  // A screen that is gone: the window does not open (and does not fall back to another screen).
  platform::mui::set(win, MUIA_Window_Screen, IPTR(other));
  platform::mui::set(win, MUIA_Window_Open, TRUE);
  EXPECT_FALSE(platform::mui::get(win, MUIA_Window_Open));
  EXPECT_EQ(intuitionwindow(win), nullptr);
  MUI_DisposeObject(win);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
