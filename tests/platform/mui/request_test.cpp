// MUI_RequestA's window, driven headless: which gadget answers what, and the keys.
#include "platform/mui/request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

// Drives MUI_RequestA without a user and checks the number it returns. A test hands drive() a list
// of steps, then calls MUI_RequestA, which runs them against its open window until one answers or
// the list runs out. Steps reach gadgets through the user data numbers that gadget() looks up, and
// copy what they see into locals of the test, since the requester's objects are gone once the call
// returns. requests() keeps a log of the calls, which some tests compare at the end.
class Requester : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    // Tests compare the exact size of the request log, so it must hold nothing from an earlier
    // test.
    resetrequests();
  }
  void TearDown() override {
    // The installed driver holds this fixture and references to the test's locals, and stays
    // installed after MUI_RequestA returns, so it is removed here.
    setrequestdriver(nullptr);
    platformtest::TearDown();
  }
  // Runs the steps in order, one per idle round of the requester; past the last one the driver gives up.
  void drive(std::vector<std::function<void(Object*)>> steps) {
    // The steps are moved into the closure because the driver runs long after drive() has
    // returned. Returning false is how it gives up, which MUI_RequestA turns into answer 0.
    setrequestdriver([steps = std::move(steps), this](Object* win, int step) {
      if (size_t(step) >= steps.size()) return false;
      steps[size_t(step)](win);
      ++ran;
      return true;
    });
  }
  // n counts from 0 at the left, unlike the answers; a number past the last gadget gives null.
  static Object* gadget(Object* win, IPTR n) { return findudata(win, request_gadget + n); }
  // Steps completed. drive() does not reset it, so a test that opens several requesters must zero
  // it in between.
  int ran = 0;
};

// The label loses its marks, while the shown text underlines the key letter with escapes: "Th_ree"
// gives label "Three", key 'r' and an underline around the r alone. Keys are stored in lower case,
// so "_Create" gives 'c'. A "_" with no letter after it, as in "End_", vanishes and gives no key.
TEST_F(Requester, GadgetsParseTheirMarks) {
  struct row {
    const char* gadgets;
    std::vector<std::string> labels, shown;
    std::string keys;  // one per gadget, '.' for none
    int defaultgadget;  // -1: none
  };
  // Only the first "*" makes the default; a later one is dropped from the label.
  const row rows[] = {
      {"*_Create|_Abort", {"Create", "Abort"}, {"\033uC\033nreate", "\033uA\033nbort"}, "ca", 0},
      {"_Yes|*_Cancel", {"Yes", "Cancel"}, {"\033uY\033nes", "\033uC\033nancel"}, "yc", 1},
      {"Yes, Quit|Geez no!", {"Yes, Quit", "Geez no!"}, {"Yes, Quit", "Geez no!"}, "..", -1},
      {"*One|*Two|Th_ree", {"One", "Two", "Three"}, {"One", "Two", "Th\033ur\033nee"}, "..r", 0},
      {"End_|OK", {"End", "OK"}, {"End", "OK"}, "..", -1},
      {"A||B", {"A", "", "B"}, {"A", "", "B"}, "...", -1},
  };
  for (const row& r : rows) {
    const std::vector<requestgadget> g = parsegadgets(r.gadgets);
    // Must stop the test on a mismatch, as the loop below indexes the expected vectors by the
    // parsed size.
    ASSERT_EQ(g.size(), r.labels.size()) << r.gadgets;
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_EQ(g[i].label, r.labels[i]) << r.gadgets;
      EXPECT_EQ(g[i].shown, r.shown[i]) << r.gadgets;
      EXPECT_EQ(g[i].key, r.keys[i] == '.' ? 0 : r.keys[i]) << r.gadgets << " " << i;
      EXPECT_EQ(g[i].isdefault, int(i) == r.defaultgadget) << r.gadgets << " " << i;
    }
  }
  // An empty string is no gadgets at all, not one with an empty label, although the empty piece
  // inside "A||B" does count as a gadget.
  EXPECT_TRUE(parsegadgets("").empty());
  EXPECT_TRUE(parsegadgets(nullptr).empty());
}

