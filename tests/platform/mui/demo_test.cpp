#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/demo.h"
#include "platform/mui/group.h"
#include "platform/mui/menu.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Demo : public platformtest {};

// A window with one object of every drawing class, opened on the default public screen.
TEST_F(Demo, EveryClassDrawsInItsOwnBoxOnTheScreen) {
  const char* entries[] = {"Point", "Tile", nullptr};
  struct named {
    const char* name;
    Object* obj;
  };
  std::vector<named> objs = {
      {"text", MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "\033c\033bKestrel", MUIA_Frame, MUIV_Frame_Text,
                             MUIA_Background, MUII_TextBack, TAG_DONE)},
      {"button", MUI_MakeObject(MUIO_Button, "_Grab")},
      {"string", MUI_NewObject(MUIC_String, MUIA_String_Contents, "Work:", TAG_DONE)},
      {"cycle", MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, entries, TAG_DONE)},
      {"slider", MUI_NewObject(MUIC_Slider, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 30, TAG_DONE)},
      {"gauge", MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Current, 50, MUIA_Gauge_InfoText, "%ld",
                              MUIA_Frame, MUIV_Frame_Gauge, TAG_DONE)},
      {"check", MUI_MakeObject(MUIO_Checkmark, nullptr)},
      {"bar", MUI_MakeObject(MUIO_HBar, 4)},
      {"rect", MUI_NewObject(MUIC_Rectangle, MUIA_Background, "2:ffffffff,00000000,00000000", MUIA_FixHeight, 10,
                             TAG_DONE)},
  };
  Object* group = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, TAG_DONE);
  for (const named& n : objs) {
    ASSERT_TRUE(n.obj) << n.name;
    DoMethod(group, OM_ADDMEMBER, n.obj);
  }
  Object* button = objs[1].obj;
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Demo", MUIA_Window_ID, 0x54414C33,
                              MUIA_Window_LeftEdge, 40, MUIA_Window_TopEdge, 60, MUIA_Window_RootObject, group, TAG_DONE);
  Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 3);
  set(win, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  Window* w = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
  ASSERT_TRUE(w) << "the window opens onto an intuition window";
  ASSERT_TRUE(w->WScreen);

  // Every object lies inside the window's inner box, below the previous one, and shows something
  // other than the window background in its box.
  const ULONG back = mui_backgroundcolour(MUII_WindowBack);
  LONG lastbottom = _mtop(group) - 1;
  for (const named& n : objs) {
    const box b = boxof(n.obj);
    EXPECT_GE(b.left, w->BorderLeft) << n.name;
    EXPECT_LE(b.left + b.width, w->Width - w->BorderRight) << n.name;
    EXPECT_GT(b.top, lastbottom) << n.name;
    EXPECT_GT(b.width, 0) << n.name;
    EXPECT_GT(b.height, 0) << n.name;
    lastbottom = b.top + b.height - 1;
    int other = 0;
    for (LONG y = b.top; y < b.top + b.height; ++y)
      for (LONG x = b.left; x < b.left + b.width; ++x) other += ReadRGBPixel(w->RPort, x, y) != back;
    EXPECT_GT(other, 0) << n.name << " draws nothing";
  }
  EXPECT_LE(lastbottom, w->Height - w->BorderBottom - 1);
  // The screen shows the window's pixels where it is.
  const box r = boxof(objs.back().obj);
  EXPECT_EQ(ReadRGBPixel(&w->WScreen->RastPort, w->LeftEdge + r.left + r.width / 2, w->TopEdge + r.top + r.height / 2),
            0xFFFF0000u);

  // A click through the input system reaches the button: the application returns its ID.
  const box bb = boxof(button);
  platform::click(w->LeftEdge + bb.left + bb.width / 2, w->TopEdge + bb.top + bb.height / 2);
  EXPECT_EQ(rununtilid(app, 10), 3);
  MUI_DisposeObject(app);
  EXPECT_EQ(muiobjects(), 0u);
}

