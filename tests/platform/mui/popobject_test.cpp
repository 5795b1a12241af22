/*
 * Drives a Popobject and a Poplist through real windows and input, checking when the panel opens
 * and closes, which hooks run and what the string holds afterwards. The fixture's build makes an
 * application with one window, holding the pop-up and a separate button, and connects the panel's
 * buttons to the pop-up, the panel's window and the application. Two hooks count their calls in
 * file-level variables, which build resets. TearDown disposes the application, which takes the
 * whole tree with it, and expects no MUI object to be left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/list.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

int strobjcalls = 0, objstrcalls = 0;
// Result of the open hook; while false, the pop-up must refuse to open.
bool allowopen = true;

// Counts before it answers, so a refused open is counted as well.
IPTR strobjhook(Hook*, APTR, APTR) { return ++strobjcalls, allowopen; }
// Runs when the panel closes with TRUE. Its text differs from the initial "start", so the string
// shows whether the hook ran.
IPTR objstrhook(Hook*, APTR, APTR string) {
  ++objstrcalls;
  SetAttrs(static_cast<Object*>(string), MUIA_String_Contents, "chosen", TAG_DONE);
  return 0;
}

const char* contents(Object* s) { return reinterpret_cast<const char*>(get(s, MUIA_String_Contents)); }
Window* intuitionwindow(Object* win) { return reinterpret_cast<Window*>(get(win, MUIA_Window_Window)); }
// May be null while the pop-up has no panel, which panelopen checks first.
Object* panel_of(Object* pop) { return reinterpret_cast<Object*>(get(pop, MUIA_Popobject_Window)); }

// A window with a Popobject (string, pop button; a panel of "Ok", "Cancel" and two buttons that
// notify the panel's window and the application) and a button beside it.
class Pop : public platformtest {
 public:
  // Takes the extra tags by value because it appends a terminator. The vector has to live until
  // MUI_NewObject returns, since TAG_MORE continues the tag list inside it.
  void build(std::vector<TagItem> extra = {}) {
    strobjcalls = objstrcalls = 0;
    allowopen = true;
    open.h_Entry = reinterpret_cast<HOOKFUNC>(strobjhook);
    close.h_Entry = reinterpret_cast<HOOKFUNC>(objstrhook);
    ok = MUI_MakeObject(MUIO_Button, "_Ok");
    cancel = MUI_MakeObject(MUIO_Button, "_Abort");
    towin = MUI_MakeObject(MUIO_Button, "Window");
    toapp = MUI_MakeObject(MUIO_Button, "Application");
    panelroot = MUI_NewObject(MUIC_Group, MUIA_Group_Child, ok, MUIA_Group_Child, cancel, MUIA_Group_Child, towin,
                              MUIA_Group_Child, toapp, TAG_DONE);
    string = MUI_NewObject(MUIC_String, MUIA_String_Contents, "start", TAG_DONE);
    popbutton = MUI_MakeObject(MUIO_PopButton, MUII_PopUp);
    extra.push_back({TAG_DONE, 0});
    pop = MUI_NewObject(MUIC_Popobject, MUIA_Popstring_String, string, MUIA_Popstring_Button, popbutton,
                        MUIA_Popobject_Object, panelroot, MUIA_Popobject_StrObjHook, &open,
                        MUIA_Popobject_ObjStrHook, &close, TAG_MORE, IPTR(extra.data()));
    ASSERT_TRUE(pop);
    // MUIA_Pressed turning FALSE is the release that completes a click. The notifications aimed at
    // pop can be installed only now that it exists.
    DoMethod(ok, MUIM_Notify, MUIA_Pressed, FALSE, pop, 2, MUIM_Popstring_Close, TRUE);
    DoMethod(cancel, MUIM_Notify, MUIA_Pressed, FALSE, pop, 2, MUIM_Popstring_Close, FALSE);
    DoMethod(towin, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Window, 3, MUIM_Set, MUIA_UserData, 5);
    DoMethod(toapp, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, 42);
    other = MUI_MakeObject(MUIO_Button, "Other");
    // Leaves 1 in the button's user data when it is really clicked, so a test can tell a swallowed
    // press from a click.
    DoMethod(other, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_UserData, 1);
    Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, pop, MUIA_Group_Child, other, TAG_DONE);
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Pop", MUIA_Window_LeftEdge, 40, MUIA_Window_TopEdge, 60,
                        MUIA_Window_Width, 200, MUIA_Window_RootObject, root, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    ASSERT_EQ(get(win, MUIA_Window_Open), 1u);
  }
  void TearDown() override {
    // A test that disposed the application itself sets app to null, which keeps it from being
    // disposed twice here.
    if (app) MUI_DisposeObject(app);
    EXPECT_EQ(muiobjects(), 0u);
    platformtest::TearDown();
  }
  Object* panel() { return panel_of(pop); }
  // Asks the window itself, unlike popopen, which asks the pop-up. The two differ while a volatile
  // panel is hidden along with its parent.
  bool panelopen() { return panel() && get(panel(), MUIA_Window_Open); }

  // The pop-up is given the addresses of these hooks, so they are members that outlive it:
  // TearDown disposes the application before the fixture goes.
  Hook open{}, close{};
  Object *ok = nullptr, *cancel = nullptr, *towin = nullptr, *toapp = nullptr, *panelroot = nullptr;
  Object *string = nullptr, *popbutton = nullptr, *pop = nullptr, *other = nullptr, *win = nullptr, *app = nullptr;
};

TEST_F(Pop, ThePanelOpensBelowTheStringAndItsButtonsWork) {
  build();
  click(popbutton);
  ASSERT_TRUE(popopen(pop));
  ASSERT_TRUE(panelopen());
  EXPECT_EQ(strobjcalls, 1);
  // Just below the string, on its screen, as wide as the pop-up at least, and active.
  Window* pw = intuitionwindow(win);
  Window* w = intuitionwindow(panel());
  ASSERT_TRUE(pw && w);
  EXPECT_EQ(w->WScreen, pw->WScreen);
  EXPECT_EQ(w->LeftEdge, pw->LeftEdge + _left(string));
  // Object coordinates count from the window's edge, so the parent window's position is added. The
  // panel starts on the row after the string's last one.
  EXPECT_EQ(w->TopEdge, pw->TopEdge + _bottom(string) + 1);
  EXPECT_GE(w->Width, _width(pop));
  EXPECT_TRUE(w->Flags & WFLG_WINDOWACTIVE);
  EXPECT_TRUE(_flags(ok) & MADF_SHOWN);
  // Objects in the panel belong to the panel's window but to the same application as the pop-up,
  // and the two notifications below depend on that.
  EXPECT_EQ(_win(ok), panel());
  EXPECT_EQ(_app(ok), app);
  // Notifications inside reach the panel's window and the application.
  click(towin);
  EXPECT_EQ(get(panel(), MUIA_UserData), 5u);
  click(toapp);
  // 42 is the ID that the toapp button returns to the application.
  EXPECT_EQ(rununtilid(app, 10), 42);
  EXPECT_TRUE(popopen(pop));
  // Ok closes with TRUE: the close hook runs, the parent window is active again.
  click(ok);
  EXPECT_FALSE(popopen(pop));
  EXPECT_FALSE(panelopen());
  EXPECT_EQ(objstrcalls, 1);
  EXPECT_STREQ(contents(string), "chosen");
  EXPECT_TRUE(pw->Flags & WFLG_WINDOWACTIVE);
  EXPECT_FALSE(_app(ok)) << "the closed panel is no window of the application";
  // It opens again, in the same window.
  Object* first = panel();
  EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
  // The panel window is kept after closing and used again, while the open hook runs once more for
  // the new opening.
  EXPECT_EQ(panel(), first);
  EXPECT_TRUE(panelopen());
  EXPECT_EQ(strobjcalls, 2);
}

TEST_F(Pop, TheOpenHookMayRefuseAndAbortsCallNoCloseHook) {
  build();
  allowopen = false;
  EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open));
  EXPECT_FALSE(popopen(pop));
  EXPECT_FALSE(panelopen());
  EXPECT_EQ(strobjcalls, 1);
  allowopen = true;
  // Every way of aborting: the abort button, a press in another window of the application (that
  // press is taken), the panel going inactive, its window closed from outside.
  struct abort {
    // Plain function pointers cannot capture, so each action gets the fixture as its argument.
    const char* name;
    void (*run)(Pop*);
  };
  const std::vector<abort> aborts = {
      {"abort button", [](Pop* t) { click(t->cancel); }},
      {"press outside", [](Pop* t) { click(t->other); }},
      {"inactive", [](Pop* t) { sendevent(t->panel(), IDCMP_INACTIVEWINDOW, 0, 0, 0); }},
      {"closed", [](Pop* t) { set(t->panel(), MUIA_Window_Open, FALSE); }},
      {"close request", [](Pop* t) { closerequest(t->panel()); }},
  };
  for (const abort& a : aborts) {
    ASSERT_TRUE(DoMethod(pop, MUIM_Popstring_Open)) << a.name;
    ASSERT_TRUE(panelopen()) << a.name;
    a.run(this);
    EXPECT_FALSE(popopen(pop)) << a.name;
    EXPECT_FALSE(panelopen()) << a.name;
    // Stays 0 over all rows, as the counter is not reset between them. It thus also covers the
    // late close with TRUE at the end of the previous row.
    EXPECT_EQ(objstrcalls, 0) << a.name;
    EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Close, TRUE)) << a.name << ": closed already";
  }
  EXPECT_EQ(get(other, MUIA_UserData), 0u) << "the press that closed the panel did not click";
  EXPECT_STREQ(contents(string), "start");
  // Presses inside the panel keep it open.
  DoMethod(pop, MUIM_Popstring_Open);
  // The panel is still open when the test ends, so TearDown disposes the application in that
  // state.
  click(towin);
  EXPECT_TRUE(popopen(pop));
}

TEST_F(Pop, FollowAndVolatileTrackTheParentWindow) {
  struct mode {
    bool follow, isvolatile, light;
  };
  // The two modes are exact opposites, and each gets a newly built application.
  for (const mode m : {mode{true, true, true}, mode{false, false, false}}) {
    build({{MUIA_Popobject_Follow, m.follow}, {MUIA_Popobject_Volatile, m.isvolatile}, {MUIA_Popobject_Light, m.light}});
    const std::string name = m.follow ? "follow, volatile, light" : "none of them";
    ASSERT_TRUE(DoMethod(pop, MUIM_Popstring_Open)) << name;
    Window* w = intuitionwindow(panel());
    EXPECT_EQ(get(panel(), MUIA_Window_Borderless), IPTR(m.light)) << name;
    EXPECT_EQ(w->BorderTop > 0, !m.light) << name << ": a heavy panel has a drag bar";
    const LONG left = w->LeftEdge, top = w->TopEdge;
    // MoveWindow takes distances, not a position. A following panel must shift by the same 30 and
    // 20, while the other stays where it was.
    MoveWindow(intuitionwindow(win), 30, 20);
    // The move reaches MUI as input, so a round has to be handled before the panel can follow.
    inputround(app);
    EXPECT_EQ(w->LeftEdge, m.follow ? left + 30 : left) << name;
    EXPECT_EQ(w->TopEdge, m.follow ? top + 20 : top) << name;
    // Hiding the parent window: a volatile panel goes and comes back, open all along.
    set(win, MUIA_Window_Open, FALSE);
    EXPECT_TRUE(popopen(pop)) << name;
    // A panel that is not volatile stays on screen although its parent window is closed.
    EXPECT_EQ(panelopen(), !m.isvolatile) << name;
    set(win, MUIA_Window_Open, TRUE);
    EXPECT_TRUE(panelopen()) << name;
    EXPECT_EQ(strobjcalls, 1) << name << ": coming back runs no hook";
    MUI_DisposeObject(app);  // with the panel open
    // Keeps TearDown from disposing the application a second time.
    app = nullptr;
    EXPECT_EQ(muiobjects(), 0u) << name;
  }
}

// Builds its own window without the fixture's build and uses the fixture's win and app so that
// TearDown cleans up.
TEST_F(Pop, APoplistChoiceSetsTheString) {
  const char* sizes[] = {"320", "640", "1024", nullptr};
  Object* str = MUI_NewObject(MUIC_String, MUIA_String_Contents, "640", TAG_DONE);
  Object* button = MUI_MakeObject(MUIO_PopButton, MUII_PopUp);
  Object* pl = MUI_NewObject(MUIC_Poplist, MUIA_Popstring_String, str, MUIA_Popstring_Button, button,
                             MUIA_Poplist_Array, sizes, TAG_DONE);
  win = MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, pl, TAG_DONE);
  app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
  set(win, MUIA_Window_Open, TRUE);
  click(button);
  ASSERT_TRUE(popopen(pl));
  Object* lv = reinterpret_cast<Object*>(get(pl, MUIA_Popobject_Object));
  EXPECT_EQ(listrows(lv), (std::vector<std::string>{"320", "640", "1024"}));
  // Entries count from 0, so "640" is entry 1.
  EXPECT_EQ(get(lv, MUIA_List_Active), 1u) << "the string's entry";
  EXPECT_EQ(get(panel_of(pl), MUIA_Window_ActiveObject), IPTR(lv));
  // Entry 2 is "1024"; the double click both chooses it and closes the panel.
  doubleclick(lv, 2);
  EXPECT_FALSE(popopen(pl));
  EXPECT_STREQ(contents(str), "1024");
  // With the keyboard: cursor up and Return in the panel.
  click(button);
  // The string now holds "1024", so the list opens on entry 2. One step up reaches entry 1, "640",
  // and Return takes it.
  rawkey(panel_of(pl), RAWKEY_UP);
  key(panel_of(pl), 13);
  EXPECT_FALSE(popopen(pl));
  EXPECT_STREQ(contents(str), "640");
  // An abort leaves the string alone.
  click(button);
  // Moves the list to "320" first, so a choice wrongly taken over by the abort would show in the
  // string.
  SetAttrs(lv, MUIA_List_Active, 0, TAG_DONE);
  DoMethod(pl, MUIM_Popstring_Close, FALSE);
  EXPECT_STREQ(contents(str), "640");
}

}  // namespace