TEST_F(Requester, ClickingAGadgetAnswersItsNumber) {
  // Leftmost 1, then 2, ..., the rightmost 0.
  const LONG expected[] = {1, 2, 0};
  for (IPTR n = 0; n < 3; ++n) {
    std::string title, shown;
    drive({[&](Object* win) {
      title = reinterpret_cast<const char*>(get(win, MUIA_Window_Title, IPTR("")));
      shown = shownplain(gadget(win, 1));
      // Three gadgets carry numbers 0 to 2, so 3 must find nothing.
      EXPECT_EQ(gadget(win, 3), nullptr);
      click(gadget(win, n));
    }});
    EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Choose", "_Yes|_Maybe|_No", "Well?", nullptr), expected[n]) << n;
    EXPECT_EQ(title, "Choose");
    EXPECT_EQ(shown, "Maybe");
    // The click ended the requester, so no second round came.
    EXPECT_EQ(ran, 1);
    ran = 0;
  }
  const std::vector<requestrecord> r = requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].answer, 1);
  EXPECT_EQ(r[1].answer, 2);
  EXPECT_EQ(r[2].answer, 0);
  EXPECT_EQ(r[1].gadgets, "_Yes|_Maybe|_No");
}

TEST_F(Requester, ReturnPressesTheDefaultGadget) {
  struct row {
    const char* gadgets;
    LONG answer;
  };
  // The answer follows the default's position: first is 1, the middle of three is 2, and the last
  // is 0 even when it is the default.
  for (const row& r : {row{"*_Create|_Abort", 1}, row{"_Yes|*_Cancel", 0}, row{"One|*Two|Three", 2}}) {
    IPTR active = 0, defobj = 0;
    drive({[&](Object* win) {
      active = get(win, MUIA_Window_ActiveObject);
      defobj = get(win, MUIA_Window_DefaultObject);
      key(win, 13);
    }});
    EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Kestrel", r.gadgets, "Sure?", nullptr), r.answer) << r.gadgets;
    // Without this, two null objects would pass the comparison that follows.
    EXPECT_NE(defobj, 0u) << r.gadgets;
    EXPECT_EQ(active, defobj) << r.gadgets << ": the default gadget starts active";
  }
  // Without a "*" Return presses nothing; Tab then Return presses the first gadget.
  int returns = 0;
  // The second step is reached only if the Return in the first left the requester open; it counts
  // that round and presses nothing.
  drive({[&](Object* win) { key(win, 13); }, [&](Object*) { ++returns; },
         [&](Object* win) {
           tab(win);
           key(win, 13);
         }});
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Kestrel", "Yes, Quit|Geez no!", "Quit?", nullptr), 1);
  EXPECT_EQ(returns, 1) << "the first Return left the requester open";
}

TEST_F(Requester, KeyLettersAndEscape) {
  struct row {
    const char* name;
    std::function<void(Object*)> press;
    LONG answer;
  };
  const row rows[] = {
      {"y", [](Object* w) { key(w, 'y'); }, 1},
      {"M with shift", [](Object* w) { key(w, 'M', IEQUALIFIER_LSHIFT); }, 2},
      {"n", [](Object* w) { key(w, 'n'); }, 0},
      {"Escape", [](Object* w) { key(w, 27); }, 0},
      {"raw Escape", [](Object* w) { rawkey(w, 0x45); }, 0},
      {"close gadget", [](Object* w) { closerequest(w); }, 0},
  };
  for (const row& r : rows) {
    drive({r.press});
    EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Kestrel", "_Yes|_Maybe|*_No", "Well?", nullptr), r.answer) << r.name;
  }
  // A letter that is no gadget's key, or one with right-Amiga (a menu shortcut), answers nothing.
  int later = 0;
  drive({[](Object* w) { key(w, 'x'); }, [](Object* w) { key(w, 'y', IEQUALIFIER_RCOMMAND); },
         [&](Object* w) {
           ++later;
           // A capital without a shift qualifier still matches "_Yes": letters are compared
           // regardless of case.
           key(w, 'Y');
         }});
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Kestrel", "_Yes|_Maybe|*_No", "Well?", nullptr), 1);
  EXPECT_EQ(later, 1);
}

TEST_F(Requester, BodyGoesThroughTheEscapeEngine) {
  // The argument array for the body's format, one entry for its single %s.
  const IPTR args[] = {IPTR("Work:Grabs")};
  std::string raw, plain;
  std::vector<textline> lines;
  drive({[&](Object* win) {
    Object* body = findudata(win, request_text);
    raw = shownraw(body);
    plain = shownplain(body);
    lines = parsetext(raw.c_str());
    key(win, 'c');
  }});
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "Kestrel", "*_Create|_Abort",
                         "Directory \033b%s\033n does not exist.\nDo you want to create it now?", (APTR)args),
            1);
  EXPECT_EQ(plain, "Directory Work:Grabs does not exist.\nDo you want to create it now?");
  ASSERT_EQ(lines.size(), 2u);
  bool boldpath = false;
  // Bold must cover exactly the inserted path, so the run has to begin at \033b and end at \033n.
  for (const textrun& run : lines[0].runs) boldpath |= run.bold && run.text == "Work:Grabs";
  EXPECT_TRUE(boldpath) << raw;
  // The caller's format has no alignment code, yet the body comes out centred.
  EXPECT_EQ(lines[0].align, textalign::centre);
  // The log holds the text after %s is filled in but with the escapes still there.
  EXPECT_EQ(requests().back().text, "Directory \033bWork:Grabs\033n does not exist.\nDo you want to create it now?");
}