// The shared demo (the desktop shows it too): every object sits in its column inside the window,
// draws something in its own box, and the boxes of a column do not overlap. KESTREL_DEMO_PNG names
// a file to save the screen to, for looking at it.
TEST_F(Demo, SharedDemoWindowLaysOutEveryClass) {
  demo d = makedemo(30, 40);
  ASSERT_TRUE(d.app);
  set(d.window, MUIA_Window_Open, TRUE);
  ASSERT_EQ(get(d.window, MUIA_Window_Open), 1u);
  Window* w = reinterpret_cast<Window*>(get(d.window, MUIA_Window_Window));
  ASSERT_TRUE(w);
  EXPECT_GE(d.objects.size(), 23u);
  const ULONG back = mui_backgroundcolour(MUII_WindowBack);
  std::vector<box> boxes;
  for (const demoobject& o : d.objects) {
    const box b = boxof(o.obj);
    EXPECT_GT(b.width, 0) << o.name;
    EXPECT_GT(b.height, 0) << o.name;
    EXPECT_GE(b.left, w->BorderLeft) << o.name;
    EXPECT_GE(b.top, w->BorderTop) << o.name;
    EXPECT_LE(b.left + b.width, w->Width - w->BorderRight) << o.name;
    EXPECT_LE(b.top + b.height, w->Height - w->BorderBottom) << o.name;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const box& p = boxes[i];
      const bool overlap = b.left < p.left + p.width && p.left < b.left + b.width && b.top < p.top + p.height &&
                           p.top < b.top + b.height;
      EXPECT_FALSE(overlap) << o.name << " overlaps " << d.objects[i].name;
    }
    boxes.push_back(b);
    int other = 0;
    for (LONG y = b.top; y < b.top + b.height; ++y)
      for (LONG x = b.left; x < b.left + b.width; ++x) other += ReadRGBPixel(w->RPort, x, y) != back;
    EXPECT_GT(other, 0) << o.name << " draws nothing";
  }
  // Two columns: the list view sits to the right of the text, beside it.
  const box text = boxof(d.objects.front().obj);
  Object* lv = nullptr;
  for (const demoobject& o : d.objects)
    if (o.name == "listview") lv = o.obj;
  ASSERT_TRUE(lv);
  EXPECT_GT(boxof(lv).left, text.left + text.width);
  EXPECT_LT(boxof(lv).top, text.top + text.height);
  // The border scroller fills the right border strip beside the root, from the top down, and
  // moves the slider.
  Object* slider = nullptr;
  Object* prop = nullptr;
  for (const demoobject& o : d.objects) {
    if (o.name == "slider") slider = o.obj;
    if (o.name == "borderprop") prop = o.obj;
  }
  ASSERT_TRUE(slider && prop);
  Object* root = reinterpret_cast<Object*>(get(d.window, MUIA_Window_RootObject));
  const box pb = boxof(prop), rb = boxof(root);
  EXPECT_EQ(pb, (box{rb.left + rb.width, w->BorderTop, MUI_SCROLLER_SIZE, w->Height - w->BorderTop - w->BorderBottom}));
  EXPECT_EQ(pb.left + pb.width, w->Width - w->BorderRight);
  const LONG x = pb.left + pb.width / 2, down = pb.top + pb.height - MUI_SCROLLER_SIZE / 2;
  press(d.window, x, down);
  release(d.window, x, down);
  EXPECT_EQ(get(prop, MUIA_Prop_First), 31u);
  EXPECT_EQ(get(slider, MUIA_Numeric_Value), 31u);
  if (const char* png = std::getenv("KESTREL_DEMO_PNG")) {
    EXPECT_TRUE(platform::savescreenpng(w->WScreen, png));
  }
  // Its close gadget ends the application's loop.
  closerequest(d.window);
  EXPECT_EQ(rununtilid(d.app, 10), MUIV_Application_ReturnID_Quit);
  MUI_DisposeObject(d.app);
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