TEST_F(Requester, CallerSleepsMeanwhileAndTheWindowGoes) {
  Object* caller = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Kestrel", TAG_DONE);
  ASSERT_NE(caller, nullptr);
  // Counted with the caller already made, so an equal count afterwards means that only the
  // requester's own objects went.
  const ULONG before = muiobjects();
  IPTR asleep = 0;
  std::string title;
  drive({[&](Object* win) {
    asleep = get(caller, MUIA_Application_Sleep);
    title = reinterpret_cast<const char*>(get(win, MUIA_Window_Title, IPTR("")));
    click(gadget(win, 0));
  }});
  EXPECT_EQ(MUI_RequestA(caller, nullptr, 0, nullptr, "Yes, Quit|Geez no!", "Quit?", nullptr), 1);
  EXPECT_EQ(asleep, TRUE);
  EXPECT_EQ(get(caller, MUIA_Application_Sleep), FALSE) << "awake again";
  EXPECT_EQ(title, "Kestrel") << "a NULL title takes the application's";
  // The log records the title as passed, so NULL becomes empty rather than the application's
  // title.
  EXPECT_EQ(requests().back().title, "");
  EXPECT_EQ(muiobjects(), before) << "the requester's objects are gone";
  MUI_DisposeObject(caller);
}

TEST_F(Requester, OpensOnTheScreenCentredOverTheReferenceWindow) {
  Object* ref = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "editor", MUIA_Window_LeftEdge, 400, MUIA_Window_TopEdge,
                              300, MUIA_Window_Width, 600, MUIA_Window_Height, 400, MUIA_Window_RootObject,
                              MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
  Object* caller = MUI_NewObject(MUIC_Application, MUIA_Application_Window, ref, TAG_DONE);
  ASSERT_NE(caller, nullptr);
  set(ref, MUIA_Window_Open, TRUE);
  auto* rw = reinterpret_cast<Window*>(get(ref, MUIA_Window_Window));
  ASSERT_NE(rw, nullptr);
  Window* shown = nullptr;
  LONG cx = 0, cy = 0;
  drive({[&](Object* win) {
    shown = reinterpret_cast<Window*>(get(win, MUIA_Window_Window));
    if (shown) {
      cx = shown->LeftEdge + shown->Width / 2;
      // The centre is worked out while the requester is open, because its window closes before
      // MUI_RequestA returns.
      cy = shown->TopEdge + shown->Height / 2;
    }
    key(win, 27);
  }});
  EXPECT_EQ(MUI_RequestA(caller, ref, 0, "Kestrel", "_Yes|*_Cancel", "Do you really want to flush the complete Undo History?",
                         nullptr),
            0);
  ASSERT_NE(shown, nullptr) << "an intuition window on the screen";
  EXPECT_EQ(shown->WScreen, rw->WScreen);
  // Halving odd sizes rounds down, so the two centres may differ by a pixel.
  EXPECT_NEAR(cx, rw->LeftEdge + rw->Width / 2, 1);
  EXPECT_NEAR(cy, rw->TopEdge + rw->Height / 2, 1);
  // The application owns the reference window and disposes it as well.
  MUI_DisposeObject(caller);
}

TEST_F(Requester, ScriptFirstThenDriverElseTheLastGadget) {
  int calls = 0;
  drive({[&](Object*) { ++calls; }});
  // Good for one request only: the next call goes to the driver.
  scriptrequest(2);
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "K", "A|B|C", "?", nullptr), 2) << "a script wins over the driver";
  EXPECT_EQ(calls, 0);
  // The single step presses nothing and the next round is past the list. Giving up yields 0, not
  // the 2 that the default B would answer.
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "K", "A|*B|C", "?", nullptr), 0) << "a driver that gives up: 0";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "K", "", "?", nullptr), 0) << "no gadgets open nothing";
  EXPECT_EQ(calls, 1);
  setrequestdriver(nullptr);
  // Emptied first so that the line found below comes from the next call.
  clearserial();
  EXPECT_EQ(MUI_RequestA(nullptr, nullptr, 0, "K", "A|*B|C", "?", nullptr), 0) << "headless: the last gadget";
  EXPECT_NE(serial().find("unanswered requester \"K\" [A|*B|C]"), std::string::npos);
  // All four calls are logged, even the one without gadgets that opened nothing.
  EXPECT_EQ(requests().size(), 4u);
}

}  // namespace
